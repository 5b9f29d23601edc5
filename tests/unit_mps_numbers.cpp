// Numbers of MPS files: what the reader accepts, and the texts of both writer forms.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "io/mps_format.h"

namespace {

// Checks the reader of MPS numbers together with the free-form and fixed-form writers. Tables pin
// single texts and values, while seeded random runs write a value, read the text back with
// mps_parse_number and compare the two. Both writers fill a buffer that the caller owns and also
// return the text, so a call can stand inside a comparison. The locale test changes state of the
// whole process and has to put it back.
TEST(MpsNumbers, ParseAcceptsOnlyNumberCharacters) {
  struct Case {
    const char *text;
    bool ok;
    double value;
  };
  // Leading blanks pass but trailing ones do not, and D or d works as an exponent letter: 1.5D3 is
  // 1500. Underflow reads as 0, overflow is refused. The value beside a refused text is never
  // compared.
  const Case cases[] = {
      {"1500", true, 1500},       {"   1.5D3", true, 1500}, {"1.5e3", true, 1500},
      {"-.25", true, -0.25},      {"+4", true, 4},         {"2.5d-1", true, 0.25},
      {"1E-400", true, 0.0},      {"7.", true, 7},         {"", false, 0},
      {"   ", false, 0},          {"5  ", false, 0},       {"1,5", false, 0},
      {"0x10", false, 0},         {"inf", false, 0},       {"nan", false, 0},
      {"1e999", false, 0},        {"--1", false, 0},       {"1.2.3", false, 0},
      {"e5", false, 0},           {"1e", false, 0},        {"1 2", false, 0},
  };
  for (const Case &c : cases) {
    double v = -99;
    EXPECT_EQ(c.ok, mps_parse_number(c.text, &v)) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(c.value, v) << c.text;
    }
  }
  EXPECT_FALSE(mps_parse_number(nullptr, nullptr));
}

TEST(MpsNumbers, FreeFormTexts) {
  char buf[MPS_NUMBER_TEXT];
  // The double nearest 0.1 is 0.1000000000000000055511..., and "0." plus twenty of its digits
  // makes 22 characters.
  EXPECT_STREQ("0.10000000000000000555", mps_format_number(0.1, buf));
  EXPECT_STREQ("1.00000000000000008E-5", mps_format_number(1e-5, buf));
  EXPECT_STREQ("1.00000000000000002E30", mps_format_number(1e30, buf));
  EXPECT_STREQ("0", mps_format_number(0.0, buf));
  EXPECT_STREQ("150000", mps_format_number(150000.0, buf));
  EXPECT_STREQ("-1", mps_format_number(-1.0, buf));
}

TEST(MpsNumbers, EveryTextReadsBackExactly) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> expo(-307, 307);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  char buf[MPS_NUMBER_TEXT];
  for (int k = 0; k < 20000; ++k) {
    // The largest size is 10 * 1e307 = 1e308, below the double limit of about 1.8e308, so v stays
    // finite. Small mantissas at 1e-307 reach subnormal values.
    const double v = mant(rng) * std::pow(10.0, expo(rng));
    double back = 0;
    ASSERT_TRUE(mps_parse_number(mps_format_number(v, buf), &back)) << buf;
    ASSERT_EQ(v, back) << buf;
    // 22 characters, or the shortest exact text when 22 do not hold the digits.
    ASSERT_LE(std::strlen(buf), 24u) << buf;
  }
}

TEST(MpsNumbers, FixedFormTextsFitAndKeepWhatFits) {
  char buf[MPS_NUMBER_TEXT];
  EXPECT_STREQ(".1", mps_format_fixed_number(0.1, buf));
  // Without the leading zero, the point and eleven digits fill the twelve characters.
  EXPECT_STREQ(".33333333333", mps_format_fixed_number(1.0 / 3.0, buf));
  EXPECT_STREQ("1e30", mps_format_fixed_number(1e30, buf));
  EXPECT_STREQ("-1e-5", mps_format_fixed_number(-1e-5, buf));
  EXPECT_STREQ("0", mps_format_fixed_number(0.0, buf));
  EXPECT_STREQ("123456789012", mps_format_fixed_number(123456789012.0, buf));

  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> expo(-300, 300);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  for (int k = 0; k < 20000; ++k) {
    // Every third value is a short decimal, for example 1.23456 gives 12346 / 1000 = 12.346, so
    // that the exact branch below is reached.
    const double v = k % 3 == 0 ? std::round(mant(rng) * 1e4) / 1e3 : mant(rng) * std::pow(10.0, expo(rng));
    mps_format_fixed_number(v, buf);
    ASSERT_LE(std::strlen(buf), 12u) << v;
    double back = 0;
    ASSERT_TRUE(mps_parse_number(buf, &back)) << buf;
    // When some "%.*g" text of at most 12 characters is exact, the writer's is too.
    bool exactFits = false;
    // Seventeen significant digits identify any double, so a higher precision could add nothing.
    for (int p = 1; p <= 17 && !exactFits; ++p) {
      char t[64];
      std::snprintf(t, sizeof t, "%.*g", p, v);
      exactFits = std::strlen(t) <= 12 && std::strtod(t, nullptr) == v;
    }
    if (exactFits) {
      ASSERT_EQ(v, back) << buf;
    }
    // Otherwise the digits that fit: five even for "-d.dddde-300".
    ASSERT_LE(std::fabs(back - v), 5e-5 * std::fabs(v)) << buf << " for " << v;
  }
}

TEST(MpsNumbers, TextsIgnoreTheLocale) {
  const char *old = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the string behind the pointer, hence the copy.
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma";
  char buf[MPS_NUMBER_TEXT];
  EXPECT_STREQ("2.5", mps_format_number(2.5, buf));
  EXPECT_STREQ("2.5", mps_format_fixed_number(2.5, buf));
  double v = 0;
  EXPECT_TRUE(mps_parse_number("2.5", &v));
  EXPECT_EQ(2.5, v);
  // Without this, later tests in the process would run with a decimal comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
