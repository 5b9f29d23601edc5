// Bases, priorities and start points: loading and checking a basis, the three basis
// files, priority files and start-point files.
#include <cstring>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

constexpr double kInf = 1e30;

// Three columns with bounds [0, 10], [-inf, inf] and [1, inf); two rows.
void load_small(KXmodel m) {
  const double c[3] = {1, 2, 3}, b[2] = {4, 5};
  const int starts[4] = {0, 2, 3, 4};
  const int rows[4] = {0, 1, 0, 1};
  const double coef[4] = {1, 2, 3, 4};
  const double l[3] = {0, -kInf, 1}, u[3] = {10, kInf, kInf};
  ASSERT_EQ(0, KXloadLPData(m, 2, 3, KX_MIN, 0, c, b, "LG", 4, starts, nullptr, coef, rows, l, u));
}

std::vector<int> basis_of(KXmodel m, int n, int rows) {
  std::vector<int> cs(n), rs(rows);
  EXPECT_EQ(0, KXgetBasis(m, cs.data(), rs.data()));
  cs.insert(cs.end(), rs.begin(), rs.end());
  return cs;
}

TEST(MpsBasis, LoadChecksStatusesAgainstBounds) {
  struct Case {
    std::vector<int> cs, rs;
    int code;
  };
  const Case cases[] = {
      {{0, -3, -1}, {1, -1}, 0},
      {{0, -3, -1}, {-4, 1}, 0},
      {{-3, -3, 0}, {1, -1}, KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND},  // -3 on [0, 10]
      {{0, -1, -1}, {1, -1}, KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND},  // -1 without a lower bound
      {{0, -3, -2}, {1, -1}, KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND},  // -2 without an upper bound
      {{0, -3, -5}, {1, -1}, KXERR_INTERNAL_ERROR},
      {{0, -3, -1}, {1, -2}, KXERR_INTERNAL_ERROR},  // -2 for a slack, no simplex context
      {{0, -3, -1}, {-1, -1}, KXERR_INVALID_BASIS},  // one basic status too few
  };
  for (const Case &c : cases) {
    EnvModel em;
    load_small(em.model);
    EXPECT_EQ(c.code, KXloadBasis(em.model, c.cs.data(), c.rs.data()));
    if (c.code == 0) {
      std::vector<int> want = c.cs;
      want.insert(want.end(), c.rs.begin(), c.rs.end());
      EXPECT_EQ(want, basis_of(em.model, 3, 2));
    }
  }
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadBasis(nullptr, nullptr, nullptr));
}

TEST(MpsBasis, QuadraticModelsMayHoldFewerBasicStatuses) {
  EnvModel em;
  load_small(em.model);
  const int qr[1] = {-1}, q1[1] = {0}, q2[1] = {0};
  const double qv[1] = {1};
  ASSERT_EQ(0, KXloadQCData(em.model, 1, qr, q1, q2, qv));
  const int cs[3] = {0, -3, -1}, rs[2] = {-1, -1};
  EXPECT_EQ(0, KXloadBasis(em.model, cs, rs));
  ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVE_AS_LP, 1));
  EXPECT_EQ(KXERR_INVALID_BASIS, KXloadBasis(em.model, cs, rs));
}

TEST(MpsBasis, NullArraysWithdrawTheBasis) {
  EnvModel em;
  load_small(em.model);
  const int cs[3] = {0, -3, -1}, rs[2] = {1, -1};
  ASSERT_EQ(0, KXloadBasis(em.model, cs, rs));
  EXPECT_EQ(0, KXloadBasis(em.model, nullptr, nullptr));
  std::vector<int> out(3);
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetBasis(em.model, out.data(), nullptr));
}

TEST(MpsBasis, BinaryFileRoundTrip) {
  EnvModel em;
  load_small(em.model);
  const int cs[3] = {1, -3, -1}, rs[2] = {0, -4};
  ASSERT_EQ(0, KXloadBasis(em.model, cs, rs));
  TempFile f("basis.bin");
  ASSERT_EQ(0, KXwriteBasis(em.model, f.c_str(), 1));
  const std::string bytes = f.read();
  ASSERT_EQ(20u, bytes.size());  // 4 bytes per column and per row, no header
  EXPECT_EQ(std::string("\x01\x00\x00\x00\xfd\xff\xff\xff", 8), bytes.substr(0, 8));

  KXmodel other = em.fresh();
  load_small(other);
  ASSERT_EQ(0, KXreadBasis(other, f.c_str(), 1));
  EXPECT_EQ(basis_of(em.model, 3, 2), basis_of(other, 3, 2));
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE, KXreadBasis(other, f.c_str(), 2));
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE, KXwriteBasis(em.model, f.c_str(), 4));
  TempFile shortFile("short.bin", bytes.substr(0, 16));
  EXPECT_EQ(KXERR_INTERNAL_ERROR, KXreadBasis(other, shortFile.c_str(), 1));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXreadBasis(other, "/nonexistent/b.bin", 1));
  // Without a basis there is nothing to write.
  KXmodel none = em.fresh();
  load_small(none);
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteBasis(none, f.c_str(), 1));
}

TEST(MpsBasis, TextFile) {
  EnvModel em;
  load_small(em.model);
  const int cs[3] = {-2, -3, 1}, rs[2] = {0, -1};
  ASSERT_EQ(0, KXloadBasis(em.model, cs, rs));
  TempFile f("basis.txt");
  ASSERT_EQ(0, KXwriteBasis(em.model, f.c_str(), 3));
  // No names: columns "  C<j+1>", rows "R<i+2>", names in 13 columns (5 + 8).
  const std::string expected =
      "    C1                    KX_BASTYPE_ATUP\n"
      "    C2                    KX_BASTYPE_FNUL\n"
      "    C3                    KX_BASTYPE_BAS \n"
      "  R2                      KX_BASTYPE_BAS \n"
      "  R3                      KX_BASTYPE_ATLO\n";
  EXPECT_EQ(expected, f.read());
}

TEST(MpsBasis, TextFileWithNamesOfAnyLength) {
  // Names longer than any fixed buffer are written whole, each line padded to the
  // longest name plus 5.
  for (std::size_t len : {std::size_t{300}, std::size_t{5000}}) {
    SCOPED_TRACE(len);
    EnvModel em;
    load_small(em.model);
    std::string c0(len, 'a'), c1 = "y", c2(len / 2, 'c'), r0 = "r0", r1(len + 1, 'r');
    char *cols[] = {&c0[0], &c1[0], &c2[0]}, *rows[] = {&r0[0], &r1[0]};
    ASSERT_EQ(0, KXloadNameData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols,
                                nullptr));
    const int cs[3] = {-2, -3, 1}, rs[2] = {0, -1};
    ASSERT_EQ(0, KXloadBasis(em.model, cs, rs));
    TempFile f("long.txt");
    ASSERT_EQ(0, KXwriteBasis(em.model, f.c_str(), 3));
    const int w = static_cast<int>(len) + 1 + 5;
    auto line = [w](const std::string &name, const char *token) {
      std::string l = "  " + name;
      l.resize(static_cast<std::size_t>(w) + 2, ' ');
      return l + "    " + std::string(22 - std::strlen(token), ' ') + token + "\n";
    };
    EXPECT_EQ(line(c0, "KX_BASTYPE_ATUP") + line(c1, "KX_BASTYPE_FNUL") +
                  line(c2, "KX_BASTYPE_BAS ") + line(r0, "KX_BASTYPE_BAS ") +
                  line(r1, "KX_BASTYPE_ATLO"),
              f.read());
  }
}

TEST(MpsBasis, BasisMatrixFile) {
  EnvModel em;
  load_small(em.model);
  const int cs[3] = {-1, 0, -1}, rs[2] = {-1, 1};
  ASSERT_EQ(0, KXloadBasis(em.model, cs, rs));
  TempFile f("basis.mps");
  ASSERT_EQ(0, KXwriteBasis(em.model, f.c_str(), 2));
  const std::string text = f.read();
  EXPECT_NE(std::string::npos, text.find("    A0000001  R0000001             1\n")) << text;
  // It is a fixed-form MPS file of the basis matrix: all rows equalities, every
  // column free.
  KXmodel back = em.fresh();
  ASSERT_EQ(0, KXreadMPSFile(back, f.c_str(), 1)) << text;
  Snapshot s = take(back);
  EXPECT_EQ(2, s.m);
  EXPECT_EQ("EE", std::string(s.rowTypes.begin(), s.rowTypes.end()));
  ASSERT_EQ(2, s.n);
  EXPECT_EQ("C0000001", s.colNames[0]);
  EXPECT_EQ("A0000001", s.colNames[1]);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(-kInf, s.l[j]);
    EXPECT_EQ(kInf, s.u[j]);
  }
  EXPECT_EQ(2.0, s.c[0]);
  // A free row has no place in a basis matrix.
  EnvModel em2;
  const double c[1] = {1}, b[1] = {0};
  const int starts[2] = {0, 1}, rows[1] = {0};
  const double coef[1] = {1};
  ASSERT_EQ(0, KXloadLPData(em2.model, 1, 1, KX_MIN, 0, c, b, "N", 1, starts, nullptr, coef, rows,
                            nullptr, nullptr));
  const int cs2[1] = {0}, rs2[1] = {-1};
  ASSERT_EQ(0, KXloadBasis(em2.model, cs2, rs2));
  EXPECT_EQ(KXERR_MODEL_DATA_INCONSISTENT, KXwriteBasis(em2.model, f.c_str(), 2));
}

// The basis-matrix file is read in the fixed form: names that its 8-character fields
// cannot hold, or a column named like the slack column of a basic row, are replaced
// by generated ones, so the file reads back as the basis matrix.
TEST(MpsBasis, BasisMatrixFileNamesReadBack) {
  const struct {
    const char *what;
    std::vector<const char *> rows, cols;
    std::vector<std::string> wantCols;  // names of the basis-matrix columns read back
    std::string wantRow1;
  } cases[] = {
      {"short names", {"ROW1", "ROW2"}, {"X", "Y", "Z"}, {"       Y", "A0000001"}, "    ROW2"},
      {"a row name of nine characters", {"ROW1", "ROW000002"}, {"X", "Y", "Z"},
       {"       Y", "A0000001"}, "R0000001"},
      {"a column name of twelve characters", {"ROW1", "ROW2"}, {"X", "YYYYYYYYYYYY", "Z"},
       {"C0000001", "A0000001"}, "    ROW2"},
      {"a column named like the slack", {"ROW1", "ROW2"}, {"X", "A0000001", "Z"},
       {"C0000001", "A0000001"}, "    ROW2"},
  };
  for (const auto &c : cases) [&] {
    SCOPED_TRACE(c.what);
    EnvModel em;
    load_small(em.model);
    std::vector<char *> rn, cn;
    for (const char *r : c.rows) rn.push_back(const_cast<char *>(r));
    for (const char *x : c.cols) cn.push_back(const_cast<char *>(x));
    ASSERT_EQ(0, KXloadNameData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, rn.data(),
                                cn.data(), nullptr));
    const int cs[3] = {-1, 0, -1}, rs[2] = {-1, 1};
    ASSERT_EQ(0, KXloadBasis(em.model, cs, rs));
    TempFile f("basis_names.mps");
    ASSERT_EQ(0, KXwriteBasis(em.model, f.c_str(), 2));
    KXmodel back = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(back, f.c_str(), 1)) << f.read();
    Snapshot s = take(back);
    ASSERT_EQ(2, s.m);
    EXPECT_EQ(c.wantRow1, s.rowNames[1]);
    EXPECT_EQ(c.wantCols, s.colNames);
    // Column Y: cost 2 and coefficient 3 in row 0; the slack of row 1: 1 in row 1.
    EXPECT_EQ((std::vector<double>{2, 0}), s.c);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), s.starts);
    EXPECT_EQ((std::vector<int>{0, 1}), s.rows);
    EXPECT_EQ((std::vector<double>{3, 1}), s.coef);
  }();
}

TEST(MpsBasis, StartPointFile) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_free_all.mps").c_str(), 0));
  TempFile f("start.sol",
             "* comment\n"
             "  ! another\n"
             "X1 4.5 0 KX_BASTYPE_ATLO\n"
             "X2 1.25\n"
             "unknown 3\n"
             "X10 -2 0 KX_BASTYPE_FNUL\n"
             "X4 -2 0 kx_bastype_bas\n");
  // Columns without a status are nonbasic at a finite bound (else free), rows basic;
  // a token in another letter case is unknown and reads as at lower bound.
  ASSERT_EQ(0, KXreadVarStartPoint(em.model, f.c_str()));
  std::vector<double> x(23, -1);
  ASSERT_EQ(0, KXgetVarStartPoint(em.model, x.data()));
  EXPECT_EQ(4.5, x[0]);
  EXPECT_EQ(1.25, x[1]);
  EXPECT_EQ(-2.0, x[3]);
  EXPECT_EQ(-2.0, x[9]);
  EXPECT_EQ(0.0, x[2]);
  const std::vector<int> basis = basis_of(em.model, 23, 6);
  EXPECT_EQ(-1, basis[0]);
  EXPECT_EQ(-1, basis[3]);
  EXPECT_EQ(-3, basis[9]);
  EXPECT_EQ(-3, basis[10]);  // X11 is free
  for (int i = 0; i < 6; ++i) EXPECT_LE(0, basis[23 + i]);

  // Values only; the last line names an unknown column: its look-up error is the
  // result although the other values are stored.
  TempFile g("start2.sol", "X3 7\nnothere 1\n");
  EXPECT_EQ(KXERR_COLUMN_TOKEN_NOT_FOUND, KXreadVarStartPoint(em.model, g.c_str()));
  ASSERT_EQ(0, KXgetVarStartPoint(em.model, x.data()));
  EXPECT_EQ(7.0, x[2]);
  EXPECT_EQ(0.0, x[0]);  // the file replaces the whole start point
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXreadVarStartPoint(em.model, "/nonexistent/s.sol"));
}

TEST(MpsBasis, StartPointFileRefusesValuesThatAreNoFiniteNumber) {
  // NaN, infinities, hexadecimal text and overflowing values are not start values: the
  // column keeps 0, its status token is still read, and the next lines keep their
  // meaning; decimal values around them are stored.
  for (const char *word : {"nan", "-inf", "Infinity", "1e999", "0x10", "-0x1p3"}) {
    SCOPED_TRACE(word);
    EnvModel em;
    ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_free_all.mps").c_str(), 0));
    TempFile f("start.sol", std::string("X1 ") + word + " 0 KX_BASTYPE_ATLO\nX2 1.25\nX3 " +
                                word + "\nX10 -2 0 KX_BASTYPE_FNUL\n");
    ASSERT_EQ(0, KXreadVarStartPoint(em.model, f.c_str()));
    std::vector<double> x(23, -1);
    ASSERT_EQ(0, KXgetVarStartPoint(em.model, x.data()));
    EXPECT_EQ(0.0, x[0]);
    EXPECT_EQ(1.25, x[1]);
    EXPECT_EQ(0.0, x[2]);
    EXPECT_EQ(-2.0, x[9]);
    const std::vector<int> basis = basis_of(em.model, 23, 6);
    EXPECT_EQ(-1, basis[0]);
    EXPECT_EQ(-3, basis[9]);
  }
}

TEST(MpsBasis, StartPointsAndPriorities) {
  EnvModel em;
  load_small(em.model);
  std::vector<double> x(3);
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetVarStartPoint(em.model, x.data()));
  const double p[3] = {1, 2, 3};
  ASSERT_EQ(0, KXloadVarStartPoint(em.model, p));
  ASSERT_EQ(0, KXloadMIPVarStartPoint(em.model, p));
  ASSERT_EQ(0, KXloadMIPVarStartPoint(em.model, nullptr));  // keeps the continuous one
  ASSERT_EQ(0, KXgetVarStartPoint(em.model, x.data()));
  EXPECT_EQ((std::vector<double>{1, 2, 3}), x);
  ASSERT_EQ(0, KXloadVarStartPoint(em.model, nullptr));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetVarStartPoint(em.model, x.data()));

  const int pri[3] = {5, -1, 0};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadVarPriorities(em.model, pri));
  EXPECT_EQ(0, KXloadVarPriorities(em.model, nullptr));
  KXmodel named = em.fresh();
  ASSERT_EQ(0, KXreadMPSFile(named, data_path("mps_free_all.mps").c_str(), 0));
  TempFile good("p.ord", "X1 3\nX2 0\n   \nnot a line\n");
  EXPECT_EQ(0, KXreadVarPriorities(named, good.c_str()));
  TempFile bad("q.ord", "X1 3\nmissing 4\nX2 1\n");
  EXPECT_EQ(KXERR_COLUMN_TOKEN_NOT_FOUND, KXreadVarPriorities(named, bad.c_str()));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXreadVarPriorities(named, nullptr));
}

// A fixed-form MPS file holds its names filled with blanks to 8 characters ("X01" is
// the name "X01" and five blanks); the words of a start-point or priority file name
// them without the filling.  The solution report of such a model, read back as a
// start point, gives every value and the basis, and the simplex starts optimal.
TEST(MpsBasis, FileWordsNameTheColumnsOfAFixedFormModel) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
  int st = 0;
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &st));
  double obj = 0;
  ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(-464.7531428571, obj, 1e-6);
  std::vector<double> x(32), x0(32, -1);
  ASSERT_EQ(0, KXgetPrimalSolution(em.model, x.data()));
  TempFile report("afiro_report.sol");
  ASSERT_EQ(0, KXwriteSolution(em.model, report.c_str()));

  KXmodel back = em.fresh();
  ASSERT_EQ(0, KXreadMPSFile(back, data_path("afiro.mps").c_str(), 1));
  EXPECT_EQ(0, KXreadVarStartPoint(back, report.c_str()));
  ASSERT_EQ(0, KXgetVarStartPoint(back, x0.data()));
  for (int j = 0; j < 32; ++j) EXPECT_NEAR(x[j], x0[j], 1e-9) << j;
  ASSERT_EQ(0, KXoptimize(back, KX_METHOD_PRIMAL_SIMPLEX, &st));
  int iters = -1;
  ASSERT_EQ(0, KXgetInfo(back, KX_IINFO_SIM_ITER, &iters));
  EXPECT_EQ(0, iters);
  ASSERT_EQ(0, KXgetInfo(back, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(-464.7531428571, obj, 1e-6);

  TempFile order("afiro.ord", "X01 3\nX38 2\n");
  EXPECT_EQ(0, KXreadVarPriorities(back, order.c_str()));
  TempFile unknown("afiro_bad.ord", "X01 3\nX99 2\n");
  EXPECT_EQ(KXERR_COLUMN_TOKEN_NOT_FOUND, KXreadVarPriorities(back, unknown.c_str()));
}

}  // namespace
