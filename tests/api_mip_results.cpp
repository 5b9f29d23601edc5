// The MIP result functions through the public header: duals and slacks at the MIP
// solution, the rounded solution and its re-solve, best bounds, duplicate columns and
// solve-and-write.  Duals are checked against the LP with the integers fixed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// max 5x + 4y + 3z, 6x + 4y + z <= 24.5, x + 2y + z <= 6, z in [0, 1.5], x, y >= 0
// integer, z continuous: optimum 22 at (3, 1, 1); the fixed LP has the one binding row
// x + 2y + z <= 6, so its duals are unique.
kxtest::DenseLp mixed_items() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {5, 4, 3};
  lp.a = {{6, 4, 1}, {1, 2, 1}};
  lp.b = {24.5, 6};
  lp.types = "LL";
  lp.l = {0, 0, 0};
  lp.u = {1e30, 1e30, 1.5};
  return lp;
}

int cols_of(KXmodel m) {
  int n = 0;
  KXgetDimensions(m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  return n;
}
int rows_of(KXmodel m) {
  int r = 0;
  KXgetDimensions(m, nullptr, &r, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  return r;
}

// The LP values of model with its integer columns fixed at x by hand, solved afresh.
struct FixedLp {
  std::vector<double> x, y, dj;
};
FixedLp solve_fixed(KXmodel model, const std::vector<double> &x) {
  int err = 0;
  KXmodel copy = KXcopyModel(model, &err);
  EXPECT_NE(copy, nullptr);
  FixedLp f;
  if (!copy) return f;
  const int n = cols_of(copy), m = rows_of(copy);
  std::vector<char> types(static_cast<size_t>(n) + 1, 'C');
  KXgetVarType(copy, types.data());
  for (int j = 0; j < n; ++j) {
    if (types[j] == 'C') continue;
    const double v = std::round(x[j]);
    EXPECT_EQ(KXmodifyLowerBounds(copy, 1, &j, &v), 0);
    EXPECT_EQ(KXmodifyUpperBounds(copy, 1, &j, &v), 0);
  }
  int st = 0;
  EXPECT_EQ(KXoptimize(copy, KX_METHOD_AUTO, &st), 0);
  EXPECT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL) << st;
  f.x.assign(n, 0.0);
  f.dj.assign(n, 0.0);
  f.y.assign(m, 0.0);
  KXgetPrimalSolution(copy, f.x.data());
  KXgetReducedCosts(copy, f.dj.data());
  KXgetDualSolution(copy, f.y.data());
  KXdeleteModel(&copy);
  return f;
}

void expect_near(const std::vector<double> &a, const std::vector<double> &b, double tol,
                 const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " " << k;
}

// c - A'y at the duals y, column by column.
std::vector<double> reduced_costs_of(KXmodel model, const std::vector<double> &y) {
  const int n = cols_of(model);
  int nz = 0;
  KXgetDimensions(model, nullptr, nullptr, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr);
  std::vector<double> c(n), a(nz + 1);
  std::vector<int> beg(n + 1), len(n), row(nz + 1);
  KXgetLPData(model, nullptr, nullptr, c.data(), nullptr, nullptr, beg.data(), len.data(), a.data(),
              row.data(), nullptr, nullptr);
  for (int j = 0; j < n; ++j)
    for (int k = beg[j]; k < beg[j] + len[j]; ++k) c[j] -= a[k] * y[row[k]];
  return c;
}

// Primal values at the MIP solution against the fixed LP's, reduced costs that fit the
// duals, and (where the fixed LP's duals are unique) the duals themselves; afterwards
// the model's data, parameters and MIP solution are as before.
void check_duals_at_mip_solution(KXmodel model, bool uniqueDuals) {
  const int n = cols_of(model), m = rows_of(model);
  double obj = 0;
  std::vector<double> x(n);
  ASSERT_EQ(KXgetMIPSolution(model, &obj, x.data()), 0);
  const ModelData before = data_of(model);
  double tolBefore = 0;
  KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tolBefore);
  std::vector<double> primal(n, -7), dual(m, -7), dj(n, -7);
  std::vector<int> cst(n, 99), rst(m, 99);
  ASSERT_EQ(KXgetDualMIPsolution(model, primal.data(), dual.data(), dj.data(), cst.data(), rst.data()),
            0);
  const FixedLp f = solve_fixed(model, x);
  expect_near(primal, f.x, 1e-6, "primal");
  expect_near(dj, reduced_costs_of(model, dual), 1e-6, "reduced cost");
  // The library's own convention, seen on the LP fixed by hand.
  expect_near(f.dj, reduced_costs_of(model, f.y), 1e-6, "fixed LP reduced cost");
  if (uniqueDuals) {
    expect_near(dual, f.y, 1e-6, "dual");
    expect_near(dj, f.dj, 1e-6, "reduced cost");
  }
  for (int j = 0; j < n; ++j) EXPECT_TRUE(cst[j] >= 0 || cst[j] == -1 || cst[j] == -2 || cst[j] == -4);
  for (int i = 0; i < m; ++i) EXPECT_NE(rst[i], 99) << i;
  expect_same(before, data_of(model), "after KXgetDualMIPsolution");
  double tolAfter = 0, objAfter = 0;
  KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tolAfter);
  EXPECT_EQ(tolBefore, tolAfter);
  std::vector<double> xAfter(n);
  ASSERT_EQ(KXgetMIPSolution(model, &objAfter, xAfter.data()), 0);
  EXPECT_EQ(obj, objAfter);
  EXPECT_EQ(x, xAfter);
}

}  // namespace

TEST(ApiMipResults, SlacksAndDualsOfTwoItems) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_NEAR(r.obj, 20.0, 1e-9);
  std::vector<double> slack(2, -1);
  ASSERT_EQ(KXgetMIPSlacks(em.model, slack.data()), 0);
  EXPECT_NEAR(slack[0], 0.0, 1e-9);
  EXPECT_NEAR(slack[1], 2.0, 1e-9);
  check_duals_at_mip_solution(em.model, false);
  // Every column is fixed: x = 4 lies inside its bounds [0, inf), y = 0 at its lower
  // bound; the second row has slack 2 and is basic.
  std::vector<int> cst(2, 99), rst(2, 99);
  ASSERT_EQ(KXgetDualMIPsolution(em.model, nullptr, nullptr, nullptr, cst.data(), rst.data()), 0);
  EXPECT_TRUE(cst[0] >= 0 || cst[0] == KX_BASTYPE_SBAS) << cst[0];
  EXPECT_TRUE(cst[1] >= 0 || cst[1] == KX_BASTYPE_ATLO) << cst[1];
  EXPECT_GE(rst[1], 0);
  // One status array alone: no statuses are written.
  std::vector<int> only(2, 99);
  ASSERT_EQ(KXgetDualMIPsolution(em.model, nullptr, nullptr, nullptr, only.data(), nullptr), 0);
  EXPECT_EQ(only, std::vector<int>(2, 99));
}

TEST(ApiMipResults, DualsOfMixedModelMatchTheFixedLp) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, mixed_items(), "IIC"), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  expect_near(r.x, {3, 1, 1}, 1e-7, "MIP solution");
  check_duals_at_mip_solution(em.model, true);
  std::vector<double> y(2);
  ASSERT_EQ(KXgetDualMIPsolution(em.model, nullptr, y.data(), nullptr, nullptr, nullptr), 0);
  // Only x + 2y + z <= 6 binds z: its dual prices z's objective coefficient 3.
  EXPECT_NEAR(y[0], 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(y[1]), 3.0, 1e-9);
}

// min -4y - 3s, 5y + 5s <= 6, y in {0, 1}, s semicontinuous: 0 or in [1, 2].  The
// optimum -4 takes y = 1, s = 0; fixed there, s is held at 0, the row has slack 1 and
// its dual is 0.  Left in [0, 2], s would rise to 0.2 and price the row at -0.6.
TEST(ApiMipResults, DualsHoldASemicontinuousColumnAtItsMipValue) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-4, -3};
  lp.a = {{5, 5}};
  lp.b = {6};
  lp.types = "L";
  lp.l = {0, 0};
  lp.u = {1, 2};
  ASSERT_EQ(load_mip(em.model, lp, "IC"), 0);
  const int sc = 1;
  const double scLow = 1, scUp = 2;
  ASSERT_EQ(KXloadSemiContData(em.model, 1, &sc, &scLow, &scUp), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  ASSERT_NEAR(r.obj, -4.0, 1e-9);
  expect_near(r.x, {1, 0}, 1e-9, "MIP solution");
  const ModelData before = data_of(em.model);
  std::vector<double> primal(2, -7), dual(1, -7), dj(2, -7);
  ASSERT_EQ(KXgetDualMIPsolution(em.model, primal.data(), dual.data(), dj.data(), nullptr, nullptr), 0);
  expect_near(primal, {1, 0}, 1e-9, "primal");
  EXPECT_NEAR(dual[0], 0.0, 1e-9);
  expect_near(dj, {-4, -3}, 1e-9, "reduced cost");
  std::vector<double> y(1, -7);
  ASSERT_EQ(KXgetMIPDualSolution(em.model, y.data()), 0);
  EXPECT_NEAR(y[0], 0.0, 1e-9);
  expect_same(before, data_of(em.model), "after KXgetDualMIPsolution");
  // The semicontinuous column keeps its own bounds: a new solve finds the same optimum.
  const Result again = solve(em.model);
  ASSERT_EQ(again.rc, 0);
  EXPECT_NEAR(again.obj, -4.0, 1e-9);
}

TEST(ApiMipResults, NoMipSolutionIsRefusedWithoutWriting) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
  std::vector<double> d(4, -7);
  std::vector<int> s(4, 99);
  EXPECT_EQ(KXgetDualMIPsolution(em.model, d.data(), d.data(), d.data(), s.data(), s.data()),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetMIPSlacks(em.model, d.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  int st = 99;
  EXPECT_EQ(KXgetRoundMIPsolution(em.model, nullptr, nullptr, d.data(), d.data(), &st, 0),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(d, std::vector<double>(4, -7));
  EXPECT_EQ(s, std::vector<int>(4, 99));
  EXPECT_EQ(st, 99);
}

TEST(ApiMipResults, DualsAtTheP0033Solution) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/p0033.mps").c_str(), 0), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_NEAR(r.obj, 3089.0, 1e-6);
  check_duals_at_mip_solution(em.model, false);
  // The MIP solution rounded is itself: feasible, with the optimum.
  double obj = 0, viol = 1;
  int st = 0;
  ASSERT_EQ(KXgetRoundMIPsolution(em.model, nullptr, nullptr, &obj, &viol, &st, 0), 0);
  EXPECT_NEAR(obj, 3089.0, 1e-6);
  EXPECT_LE(viol, 1e-6);
  EXPECT_EQ(st, KX_STATUS_FEASIBLE);
}

// Rounding a given point, alone and with the re-solve of the continuous column.
TEST(ApiMipResults, RoundedPointAndReSolve) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, mixed_items(), "IIC"), 0);
  const ModelData before = data_of(em.model);
  struct Case {
    std::vector<double> in;
    int useOpt;
    int rc, status;
    std::vector<double> out;
    double obj, viol;
  };
  const Case cases[] = {
      // (2.5, 0.4) rounds to (3, 0); z kept.
      {{2.5, 0.4, 0.5}, 0, 0, KX_STATUS_FEASIBLE, {3, 0, 0.5}, 16.5, 0.0},
      // (4.6, 0) rounds to (5, 0): 30 exceeds 24.5 by 5.5.
      {{4.6, 0.0, 0.0}, 0, 0, KX_STATUS_FEASIBLE, {5, 0, 0}, 25.0, 5.5},
      // (3.2, 0.7) rounds to (3, 1); the re-solve takes z to 1 (x + 2y + z <= 6).
      {{3.2, 0.7, 0.0}, 1, 0, KX_STATUS_OPTIMAL, {3, 1, 1}, 22.0, 0.0},
      // (5, 0) leaves no feasible z: 2019, the status stays 5.
      {{4.9, 0.2, 0.0}, 1, KXERR_NUMERICAL_INSTABILITY, KX_STATUS_FEASIBLE, {5, 0, 0}, 25.0, 5.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in[0]);
    std::vector<double> x = c.in;
    double obj = -1, viol = -1;
    int st = -1;
    EXPECT_EQ(KXgetRoundMIPsolution(em.model, x.data(), nullptr, &obj, &viol, &st, c.useOpt), c.rc);
    if (c.status == KX_STATUS_OPTIMAL) EXPECT_TRUE(st == 1 || st == 2) << st;
    else EXPECT_EQ(st, c.status);
    expect_near(x, c.out, 1e-7, "point");
    EXPECT_NEAR(obj, c.obj, 1e-7);
    EXPECT_NEAR(viol, c.viol, 1e-7);
    expect_same(before, data_of(em.model), "after rounding");
  }
  // A pure integer model has nothing to re-solve: status 12, the rounded point stays.
  EnvModel pure;
  ASSERT_EQ(load_mip(pure.model, two_items(KX_MAX), "II"), 0);
  std::vector<double> x = {3.6, 0.2};
  double obj = 0;
  int st = 0;
  EXPECT_EQ(KXgetRoundMIPsolution(pure.model, x.data(), nullptr, &obj, nullptr, &st, 1), 0);
  EXPECT_EQ(st, KX_STATUS_UNKNOWN);
  expect_near(x, {4, 0}, 0, "pure");
  EXPECT_NEAR(obj, 20.0, 1e-9);
}

TEST(ApiMipResults, BestBoundsFromTheRows) {
  EnvModel em;
  kxtest::DenseLp lp;
  // x + y <= 1 on [0, 10]; integer u, v with 2u + 2v <= 3 on [0, 10]; w >= 2 - x.
  lp.c = {0, 0, 0, 0, 1};
  lp.a = {{1, 1, 0, 0, 0}, {0, 0, 2, 2, 0}, {1, 0, 0, 0, 1}};
  lp.b = {1, 3, 2};
  lp.types = "LLG";
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {10, 10, 10, 10, 10};
  ASSERT_EQ(load_mip(em.model, lp, "CCIIC"), 0);
  std::vector<double> lo(5, -7), up(5, -7);
  ASSERT_EQ(KXgetBestBounds(em.model, lo.data(), up.data()), 0);
  expect_near(lo, {0, 0, 0, 0, 1}, 1e-9, "lower");
  expect_near(up, {1, 1, 1, 1, 10}, 1e-9, "upper");
  std::vector<double> l(5), u(5);
  ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, l.data(), u.data()),
            0);
  EXPECT_EQ(l, lp.l);
  EXPECT_EQ(u, lp.u);
  EXPECT_EQ(KXgetBestBounds(em.model, nullptr, nullptr), 0);
}

TEST(ApiMipResults, DuplicateColumnGroups) {
  EnvModel em;
  kxtest::DenseLp lp;
  // Columns on two rows: (1, 2), (1, 2), (1, 3), (2, 4), empty, empty, (0, 5).
  lp.c.assign(7, 1.0);
  lp.a = {{1, 1, 1, 2, 0, 0, 0}, {2, 2, 3, 4, 0, 0, 5}};
  lp.b = {10, 10};
  lp.types = "LL";
  lp.l.assign(7, 0.0);
  lp.u.assign(7, 1.0);
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  struct Case {
    int checkVals;
    std::vector<std::vector<int>> groups;
  };
  const Case cases[] = {{0, {{0, 1, 2, 3}}}, {1, {{0, 1, 3}}}};
  for (const Case &c : cases) {
    int nSets = -1;
    std::vector<int> beg(8, -1), cols(7, -1);
    ASSERT_EQ(KXgetDuplicateColumns(em.model, c.checkVals, &nSets, beg.data(), cols.data()), 0);
    ASSERT_EQ(nSets, static_cast<int>(c.groups.size())) << c.checkVals;
    for (int g = 0; g < nSets; ++g) {
      std::vector<int> got(cols.begin() + beg[g], cols.begin() + beg[g + 1]);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, c.groups[g]) << c.checkVals;
    }
  }
  EXPECT_EQ(KXgetDuplicateColumns(em.model, 0, nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

// Matrix entries that hold zero take part in the pattern, and parallel columns whose
// leading values are zero are still found: (0, 1) and (0, 2) differ by a factor 2.
TEST(ApiMipResults, DuplicateColumnGroupsWithZeroEntries) {
  EnvModel em;
  // Each column as (row, value) entries, zeros stored.
  const std::vector<std::vector<std::pair<int, double>>> cols = {
      {{0, 0}, {1, 1}},          {{0, 0}, {1, 2}},         {{0, 1}, {1, 2}},
      {{0, 0}, {1, -3}},         {{0, 0}, {1, 0}, {2, 1}}, {{0, 0}, {1, 0}, {2, 4}},
      {{0, 0}, {1, 1}, {2, 2}},  {{0, 0}, {1, 2}, {2, 5}}, {{1, 0}, {2, 0}},
      {{1, 0}, {2, 0}},          {{1, 3}, {2, 0}}};
  const int n = static_cast<int>(cols.size());
  std::vector<int> beg, rows;
  std::vector<double> vals;
  for (const auto &col : cols) {
    beg.push_back(static_cast<int>(rows.size()));
    for (const auto &e : col) {
      rows.push_back(e.first);
      vals.push_back(e.second);
    }
  }
  beg.push_back(static_cast<int>(rows.size()));
  std::vector<double> c(n, 1.0), l(n, 0.0), u(n, 1.0), b(3, 10.0);
  ASSERT_EQ(KXloadLPData(em.model, 3, n, KX_MIN, 0.0, c.data(), b.data(), "LLL", beg.back(),
                         beg.data(), nullptr, vals.data(), rows.data(), l.data(), u.data()),
            0);
  struct Case {
    int checkVals;
    std::vector<std::vector<int>> groups;
  };
  const Case cases[] = {{0, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}}},
                        {1, {{0, 1, 3}, {4, 5}, {8, 9}}}};
  for (const Case &cs : cases) {
    int nSets = -1;
    std::vector<int> sb(n + 1, -1), out(n, -1);
    ASSERT_EQ(KXgetDuplicateColumns(em.model, cs.checkVals, &nSets, sb.data(), out.data()), 0);
    std::vector<std::vector<int>> got;
    for (int g = 0; g < nSets; ++g) {
      got.emplace_back(out.begin() + sb[g], out.begin() + sb[g + 1]);
      std::sort(got.back().begin(), got.back().end());
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, cs.groups) << "checkVals " << cs.checkVals;
  }
}

TEST(ApiMipResults, SolveAndWrite) {
  const std::string path = ::testing::TempDir() + "kavor_bnb_solve.sol";
  std::remove(path.c_str());
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
  ASSERT_EQ(KXbnbSolve(em.model, path.c_str()), 0);
  std::ifstream in(path);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("20"), std::string::npos) << text.str();
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 20.0, 1e-9);
  std::remove(path.c_str());
  // A solve that fails writes no file.
  EnvModel empty;
  EXPECT_EQ(KXbnbSolve(empty.model, path.c_str()), KXERR_MODEL_DATA_NOT_LOADED);
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_EQ(KXbnbSolve(em.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

namespace {

struct Seen {
  std::vector<double> objs;
  std::vector<std::vector<double>> points;
  int stopAfter = 0;  // 0: never
};

int record(KXmodel, void *data, double obj, double *x) {
  Seen *s = static_cast<Seen *>(data);
  s->objs.push_back(obj);
  s->points.emplace_back(x, x + 2);
  return s->stopAfter && static_cast<int>(s->objs.size()) >= s->stopAfter;
}

bool exists(const std::string &path) { return std::ifstream(path).good(); }

}  // namespace

TEST(ApiMipResults, KBestSolutionsThroughCallbackAndFiles) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, pick_one(), "BB"), 0);
  ASSERT_EQ(solve(em.model).obj, 3.0);
  const ModelData before = data_of(em.model);
  const std::string dir = ::testing::TempDir();
  const std::string name = dir + "kbest.dat";
  for (int k = 1; k <= 3; ++k) std::remove((dir + "kbest_" + std::to_string(k) + ".sol").c_str());
  Seen seen;
  ASSERT_EQ(KXgetKBestMIPSols(em.model, name.c_str(), record, &seen, 2), 0);
  ASSERT_EQ(seen.objs.size(), 2u);
  EXPECT_NEAR(seen.objs[0], 2.0, 1e-9);
  EXPECT_NEAR(seen.objs[1], 0.0, 1e-9);
  expect_near(seen.points[0], {0, 1}, 1e-9, "second best");
  EXPECT_TRUE(exists(dir + "kbest_1.sol"));
  EXPECT_TRUE(exists(dir + "kbest_2.sol"));
  EXPECT_FALSE(exists(dir + "kbest_3.sol"));
  expect_same(before, data_of(em.model), "after K-best");
  // The first solution is back after the search.
  double obj = 0;
  std::vector<double> x(2);
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
  EXPECT_NEAR(obj, 3.0, 1e-9);
  expect_near(x, {1, 0}, 1e-9, "restored");
  // The second name: exactly one further solve with nMaxSols 1.
  Seen again;
  ASSERT_EQ(KXsolveNextBestMIPsols(em.model, nullptr, record, &again, 1), 0);
  EXPECT_EQ(again.objs.size(), 1u);
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3.0, 1e-9);
  // A callback that asks to stop ends the search with 2023, rows and solution restored.
  Seen stop;
  stop.stopAfter = 1;
  EXPECT_EQ(KXgetKBestMIPSols(em.model, nullptr, record, &stop, 5), KXERR_USER_INTERRUPT);
  EXPECT_EQ(stop.objs.size(), 1u);
  expect_same(before, data_of(em.model), "after a stop");
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3.0, 1e-9);
  // After the third solution (0) no further one exists: the search ends normally.
  Seen all;
  ASSERT_EQ(KXgetKBestMIPSols(em.model, nullptr, record, &all, 10), 0);
  EXPECT_EQ(all.objs.size(), 2u);
  for (int k = 1; k <= 2; ++k) std::remove((dir + "kbest_" + std::to_string(k) + ".sol").c_str());
}

TEST(ApiMipResults, KBestRefusals) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, pick_one(), "BB"), 0);
  Seen seen;
  // No MIP solution yet.
  EXPECT_EQ(KXgetKBestMIPSols(em.model, nullptr, record, &seen, 2), KXERR_INFORMATION_NOT_AVAILABLE);
  ASSERT_EQ(solve(em.model).obj, 3.0);
  // A name whose files would not fit the name buffer is refused before any solve.
  const std::string longName = ::testing::TempDir() + std::string(300, 'a') + ".dat";
  EXPECT_EQ(KXgetKBestMIPSols(em.model, longName.c_str(), record, &seen, 2), KXERR_ERROR_IN_INPUT);
  EXPECT_TRUE(seen.objs.empty());
  EXPECT_EQ(rows_of(em.model), 1);
  // No binary columns (general integers on [0, 2]): nothing is searched.
  EnvModel gen;
  kxtest::DenseLp lp = pick_one();
  lp.u = {2, 2};
  ASSERT_EQ(load_mip(gen.model, lp, "II"), 0);
  ASSERT_EQ(solve(gen.model).rc, 0);
  EXPECT_EQ(KXgetKBestMIPSols(gen.model, nullptr, record, &seen, 2), 0);
  EXPECT_TRUE(seen.objs.empty());
}

TEST(ApiMipResults, NextBestKeepsItsRows) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, pick_one(), "BB"), 0);
  int st = -1;
  // Without a MIP solution the model is solved without a row.
  ASSERT_EQ(KXgetNextBestMIPSol(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  EXPECT_EQ(rows_of(em.model), 1);
  const double expect[] = {2.0, 0.0};
  for (double want : expect) {
    ASSERT_EQ(KXgetNextBestMIPSol(em.model, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = -1;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
    EXPECT_NEAR(obj, want, 1e-9);
  }
  EXPECT_EQ(rows_of(em.model), 3);
}

// max x0 + x2 + x3 + x4 + x5 - x6, -4x1 - 4x3 + 4x5 - 2x6 <= 3, x0, x1, x2, x4 binary,
// x3 integer in [-1, 0], x5 in [-1, 1], x6 >= -1, x7 semicontinuous (0 or in [1, 3])
// without cost or entries.  The best binary assignments score 5, 4.25, then three
// times 4; the last of these, x0 = x1 = x4 = 1, x2 = 0, needs x5 = 1 at its upper bound
// with slack in the row, so a presolve that takes the row as tight loses it.
TEST(ApiMipResults, FurtherSolutionsComeInOrderOfObjective) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 0, 1, 1, 1, 1, -1, 0};
  lp.a = {{0, -4, 0, -4, 0, 4, -2, 0}};
  lp.b = {3};
  lp.types = "L";
  lp.l = {0, 0, 0, -1, 0, -1, -1, 0};
  lp.u = {1, 1, 1, 0, 1, 1, 1e30, 3};
  const double expect[] = {4.25, 4, 4, 4};
  auto load = [&](KXmodel m) {
    ASSERT_EQ(load_mip(m, lp, "BIBIICCC"), 0);
    const int sc = 7;
    const double scLow = 1, scUp = 3;
    ASSERT_EQ(KXloadSemiContData(m, 1, &sc, &scLow, &scUp), 0);
    ASSERT_NEAR(solve(m).obj, 5.0, 1e-9);
  };
  EnvModel em;
  load(em.model);
  Seen seen;
  ASSERT_EQ(KXgetKBestMIPSols(em.model, nullptr, record, &seen, 4), 0);
  ASSERT_EQ(seen.objs.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(seen.objs[k], expect[k], 1e-9) << k;
  EnvModel next;
  load(next.model);
  std::vector<std::vector<double>> assignments;
  for (double want : expect) {
    int st = -1;
    ASSERT_EQ(KXgetNextBestMIPSol(next.model, &st), 0);
    ASSERT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = 0;
    std::vector<double> x(8);
    ASSERT_EQ(KXgetMIPSolution(next.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, want, 1e-9);
    expect_rows_met(lp, x, "next best");
    assignments.push_back({x[0], x[1], x[2], x[4]});
  }
  std::sort(assignments.begin(), assignments.end());
  EXPECT_EQ(std::adjacent_find(assignments.begin(), assignments.end()), assignments.end());
}
