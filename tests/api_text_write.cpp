// Writing KAVOR-format and BRAXE model text: the worked examples, round trips of
// linear and integer models through the KAVOR format, names kept distinct, numbers
// that read back to the same value, and write faults.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

constexpr double kInf = 1e30;

// A model given column by column.
struct ModelData {
  int sense = KX_MIN;
  double objConst = 0;
  std::vector<double> c, b, l, u;
  std::string rowTypes, colTypes;
  std::vector<std::vector<std::pair<int, double>>> cols;
  std::vector<const char *> rowNames, colNames;
  std::string title;

  int load(KXmodel m) const {
    std::vector<int> starts{0}, rows;
    std::vector<double> vals;
    for (const auto &col : cols) {
      for (const auto &e : col) {
        rows.push_back(e.first);
        vals.push_back(e.second);
      }
      starts.push_back(static_cast<int>(rows.size()));
    }
    rows.push_back(0);
    vals.push_back(0);
    int rc = KXloadLPData(m, static_cast<int>(b.size()), static_cast<int>(c.size()), sense,
                          objConst, c.data(), b.data(), rowTypes.c_str(),
                          static_cast<int>(vals.size()) - 1, starts.data(), nullptr, vals.data(),
                          rows.data(), l.data(), u.data());
    if (!rc && !colTypes.empty()) rc = KXloadVarType(m, colTypes.c_str());
    if (!rc && (!rowNames.empty() || !colNames.empty()))
      rc = KXloadNameData(m, title.empty() ? nullptr : title.c_str(), nullptr, nullptr, nullptr,
                          nullptr, rowNames.empty() ? nullptr : const_cast<char **>(rowNames.data()),
                          colNames.empty() ? nullptr : const_cast<char **>(colNames.data()), nullptr);
    return rc;
  }
};

ModelData example() {
  ModelData d;
  d.sense = KX_MAX;
  d.c = {2, 3};
  d.b = {4, 1};
  d.rowTypes = "LG";
  d.cols = {{{0, 1}, {1, 1}}, {{0, 1}}};
  d.l = {0, -5};
  d.u = {1, 10};
  d.colTypes = "BC";
  d.rowNames = {"CAP", nullptr};
  d.colNames = {"x", "y"};
  return d;
}

TEST(TextWrite, KavorWorkedExample) {
  EnvModel e;
  ASSERT_EQ(0, example().load(e.model));
  TempFile f("ex.kmf");
  ASSERT_EQ(0, KXwriteKAVORFile(e.model, f.c_str()));
  EXPECT_EQ(
      "MAXIMIZE\n   +2. x\n   +3. y\n\nSUBJECT TO\nCAP)   +1. x\n   +1. y\n   < +4. \n"
      "R0000001)\n   +1. x\n   > +1. \n\nEND\nSUB   x +1.\nSLB          y -5.\nSUB   y +10.\n"
      "INT         x\n",
      f.read());
}

// Write then read: the same rows, columns, coefficients, bounds and types.
void expect_round_trip(KXmodel m) {
  Snapshot a = take(m);
  ASSERT_EQ(0, a.rc);
  a.trim_names();  // fixed-form names are written without their padding
  TempFile f("rt.kmf");
  ASSERT_EQ(0, KXwriteKAVORFile(m, f.c_str()));
  EnvModel back;
  ASSERT_EQ(0, KXreadKAVORFile(back.model, f.c_str())) << f.read();
  const Snapshot b = take(back.model);
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.m, b.m);
  EXPECT_EQ(a.sense, b.sense);
  EXPECT_EQ(a.objConst, b.objConst);
  EXPECT_EQ(a.c, b.c);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.rowTypes, b.rowTypes);
  EXPECT_EQ(a.l, b.l);
  EXPECT_EQ(a.u, b.u);
  std::vector<char> ta = a.colTypes, tb = b.colTypes;
  // An integer column with bounds [0, 1] is written (and read back) as binary.
  for (int j = 0; j < a.n; ++j)
    if (ta[j] == 'I' && a.l[j] == 0 && a.u[j] == 1) ta[j] = 'B';
  EXPECT_EQ(ta, tb);
  for (int j = 0; j < a.n; ++j) {
    auto ca = column(a, j), cb = column(b, j);
    std::sort(ca.begin(), ca.end());
    EXPECT_EQ(ca, cb) << j;  // read back in row order
  }
  EXPECT_EQ(a.colNames, b.colNames);
}

TEST(TextWrite, KavorRoundTrips) {
  {  // a netlib LP
    EnvModel e;
    ASSERT_EQ(0, KXreadMPSFile(e.model, data_path("afiro.mps").c_str(), 1));
    expect_round_trip(e.model);
  }
  {  // integer columns, free and half-free columns, awkward numbers, names with blanks
    ModelData d;
    d.sense = KX_MIN;
    d.objConst = 2.5;
    d.c = {1.0 / 3, 1e-20, -7, 0, 1e245};
    d.b = {1e-12, -2, 123456789.123456789};
    d.rowTypes = "LEG";
    d.cols = {{{0, 1.0 / 7}, {2, 1}}, {{1, 2}}, {{0, -1e-30}, {1, 3}}, {{2, 4}}, {{2, 1}}};
    d.l = {0, -kInf, -kInf, -3, 0};
    d.u = {10, kInf, 7, 0, 1};
    d.colTypes = "ICCIB";
    d.rowNames = {"my row", "my_row", nullptr};
    d.colNames = {"a", "b", "c", "d", "e"};
    EnvModel e;
    ASSERT_EQ(0, d.load(e.model));
    expect_round_trip(e.model);
    // Blanks of row names become "_" without making two rows one.
    TempFile f("names.kmf");
    ASSERT_EQ(0, KXwriteKAVORFile(e.model, f.c_str()));
    EnvModel back;
    ASSERT_EQ(0, KXreadKAVORFile(back.model, f.c_str()));
    const Snapshot s = take(back.model);
    EXPECT_EQ("my_row", s.rowNames[1]);
    EXPECT_NE(s.rowNames[0], s.rowNames[1]);
    EXPECT_EQ("R0000002", s.rowNames[2]);
  }
  {  // binary columns fixed at 1 and at 0 keep their bounds after the INT lines
    ModelData d;
    d.sense = KX_MAX;
    d.c = {1, 1, 1, 1};
    d.b = {3};
    d.rowTypes = "L";
    d.cols = {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}};
    d.l = {1, 0, 0, 1};
    d.u = {1, 0, 1, 1};
    d.colTypes = "BBBI";
    d.colNames = {"p", "q", "r", "s"};
    EnvModel e;
    ASSERT_EQ(0, d.load(e.model));
    expect_round_trip(e.model);
    // Read back, the model keeps its optimum: p and s at 1, q at 0, r at 1, value 3
    // (with q freed the row would still cap it at 3, so check the point).
    TempFile f("fixedbin.kmf");
    ASSERT_EQ(0, KXwriteKAVORFile(e.model, f.c_str()));
    EnvModel back;
    ASSERT_EQ(0, KXreadKAVORFile(back.model, f.c_str()));
    int status = 0;
    ASSERT_EQ(0, KXsolveMIP(back.model, &status));
    double x[4] = {0, 0, 0, 0};
    ASSERT_EQ(0, KXgetMIPPrimalSolution(back.model, x));
    EXPECT_EQ(1.0, x[0]);
    EXPECT_EQ(0.0, x[1]);
    EXPECT_EQ(1.0, x[2]);
    EXPECT_EQ(1.0, x[3]);
  }
}

// Names that the reader would split or take as numbers are written so that every
// column reads back as one column of its own.
TEST(TextWrite, KavorNamesReadBackAsOneName) {
  ModelData d;
  d.c = {1, 2, 3, 4, 5};
  d.b = {1};
  d.rowTypes = "G";
  d.cols = {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}};
  d.l = {0, 0, 0, 0, 0};
  d.u = {kInf, kInf, kInf, kInf, kInf};
  d.colNames = {"1X", "a+b", "x!y", "a_b", "my col"};
  d.rowNames = {"r)1"};
  EnvModel e;
  ASSERT_EQ(0, d.load(e.model));
  TempFile f("names.kmf");
  ASSERT_EQ(0, KXwriteKAVORFile(e.model, f.c_str()));
  EnvModel back;
  ASSERT_EQ(0, KXreadKAVORFile(back.model, f.c_str())) << f.read();
  const Snapshot s = take(back.model);
  ASSERT_EQ(5, s.n);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5}), s.c);
  EXPECT_EQ("_1X", s.colNames[0]);
  EXPECT_EQ("a_b", s.colNames[3]);  // the name that needed no change keeps it
  EXPECT_EQ("my_col", s.colNames[4]);
  EXPECT_EQ("r_1", s.rowNames[0]);
}

// The reader takes lines of at most 1024 characters.  A name is kept when every line it
// is written on fits, and is written as a generated one otherwise; the file always
// reads back.  Before, a long row label shared its line with a long first term, and
// names too long for any line were written as they are: the file did not read.
TEST(TextWrite, KavorLongNamesStayWithinTheLineLength) {
  struct Case {
    int rowLength, colLength;
    double value;
    bool rowKept, colKept;
  };
  const double tiny = 1.2345678901234567e-300;  // a 24-character number text
  const Case cases[] = {
      {500, 700, tiny, true, true},    // label and first term would share 1229 characters
      {300, 950, 1.0, true, true},     // SLB with -1e30: 6 + 950 + 1 + 33 characters
      {10, 1000, 1.0, true, false},    // the SLB line would hold 1040 characters
      {10, 5000, 1.0, true, false},
      {1023, 10, 1.0, true, true},     // the label line holds 1024 characters
      {1024, 10, 1.0, false, true},
      {5000, 5000, tiny, false, false},
  };
  for (const Case &k : cases) {
    const std::string row(k.rowLength, 'r'), col(k.colLength, 'x');
    ModelData d;
    d.c = {k.value, 1};
    d.b = {k.value};
    d.rowTypes = "G";
    d.cols = {{{0, k.value}}, {{0, 1}}};
    d.l = {-kInf, 0};
    d.u = {5, 10};
    d.rowNames = {row.c_str()};
    d.colNames = {col.c_str(), "y"};
    EnvModel e;
    ASSERT_EQ(0, d.load(e.model));
    TempFile f("long.kmf");
    ASSERT_EQ(0, KXwriteKAVORFile(e.model, f.c_str()));
    EnvModel back;
    ASSERT_EQ(0, KXreadKAVORFile(back.model, f.c_str())) << k.rowLength << " " << k.colLength;
    std::vector<char> name(6000, '\0');
    ASSERT_EQ(0, KXgetVariableNamej(back.model, 0, name.data()));
    EXPECT_EQ(k.colKept ? col : std::string("C0000000"), std::string(name.data()))
        << k.rowLength << " " << k.colLength;
    ASSERT_EQ(0, KXgetConstraintNamei(back.model, 0, name.data()));
    EXPECT_EQ(k.rowKept ? row : std::string("R0000000"), std::string(name.data()))
        << k.rowLength << " " << k.colLength;
    double coef = 0, cost = 0, lower = 0, upper = 0;
    int nnz = 0, at = -1;
    ASSERT_EQ(0, KXgetLPVariableDataj(back.model, 0, nullptr, &cost, &lower, &upper, &nnz, &at,
                                      &coef));
    EXPECT_EQ(k.value, cost);
    EXPECT_EQ(1, nnz);
    EXPECT_EQ(k.value, coef);
    EXPECT_EQ(-kInf, lower);
    EXPECT_EQ(5, upper);
  }
}

TEST(TextWrite, KavorFaults) {
  EnvModel e;
  TempFile f("x.kmf");
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXwriteKAVORFile(nullptr, f.c_str()));
  EXPECT_EQ(KXERR_MODEL_DATA_NOT_LOADED, KXwriteKAVORFile(e.model, f.c_str()));
  ASSERT_EQ(0, example().load(e.model));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXwriteKAVORFile(e.model, "/nonexistent/dir/x.kmf"));
  // A full device: the lost output is reported.
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXwriteKAVORFile(e.model, "/dev/full"));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXwriteBRAXEFile(e.model, "/dev/full"));
  EXPECT_EQ(KXERR_INVALID_OBJECTIVE_SENSE, KXwriteDualKAVORFile(e.model, f.c_str(), 3));
  // A free row cannot be written; what came before it stays in the file.
  ModelData d = example();
  d.rowTypes = "LN";
  EnvModel n;
  ASSERT_EQ(0, d.load(n.model));
  EXPECT_EQ(KXERR_INVALID_CONSTRAINT_TYPE, KXwriteKAVORFile(n.model, f.c_str()));
  EXPECT_NE(std::string::npos, f.read().find("CAP)"));
}

TEST(TextWrite, KavorDual) {
  EnvModel e;
  ASSERT_EQ(0, KXreadMPSFile(e.model, data_path("afiro.mps").c_str(), 1));
  TempFile f("dual.kmf");
  const int rc = KXwriteDualKAVORFile(e.model, f.c_str(), KX_MAX);
  if (rc == KXERR_FEATURE_NOT_YET_SUPPORTED) GTEST_SKIP() << "no explicit dual in this build";
  ASSERT_EQ(0, rc);
  EnvModel d;
  ASSERT_EQ(0, KXreadKAVORFile(d.model, f.c_str()));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(d.model, KX_METHOD_AUTO, &status));
  double obj = 0;
  ASSERT_EQ(0, KXgetInfo(d.model, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(-464.7531428571, obj, 1e-6);
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    out.push_back(text.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return out;
}

TEST(TextWrite, BraxeLayout) {
  // min 3X - 2Y + 5 + 0.5 (3 X*X + 2*3 X*Y); CAP 1: X + Y <= 4; fifth row unnamed.
  ModelData d;
  d.objConst = 5;
  d.c = {3, -2, 0, 0, 0, 0};
  d.b = {4, 0, 0, 0, 2};
  d.rowTypes = "LGGGE";
  d.cols = {{{0, 1}, {4, 1}}, {{0, 1}}, {}, {}, {}, {}};
  d.l = {0, -kInf, 0, -5, 0, 0};
  d.u = {kInf, kInf, 1e25, 5, 1, 10};
  d.colTypes = "CCCCBI";
  d.rowNames = {"CAP 1", "b", "c", "d", ""};
  d.colNames = {"X", "Y", "LONG NAME X", "LONG NAME Y", "bin", "gen"};
  EnvModel e;
  ASSERT_EQ(0, d.load(e.model));
  const int qr[] = {-1, -1}, q1[] = {0, 0}, q2[] = {0, 1};
  const double qv[] = {3, 3};
  ASSERT_EQ(0, KXloadQCData(e.model, 2, qr, q1, q2, qv));
  TempFile f("m.lng");
  ASSERT_EQ(0, KXwriteBRAXEFile(e.model, f.c_str()));
  const std::vector<std::string> L = lines(f.read());
  ASSERT_GE(L.size(), 12u);
  EXPECT_EQ("model:", L[0]);
  EXPECT_EQ("[OBJ] min=", L[1]);
  EXPECT_EQ("   +3.000000 * X", L[2]);
  EXPECT_EQ("   -2.000000 * Y", L[3]);
  EXPECT_EQ("+5.000000", L[4]);
  EXPECT_EQ("   +0.500000 * (", L[5]);
  const std::string text = f.read();
  // Diagonal terms keep their coefficient, off-diagonal ones are doubled.
  EXPECT_NE(std::string::npos, text.find("   +3.000000 * X *X\n"));
  EXPECT_NE(std::string::npos, text.find("   +6.000000 * X *Y\n"));
  EXPECT_NE(std::string::npos, text.find("  ) ;\n[CAP_1]   +1.000000 * X\n"));
  EXPECT_NE(std::string::npos, text.find("[R0000004]\n   +1.000000 * X\n   = 2.000000;\n"));
  EXPECT_NE(std::string::npos, text.find("@FREE (       Y);\n"));
  EXPECT_NE(std::string::npos, text.find("@BND  (0.000000,LONG_NAME,100000000000000000000.000000);\n"));
  // Two names cut to the same 9 characters stay distinct.
  EXPECT_NE(std::string::npos, text.find("@BND  (-5.000000,C0000003,5.000000);\n"));
  EXPECT_NE(std::string::npos, text.find("@BND  (0.000000,     bin,1.000000);\n@BND  (0.000000,     gen,10.000000);\n"));
  EXPECT_NE(std::string::npos, text.find("@BIN (     bin);\n@GIN (     gen);\n"));
  EXPECT_EQ("end", L.back().empty() ? L[L.size() - 2] : L.back());
  // Rows b, c, d hold nothing and are left out.
  EXPECT_EQ(std::string::npos, text.find("[b]"));
}

TEST(TextWrite, BraxeSmallNumbersKeepTheirValue) {
  ModelData d;
  d.c = {1e-9};
  d.b = {1.0 / 3};
  d.rowTypes = "L";
  d.cols = {{{0, 2.5e-8}}};
  d.l = {0};
  d.u = {kInf};
  EnvModel e;
  ASSERT_EQ(0, d.load(e.model));
  TempFile f("s.lng");
  ASSERT_EQ(0, KXwriteBRAXEFile(e.model, f.c_str()));
  const std::string text = f.read();
  EXPECT_NE(std::string::npos, text.find("   +1e-09 * C0000000\n"));
  EXPECT_NE(std::string::npos, text.find("   +2.5e-08 * C0000000\n"));
  const std::size_t at = text.find("   < ");
  ASSERT_NE(std::string::npos, at);
  EXPECT_EQ(1.0 / 3, std::strtod(text.c_str() + at + 5, nullptr));
}

}  // namespace

namespace {

// Inputs kept from the text fuzz target: both readers end with a code, and a model
// they read is written and read back with the same columns, rows and nonzero entries.
TEST(TextWrite, FuzzRegressionInputs) {
  const std::string dir = data_path("fuzz/text");
  for (const char *name : {"lp_zero_sum_entry.lp"}) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    for (int lpFormat = 0; lpFormat < 2; ++lpFormat) {
      EnvModel e;
      const int rc = lpFormat ? KXreadLPStream(e.model, text.data(), static_cast<int>(text.size()))
                              : KXreadKAVORStream(e.model, text.data(), static_cast<int>(text.size()));
      if (rc != 0) {
        EXPECT_TRUE(rc == KXERR_ERROR_IN_INPUT || rc == KXERR_ERROR_IN_MPS_FILE) << rc;
        continue;
      }
      const Snapshot a = take(e.model);
      TempFile f("fz.kmf");
      ASSERT_EQ(0, KXwriteKAVORFile(e.model, f.c_str()));
      EnvModel back;
      ASSERT_EQ(0, KXreadKAVORFile(back.model, f.c_str()));
      const Snapshot b = take(back.model);
      EXPECT_EQ(a.n, b.n);
      EXPECT_EQ(a.m, b.m);
      auto nonzeros = [](const Snapshot &s) {
        int k = 0;
        for (double v : s.coef) k += v != 0.0;
        return k;
      };
      EXPECT_EQ(nonzeros(a), nonzeros(b));
      EXPECT_EQ(a.c, b.c);
      EXPECT_EQ(a.b, b.b);
    }
  }
}

}  // namespace
