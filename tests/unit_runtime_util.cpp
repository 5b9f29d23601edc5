/*
 * Tests small helpers for vector extremes, path splitting, environment variables in paths and
 * integer formatting. They share a style of failure that the tests pin down: a start value of plus
 * or minus 1e50 when no element qualifies, and an empty string when input is refused. Output
 * buffers are often filled with junk first, so that an untouched buffer cannot pass for a cleared
 * one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "kavor.h"
#include "runtime/util.h"

namespace {

TEST(VectorExtremes, IntsDoublesAndUnknownTypes) {
  int ints[] = {3, -7, 5};
  EXPECT_EQ(util_vector_max(ints, 3, "int"), 5.0);
  EXPECT_EQ(util_vector_min(ints, 3, "int"), -7.0);
  EXPECT_EQ(util_vector_max_abs(ints, 3, "int", 0), 7.0);
  // The type is chosen by exact, case-sensitive name; an unknown one reads no elements and returns
  // the start value.
  EXPECT_EQ(util_vector_max(ints, 3, "long"), -1e50);
  EXPECT_EQ(util_vector_min(ints, 3, "Int"), 1e50);

  double d[] = {0.0, -4.0, 2.0};
  EXPECT_EQ(util_vector_max_abs(d, 3, "double", 1), 4.0);
  EXPECT_EQ(util_vector_max_abs(d, 0, "double", 1), -1e50);
  EXPECT_EQ(util_vector_max(d, -1, "double"), -1e50);
  // Elements beyond the start value are never chosen.
  double huge[] = {-1e60, -1e55};
  EXPECT_EQ(util_vector_max(huge, 2, "double"), -1e50);
  double zeros[] = {0.0, 0.0};
  // With the last argument 1 zeros are skipped, so an all-zero vector has no candidate and the
  // start value remains; with 0 they count.
  EXPECT_EQ(util_vector_max_abs(zeros, 2, "double", 1), -1e50);
  EXPECT_EQ(util_vector_max_abs(zeros, 2, "double", 0), 0.0);
}

struct PathCase {
  const char *path, *dir, *file;
};

// The file is what follows the last separator of either kind, and dir is only the last part of the
// rest, or "." if that is empty. For "dir/sub\\x.lp" the head is "dir/sub", which yields "sub".
TEST(BreakPathName, SplitsAndLowerCases) {
  const PathCase cases[] = {
      {"D:\\data\\Models\\Ship.MPS", "models", "ship.mps"},
      {"Ship.MPS", ".", "ship.mps"},
      {"dir/sub\\x.lp", "sub", "x.lp"},
      {"/x.lp", ".", "x.lp"},
      {"a/b/c/", "c", ""},
      {"a\\b/c/x.LP", "b/c", "x.lp"},  // '\' in the head wins over '/'
      {"", ".", ""},
  };
  for (const PathCase &c : cases) {
    char dir[256] = "junk", file[256] = "junk";
    KXbreakPathName(c.path, dir, file);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(file, c.file) << c.path;
  }
}

TEST(BreakPathName, LongOrNullInputLeavesEmptyOutputs) {
  std::string longPath(300, 'a');
  char dir[256] = "junk", file[256] = "junk";
  KXbreakPathName(longPath.c_str(), dir, file);
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(file, "");
  // 255 characters plus the terminator exactly fill a 256-byte buffer, so this is the longest path
  // accepted.
  std::string limit(255, 'B');
  KXbreakPathName(limit.c_str(), dir, file);
  EXPECT_EQ(std::string(file), std::string(255, 'b'));
  // file still holds 255 letters from the call before, so an empty result proves it was cleared.
  KXbreakPathName(nullptr, dir, file);
  EXPECT_STREQ(file, "");
  KXbreakPathName("x", nullptr, nullptr);  // no crash
}

// Environment variables belong to the whole process, so the variable is removed before and after
// each test.
class ExpandEnvPath : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("KAVOR_T_DATA"); }
  void TearDown() override { unsetenv("KAVOR_T_DATA"); }
  // Returns the buffer even on failure, which relies on the function leaving a terminated string
  // there. size must not exceed the 512 bytes of out.
  std::string expand(const char *path, int *rc = nullptr, size_t size = 256) {
    char out[512];
    int r = util_expand_env_path(path, out, size);
    if (rc) *rc = r;
    return out;
  }
};

TEST_F(ExpandEnvPath, ReplacesAVariableBeforeTheFirstSeparator) {
  EXPECT_EQ(expand("$KAVOR_T_DATA/core.mps"), "$KAVOR_T_DATA/core.mps");
  EXPECT_EQ(expand("x$KAVOR_T_DATA/core.mps"), "x$KAVOR_T_DATA/core.mps");
  setenv("KAVOR_T_DATA", "/home/u", 1);
  int rc = -1;
  EXPECT_EQ(expand("$KAVOR_T_DATA/core.mps", &rc), "/home/u/core.mps");
  EXPECT_EQ(rc, 0);
  // Text in front of the '$' is dropped once the variable is found, but kept when it is unset, as
  // above.
  EXPECT_EQ(expand("x$KAVOR_T_DATA/core.mps"), "/home/u/core.mps");
  EXPECT_EQ(expand("$KAVOR_T_DATA\\a/b"), "/home/u\\a/b");
  // A separator before the '$', no separator, or no '$': the path as given.
  EXPECT_EQ(expand("d/$KAVOR_T_DATA/core.mps"), "d/$KAVOR_T_DATA/core.mps");
  EXPECT_EQ(expand("$KAVOR_T_DATA"), "$KAVOR_T_DATA");
  EXPECT_EQ(expand("plain/core.mps"), "plain/core.mps");
}

TEST_F(ExpandEnvPath, RefusesWhatDoesNotFit) {
  int rc = 0;
  std::string longPath(256, 'a');
  EXPECT_EQ(expand(longPath.c_str(), &rc), "");
  EXPECT_EQ(rc, KXERR_ERROR_IN_INPUT);
  setenv("KAVOR_T_DATA", std::string(300, 'v').c_str(), 1);
  EXPECT_EQ(expand("$KAVOR_T_DATA/core.mps", &rc), "");
  EXPECT_EQ(rc, KXERR_ERROR_IN_INPUT);
  // 300 characters of value plus the 9 of "/core.mps" make 309, too long for 256 but not for 512.
  EXPECT_EQ(expand("$KAVOR_T_DATA/core.mps", &rc, 512).size(), 309u);
  EXPECT_EQ(rc, 0);
  char out[8];
  EXPECT_EQ(util_expand_env_path(nullptr, out, sizeof out), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(Itoa, RadixDigitsAndSign) {
  char buf[40];
  EXPECT_STREQ(util_itoa(-255, buf, 16), "-ff");
  EXPECT_STREQ(util_itoa(0, buf, 10), "0");
  EXPECT_STREQ(util_itoa(1234567, buf, 10), "1234567");
  EXPECT_STREQ(util_itoa(31, buf, 32), "v");
  EXPECT_STREQ(util_itoa(5, buf, 2), "101");
  // The magnitude of INT_MIN does not fit an int, so plain negation would overflow.
  EXPECT_STREQ(util_itoa(INT_MIN, buf, 10), "-2147483648");
  // The longest result: a sign, 32 digits and the terminator take 34 of the 40 bytes.
  EXPECT_STREQ(util_itoa(INT_MIN, buf, 2), "-10000000000000000000000000000000");
  EXPECT_STREQ(util_itoa(INT_MAX, buf, 16), "7fffffff");
  // Radixes 2 and 32 work above; 1 and 33 lie just outside and yield an empty string.
  EXPECT_STREQ(util_itoa(7, buf, 1), "");
  EXPECT_STREQ(util_itoa(7, buf, 33), "");
}

}  // namespace
