// Shared services of the branch-and-bound context: scratch areas sized by the cut
// pool, row residuals, comparators and the node distance from the incumbent.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

// Holds a loaded two-row model and a context that points at it. Only the row and column counts of
// lpdata are set, so a test that needs the matrices must build them itself.
struct Ctx {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  BnbContext ctx{};
  // x0 + 2 x1 <= 4, x0 - x1 = 1; both integer in [0, 7].
  Ctx() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const double c[] = {1, 1}, b[] = {4, 1}, a[] = {1, 1, 2, -1}, l[] = {0, 0}, u[] = {7, 7};
    const int beg[] = {0, 2, 4}, idx[] = {0, 1, 0, 1};
    EXPECT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LE", 4, beg, nullptr, a, idx, l, u), 0);
    ctx.work_model = m;
    ctx.lpdata.nCols = 2;
    ctx.lpdata.nRows = 2;
  }
  ~Ctx() {
    // The context owns just these two areas, and they stay null in tests that never grow them.
    // Other pointers the tests put into ctx refer to their own locals and must not be freed here.
    mem_free(&ctx.iwork);
    mem_free(&ctx.fwork);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

// The comparators know nothing of these local types, so the order and width of the fields are what
// they rely on: here an int, then the float key.
struct KeyRec {
  int i;
  float key;
};
struct TripleRec {
  int i, k;
  float f;
};
struct ProbeRec {
  int col;
  float score, frac;
};
struct FourthRec {
  double a, b, c, key;
};

}  // namespace

TEST(BbWork, AreasGrowOnlyWithCutsInThePool) {
  Ctx t;
  t.ctx.ipdata.nIntCols = 2;
  if (!t.m->pCutPool) t.m->pCutPool = pool_alloc();
  ASSERT_NE(t.m->pCutPool, nullptr);
  t.m->pCutPool->count = 0;
  EXPECT_EQ(prop_work_grow(&t.ctx), 0);  // empty pool: nothing changes
  EXPECT_EQ(t.ctx.iwork, nullptr);
  EXPECT_EQ(prop_work_fits(&t.ctx), 0);
  t.m->pCutPool->count = 3;
  ASSERT_EQ(prop_work_grow(&t.ctx), 0);
  // R = 5: ints max(2,2) + max(2,5) + 4 + 8 + 2*(5+0+2) = 33; doubles 15+2+4+0+2+10 = 33.
  EXPECT_EQ(t.ctx.iwork_size, 33);
  EXPECT_EQ(t.ctx.fwork_size, 33);
  // Index 32 is the last of the 33 ints, so a copy that stops short during the next growth would
  // lose it.
  t.ctx.iwork[32] = 77;
  t.m->pCutPool->count = 10;
  ASSERT_EQ(prop_work_grow(&t.ctx), 0);
  EXPECT_EQ(t.ctx.iwork[32], 77);  // contents kept
  EXPECT_EQ(t.ctx.iwork_size, 2 + 12 + 4 + 8 + 2 * (12 + 2));
  // The fit test has formulas of its own: R1 = 2 + 3 + 1 asks for 36 ints, 34 doubles.
  t.m->pCutPool->count = 3;
  // Only the recorded sizes are changed below; the buffers stay as allocated. Exactly 36 and 34
  // fit, and one less of either fails.
  const int ints = t.ctx.iwork_size, dbls = t.ctx.fwork_size;
  t.ctx.iwork_size = 36;
  t.ctx.fwork_size = 34;
  EXPECT_EQ(prop_work_fits(&t.ctx), 1);
  t.ctx.iwork_size = 35;
  EXPECT_EQ(prop_work_fits(&t.ctx), 0);
  t.ctx.iwork_size = 36;
  t.ctx.fwork_size = 33;
  EXPECT_EQ(prop_work_fits(&t.ctx), 0);
  // The recorded sizes must match the buffers again before the context is used further.
  t.ctx.iwork_size = ints;
  t.ctx.fwork_size = dbls;
  // No cuts were stored behind the counts set above, so the pool goes back to empty before the
  // model is deleted.
  t.m->pCutPool->count = 0;
}

TEST(BbWork, RowResidualsFromTheMatrixOrTheModel) {
  Ctx t;
  const double x[] = {2, 0.5};
  std::vector<double> r(2, 0.0);
  int errs = -1;
  // A residual is right-hand side minus activity, with its sign kept: 4 - (2 + 2*0.5) = 1 and 1 -
  // (2 - 0.5) = -0.5.
  prop_row_residuals(&t.ctx, x, r.data(), &errs, 0, 0);  // through the model's rows
  EXPECT_DOUBLE_EQ(r[0], 1.0);
  EXPECT_DOUBLE_EQ(r[1], -0.5);
  EXPECT_EQ(errs, 0);
  // With cut rows: the working right-hand sides count.
  std::vector<double> rhs = {5, 1}, ord;
  // Raising row 0 from 4 to 5 tells the two sources apart: 5 - 3 = 2, where the model's own value
  // would give 1.
  t.ctx.row_rhs = rhs.data();
  t.ctx.lastCutDepth = 1;
  prop_row_residuals(&t.ctx, x, r.data(), nullptr, 0, 0);
  EXPECT_DOUBLE_EQ(r[0], 2.0);
  ASSERT_EQ(prop_lpdata_build(t.m, 1, 1, &t.ctx.lpdata, 0, 0, 0, 0.0, 0, 0), 0);
  // The expected values equal those already in r, so without this reset a call that wrote nothing
  // would pass.
  r.assign(2, 0.0);
  prop_row_residuals(&t.ctx, x, r.data(), &errs, 0, 0);  // from the column matrix
  EXPECT_DOUBLE_EQ(r[0], 2.0);
  EXPECT_DOUBLE_EQ(r[1], -0.5);
  EXPECT_EQ(errs, 0);
}

TEST(BbWork, NodeDistanceFromTheIncumbent) {
  Ctx t;
  int cols[] = {0, 1}, lo[] = {5, 0}, up[] = {7, 7};
  // These bounds are wider than the integer ones: 3 and 9 both lie within [0, 10], so a distance
  // measured from them would be 0.
  double cl[] = {0, 0}, cu[] = {10, 10};
  t.ctx.ipdata.nIntCols = 2;
  t.ctx.ipdata.intCols = cols;
  t.ctx.ipdata.intLower = lo;
  t.ctx.ipdata.intUpper = up;
  t.ctx.col_lb = cl;
  t.ctx.col_ub = cu;
  t.ctx.int_tol = 1e-6;
  ASSERT_EQ(mdl_init_mip_solution(t.m), 0);
  ASSERT_NE(t.m->pMipSolution, nullptr);
  if (!t.m->pMipSolution->padX) {
    ASSERT_EQ(mem_calloc_doubles(&t.m->pMipSolution->padX, 2, MEM_HERE), 0);
  }
  double *v = t.m->pMipSolution->padX;
  v[0] = 3;
  v[1] = 7.5;
  EXPECT_EQ(prop_int_bound_excess(&t.ctx), 0);  // no incumbent yet
  // The point is already in padX, so this status alone turns the result from 0 to 2.
  t.ctx.bnb_status = 3;
  EXPECT_EQ(prop_int_bound_excess(&t.ctx), 2);  // 3 below [5, 7]; 7.5 adds 0
  v[1] = 9;
  EXPECT_EQ(prop_int_bound_excess(&t.ctx), 4);  // and 9 above [0, 7]
  // With the columns in different trees, the total of 4 drops to 2.
  int blocks[] = {1, 2};
  t.ctx.col_tree = blocks;
  t.ctx.cur_tree = 1;
  EXPECT_EQ(prop_int_bound_excess_tree(&t.ctx), 2);  // only column 1
}

TEST(BbWork, Comparators) {
  const KeyRec k1{0, 1.0f}, k2{1, 2.0f};
  EXPECT_EQ(prop_cmp_key_asc(&k1, &k2), -1);
  EXPECT_EQ(prop_cmp_f32_asc(&k2, &k1), 1);
  EXPECT_EQ(prop_cmp_f32_desc(&k1, &k2), 1);
  EXPECT_EQ(prop_cmp_key_asc(&k1, &k1), 0);
  // The larger k comes first, so 9 precedes 5; at equal k the smaller f does.
  const TripleRec t1{0, 5, 2.0f}, t2{1, 5, 1.0f}, t3{2, 9, 3.0f};
  EXPECT_EQ(prop_cmp_int_desc_f32_asc(&t1, &t3), 1);
  EXPECT_EQ(prop_cmp_int_desc_f32_asc(&t1, &t2), 1);
  EXPECT_EQ(prop_cmp_int_desc_f32_asc(&t2, &t1), -1);
  // Fractionalities straddling 0.01: the larger one first; else the larger score.
  const ProbeRec p1{0, 5.0f, 0.3f}, p2{1, 9.0f, 0.005f}, p3{2, 9.0f, 0.2f}, p4{3, 5.0f, 0.2f};
  EXPECT_EQ(prop_cmp_probe_candidates(&p1, &p2), -1);
  EXPECT_EQ(prop_cmp_probe_candidates(&p1, &p3), 1);
  EXPECT_EQ(prop_cmp_probe_candidates(&p1, &p4), -1);  // same score: larger fraction
  // The leading fields are ordered against the key, so reading any of them instead would flip the
  // sign.
  const FourthRec f1{9, 9, 9, 1.0}, f2{0, 0, 0, 2.0};
  EXPECT_EQ(prop_cmp_fourth_f64_asc(&f1, &f2), -1);
  EXPECT_EQ(prop_cmp_fourth_f64_asc(&f2, &f1), 1);
}
