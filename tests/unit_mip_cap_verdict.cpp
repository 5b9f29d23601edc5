// The verdict on a MIP solution at the set reformulation's big-M cap, given a solution
// record by hand: unbounded, a better point past the cap, or no change, and never a
// verdict drawn from a point whose nonzero members the set does not allow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "mip/mip_cap_verdict.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;

struct VerdictCase {
  const char *name;
  std::vector<double> c, l, u;  // minimise
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  std::string rowTypes;
  std::vector<int> sos1;   // members of one SOS1 set
  std::vector<double> x;   // the solution handed to the verdict (status 1)
  int status;              // the status after it
  double obj;              // the objective after it (when not unbounded)
};

std::vector<VerdictCase> verdict_cases() {
  return {
      // x0 - x1 <= 1: x1 alone grows without limit.
      {"ray", {-1, -1}, {0, 0}, {kInf, kInf}, {{1, -1}}, {1}, "L", {0, 1}, {0, 1e8}, KX_STATUS_UNBOUNDED, 0},
      // x0 + x1 <= 3e8: x1 reaches 3e8, a point the search with the cap could not reach.
      {"past", {-1, -1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {3e8}, "L", {0, 1}, {0, 1e8}, KX_STATUS_FEASIBLE, -3e8},
      // x0 + x1 <= 1e8: the point at the cap is the optimum.
      {"at", {-1, -1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {1e8}, "L", {0, 1}, {0, 1e8}, KX_STATUS_OPTIMAL, -1e8},
      // min -x2 over SOS1 {x0..x4}, x0 + x1 >= 1.5: the optimum is 0.  The point
      // (0, 1.5, 1e8, 0, 0) has two nonzero members; the problem with both free is
      // unbounded, which says nothing about the model.
      {"two_members",
       {2, 0, -1, 0, 0},
       {0, 0, 0, 0, -3},
       {4, kInf, kInf, 2, kInf},
       {{-2, -2, 0, 0, 0}, {-3, -1, -3, 0, 0}},
       {-3, 6},
       "LL",
       {0, 1, 2, 3, 4},
       {0, 1.5, 1e8, 0, 0},
       KX_STATUS_OPTIMAL,
       -1e8},
  };
}

}  // namespace

TEST(MipCapVerdict, JudgesPointsAtTheCapByTheStructureTheyHave) {
  for (const VerdictCase &v : verdict_cases()) {
    SCOPED_TRACE(v.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    const int n = static_cast<int>(v.c.size()), rows = static_cast<int>(v.b.size());
    std::vector<int> beg, idx;
    std::vector<double> val;
    for (int j = 0; j < n; ++j) {
      beg.push_back(static_cast<int>(idx.size()));
      for (int i = 0; i < rows; ++i)
        if (v.a[static_cast<size_t>(i)][static_cast<size_t>(j)] != 0.0) {
          idx.push_back(i);
          val.push_back(v.a[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        }
    }
    beg.push_back(static_cast<int>(idx.size()));
    ASSERT_EQ(KXloadLPData(m, rows, n, KX_MIN, 0.0, v.c.data(), v.b.data(), v.rowTypes.c_str(), beg.back(),
                           beg.data(), nullptr, val.data(), idx.data(), v.l.data(), v.u.data()),
              0);
    const char type[] = {1, 0};
    const int setBeg[] = {0, static_cast<int>(v.sos1.size())};
    ASSERT_EQ(KXloadSETSData(m, 1, type, nullptr, setBeg, v.sos1.data()), 0);
    ASSERT_EQ(mdl_init_mip_solution(m), 0);
    MipSolution *s = m->pMipSolution;
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->nXLen, n);
    double obj = 0.0;
    for (int j = 0; j < n; ++j) {
      s->padX[j] = v.x[static_cast<size_t>(j)];
      obj += v.c[static_cast<size_t>(j)] * v.x[static_cast<size_t>(j)];
    }
    s->nMipStatus = KX_STATUS_OPTIMAL;
    s->dMipObj = obj;
    s->dBestBound = obj;

    EXPECT_EQ(mip_judge_capped_solution(m), 0);
    s = m->pMipSolution;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nMipStatus, v.status);
    if (v.status != KX_STATUS_UNBOUNDED) {
      EXPECT_NEAR(s->dMipObj, v.obj, 1e-9 * std::fabs(v.obj));
    }
    // The model's bounds are as loaded.
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(m->padL[j], v.l[static_cast<size_t>(j)]);
      EXPECT_EQ(m->padU[j], v.u[static_cast<size_t>(j)]);
    }
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}
