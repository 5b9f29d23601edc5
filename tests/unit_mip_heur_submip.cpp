// The nested-MIP heuristics of the tree search: the integer-bound conversion into the
// working model, the sub-MIP solve of a neighbourhood (its parameter overrides seen from
// inside the nested search, everything back afterwards, the point it offers) on p0033.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/heur/submip_run.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

// Reads p0033 and runs the root as the driver does; false when the data are missing.
bool p0033_root(MipWork &w) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) return false;
  const std::string path = std::string(root) + "/mip/p0033.mps";
  if (KXreadMPSFile(w.m, path.c_str(), 0) != 0) return false;
  EXPECT_EQ(w.setup(), 0);
  const int st = w.solve_root();
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  int err = -1;
  EXPECT_EQ(mip_root_status(w.ctx, st, 1, &err, w.buf), 1);
  EXPECT_EQ(err, 0);
  if (w.ctx->lpdata.rowMatrix.empty()) {
    EXPECT_EQ(mip_rebuild_row_matrix(w.ctx), 0);
  }
  return true;
}

// Parameters a sub-MIP overrides, read from the model.
struct Params {
  int localBranch = 0, cutTree = 0, cutTop = 0, nonImp = 0, reorder = 0, heuLevel = 0;
  double heuMin = 0, cutTime = 0;
  bool operator==(const Params &o) const {
    return localBranch == o.localBranch && cutTree == o.cutTree && cutTop == o.cutTop &&
           nonImp == o.nonImp && reorder == o.reorder && heuLevel == o.heuLevel && heuMin == o.heuMin &&
           cutTime == o.cutTime;
  }
};

Params read_params(KXmodel m) {
  Params p;
  KXgetModelIntParameter(m, KX_IPARAM_MIP_LOCALBRANCHNUM, &p.localBranch);
  KXgetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, &p.cutTree);
  KXgetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, &p.cutTop);
  KXgetModelIntParameter(m, KX_IPARAM_MIP_MAXNONIMP_CUTPASS, &p.nonImp);
  KXgetModelIntParameter(m, KX_IPARAM_MIP_TREEREORDERLEVEL, &p.reorder);
  KXgetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, &p.heuLevel);
  KXgetModelDouParameter(m, KX_DPARAM_MIP_HEUMINTIMLIM, &p.heuMin);
  KXgetModelDouParameter(m, KX_DPARAM_MIP_CUTTIMLIM, &p.cutTime);
  return p;
}

// The host's progress callback, called by the nested search: the parameters as it sees
// them.
struct Seen {
  bool called = false;
  Params p;
};
int watch(KXmodel m, int, void *data) {
  Seen *s = static_cast<Seen *>(data);
  if (!s->called) s->p = read_params(m);
  s->called = true;
  return 0;
}

struct Flags {
  int status = 0, finish = -1, optimal = -1, incomplete = -1, empty = -1, improved = 0, progress = -1;
};

void run_submip(MipWork &w, std::vector<double> &point, double minTime, double maxTime, double timeLeft,
                Flags &f) {
  std::vector<int> cuts(1024, 0);
  heu_solve_submip(w.ctx, point.data(), minTime, maxTime, timeLeft, 0, &f.status, &f.finish, &f.optimal,
                   &f.incomplete, &f.empty, &f.improved, &f.progress, nullptr, nullptr, nullptr, 0,
                   cuts.data());
}

}  // namespace

TEST(HeuIntBounds, ConversionKeepsFiniteValuesExactly) {
  struct Case {
    int v;
    bool upper;
    double want;
  };
  const Case cases[] = {{-2147483645, false, -2147483645.0}, {-2147483646, false, -1e30},
                        {-2147483647, false, -1e30},          {2147483645, true, 1e30},
                        {2147483644, true, 2147483644.0},     {0, false, 0.0},
                        {7, true, 7.0},                       {-3, false, -3.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(c.upper ? heu_int_upper_value(c.v) : heu_int_lower_value(c.v), c.want);
  }
}

// The target bounds reach the model only where they differ from the reference, with
// and without work arrays; the listed fixings change the context's bounds only.
TEST(HeuIntBounds, ResetWritesChangedColumnsAndListedFixingsStayInTheContext) {
  MipWork w;
  w.run_root(rows({{1, 1, 1}}, "L", {5}, {-1, -1, -1}, {0, 0, 0}, {4, 4, 4}), "III");
  BnbContext *ctx = w.ctx;
  const int nInt = ctx->ipdata.nIntCols;
  ASSERT_EQ(nInt, 3);
  const std::vector<int> refL(ctx->ipdata.intLower, ctx->ipdata.intLower + nInt);
  const std::vector<int> refU(ctx->ipdata.intUpper, ctx->ipdata.intUpper + nInt);
  for (int withWork = 0; withWork < 2; ++withWork) {
    SCOPED_TRACE(withWork);
    std::vector<int> tl = refL, tu = refU, idx(nInt);
    std::vector<double> val(nInt);
    tl[1] = -2147483645;
    tu[2] = 2147483645;
    heu_reset_int_bounds(ctx, refL.data(), refU.data(), tl.data(), tu.data(), withWork ? idx.data() : nullptr,
                         withWork ? val.data() : nullptr);
    std::vector<double> lb(3), ub(3);
    lb.assign(w.m->padL, w.m->padL + 3);
    ub.assign(w.m->padU, w.m->padU + 3);
    const int j1 = ctx->ipdata.intCols[1], j2 = ctx->ipdata.intCols[2], j0 = ctx->ipdata.intCols[0];
    EXPECT_EQ(lb[j1], -2147483645.0);
    EXPECT_GE(ub[j2], 1e30);
    EXPECT_EQ(lb[j0], refL[0]);
    EXPECT_EQ(ub[j0], refU[0]);
    // Back to the reference.
    heu_reset_int_bounds(ctx, tl.data(), tu.data(), refL.data(), refU.data(), withWork ? idx.data() : nullptr,
                         withWork ? val.data() : nullptr);
    lb.assign(w.m->padL, w.m->padL + 3);
    ub.assign(w.m->padU, w.m->padU + 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lb[ctx->ipdata.intCols[k]], refL[k]);
      EXPECT_EQ(ub[ctx->ipdata.intCols[k]], refU[k]);
    }
  }
  const int j0 = ctx->ipdata.intCols[0], j1 = ctx->ipdata.intCols[1];
  const int list[] = {j0, -1 - j1};
  heu_fix_listed_at_bounds(ctx, 0, list);
  EXPECT_EQ(ctx->ipdata.intLower[0], refL[0]);
  heu_fix_listed_at_bounds(ctx, 2, list);
  EXPECT_EQ(ctx->ipdata.intLower[0], refU[0]);
  EXPECT_EQ(ctx->ipdata.intUpper[0], refU[0]);
  EXPECT_EQ(ctx->ipdata.intLower[1], refL[1]);
  EXPECT_EQ(ctx->ipdata.intUpper[1], refL[1]);
  EXPECT_EQ(w.m->padL[j0], refL[0]);
  // The row activities follow the fixings: the same as a fresh recomputation.
  const std::vector<double> sums = ctx->lpdata.minResidual;
  const std::vector<int> counts = ctx->lpdata.minCount;
  recompute_activities(*ctx);
  for (int i = 0; i < ctx->lpdata.nRows; ++i) {
    EXPECT_DOUBLE_EQ(sums[i], ctx->lpdata.minResidual[i]);
    EXPECT_EQ(counts[i], ctx->lpdata.minCount[i]);
  }
}

// The overrides as the nested search sees them, and every value back afterwards (a
// negative local-branching count is refused by the setter, so 0 and 21 stand for the
// values outside 1 to 20).
TEST(HeuSubmip, OverridesHoldDuringTheNestedSearchOnly) {
  struct Case {
    int localBranch, cutTree;
    double heuMin, minTime, maxTime;
    int wantLocal, wantCutTree;
    double wantHeuMin, wantCutTime;
  };
  const Case cases[] = {
      {0, 32767, 10, 1, 100, 0, 847, 5, 0.8},
      {21, 0, 10, 1, 100, 21, 0, 5, 0.8},       {1, 0, 10, 1, 100, 5, 0, 5, 0.8},
      {20, 0, 10, 1, 100, 5, 0, 5, 0.8},        {7, 0, 60, 1, 4, 5, 0, 30, 0.3},
  };
  int observed = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.localBranch);
    MipWork w;
    if (!p0033_root(w)) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_LOCALBRANCHNUM, c.localBranch), 0);
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_CUTLEVEL_TREE, c.cutTree), 0);
    ASSERT_EQ(KXsetModelDouParameter(w.m, KX_DPARAM_MIP_HEUMINTIMLIM, c.heuMin), 0);
    ASSERT_EQ(KXsetModelDouParameter(w.m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    const Params before = read_params(w.m);
    int rowsBefore = 0;
    KXgetDimensions(w.m, nullptr, &rowsBefore, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr);
    const int poolBefore = pool_size(w.m);
    Seen seen;
    ASSERT_EQ(KXsetCallback(w.m, watch, &seen), 0);
    std::vector<double> point(static_cast<size_t>(w.ctx->lpdata.nCols));
    Flags f;
    run_submip(w, point, c.minTime, c.maxTime, 100.0, f);
    KXsetCallback(w.m, nullptr, nullptr);
    EXPECT_EQ(f.status, 0);
    if (seen.called) {
      ++observed;
      EXPECT_EQ(seen.p.localBranch, c.wantLocal);
      EXPECT_EQ(seen.p.cutTree, c.wantCutTree);
      EXPECT_EQ(seen.p.heuMin, c.wantHeuMin);
      EXPECT_NEAR(seen.p.cutTime, c.wantCutTime, 1e-12);
      EXPECT_EQ(seen.p.nonImp, 0);
    }
    EXPECT_TRUE(read_params(w.m) == before);
    int rowsAfter = 0;
    KXgetDimensions(w.m, nullptr, &rowsAfter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr);
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(pool_size(w.m), poolBefore);
    // The whole of p0033 is the neighbourhood: its optimum.
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
    EXPECT_NEAR(obj, 3089.0, 1e-6);
  }
  EXPECT_GT(observed, 0) << "the nested search never called the host";
}

// Time left 0: nothing is solved and nothing changes.
TEST(HeuSubmip, NoTimeLeftChangesNothing) {
  MipWork w;
  if (!p0033_root(w)) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  MipSolution *ms = w.m->pMipSolution;
  const int status0 = ms->nMipStatus;
  const double obj0 = ms->dMipObj;
  const Params before = read_params(w.m);
  const int poolBefore = pool_size(w.m);
  std::vector<signed char> states0(static_cast<size_t>(poolBefore) + 1), states1 = states0;
  pool_get_count(w.m, nullptr, states0.data());
  std::vector<double> point(static_cast<size_t>(w.ctx->lpdata.nCols));
  Flags f;
  f.improved = 7;  // left as the caller gave it
  run_submip(w, point, 1.0, 100.0, 0.0, f);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.finish, 0);
  EXPECT_EQ(f.optimal, 0);
  EXPECT_EQ(f.incomplete, 0);
  EXPECT_EQ(f.empty, 0);
  EXPECT_EQ(f.progress, 0);
  EXPECT_EQ(f.improved, 7);
  EXPECT_EQ(ms->nMipStatus, status0);
  EXPECT_EQ(ms->dMipObj, obj0);
  EXPECT_TRUE(read_params(w.m) == before);
  ASSERT_EQ(pool_size(w.m), poolBefore);
  pool_get_count(w.m, nullptr, states1.data());
  EXPECT_EQ(states0, states1);
}

// Every second binary fixed at an optimal point: the neighbourhood's optimum is the
// optimum, solved to the end; parameters, pool and rows as before.
TEST(HeuSubmip, HalfFixedP0033NeighbourhoodGivesTheOptimum) {
  std::vector<double> xstar;
  {
    MipWork full;
    const char *root = std::getenv("KAVOR_DATA_DIR");
    if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
    ASSERT_EQ(KXreadMPSFile(full.m, (std::string(root) + "/mip/p0033.mps").c_str(), 0), 0);
    int st = 0;
    ASSERT_EQ(KXsolveMIP(full.m, &st), 0);
    double obj = 0;
    int n = 0;
    KXgetDimensions(full.m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    xstar.assign(static_cast<size_t>(n), 0.0);
    ASSERT_EQ(KXgetMIPSolution(full.m, &obj, xstar.data()), 0);
    ASSERT_NEAR(obj, 3089.0, 1e-6);
  }
  MipWork w;
  ASSERT_TRUE(p0033_root(w));
  // Without the root's own incumbent, so that the neighbourhood's point is the offer.
  BnbContext *ctx = w.ctx;
  const Params before = read_params(w.m);
  int rowsBefore = 0;
  KXgetDimensions(w.m, nullptr, &rowsBefore, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  const int poolBefore = pool_size(w.m);
  int fixed = 0;
  for (int k = 0; k < ctx->ipdata.nIntCols; k += 2) {
    const int j = ctx->ipdata.intCols[k];
    const double v = xstar[static_cast<size_t>(j)];
    ASSERT_EQ(KXmodifyLowerBounds(w.m, 1, &j, &v), 0);
    ASSERT_EQ(KXmodifyUpperBounds(w.m, 1, &j, &v), 0);
    ++fixed;
  }
  std::vector<double> point(static_cast<size_t>(ctx->lpdata.nCols));
  std::vector<int> cuts(static_cast<size_t>(poolBefore) + 16, 0);
  Flags f;
  heu_solve_submip(ctx, point.data(), 1.0, 100.0, 100.0, fixed, &f.status, &f.finish, &f.optimal, &f.incomplete,
                   &f.empty, &f.improved, &f.progress, nullptr, nullptr, nullptr, 0, cuts.data());
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.finish, 1);
  EXPECT_EQ(f.optimal, 1);
  EXPECT_EQ(f.empty, 0);
  EXPECT_NEAR(ctx->incumbent_obj, 3089.0, 1e-6);
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3089.0, 1e-6);
  EXPECT_EQ(w.m->pMipSolution->nMipStatus, KX_STATUS_FEASIBLE);
  EXPECT_TRUE(read_params(w.m) == before);
  int rowsAfter = 0;
  KXgetDimensions(w.m, nullptr, &rowsAfter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  EXPECT_EQ(rowsAfter, rowsBefore);
  EXPECT_EQ(pool_size(w.m), poolBefore);
  // A second solve of the same neighbourhood finds a point equal to the incumbent: it
  // is not offered and the held point stays.
  f = Flags();
  heu_solve_submip(ctx, point.data(), 1.0, 100.0, 100.0, fixed, &f.status, &f.finish, &f.optimal, &f.incomplete,
                   &f.empty, &f.improved, &f.progress, nullptr, nullptr, nullptr, 0, cuts.data());
  EXPECT_EQ(f.improved, 0);
  EXPECT_EQ(w.m->pMipSolution->nMipStatus, KX_STATUS_FEASIBLE);
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3089.0, 1e-6);
}

// The work limits of a nested search bounded by iterations (limits mode 2): the base
// figure of the root's work, the iterations already spent added.  A root relaxation
// with quadratic or conic parts and no NLP iterations counts 200 times its barrier
// work; a linear one 50 times its simplex and barrier work, at least 5000.
TEST(HeuSubmip, WorkLimitsFollowTheRootRelaxationKind) {
  struct Case {
    const char *name;
    int quadTerms, cones, simplex, nlp, barrier;
    double iterLimit;
    double want;
  };
  const double spent = 10.0 + 5.0 + 2.0;
  const Case cases[] = {
      {"linear, small root", 0, 0, 30, 0, 4, -1.0, 100 * 50 + spent},
      {"linear", 0, 0, 300, 0, 20, -1.0, 320 * 50 + spent},
      {"linear, no simplex count", 0, 0, -1, 0, 4, -1.0, 100 * 50 + spent},
      {"NLP iterations", 0, 0, 30, 7, 4, -1.0, 200 * 37 + spent},
      {"quadratic", 3, 0, 30, 0, 4, -1.0, 200 * 4 + spent},
      {"conic", 0, 2, 30, 0, 4, -1.0, 200 * 4 + spent},
      {"conic, under the search's limit", 0, 2, 30, 0, 40, 1000.0, 1000.0},
  };
  MipWork w;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BnbContext ctx{};
    ctx.work_model = w.m;
    ctx.lpdata.nRows = 16;
    ctx.lpdata.nQuadTerms = c.quadTerms;
    ctx.lpdata.nCones = c.cones;
    ctx.firstSimplexIters = c.simplex;
    ctx.firstNlpIters = c.nlp;
    ctx.firstBarrierIters = c.barrier;
    ctx.sim_iters = 10.0;
    ctx.bar_iters = 5.0;
    ctx.nlp_iters = 2.0;
    ctx.iter_limit = c.iterLimit;
    ctx.iter_limit_sim = ctx.iter_limit_nlp = ctx.iter_limit_ipm = -1.0;
    ctx.branch_limit = -1;
    SubMipSettings set{};
    int parentLimit = 7;
    heu_submip_work_limits(&ctx, &set, &parentLimit);
    EXPECT_DOUBLE_EQ(set.iter_limit, c.want);
    EXPECT_EQ(set.iter_limit_sim, -1.0);
    EXPECT_EQ(parentLimit, -1);
    const MipSolution *ms = w.m->pMipSolution;
    EXPECT_EQ(set.branch_limit, (ms ? ms->nBranchCount : 0) + 2000);
  }
}
