// Ranges of a quadratic solution are those of the linear model built around it: the
// nested range computations run on that model (solved as an LP) although it still
// holds the quadratic terms, and the cost and bound ranges follow the constraint
// ranges after the active rows got their inequality types back.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min -x0 - 2x1 - x2 + x0^2  s.t.  r0: x0 + x1 + x2 <= 4,  r1: x0 + 3x1 <= 6,
// r2: x1 + 2x2 >= 1,  0 <= x <= 3.  Optimum -6 at (0, 2, 2); r0 and r1 are active,
// x0 sits at its lower bound, x1, x2 and the logical of r2 are basic.
//
// The linear model around it: x0 fixed at 0, x1 and x2 in [-2, 1], r0 and r1
// equalities with right-hand side 0, r2: x1 + 2x2 >= -5.  Its duals are y0 = -1,
// y1 = -1/3, and by hand:
//   rhs ranges   r0 [2, 1] (x2 reaches 1 / -2), r1 [3, 3] (x2), r2 [inf, 5];
//   cost ranges  x0 [1/3, inf] (its reduced cost), x1 [inf, 1] (y1 reaches 0),
//                x2 [1, 1/2] (y1 and the reduced cost of x0 reach 0);
//   bound ranges x0 [3/2, 3] (down: x2 reaches its upper bound; up: x2 reaches 0,
//                as x0 reaches its own upper bound 3; x0 is fixed only for the solve
//                of the linear model, its bound range has the room of its bounds),
//                x1 and x2 [1, 2] (their distances to the bounds).
void load_qp(KXmodel m) {
  const double c[] = {-1, -2, -1}, b[] = {4, 6, 1}, l[] = {0, 0, 0}, u[] = {3, 3, 3};
  const int beg[] = {0, 2, 5, 7}, rows[] = {0, 1, 0, 1, 2, 0, 2};
  const double val[] = {1, 1, 1, 3, 1, 1, 2};
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0, c, b, "LLG", 7, beg, nullptr, val, rows, l, u), 0);
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {2};
  ASSERT_EQ(KXloadQCData(m, 1, qr, q1, q2, qv), 0);
}

constexpr double kInf = 1e30;

struct Expected {
  std::vector<double> dec, inc;
};

const Expected kCon{{2, 3, kInf}, {1, 3, 5}};
const Expected kObj{{1.0 / 3, kInf, 1}, {kInf, 1, 0.5}};
const Expected kBnd{{1.5, 1, 1}, {3, 2, 2}};

void expect_ranges(const std::vector<double> &dec, const std::vector<double> &inc,
                   const Expected &e, const char *what) {
  ASSERT_EQ(dec.size(), e.dec.size());
  for (size_t k = 0; k < dec.size(); ++k) {
    if (e.dec[k] >= kInf) EXPECT_GE(dec[k], kInf) << what << " dec " << k;
    else EXPECT_NEAR(dec[k], e.dec[k], 1e-6) << what << " dec " << k;
    if (e.inc[k] >= kInf) EXPECT_GE(inc[k], kInf) << what << " inc " << k;
    else EXPECT_NEAR(inc[k], e.inc[k], 1e-6) << what << " inc " << k;
  }
}

// The three kinds of ranges at once, each against its hand-worked values.
void expect_all_nlp_ranges(KXmodel m) {
  std::vector<double> cd(3, -1), ci(3, -1), od(3, -1), oi(3, -1), bd(3, -1), bi(3, -1);
  int status = -1;
  ASSERT_EQ(KXgetNLPRanges(m, &status, cd.data(), ci.data(), od.data(), oi.data(), bd.data(),
                           bi.data()),
            0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  expect_ranges(cd, ci, kCon, "constraint");
  expect_ranges(od, oi, kObj, "objective");
  expect_ranges(bd, bi, kBnd, "bound");
}

void solve(KXmodel m, std::vector<double> *x) {
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_NLP, &status), 0);
  x->assign(3, 0.0);
  ASSERT_EQ(KXgetPrimalSolution(m, x->data()), 0);
  EXPECT_NEAR((*x)[0], 0.0, 1e-6);
  EXPECT_NEAR((*x)[1], 2.0, 1e-6);
  EXPECT_NEAR((*x)[2], 2.0, 1e-6);
}

}  // namespace

TEST(RangesQp, AllThreeKindsAtOnce) {
  EnvModel e;
  load_qp(e.model);
  std::vector<double> x;
  solve(e.model, &x);
  expect_all_nlp_ranges(e.model);
  // The model holds the quadratic solve's solution again.
  std::vector<double> x2(3);
  ASSERT_EQ(KXgetPrimalSolution(e.model, x2.data()), 0);
  EXPECT_EQ(x2, x);
}

TEST(RangesQp, EachLinearRangeCallHandsOver) {
  struct Case {
    const char *what;
    int (*call)(KXmodel, double *, double *);
    const Expected *expected;
  };
  const Case cases[] = {{"constraint", KXgetConstraintRanges, &kCon},
                        {"objective", KXgetObjectiveRanges, &kObj},
                        {"bound", KXgetBoundRanges, &kBnd}};
  for (const Case &c : cases) {
    EnvModel e;
    load_qp(e.model);
    std::vector<double> x;
    solve(e.model, &x);
    std::vector<double> dec(3, -1), inc(3, -1);
    ASSERT_EQ(c.call(e.model, dec.data(), inc.data()), 0) << c.what;
    expect_ranges(dec, inc, *c.expected, c.what);
  }
}

TEST(RangesQp, WithoutPresolveTheSimplexSolvesTheLinearModel) {
  // Presolve no longer settles the linear model around the solution, so its solve
  // reaches the simplex driver, which takes only the LP methods.
  EnvModel e;
  load_qp(e.model);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  std::vector<double> x;
  solve(e.model, &x);
  expect_all_nlp_ranges(e.model);
}

TEST(RangesQp, AnInteriorPointSolutionHoldsNoBasisToRange) {
  // The quadratic entry point solves the convex model by the barrier and copies that
  // solution in with the basis marked as loaded, but the barrier leaves every status
  // at 0 (basic): no basis.  Ranged as one, all rows would count as inactive and all
  // columns as free within their bounds, and the linear model's solve would leave the
  // solution (here every cost range came out 0).  Every range call answers 2009, as
  // after a barrier solve through KXoptimize, and an NLP solve afterwards gives the
  // ranges of its basis.
  EnvModel e;
  load_qp(e.model);
  int status = -1;
  ASSERT_EQ(KXoptimizeQP(e.model, &status), 0);
  std::vector<double> x(3);
  ASSERT_EQ(KXgetPrimalSolution(e.model, x.data()), 0);
  EXPECT_NEAR(x[1], 2.0, 1e-6);
  EXPECT_NEAR(x[2], 2.0, 1e-6);
  std::vector<double> d(3, -1), i(3, -1), d2(3, -1), i2(3, -1), d3(3, -1), i3(3, -1);
  EXPECT_EQ(KXgetNLPRanges(e.model, nullptr, d.data(), i.data(), d2.data(), i2.data(),
                           d3.data(), i3.data()),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetConstraintRanges(e.model, d.data(), i.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetObjectiveRanges(e.model, d.data(), i.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetBoundRanges(e.model, d.data(), i.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  // Nor is there a basis to hand out: the statuses are left as the caller gave them.
  std::vector<int> cs(3, -9), rs(3, -9);
  EXPECT_EQ(KXgetBasis(e.model, cs.data(), rs.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(cs, std::vector<int>(3, -9));
  EXPECT_EQ(rs, std::vector<int>(3, -9));
  solve(e.model, &x);
  expect_all_nlp_ranges(e.model);
  ASSERT_EQ(KXgetBasis(e.model, cs.data(), rs.data()), 0);
  int basic = 0;
  for (int v : cs) basic += v >= 0;
  for (int v : rs) basic += v >= 0;
  EXPECT_EQ(basic, 3);  // one basic variable per row after the NLP solve
}
