/*
 * Checks the texts that KXgetVersionInfo writes into the caller's buffers. The version must match
 * exactly, while the build text is cut at its newlines into three parts, each tested by shape or
 * prefix because its details vary between builds. Either buffer may be null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cctype>
#include <string>

#include "kavor.h"

namespace {

TEST(Version, VersionTextPadsTheRevision) {
  char ver[32];
  // The filler makes a missing terminator show up as a mismatch in the comparison.
  std::memset(ver, 'x', sizeof ver);
  KXgetVersionInfo(ver, nullptr);
  EXPECT_STREQ(ver, "7.0.1.097");
}

// True when every character of `text` fits its place in `shape`: '9' a digit, '_' a
// digit or a blank, 'A' an upper-case and 'a' a lower-case letter; others literally.
bool fits(const std::string &text, const char *shape) {
  // Equal lengths keep shape[i] within the pattern in the loop below.
  if (text.size() != std::strlen(shape)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i], s = shape[i];
    // The cast matters because isdigit and its kin are undefined for negative char values.
    bool ok = s == '9'   ? std::isdigit(static_cast<unsigned char>(c)) != 0
              : s == '_' ? (c == ' ' || std::isdigit(static_cast<unsigned char>(c)))
              : s == 'A' ? std::isupper(static_cast<unsigned char>(c)) != 0
              : s == 'a' ? std::islower(static_cast<unsigned char>(c)) != 0
                         : c == s;
    if (!ok) return false;
  }
  return true;
}

TEST(Version, BuildTextHasDateSolversAndPlatform) {
  char ver[32] = "";
  char build[256];
  std::memset(build, 'x', sizeof build);
  // Bounds the std::string built below even if the call writes no terminator.
  build[255] = '\0';
  KXgetVersionInfo(ver, build);
  EXPECT_STREQ(ver, "7.0.1.097");
  std::string text(build);
  size_t nl1 = text.find('\n');
  ASSERT_NE(nl1, std::string::npos) << text;
  size_t nl2 = text.find('\n', nl1 + 1);
  ASSERT_NE(nl2, std::string::npos) << text;
  EXPECT_EQ(text.find('\n', nl2 + 1), std::string::npos) << text;

  // The '_' lets a one-digit day pass with a leading blank, so " 5" and "15" both fit "_9".
  EXPECT_TRUE(fits(text.substr(0, nl1), "Aaa _9 9999 99:99:99")) << text;
  std::string solvers = text.substr(nl1 + 1, nl2 - nl1 - 1);
  const std::string barrier = "Barrier Solver Version ";
  const std::string nonlinear = ", Nonlinear Solver Version ";
  ASSERT_EQ(solvers.compare(0, barrier.size(), barrier), 0) << solvers;
  size_t comma = solvers.find(nonlinear);
  ASSERT_NE(comma, std::string::npos) << solvers;
  // major.minor.build.revision with the revision padded to three digits
  std::string ipm = solvers.substr(barrier.size(), comma - barrier.size());
  size_t lastDot = ipm.rfind('.');
  ASSERT_NE(lastDot, std::string::npos);
  EXPECT_GE(ipm.size() - lastDot - 1, 3u) << ipm;
  EXPECT_GT(solvers.size(), comma + nonlinear.size()) << solvers;

  std::string platform = text.substr(nl2 + 1);
  ASSERT_EQ(platform.compare(0, 9, "Platform "), 0) << platform;
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(platform, "Platform Linux x64");
#endif
}

TEST(Version, NullBuffersAreAccepted) {
  KXgetVersionInfo(nullptr, nullptr);
  char build[256] = "";
  KXgetVersionInfo(nullptr, build);
  EXPECT_NE(std::strstr(build, "\nPlatform "), nullptr);
}

}  // namespace
