// KXfindIIS on models with integer columns, whose sub-problems go through the MIP
// solve: the result record of the run survives the edits that the MIP solve makes to
// the model it searches, the IIS found is checked against MIP solves of the
// sub-models, a column whose two bounds are both needed keeps the bound search sound
// and has both listed, also when a limit stops the run, a semicontinuous column keeps
// its bounds, an IIS found before a MIP solve outlives the solve's reformulation of
// sets and semicontinuous columns, and a model whose only discrete part is a set or a
// semicontinuous column is analysed as a MIP.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

// Five rows, x2 integer and fixed at 0.  Rows r3 and r4 give x0 >= 2.5 and
// x0 <= (4 + 2 x2) / 3, so x2 >= 2 once its bounds are dropped; r1 and r2 then leave
// x0 + 8 x2 + 7 x3 <= -3, which the lower bound of x3 alone rules out.  Branch and
// bound runs on the model itself here (presolve keeps nothing) and its probing
// deletes matrix entries of it during the bound search.
kxtest::DenseLp probed_mip() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, 0, 2, 2};
  lp.l = {0, 0, 0, 0};
  lp.u = {3, kInf, 0, kInf};
  lp.b = {6, 3, 6, -5, -4};
  lp.types = "LGLLG";
  lp.a = {{0, 0, 0, 2}, {-1, 1, -3, -3}, {-2, 3, -1, -2}, {-2, 0, 0, 0}, {-3, 0, 2, 0}};
  return lp;
}

// MIP status of lp with the given bounds (column types "CCIC").
int mip_status(KXenv env, kxtest::DenseLp lp, const std::vector<double> &l,
               const std::vector<double> &u) {
  lp.sense = KX_MIN;
  lp.c.assign(lp.cols(), 0.0);
  lp.l = l;
  lp.u = u;
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(kxtest::load(m, lp), 0);
  EXPECT_EQ(KXloadVarType(m, "CCIC"), 0);
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  KXdeleteModel(&m);
  return status;
}

// The bound search of method 1 under norm 2, without the sensitivity filter, silent.
void use_method1_norm2(KXmodel m) {
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, 2), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_USE_SFILTER, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
}

TEST(IisMip, ResultSurvivesTheMipSolveEditingTheModel) {
  EnvModel em;
  KXmodel m = em.model;
  const kxtest::DenseLp lp = probed_mip();
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXloadVarType(m, "CCIC"), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  ASSERT_NO_FATAL_FAILURE(use_method1_norm2(m));
  // Necessary bounds only: every row stays, the bounds are filtered.
  ASSERT_EQ(KXfindIIS(m, 2), 0);
  const Iis iis = get_iis(m);
  EXPECT_EQ(iis.rowsN, 0);
  ASSERT_EQ(iis.bndsN, 1);
  EXPECT_EQ(iis.cols[0], 3);
  EXPECT_EQ(iis.types[0], -1);
  int counted = -1;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_IIS_BNDS, &counted), 0);
  EXPECT_EQ(counted, 1);

  // The rows with the lower bound of x3 alone are infeasible; free x3 they are not.
  const std::vector<double> freeL(4, -kInf), freeU(4, kInf);
  std::vector<double> l = freeL;
  l[3] = 0;
  EXPECT_EQ(mip_status(em.env, lp, l, freeU), KX_STATUS_INFEASIBLE);
  const int without = mip_status(em.env, lp, freeL, freeU);
  EXPECT_TRUE(without == KX_STATUS_OPTIMAL || without == KX_STATUS_FEASIBLE) << without;

  const kxtest::DenseLp after = read_lp(m);
  EXPECT_EQ(after.a, lp.a);
  EXPECT_EQ(after.l, lp.l);
  EXPECT_EQ(after.u, lp.u);
  EXPECT_EQ(after.c, lp.c);
  char types[5] = {0, 0, 0, 0, 0};
  ASSERT_EQ(KXgetVarType(m, types), 0);
  EXPECT_EQ(std::string(types, 4), "CCIC");
}

// r1: x0 + 2 x2 - 3 x3 = -5 with x0 fixed at 0, x3 fixed at 2 and x2 binary asks for
// x2 = 1/2.  The IIS needs both bounds of x0 and of x3, and lists both, and the bounds
// of x1 and x2, which the infeasibility does not need, are not listed (they were, when
// the lower bound of x0 was dropped untested and every later bound then looked
// necessary).
TEST(IisMip, BothBoundsOfAColumnNeededLeaveTheOtherBoundsOut) {
  EnvModel em;
  KXmodel m = em.model;
  kxtest::DenseLp lp;
  lp.c = {-1, -3, 0, -1};
  lp.l = {0, 2, 0, 2};
  lp.u = {0, kInf, 1, 2};
  lp.b = {5, -5, -5, 0, -6, -1, 4};
  lp.types = "LEEGLLG";
  lp.a = {{1, -2, 0, -2}, {1, 0, 2, -3}, {2, -3, 0, 2}, {-1, 0, -3, 0},
          {0, -2, 0, -1}, {0, 0, 1, -1}, {3, 3, -1, 0}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXloadVarType(m, "CCBC"), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  for (int method : {1, 3, 4}) {
    SCOPED_TRACE(method);
    // Each run starts from the infeasible verdict of a solve of the model itself.
    int status = -1;
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(KXfindIIS(m, 3), 0);
    const Iis iis = get_iis(m);
    EXPECT_EQ(iis.sorted_rows(), std::vector<int>({1}));
    std::vector<int> cols = iis.cols;
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, std::vector<int>({0, 0, 3, 3}));
    const kxtest::DenseLp after = read_lp(m);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
    char types[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(KXgetVarType(m, types), 0);
    EXPECT_EQ(std::string(types, 4), "CCBC");
  }
}

// MIP status of the set iis of lp (its rows, and its bounds with every other bound
// free) without row dropRow or without bound entry dropBound (-1: the whole set).
int set_status(KXenv env, const kxtest::DenseLp &lp, const char *colTypes, const Iis &iis,
               int dropRow, int dropBound) {
  kxtest::DenseLp sub;
  sub.c.assign(lp.cols(), 0.0);
  sub.l.assign(lp.cols(), -kInf);
  sub.u.assign(lp.cols(), kInf);
  for (size_t k = 0; k < iis.cols.size(); ++k) {
    if (static_cast<int>(k) == dropBound) continue;
    const int j = iis.cols[k];
    if (iis.types[k] < 0)
      sub.l[j] = lp.l[j];
    else
      sub.u[j] = lp.u[j];
  }
  for (size_t k = 0; k < iis.rows.size(); ++k) {
    if (static_cast<int>(k) == dropRow) continue;
    const int r = iis.rows[k];
    sub.b.push_back(lp.b[r]);
    sub.types += lp.types[r];
    sub.a.push_back(lp.a[r]);
  }
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(kxtest::load(m, sub), 0);
  EXPECT_EQ(KXloadVarType(m, colTypes), 0);
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  KXdeleteModel(&m);
  return status;
}

// Models whose infeasibility needs both bounds of one column: an equation that
// integrality elsewhere leaves one point of the column's range to rule out.  Listing
// only one of the two bounds (the other was kept in force during the search, but left
// out of the result) reported a set that is feasible.
struct BothBoundsCase {
  const char *name;
  kxtest::DenseLp lp;
  const char *colTypes;
  int col;  // the column whose two bounds are needed; the IIS row is row 0
};

std::vector<BothBoundsCase> both_bounds_cases() {
  std::vector<BothBoundsCase> cases;
  // r0: -2 x0 + 2 x1 = 1 with x0 continuous and fixed at 0, x1 integer in [0, 1]:
  // x1 = 1/2.  With x0 <= 0 alone, x0 = -1/2 fits; with x0 >= 0 alone, x0 = 1/2.
  kxtest::DenseLp a;
  a.c = {1, 1};
  a.l = {0, 0};
  a.u = {0, 1};
  a.b = {1, 5};
  a.types = "EL";
  a.a = {{-2, 2}, {1, 1}};
  cases.push_back({"continuous fixed column", a, "CI", 0});
  // r0: x0 + 2 x1 = 2 with x0 integer and fixed at 1, x1 integer in [0, 3]: x0 must be
  // even.  With x0 <= 1 alone, x0 = 0 fits; with x0 >= 1 alone, x0 = 2.
  kxtest::DenseLp b;
  b.c = {1, -1};
  b.l = {1, 0};
  b.u = {1, 3};
  b.b = {2, 7};
  b.types = "EL";
  b.a = {{1, 2}, {1, 1}};
  cases.push_back({"integer fixed column", b, "II", 0});
  return cases;
}

TEST(IisMip, ColumnWhoseTwoBoundsAreNeededListsBoth) {
  for (const BothBoundsCase &c : both_bounds_cases()) {
    for (int method : {1, 3, 4, 6}) {
      SCOPED_TRACE(testing::Message() << c.name << ", method " << method);
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, c.lp), 0);
      ASSERT_EQ(KXloadVarType(m, c.colTypes), 0);
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
      ASSERT_EQ(KXfindIIS(m, 3), 0);
      const Iis iis = get_iis(m);
      EXPECT_EQ(iis.sorted_rows(), std::vector<int>({0}));
      ASSERT_EQ(iis.bndsN, 2);
      EXPECT_EQ(iis.cols, std::vector<int>({c.col, c.col}));
      EXPECT_EQ(iis.types[0] + iis.types[1], 0);
      int counted = -1;
      ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_IIS_BNDS, &counted), 0);
      EXPECT_EQ(counted, 2);
      // The set is infeasible, and feasible without any one of its members.
      EXPECT_EQ(set_status(em.env, c.lp, c.colTypes, iis, -1, -1), KX_STATUS_INFEASIBLE);
      for (int k = 0; k < iis.bndsN; ++k) {
        const int without = set_status(em.env, c.lp, c.colTypes, iis, -1, k);
        EXPECT_TRUE(without == KX_STATUS_OPTIMAL || without == KX_STATUS_FEASIBLE)
            << "without bound entry " << k << ": " << without;
      }
      const int noRow = set_status(em.env, c.lp, c.colTypes, iis, 0, -1);
      EXPECT_TRUE(noRow == KX_STATUS_OPTIMAL || noRow == KX_STATUS_FEASIBLE) << noRow;
      const kxtest::DenseLp after = read_lp(m);
      EXPECT_EQ(after.l, c.lp.l);
      EXPECT_EQ(after.u, c.lp.u);
    }
  }
}

// r0: 4 x2 - 2 x3 + 4 x6 = 5 with x3 continuous and fixed at -3, x2 binary and x6
// integer in [-1, 2]: 4 (x2 + x6) = -1 has no integer solution, and either bound of x3
// alone lets x3 take -2.5 or -4.5.  r1: x2 + 2 x3 + x4 + 4 x5 >= -2 holds.  Under the
// L-inf norm the bound search frees x2, proves both bounds of x3 needed, then frees x6,
// and the sub-solve with x2 and x6 both free has no finite tree: a limit of the host
// ends the run there.  The partial result listed the upper bound of x3 alone, a set
// that x3 = -4.5 satisfies, although both bounds had been proven needed.
struct HostLimit {
  const char *name;
  int id;
  double value;
  bool isDouble;
};

const HostLimit kHostLimits[] = {
    {"IIS iteration limit", KX_IPARAM_IIS_ITER_LIMIT, 3000, false},
    {"MIP iteration limit", KX_DPARAM_MIP_ITRLIM, 500, true},
};

TEST(IisMip, RunStoppedByALimitKeepsTheBoundsItProved) {
  kxtest::DenseLp lp;
  lp.c = {1, 2, 1, 0, -2, 3, -1};
  lp.l = {0, 0, 0, -3, 1, 0, -1};
  lp.u = {1, 1, 1, -3, 2, 3, 2};
  lp.b = {5, -2};
  lp.types = "EG";
  lp.a = {{0, 0, 4, -2, 0, 0, 4}, {0, 0, 1, 2, 1, 4, 0}};
  for (const HostLimit &c : kHostLimits) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    ASSERT_EQ(KXloadVarType(m, "BBBCICI"), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_NO_FATAL_FAILURE(use_method1_norm2(m));
    if (c.isDouble)
      ASSERT_EQ(KXsetModelDouParameter(m, c.id, c.value), 0);
    else
      ASSERT_EQ(KXsetModelIntParameter(m, c.id, static_cast<int>(c.value)), 0);
    EXPECT_EQ(KXfindIIS(m, 3), KXERR_ITERATION_LIMIT_REACHED);
    const Iis iis = get_iis(m);
    EXPECT_EQ(iis.rows, std::vector<int>({0}));
    EXPECT_EQ(iis.cols, std::vector<int>({3, 3}));
    EXPECT_EQ(iis.types, std::vector<int>({1, -1}));
    const kxtest::DenseLp after = read_lp(m);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
  }
}

// max x0 - x1 - 2 x2 with r0: 3 x1 = 1.5, r1: -2 x0 - x2 <= 1, x in [0, 3] and x1
// semicontinuous (0 or in [1, 3]): r0 asks for x1 = 1/2, which the semicontinuous
// restriction rules out.  The IIS is r0 alone; the bounds of x1 belong to its
// restriction and are not listed.  The bound search tried to drop them, the model
// refused, and the run ended with 2015; the restore then named x1 in one call for all
// columns, was refused too, and x0 was left free.
TEST(IisMip, SemicontinuousColumnKeepsItsBoundsAndTheOthersComeBack) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, -1, -2};
  lp.l = {0, 0, 0};
  lp.u = {3, 3, 3};
  lp.b = {1.5, 1};
  lp.types = "EL";
  lp.a = {{0, 3, 0}, {-2, 0, -1}};
  const int scCol = 1;
  const double scL = 1.0, scU = 3.0;
  for (int method : {1, 3, 4, 6}) {
    SCOPED_TRACE(method);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    ASSERT_EQ(KXloadSemiContData(m, 1, &scCol, &scL, &scU), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXfindIIS(m, 3), 0);
    const Iis iis = get_iis(m);
    EXPECT_EQ(iis.sorted_rows(), std::vector<int>({0}));
    EXPECT_EQ(iis.bndsN, 0);
    const kxtest::DenseLp after = read_lp(m);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
    EXPECT_EQ(after.c, lp.c);
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

// min x0 + x1 + x2 with r0: x0 + x1 + x2 >= 3, r1: x0 + x1 <= 1 and x in [0, 1]: the
// LP is infeasible through both rows and the upper bound of x2.  The host then adds
// integrality and a set or a semicontinuous column and solves the MIP: the solve puts
// its reformulation (rows and binaries) on the model and takes it off again, and the
// IIS found before must still be there afterwards, as after a MIP solve without them
// (the reformulation's edits released it).
struct Restriction {
  const char *name;
  int (*load)(KXmodel);
};

const Restriction kRestrictions[] = {
    {"none", [](KXmodel) { return 0; }},
    {"sos1",
     [](KXmodel m) {
       const char type[1] = {1};
       const int beg[2] = {0, 3}, members[3] = {0, 1, 2};
       return KXloadSETSData(m, 1, type, nullptr, beg, members);
     }},
    {"sos2",
     [](KXmodel m) {
       const char type[1] = {2};
       const int beg[2] = {0, 3}, members[3] = {0, 1, 2};
       return KXloadSETSData(m, 1, type, nullptr, beg, members);
     }},
    {"semicontinuous",
     [](KXmodel m) {
       const int col = 2;
       const double l = 0.5, u = 1.0;
       return KXloadSemiContData(m, 1, &col, &l, &u);
     }},
};

class IisAcrossReformulation : public ::testing::TestWithParam<Restriction> {};

TEST_P(IisAcrossReformulation, ResultFoundBeforeTheMipSolveStays) {
  EnvModel em;
  KXmodel m = em.model;
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  lp.l = {0, 0, 0};
  lp.u = {1, 1, 1};
  lp.b = {3, 1};
  lp.types = "GL";
  lp.a = {{1, 1, 1}, {1, 1, 0}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXfindIIS(m, 3), 0);
  const Iis before = get_iis(m);
  ASSERT_EQ(before.sorted_rows(), std::vector<int>({0, 1}));
  ASSERT_EQ(before.cols, std::vector<int>({2}));

  ASSERT_EQ(KXloadVarType(m, "III"), 0);
  ASSERT_EQ(GetParam().load(m), 0);
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);

  const Iis after = get_iis(m);
  EXPECT_EQ(after.sorted_rows(), before.sorted_rows());
  EXPECT_EQ(after.cols, before.cols);
  EXPECT_EQ(after.types, before.types);
  int rows = -1;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_IIS_ROWS, &rows), 0);
  EXPECT_EQ(rows, 2);
  const kxtest::DenseLp model = read_lp(m);
  EXPECT_EQ(model.a, lp.a);
}

// r0: -0.75 x0 + 2.25 x1 - 0.75 x2 = -7, that is 3 (-x0 + 3 x1 - x2) = -28, has no
// integer solution whatever the bounds.  Once the bound search has freed integer
// bounds, branch and bound on r0 finds no end of its own: the sub-solve must stop
// undecided instead of holding the call forever.  Whatever the run reports must be
// infeasible as an integer model: r0 with the listed bounds and every other bound free.
TEST(IisMip, IntegerEquationWithoutSolutionEndsTheRun) {
  EnvModel em;
  KXmodel m = em.model;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {4, -5, -4};
  lp.l = {1, -20, -1};
  lp.u = {9, 6, 7};
  lp.b = {-7, -6, -1};
  lp.types = "EGL";
  lp.a = {{-0.75, 2.25, -0.75}, {0, 0, -2.75}, {-1.75, 0, 2.25}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXloadVarType(m, "III"), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  const int rc = KXfindIIS(m, 3);
  // The bound search ends at the undecided sub-solve; what it found stays.
  EXPECT_TRUE(rc == 0 || rc == KXERR_NUMERICAL_INSTABILITY) << rc;
  const Iis iis = get_iis(m);
  EXPECT_EQ(iis.sorted_rows(), std::vector<int>({0}));

  kxtest::DenseLp sub;
  sub.c.assign(3, 0.0);
  sub.l.assign(3, -kInf);
  sub.u.assign(3, kInf);
  for (size_t k = 0; k < iis.cols.size(); ++k) {
    const int j = iis.cols[k];
    if (iis.types[k] < 0)
      sub.l[j] = lp.l[j];
    else
      sub.u[j] = lp.u[j];
  }
  for (int r : iis.rows) {
    sub.b.push_back(lp.b[r]);
    sub.types += lp.types[r];
    sub.a.push_back(lp.a[r]);
  }
  int err = 0;
  KXmodel check = KXcreateModel(em.env, &err);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(kxtest::load(check, sub), 0);
  ASSERT_EQ(KXloadVarType(check, "III"), 0);
  int subStatus = -1;
  EXPECT_EQ(KXsolveMIP(check, &subStatus), 0);
  EXPECT_EQ(subStatus, KX_STATUS_INFEASIBLE);
  KXdeleteModel(&check);

  const kxtest::DenseLp after = read_lp(m);
  EXPECT_EQ(after.l, lp.l);
  EXPECT_EQ(after.u, lp.u);
  EXPECT_EQ(after.a, lp.a);
  char types[4] = {0, 0, 0, 0};
  ASSERT_EQ(KXgetVarType(m, types), 0);
  EXPECT_EQ(std::string(types, 3), "III");
}

// Continuous columns in [0, 1], r0: x0 + x2 >= 1.2, r1: x2 <= 0.4.  The LP is
// feasible; the set or the semicontinuous column alone makes the MIP infeasible: a
// set leaves one of x0, x2 nonzero (r0 and their upper bounds), a semicontinuous x2
// in {0} u [0.6, 1] is 0 under r1 (r0, r1 and the upper bound of x0; the bounds of
// the semicontinuous column are its restriction and are not listed).  The host reads
// the statistics of the linear model before it adds the set or the column, so they
// count no binaries; the analysis must not take the model for an LP on that count.
struct DiscreteOnly {
  const char *name;
  int (*load)(KXmodel);
  std::vector<int> rows, cols;
};

const DiscreteOnly kDiscreteOnly[] = {
    {"sos1", kRestrictions[1].load, {0}, {0, 2}},
    {"sos2", kRestrictions[2].load, {0}, {0, 2}},
    {"semicontinuous",
     [](KXmodel m) {
       const int col = 2;
       const double l = 0.6, u = 1.0;
       return KXloadSemiContData(m, 1, &col, &l, &u);
     },
     {0, 1},
     {0}},
};

class IisDiscreteOnly : public ::testing::TestWithParam<DiscreteOnly> {};

TEST_P(IisDiscreteOnly, ModelWithoutIntegerColumnsIsAnalysedAsMip) {
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  lp.l = {0, 0, 0};
  lp.u = {1, 1, 1};
  lp.b = {1.2, 0.4};
  lp.types = "GL";
  lp.a = {{1, 0, 1}, {0, 0, 1}};
  for (int method : {1, 3, 4, 6}) {
    SCOPED_TRACE(method);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    int nBin = -1, nInt = -1;
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_BIN, &nBin), 0);
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_INT, &nInt), 0);
    EXPECT_EQ(nBin + nInt, 0);
    ASSERT_EQ(GetParam().load(m), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXfindIIS(m, 3), 0);
    const Iis iis = get_iis(m);
    EXPECT_EQ(iis.sorted_rows(), GetParam().rows);
    std::vector<int> cols = iis.cols;
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, GetParam().cols);
    for (int t : iis.types) EXPECT_EQ(t, 1);
    int mipSolves = -1;
    EXPECT_EQ(KXgetInfo(m, KX_IINFO_IIS_MIPCOUNT, &mipSolves), 0);
    EXPECT_GT(mipSolves, 0);
    const kxtest::DenseLp after = read_lp(m);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
    EXPECT_EQ(after.c, lp.c);
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

// A pure LP solved by KXsolveMIP keeps its status in the MIP record only.  Row 1 is
// empty with right-hand side 1 (0 = 1), rows 3 and 4 ask 3 x1 = 6 and x1 >= 4 of
// x1 = -2: the analysis of that last solve finds an IIS, here as after KXoptimize,
// instead of answering that no solve is known.
TEST(IisMip, PureLpSolvedAsMipIsAnalysed) {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {-kInf, -2};
  lp.u = {0, -2};
  lp.b = {5, 1, 4, 6, 4};
  lp.types = "GELEG";
  lp.a = {{-1, 0}, {0, 0}, {0, 0}, {0, 3}, {0, 1}};
  for (bool asMip : {true, false}) {
    SCOPED_TRACE(asMip ? "KXsolveMIP" : "KXoptimize");
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    int status = -1;
    ASSERT_EQ(asMip ? KXsolveMIP(m, &status) : KXoptimize(m, 0, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXfindIIS(m, 1), 0);
    const Iis iis = get_iis(m);
    ASSERT_FALSE(iis.rows.empty());
    // Every IIS here is the empty row alone, or rows 3 and 4 with the bounds of x1.
    const std::vector<int> rows = iis.sorted_rows();
    EXPECT_TRUE(rows == std::vector<int>({1}) || rows == std::vector<int>({3, 4}) || rows == std::vector<int>({3}) ||
                rows == std::vector<int>({4}))
        << rows.size();
  }
}

INSTANTIATE_TEST_SUITE_P(IisMip, IisDiscreteOnly, ::testing::ValuesIn(kDiscreteOnly),
                         [](const ::testing::TestParamInfo<DiscreteOnly> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(IisMip, IisAcrossReformulation, ::testing::ValuesIn(kRestrictions),
                         [](const ::testing::TestParamInfo<Restriction> &i) { return std::string(i.param.name); });

}  // namespace
