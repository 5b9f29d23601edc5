// Formatted information: the built-in templates, the parameter listing, template
// files and the checks that keep a template file's formats safe, and the parameter
// descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// 3 rows, 4 columns, 6 nonzeros, minimised; never solved.
int load_small_lp(KXmodel m) {
  const double c[] = {1.0, 0.0, 2.0, 0.0};
  const double b[] = {4.0, 1.0, 3.0};
  const int starts[] = {0, 2, 3, 5, 6};
  const int rows[] = {0, 1, 2, 0, 2, 1};
  const double coef[] = {1.0, 1.0, 1.0, 2.0, 1.0, 1.0};
  return KXloadLPData(m, 3, 4, KX_MIN, 0.0, c, b, "LGE", 6, starts, nullptr, coef, rows,
                      nullptr, nullptr);
}

struct Lines {
  std::vector<char> header = std::vector<char>(KX_FORMATTED_INFO_BUFLEN, '#');
  std::vector<char> values = std::vector<char>(KX_FORMATTED_INFO_BUFLEN, '#');
  std::string h() const { return header.data(); }
  std::string v() const { return values.data(); }
  bool untouched() const { return header[0] == '#' && values[0] == '#'; }
};

// A template file in the test's temporary folder, removed when it goes out of scope.
class TemplateFile {
 public:
  TemplateFile(const std::string &name, const std::string &text) : path_(::testing::TempDir() + name) {
    std::FILE *f = std::fopen(path_.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
  }
  ~TemplateFile() { std::remove(path_.c_str()); }
  TemplateFile(const TemplateFile &) = delete;
  TemplateFile &operator=(const TemplateFile &) = delete;
  const char *c_str() const { return path_.c_str(); }

 private:
  std::string path_;
};

TemplateFile write_file(const std::string &name, const std::string &text) { return TemplateFile(name, text); }

TEST(FormattedInfo, LinearSummaryOfAnUnsolvedModel) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  Lines l;
  EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, l.header.data(), l.values.data(), 0), 0);
  EXPECT_EQ(l.h(),
            "  n_cons,  n_vars,    nonz,                  pobj,   sim_iter,   bar_iter,"
            "   nlp_iter,      etime,method,status, nerr ");
  // Items without a solution print their defaults (the primal bound for the
  // objective, -1 for values that have none).
  EXPECT_EQ(l.v(),
            "       3,       4,       6,                 1e+30,         -1,         -1,"
            "         -1,         -1,   -1,   14,    0 ");
}

TEST(FormattedInfo, LinearSummariesOfASolvedModel) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  // Presolve removes this model entirely (its columns are dominated), so it is off
  // here: the summary is that of a simplex solve.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  int iters = -1;
  double pobj = 0.0, pinf = -1.0;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_SIM_ITER, &iters), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &pobj), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_PINFEAS, &pinf), 0);
  EXPECT_EQ(pobj, 0.0);  // every cost is non-negative and x = 0 is feasible
  char want[512];
  Lines l;
  EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, l.header.data(), l.values.data(), 0), 0);
  std::snprintf(want, sizeof want,
                "       3,       4,       6,%22.12g,%11d,          0,          0,          0,"
                "    1,    2,    0 ",
                pobj, iters);
  EXPECT_EQ(l.v(), want);
  // The nonlinear summary adds the infeasibility and the evaluation counts, which
  // are not available without an instruction list (-1, and the status 2009 of the
  // last of them does not stop the line).
  Lines n;
  EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, n.header.data(), n.values.data(), 1), 0);
  EXPECT_EQ(n.h(),
            "  n_cons,  n_vars,    nonz,                  pobj,                  pinf,"
            "   sim_iter,   bar_iter,   nlp_iter,    ncalfun,    ncaldev,    ncalhes,"
            "      etime,method,status, nerr ");
  std::snprintf(want, sizeof want,
                "       3,       4,       6,%22.12g,%22.12g,%11d,          0,          0,"
                "         -1,         -1,         -1,          0,    1,    2,    0 ",
                pobj, pinf, iters);
  EXPECT_EQ(n.v(), want);
}

TEST(FormattedInfo, BuiltInTemplatesPrintEveryRow) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  const int rows[16] = {11, 15, 19, 21, 15, 14, 15, 25, 19, 20, -1, 35, 35, 19, 15, 15};
  for (int index = 0; index < 16; ++index) {
    if (index == 10) continue;
    SCOPED_TRACE("template " + std::to_string(index));
    Lines l;
    const int rc = KXgetFormattedInfo(em.model, nullptr, l.header.data(), l.values.data(), index);
    EXPECT_TRUE(rc == 0 || rc == KXERR_INFORMATION_NOT_AVAILABLE) << rc;
    // One separator per row but the last (which ends in a blank or nothing).
    const std::string h = l.h();
    const long commas = static_cast<long>(std::count(h.begin(), h.end(), ','));
    EXPECT_EQ(commas, rows[index] - 1);
    EXPECT_LT(h.size(), static_cast<std::size_t>(KX_FORMATTED_INFO_BUFLEN));
    EXPECT_LT(l.v().size(), static_cast<std::size_t>(KX_FORMATTED_INFO_BUFLEN));
  }
}

TEST(FormattedInfo, TemplateDetails) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  // Indexes 11 and 12 are the same template.
  Lines a, b;
  KXgetFormattedInfo(em.model, nullptr, a.header.data(), a.values.data(), 11);
  KXgetFormattedInfo(em.model, nullptr, b.header.data(), b.values.data(), 12);
  EXPECT_EQ(a.h(), b.h());
  EXPECT_EQ(a.v(), b.v());
  EXPECT_EQ(a.h().substr(0, 28), " sNAME , sSOURCE ,nOBJDIR,nC");
  // A precision cuts the label: " %.2f," prints "to" for "tottime".
  Lines mip;
  KXgetFormattedInfo(em.model, nullptr, mip.header.data(), mip.values.data(), 3);
  EXPECT_NE(mip.h().find(" to, op, he, nerr"), std::string::npos) << mip.h();
  // An unsigned row whose read fails shows -1 as 4294967295.
  Lines gop;
  KXgetFormattedInfo(em.model, nullptr, gop.header.data(), gop.values.data(), 2);
  EXPECT_EQ(gop.v().substr(0, 12), " 4294967295,");
  // A text row whose read fails prints a blank in the row's width, and the call
  // returns the status of the last row read.
  Lines stoc;
  EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, stoc.header.data(), stoc.values.data(), 15),
            0);
  EXPECT_EQ(stoc.v().substr(0, 21), std::string(20, ' ') + ",");
}

TEST(FormattedInfo, SqlFormOfTheFileName) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  Lines plain;
  KXgetFormattedInfo(em.model, nullptr, plain.header.data(), plain.values.data(), 6);
  EXPECT_EQ(plain.v().substr(0, 19), std::string(17, ' ') + " ,");
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_FMT_ISSQL, 1), 0);
  Lines sql;
  KXgetFormattedInfo(em.model, nullptr, sql.header.data(), sql.values.data(), 6);
  EXPECT_EQ(sql.v().substr(0, 5), " '', ");
  EXPECT_EQ(sql.h(), plain.h());
}

TEST(FormattedInfo, IndexOutOfRange) {
  EnvModel em;
  for (int index : {16, -1, 1000}) {
    Lines l;
    EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, l.header.data(), l.values.data(), index),
              KXERR_PARAMETER_OUT_OF_RANGE);
    EXPECT_TRUE(l.untouched());
  }
  Lines l;
  EXPECT_EQ(KXgetFormattedInfo(nullptr, nullptr, l.header.data(), l.values.data(), 0),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_TRUE(l.untouched());
  // Null output buffers are left alone.
  EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, nullptr, l.values.data(), 0), 0);
  EXPECT_EQ(l.header[0], '#');
}

std::vector<std::string> split(const std::string &s) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t next = s.find(", ", pos);
    out.push_back(s.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    if (next == std::string::npos) break;
    pos = next + 2;
  }
  return out;
}

TEST(FormattedInfo, ParameterListing) {
  EnvModel em;
  Lines l;
  EXPECT_EQ(KXgetFormattedInfo(em.model, nullptr, l.header.data(), l.values.data(), 10), 0);
  const std::vector<std::string> names = split(l.h());
  const std::vector<std::string> values = split(l.v());
  ASSERT_EQ(names.size(), values.size());
  ASSERT_GT(names.size(), 100u);
  EXPECT_EQ(names.front(), "KX_IPARAM_DECOMPOSITION_TYPE");
  EXPECT_EQ(names.back(), "KX_DPARAM_LP_PIV_ZEROTOL");
  EXPECT_NE(l.h().back(), ',');
  EXPECT_NE(l.v().back(), ',');
  // Values are the model's parameters in the same order.
  int dec = -1;
  ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, &dec), 0);
  EXPECT_EQ(values.front(), std::to_string(dec));
  double piv = 0;
  ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_LP_PIV_ZEROTOL, &piv), 0);
  char text[64];
  std::snprintf(text, sizeof(text), "%g", piv);
  EXPECT_EQ(values.back(), text);
}

TEST(FormattedInfo, TemplateFiles) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  // Label, format, item name; a format without a separator runs the values together.
  const TemplateFile good = write_file("kx_good.tpl",
                                      "rows %5d KX_IINFO_NUM_CONS\n"
                                      "cols;%-4d;KX_IINFO_NUM_VARS\n"
                                      "obj\t%9.3e\tKX_DINFO_POBJ\n"
                                      "lim %4d KX_IPARAM_SOLVER_TIMLMT\n"
                                      "skip %d NO_KIND_WORD\n");
  // A name outside the information table keeps identifier 0, whose read fails and
  // prints -1; the call returns the status of that last read.
  int dummy = 0;
  const int lastRead = KXgetModelIntParameter(em.model, 0, &dummy);
  ASSERT_NE(lastRead, 0);
  Lines l;
  EXPECT_EQ(KXgetFormattedInfo(em.model, good.c_str(), l.header.data(), l.values.data(), 99),
            lastRead);
  EXPECT_EQ(l.h(), " rowscols      obj lim");
  EXPECT_EQ(l.v(), "    34   1.000e+30  -1");
  // The second line has two tokens: the template ends after the first row.
  const TemplateFile short_ = write_file("kx_short.tpl",
                                        "rows %5d KX_IINFO_NUM_CONS\n"
                                        "cols %5d\n"
                                        "nonz %5d KX_IINFO_NUM_NONZ\n");
  Lines s;
  EXPECT_EQ(KXgetFormattedInfo(em.model, short_.c_str(), s.header.data(), s.values.data(), 0), 0);
  EXPECT_EQ(s.h(), " rows");
  EXPECT_EQ(s.v(), "    3");
  // A line of four tokens.
  const TemplateFile four = write_file("kx_four.tpl", "rows %5d KX_IINFO_NUM_CONS extra\n");
  Lines f;
  EXPECT_EQ(KXgetFormattedInfo(em.model, four.c_str(), f.header.data(), f.values.data(), 0),
            KXERR_INTERNAL_ERROR);
  EXPECT_TRUE(f.untouched());
  // A file that cannot be opened.
  Lines n;
  EXPECT_EQ(KXgetFormattedInfo(em.model, "/nonexistent/dir/x.tpl", n.header.data(),
                               n.values.data(), 0),
            KXERR_COULD_NOT_OPEN_FILE);
  EXPECT_TRUE(n.untouched());
}

// Formats of a template file are checked before any of them is used: each bad one is
// refused with KXERR_ERROR_IN_INPUT and both lines stay untouched.
TEST(FormattedInfo, BadTemplateFormatsAreRefused) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  const char *bad[] = {
      "a %s KX_IINFO_NUM_CONS",     // text conversion for an int
      "a %f KX_IINFO_NUM_CONS",     // double conversion for an int
      "a %d KX_DINFO_POBJ",         // int conversion for a double
      "a %d KX_SINFO_X",            // int conversion for a text
      "a %n KX_IINFO_NUM_CONS",     // writes through its argument
      "a %ld KX_IINFO_NUM_CONS",    // length modifier
      "a %lf KX_DINFO_POBJ",        // length modifier
      "a %*d KX_IINFO_NUM_CONS",    // width from the argument list
      "a %1$d KX_IINFO_NUM_CONS",   // positional argument
      "a %d%d KX_IINFO_NUM_CONS",   // two conversions
      "a %d%s KX_IINFO_NUM_CONS",   // two conversions
      "a %%d KX_IINFO_NUM_CONS",    // no conversion at all
      "a %X KX_IINFO_NUM_CONS",     // no lowercase letter
      "a x%d KX_IINFO_NUM_CONS",    // the first lowercase letter is not the conversion
      "a %#d KX_IINFO_NUM_CONS",    // flag the conversion does not define
      "a %+s KX_SINFO_X",           // flag the conversion does not define
      "a %1000d KX_IINFO_NUM_CONS", // width beyond the largest
      "a %.999f KX_DINFO_POBJ",     // precision beyond the largest
      "a %c KX_IINFO_NUM_CONS",     // conversion no item kind uses
      "a %p KX_IINFO_NUM_CONS",
      "a % KX_IINFO_NUM_CONS",      // a lone percent sign
  };
  for (const char *line : bad) {
    SCOPED_TRACE(line);
    const TemplateFile path =
        write_file("kx_bad.tpl", std::string("ok %d KX_IINFO_NUM_CONS\n") + line + "\n");
    Lines l;
    EXPECT_EQ(KXgetFormattedInfo(em.model, path.c_str(), l.header.data(), l.values.data(), 0),
              KXERR_ERROR_IN_INPUT);
    EXPECT_TRUE(l.untouched());
  }
}

TEST(FormattedInfo, TemplateFilesThatCouldOverflowAreRefused) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  // 40 rows of width 255 could print 10200 characters.
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "w %255d KX_IINFO_NUM_CONS\n";
  Lines l;
  const TemplateFile path = write_file("kx_wide.tpl", wide);
  EXPECT_EQ(KXgetFormattedInfo(em.model, path.c_str(), l.header.data(), l.values.data(), 0),
            KXERR_ERROR_IN_INPUT);
  EXPECT_TRUE(l.untouched());
  // More lines than a template can hold.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "r %d KX_IINFO_NUM_CONS\n";
  const TemplateFile path2 = write_file("kx_many.tpl", many);
  EXPECT_EQ(KXgetFormattedInfo(em.model, path2.c_str(), l.header.data(), l.values.data(), 0),
            KXERR_ERROR_IN_INPUT);
  EXPECT_TRUE(l.untouched());
  // The largest accepted widths still fit the documented buffer.
  std::string fits;
  for (int i = 0; i < 20; ++i) fits += "w %255d KX_IINFO_NUM_CONS\n";
  fits += "s %255s KX_SINFO_MODEL_FILENAME\n";
  const TemplateFile path3 = write_file("kx_fits.tpl", fits);
  EXPECT_EQ(KXgetFormattedInfo(em.model, path3.c_str(), l.header.data(), l.values.data(), 0),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(l.v().size(), 21u * 255u);
}

TEST(ParamDescription, Descriptions) {
  EnvModel em;
  char text[128];
  EXPECT_EQ(KXgetParamDescription(em.model, KX_IPARAM_OBJSENSE, text), 0);
  EXPECT_STREQ(text, "Option objective sense");
  EXPECT_EQ(KXgetParamDescription(em.env, KX_DPARAM_CALLBACKFREQ, text), 0);
  EXPECT_STREQ(text, "Option callback frequency");
  EXPECT_EQ(KXgetParamDescription(em.env, 9999, text), 0);
  EXPECT_STREQ(text, "NULL");
  std::strcpy(text, "keep");
  EXPECT_EQ(KXgetParamDescription(nullptr, KX_IPARAM_OBJSENSE, text), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_STREQ(text, "keep");
  // Every identifier gives a text that fits the documented 80 bytes.
  for (int id = 0; id < 5000; ++id) {
    std::memset(text, 0, sizeof(text));
    ASSERT_EQ(KXgetParamDescription(em.env, id, text), 0);
    EXPECT_LT(std::strlen(text), 80u) << id;
    EXPECT_GT(std::strlen(text), 0u) << id;
  }
}

}  // namespace
