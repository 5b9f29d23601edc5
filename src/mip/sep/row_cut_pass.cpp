// The row cut pass: the path-flow separator first when the mask asks for it, then the
// rows of the round's row order.  A row goes to the ONEBIN and flow cover separators,
// and (with mask bit 64 or 0x100) to the per-row dispatcher after a knapsack
// substitution and after a single-node-flow rewriting; the dispatcher's best cut is
// added at once and the row marked as used.  Variable-bound rows (class 12) are combined
// with two tight partner rows into a flow row.
#include "mip/sep/row_cut_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gub.h"
#include "mip/sep/row_sep.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"
#include "runtime/callback.h"

namespace {

// Maps a cut's tag to its index in CutStats::count. GMRY is compared on its first four characters,
// so a longer tag with that start counts too; the others must match exactly. An unknown tag gives
// -1, which the caller must not use as an index.
int stat_of_tag(const char *tag) {
  if (std::strncmp(tag, "GMRY", 4) == 0) return 8;
  static const struct {
    const char *tag;
    int idx;
  } kMap[] = {{"LIFT", 3}, {"FLOW", 4}, {"FLOS", 5}, {"FLOP", 6}, {"MIGC", 9},
              {"GCDC", 10}, {"LATC", 15}, {"COFR", 16}, {"COV", 17}};
  for (const auto &e : kMap)
    if (std::strcmp(tag, e.tag) == 0) return e.idx;
  return -1;
}

// The arguments of one pass, shared by the main loop and the variable-bound combination. count,
// cutLimit and baseCount stay pointers to the caller's values, so a cut added by one separator is
// seen by the next.
struct RowPass {
  BnbContext *ctx;
  CutWorkspace *work;
  const double *x;
  int *count;
  int *cutLimit;
  int *baseCount;
  int mask;
  double vmin;
  CutStats *stats;
  CutCandidate *cand;
  int *error;
  int n, m;
  bool block;

  // The limit that *count is compared with, e.g. *cutLimit 500 and *baseCount 120 leave 380. It is
  // computed afresh at each use.
  int limit() const { return *cutLimit - *baseCount; }
  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    // Columns beyond the map's capacity count as not integer, which keeps the lookup within the
    // array.
    return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  }
  bool implied(int j) const { return (ctx->lpdata.colFlags[j] & 8u) != 0; }
  bool fixed(int j) const { return work->lb[j] == work->ub[j]; }
  bool binary(int j) const {
    return (integer(j) || implied(j)) && work->lb[j] == 0.0 && work->ub[j] == 1.0;
  }
  // col_tree holds tree numbers one higher than cur_tree. The order of the test matters: col_tree
  // may be null when block is false.
  bool outside_block(int j) const { return block && ctx->col_tree[j] != ctx->cur_tree + 1; }
  // The call only borrows cols and coefs, so both must outlive it, and it takes the cut limit as
  // it is now. Members not named here are zero or null from the value initialisation.
  SepCall call(int row, int len, const int *cols, const double *coefs, double rhs, int dir, double tol, int mask2) const {
    SepCall c{};
    c.row = row, c.len = len, c.cols = cols, c.coefs = coefs, c.rhs = rhs, c.direction = dir;
    c.x = x, c.count = count, c.limit = limit(), c.tol = tol, c.mask = mask2, c.mode = 0;
    c.work = work, c.cand = cand, c.stats = stats, c.error = error;
    return c;
  }
};

// The variable-bound combination of a class-12 row: its binary and its other column are
// each replaced through a tight partner row, and the combined row goes to the flow
// cover separator.  false when the cut limit ends the pass.
bool vb_combination(RowPass &P, int r) {
  BnbContext *ctx = P.ctx;
  const BbLpData &lp = ctx->lpdata;
  const int sense = lp.rowSense[r];
  if (sense == BB_SENSE_E) return true;
  // Multiplying by sigma turns a >= row into a <= row, so the rest handles one sense only.
  const double sigma = sense == BB_SENSE_G ? -1.0 : 1.0;
  int y = -1, xc = -1, free = 0;
  double b = 0.0, c = 0.0;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int j = e.index;
    if (P.outside_block(j)) return true;
    if (P.fixed(j) || e.value == 0.0) continue;
    ++free;
    // The first free binary becomes y and every other free column goes to xc. With two binaries
    // the second one is xc; a third free column overwrites xc, but then free is 3 and the row is
    // rejected below.
    if (y < 0 && P.integer(j) && P.work->lb[j] == 0.0 && P.work->ub[j] == 1.0) y = j, b = e.value;
    else xc = j, c = e.value;
  }
  if (free != 2 || y < 0 || xc < 0) return true;
  const double act = sigma * (b * P.x[y] + c * P.x[xc]);
  // Only a row that is tight at x is worth combining, as any slack in it would weaken the result.
  if (!(sigma * P.work->rhs[r] - act < ctx->feas_tol)) return true;
  const double *slacks = ctx->node_lp.slacks;
  // Finds the shortest tight row through which col can be eliminated, and returns its index and
  // its coefficient of col, or -1. Unusable are row r, the excluded row, used rows and other
  // class-12 rows.
  auto partner = [&](int col, double coef, int exclude) {
    int best = -1, bestLen = 50;
    double bestA = 0.0;
    auto consider = [&](int r1, double a) {
      if (r1 == r || r1 == exclude || P.work->rowUsed[r1] || lp.rowClass[r1] == 12 || a == 0.0) return;
      const int s1 = lp.rowSense[r1];
      if (s1 == BB_SENSE_N) return;
      const int len = lp.termCount.size() > static_cast<size_t>(r1) ? lp.termCount[r1]
                                                                    : static_cast<int>(lp.rowMatrix[r1].size());
      // bestLen starts at 50, so a partner has at most 49 entries. The strict comparison keeps the
      // first of several equally short rows.
      if (len >= bestLen) return;
      if (!slacks || !(std::fabs(slacks[r1]) < 10.0 * ctx->feas_tol)) return;
      // The partner is later subtracted with the factor sigma * coef / a, which must have the sign
      // opposite to s1 for the sum to stay a valid <= row. With sigma * coef = 2, a = -4 and s1 =
      // 1 the factor is -0.5, so half the partner is added. An equality may be used with either
      // sign.
      if (s1 != BB_SENSE_E && !(s1 * sigma * coef * a < 0.0)) return;
      best = r1, bestLen = len, bestA = a;
    };
    if (lp.colMatrixReady && col < static_cast<int>(lp.colMatrix.size())) {
      for (const BbEntry &e : lp.colMatrix[col])
        if (e.index >= 0 && e.index < lp.nRows) consider(e.index, e.value);
    } else {
      // Without the column-wise copy the entries come from the working model's own column arrays;
      // rows from nRows on are left out because the row data read in consider is indexed by model
      // rows.
      const KXmodel w = ctx->work_model;
      for (int q = w->paiAcols[col]; q < w->paiAcols[col] + w->panAcols[col]; ++q)
        if (w->paiArows[q] >= 0 && w->paiArows[q] < lp.nRows) consider(w->paiArows[q], w->padAcoef[q]);
    }
    return std::make_pair(best, bestA);
  };
  const auto p1 = partner(y, b, -1);
  if (p1.first < 0) return true;
  // Excluding the first partner makes the two eliminations use different rows.
  const auto p2 = partner(xc, c, p1.first);
  if (p2.first < 0 || p2.first == p1.first) return true;
  const int r1 = p1.first, r2 = p2.first;
  // The factors that cancel y and xc: b = 3 in the row and -6 in its partner give f1 = -0.5 for
  // sigma 1, and 3 - (-0.5)(-6) = 0. The right-hand side must be combined with the same factors.
  const double f1 = sigma * b / p1.second, f2 = sigma * c / p2.second;
  double rhs = sigma * P.work->rhs[r] - f1 * P.work->rhs[r1] - f2 * P.work->rhs[r2];
  std::vector<int> cols;
  std::vector<double> vals;
  const auto &A = lp.rowMatrix[r1], &B = lp.rowMatrix[r2];
  size_t i = 0, k = 0;
  // Merges both partners by column index, which relies on each row being sorted by ascending
  // index. An exhausted row reports the largest int, so the other one supplies the minimum.
  while (i < A.size() || k < B.size()) {
    const int ja = i < A.size() ? A[i].index : 2147483647, jb = k < B.size() ? B[k].index : 2147483647;
    const int j = std::min(ja, jb);
    double v = 0.0;
    bool fromA = false;
    if (ja == j) {
      // Only y is dropped from the first partner and only xc from the second, since these are the
      // entries that row r cancels. If xc also occurs in the first partner, it stays in the
      // combined row with that coefficient.
      if (j != y && !P.fixed(j)) v -= f1 * A[i].value, fromA = true;
      ++i;
    }
    if (jb == j) {
      if (j != xc && !P.fixed(j)) v -= f2 * B[k].value;
      ++k;
    }
    if (v == 0.0 || (fromA && std::fabs(v) <= ctx->zero_tol)) continue;
    cols.push_back(j);
    vals.push_back(v);
  }
  // The one place that returns false: there is no room for another cut, so the caller ends its
  // loop over the rows.
  if (P.limit() - *P.count < 1) return false;
  // A single coefficient outside 1e-5 to 1e8 gives up the whole combination, as a cut from such a
  // row would be numerically unreliable.
  for (double v : vals)
    if (!(std::fabs(v) >= 1e-5 && std::fabs(v) <= 1e8)) return true;
  SepCall fc = P.call(-1, static_cast<int>(cols.size()), cols.data(), vals.data(), rhs, 1, P.vmin, P.mask);
  // Marking both partners keeps them from serving again in later combinations and from being
  // visited by the main loop. The row number -1 in the call says that the combined row is no row
  // of the model.
  if (flow_basis_flow_cuts(ctx, &fc)) P.work->rowUsed[r1] = P.work->rowUsed[r2] = 1;
  return true;
}

}  // namespace

// The return value speaks of the path-flow separator alone; cuts from the rows show up only in
// *count.
int tab_row_cut_pass(BnbContext *ctx, int p, int q, int *count, int *cutLimit, int *baseCount, int mask, int K1,
                     int K2, double minViolation, CutStats *stats, double *coefBuf, int *indexBuf, const double *x,
                     CutWorkspace *work, int *saveI, double *saveD, int end, CutCandidate *cand, int *error,
                     int secondFlowCheck) {
  const BbLpData &lp = ctx->lpdata;
  // The initialisers follow the member order of RowPass. The last one, block, confines the pass to
  // the current tree's columns and is true only when trees exist and one is selected.
  RowPass P{ctx, work, x, count, cutLimit, baseCount, mask, minViolation, stats, cand, error, lp.nCols, lp.nRows,
            ctx->tree_count > 0 && ctx->col_tree && ctx->cur_tree >= 0};
  const int n = P.n, m = P.m;
  int result = 0;
  if (mask & 4) {
    SepCall pc = P.call(-1, 0, nullptr, nullptr, 0.0, 1, minViolation, mask);
    const int r = flow_path_flow_cuts(ctx, &pc, std::min(p, q), end);
    result = r > 0 ? 1 : 0;
    if (*error) return 0;
    // A result of -1 ends the pass before any row is looked at.
    if (r == -1) return result;
  }
  if (p >= end || !work->rowOrder || !work->rowUsed) return result;
  // Flow cuts may fall a little short of the required violation, and ONEBIN cuts need at most
  // 0.01: minViolation 0.02 gives 0.018 and 0.01.
  const double vFlow = 0.9 * minViolation, vOne = std::fmin(minViolation, 0.01);
  TabRowBuffers tb(n + 1);
  // Callers without row buffers of their own get rows of up to n entries here.
  std::vector<double> ownD;
  std::vector<int> ownI;
  // One missing buffer is enough to replace all four, so that K1 and K2 describe them all. Each
  // vector is split into two halves of n + 1 entries, the row and its saved copy, and lives until
  // the function returns.
  if (!coefBuf || !indexBuf || !saveD || !saveI) {
    ownD.assign(2 * static_cast<size_t>(n) + 2, 0.0);
    ownI.assign(2 * static_cast<size_t>(n) + 2, 0);
    coefBuf = ownD.data(), saveD = coefBuf + n + 1;
    indexBuf = ownI.data(), saveI = indexBuf + n + 1;
    K1 = K2 = n + 1;
  }
  double *xm = const_cast<double *>(x);
  const double *duals = ctx->node_lp.duals;
  int examined = 0;
  for (int pos = p; pos < end; ++pos) {
    const int r = work->rowOrder[pos];
    if (r < 0 || r >= m || work->rowUsed[r]) continue;
    ++examined;
    // The first poll comes at the 200th examined row, since 100 is not above 100, and then at
    // every hundredth. Rows skipped before the count do not bring a poll closer.
    if (examined > 100 && examined % 100 == 0) {
      const int cb = env_callback_dispatch(ctx->work_model, ctx->start_stamp,
                                           ctx->has_time_limit ? ctx->time_limit : -1.0, KX_LOC_MIP, 0);
      // A positive answer is reported as the time limit, a negative one as an interrupt. The pass
      // then returns 0 even if the path-flow separator had reported cuts.
      if (cb != 0) {
        *error = cb > 0 ? KXERR_TIME_LIMIT_REACHED : KXERR_USER_INTERRUPT;
        return 0;
      }
    }
    int cls = lp.rowClass[r];
    const int sense = lp.rowSense[r];
    if ((cls == 17 && (work->rowMark[r] & 64)) || sense == BB_SENSE_N) continue;
    if (cls == 16 || cls == 24 || cls == 25 || cls == 28 || cls == 33) cls = 9;
    if (cls == 10 || cls == 11 || cls == 18) continue;
    if (cls == 12) {
      if (!vb_combination(P, r)) break;
      continue;
    }
    // A row flagged tight is treated like an equality: it may be separated in both directions, not
    // just as the <= row.
    const bool eq = sense == BB_SENSE_E || (lp.rowFlags[r] & BB_ROW_TIGHT);
    int rowMask = mask;
    if (cls == 19 || cls == 7) {
      if (!(mask & 4)) continue;
      // Leaving only bit 4 makes the later tests for bit 32 and for 64 or 0x100 fail, so these
      // classes reach the flow cover separator and nothing else.
      rowMask = 4;
    }
    // For an equality the dual picks the orientation, e.g. a dual of -0.3 negates the row; without
    // duals it stays as it is. A >= row is negated into <= form.
    const double sigma = (eq && duals && duals[r] < -1e-5) || (!eq && sense == BB_SENSE_G) ? -1.0 : 1.0;
    const double orhs = sigma * work->rhs[r];
    bool outside = false;
    int len = 0, bins = 0, conts = 0, gens = 0, negLinked = 0, posLinked = 0;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      if (P.fixed(j) || e.value == 0.0) continue;
      if (P.outside_block(j)) {
        outside = true;
        break;
      }
      if (len >= K1 || len >= K2) {
        // The sum of both capacities marks a row that does not fit; the test after the loop skips
        // it.
        len = K1 + K2;
        break;
      }
      const double a = sigma * e.value;
      coefBuf[len] = a;
      indexBuf[len] = j;
      ++len;
      // Integer and implied integer columns that are not binary count as gens. A fixed column
      // never gets this far, so len, bins, conts and gens describe the free part of the row.
      const bool cont = !P.integer(j) && !P.implied(j);
      if (P.binary(j)) {
        ++bins;
        continue;
      }
      if (cont) ++conts;
      else ++gens;
      // Counts the non-binary columns with a variable-bound literal by the sign of their
      // coefficient. The positive count takes continuous columns only. Both are compared with
      // nonBin below to decide on the knapsack substitution.
      const bool link = work->vubLiteral && work->vubLiteral[j] > 0;
      if (link && a < 0.0) ++negLinked;
      if (link && a > 0.0 && cont) ++posLinked;
    }
    if (outside || len == 0 || len >= K1 + K2) continue;
    const int nonBin = len - bins;
    // Flow cover and ONEBIN cuts.
    if (bins >= 1 && bins < len && cls != 17 && cls != 20 && cls != 27 && (rowMask & 32)) {
      // Kept because one call can add several cuts; the statistics need the difference.
      const int before = *count;
      SepCall oc = P.call(r, len, indexBuf, coefBuf, orhs, 1, vOne, rowMask);
      int got = sep_onebin_cuts(ctx, &oc);
      // The reversed row is tried only for an equality and only after the first direction failed.
      // Coefficients and right-hand side stay as they are; direction alone tells the separator to
      // read the row the other way round.
      if (!got && eq) {
        oc.direction = -1;
        got = sep_onebin_cuts(ctx, &oc);
      }
      if (got && *count > before) {
        if (stats) stats->count[13] += static_cast<unsigned>(*count - before);
        work->rowUsed[r] = 1;
        continue;
      }
    }
    if (cls != 20 && cls != 27) {
      SepCall fc = P.call(r, len, indexBuf, coefBuf, orhs, 1, vFlow, rowMask);
      if (flow_basis_flow_cuts(ctx, &fc)) continue;
    } else if (mask & 4) {
      // Classes 20 and 27 get the flow cover separator only when the pass was called with bit 4,
      // and then with that bit alone.
      SepCall fc = P.call(r, len, indexBuf, coefBuf, orhs, 1, vFlow, 4);
      if (flow_basis_flow_cuts(ctx, &fc)) continue;
    }
    if (!(rowMask & (64 | 0x100))) continue;
    if (!(len < K1 && len < K2) || cls == 27) continue;
    // The candidate record is shared by all rows, so a cut left from an earlier row must be
    // cleared; the test before the knapsack substitution reads its sense.
    cand->sense = 0;
    cand->violation = 0.0;
    // The saved row restores the row after each rewriting.
    std::copy(coefBuf, coefBuf + len, saveD);
    std::copy(indexBuf, indexBuf + len, saveI);
    bool stop = false, left = false;
    // Both rewritings work in place on coefBuf and indexBuf, so this must follow each of them
    // before the next one starts from the row.
    auto restore = [&]() {
      std::copy(saveD, saveD + len, coefBuf);
      std::copy(saveI, saveI + len, indexBuf);
    };
    // The dispatcher on the row as it stands; true when its cut was added.
    auto separate = [&](int d, int length, double rhs) -> bool {
      cand->sense = 0;
      cand->violation = 0.0;
      (void)tb.separate(d, coefBuf, xm, nullptr, rhs, length, indexBuf, static_cast<unsigned>(rowMask), minViolation,
                        ctx->cut_tol, n, ctx, cand, 0, 0, r, work, 4);
      // A recorded candidate is not enough: it must also exceed the violation limit and have
      // entries, otherwise the next rewriting is tried.
      if (!(cand->sense != 0 && cand->violation > minViolation && cand->nnz > 0)) return false;
      const int before = *count;
      const int got = cut_add_cut(ctx, P.limit(), cand->sense, ctx->zero_tol, cand->rhs, cand->nnz, cand->indices,
                                  cand->values, count, 0, work->rhs, 0, cand->tag);
      if (got == CUT_ADD_ADDED && stats) {
        const int st = stat_of_tag(cand->tag);
        // Tags without a counter are added to the pool but not counted.
        if (st >= 0) stats->count[st] += static_cast<unsigned>(*count - before);
      }
      // Whatever the pool answers, the row is marked used and true ends the work on it. Only a
      // refusal also ends the pass, once this row is finished.
      if (got == CUT_ADD_REFUSED) stop = true;
      work->rowUsed[r] = 1;
      return true;
    };
    // Direction 1 first, then -1, which the break below allows for equalities only. Setting left
    // ends both loops.
    for (int d = 1; d >= -1 && !left; d -= 2) {
      if (d < 0 && !eq) break;
      // The substitution needs a suitable variable bound on every non-binary column. With 5
      // entries and 3 binaries, direction 1 asks for negLinked = 2; direction -1 asks for
      // posLinked = 2 and no general integers.
      const bool side = d > 0 ? negLinked == nonBin : posLinked == nonBin && gens == 0;
      if (cand->sense == 0 && nonBin >= 1 && side) {
        int kl = len;
        double krhs = orhs;
        // A return of 0 means the substitution worked. It may change the length and right-hand
        // side, so it gets the copies kl and krhs while len and orhs stay valid for the next
        // attempt.
        if (sep_knapsack_row_subst(ctx, &kl, d, indexBuf, coefBuf, &krhs, work, x, r, nullptr) == 0 && kl > 0)
          left = separate(d, kl, krhs);
        restore();
        if (left) break;
      }
      // Both variants of the flow rewriting are tried, each from the restored row, until one
      // yields a cut. A length of 0 or less afterwards means that there is nothing to separate.
      for (int a = 0; a < 2 && !left; ++a) {
        int l2 = len;
        double rhs2 = orhs;
        if (secondFlowCheck) (void)flow_check_flow_row2(ctx, work, &l2, d, r, indexBuf, coefBuf, &rhs2, x, a);
        else (void)flow_check_flow_row(ctx, work, &l2, d, r, indexBuf, coefBuf, &rhs2, x, a);
        if (l2 > 0) left = separate(d, l2, rhs2);
        restore();
      }
    }
    // stop is tested only here, after the row has been restored and both directions are done or
    // left.
    if (stop) break;
  }
  return result;
}
