// The close of a MIP run whose presolve fixed every column: the point rebuilt from the
// record is the optimum only when it meets the rows and cones; a point that breaks one
// is no solution, and the host's incumbent callback does not hear of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavor.h"
#include "mip/mip_solve_drive.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve/mip/mip_presolve.h"

namespace {

struct Case {
  const char *name;
  std::vector<double> c, fixed;
  std::vector<double> row;  // one 'G' row: row . x >= rhs (empty: no row)
  double rhs;
  std::string coneType;  // empty: no cone; else one cone over every column
  bool optimal;
};

int heard_incumbent(KXmodel, void *data, double, double *) {
  ++*static_cast<int *>(data);
  return 0;
}

}  // namespace

TEST(MipPresolvedPoint, OnlyAPointThatHoldsIsTheOptimum) {
  const Case cases[] = {
      {"row met", {1, 1}, {1, 2}, {1, 1}, 3.0, "", true},
      {"row short by 1", {1, 1}, {1, 1}, {1, 1}, 3.0, "", false},
      {"row short by 1e-9", {1, 1}, {1, 2 - 1e-9}, {1, 1}, 3.0, "", true},
      {"row short by 1e-4", {1, 1}, {1, 2 - 1e-4}, {1, 1}, 3.0, "", false},
      // A residue of a row scaled in presolve counts against the row's size.
      {"large row short by 5e-4", {1, 1}, {1100, 0}, {1, 1}, 1100.0005, "", true},
      {"large row short by 1e-2", {1, 1}, {1100, 0}, {1, 1}, 1100.01, "", false},
      // h >= |y|.
      {"Q cone met", {1, 1}, {2, 1}, {}, 0.0, "Q", true},
      {"Q cone on its boundary", {1, 1}, {1, 1}, {}, 0.0, "Q", true},
      {"Q cone missed", {1, 1}, {1, 2}, {}, 0.0, "Q", false},
      // 2 a b >= y^2: on the boundary at a = 1/2, b = 1, y = 1.
      {"R cone on its boundary", {1, 1, 1}, {0.5, 1, 1}, {}, 0.0, "R", true},
      {"R cone missed", {1, 1, 1}, {0.5, 1, 1.1}, {}, 0.0, "R", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    const int n = static_cast<int>(k.c.size());
    const int nr = k.row.empty() ? 0 : 1;
    std::vector<int> beg{0}, idx;
    std::vector<double> val, lo(n, -10.0), up(n, 10.0);
    for (int j = 0; j < n; ++j) {
      if (nr) {
        idx.push_back(0);
        val.push_back(k.row[j]);
      }
      beg.push_back(static_cast<int>(idx.size()));
    }
    const double rhs[1] = {k.rhs};
    const int noIndex[1] = {0};
    const double noValue[1] = {0.0};
    ASSERT_EQ(KXloadLPData(m, nr, n, KX_MIN, 0.0, k.c.data(), rhs, "G", static_cast<int>(idx.size()), beg.data(),
                           nullptr, val.empty() ? noValue : val.data(), idx.empty() ? noIndex : idx.data(),
                           lo.data(), up.data()),
              0);
    if (!k.coneType.empty()) {
      std::vector<int> members(n), coneBeg{0, n};
      for (int j = 0; j < n; ++j) members[j] = j;
      ASSERT_EQ(KXloadConeData(m, 1, k.coneType.c_str(), coneBeg.data(), members.data()), 0);
    }
    ASSERT_EQ(mdl_init_mip_solution(m), 0);
    int heard = 0;
    ASSERT_EQ(KXsetMIPCallback(m, heard_incumbent, &heard), 0);

    // Presolve solved the model: every column fixed, nothing left to search.
    mip_drive::Drive d{};
    d.model = d.current = m;
    d.outcome = 2;
    ASSERT_EQ(pre_record_init(&d.record, 4), 1);
    d.record.nCols = n;
    d.record.nReducedCols = 0;
    for (int j = 0; j < n; ++j) ASSERT_EQ(pre_push_fix_real(&d.record, j, k.fixed[j]), 1);
    EXPECT_EQ(mip_drive::without_bnb(d), 0);

    const MipSolution *s = m->pMipSolution;
    std::vector<double> x(s->padX, s->padX + n);
    EXPECT_EQ(x, k.fixed);
    if (k.optimal) {
      EXPECT_EQ(s->nMipStatus, KX_STATUS_OPTIMAL);
      double obj = 0.0;
      for (int j = 0; j < n; ++j) obj += k.c[j] * k.fixed[j];
      EXPECT_DOUBLE_EQ(s->dMipObj, obj);
      EXPECT_EQ(heard, 1);
    } else {
      EXPECT_NE(s->nMipStatus, KX_STATUS_OPTIMAL);
      EXPECT_NE(s->nMipStatus, KX_STATUS_FEASIBLE);
      EXPECT_EQ(heard, 0);
    }
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}
