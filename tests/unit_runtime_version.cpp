/*
 * Checks the letter reported for the build platform and its descriptive text.
 */
#include <gtest/gtest.h>

#include "runtime/version.h"

TEST(PlatformLetter, LinuxX64BuildAnswersD) {
  char letter = 0;
  EXPECT_EQ(env_platform_letter(&letter), 0);
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(letter, 'D');
  EXPECT_STREQ(env_platform_text(letter), "Linux x64");
#endif
}

// Letters are case-sensitive: 'd' is unknown although 'D' names Linux x64, and unknown letters get
// a placeholder text, not null.
TEST(PlatformLetter, TextsOfTheLetters) {
  EXPECT_STREQ(env_platform_text('B'), "Windows x64");
  EXPECT_STREQ(env_platform_text('S'), "Solaris Sparc 32-bit");
  EXPECT_STREQ(env_platform_text('W'), "Windows x86");
  EXPECT_STREQ(env_platform_text('A'), "? (unknown)");
  EXPECT_STREQ(env_platform_text('d'), "? (unknown)");
}
