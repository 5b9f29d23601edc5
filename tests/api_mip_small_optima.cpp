// Small models on which KXsolveMIP once missed the optimum, each reduced from a model of
// a random family: solved with MIP presolve and heuristics off at several cut levels,
// the reported point satisfies the rows and reaches the optimum, found by trying every
// point for the integer models and argued in the comment for the mixed one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *name;  // the step that cut off the optimum
  kxtest::DenseLp lp;
  std::string types = "";  // empty: every column binary
  double optimum = NAN;    // NaN: enumerated
};

kxtest::DenseLp binaries(int sense, std::vector<double> c, std::vector<std::vector<double>> a, std::string types,
                         std::vector<double> b) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = std::move(c);
  lp.a = std::move(a);
  lp.types = std::move(types);
  lp.b = std::move(b);
  lp.l.assign(lp.c.size(), 0.0);
  lp.u.assign(lp.c.size(), 1.0);
  return lp;
}

kxtest::DenseLp integers(int sense, std::vector<double> c, std::vector<double> l, std::vector<double> u,
                         std::vector<std::vector<double>> a, std::string types, std::vector<double> b) {
  kxtest::DenseLp lp = binaries(sense, std::move(c), std::move(a), std::move(types), std::move(b));
  lp.l = std::move(l);
  lp.u = std::move(u);
  return lp;
}

// lp with column j an integer in [0, u].
kxtest::DenseLp general(kxtest::DenseLp lp, int j, double u) {
  lp.u[static_cast<size_t>(j)] = u;
  return lp;
}

std::vector<Case> cases() {
  return {
      // x0 = 1 and x1 = x2 = 0 are forced.  Probing lifts x5 into x0 + x1 + x2 + x3 <= 2
      // and drops x3 + x5 <= 1; with x0 fixed at 1 the lifted row is a set row of its open
      // literals, x0 still among its entries.  The set-row reduction read every entry as
      // a literal of a row with right-hand side 1 and, with an equality of two of its
      // columns (x0 + x1 = 1 or x0 + x2 = 1) inside it, fixed x3 and x5 at 0.  Optimum 1.
      {"set row with a literal fixed true",
       binaries(KX_MAX, {0, 0, 1, 1, 0, 1},
                {{1, 0, 1, 0, 0, 0},
                 {1, 1, 0, 0, 0, 0},
                 {0, 0, 0, 1, 0, 1},
                 {0, 0, 0, 4, 9, -1},
                 {-1, 0, 1, 0, 0, 0},
                 {1, 1, 1, 1, 0, 0}},
                "EELLLL", {1, 1, 1, 8, 0, 2})},
      // x2 = 1 is forced, and the root tightening turns 2 x1 + 3 x2 + 2 x5 <= 6 into
      // x1 + 3 x2 + x5 <= 4, the set row x1 + x5 <= 1 of its open columns.  The column
      // locks took x2 (fixed at its upper bound, cost -1, held from rising by this row
      // alone) for a column that would rise into the row and made the row an equality:
      // x1 + x5 = 1 costs 1.  Optimum -1 at x2 = x3 = x4 = 1, the others 0.
      {"tight row from a fixed column",
       binaries(KX_MIN, {0, 1, -1, 0, 0, 1},
                {{1, 0, 0, 0, 0, -1},
                 {1, 0, 0, 0, 1, 0},
                 {1, 0, 0, 5, 5, 0},
                 {0, 2, 3, 0, 0, 2},
                 {0, 0, 1, 0, 0, 0}},
                "LLGLG", {0, 1, 6, 6, 1})},
      // Strong branching at a node below the root finds an integral point on the side
      // x4 = 1 and fixes x4 = 0 there.  Walking up, the probe at the root's child only
      // bounds the side x4 = 1 (it does not refute it); with both children of the root in
      // place that side could not join the tree as a node of its own, yet x4 = 0 became
      // global.  Optimum -5 at x0 = x1 = x2 = x4 = x6 = 1.
      {"strong-branching fixing moved above a bounding probe",
       binaries(KX_MIN, {0, 0, 2, 0, -3, 0, -4},
                {{4, 0, -3, 3, 0, 0, 5}, {0, 2, 0, 0, -1, 1, 0}, {-1, 0, 0, 0, 1, 0, 0}}, "LGL", {8, 1, 0})},
      // Strong branching at a node with x5 = 1 probes x1 = 0 (which forces x4 = 0) and
      // takes the side x1 = 1 without a probe; the bounds implied by both children were
      // those of the probed child alone, so x4 = 0 went on the node.  Optimum -6 at
      // x0 = x1 = x2 = x4 = x5 = x6 = 1.
      {"strong-branching child taken without a probe",
       binaries(KX_MIN, {0, 0, 1, 0, -3, 0, -4},
                {{3, 0, -2, 1, 0, 0, 5}, {0, 3, 0, 0, -1, 3, 0}, {-1, 0, 0, 0, 1, 0, 0}}, "LGL", {7, 3, 0})},
      // Binaries x0, x1, x2 and x3 continuous in [0, 1].  The root tightening gives x3 the
      // bound x3 >= 3/4 in the search's own bounds only; the enumeration of the binaries
      // read the row activities built on those bounds while it took x3 out of them with
      // the model's, so with x1 = 1 it saw room for x3 = 1/4 only.  x0 = 1 forces
      // x1 = x2 = 0 and x3 <= 3/4, objective 1.75; x0 = 0 leaves at most x3 <= 1,
      // objective 1.  Optimum 1.75, as the solve without node tightening and cuts finds.
      {"enumeration between two sets of bounds",
       binaries(KX_MAX, {1, 0, 0, 1}, {{0, 1, 0, -4}, {8, 4, 7, 0}}, "GL", {-3, 11}), "BBBC", 1.75},
      // x0 integer in [0, 4], the others binary.  In the equality 4 x1 - 4 x2 - 3 x3 = 0
      // nothing but this row keeps x2 (cost 9, maximised) from rising and x1 and x3 from
      // falling.  The root's link step counted x2 complemented in the right-hand side
      // (which became 4) but not in its coefficient and literal, so x1 alone matched it
      // and the conflict graph got x1 + x2 <= 1: x2 = 1 then fixed x1 = 0 although it
      // forces x1 = 1.  Optimum -29 at x0 = 4, x1 = x2 = 1.
      {"equality knapsack with a column complemented on one side only",
       general(binaries(KX_MAX, {-9, -2, 9, -7}, {{-6, 8, -9, 0}, {0, 4, -4, -3}}, "LE", {-20, 0}), 0, 4),
       "IBBB"},
      // General integers, two with lower bound -1.  A node x3 <= 1 was made while x3 had
      // the range [0, 2]; the search later bounded x3 by 1 everywhere, and when the
      // node's parent took it in as its single child, the change was read as the
      // fixing x3 = 0 of a binary.  Optimum -3 at (1, 0, 2, 1, -1, 0).
      {"single child taken in with a void change on a column now binary",
       integers(KX_MIN, {3, -7, -4, 3, 1, 7}, {0, -1, 0, 0, -1, 0}, {4, 2, 2, 2, 1, 3},
                {{5, -8, 3, 0, 7, 1}, {0, -2, 0, -9, 0, 1}, {-2, -6, 6, 7, -9, 8}}, "GGE", {0, -13, 26}),
       "IIIIII"},
      // General integers.  At the root the rows and the incumbent's objective fix x0 at
      // 3 inside its range [1, 4]; reduced-cost fixing read that answer as "fixed at
      // the other bound" and fixed x0 at 1.  Optimum -4 at (3, 3, 1, 3, 0).
      {"reduced-cost fixing with the rows fixing a column inside its range",
       integers(KX_MIN, {-5, -4, 8, 5, 8}, {0, 0, 0, 0, -1}, {4, 3, 3, 4, 3},
                {{0, 3, 3, 0, 0}, {0, 0, 0, -2, -4}, {3, 0, -3, -9, 1}, {0, 4, 3, 0, 7}, {-1, 1, -2, 5, -9}},
                "GGGGE", {4, -15, -36, 14, 13}),
       "IIIII"},
      // x1 integer in [0, 3], the others binary; the second row's coefficients are
      // -52/9, -10/9 and 53/9 as doubles.  Root probing lifts x2's coefficient to 62/9,
      // and the enumeration of the binaries completes x1 from its rows: with
      // x0 = x2 = x3 = 1 its lower limit is 1.0000000000000004, which it rounded up to 2
      // and so rejected the optimum.  Optimum -1 at (1, 1, 1, 1).
      {"enumeration rounding a lower limit up past its rounding error",
       integers(KX_MAX, {7, -9, 9, -8}, {0, 0, 0, 0}, {1, 3, 1, 1},
                {{-1, -4, 5, -9}, {-5.777777777777778, -1.1111111111111112, 5.888888888888889, 0}}, "EL", {-9, 0}),
       "BIBB"},
      // Two components: x1, x2 binary with x3 continuous in [0, 1] and x0 fixed at 1,
      // and the pair x4 + x5 <= 1.  The first component's enumeration works on the row
      // 2 x1 + 2 x2 + x3 <= 3 left when x0 is moved to the right-hand side, but its row
      // record kept the room of the model's right-hand side 2 with x0 taken at zero,
      // so it saw room for x3 = 0 only and kept x1 = 1 alone.  Optimum 4 + 1 = 5.
      {"component enumeration with a continuous column fixed away from zero",
       integers(KX_MAX, {0, 3, 3, 1, 1, 1}, {1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
                {{-1, 2, 2, 1, 0, 0}, {0, 0, 0, 0, 1, 1}}, "LL", {2, 1}),
       "CBBCBB", 5.0},
  };
}

double row_violation(const kxtest::DenseLp &lp, const std::string &types, const std::vector<double> &x) {
  double worst = 0.0;
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    const char t = lp.types[i];
    const double v = t == 'L' ? act - lp.b[i] : t == 'G' ? lp.b[i] - act : std::fabs(act - lp.b[i]);
    worst = std::max(worst, v);
  }
  for (int j = 0; j < lp.cols(); ++j)
    worst = std::max({worst, lp.l[j] - x[j], x[j] - lp.u[j],
                      types[j] == 'C' ? 0.0 : std::fabs(x[j] - std::round(x[j]))});
  return worst;
}

}  // namespace

TEST(ApiMipSmallOptima, EachModelReachesItsEnumeratedOptimum) {
  for (const Case &c : cases()) {
    bool feasible = true;
    const double best = std::isnan(c.optimum) ? kxtest::brute_force_int(c.lp, &feasible) : c.optimum;
    ASSERT_TRUE(feasible) << c.name;
    const std::string types = c.types.empty() ? std::string(c.lp.c.size(), 'B') : c.types;
    for (int level : {0, 2, 2 | 0x800, -1}) {
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_EQ(mipapi::load_mip(m, c.lp, types), 0) << c.name;
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, level), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, level), 0);
      }
      const mipapi::Result r = mipapi::solve(m);
      EXPECT_EQ(r.rc, 0) << c.name << " cut level " << level;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name << " cut level " << level;
      EXPECT_NEAR(r.obj, best, 1e-6) << c.name << " cut level " << level;
      EXPECT_LE(row_violation(c.lp, types, r.x), 1e-6) << c.name << " cut level " << level;
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}
