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
