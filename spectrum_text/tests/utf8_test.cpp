#include "spectrum_text/utf8.hpp"

#include <gtest/gtest.h>

namespace spectrum_text {
namespace {

TEST(IsValidUtf8, AcceptsUtf8AndRejectsMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8("plain 计算 ✓ 😀"));
  // A stray byte, overlong forms, a surrogate, above U+10FFFF, a character cut short.
  for (const char* bad :
       {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe8\xae"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

TEST(WithValidUtf8, ReplacesEachStrayByteAndKeepsTheRest) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(with_valid_utf8("计算 ✓ 😀"), "计算 ✓ 😀");
  EXPECT_EQ(with_valid_utf8("a\xff"
                            "z"),
            "a" + r + "z");
  EXPECT_EQ(with_valid_utf8("\xed\xa0\x80"), r + r + r);
  EXPECT_EQ(with_valid_utf8("x\xe8\xae"), "x" + r + r);
  EXPECT_EQ(with_valid_utf8("\xe8\xae\xa1\xf4\x90"), "计" + r + r);
}

}  // namespace
}  // namespace spectrum_text
