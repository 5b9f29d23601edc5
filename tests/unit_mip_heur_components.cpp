// The sub-MIP solve of a neighbourhood on a model split into independent components
// (each solved on its own through the per-tree incumbent store, components marked
// finished, types and bounds put back), and the implied-integer retyping of the
// continuous objective columns while a nested search runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decomp/decomp.h"
#include "mip/cuts/cgraph.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

struct Flags {
  int status = 0, finish = -1, optimal = -1, incomplete = -1, empty = -1, improved = 0, progress = -1;
};

void run(MipWork &w, std::vector<double> &point, const int *lo, const int *up, int mode, Flags &f) {
  int pool = 0;
  pool_get_count(w.m, &pool, nullptr);
  std::vector<int> cuts(static_cast<size_t>(pool) + 16, 0);
  heu_solve_submip(w.ctx, point.data(), 1.0, 100.0, 100.0, 0, &f.status, &f.finish, &f.optimal,
                   &f.incomplete, &f.empty, &f.improved, &f.progress, lo, up, nullptr, mode, cuts.data());
}

std::vector<char> types_of(KXmodel m, int n) {
  std::vector<char> t(static_cast<size_t>(n) + 1, 0);
  EXPECT_EQ(KXgetVarType(m, t.data()), 0);
  t.resize(static_cast<size_t>(n));
  return t;
}

// What the host's progress callback sees of the column types during the nested search.
struct SeenTypes {
  int n = 0;
  std::vector<char> types;
};
int watch_types(KXmodel m, int, void *data) {
  SeenTypes *s = static_cast<SeenTypes *>(data);
  if (s->types.empty()) s->types = types_of(m, s->n);
  return 0;
}

}  // namespace

// Two knapsacks that share no row: max 5a1 + 4a2 + 3a3, 2a1 + 3a2 + a3 <= 3 (8 at a1, a3)
// and max 6b1 + 5b2 + 4b3, 4b1 + 3b2 + 2b3 <= 5 (9 at b2, b3).  Each component is solved
// with the other's integer columns continuous; the per-tree store combines the parts
// into the incumbent 17, and with mode 2 both components end finished.
TEST(HeuSubmipComponents, EachComponentSolvedAndModelPutBack) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  kxtest::DenseLp lp = rows({{2, 3, 1, 0, 0, 0}, {0, 0, 0, 4, 3, 2}}, "LL", {3, 5}, {5, 4, 3, 6, 5, 4},
                            {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  lp.sense = KX_MAX;
  w.run_root(lp, "BBBBBB");
  BnbContext *ctx = w.ctx;
  ASSERT_NE(ctx->bnb_status, 3);
  const int n = ctx->lpdata.nCols;
  // One search tree per component.
  const std::vector<int> label = {1, 1, 1, 2, 2, 2, 0, 0};
  const std::vector<int> colStart = {0, 3, 6};
  const std::vector<int> colList = {0, 1, 2, 3, 4, 5};
  const std::vector<char> treeOf = {1, 1};
  dec_build_tree_table(ctx, label, colStart, colList, treeOf, 2);
  ASSERT_EQ(ctx->tree_count, 2);
  const std::vector<char> types0 = types_of(w.m, n);
  const std::vector<double> lb0(w.m->padL, w.m->padL + n), ub0(w.m->padU, w.m->padU + n);
  const int nInt = ctx->ipdata.nIntCols;
  const std::vector<int> lo(ctx->ipdata.intLower, ctx->ipdata.intLower + nInt);
  const std::vector<int> up(ctx->ipdata.intUpper, ctx->ipdata.intUpper + nInt);
  std::vector<double> point(static_cast<size_t>(n), 0.0);
  Flags f;
  run(w, point, lo.data(), up.data(), 2, f);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.improved, 1);
  // The component-wise variant reports neither an optimum nor an empty neighbourhood.
  EXPECT_EQ(f.finish, 0);
  EXPECT_EQ(f.empty, 0);
  // The first component's solve closes it; the second component's part came from that
  // same solve (its columns relaxed), and a nested optimum that does not beat a part
  // already held leaves the component open.
  EXPECT_EQ(ctx->tree_type[0], 4);
  EXPECT_EQ(ctx->tree_type[1], 3);
  EXPECT_NEAR(ctx->tree_target[0], 8.0, 1e-9);
  EXPECT_NEAR(ctx->tree_target[1], 9.0, 1e-9);
  EXPECT_EQ(ctx->bnb_status, 3);
  EXPECT_NEAR(ctx->incumbent_obj, 17.0, 1e-9);
  // The record ends holding the combined incumbent, not a component's nested point.
  const MipSolution *ms = w.m->pMipSolution;
  EXPECT_EQ(ms->nMipStatus, KX_STATUS_FEASIBLE);
  EXPECT_NEAR(ms->dMipObj, 17.0, 1e-9);
  double held = 0.0;
  for (int j = 0; j < 6; ++j) held += lp.c[j] * ms->padX[j];
  EXPECT_NEAR(held, 17.0, 1e-9);
  EXPECT_EQ(types_of(w.m, n), types0);
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(w.m->padL[j], lb0[j]) << j;
    EXPECT_EQ(w.m->padU[j], ub0[j]) << j;
  }
  // Nothing better is left to find.
  Flags g;
  run(w, point, lo.data(), up.data(), 2, g);
  EXPECT_EQ(g.improved, 0);
  EXPECT_NEAR(ctx->incumbent_obj, 17.0, 1e-9);
}

// Two knapsacks, max 5a1 + 4a2 + 3a3, 3a1 + 3a2 + 3a3 <= 7 (9 at a1, a2) and max 6b1 +
// 5b2 + 4b3, 4b1 + 3b2 + 2b3 <= 5 (9 at b2, b3), with an edge a1 - a2 in the search's
// conflict graph that the rows do not imply.  A component's first solve (mode 1) runs
// without the search's graph, so it finds both component optima and the incumbent 18; a
// nested search seeded with the edge would stop at 8 + 9 = 17.
TEST(HeuSubmipComponents, FirstComponentSolveLeavesTheSearchGraphOut) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  kxtest::DenseLp lp = rows({{3, 3, 3, 0, 0, 0}, {0, 0, 0, 4, 3, 2}}, "LL", {7, 5}, {5, 4, 3, 6, 5, 4},
                            {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  lp.sense = KX_MAX;
  w.run_root(lp, "BBBBBB");
  BnbContext *ctx = w.ctx;
  ASSERT_NE(ctx->bnb_status, 3);
  const int n = ctx->lpdata.nCols;
  const std::vector<int> label = {1, 1, 1, 2, 2, 2, 0, 0};
  dec_build_tree_table(ctx, label, {0, 3, 6}, {0, 1, 2, 3, 4, 5}, {1, 1}, 2);
  ASSERT_EQ(ctx->tree_count, 2);
  cgraph_free(&ctx->conflict_graph);
  ctx->conflict_graph = cgraph_create(n, n + 10);
  ASSERT_NE(ctx->conflict_graph, nullptr);
  ASSERT_EQ(cgraph_add_edge(ctx->conflict_graph, 0, 1, 1, 0), 1);
  const int nInt = ctx->ipdata.nIntCols;
  const std::vector<int> lo(ctx->ipdata.intLower, ctx->ipdata.intLower + nInt);
  const std::vector<int> up(ctx->ipdata.intUpper, ctx->ipdata.intUpper + nInt);
  std::vector<double> point(static_cast<size_t>(n), 0.0);
  Flags f;
  run(w, point, lo.data(), up.data(), 1, f);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.improved, 1);
  EXPECT_NEAR(ctx->tree_target[0], 9.0, 1e-9);
  EXPECT_NEAR(ctx->tree_target[1], 9.0, 1e-9);
  EXPECT_EQ(ctx->bnb_status, 3);
  EXPECT_NEAR(ctx->incumbent_obj, 18.0, 1e-9);
}

// With an objective on a lattice and implied-integer continuous objective columns, the
// nested search sees them as integers; a fixed one stays continuous; all are 'C' after.
TEST(HeuSubmipComponents, ImpliedIntegerObjectiveColumnsRetypedForTheNestedSearch) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // min x + z + y, x - z = 0, x + y >= 3.5, x integer in [0, 5], z in [0, 10], y = 3.
  w.run_root(rows({{1, -1, 0}, {1, 0, 1}}, "EG", {0, 3.5}, {1, 1, 1}, {0, 0, 3}, {5, 10, 3}), "ICC");
  BnbContext *ctx = w.ctx;
  ctx->obj_step = 1.0;
  ctx->root.impliedIntCost = 1;
  ASSERT_EQ(KXsetModelDouParameter(w.m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  SeenTypes seen;
  seen.n = 3;
  ASSERT_EQ(KXsetCallback(w.m, watch_types, &seen), 0);
  std::vector<double> point(3, 0.0);
  Flags f;
  run(w, point, nullptr, nullptr, 0, f);
  KXsetCallback(w.m, nullptr, nullptr);
  EXPECT_EQ(f.status, 0);
  if (seen.types.empty()) GTEST_SKIP() << "the nested search never called the host";
  EXPECT_EQ(seen.types, (std::vector<char>{'I', 'I', 'C'}));
  EXPECT_EQ(types_of(w.m, 3), (std::vector<char>{'I', 'C', 'C'}));
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 5.0, 1e-9);
}
