// Writing MPS files: a model written and read back is the same model (the free form
// exactly, the fixed form to the precision of its 12-character numbers), and the
// writer's texts, markers and remark blocks are those of the format.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

constexpr double kInf = 1e30;

void expect_same(const Snapshot &a, const Snapshot &b, double relTol) {
  ASSERT_EQ(0, a.rc);
  ASSERT_EQ(0, b.rc);
  ASSERT_EQ(a.n, b.n);
  ASSERT_EQ(a.m, b.m);
  ASSERT_EQ(a.nnz, b.nnz);
  EXPECT_EQ(a.sense, b.sense);
  auto close = [relTol](double x, double y) {
    if (relTol == 0.0) return x == y;
    return std::fabs(x - y) <= relTol * std::max(1.0, std::fabs(x));
  };
  EXPECT_TRUE(close(a.objConst, b.objConst));
  for (int j = 0; j < a.n; ++j) {
    EXPECT_TRUE(close(a.c[j], b.c[j])) << "cost " << j << ": " << a.c[j] << " vs " << b.c[j];
    EXPECT_TRUE(close(a.l[j], b.l[j])) << "lower " << j << ": " << a.l[j] << " vs " << b.l[j];
    EXPECT_TRUE(close(a.u[j], b.u[j])) << "upper " << j << ": " << a.u[j] << " vs " << b.u[j];
  }
  for (int i = 0; i < a.m; ++i) EXPECT_TRUE(close(a.b[i], b.b[i])) << "rhs " << i;
  EXPECT_EQ(a.starts, b.starts);
  EXPECT_EQ(a.rows, b.rows);
  for (int p = 0; p < a.nnz; ++p) EXPECT_TRUE(close(a.coef[p], b.coef[p])) << "coef " << p;
  EXPECT_EQ(a.rowTypes, b.rowTypes);
  EXPECT_EQ(a.colTypes, b.colTypes);
  EXPECT_EQ(a.rowNames, b.rowNames);
  EXPECT_EQ(a.colNames, b.colNames);
  EXPECT_EQ(a.coneNames, b.coneNames);
  EXPECT_EQ(a.qrows, b.qrows);
  EXPECT_EQ(a.qc1, b.qc1);
  EXPECT_EQ(a.qc2, b.qc2);
  ASSERT_EQ(a.qv.size(), b.qv.size());
  for (size_t t = 0; t < a.qv.size(); ++t) EXPECT_TRUE(close(a.qv[t], b.qv[t]));
  EXPECT_EQ(a.setTypes, b.setTypes);
  EXPECT_EQ(a.setMembers, b.setMembers);
  EXPECT_EQ(a.scCols, b.scCols);
  EXPECT_EQ(a.scLower, b.scLower);
  EXPECT_EQ(a.scUpper, b.scUpper);
  EXPECT_EQ(a.coneTypes, b.coneTypes);
  EXPECT_EQ(a.coneMembers, b.coneMembers);
}

// Writes the model in the given form and reads it back into a new model.
Snapshot round_trip(EnvModel &em, KXmodel m, int format, std::string *text = nullptr) {
  TempFile f("out.mps");
  EXPECT_EQ(0, KXwriteMPSFile(m, f.c_str(), format));
  if (text) *text = f.read();
  KXmodel back = em.fresh();
  // Kept free rows are written as N rows after the objective: keep them when reading.
  EXPECT_EQ(0, KXreadMPSFileFR(back, f.c_str(), format, 0, 1)) << f.read();
  return take(back);
}

// An LP with awkward numbers: values that need 17 digits, tiny and huge magnitudes.
void load_awkward_lp(KXmodel m, unsigned seed, double spread) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> expo(-spread, spread);
  auto value = [&]() { return unit(rng) * std::pow(10.0, expo(rng)); };
  // Bounds stay below the magnitude at which the format reads them as infinite.
  std::uniform_real_distribution<double> boundExpo(-std::min(spread, 20.0), std::min(spread, 20.0));
  auto bound = [&]() { return std::fabs(unit(rng)) * std::pow(10.0, boundExpo(rng)); };
  const int m_ = 5, n = 6;
  std::vector<double> c(n), b(m_), coef, l(n), u(n);
  std::vector<int> starts{0}, rows;
  for (int j = 0; j < n; ++j) {
    c[j] = value();
    for (int i = 0; i < m_; ++i)
      if ((i + j) % 2 == 0) {
        rows.push_back(i);
        coef.push_back(value());
      }
    starts.push_back(static_cast<int>(rows.size()));
    l[j] = j == 0 ? -kInf : -bound();
    u[j] = j == 1 ? kInf : bound();
  }
  for (double &v : b) v = value();
  c[2] = 0.1;
  coef[0] = 1.0 / 3.0;
  ASSERT_EQ(0, KXloadLPData(m, m_, n, KX_MIN, value(), c.data(), b.data(), "LGELN", static_cast<int>(rows.size()),
                            starts.data(), nullptr, coef.data(), rows.data(), l.data(), u.data()));
  // Names of eight characters fill a fixed-form field exactly.
  std::vector<std::string> rowNames, colNames;
  std::vector<char *> rp, cp;
  for (int i = 0; i < m_; ++i) rowNames.push_back("ROWNAME" + std::to_string(i));
  for (int j = 0; j < n; ++j) colNames.push_back("COLNAME" + std::to_string(j));
  for (auto &s : rowNames) rp.push_back(&s[0]);
  for (auto &s : colNames) cp.push_back(&s[0]);
  ASSERT_EQ(0, KXloadNameData(m, "AWKWARD", "OBJECTIV", "RHSSET", nullptr, "BNDSET", rp.data(),
                              cp.data(), nullptr));
}

TEST(MpsWrite, FreeFormReadsBackExactly) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    EnvModel em;
    load_awkward_lp(em.model, seed, 300.0);
    Snapshot a = take(em.model);
    expect_same(a, round_trip(em, em.model, 0), 0.0);
  }
}

TEST(MpsWrite, FixedFormReadsBackToItsPrecision) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    EnvModel em;
    load_awkward_lp(em.model, seed, 8.0);
    Snapshot a = take(em.model);
    // Generated names keep the 8-character fields, so the names come back as well.
    Snapshot b = round_trip(em, em.model, 1);
    // Twelve characters hold at least seven digits of a number of these magnitudes.
    expect_same(a, b, 1e-6);
    EXPECT_EQ(0.1, b.c[2]);          // short exact texts are exact
    EXPECT_EQ(1.0 / 3.0 - b.coef[0] < 1e-11, true);
  }
}

TEST(MpsWrite, EveryFeatureRoundTrips) {
  // The model of mps_free_all.mps: markers, sets, semicontinuous bounds, every bound
  // kind and the range slacks.
  // The model maximises: write style 1 keeps its OBJSENSE section.
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_free_all.mps").c_str(), 0));
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_MPS_OBJ_WRITESTYLE, 1));
  Snapshot a = take(em.model);
  expect_same(a, round_trip(em, em.model, 0), 0.0);
  // From the fixed form, names are 8-character fields and come back unchanged.
  KXmodel fixed = em.fresh();
  ASSERT_EQ(0, KXreadMPSFile(fixed, data_path("mps_fixed_all.mps").c_str(), 1));
  ASSERT_EQ(0, KXsetModelIntParameter(fixed, KX_IPARAM_MPS_OBJ_WRITESTYLE, 1));
  expect_same(take(fixed), round_trip(em, fixed, 1), 0.0);
}

TEST(MpsWrite, QuadraticAndConesRoundTrip) {
  for (const char *file : {"mps_quad.mps", "mps_cone.mps"}) {
    EnvModel em;
    ASSERT_EQ(0, KXreadMPSFile(em.model, data_path(file).c_str(), 0));
    expect_same(take(em.model), round_trip(em, em.model, 0), 0.0);
  }
}

TEST(MpsWrite, FreeFormNumberTexts) {
  EnvModel em;
  const double c[5] = {0.1, 1e-5, 0, 150000, -1.2345678901234567e-200};
  const double b[1] = {1e30};
  const int starts[6] = {0, 1, 1, 1, 1, 1};
  const int rows[1] = {0};
  const double coef[1] = {1.0};
  ASSERT_EQ(0, KXloadLPData(em.model, 1, 5, KX_MIN, 0, c, b, "L", 1, starts, nullptr, coef, rows,
                            nullptr, nullptr));
  std::string text;
  Snapshot back = round_trip(em, em.model, 0, &text);
  EXPECT_NE(std::string::npos, text.find(" 0.10000000000000000555\n")) << text;
  EXPECT_NE(std::string::npos, text.find(" 1.00000000000000008E-5\n")) << text;
  EXPECT_NE(std::string::npos, text.find(" 1.00000000000000002E30\n")) << text;
  EXPECT_NE(std::string::npos, text.find(" 150000\n")) << text;
  EXPECT_NE(std::string::npos, text.find("C0000002       OBJ  0\n")) << text;
  // 22 characters cannot hold 17 digits of this one; it still reads back exactly.
  EXPECT_EQ(c[4], back.c[4]);
  EXPECT_EQ(1e30, back.b[0]);
}

TEST(MpsWrite, GeneratedNamesAndLayout) {
  EnvModel em;
  // Column 0 integer with bounds [0, inf): between markers, no bound line; column 1
  // without coefficients and cost 0: still listed; column 2 binary: a BV line.
  const double c[3] = {1, 0, 2}, b[2] = {1, 2};
  const int starts[4] = {0, 2, 2, 3};
  const int rows[3] = {0, 1, 1};
  const double coef[3] = {1, 1, 1}, l[3] = {0, 0, 0}, u[3] = {kInf, kInf, 1};
  ASSERT_EQ(0, KXloadLPData(em.model, 2, 3, KX_MIN, 0, c, b, "EG", 3, starts, nullptr, coef, rows, l, u));
  ASSERT_EQ(0, KXloadVarType(em.model, "ICB"));
  std::string text;
  Snapshot back = round_trip(em, em.model, 1, &text);
  const std::string expected =
      "NAME          NO_TITLE\n"
      "ROWS\n"
      " N       OBJ\n"
      " E  R0000000\n"
      " G  R0000001\n"
      "COLUMNS\n"
      "    INT0000B  'MARKER'                 'INTORG'\n"
      "    C0000000       OBJ             1\n"
      "    C0000000  R0000000             1   R0000001             1\n"
      "    INT0000E  'MARKER'                 'INTEND'\n"
      "    C0000001       OBJ             0\n"
      "    C0000002       OBJ             2\n"
      "    C0000002  R0000001             1\n"
      "RHS\n"
      "    RHS1      R0000000             1\n"
      "    RHS1      R0000001             2\n"
      "BOUNDS\n"
      " BV BND1      C0000002\n"
      "ENDATA\n";
  EXPECT_EQ(expected, text);
  EXPECT_EQ((std::vector<char>{'I', 'C', 'B'}), back.colTypes);
  EXPECT_EQ(kInf, back.u[0]);
}

TEST(MpsWrite, MaximisationStyles) {
  const double c[1] = {3}, b[1] = {4};
  const int starts[2] = {0, 1};
  const int rows[1] = {0};
  const double coef[1] = {1};
  struct Case {
    int style;
    bool objsense;     // an OBJSENSE section that the reader sees
    const char *marker;
    int readSense;
    double readCost;
  };
  const Case cases[] = {
      {1, true, "OBJSENSE\n    MAX\n", KX_MAX, 3},
      {0, false, "*OBJSENSE     \n*    MAX      \n", KX_MIN, 3},
      {2, false, "* The objective coefficients have flipped signs. \n", KX_MIN, -3},
  };
  for (const Case &cs : cases) {
    EnvModel em;
    ASSERT_EQ(0, KXloadLPData(em.model, 1, 1, KX_MAX, 0, c, b, "L", 1, starts, nullptr, coef, rows,
                              nullptr, nullptr));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_MPS_OBJ_WRITESTYLE, cs.style));
    std::string text;
    Snapshot back = round_trip(em, em.model, 0, &text);
    EXPECT_NE(std::string::npos, text.find(cs.marker)) << text;
    EXPECT_NE(std::string::npos, text.find("* REMARK: Generated by KXwriteMPSFile() routine for \n"));
    EXPECT_EQ(cs.readSense, back.sense) << cs.style;
    EXPECT_EQ(cs.readCost, back.c[0]) << cs.style;
  }
}

TEST(MpsWrite, CardinalitySetsWriteNoMarkers) {
  EnvModel em;
  const double c[2] = {1, 1}, b[1] = {1};
  const int starts[3] = {0, 1, 2};
  const int rows[2] = {0, 0};
  const double coef[2] = {1, 1};
  ASSERT_EQ(0, KXloadLPData(em.model, 1, 2, KX_MIN, 0, c, b, "L", 2, starts, nullptr, coef, rows,
                            nullptr, nullptr));
  const char types[2] = {1, 4};
  const int card[2] = {0, 1}, beg[3] = {0, 1, 2}, members[2] = {1, 0};
  ASSERT_EQ(0, KXloadSETSData(em.model, 2, types, card, beg, members));
  TempFile f("card.mps");
  ASSERT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), 0));
  EXPECT_EQ(std::string::npos, f.read().find("'MARKER'"));

  // Without a cardinality set the members are written together, in member order.
  EnvModel em2;
  ASSERT_EQ(0, KXloadLPData(em2.model, 1, 2, KX_MIN, 0, c, b, "L", 2, starts, nullptr, coef, rows,
                            nullptr, nullptr));
  const char sos2[1] = {2};
  const int beg2[2] = {0, 2};
  ASSERT_EQ(0, KXloadSETSData(em2.model, 1, sos2, nullptr, beg2, members));
  std::string text;
  Snapshot back = round_trip(em2, em2.model, 0, &text);
  EXPECT_NE(std::string::npos, text.find(" S2 SET0001   'MARKER'                 'SOSORG'\n")) << text;
  EXPECT_LT(text.find("C0000001       OBJ"), text.find("C0000000       OBJ")) << text;
  ASSERT_EQ(1u, back.setTypes.size());
  EXPECT_EQ(2, back.setTypes[0]);
  // Read back, the columns are in written order: the old column 1 comes first.
  EXPECT_EQ("C0000001", back.colNames[0]);
}

// A fixed-form file whose RHS and BOUNDS lines leave the set field blank gives set
// names of blanks only.  Written in the free form, those lines carry a set name the
// free form can read, so that the file-based LP method, which requires set names,
// solves the file: min x + 2y, x + y >= 2, x - y <= 1, x <= 3, y <= 4 has the optimum
// 2.5 at x = 1.5, y = 0.5.
TEST(MpsWrite, BlankSetNamesInTheFreeForm) {
  EnvModel em;
  TempFile fixed("blank_sets.mps");
  fixed.write(
      "NAME          BLANKSET\n"
      "ROWS\n"
      " N  COST\n"
      " G  R1\n"
      " L  R2\n"
      "COLUMNS\n"
      "    X         COST                1.   R1                  1.\n"
      "    X         R2                  1.\n"
      "    Y         COST                2.   R1                  1.\n"
      "    Y         R2                 -1.\n"
      "RHS\n"
      "              R1                  2.   R2                  1.\n"
      "BOUNDS\n"
      " UP           X                   3.\n"
      " UP           Y                   4.\n"
      "ENDATA\n");
  ASSERT_EQ(0, KXreadMPSFile(em.model, fixed.c_str(), 1));
  TempFile free("blank_sets_free.mps"), sol("blank_sets.bin");
  ASSERT_EQ(0, KXwriteMPSFile(em.model, free.c_str(), 0));

  KXmodel back = em.fresh();
  ASSERT_EQ(0, KXreadMPSFile(back, free.c_str(), 0));
  int st = 0;
  ASSERT_EQ(0, KXoptimize(back, KX_METHOD_PRIMAL_SIMPLEX, &st));
  double obj = 0;
  ASSERT_EQ(0, KXgetInfo(back, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(2.5, obj, 1e-9);

  KXmodel work = em.fresh();
  int rows = 0;
  int64_t cols = 0, errLine = 0;
  ASSERT_EQ(0, KXsolveFileLP(work, free.c_str(), sol.c_str(), 0, 0, 0, &st, &rows, &cols, &errLine));
  double x[2] = {-1, -1}, y[2] = {0, 0};
  obj = 0;
  ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, 1, &st, &obj, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, x, y));
  EXPECT_NEAR(2.5, obj, 1e-9);
  EXPECT_NEAR(1.5, x[0], 1e-9);
  EXPECT_NEAR(0.5, x[1], 1e-9);
}

TEST(MpsWrite, RefusedCalls) {
  EnvModel em;
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXwriteMPSFile(nullptr, "/tmp/x.mps", 0));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteMPSFile(em.model, "/tmp/x.mps", 0));
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXwriteMPSFile(em.model, "/nonexistent/dir/x.mps", 1));
  EXPECT_EQ(KXERR_INVALID_OBJECTIVE_SENSE, KXwriteDualMPSFile(em.model, "/tmp/x.mps", 1, 0));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXwriteDualMPSFile(nullptr, "/tmp/x.mps", 1, 1));
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXwriteReducedMPSFile(em.model, "/tmp/x.mps", 0));
}

}  // namespace
