// Number texts for other programs in a host whose numeric locale writes a decimal
// comma: a parameter or model file read or written there holds the values of the same
// file in any other host, the companion file and the formatted-information values
// line keep one comma-separated cell per value, and the file-based LP method reads the
// numbers of its MPS file.
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kavor.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
using LeakCheckOff = __lsan::ScopedDisabler;
#else
struct LeakCheckOff {
  LeakCheckOff() {}
};
#endif

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t count_of(const std::string &text, char c) {
  size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "kavor_parlocale_" + std::to_string(getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir;
    // A German locale, compiled here when the system has none: its decimal point is ",".
    // glibc keeps the path list of LOCPATH in a block it never frees once the variable
    // is gone; the leak checker is told to look away from it.
    LeakCheckOff off;
    comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!comma) {
      const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir +
                              "/de_DE.UTF-8' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) {
        setenv("LOCPATH", dir.c_str(), 1);
        comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        unsetenv("LOCPATH");
      }
    }
    if (!comma) {
      GTEST_SKIP() << "no locale with a decimal comma can be made here";
    }
    int err = -1;
    env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
  }
  void TearDown() override {
    uselocale(LC_GLOBAL_LOCALE);
    if (comma) freelocale(comma);
    if (env) {
      EXPECT_EQ(KXdeleteEnv(&env), 0);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  KXmodel new_model() {
    int err = -1;
    KXmodel m = KXcreateModel(env, &err);
    EXPECT_NE(m, nullptr);
    return m;
  }
  static double model_d(KXmodel m, int id) {
    double v = -12345.0;
    EXPECT_EQ(KXgetModelDouParameter(m, id, &v), 0) << id;
    return v;
  }

  std::string dir;
  locale_t comma = static_cast<locale_t>(nullptr);
  KXenv env = nullptr;
};

struct DoubleCase {
  int id;
  const char *name;
  double value;
};
// Values whose integer part alone is refused or differs: a reader that stops at the
// "." would apply 0, 2 or nothing.
const DoubleCase kCases[] = {
    {KX_DPARAM_MIP_INTTOL, "KX_DPARAM_MIP_INTTOL", 0.25},
    {KX_DPARAM_CALLBACKFREQ, "KX_DPARAM_CALLBACKFREQ", 2.5},
    {KX_DPARAM_SOLVER_FEASTOL, "KX_DPARAM_SOLVER_FEASTOL", 2.5e-7},
    {KX_DPARAM_MIP_RELOPTTOL, "KX_DPARAM_MIP_RELOPTTOL", 0.125},
};

TEST_F(CommaLocale, FileWithDecimalPointsReadsTheSameValues) {
  const std::string file = dir + "/point.par";
  {
    std::ofstream out(file);
    for (const DoubleCase &c : kCases) out << c.name << " = " << c.value << "\n";
  }
  uselocale(comma);
  KXmodel m = new_model();
  EXPECT_EQ(KXreadModelParameter(m, file.c_str()), 0);
  EXPECT_EQ(KXreadEnvParameter(env, file.c_str()), 0);
  for (const DoubleCase &c : kCases) {
    EXPECT_EQ(model_d(m, c.id), c.value) << c.name;
    double v = -1.0;
    EXPECT_EQ(KXgetEnvDouParameter(env, c.id, &v), 0);
    EXPECT_EQ(v, c.value) << c.name << " (environment)";
  }
  EXPECT_EQ(KXdeleteModel(&m), 0);
}

TEST_F(CommaLocale, WrittenFileReadsBackInAnyLocale) {
  const std::string file = dir + "/run.par";
  uselocale(comma);
  KXmodel m = new_model();
  for (const DoubleCase &c : kCases) ASSERT_EQ(KXsetModelDouParameter(m, c.id, c.value), 0);
  ASSERT_EQ(KXwriteModelParameter(m, file.c_str()), 0);
  EXPECT_EQ(KXdeleteModel(&m), 0);

  const std::string text = read_file(file);
  EXPECT_EQ(text.find(','), std::string::npos) << "a decimal comma was written";
  // The companion file: as many value cells as names.
  std::istringstream csv(read_file(dir + "/run._param.csv"));
  std::string names, values;
  ASSERT_TRUE(std::getline(csv, names));
  ASSERT_TRUE(std::getline(csv, values));
  EXPECT_EQ(count_of(values, ','), count_of(names, ','));

  // Read back in the host's comma locale and in the "C" locale.
  for (bool inComma : {true, false}) {
    uselocale(inComma ? comma : LC_GLOBAL_LOCALE);
    KXmodel back = new_model();
    EXPECT_EQ(KXreadModelParameter(back, file.c_str()), 0);
    for (const DoubleCase &c : kCases)
      EXPECT_EQ(model_d(back, c.id), c.value) << c.name << (inComma ? " (comma)" : " (C)");
    EXPECT_EQ(KXdeleteModel(&back), 0);
  }
}

TEST_F(CommaLocale, FormattedInfoValuesKeepOneCellPerValue) {
  KXmodel m = new_model();
  const std::string tmpl = dir + "/row.txt";
  {
    std::ofstream out(tmpl);
    // A template file reaches parameters under identifier 0: the row prints the -1.0
    // that stands for a value that could not be read.
    out << "Freq %7.3f| KX_DPARAM_CALLBACKFREQ\n";
  }
  uselocale(comma);
  static char header[KX_FORMATTED_INFO_BUFLEN], values[KX_FORMATTED_INFO_BUFLEN];
  // The parameter listing: as many value cells as names.
  ASSERT_EQ(KXgetFormattedInfo(m, nullptr, header, values, 10), 0);
  const std::string h(header), v(values);
  EXPECT_GT(count_of(h, ','), 100u);
  EXPECT_EQ(count_of(v, ','), count_of(h, ',')) << v;
  EXPECT_NE(v.find("1e-07"), std::string::npos) << v;
  // A template row printing a double.
  EXPECT_EQ(KXgetFormattedInfo(m, tmpl.c_str(), header, values, 0),
            KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_STREQ(values, " -1.000|");
  EXPECT_EQ(KXdeleteModel(&m), 0);
}

// A 2x2 LP whose every number has a fraction: a reader that stops at the "." keeps
// only the integer parts, a writer in the comma locale writes "4,25".
void load_fraction_lp(KXmodel m) {
  const double c[2] = {1.5, 1.25}, b[2] = {4.25, 6.5}, a[4] = {1.0, 3.5, 2.5, 1.0};
  const double lo[2] = {0.0, 0.0}, up[2] = {2.75, 1e30};
  const int start[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, -1, 0.5, c, b, "LL", 4, start, nullptr, a, rows, lo, up), 0);
}

struct LpData {
  int sense = 0;
  double constant = 0, c[2] = {}, b[2] = {}, a[4] = {}, lo[2] = {}, up[2] = {};
  char types[3] = {};
};

LpData lp_data(KXmodel m) {
  LpData d;
  int start[3], rows[4], len[2];
  EXPECT_EQ(KXgetLPData(m, &d.sense, &d.constant, d.c, d.b, d.types, start, len, d.a, rows,
                        d.lo, d.up),
            0);
  return d;
}

TEST_F(CommaLocale, ModelFilesKeepTheirFractions) {
  uselocale(comma);
  KXmodel m = new_model();
  load_fraction_lp(m);
  const LpData want = lp_data(m);
  struct File {
    const char *name;
    int (*write)(KXmodel, const char *);
    int (*read)(KXmodel, const char *);
  };
  const File files[] = {
      {"kavor.kmf", KXwriteKAVORFile, KXreadKAVORFile},
      {"model.braxe", KXwriteBRAXEFile, nullptr},
  };
  for (const File &f : files) {
    const std::string path = dir + "/" + f.name;
    ASSERT_EQ(f.write(m, path.c_str()), 0) << f.name;
    const std::string text = read_file(path);
    for (const char *comma_text : {"4,25", "6,5", "1,5", "2,75", "3,5"})
      EXPECT_EQ(text.find(comma_text), std::string::npos) << f.name << " holds " << comma_text;
    if (!f.read) continue;
    KXmodel back = new_model();
    ASSERT_EQ(f.read(back, path.c_str()), 0) << f.name;
    const LpData got = lp_data(back);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(got.c[k], want.c[k]) << f.name;
      EXPECT_EQ(got.b[k], want.b[k]) << f.name;
      EXPECT_EQ(got.up[k], want.up[k]) << f.name;
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got.a[k], want.a[k]) << f.name;
    EXPECT_EQ(KXdeleteModel(&back), 0);
  }
  // An LP text of the host's own making, read in the comma locale.
  const std::string lp = dir + "/model.lp";
  {
    std::ofstream out(lp);
    out << "min 1.5 x + 1.25 y\nst\nc1: x + 2.5 y <= 4.25\nc2: 3.5 x + y <= 6.5\nbounds\nx <= 2.75\nend\n";
  }
  KXmodel text = new_model();
  ASSERT_EQ(KXreadLPFile(text, lp.c_str()), 0);
  const LpData got = lp_data(text);
  EXPECT_EQ(got.c[0], 1.5);
  EXPECT_EQ(got.c[1], 1.25);
  EXPECT_EQ(got.b[0], 4.25);
  EXPECT_EQ(got.b[1], 6.5);
  EXPECT_EQ(got.up[0], 2.75);
  EXPECT_EQ(KXdeleteModel(&text), 0);
  EXPECT_EQ(KXdeleteModel(&m), 0);
}

// The file-based LP method reads its MPS file's numbers with a decimal point in any
// host locale: min 1.5 x + 1.25 y with x + 2.5 y >= 4.25, 3.5 x + y >= 6.5 and
// 0.5 <= x <= 2.75 has its optimum 911/248 at x = 48/31, y = 67/62.
TEST_F(CommaLocale, FileLpReadsDecimalPoints) {
  const std::string mps = dir + "/fractions.mps";
  {
    std::ofstream out(mps);
    out << "NAME FRACTIONS\nROWS\n N COST\n G C1\n G C2\nCOLUMNS\n"
           "    X COST 1.5 C1 1.0\n    X C2 3.5\n    Y COST 1.25 C1 2.5\n    Y C2 1.0\n"
           "RHS\n    RHS C1 4.25 C2 6.5\nBOUNDS\n LO BND X 0.5\n UP BND X 2.75\nENDATA\n";
  }
  const std::string sol = dir + "/fractions.sol";
  uselocale(comma);
  KXmodel m = new_model();
  int status = -1, rows = -1;
  int64_t cols = -1, line = -7;
  ASSERT_EQ(KXsolveFileLP(m, mps.c_str(), sol.c_str(), 0, 0, 0, &status, &rows, &cols, &line), 0)
      << "line " << line;
  EXPECT_EQ(line, -1);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 2);
  double obj = 0.0, x[2] = {0.0, 0.0};
  ASSERT_EQ(KXreadSolutionFileLP(sol.c_str(), 0, 0, 1, &status, &obj, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, x, nullptr),
            0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  EXPECT_NEAR(obj, 911.0 / 248.0, 1e-9);
  EXPECT_NEAR(x[0], 48.0 / 31.0, 1e-9);
  EXPECT_NEAR(x[1], 67.0 / 62.0, 1e-9);
  EXPECT_EQ(KXdeleteModel(&m), 0);
}

}  // namespace
