// The complement-pair and containment scan of one set row g against the set rows that
// share its columns.  First the rows holding one of g's flagged columns with the
// opposite literal: shared literals fixed, g and a row with two opposite literals
// merged into one equality, conflict edges and third-row reasoning over g and a row
// with one.  Then the listed rows: rows inside one another removed or settled, rows
// with one column outside the other reduced (a column substituted out, edges, a row
// extended or replaced by a pair row), and the partial overlaps handed to the set-row
// overlap reductions.
//
// The marks hold -(p + 1) for g's live columns between the steps; the coefficients of
// g and of its partners are looked up by column, so fixings, which take columns out of
// the rows, do not disturb the steps.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub_complement_scan.h"

namespace {

constexpr unsigned MIXED_SIGN_MARK = 0x10000;

// Row w of the third-row rule, for the pair g (literal l_j on column j) and q
// (complement), while q's own columns carry their marks (up to sq slots: the literal,
// beyond: its complement).  Status: 1 or 3.
int third_row(GubScan *S, int w, int j, double aj, int q, int Sq) {
  MipPresolveCtx *ctx = S->ctx;
  const double sw = gub_set_row_sign(ctx, w), sq = gub_set_row_sign(ctx, q);
  const std::vector<MpreEntry> W = S->row(w);
  bool pivot = false;
  double wj = 0.0;
  int out = 0, sgc = 0, sqc = 0, opp = 0;
  for (const MpreEntry &e : W) {
    if (!gub_entry_usable(ctx, e)) continue;
    if (e.index == j) {
      pivot = true, wj = e.value;
      continue;
    }
    const int mk = S->marks[e.index];
    if (mk == 0) ++out;
    else if (mk < 0) ++(S->same_as_g(e.index, e.value, sw) ? sgc : opp);
    else ++(e.value * sw * (mk > Sq ? -1.0 : 1.0) > 0 ? sqc : opp);
  }
  if (pivot) {
    if (out != 0 || opp != 0) return 1;
    // w holds q's literal on j: with one of g's literals w would hold two true ones;
    // w holds g's literal on j: the same with one of q's.
    const bool qSide = wj * sw * aj * S->sg < 0;
    for (const MpreEntry &e : W) {
      if (e.index == j || !gub_entry_usable(ctx, e)) continue;
      const int mk = S->marks[e.index];
      if ((qSide && mk < 0) || (!qSide && mk > 0))
        if (S->fix0(e.index, e.value * sw) != 1) return MPRE_NO_MEMORY;
    }
    return 1;
  }
  const int Lg = gub_live_length(ctx, S->g), Lq = gub_live_length(ctx, q);
  if (out > 0) {
    // Two equalities: one of l_j and its complement is 1, so w always holds a true
    // literal of g or q; its other literals are 0 and w says nothing more.
    if (!S->equality(S->g) || !S->equality(q) || sgc + sqc != S->act(S->g) + S->act(q) - 2) return 1;
    for (const MpreEntry &e : W)
      if (gub_entry_usable(ctx, e) && S->marks[e.index] == 0)
        if (S->fix0(e.index, e.value * sw) != 1) return MPRE_NO_MEMORY;
    pre_remove_row(ctx, w, S->counts);
    S->changed = 1;
    return 1;
  }
  if (opp != 0) return 1;
  // Every literal of g and q but l_j and its complement excludes every other one: w,
  // which holds only such literals, follows.
  if (S->equality(w)) {
    if (sgc + sqc != Lg + Lq - 2) {
      // w's true literal leaves every literal of g and q outside w (j apart) at 0.
      const int SH = S->shift;
      for (const MpreEntry &e : W) {
        if (!gub_entry_usable(ctx, e)) continue;
        int &mk = S->marks[e.index];
        mk = mk < 0 ? mk - SH : mk + SH;
      }
      const std::vector<MpreEntry> G = S->row(S->g);
      for (const MpreEntry &e : G) {
        if (e.index == j || !gub_entry_usable(ctx, e)) continue;
        const int mk = S->marks[e.index];
        if (mk < 0 && mk > -SH && S->fix0(e.index, e.value * S->sg) != 1) return MPRE_NO_MEMORY;
      }
      const std::vector<MpreEntry> Q = S->row(q);
      for (const MpreEntry &e : Q) {
        if (e.index == j || !gub_entry_usable(ctx, e)) continue;
        const int mk = S->marks[e.index];
        if (mk >= 1 && mk <= 2 * Sq && S->fix0(e.index, e.value * sq) != 1) return MPRE_NO_MEMORY;
      }
      for (const MpreEntry &e : W) {
        if (ctx->colCount[static_cast<size_t>(e.index)] < 0) continue;
        int &mk = S->marks[e.index];
        if (mk <= -SH) mk += SH;
        else if (mk >= SH) mk -= SH;
      }
    }
    gub_overlap_make_equality(ctx, S->g);
    gub_overlap_make_equality(ctx, q);
  }
  pre_remove_row(ctx, w, S->counts);
  S->changed = 1;
  return 1;
}

// g holds l_j, q its complement and nothing else of g: q's literals conflict with g's
// other literals, and third rows inside g and q are reasoned over.  Status: 1 or 3.
int pair_rule(GubScan *S, int q, int j, double aj) {
  MipPresolveCtx *ctx = S->ctx;
  const double sq = gub_set_row_sign(ctx, q);
  const std::vector<MpreEntry> Q = S->row(q);
  const int Sq = static_cast<int>(Q.size());
  const int n = S->gn();
  for (int p = 0; p < Sq; ++p) {
    const MpreEntry &e = Q[static_cast<size_t>(p)];
    if (!gub_entry_usable(ctx, e) || S->marks[e.index] != 0) continue;
    const bool pos = e.value * sq > 0;
    S->marks[e.index] = pos ? p + 1 : p + 1 + Sq;
    if (e.index >= n) continue;
    const int l = S->lit(e.index, e.value * sq);
    for (const MpreEntry &f : S->row(S->g))
      if (f.value != 0.0 && ctx->colCount[static_cast<size_t>(f.index)] >= 0 && S->marks[f.index] != 0 &&
          f.index != j && f.index < n)
        S->edge(S->lit(f.index, f.value * S->sg), l);
  }
  int status = 1;
  for (const MpreEntry &e : Q) {
    if (!gub_entry_usable(ctx, e) || S->marks[e.index] <= 0) continue;
    const std::vector<MpreEntry> col = ctx->lp->colMatrix[static_cast<size_t>(e.index)];
    for (const MpreEntry &f : col) {
      const int w = f.index;
      if (w == q || f.value == 0.0) continue;
      const int h = S->hit_entry(w);
      if (h < 0 || S->L->itemHits[h] == 0 || S->removed(w) || gub_set_row_orientation(ctx, w) == 0) continue;
      S->L->itemHits[h] += 1;
      if (S->L->itemHits[h] >= S->act(w) - 1 && !S->removed(q)) {
        status = third_row(S, w, j, aj, q, Sq);
        if (status != 1) break;
      }
    }
    if (status != 1) break;
  }
  if (status == 1) {
    for (const MpreEntry &e : Q) {
      if (!gub_entry_usable(ctx, e) || S->marks[e.index] <= 0) continue;
      for (const MpreEntry &f : ctx->lp->colMatrix[static_cast<size_t>(e.index)]) {
        const int w = f.index;
        if (w == q || f.value == 0.0) continue;
        const int h = S->hit_entry(w);
        if (h < 0 || S->L->itemHits[h] == 0 || S->removed(w) || gub_set_row_orientation(ctx, w) == 0) continue;
        S->L->itemHits[h] -= 1;
      }
    }
  }
  for (const MpreEntry &e : Q)
    if (S->marks[e.index] >= 0) S->marks[e.index] = 0;
  return status;
}

// Phase 1 over g's flagged columns; 0 go on, or a status to return.
int complement_pairs(GubScan *S) {
  MipPresolveCtx *ctx = S->ctx;
  const auto &flags = ctx->lp->colFlags;
  if (flags.empty()) return 0;
  const std::vector<MpreEntry> G0 = S->row(S->g);
  const int lim = std::min(11, static_cast<int>(G0.size()));
  for (const MpreEntry &ge : G0) {
    const int j = ge.index;
    if (!gub_entry_usable(ctx, ge) || !(flags[static_cast<size_t>(j)] & MIXED_SIGN_MARK)) continue;
    const std::vector<MpreEntry> col = ctx->lp->colMatrix[static_cast<size_t>(j)];
    for (const MpreEntry &ce : col) {
      const int q = ce.index;
      if (ctx->colCount[static_cast<size_t>(j)] < 0 || ctx->lb[j] == ctx->ub[j]) break;
      if (q == S->g || ce.value == 0.0 || q < 0 || S->removed(q)) continue;
      const int sq = gub_set_row_orientation(ctx, q);
      const double aj = S->ag(j);
      if (sq == 0 || ce.value * sq * aj * S->sg >= 0) continue;
      const int k = S->L->rowWork[q];
      if (k != 0 && S->L->itemHits[k - 1] < 1) continue;
      if (k != 0 && S->L->itemHits[k - 1] == 1 && !(static_cast<int>(S->row(q).size()) < lim)) continue;
      int ns = 0, nc = 0;
      for (const MpreEntry &e : S->row(q))
        if (gub_entry_usable(ctx, e) && S->marks[e.index] < 0) ++(S->same_as_g(e.index, e.value, sq) ? ns : nc);
      int *list = S->L->touchedCols, *count = S->L->touchedCount;
      if (ns >= 1 && nc == 1) {
        // A literal in both rows would leave neither l_j nor its complement true.
        const int s = gub_fix_shared_literals(S->g, q, ctx, S->counts, S->marks, count, list);
        if (s < 0 || s > 2) return s;
        if (s) S->changed = 1;
      } else if (nc == 2) {
        // q needs one of the two complements, g allows one of the literals: exactly one
        // of the pair is true, everything else of g and q is 0, and q is g.
        int s = gub_fix_second_only_literals(S->g, q, ctx, S->counts, S->marks, count, list);
        if (s < 0 || s > 2) return s;
        s = gub_fix_first_only_literals(S->g, q, ctx, S->counts, S->marks, count, list);
        if (s < 0 || s > 2) return s;
        if (ns != 0) {
          s = gub_fix_shared_literals(S->g, q, ctx, S->counts, S->marks, count, list);
          if (s < 0 || s > 2) return s;
        }
        gub_overlap_make_equality(ctx, S->g);
        if (S->L->rowWork[q] > 0) S->L->itemHits[S->L->rowWork[q] - 1] = 0;
        pre_remove_row(ctx, q, S->counts);
        S->changed = 1;
      } else if (nc > 2) {
        return MPRE_INFEASIBLE;
      } else if (nc == 1 && ns == 0) {
        if (pair_rule(S, q, j, aj) != 1) return MPRE_NO_MEMORY;
        S->remark_g();
      }
    }
  }
  return 0;
}

}  // namespace

double gub_row_coef(const MipPresolveCtx *ctx, int r, int c) {
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(r)];
  const auto it = std::lower_bound(row.begin(), row.end(), c, [](const MpreEntry &e, int k) { return e.index < k; });
  return it != row.end() && it->index == c ? it->value : 0.0;
}

int gub_scan_complement_pairs(GubScan *S) { return complement_pairs(S); }
