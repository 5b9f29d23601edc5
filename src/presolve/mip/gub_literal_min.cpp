// A binary x_j that two-column set rows bound by literals of other columns and one
// further row forces up to their minimum: x_j <= term_k for every pair row, and the
// further row holds with x_j = 0 as soon as one term is 0 and with x_j = 1 when all
// terms are 1.  Then x_j = min(terms) satisfies all of its rows, which go with it;
// postsolve computes it again from record 15.  The complement form is the mirror
// image, x_j = 1 - min(terms), for pair rows that bound x_j from below.
#include <cmath>

#include "presolve/mip/gub.h"
#include "mip/cuts/cgraph.h"

namespace {

double coef_in(const MipPresolveCtx *ctx, int r, int k) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.index == k) return e.value;
  return 0.0;
}

}  // namespace

int gub_literal_min(GubRun *R, int j, const GubColCensus &c) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const int L = ctx->colCount[j];
  if (L <= 0 || c.tight + c.loose != L || c.tight < 1 || std::fabs(ctx->cost[j]) > R->tau) return 0;
  int form;
  if (c.loose == 1 && c.tight == c.tightPair) form = 0;
  else if (c.tight == 1 && c.loose == c.loosePair && c.loose >= 1) form = 1;
  else return 0;
  const int r = form == 0 ? c.lastLoose : c.lastTight;
  const double a = form == 0 ? c.aLoose : c.aTight;
  MpreRowAct act;
  if (!mpre_row_act(ctx, r, &act)) return 0;
  GubPair p0{act.rmin, act.rmax}, p1{act.rmin, act.rmax};
  gub_place(&p0, a, 0);
  gub_place(&p1, a, 1);
  std::vector<int> list;
  bool ok = true;
  // The pair rows: tightening entries for the minimum form, loosening ones for the
  // complement form.
  const std::vector<MpreEntry> entries = lp->colMatrix[j];
  for (const MpreEntry &e : entries) {
    const int rr = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, rr) || rr == r) continue;
    const int s = lp->rowSense[rr];
    if ((form == 0) != (e.value * s > 0)) continue;
    const int rho = gub_set_rho(R, rr);
    if (rho == 0) {
      ok = false;
      break;
    }
    int k = -1;
    double bk = 0.0;
    for (const MpreEntry &f : lp->rowMatrix[rr])
      if (f.value != 0.0 && f.index != j && ctx->colCount[f.index] >= 0) {
        k = f.index, bk = f.value;
        break;
      }
    if (k < 0) {
      ok = false;
      break;
    }
    if (R->signMap[k] != 0) {
      if (rho * bk * R->signMap[k] < 0) {
        ok = false;
        break;
      }
      // The same literal bound once more: the row repeats an earlier one.
      pre_remove_row(ctx, rr, R->counts);
      R->changed = 1;
      continue;
    }
    R->signMap[k] = rho * bk > 0 ? 1 : -1;
    list.push_back(k);
    const double b = coef_in(ctx, r, k);
    // The value of x_k that makes its term 0, and the one that makes it 1.
    const int zero = R->signMap[k] > 0 ? 1 : 0, one = 1 - zero;
    // Minimum form: x_j = 0 with this term 0 must settle r (test pair P0), and all
    // terms 1 with x_j = 1 at the end (kept pair P1); the complement form the other
    // way round.  Without an entry in r the term does not matter to it.
    GubPair &test = form == 0 ? p0 : p1, &keep = form == 0 ? p1 : p0;
    if (b == 0.0) {
      if (form == 0 || !gub_settled(act, test, R->tau, R->eps)) {
        ok = false;
        break;
      }
      continue;
    }
    GubPair t = test;
    gub_place(&t, b, zero);
    if (!gub_settled(act, t, R->tau, R->eps)) {
      ok = false;
      break;
    }
    gub_place(&keep, b, one);
  }
  int status = 0;
  if (ok && !list.empty() && gub_settled(act, form == 0 ? p1 : p0, R->tau, R->eps)) {
    if (!pre_push_literal_min(j, form, static_cast<int>(list.size()), list.data(), R->signMap.data(), ctx->record,
                              ctx)) {
      status = MPRE_NO_MEMORY;
    } else {
      const std::vector<MpreEntry> rows = lp->colMatrix[j];
      for (const MpreEntry &e : rows)
        if (!mpre_row_removed(ctx, e.index)) pre_remove_row(ctx, e.index, R->counts);
      if (ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
      lp->colMatrix[j].clear();
      ctx->colCount[j] = -1;
      R->counts->nvars -= 1;
      R->counts->nint -= 1;
      if (ctx->isBinary[j]) R->counts->nbin -= 1, ctx->isBinary[j] = 0;
      R->changed = 1;
      if (form == 0) R->repeat = 1;
      status = 1;
    }
  }
  for (int k : list) R->signMap[k] = 0;
  return status;
}
