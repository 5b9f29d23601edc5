// MIP presolve through KXsolveMIP on forcing rows whose limit meets the right-hand side
// only to within the tolerance: the columns fixed there must still meet the rows as
// loaded (not only to the tolerance), and the optimum must be the model's own.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

// |x| through a switched split, with x fixed at v: x = p - q, w = p + q, p <= M s,
// q <= M (1 - s), s binary, opt w.  Columns x, p, q, w, s.  The optimum is |v| for
// either sense.  Presolve fixes x, tightens p and q from the split row and then finds
// the split row, or a switch row, forcing at those tightened bounds.
kxtest::DenseLp split_abs(double v, int sense) {
  const double M = 1e5;
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = {0, 0, 0, 1, 0};
  lp.l = {v, 0, 0, 0, 0};
  lp.u = {v, M, M, M, 1};
  lp.a = {{0, -1, -1, 1, 0}, {0, 1, 0, 0, -M}, {0, 0, 1, 0, M}, {1, -1, 1, 0, 0}};
  lp.b = {0, 0, M, 0};
  lp.types = "ELLE";
  return lp;
}

}  // namespace

TEST(MipPresolveForcingRows, SwitchedSplitMeetsItsRowsAtTheOptimum) {
  // Values where the fixings once sat on bounds loosened by 1e-9 (|v| + 1) past the
  // split row, which then missed by that much and gave an optimum past |v|.
  const std::vector<double> values = {4.9298781055740148, -0.018726035906432958, 2.3402534605617333,
                                      -1.144118556847014, 4.7843559247137115,  -2.7877228812305583,
                                      3.2054897646589264, 6.5,                  -3.75,
                                      1234.5678901234};
  for (const int sense : {KX_MIN, KX_MAX}) {
    for (const double v : values) {
      SCOPED_TRACE(testing::Message() << "v = " << v << (sense == KX_MIN ? " min" : " max"));
      const kxtest::DenseLp lp = split_abs(v, sense);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CCCCB"), 0);
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      const double t = 1e-11 * (1.0 + std::fabs(v));
      EXPECT_NEAR(r.obj, std::fabs(v), t);
      EXPECT_LE(kxtest::row_relative_miss(lp, r.x), 1e-11);
      EXPECT_NEAR(r.x[1] - r.x[2], v, t);
      EXPECT_NEAR(r.x[3], r.x[1] + r.x[2], t);
    }
  }
}

namespace {

// min x0 + x1, x0 + A x1 >= B, x0 + x2 = 3, 0 <= x0 <= 10, -1e5 <= x1 <= 1e5, x2 binary,
// where A * 1e5 rounds to B (the row's slack at x1 = 1e5 is x0 + 10.09, below the
// rounding of its 3e17 terms).  The row holds x1 within 4e-11 of 1e5 and leaves x0
// free: the optimum is x2 = 1, x0 = 2, x1 = 1e5 - 3.8e-12, value 100002 (to 1e-11).
int load_huge_term_row(KXmodel m) {
  kxtest::DenseLp lp;
  lp.c = {1, 1, 0};
  lp.l = {0, -1e5, 0};
  lp.u = {10, 1e5, 1};
  lp.a = {{1, 3180264350133.64746094, 0}, {1, 0, 1}};
  lp.b = {318026435013364736.0, 3};
  lp.types = "GE";
  return load_mip(m, lp, "CCB");
}

// tests/data/mip_huge_term_rows.mps: an empty binary beside an LP whose rows of 3e17
// terms pin two columns to a sliver; its optimum is the LP's, 299913.600911 (Clp).
int load_huge_term_file(KXmodel m) {
  return KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/mip_huge_term_rows.mps").c_str(), 0);
}

}  // namespace

TEST(MipPresolveForcingRows, RowOfHugeTermsForcesNoColumnItCannotSee) {
  // The computed maximum activity of a row of 3e17 terms equals its right-hand side:
  // taken as a forcing row it fixed a unit-coefficient column at its bound, and the
  // model was called infeasible.
  struct Case {
    const char *name;
    int (*load)(KXmodel);
    double optimum;
    int prelevel, treeLevel, preheu;
  } cases[] = {{"row: default", load_huge_term_row, 100002.0, -1, -1, -1},
               {"row: no presolve", load_huge_term_row, 100002.0, 0, -1, -1},
               {"row: no node presolve", load_huge_term_row, 100002.0, 0, 0, -1},
               {"row: no pre-relaxation", load_huge_term_row, 100002.0, -1, -1, 0},
               {"file: default", load_huge_term_file, 299913.600911, -1, -1, -1},
               {"file: no presolve", load_huge_term_file, 299913.600911, 0, -1, -1},
               {"file: no node presolve", load_huge_term_file, 299913.600911, 0, 0, -1},
               {"file: no pre-relaxation", load_huge_term_file, 299913.600911, -1, -1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(c.load(em.model), 0);
    const std::pair<int, int> params[] = {{KX_IPARAM_MIP_PRELEVEL, c.prelevel},
                                          {KX_IPARAM_MIP_PRELEVEL_TREE, c.treeLevel},
                                          {KX_IPARAM_MIP_PREHEU_LEVEL, c.preheu}};
    for (const auto &p : params) {
      if (p.second >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, p.first, p.second), 0);
      }
    }
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    if (r.rc != 0 || r.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(r.obj, c.optimum, 1e-6 * c.optimum);
  }
}

namespace {

// Columns x0, x1 binary, x2 in [0, 1e4], x3 in [0, 6.12]; min -0.5 x0 - 0.00683 x1
// - 3.784 x2 + 4.638 x3 subject to
//   -660732.9662074435 x1 + x3 <= 0,  -308958.67364622123 x1 + x2 <= 0,
//   -0.22 x2 + 0.14 x3 = -0.651,  1.978 x0 - 2.29 x1 - 0.651 x3 = -1.711 + d,
//   1.92 x0 - 1.49 x1 - 3.19 x2 <= -0.8.
// With d = 0 the optimum is -6.9117565745 at x = (1, 1, 4.3266373, 2.1490015).
kxtest::DenseLp scaled_equality(double d) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-0.5, -0.00683, -3.784, 4.638};
  lp.l = {0, 0, 0, 0};
  lp.u = {1, 1, 1e4, 6.12};
  lp.a = {{0, -660732.9662074435, 0, 1},
          {0, -308958.67364622123, 1, 0},
          {0, 0, -0.22, 0.14},
          {1.978, -2.29, 0, -0.651},
          {1.92, -1.49, -3.19, 0}};
  lp.b = {0, 0, -0.651, -1.711 + d, -0.8};
  lp.types = "LLEEL";
  return lp;
}

// 1.978 x0 - 2.29 x1 = -0.312 + d over two binaries: only x0 = x1 = 1 comes near it,
// missing it by |d|.
kxtest::DenseLp integer_equality(double d) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {1, 1};
  lp.a = {{1.978, -2.29}};
  lp.b = {-0.312 + d};
  lp.types = "E";
  return lp;
}

}  // namespace

TEST(MipPresolveForcingRows, ScaledEqualityEmptiedByForcingRowKeepsItsOwnTolerance) {
  // The equality over x0, x1, x3 is multiplied by 1000 to make its integer coefficients
  // whole; the forcing row -0.22 x2 + 0.14 x3 = -0.651 then fixes x3 at an implied bound
  // 2.2e-9 off, and the emptied equality held 1.4e-6 (1.4e-9 as loaded): the feasible
  // model was called infeasible.  A miss of 3e-7 as loaded stays infeasible.
  struct Case {
    const char *name;
    kxtest::DenseLp lp;
    const char *types;
    int prelevel;
    int status;
    double optimum;
  } cases[] = {{"forcing: default", scaled_equality(0), "BBCC", -1, KX_STATUS_OPTIMAL, -6.9117565745},
               {"forcing: core only", scaled_equality(0), "BBCC", 2, KX_STATUS_OPTIMAL, -6.9117565745},
               {"forcing: no presolve", scaled_equality(0), "BBCC", 0, KX_STATUS_OPTIMAL, -6.9117565745},
               {"miss 3e-7", integer_equality(3e-7), "BB", -1, KX_STATUS_INFEASIBLE, 0.0},
               {"miss -3e-7", integer_equality(-3e-7), "BB", -1, KX_STATUS_INFEASIBLE, 0.0},
               {"miss 3e-8", integer_equality(3e-8), "BB", -1, KX_STATUS_OPTIMAL, 2.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, c.lp, c.types), 0);
    if (c.prelevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, c.prelevel), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, c.status);
    if (r.status != KX_STATUS_OPTIMAL || c.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(r.obj, c.optimum, 1e-6);
    expect_rows_met(c.lp, r.x, c.name);
  }
}
