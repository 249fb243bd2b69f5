# The version of Debian's libfmt-dev headers, read from fmt/core.h (FMT_VERSION = major*10000 +
# minor*100 + patch).
file(STRINGS /usr/include/fmt/core.h version_line REGEX "^#define FMT_VERSION [0-9]+")
string(REGEX MATCH "[0-9]+" version_number "${version_line}")
math(EXPR major "${version_number} / 10000")
math(EXPR minor "${version_number} / 100 % 100")
math(EXPR patch "${version_number} % 100")
set(PACKAGE_VERSION ${major}.${minor}.${patch})
if(PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
