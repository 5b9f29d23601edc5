// Set-row overlap reductions: one base set row r against the partner set rows that
// share its columns.  A partner equality with one literal outside r gives conflict
// edges; a partner q holding every literal of r but one, l*, with r's signs is reasoned
// over together with the third set rows through l*'s column, which fixes literals,
// removes dominated rows, makes rows equalities, or collects q's literals that may join
// r (the extension stage, gub_implied_extension.cpp).
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub_overlap.h"

namespace {

constexpr int kMaxPartners = 100;

int graph_n(const MipPresolveCtx *ctx) { return ctx->conflicts ? ctx->conflicts->n : 0; }

// Partner equality q with exactly one literal outside r, at least two of r's literals
// and none opposite: that outside literal's complement conflicts with every literal of
// r that q lacks (one of q's literals is 1, and r allows only one).
void equality_partner_edges(GubOverlap *O, int q) {
  MipPresolveCtx *ctx = O->ctx;
  const double sq = gub_set_row_sign(ctx, q);
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(q)];
  int out = 0, same = 0, opp = 0, y = -1;
  double d = 0.0;
  for (const MpreEntry &e : row) {
    if (!gub_entry_usable(ctx, e)) continue;
    const int mk = O->marks[e.index];
    if (mk == 0) ++out, y = e.index, d = sq * e.value;
    else if (mk < 0) (e.value * sq * O->s0 * O->ar(-mk - 1) > 0 ? same : opp) += 1;
  }
  const int n = graph_n(ctx);
  if (out != 1 || same < 2 || opp != 0 || y >= n) return;
  const int L = d > 0 ? y + n : y;
  for (const MpreEntry &e : row)
    if (gub_entry_usable(ctx, e) && O->marks[e.index] < 0) O->marks[e.index] = -O->marks[e.index];
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(O->r)]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[static_cast<size_t>(c)] < 0 || O->marks[c] >= 0 || c >= n) continue;
    cgraph_add_edge(ctx->conflicts, e.value * O->s0 > 0 ? c : c + n, L, 1, 3 * ctx->n);
  }
  for (const MpreEntry &e : row)
    if (gub_entry_usable(ctx, e) && O->marks[e.index] > 0) O->marks[e.index] = -O->marks[e.index];
}

// The third rows through column js: set rows other than r holding js, with tau > 0
// when they hold l* (orientation sigma) and tau < 0 when they hold its complement.
struct Third {
  int t;
  double st, tau;
};
std::vector<Third> third_rows(const GubOverlap *O, int js, double sigma) {
  std::vector<Third> out;
  for (const MpreEntry &e : O->ctx->lp->colMatrix[static_cast<size_t>(js)]) {
    const int t = e.index;
    if (t == O->r || e.value == 0.0 || O->removed(t)) continue;
    const int st = gub_set_row_orientation(O->ctx, t);
    if (st != 0) out.push_back({t, static_cast<double>(st), e.value * st * sigma});
  }
  return out;
}

// Row t is now the set row of the two live literals on columns a and b and nothing
// else (a fixing that made one of its literals true leaves it otherwise).
bool equivalence_row(const MipPresolveCtx *ctx, int t, int a, int b) {
  if (gub_set_row_orientation(ctx, t) == 0 || gub_live_length(ctx, t) != 2) return false;
  return gub_row_coef(ctx, t, a) != 0.0 && gub_row_coef(ctx, t, b) != 0.0 &&
         ctx->colCount[static_cast<size_t>(a)] >= 0 && ctx->colCount[static_cast<size_t>(b)] >= 0;
}

// Equality base row: l* is 1 exactly when no literal r shares with q is, so q's own
// literals that conflict with l* are 0, and one that l* implies makes q an equality.
// GUB_OVERLAP_NEXT, or the result of the step.
int equality_base(GubOverlap *O, int js, double sigma) {
  MipPresolveCtx *ctx = O->ctx;
  for (const Third &T : third_rows(O, js, sigma)) {
    const std::vector<MpreEntry> trow = ctx->lp->rowMatrix[static_cast<size_t>(T.t)];
    for (const MpreEntry &e : trow) {
      const int m = e.index;
      if (m == js || !gub_entry_usable(ctx, e) || !O->q_only(O->marks[m])) continue;
      const double aq = O->aq(O->marks[m]);
      const double pi = e.value * T.st * O->sq * aq;
      if (pi > 0 && T.tau > 0) {
        // l* and q's literal on m together in t: the latter would force l*.
        if (gub_set_literal(ctx, O->counts, m, aq * O->sq, 0) != 1) return MPRE_NO_MEMORY;
        O->note_fixed(m);
        O->changed = 1;
      } else if (pi <= 0 && T.tau <= 0) {
        // Both complements in t: l* at 0 would force q's literal on m and then l*.
        if (gub_set_literal(ctx, O->counts, js, sigma, 1) != 1) return MPRE_NO_MEMORY;
        O->note_fixed(js);
        gub_overlap_restore(O);
        gub_overlap_remark(O);
        const int s = gub_fix_shared_literals(O->r, T.t, ctx, O->counts, O->marks, O->listCount, O->list);
        if (s == MPRE_NO_MEMORY) return s;
        for (const MpreEntry &f : O->Q)
          if (gub_entry_usable(ctx, f)) O->marks[f.index] = 0;
        return 2;
      } else if (pi <= 0) {
        // t holds l* and the complement of q's literal on m: the two are equivalent,
        // so q's and t's other outside literals are 0 and t is tight.
        gub_overlap_restore(O);
        O->marks[m] = -1;
        int fixed = 0;
        int s = gub_fix_second_only_literals(O->r, O->q, ctx, O->counts, O->marks, O->listCount, O->list);
        if (s == MPRE_NO_MEMORY) return s;
        fixed |= s;
        s = gub_fix_second_only_literals(O->r, T.t, ctx, O->counts, O->marks, O->listCount, O->list);
        if (s == MPRE_NO_MEMORY) return s;
        fixed |= s;
        // l* and the complement of q's literal on m always make one true literal of t,
        // so t's literals on r's other columns are 0 as well; only then does t, made an
        // equality, hold the equivalence that lets q go.
        bool inR = false;
        for (const MpreEntry &f : trow) {
          if (f.index == js || f.index == m || !gub_entry_usable(ctx, f)) continue;
          if (gub_set_literal(ctx, O->counts, f.index, f.value * T.st, 0) != 1) return MPRE_NO_MEMORY;
          O->note_fixed(f.index);
          fixed = 1;
          inR = true;
        }
        if (inR) gub_overlap_remark(O);
        O->marks[m] = 0;
        if (fixed) O->changed = 1;
        if (gub_overlap_make_equality(ctx, T.t)) O->changed = 1;
        const int q = O->q;
        if (ctx->lp->rowFlags[static_cast<size_t>(q)] & BB_ROW_INEXACT) mpre_refresh_row(ctx, q);
        double lo = 0, hi = 0;
        int loInf = 0, hiInf = 0;
        pre_row_activity(ctx, q, &lo, &hi, &loInf, &hiInf);
        const double eps = mpre_zero_tol(ctx), b = ctx->rhs[static_cast<size_t>(q)];
        const int cls = ctx->lp->rowClass[static_cast<size_t>(q)];
        if ((cls == ROWCLASS_SETPACK_COMP && hiInf == 0 && hi - b <= eps) ||
            (cls == ROWCLASS_SETPACK && loInf == 0 && b - lo <= eps)) {
          ctx->lp->rowClass[static_cast<size_t>(q)] = 9;
        } else if (ctx->lp->rowSense[static_cast<size_t>(q)] != MPRE_SENSE_E && equivalence_row(ctx, T.t, js, m)) {
          pre_remove_row(ctx, q, O->counts);
          O->changed = 1;
        }
        if (fixed) return O->changed;
        return GUB_OVERLAP_NEXT;
      }
    }
  }
  const int n = graph_n(ctx);
  if (js < n) {
    for (int lam : gub_overlap_neighbours(ctx, sigma > 0 ? js : js + n)) {
      const bool comp = lam >= n;
      const int v = comp ? lam - n : lam;
      if (!O->q_only(O->marks[v]) || ctx->colCount[static_cast<size_t>(v)] < 0 || ctx->lb[v] == ctx->ub[v]) continue;
      const double aqs = O->aq(O->marks[v]) * O->sq;
      if ((aqs > 0) != comp) {
        // l* conflicts with q's literal on v.
        if (gub_set_literal(ctx, O->counts, v, aqs, 0) != 1) return MPRE_NO_MEMORY;
        O->note_fixed(v);
        O->changed = 1;
      } else {
        // l* implies q's literal on v: q always holds a true literal, and v is the one
        // outside r that may be.
        for (const MpreEntry &f : O->Q) {
          if (f.index == v || !gub_entry_usable(ctx, f)) continue;
          int &mk = O->marks[f.index];
          if (mk > O->n0 + 1) mk = 0;
          else if (mk > 0) mk = -mk;
        }
        O->marks[v] = -O->marks[v];
        const int s = gub_fix_second_only_literals(O->r, O->q, ctx, O->counts, O->marks, O->listCount, O->list);
        if (s == MPRE_NO_MEMORY) return s;
        if (s == 1) O->changed = 1;
        O->marks[v] = -O->marks[v];
        if (gub_overlap_make_equality(ctx, O->q)) O->changed = 1;
      }
    }
  }
  gub_overlap_restore(O);
  return GUB_OVERLAP_NEXT;
}

// Inequality base row: the third rows through l* decide r or q, or give q's literals
// that may join r.  *oLit, *oRow: the free starts of the literal and row buffers.
int inequality_base(GubOverlap *O, int js, double sigma, int same, int Lq, int *oLit, int *oRow) {
  MipPresolveCtx *ctx = O->ctx;
  int kLit = 0, kRow = 0;
  for (const Third &T : third_rows(O, js, sigma)) {
    int ot = 0, ct = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(T.t)]) {
      const int m = e.index;
      if (m == js || !gub_entry_usable(ctx, e) || !O->q_only(O->marks[m])) continue;
      if (e.value * T.st * O->sq * O->aq(O->marks[m]) <= 0) {
        ++ot;
      } else {
        const int k = *oLit + kLit + ct;
        if (k < O->litCap) O->lits[k] = m;
        ++ct;
      }
    }
    const int t = T.t;
    if (T.tau <= 0 && ot > 0) {
      // A true literal r shares with q would make q's literal on m 0 and l* 0, and t
      // would hold two true complements: those literals are 0 and r says nothing.
      const std::vector<MpreEntry> rrow = ctx->lp->rowMatrix[static_cast<size_t>(O->r)];
      for (const MpreEntry &e : rrow) {
        if (e.index == js || !gub_entry_usable(ctx, e)) continue;
        if (gub_set_literal(ctx, O->counts, e.index, e.value * O->s0, 0) != 1) return MPRE_NO_MEMORY;
        O->note_fixed(e.index);
      }
      pre_remove_row(ctx, O->r, O->counts);
      gub_overlap_restore(O);
      return 2;
    }
    if (T.tau <= 0 && ct + same == Lq) {
      // t holds the complement of l* and all of q's own literals: q follows from r and
      // t; an equality q makes r and t equalities too.
      if (ctx->lp->rowSense[static_cast<size_t>(O->q)] == MPRE_SENSE_E) {
        if (gub_fix_unmarked_literals(t, ctx, O->counts, O->marks, O->listCount, O->list) == MPRE_NO_MEMORY)
          return MPRE_NO_MEMORY;
        // So are t's literals on the columns r shares with q: one of them true, or its
        // complement true with q's literal there false, would again leave t with two
        // true literals.  Without them t and r say what q says.
        const std::vector<MpreEntry> trow = ctx->lp->rowMatrix[static_cast<size_t>(t)];
        bool inR = false;
        for (const MpreEntry &e : trow) {
          const int mk = e.index == js || !gub_entry_usable(ctx, e) ? 0 : O->marks[e.index];
          if (mk == 0 || mk >= O->n0 + 2) continue;
          if (gub_set_literal(ctx, O->counts, e.index, e.value * T.st, 0) != 1) return MPRE_NO_MEMORY;
          O->note_fixed(e.index);
          inR = true;
        }
        if (inR) gub_overlap_restore(O), gub_overlap_remark(O);
        gub_overlap_make_equality(ctx, O->r);
        gub_overlap_make_equality(ctx, t);
      }
      pre_remove_row(ctx, O->q, O->counts);
      O->changed = 1;
      gub_overlap_restore(O);
      return GUB_OVERLAP_NEXT;
    }
    if (T.tau <= 0 && ctx->lp->rowSense[static_cast<size_t>(t)] == MPRE_SENSE_E && ct > 0 &&
        ct + 1 == gub_live_length(ctx, t)) {
      // t says that some of q's literals stand exactly for l*: r follows from q.
      pre_remove_row(ctx, O->r, O->counts);
      gub_overlap_restore(O);
      return 2;
    }
    if (T.tau > 0 && ot > 0) {
      // l* forces a literal of q outside r, which leaves r's other literals at 0.
      pre_remove_row(ctx, O->r, O->counts);
      gub_overlap_restore(O);
      return 2;
    }
    if (T.tau > 0 && ct > 0 && *oLit + kLit + ct <= O->litCap && *oRow + kRow < O->rowCap) {
      O->rows[*oRow + kRow++] = t;
      for (int i = 0; i < ct; ++i) O->marks[O->lits[*oLit + kLit + i]] += O->nq();
      kLit += ct;
    }
  }
  if (kLit > 0) {
    GubExtensionRecord &rec = O->recs[O->nrec++];
    rec = {kLit + same == Lq ? -1 - O->q : O->q, kLit, kRow, *oLit, *oRow};
    *oLit += kLit;
    *oRow += kRow;
    gub_overlap_restore(O);
    return GUB_OVERLAP_NEXT;
  }
  return gub_overlap_graph_extension(O, js, sigma, same, *oLit);
}

// The second pass over one partner; GUB_OVERLAP_NEXT or the result of the step.
int partner(GubOverlap *O, int q, int *oLit, int *oRow) {
  MipPresolveCtx *ctx = O->ctx;
  if (q < 0 || q >= ctx->m || q == O->r || O->removed(q)) return GUB_OVERLAP_NEXT;
  const int sq = gub_set_row_orientation(ctx, q);
  if (sq == 0) return GUB_OVERLAP_NEXT;
  O->q = q;
  O->sq = sq;
  O->Q = ctx->lp->rowMatrix[static_cast<size_t>(q)];
  int same = 0, opp = 0;
  for (int p = 0; p < O->nq(); ++p) {
    const MpreEntry &e = O->Q[static_cast<size_t>(p)];
    if (!gub_entry_usable(ctx, e)) continue;
    int &mk = O->marks[e.index];
    if (mk == 0) {
      mk = O->n0 + 2 + p;
    } else if (mk < 0) {
      const int pr = -mk - 1;
      if (e.value * O->sq * O->s0 * O->ar(pr) > 0) mk = pr + 1, ++same;
      else ++opp;
    }
  }
  if (opp > 0 || same == 0 || same != O->Lr - 1) {
    gub_overlap_restore(O);
    return GUB_OVERLAP_NEXT;
  }
  // The odd literal: r's first usable column that q lacks.
  int js = -1;
  double sigma = 0.0;
  const auto &rrow = ctx->lp->rowMatrix[static_cast<size_t>(O->r)];
  for (size_t p = 0; p < rrow.size() && js < 0; ++p)
    if (gub_entry_usable(ctx, rrow[p]) && O->marks[rrow[p].index] < 0)
      js = rrow[p].index, sigma = O->s0 * rrow[p].value;
  if (js < 0) {
    gub_overlap_restore(O);
    return GUB_OVERLAP_NEXT;
  }
  if (ctx->lp->rowSense[static_cast<size_t>(O->r)] == MPRE_SENSE_E) return equality_base(O, js, sigma);
  return inequality_base(O, js, sigma, same, gub_live_length(ctx, q), oLit, oRow);
}

int overlap(GubOverlap *O, GubIntPair *pairs, int count) {
  int i = 0;
  for (; i < count && pairs[i].second < 0; ++i) {
    const int q = pairs[i].first;
    if (q < 0 || q >= O->ctx->m || q == O->r || O->removed(q)) continue;
    if (O->ctx->lp->rowSense[static_cast<size_t>(q)] != MPRE_SENSE_E || gub_set_row_orientation(O->ctx, q) == 0)
      continue;
    equality_partner_edges(O, q);
  }
  int oLit = 0, oRow = 0;
  for (; i < count; ++i) {
    // A fixing may have left r a row whose literals are all 0: the partner rules read
    // r as a set row.
    if (gub_set_row_orientation(O->ctx, O->r) == 0) break;
    const int s = partner(O, pairs[i].first, &oLit, &oRow);
    if (s != GUB_OVERLAP_NEXT) return s;
  }
  if (O->nrec > 0) return gub_overlap_record_stage(O);
  return O->changed;
}

}  // namespace

void gub_overlap_restore(GubOverlap *O) {
  for (const MpreEntry &e : O->Q) {
    if (!gub_entry_usable(O->ctx, e)) continue;
    int &mk = O->marks[e.index];
    if (mk > O->n0 + 1) mk = 0;
    else if (mk > 0) mk = -mk;
  }
}

void gub_overlap_remark(GubOverlap *O) {
  const auto &row = O->ctx->lp->rowMatrix[static_cast<size_t>(O->r)];
  for (size_t p = 0; p < row.size(); ++p)
    if (row[p].value != 0.0 && O->ctx->colCount[static_cast<size_t>(row[p].index)] >= 0)
      O->marks[row[p].index] = -static_cast<int>(p + 1);
  O->n0 = static_cast<int>(row.size());
  O->Lr = gub_live_length(O->ctx, O->r);
}

bool gub_overlap_make_equality(MipPresolveCtx *ctx, int i) {
  if (ctx->lp->rowSense[static_cast<size_t>(i)] == MPRE_SENSE_E) return false;
  mpre_set_sense(ctx, i, MPRE_SENSE_E);
  return true;
}

std::vector<int> gub_overlap_neighbours(const MipPresolveCtx *ctx, int lit) {
  std::vector<int> out;
  if (!ctx->conflicts) return out;
  int slot = -1;
  const int *next = nullptr, *target = nullptr;
  cgraph_raw_access(ctx->conflicts, lit, &slot, &next, &target);
  for (; slot != -1; slot = next[slot]) out.push_back(target[slot]);
  return out;
}

int gub_fix_unmarked_literals(int t, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks, int *listCount,
                              int *list) {
  const double st = gub_set_row_sign(ctx, t);
  const std::vector<MpreEntry> row = ctx->lp->rowMatrix[static_cast<size_t>(t)];
  int result = 0;
  for (const MpreEntry &e : row) {
    if (!gub_entry_usable(ctx, e) || marks[e.index] != 0) continue;
    if (gub_set_literal(ctx, counts, e.index, e.value * st, 0) != 1) return MPRE_NO_MEMORY;
    if (list) list[(*listCount)++] = e.index;
    result = 1;
  }
  return result;
}

int gub_overlap_row_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int rowCap, GubIntPair *pairs,
                               int *marks, int count, int skip, int *lits, GubExtensionRecord *recs, int litCap,
                               int recCap, int *rows, int *repeat, int *fixedList, int *fixedCount) {
  if (count <= 0 || count > kMaxPartners) return 0;
  if (litCap < ctx->n || recCap < 5 * count) return 0;
  if (count > 1) std::qsort(pairs, static_cast<size_t>(count), sizeof(GubIntPair), gub_cmp_second_desc);
  if (skip) return 0;
  const int s0 = gub_set_row_orientation(ctx, r);
  if (s0 == 0) return 0;
  try {
    std::vector<int> ownList;
    int ownCount = 0;
    if (!fixedList || !fixedCount) {
      ownList.assign(static_cast<size_t>(ctx->n), 0);
      fixedList = ownList.data();
      fixedCount = &ownCount;
    }
    int dummyRepeat = 0;
    GubOverlap O;
    O.ctx = ctx;
    O.counts = counts;
    O.r = r;
    O.s0 = s0;
    O.n0 = static_cast<int>(ctx->lp->rowMatrix[static_cast<size_t>(r)].size());
    O.Lr = gub_live_length(ctx, r);
    O.marks = marks;
    O.listCount = fixedCount;
    O.list = fixedList;
    O.lits = lits;
    O.litCap = litCap;
    O.rows = rows;
    O.rowCap = rows ? rowCap : 0;
    O.recs = recs;
    O.repeat = repeat ? repeat : &dummyRepeat;
    const int s = overlap(&O, pairs, count);
    // r's live columns locate their entries again after the fixings of a partner.
    if ((s == 0 || s == 1) && !mpre_row_removed(ctx, r)) gub_overlap_remark(&O);
    return s;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
