// The cut pool: sizing, adding and reading cuts, the pool-only edits, and the pool's
// rows in the working model through KXoptimize (merge, switching cuts on and off with
// the kept simplex work patched, retyping, re-bounding, deletion).
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "env/options/lp_options.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/lmatrix.h"
#include "simplex/simplex_work.h"

namespace {

// Drives the cut pool of a small two-row LP, first as plain storage that is filled, read, edited
// and deleted from, then as extra rows of the working model during solves. PoolModel holds the
// environment and model; its helpers add one cut, solve, and read the pool directly. Cuts enter
// the LP only when nCutRowsInLp is set, and they follow the model's own rows, so cut k is row 2 +
// k here. nCutPoolMergeCurrent says whether the merged rows still match the pool: while it is 1 an
// edit can be patched into the model and simplex work, and while it is 0 the next solve has to
// merge again.
struct PoolModel {
  EnvModel em;
  // Both references are bound to this object's em, so a copied PoolModel would still refer to the
  // source's environment and model.
  KXenv &env = em.env;
  KXmodel &m = em.model;
  CutPool *pool() const { return m->pCutPool; }
  // One cut over the given columns.
  int add(const std::vector<int> &cols, const std::vector<double> &vals, char sense, double rhs,
          signed char state = -1, int keepTiny = 0, int maxCuts = -1) {
    // The starts array has one entry more than there are cuts; a single cut needs 0 and its
    // length.
    const int starts[2] = {0, static_cast<int>(cols.size())};
    return pool_add_cuts(m, 1, &state, &sense, starts, vals.data(), cols.data(), &rhs, keepTiny,
                         maxCuts);
  }
  double solve(int *status) {
    // The value stays 0 unless the query writes it, so callers that expect an infeasible model
    // look at the status and ignore the result.
    double obj = 0.0;
    EXPECT_EQ(0, KXoptimize(m, KX_METHOD_AUTO, status));
    (void)KXgetObjective(m, &obj);
    return obj;
  }
  // Asks through the public query, which has to report the model's own two rows even after cuts
  // have been merged for a solve.
  int rows() {
    int r = -1;
    (void)KXgetDimensions(m, nullptr, &r, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
    return r;
  }
};

// max x + y, x + 2y <= 4, 3x + y <= 6: optimum 2.8 at (1.6, 1.2).
kxtest::DenseLp hand_lp() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {1e30, 1e30};
  lp.a = {{1, 2}, {3, 1}};
  lp.types = "LL";
  lp.b = {4, 6};
  return lp;
}

// Counts stored slots, explicit zeros included, so a cut replaced by a shorter row keeps its
// length. The begin array needs an entry past the last cut for this.
int cut_len(const CutPool *p, int k) { return p->rows->begin[k + 1] - p->rows->begin[k]; }

}  // namespace

TEST(UnitMipCutPool, SizingOfFirstAdditionAndTrim) {
  struct Case {
    int maxCuts;
    int expectCap;
  };
  // A limit of -1 leaves room for 100 more cuts, while 0 and 50 both leave room for 1100, so the
  // size of the limit does not matter here.
  for (const Case &c : {Case{-1, 3 + 100}, Case{0, 3 + 1100}, Case{50, 3 + 1100}}) {
    PoolModel pm;
    ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
    const char senses[3] = {'L', 'L', 'G'};
    const int starts[4] = {0, 2, 3, 5};
    const int idx[5] = {0, 1, 0, 0, 1};
    const double val[5] = {1, 1, 2, 1, -1};
    const double rhs[3] = {2, 3, 0};
    ASSERT_EQ(0, pool_add_cuts(pm.m, 0, nullptr, senses, starts, val, idx, rhs, 0, c.maxCuts));
    EXPECT_EQ(0, pm.pool()->capacity) << "adding no cut creates nothing";
    ASSERT_EQ(0, pool_add_cuts(pm.m, 3, nullptr, senses, starts, val, idx, rhs, 0, c.maxCuts));
    EXPECT_EQ(c.expectCap, pm.pool()->capacity);
    // The three cuts hold five entries: ten times that, plus 5000, plus 1, gives 5051.
    EXPECT_EQ(10 * 5 + 5000 + 1, pm.pool()->rows->nzCapacity);
    EXPECT_EQ(3, pm.pool()->count);
    EXPECT_EQ(0, pm.m->nCutPoolMergeCurrent);
  }
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  // Growing first makes the pool far larger than its contents, so that the trim has something to
  // give back; the ten small cuts then fit without another resize.
  ASSERT_EQ(0, pool_grow(pm.m, 5000, 100));
  for (int k = 0; k < 10; ++k) ASSERT_EQ(0, pm.add({0, 1}, {1.0, 1.0 + k}, 'L', 4));
  EXPECT_EQ(5000, pm.pool()->capacity);
  EXPECT_EQ(0, pool_trim(pm.m));
  // Trimming keeps a margin of 100 cuts and 1000 entries: 10 + 100, and 10 * 2 + 1000.
  EXPECT_EQ(110, pm.pool()->capacity);
  EXPECT_EQ(20 + 1000, pm.pool()->rows->nzCapacity);
  // The trim must carry the cuts over unchanged; cut k has coefficients 1 and 1 + k, so its
  // largest is 1 + k.
  for (int k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(1.0 + k, pool_get_max_coef(pm.m, k));
}

TEST(UnitMipCutPool, StatesTinyCoefficientsAndQueries) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  ASSERT_EQ(0, pm.add({0, 1}, {1e-11, 1.0}, 'L', 2, -1));
  ASSERT_EQ(0, pm.add({0, 1}, {1e-10, 2.0}, 'G', 1, 0));
  ASSERT_EQ(0, pm.add({0, 1}, {1e-11, 3.0}, 'E', 1, 0, 1));
  const CutPool *p = pm.pool();
  EXPECT_EQ(1, p->state[0]) << "a negative state stores the cut active";
  EXPECT_EQ(0, p->state[1]);
  EXPECT_EQ(1, cut_len(p, 0)) << "1e-11 is dropped";
  EXPECT_EQ(1, cut_len(p, 1)) << "a coefficient equal to the tolerance is dropped too";
  EXPECT_EQ(2, cut_len(p, 2)) << "keepTiny keeps it";
  // The starting values are ones that no correct answer has, so an output left unwritten is
  // noticed.
  int st = -5, nnz = -1, idx[4];
  double val[4], rhs = 0.0;
  char sense = 0;
  pool_get_cut(pm.m, 2, &st, nullptr, nullptr, &sense, &nnz, idx, val, &rhs);
  EXPECT_EQ(0, st);
  EXPECT_EQ('E', sense);
  ASSERT_EQ(2, nnz);
  EXPECT_EQ(0, idx[0]);
  EXPECT_DOUBLE_EQ(1e-11, val[0]);
  EXPECT_DOUBLE_EQ(3.0, pool_get_max_coef(pm.m, 2));
  // Index 3 is one past the last cut. These queries report no error for it but return the fixed
  // values 1.0 and 1e30.
  EXPECT_DOUBLE_EQ(1.0, pool_get_max_coef(pm.m, 3));
  EXPECT_DOUBLE_EQ(1e30, pool_get_bound_slack(pm.m, 3));
  // nnz still holds 2 from the read above, so the 0 below shows that an unknown cut resets it.
  pool_get_cut(pm.m, 7, &st, nullptr, nullptr, &sense, &nnz, idx, val, &rhs);
  EXPECT_EQ(0, nnz);
}

TEST(UnitMipCutPool, ReplaceRewriteAndCoefficientEdits) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  ASSERT_EQ(0, pm.add({0, 1}, {1.0, 1.0}, 'L', 2, 0));
  ASSERT_EQ(0, pm.add({0, 1}, {2.0, 1.0}, 'L', 3, 0));
  const CutPool *p = pm.pool();
  const int cols3[3] = {0, 1, 0};
  const double vals3[3] = {5, 5, 5};
  // This function returns 1 for a replaced cut and 0 for a refused one, unlike the error codes
  // around it. Cut 0 has two slots, so three entries are refused and the old right-hand side 2
  // stays.
  EXPECT_EQ(0, pool_replace_cut(pm.m, 0, 3, 9.0, cols3, vals3, 'G', 7)) << "row too short";
  EXPECT_DOUBLE_EQ(2.0, p->rhs[0]);
  const int cols1[1] = {1};
  const double vals1[1] = {-4.0};
  EXPECT_EQ(1, pool_replace_cut(pm.m, 0, 1, 9.0, cols1, vals1, 'G', 7));
  // The cut was added with state 0; replacing it also switches it on.
  EXPECT_EQ(1, p->state[0]);
  EXPECT_EQ('G', p->sense[0]);
  EXPECT_EQ(7, p->cutClass[0]);
  EXPECT_DOUBLE_EQ(4.0, p->maxAbsCoef[0]);
  EXPECT_EQ(1, p->rows->index[p->rows->begin[0]]);
  EXPECT_DOUBLE_EQ(0.0, p->rows->value[p->rows->begin[0] + 1]) << "the surplus entry reads zero";

  // The rewrite needs a zeroed work array with one entry per column.
  std::vector<int> marker(2, 0);
  const int newCols[2] = {1, 0};
  const double newVals[2] = {7.0, 8.0};
  EXPECT_EQ(0, pool_rewrite_cut(pm.m, 1, 'L', 5.0, 2, newCols, newVals, marker.data()));
  // The row keeps its stored column order 0, 1 although the new entries arrive as 1, 0: the 8 for
  // column 0 comes first and the 7 for column 1 second.
  EXPECT_DOUBLE_EQ(8.0, p->rows->value[p->rows->begin[1]]);
  EXPECT_DOUBLE_EQ(7.0, p->rows->value[p->rows->begin[1] + 1]);
  EXPECT_DOUBLE_EQ(8.0, p->maxAbsCoef[1]);
  const int wide[3] = {0, 1, 1};
  const int outside[2] = {0, 5};
  // Six entries, so that the outside column 5 still falls within the array.
  marker.assign(6, 0);
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE,
            pool_rewrite_cut(pm.m, 1, 'L', 5.0, 2, outside, newVals, marker.data()));
  EXPECT_EQ(KXERR_PARAMETER_OUT_OF_RANGE, pool_set_cut_coef(pm.m, 1, 4, 1.0));
  EXPECT_EQ(0, pool_set_cut_coef(pm.m, 1, 1, 0.0));
  EXPECT_EQ(1, cut_len(p, 1)) << "the last cut sheds its zero entries";
  EXPECT_DOUBLE_EQ(0.0, p->maxAbsCoef[1]);

  const int extra[2] = {1, 2};
  EXPECT_EQ(0, pool_widen_cuts(pm.m, extra));
  // Each cut grows by its own amount: cut 0 from two slots by one, cut 1 from one slot by two.
  EXPECT_EQ(3, cut_len(p, 0));
  EXPECT_EQ(3, cut_len(p, 1));
  EXPECT_EQ(0, p->rows->index[p->rows->begin[1]]);
  // The 8 dates from the first rewrite. The rejected one offered 7 for column 0, so it must have
  // failed before changing that entry.
  EXPECT_DOUBLE_EQ(8.0, p->rows->value[p->rows->begin[1]]);
  // Three entries fit now, after cut 1 was widened to three slots.
  EXPECT_EQ(1, pool_replace_cut(pm.m, 1, 3, 1.0, wide, vals3, 'L', 0));
}

TEST(UnitMipCutPool, FlagsAgesAndDeletion) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  // The right-hand side k identifies each cut after deletion has moved it. Cut 2 gets an explicit
  // zero, which the last argument but one keeps... the final 1 is keepTiny.
  for (int k = 0; k < 4; ++k) ASSERT_EQ(0, pm.add({0, 1}, {1.0 + k, k == 2 ? 0.0 : 1.0}, 'L', k, -1, 1));
  const int list[2] = {0, 2}, bits[2] = {CUT_FLAG_SKIP | CUT_FLAG_CLIQUE, CUT_FLAG_MARKED};
  pool_set_flags(pm.m, 2, list, bits);
  const int clear[2] = {CUT_FLAG_SKIP, 0};
  pool_clear_flags(pm.m, 2, list, clear);
  int got[2];
  pool_get_flags(pm.m, 2, list, got);
  EXPECT_EQ(CUT_FLAG_CLIQUE, got[0]);
  EXPECT_EQ(CUT_FLAG_MARKED, got[1]);
  // Row statuses cover the model's two rows first and then the four cuts.
  std::vector<int> rs(2 + 4, -1);
  rs[2 + 1] = 3;  // cut 1 basic
  pool_age_cuts(pm.m, rs.data());
  pool_age_cuts(pm.m, rs.data());
  // A basic cut row ages by one with each call, so two calls give 2, while the others stay at 0.
  EXPECT_EQ(2, pm.pool()->age[1]);
  EXPECT_EQ(0, pm.pool()->age[0]);

  // Deleting cuts 0 and 2 of four: the former 1 and 3 move down, zeros dropped.
  const int del[3] = {0, 2, 9};
  // Index 9 names no cut and is passed over without an error.
  ASSERT_EQ(0, pool_delete_cuts(pm.m, 3, del));
  const CutPool *p = pm.pool();
  ASSERT_EQ(2, p->count);
  EXPECT_DOUBLE_EQ(1.0, p->rhs[0]);
  EXPECT_DOUBLE_EQ(3.0, p->rhs[1]);
  // The age moves with its cut: this is the former cut 1.
  EXPECT_EQ(2, p->age[0]);
  EXPECT_EQ(2, cut_len(p, 0));
  EXPECT_EQ(2, cut_len(p, 1));
  EXPECT_DOUBLE_EQ(4.0, p->rows->value[p->rows->begin[1]]);
  EXPECT_EQ(0, pm.m->nCutPoolMergeCurrent);
}

TEST(UnitMipCutPool, MergeThenUnmergeRestoresTheModel) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  ASSERT_EQ(0, pm.add({0, 1}, {1.0, 1.0}, 'L', 2));
  ASSERT_EQ(0, pool_merge_into_model(pm.m)) << "no merge without the LP option";
  EXPECT_EQ(2, pm.m->nCons);
  pm.m->pLpOptions->nCutRowsInLp = 1;
  const int nnz = pm.m->nNonz, len0 = pm.m->panAcols[0], len1 = pm.m->panAcols[1];
  ASSERT_EQ(0, pool_merge_into_model(pm.m));
  EXPECT_EQ(3, pm.m->nCons);
  EXPECT_EQ(nnz + 2, pm.m->nNonz);
  EXPECT_EQ(1, pm.m->nCutPoolMerged);
  EXPECT_EQ('L', pm.m->pachConTypes[2]);
  // A merged cut's entries go directly behind each column's own entries, so the first slot past
  // the old length holds row 2.
  EXPECT_EQ(2, pm.m->paiArows[pm.m->paiAcols[0] + len0]);
  // Unmerging lowers the counts and column lengths but leaves the entries behind them in place,
  // which lets the next merge reuse them.
  pool_unmerge_from_model(pm.m);
  EXPECT_EQ(2, pm.m->nCons);
  EXPECT_EQ(nnz, pm.m->nNonz);
  EXPECT_EQ(len0, pm.m->panAcols[0]);
  EXPECT_EQ(len1, pm.m->panAcols[1]);
  // A second merge with nothing changed keeps the stored rows: an entry scribbled into
  // them survives it.
  const int at = pm.m->paiAcols[1] + len1;
  pm.m->padAcoef[at] = 42.0;
  ASSERT_EQ(0, pool_merge_into_model(pm.m));
  EXPECT_DOUBLE_EQ(42.0, pm.m->padAcoef[at]);
  pool_unmerge_from_model(pm.m);
  int count = 0;
  const int *rowsOut = nullptr;
  const double *valsOut = nullptr;
  ASSERT_EQ(0, pool_column_entries(pm.m, 1, &count, &rowsOut, &valsOut));
  ASSERT_EQ(1, count);
  EXPECT_EQ(2, rowsOut[0]);
}

// The hand LP with the pool merged through KXoptimize: the cut switched on and off,
// retyped and re-bounded while the simplex work is patched in place.
TEST(UnitMipCutPool, CutsSwitchedInTheWorkingModel) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  pm.m->pLpOptions->nCutRowsInLp = 1;
  int st = 0;
  EXPECT_NEAR(2.8, pm.solve(&st), 1e-9);
  ASSERT_EQ(0, pm.add({0, 1}, {1.0, 1.0}, 'L', 2));
  // The cut x + y <= 2 lies below the LP optimum 2.8 and becomes the binding row.
  EXPECT_NEAR(2.0, pm.solve(&st), 1e-9);
  EXPECT_EQ(2, pm.rows());
  // One entry more than the public row count, which leaves room for the merged cut.
  std::vector<int> rs(3);
  ASSERT_EQ(0, KXgetBasis(pm.m, nullptr, rs.data()));
  const SimplexWork *kept = pm.m->pSimplexWork;
  ASSERT_NE(nullptr, kept);

  const int cut = 0;
  ASSERT_EQ(0, pool_deactivate_cuts(pm.m, 1, &cut));
  EXPECT_EQ(kept, pm.m->pSimplexWork) << "the simplex work is patched, not released";
  EXPECT_EQ(1, pm.m->nCutPoolMergeCurrent);
  EXPECT_NEAR(2.8, pm.solve(&st), 1e-9);
  EXPECT_EQ(2, pm.rows());

  const char g = 'G', l = 'L';
  const double three = 3.0, twoHalf = 2.5;
  // Sense and right-hand side are changed while the cut is off. Once it is on it demands x + y >=
  // 3, which no point reaches because the LP allows at most 2.8.
  ASSERT_EQ(0, pool_set_senses(pm.m, 1, &cut, &g));
  ASSERT_EQ(0, pool_set_rhs(pm.m, 1, &cut, &three));
  ASSERT_EQ(0, pool_activate_cuts(pm.m, 1, &cut));
  pm.solve(&st);
  EXPECT_EQ(KX_STATUS_INFEASIBLE, st);
  EXPECT_EQ(2, pm.rows());

  const SimplexWork *w = pm.m->pSimplexWork;
  ASSERT_EQ(0, pool_set_senses(pm.m, 1, &cut, &l));
  // The infeasible solve may leave no simplex work, and the change of sense may release it, so the
  // patched matrix is read only if the same object is still there.
  if (w && pm.m->pSimplexWork == w) {
    // The slack coefficient of row 2 is stored twice, by column behind the structural entries and
    // by row under column n + 2. Both must become +1 for an 'L' row, or the two copies of the
    // matrix would disagree.
    EXPECT_DOUBLE_EQ(1.0, w->padColValue[w->nNonzStruct + 2]);
    if (w->padRowValue)
      for (int k = w->paiRowStart[2]; k < w->paiRowStart[2] + w->panRowCount[2]; ++k)
        if (w->paiRowIndex[k] == w->n + 2) {
          EXPECT_DOUBLE_EQ(1.0, w->padRowValue[k]);
        }
  }
  // The right-hand side is still 3, so the restored 'L' cut is slack and the optimum returns to
  // 2.8; 2.5 below makes it bind again.
  EXPECT_NEAR(2.8, pm.solve(&st), 1e-9);
  ASSERT_EQ(0, pool_set_rhs(pm.m, 1, &cut, &twoHalf));
  EXPECT_NEAR(2.5, pm.solve(&st), 1e-9);
  EXPECT_EQ(2, pm.rows());
  int err = 0;
  KXmodel copy = KXcopyModel(pm.m, &err);
  ASSERT_NE(nullptr, copy);
  int dims = -1;
  (void)KXgetDimensions(copy, nullptr, &dims, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr);
  EXPECT_EQ(2, dims) << "a copy holds the model's own rows only";
  KXdeleteModel(&copy);
  KXfreeCutpool(pm.m);
  // The second call finds the pool already freed and must be harmless; the model then solves
  // without the cut.
  KXfreeCutpool(pm.m);
  EXPECT_NEAR(2.8, pm.solve(&st), 1e-9);
  EXPECT_EQ(2, pm.rows());
}

TEST(UnitMipCutPool, ActivationWhileStaleReleasesSolverMemory) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  pm.m->pLpOptions->nCutRowsInLp = 1;
  // State 2 also puts the cut into the LP, as the optimum 2.0 shows, but deactivation passes over
  // it.
  ASSERT_EQ(0, pm.add({0, 1}, {1.0, 1.0}, 'L', 2, 2));
  int st = 0;
  EXPECT_NEAR(2.0, pm.solve(&st), 1e-9);
  ASSERT_NE(nullptr, pm.m->pSimplexWork);
  const int cut = 0;
  ASSERT_EQ(0, pool_deactivate_cuts(pm.m, 1, &cut)) << "state 2 is left alone";
  EXPECT_EQ(2, pm.pool()->state[0]);
  // The row is already in force, so going from state 2 to 1 leaves the simplex work in place.
  ASSERT_EQ(0, pool_activate_cuts(pm.m, 1, &cut));
  EXPECT_EQ(1, pm.pool()->state[0]);
  ASSERT_NE(nullptr, pm.m->pSimplexWork);
  // Setting the flag by hand makes the merged rows count as stale, so activation cannot patch
  // them.
  pm.m->nCutPoolMergeCurrent = 0;
  ASSERT_EQ(0, pool_activate_cuts(pm.m, 1, &cut));
  EXPECT_EQ(nullptr, pm.m->pSimplexWork) << "stale rows: the solver memory goes";
  // A right-hand side change while stale touches only the pool.
  EXPECT_NEAR(2.0, pm.solve(&st), 1e-9);
  pm.m->nCutPoolMergeCurrent = 0;
  const SimplexWork *w = pm.m->pSimplexWork;
  const double v = 1.5;
  ASSERT_EQ(0, pool_set_rhs(pm.m, 1, &cut, &v));
  EXPECT_EQ(w, pm.m->pSimplexWork);
  EXPECT_DOUBLE_EQ(1.5, pm.pool()->rhs[0]);
  EXPECT_NEAR(1.5, pm.solve(&st), 1e-9);
}

// Out-of-range entries of a right-hand side list are skipped before anything is
// patched: the rows before and after them are changed, the model and the simplex work
// agree, and the next solve sees every change.
TEST(UnitMipCutPool, SetRhsSkipsOutOfRangeEntries) {
  PoolModel pm;
  ASSERT_EQ(0, kxtest::load(pm.m, hand_lp()));
  pm.m->pLpOptions->nCutRowsInLp = 1;
  // Both cuts start slack, x + y <= 5 and x <= 5, so the first solve still gives 2.8.
  ASSERT_EQ(0, pm.add({0, 1}, {1.0, 1.0}, 'L', 5));
  ASSERT_EQ(0, pm.add({0}, {1.0}, 'L', 5));
  int st = 0;
  EXPECT_NEAR(2.8, pm.solve(&st), 1e-9);
  const int list[3] = {0, 7, 1};
  const double vals[3] = {2.0, 0.0, 0.5};
  ASSERT_EQ(0, pool_set_rhs(pm.m, 3, list, vals));
  EXPECT_DOUBLE_EQ(2.0, pm.m->padB[2]);
  EXPECT_DOUBLE_EQ(0.5, pm.m->padB[3]);
  EXPECT_NEAR(2.0, pm.solve(&st), 1e-9);
  double x[2];
  ASSERT_EQ(0, KXgetPrimalSolution(pm.m, x));
  // The objective 2.0 proves only the change to cut 0, since (1, 1) reaches it too. The bound on
  // x[0] shows that the entry after the skipped one took effect.
  EXPECT_LE(x[0], 0.5 + 1e-9);
}
