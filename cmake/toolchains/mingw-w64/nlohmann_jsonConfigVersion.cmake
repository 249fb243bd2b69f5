# Debian's own version check for its header-only package, which holds for any target platform.
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
