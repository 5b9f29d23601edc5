// The listed rows of the complement scan of a set row g: containment either way, rows
// with one column outside the other, the partial overlaps collected for the set-row
// overlap reductions, and the entry of the scan.
#include <cmath>
#include <new>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub_complement_scan.h"

namespace {

// Row q of class 3 or 15 whose live entries are unit coefficients on binaries (any
// right-hand side): its orientation, else 0.
int listed_sign(const MipPresolveCtx *ctx, int q) {
  if (q < 0 || q >= ctx->m || (ctx->lp->rowFlags[static_cast<size_t>(q)] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)))
    return 0;
  const int cls = ctx->lp->rowClass[static_cast<size_t>(q)];
  if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) return 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(q)])
    if (e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0 &&
        (std::fabs(e.value) != 1.0 || !mpre_is_int(ctx, e.index)))
      return 0;
  return cls == ROWCLASS_SETPACK ? 1 : -1;
}

void collect(GubScan *S, int q, int h) {
  const int a = S->act(q);
  const int key = !S->equality(q) ? a - 1 : h + 1 < gub_live_length(S->ctx, q) ? a - 1 : -a;
  if (S->P < GUB_SCAN_PAIRS) S->pairs[S->P] = {q, key};
  ++S->P;
}

void retire(GubScan *S, int q) {
  const int k = S->L->rowWork[q] - 1;
  if (k < 0) return;
  if (!S->L->stale) S->L->itemRow[k] = -1 - q - S->ctx->m;
  S->L->rowWork[q] = 0;
  S->L->itemHits[k] = 0;
}

void drop_hits(GubScan *S, int q) {
  const int k = S->L->rowWork[q] - 1;
  if (k >= 0) S->L->itemHits[k] = 0;
}

// Listed row q goes (the scan goes on with g); 0.
int remove_listed(GubScan *S, int q) {
  drop_hits(S, q);
  pre_remove_row(S->ctx, q, S->counts);
  S->changed = 1;
  return 0;
}

// g goes, its marks cleared; 2.
int remove_g(GubScan *S) {
  S->clear_g();
  pre_remove_row(S->ctx, S->g, S->counts);
  return 2;
}

// Listed row q at least as long in g's columns as one of the two: containment.  0 go
// on, or a status to return.
int containment(GubScan *S, int q, double sq) {
  MipPresolveCtx *ctx = S->ctx;
  double rho = sq * ctx->rhs[static_cast<size_t>(q)];
  int out = 0, in = 0, same = 0;
  for (const MpreEntry &e : S->row(q)) {
    if (e.value == 0.0 || ctx->colCount[static_cast<size_t>(e.index)] < 0) continue;
    if (e.value * sq < 0) rho += 1.0;
    if (S->marks[e.index] == 0) ++out;
    else ++in, same += S->same_as_g(e.index, e.value, sq);
  }
  const double eps = mpre_zero_tol(ctx);
  if (std::fabs(rho) < eps) {
    // Every literal of q is 0: the row stays as a bound (none left: it goes).
    retire(S, q);
    if (in == 0 && out == 0) pre_remove_row(ctx, q, S->counts);
    return 0;
  }
  if (rho < 0) return MPRE_INFEASIBLE;
  const int Lq = gub_live_length(ctx, q), Lg = gub_live_length(ctx, S->g);
  const bool closing = S->L->listKeep != 0;
  if (out == 0 && in > 0) {
    if (same != Lq) return 0;
    if (!S->equality(q)) return remove_listed(S, q);
    if (closing) return 0;
    // One of q's literals, all in g, is 1: g's others are 0 and g is q.
    if (Lg > in) {
      const int s = gub_fix_first_only_literals(S->g, q, ctx, S->counts, S->marks, S->L->touchedCount,
                                                S->L->touchedCols);
      if (s < 0 || s > 2) return s;
    }
    return remove_g(S);
  }
  if (in == Lg && in > 0 && same == Lg) {
    if (!S->equality(S->g)) return remove_g(S);
    if (closing) return 0;
    if (Lq > in) {
      const int s = gub_fix_second_only_literals(S->g, q, ctx, S->counts, S->marks, S->L->touchedCount,
                                                 S->L->touchedCols);
      if (s < 0 || s > 2) return s;
    }
    return remove_listed(S, q);
  }
  return 0;
}

// Column j of g: the equality set row g whose one column j lies outside the set row q,
// kept unless j already has a shorter such equality.
void note_row_pair(GubScan *S, int j, int q) {
  MipPresolveCtx *ctx = S->ctx;
  if (!mpre_is_int(ctx, j)) return;
  const size_t k = static_cast<size_t>(ctx->ip->colToInt[j]);
  if (ctx->intRowPairs.size() < 2 * (k + 1)) ctx->intRowPairs.resize(2 * (k + 1), 0);
  const int x = ctx->intRowPairs[2 * k], y = ctx->intRowPairs[2 * k + 1];
  const bool keep = x != 0 && y != 0 && gub_set_row_orientation(ctx, x - 1) != 0 &&
                    gub_set_row_orientation(ctx, y - 1) != 0 && S->equality(x - 1) && S->act(x - 1) < S->act(S->g);
  if (!keep) ctx->intRowPairs[2 * k] = S->g + 1, ctx->intRowPairs[2 * k + 1] = q + 1;
}

// Equality g with one live column j1 outside q, which holds g's other literals: j1's
// literal is 1 exactly when q's literals from g are all 0.  0 go on, or a status.
int rule_d(GubScan *S, int q, double sq, int h) {
  MipPresolveCtx *ctx = S->ctx;
  int nsame = 0;
  for (const MpreEntry &e : S->row(q))
    if (gub_entry_usable(ctx, e) && S->marks[e.index] < 0 && S->same_as_g(e.index, e.value, sq)) ++nsame;
  int j1 = -1, several = 0;
  double a1 = 0.0;
  if (nsame > 0) {
    for (const MpreEntry &e : S->row(S->g)) {
      if (!gub_entry_usable(ctx, e)) continue;
      if (gub_row_coef(ctx, q, e.index) * sq * e.value * S->sg > 0) continue;
      if (j1 < 0) j1 = e.index, a1 = e.value;
      else several = 1;
    }
  }
  if (j1 < 0 || several || nsame != S->act(S->g) - 1) {
    collect(S, q, h);
    return 0;
  }
  if (ctx->colCount[static_cast<size_t>(j1)] == 1) {
    // g is j1's only row: j1 leaves with g, its value and cost carried by g's others.
    const double b = ctx->rhs[static_cast<size_t>(S->g)], c1 = ctx->cost[static_cast<size_t>(j1)];
    if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, b, S->row(S->g), j1, a1, 0)) return MPRE_NO_MEMORY;
    for (const MpreEntry &e : S->row(S->g))
      if (e.index != j1 && e.value != 0.0) ctx->cost[static_cast<size_t>(e.index)] -= c1 * e.value / a1;
    ctx->lp->objConstant += c1 * b / a1;
    ctx->cost[static_cast<size_t>(j1)] = 0.0;
    if (c1 != 0.0) ctx->lp->objFlags |= 2;
    if (ctx->conflicts && j1 < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j1, 1);
    if (S->counts) {
      S->counts->nvars -= 1;
      S->counts->nint -= mpre_is_int(ctx, j1) ? 1 : 0;
      if (ctx->isBinary && ctx->isBinary[j1]) S->counts->nbin -= 1;
    }
    if (ctx->isBinary) ctx->isBinary[j1] = 0;
    S->clear_g();
    pre_remove_row(ctx, S->g, S->counts);
    ctx->colCount[static_cast<size_t>(j1)] = -1;
    return 2;
  }
  // q's own literals force j1's literal (through g), so they exclude its complement.
  const int n = S->gn();
  if (j1 < n) {
    const int lam = a1 * S->sg > 0 ? j1 + n : j1;
    for (const MpreEntry &e : S->row(q))
      if (gub_entry_usable(ctx, e) && S->marks[e.index] == 0 && e.index < n)
        S->edge(S->lit(e.index, e.value * sq), lam);
  }
  note_row_pair(S, j1, q);
  collect(S, q, h);
  return 0;
}

// Inequality q with one live column outside g (literal lam): q takes the literals of g
// that conflict with lam, or becomes a pair row.  0 go on, or a status.
int rule_e(GubScan *S, int e, int q, double sq, int h) {
  MipPresolveCtx *ctx = S->ctx;
  if (h <= 1 || S->equality(q) || S->removed(q) || h + 1 != gub_live_length(ctx, q)) return 0;
  int same = 0, outs = 0, cout = -1;
  double tau = 0.0;
  for (const MpreEntry &f : S->row(q)) {
    if (f.value == 0.0 || ctx->colCount[static_cast<size_t>(f.index)] < 0) continue;
    if (S->marks[f.index] < 0) same += S->same_as_g(f.index, f.value, sq);
    else ++outs, cout = f.index, tau = sq * f.value;
  }
  if (outs != 1) return 0;
  const int n = S->gn();
  std::vector<int> &lits = S->buf;
  lits.clear();
  // Columns of g outside q, with g's literal on them.
  auto g_only = [&](int c) { return S->marks[c] < 0 && gub_row_coef(ctx, q, c) == 0.0; };
  if (cout < n) {
    for (int mu : gub_overlap_neighbours(ctx, tau > 0 ? cout : cout + n)) {
      const int t = mu >= n ? mu - n : mu;
      if (!g_only(t) || ctx->colCount[static_cast<size_t>(t)] < 0) continue;
      const double gt = S->ag(t) * S->sg;
      if ((gt > 0) == (mu < n)) {
        if (static_cast<int>(lits.size()) < S->L->litCap) lits.push_back(gt > 0 ? t : -1 - t);
        continue;
      }
      // lam forces g's literal on t, which leaves q's literals from g at 0: q says no
      // more than lam -> that literal.  Only when q holds g's own literals.
      if (S->act(q) < 4 || same != h) continue;
      const std::vector<MpreEntry> Q = S->row(q);
      for (const MpreEntry &f : Q) {
        if (f.index == cout || !gub_entry_usable(ctx, f)) continue;
        if (f.value * sq < 0) ctx->rhs[static_cast<size_t>(q)] -= f.value;
        mpre_set_coef(ctx, S->counts, q, f.index, 0.0);
        if (!ctx->lp->termCount.empty()) ctx->lp->termCount[static_cast<size_t>(q)] -= 1;
      }
      int l = mu >= n ? -1 - t : t;
      gub_row_add_literals(ctx, q, nullptr, &l, 1, S->counts);
      S->changed = 1;
      return 0;
    }
  }
  if (lits.empty()) {
    // A set row holding lam and some of g's literals outside q.
    for (const MpreEntry &f : ctx->lp->colMatrix[static_cast<size_t>(cout)]) {
      const int w = f.index;
      if (w == S->g || w == q || f.value == 0.0 || S->removed(w)) continue;
      const int sw = gub_set_row_orientation(ctx, w);
      if (sw == 0 || f.value * sw * tau <= 0) continue;
      for (const MpreEntry &x : S->row(w))
        if (x.value != 0.0 && ctx->colCount[static_cast<size_t>(x.index)] >= 0 && g_only(x.index) &&
            S->same_as_g(x.index, x.value, sw) && static_cast<int>(lits.size()) < S->L->litCap)
          lits.push_back(S->ag(x.index) * S->sg > 0 ? x.index : -1 - x.index);
      if (!lits.empty()) break;
    }
  }
  if (lits.empty()) return 0;
  const int nl = static_cast<int>(lits.size());
  same += nl;
  if (S->equality(S->g)) {
    // Every literal of g lies in q or conflicts with lam: lam would leave g empty.
    if (S->act(S->g) == same) {
      if (gub_set_literal(ctx, S->counts, cout, tau, 0) != 1) return MPRE_NO_MEMORY;
      S->marks[cout] = 0;
      pre_remove_row(ctx, q, S->counts);
      S->L->itemHits[e] = 0;
      S->changed = 1;
    }
    return 0;
  }
  if (S->act(S->g) - 1 != same) return 0;
  // q with those literals holds all of g: g follows.
  if (!gub_row_add_literals(ctx, q, nullptr, lits.data(), nl, S->counts)) return 0;
  *S->L->repeat = 1;
  S->changed = 1;
  S->L->itemHits[e] += nl;
  return remove_g(S);
}

// Phase 2 over the listed rows; 0 go on, or a status to return.
int listed_rows(GubScan *S) {
  const GubScanLists *L = S->L;
  const bool closing = L->listKeep != 0;
  for (int i = 0; i < L->itemCount; ++i) {
    const int e = L->items[i];
    const int q = L->stale ? e : L->itemRow[e];
    if (q < 0 || q == S->g || S->removed(q)) continue;
    const int sq = listed_sign(S->ctx, q);
    if (sq == 0) continue;
    const int h = L->itemHits[e];
    const int Lq = gub_live_length(S->ctx, q), Lg = gub_live_length(S->ctx, S->g);
    int s = 0;
    if (h >= Lq || h >= Lg) {
      s = containment(S, q, sq);
    } else if (gub_set_row_orientation(S->ctx, q) == 0) {
      // A fixing made one of q's literals true (or q has no literal left that may
      // be): q says more than a set row, and the overlap rules read it as one.
      continue;
    } else if (!L->rows || h <= 1) {
      s = rule_e(S, e, q, sq, h);
    } else {
      int step = 3;
      if (!S->equality(q)) {
        if (closing) step = 0;
      } else if (closing) {
        step = S->act(q) <= 2 || h + 1 < Lq ? 0 : 4;
      }
      if (step == 3) step = h + 1 < Lg ? 0 : 4;
      if (step == 0) s = rule_e(S, e, q, sq, h);
      else if (!S->equality(S->g) || S->act(S->g) > h + 1 || closing) collect(S, q, h);
      else s = rule_d(S, q, sq, h);
    }
    if (s != 0) return s;
    if (S->removed(S->g)) return 2;
  }
  return 0;
}

int scan(GubScan *S) {
  const bool closing = S->L->listKeep != 0;
  int s = 0;
  if (!closing && !S->row(S->g).empty()) {
    s = gub_scan_complement_pairs(S);
    if (s != 0) return s;
    S->remark_g();
  }
  s = listed_rows(S);
  if (s != 0) return s;
  S->remark_g();
  if (S->P < 1 || S->P > GUB_SCAN_PAIRS) return S->changed;
  const GubScanLists *L = S->L;
  s = gub_overlap_row_reductions(S->ctx, S->counts, S->g, L->rowCap, S->pairs, S->marks, S->P, L->listKeep, L->lits,
                                 L->recs, L->litCap, L->recCap, L->rows, L->repeat, L->touchedCols, L->touchedCount);
  if (s == 0) {
    if (!closing && L->hitCap) *L->hitCap = gub_live_length(S->ctx, S->g) - 1;
    return S->changed;
  }
  if (s == 2) S->clear_g();
  return s;
}

}  // namespace

int gub_complement_row_scan(MipPresolveCtx *ctx, MipPresolveCounts *counts, int g, const GubScanLists *L,
                            int *marks) {
  const int sg = gub_set_row_orientation(ctx, g);
  if (sg == 0 || L->itemCount <= 0) return 0;
  try {
    int dummy = 0, ownCount = 0;
    std::vector<int> ownList;
    GubScanLists lists = *L;
    if (!lists.repeat) lists.repeat = &dummy;
    if (!lists.touchedCols || !lists.touchedCount) {
      ownList.assign(static_cast<size_t>(ctx->n), 0);
      lists.touchedCols = ownList.data();
      lists.touchedCount = &ownCount;
    }
    GubScan S;
    S.ctx = ctx;
    S.counts = counts;
    S.L = &lists;
    S.g = g;
    S.sg = sg;
    S.marks = marks;
    S.shift = 2 * (ctx->n + 1);
    for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(g)]) S.gCols.push_back(e.index);
    return scan(&S);
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
