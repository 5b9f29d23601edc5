// The format check of report templates and its length bounds, and the parameter
// descriptions against the parameter table.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "env/formatted_info.h"
#include "env/param_table.h"
#include "kavor.h"

namespace {

TEST(FormatCheck, AcceptsTheConversionsOfEachKind) {
  FormatSpec s;
  EXPECT_TRUE(fmt_check(" %u,", FMT_INT, &s));
  EXPECT_EQ(s.conversion, 'u');
  // literalLen counts the characters printed around the conversion, here the space and the comma.
  EXPECT_EQ(s.literalLen, 2);
  EXPECT_TRUE(fmt_check("%-08.3d", FMT_INT, &s));
  EXPECT_TRUE(s.leftAlign);
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.precision, 3);
  EXPECT_TRUE(fmt_check("%#x", FMT_INT, &s));
  EXPECT_TRUE(fmt_check("%%%d%%", FMT_INT, &s));
  // Each escaped percent sign counts as the one character it prints, so the four characters around
  // %d give 2.
  EXPECT_EQ(s.literalLen, 2);
  EXPECT_TRUE(fmt_check("%22.12g,", FMT_DOUBLE, &s));
  EXPECT_TRUE(fmt_check("%+#.0f", FMT_DOUBLE, &s));
  EXPECT_TRUE(fmt_check("%a", FMT_DOUBLE, &s));
  EXPECT_TRUE(fmt_check(" '%s', ", FMT_TEXT, &s));
  EXPECT_TRUE(fmt_check(" %-16s ,", FMT_TEXT, &s));
  // 255 is the largest width and precision accepted; 256 is among the refused formats below.
  EXPECT_TRUE(fmt_check("%255.255f", FMT_DOUBLE, &s));
  // Refused: wrong kind, two or no conversions, modifiers, '*', positions, flags the
  // conversion does not define, widths beyond 255, a lowercase letter before it.
  for (const char *f : {"%d%d", "%%", "", "%ld", "%hd", "%*d", "%1$d", "%#d", "% s", "%256d",
                        "%.256d", "%1000d", "a%d", "%", "%-", "%--d", "%n", "%c", "%p", "%X",
                        "%lld", "%jd", "%zd", "%qd", "%Lf", "%s%s", "%f%d"}) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(fmt_check(f, FMT_INT, &s));
    EXPECT_FALSE(fmt_check(f, FMT_DOUBLE, &s));
    EXPECT_FALSE(fmt_check(f, FMT_TEXT, &s));
  }
  // The next few formats are valid for one kind and refused for another, so they cannot join the
  // list above, which must fail for all three kinds.
  EXPECT_FALSE(fmt_check("%d", FMT_DOUBLE, &s));
  EXPECT_FALSE(fmt_check("%d", FMT_TEXT, &s));
  EXPECT_FALSE(fmt_check("%s", FMT_INT, &s));
  EXPECT_FALSE(fmt_check("%f", FMT_TEXT, &s));
  EXPECT_FALSE(fmt_check("%+s", FMT_TEXT, &s));
  EXPECT_FALSE(fmt_check("%0s", FMT_TEXT, &s));
  EXPECT_FALSE(fmt_check("x%d", FMT_INT, &s));
  EXPECT_FALSE(fmt_check("%D", FMT_INT, &s));
  EXPECT_FALSE(fmt_check(nullptr, FMT_INT, &s));
}

TEST(FormatCheck, LabelFormatKeepsWidthPrecisionAndText) {
  FormatSpec s;
  char out[32];
  ASSERT_TRUE(fmt_check(" %+-9.2e;", FMT_DOUBLE, &s));
  ASSERT_TRUE(fmt_label_format(" %+-9.2e;", s, out, sizeof(out)));
  // The label is printed as text in the number's column: e becomes s and the plus flag, which %s
  // does not define, is dropped, while left alignment, width 9, precision 2 and the surrounding
  // text stay.
  EXPECT_STREQ(out, " %-9.2s;");
  ASSERT_TRUE(fmt_check("%8d,", FMT_INT, &s));
  ASSERT_TRUE(fmt_label_format("%8d,", s, out, sizeof(out)));
  EXPECT_STREQ(out, "%8s,");
  // The result "%8s," takes five bytes with its terminator, so a buffer of four is refused.
  EXPECT_FALSE(fmt_label_format("%8d,", s, out, 4));
}

// The bound holds for the extreme values of each kind, for every conversion, flag set,
// width and precision tried.
TEST(FormatCheck, LengthBoundCoversExtremeValues) {
  const char *intConv = "diuox";
  const char *dblConv = "fega";
  const char *flagSets[] = {"", "-", "+", " ", "0", "#", "-+", "+0", "# "};
  // -1 leaves the width out. A 0 is read by printf as the zero flag, not as a width.
  const int widths[] = {-1, 0, 5, 30, 255};
  const int precisions[] = {-1, 0, 3, 17, 255};
  const int ints[] = {INT_MIN, INT_MAX, -1, 0, 7};
  const double doubles[] = {-DBL_MAX, DBL_MAX, -DBL_MIN, 5e-324, -0.0, 1e30, -1e30,
                            HUGE_VAL, -HUGE_VAL, std::nan(""), 123.456, -9.99999e-5};
  // The length matches the 255 passed to fmt_max_length as the longest text.
  const std::string longText(255, 'x');
  // The longest number is -DBL_MAX under %f with precision 255: sign, 309 digits, point and 255
  // decimals give 566 characters, plus the two brackets.
  char buf[4096];
  for (const char *flags : flagSets) {
    for (int w : widths) {
      for (int p : precisions) {
        // Flags "-", width 5 and precision 3 build "<%-5.3", to which the loops add the conversion
        // and ">". The brackets make the bound account for literal text too.
        std::string base = std::string("<%") + flags + (w >= 0 ? std::to_string(w) : "") +
                           (p >= 0 ? "." + std::to_string(p) : "");
        FormatSpec s;
        for (const char *c = intConv; *c; ++c) {
          const std::string f = base + *c + ">";
          // Combinations the check refuses, such as # with d, are skipped, since the bound is only
          // needed for accepted formats.
          if (!fmt_check(f.c_str(), FMT_INT, &s)) continue;
          for (int v : ints) {
            const unsigned u = static_cast<unsigned>(v);
            // d and i take an int while u, o and x take an unsigned, so the argument passed has to
            // match the conversion.
            const int n = (*c == 'd' || *c == 'i') ? std::snprintf(buf, sizeof(buf), f.c_str(), v)
                                                   : std::snprintf(buf, sizeof(buf), f.c_str(), u);
            ASSERT_LE(n, fmt_max_length(s, 255)) << f << " " << v;
          }
        }
        for (const char *c = dblConv; *c; ++c) {
          const std::string f = base + *c + ">";
          if (!fmt_check(f.c_str(), FMT_DOUBLE, &s)) continue;
          for (double v : doubles) {
            const int n = std::snprintf(buf, sizeof(buf), f.c_str(), v);
            ASSERT_LE(n, fmt_max_length(s, 255)) << f << " " << v;
          }
        }
        const std::string f = base + "s>";
        if (fmt_check(f.c_str(), FMT_TEXT, &s)) {
          const int n = std::snprintf(buf, sizeof(buf), f.c_str(), longText.c_str());
          ASSERT_LE(n, fmt_max_length(s, 255)) << f;
        }
      }
    }
  }
}

TEST(FormatCheck, BuiltInTemplatesPassTheCheck) {
  for (int index = 0; index <= 15; ++index) {
    const FormattedInfo *rows = fmt_builtin_template(index);
    // Index 10 is the one number in the range without a template.
    if (index == 10) {
      EXPECT_EQ(rows, nullptr);
      continue;
    }
    ASSERT_NE(rows, nullptr);
    for (int i = 0; rows[i].name[0]; ++i) {
      FormatSpec s;
      // The kind follows from the row's name: DINFO or DPARAM is a double, SINFO a text, and
      // anything else an integer. A row named outside this pattern would be checked as an integer.
      const FmtKind kind = std::strstr(rows[i].name, "DINFO") || std::strstr(rows[i].name, "DPARAM")
                               ? FMT_DOUBLE
                               : (std::strstr(rows[i].name, "SINFO") ? FMT_TEXT : FMT_INT);
      EXPECT_TRUE(fmt_check(rows[i].format, kind, &s)) << index << " " << rows[i].name;
      // An empty sqlFormat is allowed and skipped; a filled one is checked as text whatever the
      // kind of the row.
      if (rows[i].sqlFormat[0]) {
        EXPECT_TRUE(fmt_check(rows[i].sqlFormat, FMT_TEXT, &s));
      }
    }
  }
}

TEST(ParamDescriptionTable, EveryParameterGivesItsDescription) {
  const ParamInfo *table = par_param_table();
  int dummy = 0;
  char text[128];
  int n = 0;
  // The table ends at the row with both id 0 and a null name, so a named parameter with id 0 would
  // not stop the loop.
  for (; table[n].id != 0 || table[n].name != nullptr; ++n) {
    ASSERT_EQ(KXgetParamDescription(&dummy, table[n].id, text), 0);
    // A parameter with a null or empty description is reported as the word NULL.
    const char *want = table[n].description && table[n].description[0] ? table[n].description
                                                                        : "NULL";
    EXPECT_STREQ(text, want) << table[n].name;
    EXPECT_LT(std::strlen(text), 80u);
  }
  // Guards against a table that ends early, which would let the loop pass after few or no checks.
  EXPECT_GT(n, 200);
}

}  // namespace
