// MPS files written for columns and cones that the plain bound lines do not carry:
// binary columns whose bounds were tightened inside [0, 1], semicontinuous binaries and
// lower bounds, upper bounds of -infinity, general integers under the binary-default
// formats, and cones, whose sections only the free form reads.  Whatever the writer
// returns 0 for must read back into the same model; what the form cannot hold is
// refused before a file is created: a set of type 3 under the binary default, and the
// nonlinear terms of instruction-list models.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mps_support.h"
#include "kavor.h"

namespace {

using mpstest::EnvModel;
using mpstest::Snapshot;
using mpstest::TempFile;
using mpstest::take;

// min sum x_j s.t. sum x_j <= 5, every column binary with the bounds given; loading the
// types keeps bounds that lie inside [0, 1].
void load_binaries(KXmodel m, const std::vector<double> &l, const std::vector<double> &u) {
  const int n = static_cast<int>(l.size());
  std::vector<double> c(n, 1.0), a(n, 1.0);
  std::vector<int> starts, rows(n, 0);
  for (int j = 0; j <= n; ++j) starts.push_back(j);
  const double b[1] = {5.0};
  ASSERT_EQ(0, KXloadLPData(m, 1, n, KX_MIN, 0.0, c.data(), b, "L", n, starts.data(), nullptr,
                            a.data(), rows.data(), l.data(), u.data()));
  ASSERT_EQ(0, KXloadVarType(m, std::string(n, 'B').c_str()));
}

Snapshot write_and_read(EnvModel &em, KXmodel m, int format, int *readRc) {
  TempFile f("kinds.mps");
  EXPECT_EQ(0, KXwriteMPSFile(m, f.c_str(), format));
  KXmodel back = em.fresh();
  *readRc = KXreadMPSFile(back, f.c_str(), format);
  return take(back);
}

// The bounds of the columns as loaded, and the column type every one must read back with.
struct Bounds {
  double l, u;
};
void expect_read_back(const std::vector<Bounds> &cases, const Snapshot &back, int format, char type) {
  ASSERT_EQ(static_cast<int>(cases.size()), back.n);
  for (size_t j = 0; j < cases.size(); ++j) {
    EXPECT_EQ(cases[j].l, back.l[j]) << "format " << format << " column " << j;
    EXPECT_EQ(cases[j].u, back.u[j]) << "format " << format << " column " << j;
    EXPECT_EQ(type, back.colTypes[j]) << "format " << format << " column " << j;
  }
}

TEST(MpsWriteKinds, TightenedBinariesKeepTheirBoundsAndType) {
  const std::vector<Bounds> cases = {{0.5, 1.0}, {0.0, 0.5}, {0.25, 0.75}, {1.0, 1.0},
                                     {0.0, 0.0}, {0.0, 1.0}, {0.125, 0.125}};
  std::vector<double> l, u;
  for (const Bounds &b : cases) l.push_back(b.l), u.push_back(b.u);
  for (int format : {0, 1}) {
    EnvModel em;
    load_binaries(em.model, l, u);
    int rc = -1;
    const Snapshot back = write_and_read(em, em.model, format, &rc);
    ASSERT_EQ(0, rc) << "format " << format;
    ASSERT_NO_FATAL_FAILURE(expect_read_back(cases, back, format, 'B'));
  }
}

// The optimum of the binaries read back: a lower bound of 0.5 forces the column to 1,
// an upper bound of 0.5 forces it to 0.  With the bounds lost, the optimum was 0.
TEST(MpsWriteKinds, TightenedBinariesKeepTheOptimum) {
  for (int format : {0, 1}) {
    EnvModel em;
    load_binaries(em.model, {0.5, 0.0, 1.0, 0.0}, {1.0, 0.5, 1.0, 1.0});
    TempFile f("optimum.mps");
    ASSERT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), format));
    KXmodel back = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(back, f.c_str(), format));
    int status = -1;
    ASSERT_EQ(0, KXsolveMIP(back, &status));
    EXPECT_EQ(KX_STATUS_OPTIMAL, status) << "format " << format;
    double obj = -1.0;
    ASSERT_EQ(0, KXgetInfo(back, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(2.0, obj, 1e-9) << "format " << format;
    std::vector<double> x(4, -1.0);
    ASSERT_EQ(0, KXgetMIPPrimalSolution(back, x.data()));
    const double expected[4] = {1.0, 0.0, 1.0, 0.0};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(expected[j], x[j], 1e-9) << "column " << j;
  }
}

// max x s.t. x <= 0.7, x binary and semicontinuous in {0} or [0.5, 1]: integrality
// leaves only x = 0.  Read back as a continuous semicontinuous column it gave 0.7.
TEST(MpsWriteKinds, SemicontinuousBinaryKeepsItsType) {
  for (int format : {0, 1}) {
    EnvModel em;
    const double c[1] = {1}, b[1] = {0.7}, a[1] = {1}, l[1] = {0}, u[1] = {1};
    const int starts[2] = {0, 1}, rows[1] = {0};
    ASSERT_EQ(0, KXloadLPData(em.model, 1, 1, KX_MAX, 0.0, c, b, "L", 1, starts, nullptr, a, rows,
                              l, u));
    ASSERT_EQ(0, KXloadVarType(em.model, "B"));
    const int col[1] = {0};
    const double scLower[1] = {0.5}, scUpper[1] = {1.0};
    ASSERT_EQ(0, KXloadSemiContData(em.model, 1, col, scLower, scUpper));
    int rc = -1;
    const Snapshot back = write_and_read(em, em.model, format, &rc);
    ASSERT_EQ(0, rc) << "format " << format;
    ASSERT_EQ(1, back.n);
    EXPECT_EQ('B', back.colTypes[0]) << "format " << format;
    EXPECT_EQ(std::vector<int>{0}, back.scCols);
    EXPECT_EQ(std::vector<double>{0.5}, back.scLower);
    EXPECT_EQ(std::vector<double>{1.0}, back.scUpper);

    TempFile f("sc_binary.mps");
    ASSERT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), format));
    KXmodel again = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(again, f.c_str(), format));
    int status = -1;
    ASSERT_EQ(0, KXsolveMIP(again, &status));
    EXPECT_EQ(KX_STATUS_OPTIMAL, status) << "format " << format;
    double obj = -1.0;
    ASSERT_EQ(0, KXgetInfo(again, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(0.0, obj, 1e-9) << "format " << format;
  }
}

// min x0 + x1 s.t. x0 + x1 >= 1, x1 in [0, 10], x0 with an upper bound of -infinity:
// no x0 exists, so the model is infeasible.  Without an UP line the bound read back as
// +infinity and the copy solved.
TEST(MpsWriteKinds, UpperBoundOfMinusInfinityReadsBack) {
  struct Case {
    double l0, u0;
  };
  for (const Case &k : {Case{0.0, -1e30}, Case{-1e30, -1e31}, Case{-5.0, -1e30}}) {
    for (int format : {0, 1}) {
      EnvModel em;
      const double c[2] = {1, 1}, b[1] = {1}, a[2] = {1, 1}, l[2] = {k.l0, 0}, u[2] = {k.u0, 10};
      const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
      ASSERT_EQ(0, KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a,
                                rows, l, u));
      int rc = -1;
      const Snapshot back = write_and_read(em, em.model, format, &rc);
      ASSERT_EQ(0, rc);
      EXPECT_LE(back.u[0], -1e30) << "lower " << k.l0 << " format " << format;
      EXPECT_EQ(k.l0 <= -1e30 ? -1e30 : k.l0, back.l[0]) << "format " << format;

      TempFile f("minus_inf.mps");
      ASSERT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), format));
      KXmodel again = em.fresh();
      ASSERT_EQ(0, KXreadMPSFile(again, f.c_str(), format));
      int status = -1;
      ASSERT_EQ(0, KXoptimize(again, 0, &status));
      EXPECT_EQ(KX_STATUS_INFEASIBLE, status) << "lower " << k.l0 << " format " << format;
    }
  }
}

// A semicontinuous lower bound is never negative: the MPS reader refuses a negative one
// on an SC column, so the load refuses it as KXmodifySemiContVars does (before, the
// load took it and the file written for it did not read back).
TEST(MpsWriteKinds, SemicontinuousLowerBoundsAreNeverNegative) {
  EnvModel em;
  const double c[2] = {1, 1}, b[1] = {1}, a[2] = {1, 1}, l[2] = {0, 0}, u[2] = {5, 10};
  const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
  ASSERT_EQ(0, KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows,
                            l, u));
  const Snapshot before = take(em.model);
  const int col[1] = {0};
  const double upper[1] = {4.0};
  for (double lower : {-1.0, -1e30, -1e-300}) {
    EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE,
              KXloadSemiContData(em.model, 1, col, &lower, upper))
        << lower;
  }
  const Snapshot unchanged = take(em.model);
  EXPECT_TRUE(unchanged.scCols.empty());
  EXPECT_EQ(before.l, unchanged.l);
  EXPECT_EQ(before.u, unchanged.u);

  const double zero[1] = {0.0};
  ASSERT_EQ(0, KXloadSemiContData(em.model, 1, col, zero, upper));
  const double negative[1] = {-1.0};
  EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE,
            KXmodifySemiContVars(em.model, 1, col, negative, upper));
  for (int format : {0, 1}) {
    int rc = -1;
    const Snapshot back = write_and_read(em, em.model, format, &rc);
    ASSERT_EQ(0, rc) << "format " << format;
    EXPECT_EQ(std::vector<int>{0}, back.scCols);
    EXPECT_EQ(std::vector<double>{4.0}, back.scUpper);
  }
}

// Formats 2 and 3 read an integer-marked column as binary unless a bound line names
// it, and keep the default upper bound 1 under a lone LO line.  Files written with
// these formats read back with them, so general integers keep their bounds: before,
// [0, +inf) read back binary [0, 1] and [2, +inf) read back [2, 1].
TEST(MpsWriteKinds, GeneralIntegersKeepTheirBoundsUnderTheBinaryDefault) {
  const std::vector<Bounds> cases = {{0.0, 1e30}, {2.0, 1e30}, {-5.0, 1e30}, {-1e30, 1e30},
                                     {0.0, 5.0},  {-1e30, 5.0}, {0.0, 1.0},  {3.0, 3.0}};
  const int n = static_cast<int>(cases.size());
  std::vector<double> l, u, c(n, 1.0), a(n, 1.0);
  std::vector<int> starts, rows(n, 0);
  for (const Bounds &k : cases) l.push_back(k.l), u.push_back(k.u);
  for (int j = 0; j <= n; ++j) starts.push_back(j);
  const double b[1] = {100.0};
  for (int format : {2, 3}) {
    EnvModel em;
    ASSERT_EQ(0, KXloadLPData(em.model, 1, n, KX_MIN, 0.0, c.data(), b, "L", n, starts.data(),
                              nullptr, a.data(), rows.data(), l.data(), u.data()));
    ASSERT_EQ(0, KXloadVarType(em.model, std::string(n, 'I').c_str()));
    int rc = -1;
    const Snapshot back = write_and_read(em, em.model, format, &rc);
    ASSERT_EQ(0, rc) << "format " << format;
    ASSERT_NO_FATAL_FAILURE(expect_read_back(cases, back, format, 'I'));
  }
}

// min -x0 - x1 s.t. x0 + 2 x1 <= 7.5, x0 >= 0 integer, x1 >= 0: optimum -7.25 at
// (7, 0.25).  The copy written and read with format 2 or 3 took x0 for a binary and
// gave -4.25.
TEST(MpsWriteKinds, GeneralIntegersKeepTheOptimumUnderTheBinaryDefault) {
  for (int format : {2, 3}) {
    EnvModel em;
    const double c[2] = {-1, -1}, b[1] = {7.5}, a[2] = {1, 2}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
    const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
    ASSERT_EQ(0, KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "L", 2, starts, nullptr, a, rows,
                              l, u));
    ASSERT_EQ(0, KXloadVarType(em.model, "IC"));
    TempFile f("general_int.mps");
    ASSERT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), format));
    KXmodel back = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(back, f.c_str(), format));
    int status = -1;
    ASSERT_EQ(0, KXsolveMIP(back, &status));
    EXPECT_EQ(KX_STATUS_OPTIMAL, status) << "format " << format;
    double obj = 0.0;
    ASSERT_EQ(0, KXgetInfo(back, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(-7.25, obj, 1e-9) << "format " << format;
    std::vector<double> x(2, -1.0);
    ASSERT_EQ(0, KXgetMIPPrimalSolution(back, x.data()));
    EXPECT_NEAR(7.0, x[0], 1e-9) << "format " << format;
    EXPECT_NEAR(0.25, x[1], 1e-9) << "format " << format;
  }
}

// min x0 + x1 + x2 over binaries in a set of type 3 (exactly one member is 1):
// optimum 1.  The general convention marks the set unprefixed and reads it back; under
// the binary default (formats 2 and 3) an unprefixed marker opens a set of type 1 (at
// most one), whose copy solved with 0, so those formats refuse the model.
TEST(MpsWriteKinds, SetsOfTypeThreeAreRefusedUnderTheBinaryDefault) {
  auto load = [](KXmodel m) {
    const double c[3] = {1, 1, 1}, b[1] = {10}, a[3] = {1, 1, 1}, l[3] = {0, 0, 0},
                 u[3] = {1, 1, 1};
    const int starts[4] = {0, 1, 2, 3}, rows[3] = {0, 0, 0};
    ASSERT_EQ(0, KXloadLPData(m, 1, 3, KX_MIN, 0.0, c, b, "L", 3, starts, nullptr, a, rows, l, u));
    ASSERT_EQ(0, KXloadVarType(m, "BBB"));
    const char type[2] = {3, 0};
    const int card[1] = {1}, beg[2] = {0, 3}, members[3] = {0, 1, 2};
    ASSERT_EQ(0, KXloadSETSData(m, 1, type, card, beg, members));
  };
  for (int format : {2, 3}) {
    EnvModel em;
    load(em.model);
    TempFile f("sos3_binary_default.mps");
    EXPECT_EQ(KXERR_FEATURE_NOT_YET_SUPPORTED, KXwriteMPSFile(em.model, f.c_str(), format))
        << "format " << format;
    struct stat st;
    EXPECT_NE(0, stat(f.c_str(), &st)) << "format " << format << " left a file";
  }
  for (int format : {0, 1}) {
    EnvModel em;
    load(em.model);
    TempFile f("sos3.mps");
    ASSERT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), format));
    KXmodel back = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(back, f.c_str(), format));
    EXPECT_EQ(std::vector<char>{3}, take(back).setTypes) << "format " << format;
    int status = -1;
    ASSERT_EQ(0, KXsolveMIP(back, &status));
    EXPECT_EQ(KX_STATUS_OPTIMAL, status) << "format " << format;
    double obj = -1.0;
    ASSERT_EQ(0, KXgetInfo(back, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(1.0, obj, 1e-9) << "format " << format;
  }
}

// t >= ||(x1, x2)|| and 2 u v >= w^2: the cone sections of the free form.
void load_cones(KXmodel m) {
  const int n = 6;
  const double c[n] = {1, 0, 0, 1, 1, 0}, b[1] = {1};
  const int starts[n + 1] = {0, 0, 1, 2, 2, 2, 3}, rows[3] = {0, 0, 0};
  const double a[3] = {1, 1, 1};
  const double l[n] = {0, -1e30, -1e30, 0, 0, 0}, u[n] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
  ASSERT_EQ(0, KXloadLPData(m, 1, n, KX_MIN, 0.0, c, b, "E", 3, starts, nullptr, a, rows, l, u));
  const int coneBeg[3] = {0, 3, 6}, coneCols[6] = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(0, KXloadConeData(m, 2, "QR", coneBeg, coneCols));
}

// Names of the cone model: none, short ones (the fixed form right-aligns them), and
// ones with an inner blank, which only the fixed reader would take whole.
struct ConeNames {
  const char *what;
  std::vector<const char *> rows, cols, cones;
  bool genCols, genCones;  // the names of that kind are written as generated ones
};

void load_cone_names(KXmodel m, const ConeNames &nm) {
  if (nm.rows.empty()) return;
  std::vector<char *> r, c, k;
  for (const char *s : nm.rows) r.push_back(const_cast<char *>(s));
  for (const char *s : nm.cols) c.push_back(const_cast<char *>(s));
  for (const char *s : nm.cones) k.push_back(const_cast<char *>(s));
  ASSERT_EQ(0, KXloadNameData(m, "CONES", "COST", "RHS", "RNG", "BND", r.data(), c.data(),
                              k.data()));
}

// A fixed-form file carries the cone sections too.  Only the free-form reader takes
// them (the fixed reader refuses a CSECTION line), so the names are chosen to read back
// the same there, and the file then reads back into the same model.
TEST(MpsWriteKinds, ConesAreWrittenInBothForms) {
  const ConeNames names[] = {
      {"no names", {}, {}, {}, true, true},
      {"short names", {"R"}, {"T", "X1", "X2", "U", "V", "W"}, {"K1", "K2"}, false, false},
      {"eight-character names", {"ROW45678"}, {"T2345678", "XX1", "XX2", "UU", "VV", "WW"},
       {"CONEA", "CONEB678"}, false, false},
      {"a blank inside a column name", {"R"}, {"T", "X 1", "X2", "U", "V", "W"}, {"K1", "K2"},
       true, false},
      {"a blank inside a cone name", {"R"}, {"T", "X1", "X2", "U", "V", "W"}, {"K 1", "K2"},
       false, true},
  };
  // Fixed-form write format and the free-form read format of the same marker convention.
  const int formats[][2] = {{1, 0}, {3, 2}, {7, 0}, {0, 0}, {2, 2}};
  for (const ConeNames &nm : names) {
    for (const auto &f : formats) [&] {
      SCOPED_TRACE(std::string(nm.what) + ", format " + std::to_string(f[0]));
      EnvModel em;
      load_cones(em.model);
      load_cone_names(em.model, nm);
      const Snapshot before = take(em.model);
      ASSERT_EQ(2, before.cones);
      TempFile file("cones.mps");
      ASSERT_EQ(0, KXwriteMPSFile(em.model, file.c_str(), f[0]));
      if (f[0] != f[1]) {
        KXmodel fixedBack = em.fresh();
        EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, KXreadMPSFile(fixedBack, file.c_str(), f[0]));
      }
      KXmodel back = em.fresh();
      ASSERT_EQ(0, KXreadMPSFile(back, file.c_str(), f[1]));
      Snapshot got = take(back);
      EXPECT_EQ(before.n, got.n);
      EXPECT_EQ(before.m, got.m);
      EXPECT_EQ(before.c, got.c);
      EXPECT_EQ(before.b, got.b);
      EXPECT_EQ(before.l, got.l);
      EXPECT_EQ(before.u, got.u);
      EXPECT_EQ(before.starts, got.starts);
      EXPECT_EQ(before.rows, got.rows);
      EXPECT_EQ(before.coef, got.coef);
      EXPECT_EQ(before.coneTypes, got.coneTypes);
      EXPECT_EQ(before.coneMembers, got.coneMembers);
      ASSERT_EQ(1u, got.rowNames.size());
      EXPECT_EQ(nm.rows.empty() ? std::string("R0000000") : std::string(nm.rows[0]), got.rowNames[0]);
      ASSERT_EQ(6u, got.colNames.size());
      ASSERT_EQ(2u, got.coneNames.size());
      for (int j = 0; j < 6; ++j) {
        char gen[16];
        std::snprintf(gen, sizeof gen, "C%07d", j);
        EXPECT_EQ(nm.genCols ? std::string(gen) : std::string(nm.cols[j]), got.colNames[j]);
      }
      for (int k = 0; k < 2; ++k) {
        char gen[16];
        std::snprintf(gen, sizeof gen, "CONE%04d", k);
        EXPECT_EQ(nm.genCones ? std::string(gen) : std::string(nm.cones[k]), got.coneNames[k]);
      }
    }();
  }

  // A linear model still writes the fixed form and reads it back there.
  EnvModel lp;
  load_binaries(lp.model, {0.0}, {1.0});
  TempFile f("linear_fixed.mps");
  EXPECT_EQ(0, KXwriteMPSFile(lp.model, f.c_str(), 1));
  EXPECT_EQ(0, KXreadMPSFile(lp.fresh(), f.c_str(), 1));
}

// Instruction-list models kept as lists.  An MPS file carries only the linear part of a
// row or objective: x*y >= 2 would read back as 0 >= 2 and (x-1)^2 + y as y, so such a
// model is refused and its MPI file still written; a model whose lists are linear is
// written as before and reads back into the same LP (optimum 9 at (3, 1)).
TEST(MpsWriteKinds, NonlinearInstructionListsAreRefused) {
  using kxinst::Code;
  using kxinst::InstModel;
  auto two_vars = [] {
    InstModel im;
    im.nVars = 2;
    im.lower = {0.0, 0.0};
    im.upper = {10.0, 10.0};
    im.start = {1.0, 1.0};
    im.numbers = {1.0, 2.0, 5.0};
    return im;
  };
  struct Case {
    const char *name;
    InstModel im;
    bool linear;
  };
  std::vector<Case> cases;
  cases.push_back({"nonlinear row", two_vars(), false});
  cases.back().im.objective.var(0).var(1).op(EP_PLUS);
  cases.back().im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).num(1).op(EP_MINUS));
  cases.back().im.rowTypes = "G";
  cases.push_back({"nonlinear objective", two_vars(), false});
  cases.back().im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).var(1).op(EP_PLUS);
  cases.back().im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
  cases.back().im.rowTypes = "L";
  cases.push_back({"linear lists", kxinst::small_lp(), true});
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, 1));
    ASSERT_EQ(0, c.im.load(em.model));
    TempFile mpi("lists.mpi");
    EXPECT_EQ(0, KXwriteMPIFile(em.model, mpi.c_str()));
    for (int format : {0, 1}) {
      TempFile f("lists.mps");
      const int rc = KXwriteMPSFile(em.model, f.c_str(), format);
      if (!c.linear) {
        EXPECT_EQ(KXERR_MODEL_NOT_LINEAR, rc) << "format " << format;
        struct stat st;
        EXPECT_NE(0, stat(f.c_str(), &st)) << "format " << format << " left a file";
        continue;
      }
      ASSERT_EQ(0, rc) << "format " << format;
      KXmodel back = em.fresh();
      ASSERT_EQ(0, KXreadMPSFile(back, f.c_str(), format));
      int status = -1;
      ASSERT_EQ(0, KXoptimize(back, KX_METHOD_AUTO, &status));
      EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL)
          << "format " << format << " status " << status;
      double obj = 0, x[2] = {0, 0};
      ASSERT_EQ(0, KXgetInfo(back, KX_DINFO_POBJ, &obj));
      ASSERT_EQ(0, KXgetPrimalSolution(back, x));
      EXPECT_NEAR(9.0, obj, 1e-9) << "format " << format;
      EXPECT_NEAR(3.0, x[0], 1e-9) << "format " << format;
      EXPECT_NEAR(1.0, x[1], 1e-9) << "format " << format;
    }
  }
}

}  // namespace
