// Small routines of the global optimiser: the relative difference, the print flags, the
// box pool and its search orders, integer ranges, points pulled into boxes, the point
// tests, bound clean-up and logical repair of derived models, the solution copies, the
// ownership of a lent result record and the final status of a run without incumbent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "env/options/gop_options.h"
#include "global/box_pool.h"
#include "global/gop.h"
#include "global/run_state.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "runtime/mem.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

// Owns every handle it creates: the destructor deletes the extra models and the main model before
// the environment they were created in, so a test must not delete them itself. Return codes are
// dropped here; a failed creation shows up only when the test uses the handle.
struct Env {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  Env() {
    int rc = 0;
    env = KXcreateEnv(&rc);
    model = KXcreateModel(env, &rc);
  }
  // Hands out a copy of the handle, so earlier results stay usable when a later call makes the
  // vector grow.
  KXmodel add() {
    int rc = 0;
    extra.push_back(KXcreateModel(env, &rc));
    return extra.back();
  }
  ~Env() {
    for (KXmodel &m : extra) KXdeleteModel(&m);
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  std::vector<KXmodel> extra;
};

// Builds a pool of capacity 1 holding one box whose n columns share the same bounds and point. The
// point type is passed as the address of a single int, whatever n is, and the tests read it back
// as boxpttyp[0]. The caller frees the result with gop_boxpool_free.
GopBoxPool *box_with(int n, double lo, double up, double pt, int typ = 0) {
  GopBoxPool *b = gop_boxpool_new(1, n);
  std::vector<double> l(n, lo), u(n, up), p(n, pt);
  gop_box_init(b, n, nullptr, nullptr, l.data(), u.data(), p.data(), nullptr, nullptr, &typ);
  return b;
}

}  // namespace

// Mode 0 is the plain difference: 3 - 5 = -2 even with a tolerance of 100. Mode 1 divides by the
// size of the values, (200 - 100) / 200 = 0.5, unless they lie below the tolerance: 1e-12 against
// 0 stays 1e-12, while 1e-10 sits on the tolerance and gives 1. Mode 2 divides large values only,
// so 0.5 - 0.25 stays 0.25 but -100 / 200 gives -0.5. An unknown mode such as 7 gives 0.
TEST(GopTables, RelativeDifference) {
  struct Case { int mode; double a, b, tol, want; };
  for (const Case &c : {Case{0, 3, 5, 1e-10, -2}, {0, 3, 5, 100, -2}, {1, 1e-12, 0, 1e-10, 1e-12},
                        {1, 200, 100, 1e-10, 0.5}, {2, 0.5, 0.25, 1e-10, 0.25}, {2, -200, -100, 1e-10, -0.5},
                        {1, 0, 0, 1e-10, 0}, {2, 0, 0, 1e-10, 0}, {7, 3, 5, 1e-10, 0},
                        {1, 1e-10, 0, 1e-10, 1.0}, {2, 2, 1, 1e-10, 0.5}}) {
    EXPECT_DOUBLE_EQ(gop_reldiff(c.mode, c.a, c.b, c.tol), c.want)
        << c.mode << " " << c.a << " " << c.b << " " << c.tol;
  }
}

TEST(GopTables, PrintFlags) {
  Env e;
  struct Case { int level, flags; };
  // Bit 1 brings bit 2 with it: 1 becomes 3 and 0x4001 becomes 0x4003. The reverse does not hold,
  // as level 2 stays 2.
  for (const Case &c : {Case{0, 0}, {1, 3}, {2, 2}, {0x4001, 0x4003}}) {
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, c.level), 0);
    EXPECT_EQ(gop_print_flags(e.model), c.flags) << c.level;
  }
  // In a running global solve the level is taken as it is.
  e.model->pGopOptions->flg_in_gop = 1;
  // The loop left the level at 0x4001, so it is set back to 1, the level that gave 3 outside a
  // run.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 1), 0);
  EXPECT_EQ(gop_print_flags(e.model), 1);
}

// The pool starts with room for one box and doubles when a push finds it full, hence capacities 1,
// 2, 4, 4, 8 over five pushes. box_ndx is the index of the last box, not the count.
TEST(GopBoxPool, GrowthIdsAndRemovalOrder) {
  GopBoxPool *pool = gop_boxpool_new(1, 2);
  GopBoxPool *b = box_with(2, 0, 1, 0.5);
  std::vector<int> caps;
  for (int k = 0; k < 5; ++k) {
    // The bound doubles as a label: it equals the push index, so the checks below can tell which
    // box was taken and which moved.
    b->floorval[0] = k;
    ASSERT_EQ(gop_box_push(pool, b, 0), 0);
    caps.push_back(pool->capacity);
  }
  EXPECT_EQ(caps, (std::vector<int>{1, 2, 4, 4, 8}));
  EXPECT_EQ(pool->max_depth, 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(pool->node_id[k], k + 1);
  // The middle of three goes; the other two keep their order.
  GopBoxPool *out = box_with(2, 0, 0, 0);
  // Index 2 holds bound 2. Once it is out, the box with bound 3 slides down into slot 2 and
  // box_ndx falls from 4 to 3.
  ASSERT_EQ(gop_box_pop_at(pool, out, 2), 0);
  EXPECT_EQ(out->floorval[0], 2);
  EXPECT_EQ(pool->box_ndx, 3);
  EXPECT_EQ(pool->floorval[2], 3);
  // A box pushed back unchanged gets a new id.
  ASSERT_EQ(gop_box_push(pool, out, 0), 0);
  // The box lands at index 4, where an id of index + 1 would be 5. It gets 6 because five ids were
  // already given out and a removal does not return one.
  EXPECT_EQ(pool->node_id[pool->box_ndx], 6);
  gop_boxpool_free(out);
  gop_boxpool_free(b);
  gop_boxpool_free(pool);
}

// Fills a pool in the listed order, takes one box by the rule of the mode (0 last in, 1 best, 2
// worst) and identifies it by its mark.
TEST(GopBoxPool, SearchOrders) {
  struct Entry { double floorval, infeas; };
  struct Case {
    int mode;
    std::vector<Entry> entries;
    int taken;  // index of the entry the rule takes
  };
  // Bounds 5e-11 apart count as equal. In the first tie a strict comparison would take entry 0,
  // since 5 < 5 + 5e-11; the estimates 3 and 2 decide instead and entry 1 wins. In the second, 2e5
  // and 3e5 both become 1e4, so the estimates tie as well.
  const std::vector<Case> cases = {
      {0, {{1, 0}, {9, 0}, {5, 0}}, 2},                 // depth first: the last pushed
      {1, {{5, 3}, {5 + 5e-11, 2}}, 1},                 // a tie: the smaller estimate
      {1, {{5, 2e5}, {5 + 5e-11, 3e5}}, 0},             // estimates capped at 1e4: the first
      {1, {{7, 0}, {3, 0}, {4, 0}}, 1},                 // the smallest bound
      {2, {{7, -1}, {7, 0.5}}, 0},                      // worst first, tie: smaller estimate
      {2, {{2, 0}, {8, 0}, {4, 0}}, 1},                 // the largest bound
  };
  for (const Case &c : cases) {
    GopBoxPool *pool = gop_boxpool_new(1, 1);
    GopBoxPool *b = box_with(1, 0, 1, 0);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      b->floorval[0] = c.entries[i].floorval;
      b->pt_infeas[0] = c.entries[i].infeas;
      b->objval[0] = static_cast<double>(i);  // marks the entry
      ASSERT_EQ(gop_box_push(pool, b, 0), 0);
    }
    GopBoxPool *out = box_with(1, 0, 0, 0);
    const int rc = c.mode == 0 ? gop_box_pop_lifo(pool, out)
                   : c.mode == 1 ? gop_box_pop_best(pool, out)
                                 : gop_box_pop_worst(pool, out);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->objval[0], c.taken) << "mode " << c.mode;
    // One box is gone and box_ndx is a last index, so three entries leave 1, which is size - 2.
    EXPECT_EQ(pool->box_ndx, static_cast<int>(c.entries.size()) - 2);
    gop_boxpool_free(out);
    gop_boxpool_free(b);
    gop_boxpool_free(pool);
  }
}

// The first two points differ by 0.01 in one coordinate and the third is far from both. The second
// has the lower objective by 1e-7, so it must replace the first although it was pushed later.
TEST(GopBoxPool, SolutionFilterKeepsTheBetterOfTwoClosePoints) {
  GopBoxPool *pool = gop_boxpool_new(2, 2);
  GopBoxPool *b = box_with(2, 0, 10, 0, 4);
  const double pts[3][2] = {{1.0, 2.0}, {1.01, 2.0}, {5.0, 5.0}};
  const double obj[3] = {3.0, 3.0 - 1e-7, 3.0};
  for (int k = 0; k < 3; ++k) {
    b->point[0] = pts[k][0];
    b->point[1] = pts[k][1];
    b->objval[0] = obj[k];
    b->floorval[0] = 3.0;
    ASSERT_EQ(gop_box_push(pool, b, 0), 0);
  }
  // Goes in as the number of points held and comes back as the number kept.
  int count = 3;
  ASSERT_EQ(gop_solpool_filter(pool, &count, 3.0 - 1e-7, 2, 1e-6, 0.05, 1e-10), 0);
  ASSERT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(pool->point[0], 1.01);  // the better of the two close points
  // Points are stored one after another with two columns each, so index 2 is the first coordinate
  // of the second point kept.
  EXPECT_DOUBLE_EQ(pool->point[2], 5.0);
  gop_boxpool_free(b);
  gop_boxpool_free(pool);
}

// A point 5e-11 beyond the bound is put on the bound and keeps its type. At 1e-9 beyond, it is
// replaced by the midpoint of [0, 1], and its type drops by one: 4 to 3, or 2 to 1. A point inside
// is left alone.
TEST(GopBoxPool, PointPulledIntoItsBox) {
  struct Case { double point; int typ; double want; int wantTyp; };
  for (const Case &c : {Case{1 + 5e-11, 4, 1.0, 4}, {1 + 1e-9, 4, 0.5, 3}, {-1e-9, 2, 0.5, 1},
                        {0.25, 4, 0.25, 4}}) {
    GopBoxPool *b = box_with(1, 0, 1, c.point, c.typ);
    gop_pull_point_into_box(b);
    EXPECT_DOUBLE_EQ(b->point[0], c.want) << c.point;
    EXPECT_EQ(b->boxpttyp[0], c.wantTyp) << c.point;
    gop_boxpool_free(b);
  }
}

TEST(GopRanges, InwardRoundingAndClamp) {
  struct Case { double lo, up; char type; int rc; double nlo, nup; };
  // The lower bound is rounded up and the upper one down: [-2.5, -1.2] becomes [-2, -2]. For [0.2,
  // 0.8] that would give 1 above 0, an empty range, so the result is 3 and the outputs carry the
  // bounds unrounded. Type 'C' is not rounded at all.
  for (const Case &c : {Case{0.9999995, 2.0000004, 'I', 0, 1, 2}, {-2.5, -1.2, 'I', 0, -2, -2},
                        {0.2, 0.8, 'I', 3, 0.2, 0.8}, {1.3, 1.6, 'C', 0, 1.3, 1.6},
                        {-3.0000001, -0.9999999, 'B', 0, -3, -1}}) {
    double a = 0, b = 0;
    EXPECT_EQ(gop_round_int_range(c.lo, c.up, &a, &b, c.type), c.rc) << c.lo;
    EXPECT_DOUBLE_EQ(a, c.nlo) << c.lo;
    EXPECT_DOUBLE_EQ(b, c.nup) << c.lo;
  }
  GopBoxPool *b = box_with(1, 0.2, 4.7, 4.9, 4);
  const char types[] = "I";
  // The bounds shrink from [0.2, 4.7] to [1, 4]. The point 4.9 is then outside, so it moves to the
  // middle, 2.5, taken down to the integer 2, and type 4 becomes 3.
  ASSERT_EQ(gop_box_round_int(b, types, 1), 0);
  EXPECT_EQ(b->lower[0], 1);
  EXPECT_EQ(b->upper[0], 4);
  EXPECT_EQ(b->point[0], 2);
  EXPECT_EQ(b->boxpttyp[0], 3);
  // Only 5e-11 above the new upper bound 4, so this point settles on 4 and keeps type 4, unlike
  // the 4.9 before.
  b->point[0] = 4.00000000005;
  b->boxpttyp[0] = 4;
  ASSERT_EQ(gop_box_round_int(b, types, 1), 0);
  EXPECT_EQ(b->point[0], 4);
  EXPECT_EQ(b->boxpttyp[0], 4);
  gop_boxpool_free(b);
  double lo = 0, up = 0;
  gop_clamp_infinite(-2e30, 5e30, &lo, &up);
  EXPECT_EQ(lo, -1e30);
  EXPECT_EQ(up, 5e30);
  gop_clamp_infinite(3, 2e30, &lo, &up);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(up, 1e30);
  const double a1[] = {2}, b1[] = {1}, a2[] = {1e-12}, b2[] = {0};
  // With a single element the result matches mode 1 of gop_reldiff: (2 - 1) / 2 = 0.5, and the
  // tiny pair keeps its plain difference 1e-12.
  EXPECT_DOUBLE_EQ(gop_rms_reldiff(1, a1, b1), 0.5);
  EXPECT_DOUBLE_EQ(gop_rms_reldiff(1, a2, b2), 1e-12);
}

TEST(GopPointTests, IntegralityOfAPoint) {
  // One integer and one binary column, a row x0 x1 <= 10 (nonlinear, so that the
  // instruction list is kept).
  struct Case { double x0, x1; int want; };
  // Deviations of 1e-11 and 5e-11 still count as integral, even where 1 + 5e-11 passes the binary
  // column's upper bound. -2.9 fails as fractional, and 2 fails although it is an integer, because
  // the binary column ends at 1.
  for (const Case &c : {Case{-3, 0, 1}, {-3 + 1e-11, 1 + 5e-11, 1}, {-2.9, 0, 0}, {-3, 2, 0}}) {
    Env e;
    InstModel im;
    im.nVars = 2;
    im.numbers = {10.0};
    im.objective.var(0).var(1).op(EP_PLUS);
    im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).num(0).op(EP_MINUS));
    im.rowTypes = "L";
    im.varTypes = "IB";
    im.lower = {-5, 0};
    im.upper = {5, 1};
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(im.load(e.model), 0);
    // The solution record has to exist before the point can be written into its padX.
    ASSERT_EQ(mdl_init_mip_solution(e.model), 0);
    e.model->pMipSolution->padX[0] = c.x0;
    e.model->pMipSolution->padX[1] = c.x1;
    EXPECT_EQ(gop_check_int_point(e.model, 1), c.want) << c.x0 << " " << c.x1;
  }
}

// Both values are close to 1, so the gaps are about 6e-7 and 4e-7 and the limit must lie between
// them. The test leaves the tolerance itself at the model's setting.
TEST(GopPointTests, GapExceedsHalfTheTolerance) {
  Env e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_OPTCHKMD, 0), 0);
  EXPECT_EQ(gop_gap_exceeds(e.model, 1.0000006, 1.0), 1);
  EXPECT_EQ(gop_gap_exceeds(e.model, 1.0000004, 1.0), 0);
}

// Columns 1 and 2 share the lower bound -1e25 but end differently: with the upper bound 1e25 it
// becomes -1e30, while under the negative upper bound -1e15 it stays as loaded.
TEST(GopDerivedSupport, HugeBoundsBecomeInfinite) {
  Env e;
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  lp.l = {0, -1e25, -1e25};
  lp.u = {1e25, 1e25, -1e15};
  lp.b = {1};
  lp.types = "L";
  lp.a = {{1, 1, 1}};
  ASSERT_EQ(kxtest::load(e.model, lp), 0);
  ASSERT_EQ(gop_reset_huge_bounds(e.model), 0);
  EXPECT_EQ(e.model->padL[0], 0);
  EXPECT_EQ(e.model->padU[0], 1e30);
  EXPECT_EQ(e.model->padL[1], -1e30);
  EXPECT_EQ(e.model->padU[1], 1e30);
  EXPECT_EQ(e.model->padL[2], -1e25);
  EXPECT_EQ(e.model->padU[2], -1e15);
}

TEST(GopDerivedSupport, LogicalRowRepair) {
  // The atomic model's row beyond the operation model's rows: (x <= 3) - y = 0.
  struct Case { double y, x, want; };
  // With y = 1 the condition must hold, so x = 3.5 comes down to 3. With y = 0 it must fail, so x
  // = 2 is lifted just past 3. A point that already agrees is kept, and so is one whose y = 0.5 is
  // neither true nor false.
  for (const Case &c : {Case{1, 3.5, 3}, {0, 2, 3 + 3e-6}, {1, 2, 2}, {0.5, 2, 2}}) {
    Env e;
    KXmodel om = e.add();
    InstModel oim;
    oim.nVars = 2;
    oim.numbers = {10.0};
    oim.objective.var(0);
    oim.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
    oim.rowTypes = "L";
    oim.lower = {-10, 0};
    oim.upper = {10, 1};
    ASSERT_EQ(oim.load(om), 0);
    InstModel aim = oim;
    // num() takes an index into this list, so 10 must stay at 0 for the row copied from the
    // operation model, and the new row's 3 goes to index 1.
    aim.numbers = {10.0, 3.0};
    aim.rows.push_back(Code().var(0).num(1).op(EP_LTOREQ).var(1).op(EP_MINUS));
    aim.rowTypes = "LE";
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(aim.load(e.model), 0);
    ASSERT_EQ(e.model->pInstructList->pRows->nFuncs, 2);
    // Column 0 is x and column 1 is y, the reverse of the order in Case.
    std::vector<double> x = {c.x, c.y};
    ASSERT_EQ(gop_adjust_logical_sol(om, e.model, x.data()), 0);
    EXPECT_NEAR(x[0], c.want, 1e-12) << c.y << " " << c.x;
  }
}

TEST(GopSolutionCopies, StatusesAndClippedCopies) {
  Env e;
  kxtest::DenseLp lp;
  lp.c.assign(10, 1.0);
  lp.l.assign(10, 0.0);
  lp.u.assign(10, 1.0);
  lp.b = {1};
  lp.types = "L";
  lp.a = {std::vector<double>(10, 1.0)};
  ASSERT_EQ(kxtest::load(e.model, lp), 0);
  ASSERT_EQ(mdl_init_lp_solution(e.model), 0);
  LpNlpSolution *s = e.model->pSolution;
  // Values j + 1 are all different and nonzero, so a shifted or missing copy shows.
  for (int j = 0; j < 10; ++j) s->padX[j] = j + 1;
  s->dPobj = 4.5;
  // Zeroed, so padX starts null. Both passes of the loop fill the same record, and its array is
  // released once afterwards.
  MipSolution mip{};
  for (const int st : {2, 3}) {
    s->nModelStatus = st;
    ASSERT_EQ(gop_lpsol_to_mipsol(s, &mip, 10, 10), 0);
    EXPECT_EQ(mip.nMipStatus, st == 2 ? 1 : 3);
    EXPECT_EQ(mip.dMipObj, 4.5);
  }
  mem_free(&mip.padX);
  // Ten columns into seven.
  KXmodel small = e.add();
  lp.c.resize(7);
  lp.l.resize(7);
  lp.u.resize(7);
  lp.a[0].resize(7);
  ASSERT_EQ(kxtest::load(small, lp), 0);
  ASSERT_EQ(mdl_init_lp_solution(small), 0);
  s->nBasisStatus = KX_STATUS_LOADED;
  // Source length 10, target length 7: the first seven values arrive, and the basis status follows
  // the source both here and in the second copy.
  ASSERT_EQ(gop_copy_lpsol(s, &small->pSolution, 10, 7, 1, 1), 0);
  for (int j = 0; j < 7; ++j) EXPECT_EQ(small->pSolution->padX[j], j + 1);
  EXPECT_EQ(small->pSolution->nBasisStatus, KX_STATUS_LOADED);
  // A source without a basis (an interior-point end) gives none.
  s->nBasisStatus = KX_STATUS_UNLOADED;
  ASSERT_EQ(gop_copy_lpsol(s, &small->pSolution, 10, 7, 1, 1), 0);
  EXPECT_EQ(small->pSolution->nBasisStatus, KX_STATUS_UNLOADED);
  // The GopSolution keeps its sub-solve counts when it is filled from an LP record.
  GopSolution g{};
  g.dLpCount = 7;
  g.dMipBranch = 3;
  ASSERT_EQ(gop_lpsol_to_gopsol(s, &g, 10), 0);
  EXPECT_EQ(g.dLpCount, 7);
  EXPECT_EQ(g.dMipBranch, 3);
  EXPECT_EQ(g.dObj, 4.5);
  EXPECT_EQ(g.padX[9], 10);
  mem_free(&g.padX);
}

TEST(GopSubsolve, LentRecordGoesBackToItsOwner) {
  // The lender's own record stays its own; the record lent is the root model's and
  // comes back to it; the sub-model owns none afterwards.
  Env e;
  KXmodel top = e.model, lender = e.add(), sub = e.add();
  ASSERT_EQ(mdl_alloc_gop_solution(top), 0);
  ASSERT_EQ(mdl_alloc_gop_solution(lender), 0);
  ASSERT_EQ(mdl_alloc_gop_solution(sub), 0);
  GopSolution *topRec = top->pGopSolution, *lenderRec = lender->pGopSolution;
  // This link makes the top model, not the lender, the source of the record that is lent.
  lender->gop_top_model = top;
  kxtest::DenseLp lp;
  lp.c = {-1, -1};
  lp.l = {0, 0};
  lp.u = {3, 3};
  lp.b = {4};
  lp.types = "L";
  lp.a = {{1, 1}};
  ASSERT_EQ(kxtest::load(sub, lp), 0);
  const char types[] = "II";
  ASSERT_EQ(KXloadVarType(sub, types), 0);
  int status = 0;
  ASSERT_EQ(gopsub_kxsolvemip(sub, &status, lender), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_EQ(top->pGopSolution, topRec);
  EXPECT_EQ(lender->pGopSolution, lenderRec);
  EXPECT_EQ(sub->pGopSolution, nullptr);
  // The sub-model enters this second solve without a record of its own, since the first one left
  // it null, and must end the same way.
  ASSERT_EQ(gopsub_kxoptimize(sub, 0, &status, lender), 0);
  EXPECT_EQ(top->pGopSolution, topRec);
  EXPECT_EQ(sub->pGopSolution, nullptr);
}

TEST(GopTermination, LocalPointWithoutProofKeepsItsStatus) {
  // A run that ends normally without incumbent boxes, after its local solve left a
  // point of status 1, reports a local optimum, not a global one.
  for (const int local : {1, 5, 8}) {
    // The run record is filled by hand in place of a search. Statuses 5 and 8 must pass through
    // unchanged; only 1 is translated.
    Env e;
    InstModel im;
    im.nVars = 1;
    im.objective.var(0).var(0).op(EP_MULTIPLY);
    im.lower = {-1};
    im.upper = {1};
    ASSERT_EQ(im.load(e.model), 0);
    ASSERT_EQ(mdl_alloc_gop_solution(e.model), 0);
    GopRun r;
    r.Imodel = e.model;
    r.logModel = e.model;
    r.glob_status = local;
    r.glob_objval = 0.0;
    r.start_wall = tim_now();
    r.start_clock = tim_clock_now();
    // Set here because no run was started; gop_terminate has to clear it again, or later calls
    // would take the model for one still being solved.
    e.model->pGopOptions->flg_in_gop = 1;
    EXPECT_EQ(gop_terminate(r), 0);
    EXPECT_EQ(e.model->pGopSolution->nGopStatus, local == 1 ? KX_STATUS_LOCAL_OPTIMAL : local);
    EXPECT_EQ(e.model->pGopOptions->flg_in_gop, 0);
  }
}

TEST(GopSolveNested, SilentInsideARunningSolve) {
  Env e;
  std::string log;
  // The lambda captures nothing, so it converts to a plain function pointer; the string reaches it
  // through the user data argument.
  ASSERT_EQ(KXsetModelLogfunc(e.model, [](KXmodel, const char *line, void *d) {
              static_cast<std::string *>(d)->append(line);
            }, &log), 0);
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0};
  im.objective.var(0).num(0).op(EP_MINUS).op(EP_SQR).var(1).op(EP_SIN).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {-2, -2};
  im.upper = {2, 2};
  ASSERT_EQ(im.load(e.model), 0);
  // Marks the model as already inside a global solve before KXsolveGOP is called. The return code
  // is ignored, since the test is about silence and about a result record being there.
  e.model->pGopOptions->flg_in_gop = 1;
  (void)KXsolveGOP(e.model, nullptr);
  EXPECT_EQ(log, "");
  EXPECT_NE(e.model->pGopSolution, nullptr);
}

TEST(GopReoptBoxes, IntegerBoxLoadedIntoAModel) {
  // One integer column of a nonlinear model; the box is rounded and its point moved.
  struct Case { double lo, up, pt; int typ; double wlo, wup, wpt; int wtyp; };
  // [0.3, 0.7] holds no integer, so the load still succeeds and leaves bounds and point as they
  // were. In [2, 9] the point 11 moves to the middle, 5.5, taken down to 5, with type 4 becoming
  // 3. From type 2, the point 11 ends at 3 in [2, 3] with type 1.
  for (const Case &c : {Case{0.3, 0.7, 0.5, 4, 0.3, 0.7, 0.5, 4}, Case{0.9999995, 3.2, 2, 4, 1, 3, 2, 4},
                        Case{2, 9, 11, 4, 2, 9, 5, 3}, Case{2, 3, 11, 2, 2, 3, 3, 1}}) {
    Env e;
    InstModel im;
    im.nVars = 2;
    im.objective.var(0).var(1).op(EP_MULTIPLY);
    im.varTypes = "IC";
    im.lower = {-20, -1};
    im.upper = {20, 1};
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(im.load(e.model), 0);
    ASSERT_NE(e.model->pInstructList, nullptr);
    GopBoxPool *b = gop_boxpool_new(1, 2);
    // The second column repeats its loaded bounds with the point at 0, so the first column alone
    // tells the cases apart.
    const double lo[2] = {c.lo, -1}, up[2] = {c.up, 1}, pt[2] = {c.pt, 0};
    gop_box_init(b, 2, nullptr, nullptr, lo, up, pt, nullptr, nullptr, &c.typ);
    ASSERT_EQ(gop_load_box(e.model, b, nullptr, -1, 1), 0);
    EXPECT_DOUBLE_EQ(b->lower[0], c.wlo) << c.lo;
    EXPECT_DOUBLE_EQ(b->upper[0], c.wup) << c.lo;
    EXPECT_DOUBLE_EQ(b->point[0], c.wpt) << c.lo;
    EXPECT_EQ(b->boxpttyp[0], c.wtyp) << c.lo;
    // The rounded bounds must reach the model as well as the box, so that both describe the same
    // region.
    EXPECT_DOUBLE_EQ(e.model->padL[0], c.wlo);
    EXPECT_DOUBLE_EQ(e.model->padU[0], c.wup);
    gop_boxpool_free(b);
  }
}
