// The sub-MIP solve on small hand models: the optima a top-level solve finds, the
// counters and bound passed in and out, and the caller's settings as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/mip_submip.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

int count_calls(KXmodel, void *data, double, double *) {
  ++*static_cast<int *>(data);
  return 0;
}

// One call of the sub-MIP solve with the counters, bound and outputs of a calling
// search held here (counters from 0, bound -1e30 unless set before run()).
struct SubmipCall {
  int lp = 0, br = 0, a = 0, b = 0, c = 0, optTol = -1, inPre = -1, trace = 0, aux[2] = {0, 0};
  double sim = 0, bar = 0, nlp = 0, bound = -1e30;
  int calls = 0;
  char buf[256] = {};
  int run(KXmodel m, SubMipSettings *s) {
    return mip_solve_submip(m, s, &lp, &br, &sim, &bar, &nlp, &a, &b, &c, &bound, &optTol, &inPre, &trace, aux,
                            nullptr, &calls, buf);
  }
};

struct Hand {
  const char *name;
  int sense;
  std::vector<double> c, b, l, u;
  std::vector<std::vector<double>> a;  // a[row][col]
  const char *rowTypes;
  const char *colTypes;
  double optimum;
};

// max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6, integer: 20 at (4, 0).  A knapsack of four
// binaries, max 8a + 11b + 6c + 4d, 5a + 7b + 4c + 3d <= 14: 21 at (0, 1, 1, 1).  A
// minimisation with a continuous column: min 3x + 2y + z, x + y + z >= 2.5, x - z <= 0.7,
// x, y integer in [0, 3], z in [0, 1]: y = 2, z = 0.5 gives 4.5; y = 1, z = 1, x = 1
// gives 6; so 4.5.
std::vector<Hand> hands() {
  return {
      {"two_items", KX_MAX, {5, 4}, {24, 6}, {0, 0}, {1e30, 1e30}, {{6, 4}, {1, 2}}, "LL", "II", 20.0},
      {"knapsack", KX_MAX, {8, 11, 6, 4}, {14}, {0, 0, 0, 0}, {1, 1, 1, 1}, {{5, 7, 4, 3}}, "L", "BBBB", 21.0},
      {"mixed", KX_MIN, {3, 2, 1}, {2.5, 0.7}, {0, 0, 0}, {3, 3, 1}, {{1, 1, 1}, {1, 0, -1}}, "GL", "IIC", 4.5},
  };
}

KXmodel load(KXenv env, const Hand &h) {
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  const int n = static_cast<int>(h.c.size()), rows = static_cast<int>(h.b.size());
  std::vector<int> beg(1, 0), idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < rows; ++i)
      if (h.a[i][j] != 0.0) {
        idx.push_back(i);
        val.push_back(h.a[i][j]);
      }
    beg.push_back(static_cast<int>(idx.size()));
  }
  EXPECT_EQ(KXloadLPData(m, rows, n, h.sense, 0.0, h.c.data(), h.b.data(), h.rowTypes,
                         static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(), h.l.data(),
                         h.u.data()),
            0);
  EXPECT_EQ(KXloadVarType(m, h.colTypes), 0);
  EXPECT_EQ(mdl_init_lp_solution(m), 0);
  EXPECT_EQ(mdl_init_mip_solution(m), 0);
  return m;
}

SubMipSettings settings(int mode, int presolve) {
  SubMipSettings s{};
  s.time_limit = -1.0;
  s.time_limit_orig = -1.0;
  s.incumbent_cap = 1e30;
  s.submip_mode = mode;
  s.aopt_time_limit = -2.0;
  s.gap_time_limit = -1.0;
  s.presolve_level = presolve;
  s.mip_callback = count_calls;
  return s;
}

}  // namespace

TEST(MipSubmip, HandModelsReachTheirOptimaAndKeepTheCallersSettings) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  for (const Hand &h : hands()) {
    for (int mode : {0, 2}) {
      for (int presolve : {0, 1}) {
        SCOPED_TRACE(std::string(h.name) + " mode " + std::to_string(mode) + " presolve " +
                     std::to_string(presolve));
        KXmodel m = load(env, h);
        ASSERT_NE(m, nullptr);
        // Plain branch and bound: the root's exact methods would settle these small
        // models without a relaxation, and the counters are the point here.
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
        MipOptions before;
        std::memcpy(&before, m->pMipOptions, sizeof before);
        const KXmdlAnyFn cbBefore = m->pfMIPCallback;
        SubMipSettings s = settings(mode, presolve);
        // Counters of a calling search; mode 2 continues from them.
        SubmipCall call;
        call.lp = 7;
        call.br = 3;
        call.sim = 11;
        ASSERT_EQ(call.run(m, &s), 0);
        const MipSolution *ms = m->pMipSolution;
        ASSERT_NE(ms, nullptr);
        EXPECT_EQ(ms->nMipStatus, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(ms->dMipObj, h.optimum, 1e-6);
        double obj = 0.0;
        ASSERT_EQ(KXcalcObjFunc(m, ms->padX, &obj), 0);
        EXPECT_NEAR(obj, h.optimum, 1e-6);
        EXPECT_EQ(call.inPre, 0);
        EXPECT_GE(call.lp, mode == 2 ? 7 : 1);
        if (mode == 2) {
          // The bound comes back in the internal (minimising) sense and never drops.
          const double sign = h.sense == KX_MAX ? -1.0 : 1.0;
          EXPECT_NEAR(call.bound, sign * h.optimum, 1e-6);
        }
        // The caller's settings are as before.
        EXPECT_EQ(m->pMipOptions->nHeuLevel, before.nHeuLevel);
        EXPECT_EQ(m->pMipOptions->nNodeSelRule, before.nNodeSelRule);
        EXPECT_EQ(m->pMipOptions->dAddCutPer, before.dAddCutPer);
        EXPECT_EQ(m->pMipOptions->nUseCutoffObj, before.nUseCutoffObj);
        EXPECT_EQ(m->pMipOptions->nStrongBranchLevel, before.nStrongBranchLevel);
        EXPECT_EQ(m->pMipOptions->dCutoffObj, before.dCutoffObj);
        EXPECT_EQ(m->pfMIPCallback, cbBefore);
        int n = 0, rows = 0;
        KXgetDimensions(m, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
        EXPECT_EQ(n, static_cast<int>(h.c.size()));
        EXPECT_EQ(rows, static_cast<int>(h.b.size()));
        KXdeleteModel(&m);
      }
    }
  }
  KXdeleteEnv(&env);
}

TEST(MipSubmip, CutoffThatNothingBeatsEndsWithTheIncumbentOptimal) {
  // The caller knows an incumbent of objective 20 for two_items: nothing beats it, so
  // the sub-search ends with status 1 and the incumbent's objective.
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  const Hand h = hands()[0];
  KXmodel m = load(env, h);
  MipSolution *ms = m->pMipSolution;
  ms->padX[0] = 4.0;
  ms->padX[1] = 0.0;
  ms->dMipObj = 20.0;
  ms->nMipStatus = KX_STATUS_FEASIBLE;
  SubMipSettings s = settings(0, 0);
  s.use_cutoff = 2;
  s.cutoff_value = 20.0;
  SubmipCall call;
  ASSERT_EQ(call.run(m, &s), 0);
  EXPECT_EQ(ms->nMipStatus, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(ms->dMipObj, 20.0, 1e-9);
  EXPECT_EQ(call.calls, 0);
  EXPECT_EQ(m->pMipOptions->nUseCutoffObj, 0);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

namespace {

// What the MIP information items show while a sub-search announces an incumbent.
struct Seen {
  int calls = 0, status = -1;
  double obj = 0.0;
};

// A progress callback: the last MIP status and objective it read.
int read_view(KXmodel model, int location, void *data) {
  if (location != KX_LOC_MIP) return 0;
  Seen *s = static_cast<Seen *>(data);
  s->calls += 1;
  (void)KXgetInfo(model, KX_IINFO_MIP_STATUS, &s->status);
  (void)KXgetInfo(model, KX_DINFO_MIP_OBJ, &s->obj);
  return 0;
}

}  // namespace

TEST(MipSubmip, ParentViewShowsTheCallersIncumbentDuringTheSearchOnly) {
  // The calling search holds an incumbent of 15 (worse than the optimum 20): with
  // incumbent mode 2 the information items show it while the sub-search runs, through
  // the reduced model too; afterwards the caller's record reports its own result.
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(presolve);
    KXmodel m = load(env, hands()[0]);
    SubMipSettings s = settings(2, presolve);
    Seen seen;
    ASSERT_EQ(KXsetCallback(m, read_view, &seen), 0);
    s.incumbent_mode = 2;
    s.parent_incumbent = 15.0;
    s.use_cutoff = 2;
    s.cutoff_value = 15.0;
    SubmipCall call;
    ASSERT_EQ(call.run(m, &s), 0);
    const MipSolution *ms = m->pMipSolution;
    EXPECT_EQ(ms->nMipStatus, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(ms->dMipObj, 20.0, 1e-6);
    double pointObj = 0.0;
    ASSERT_EQ(KXcalcObjFunc(m, ms->padX, &pointObj), 0);
    EXPECT_NEAR(pointObj, 20.0, 1e-6);
    ASSERT_GT(seen.calls, 0);
    EXPECT_EQ(seen.status, KX_STATUS_FEASIBLE);
    EXPECT_NEAR(seen.obj, 15.0, 1e-9);
    // The flag is back; the items report the record's own result again.
    EXPECT_EQ(ms->nSavedFlag, 0);
    int status = -1;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_MIP_STATUS, &status), 0);
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(obj, 20.0, 1e-6);
    EXPECT_EQ(m->pMipOptions->nUseCutoffObj, 0);
    KXdeleteModel(&m);
  }
  KXdeleteEnv(&env);
}

TEST(MipSubmip, IncumbentFromPresolveRoundingIsTheResultWhenTheSearchFindsNoBetter) {
  // Presolve rounding may leave the optimum in the caller's record before the search
  // starts; the search then finds nothing that beats it.  The result is that point and
  // its objective, not the parent's incumbent nor the cutoff the working record was
  // seeded with.  Each case: hand model, parent incumbent (worse than the optimum).
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  const std::vector<Hand> hs = hands();
  const double parent[] = {15.0, 18.0, 6.0};
  for (size_t i = 0; i < hs.size(); ++i) {
    const Hand &h = hs[i];
    for (int mode : {0, 2}) {
      for (int incumbentMode : {0, 2}) {
        SCOPED_TRACE(std::string(h.name) + " mode " + std::to_string(mode) + " incumbent mode " +
                     std::to_string(incumbentMode));
        KXmodel m = load(env, h);
        SubMipSettings s = settings(mode, 1);
        if (incumbentMode != 0) {
          s.incumbent_mode = incumbentMode;
          s.parent_incumbent = parent[i];
          s.use_cutoff = 2;
          s.cutoff_value = parent[i];
        }
        SubmipCall call;
        ASSERT_EQ(call.run(m, &s), 0);
        const MipSolution *ms = m->pMipSolution;
        EXPECT_EQ(ms->nMipStatus, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(ms->dMipObj, h.optimum, 1e-6);
        double obj = 0.0;
        ASSERT_EQ(KXcalcObjFunc(m, ms->padX, &obj), 0);
        EXPECT_NEAR(obj, h.optimum, 1e-6);
        // The point lies in its bounds, integral where the column is, and meets the rows.
        const int n = static_cast<int>(h.c.size());
        for (int j = 0; j < n; ++j) {
          EXPECT_GE(ms->padX[j], h.l[j] - 1e-9);
          EXPECT_LE(ms->padX[j], h.u[j] + 1e-9);
          if (h.colTypes[j] != 'C') {
            EXPECT_NEAR(ms->padX[j], std::round(ms->padX[j]), 1e-9);
          }
        }
        for (size_t r = 0; r < h.b.size(); ++r) {
          double act = 0.0;
          for (int j = 0; j < n; ++j) act += h.a[r][j] * ms->padX[j];
          if (h.rowTypes[r] == 'L') {
            EXPECT_LE(act, h.b[r] + 1e-9);
          } else {
            EXPECT_GE(act, h.b[r] - 1e-9);
          }
        }
        EXPECT_EQ(m->pMipOptions->nUseCutoffObj, 0);
        KXdeleteModel(&m);
      }
    }
  }
  KXdeleteEnv(&env);
}

namespace {

// A status no node evaluation writes: it stays while no node is evaluated.
constexpr int kHeldLastBranch = 6;

struct LastBranch {
  int branches = 0, status = 0;
};

// A sub-search that continues its caller's search (mode 2) from a record that holds a
// last-branch status: the branches it made and the status the caller's record ends with.
LastBranch last_branch_run(KXenv env, const Hand &h, int presolve) {
  LastBranch out;
  KXmodel m = load(env, h);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  MipSolution *ms = m->pMipSolution;
  ms->nLastBranchStatus = kHeldLastBranch;
  SubMipSettings s = settings(2, presolve);
  SubmipCall call;
  EXPECT_EQ(call.run(m, &s), 0);
  EXPECT_EQ(ms->nMipStatus, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(ms->dMipObj, h.optimum, 1e-6);
  out.branches = call.br;
  out.status = ms->nLastBranchStatus;
  KXdeleteModel(&m);
  return out;
}

}  // namespace

TEST(MipSubmip, LastBranchStatusPassesThroughTheReducedModel) {
  // Whether presolve hands the search a reduced model or not, the caller's record ends
  // with the status of the search's last branch, and keeps its own when the search
  // made none.
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  // Eight binaries and a column fixed at 1, max 12a + 11b + 9c + 8d + 7e + 6f + 5g + 3h + z,
  // 6a + 5b + 5c + 4d + 4e + 3f + 3g + 2h + z <= 17: 33 by enumeration; presolve removes
  // z and leaves a search that branches.
  std::vector<Hand> cases = hands();
  cases.push_back({"knapsack_fixed", KX_MAX, {12, 11, 9, 8, 7, 6, 5, 3, 1}, {17}, std::vector<double>(9, 0.0),
                   {1, 1, 1, 1, 1, 1, 1, 1, 1}, {{6, 5, 5, 4, 4, 3, 3, 2, 1}}, "L", "BBBBBBBBI", 33.0});
  cases.back().l[8] = 1.0;
  int branched = 0;
  for (const Hand &h : cases) {
    for (int presolve : {0, 766}) {
      SCOPED_TRACE(std::string(h.name) + " presolve " + std::to_string(presolve));
      const LastBranch r = last_branch_run(env, h, presolve);
      if (r.branches > 0) {
        ++branched;
        EXPECT_NE(r.status, kHeldLastBranch);
        EXPECT_GE(r.status, 1);
      } else {
        EXPECT_EQ(r.status, kHeldLastBranch);
      }
    }
  }
  // The reduced knapsack_fixed search branches.
  EXPECT_GE(branched, 2);
  KXdeleteEnv(&env);
}
