// The extension stage of the set-row overlap reductions: the base row r (an inequality
// when the literals were collected) takes the literals of a partner q (which holds all
// of r but the odd literal l*, with r's signs) that conflict with l*, through the
// conflict graph or a recorded third row through l*'s column; every literal of q then
// excludes every literal of the extended r.  After an extension the rows inside the
// extended r, or holding it, go, and the partners are strengthened through their third
// rows.
#include <new>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub_overlap.h"

namespace {

constexpr int kLocalLimit = 50;

bool is_equality(const MipPresolveCtx *ctx, int i) { return ctx->lp->rowSense[static_cast<size_t>(i)] == MPRE_SENSE_E; }

int signed_literal(int j, double as) { return as > 0 ? j : -1 - j; }

// Whether row t lies in r: every read entry of t (usable ones, or with all set every
// entry with a nonzero coefficient on a live column) is a column of r.  *opp counts the
// read entries whose literal is the complement of r's.
bool lies_in_r(const GubOverlap *O, int t, bool all, int *opp) {
  const MipPresolveCtx *ctx = O->ctx;
  const double st = gub_set_row_sign(ctx, t);
  *opp = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(t)]) {
    const bool read = all ? e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0
                          : gub_entry_usable(ctx, e);
    if (!read) continue;
    const int mk = O->marks[e.index];
    if (mk >= 0) return false;
    if (e.value * st * O->s0 * O->ar(-mk - 1) < 0) ++*opp;
  }
  return true;
}

// Every usable literal of set row a is a literal of set row b (so b implies a).  Both
// rows hold their entries in index order.
bool literals_within(const MipPresolveCtx *ctx, int a, int b) {
  const auto &A = ctx->lp->rowMatrix[static_cast<size_t>(a)];
  const auto &B = ctx->lp->rowMatrix[static_cast<size_t>(b)];
  const double sa = gub_set_row_sign(ctx, a), sb = gub_set_row_sign(ctx, b);
  size_t k = 0;
  for (const MpreEntry &e : A) {
    if (!gub_entry_usable(ctx, e)) continue;
    while (k < B.size() && B[k].index < e.index) ++k;
    if (k == B.size() || B[k].index != e.index || e.value * sa * B[k].value * sb <= 0) return false;
  }
  return true;
}

// Row q (a partner or a third row) inside the extended r, every live literal of q
// being one of r's: an inequality q goes (0); an equality q leaves r's other literals
// at 0 and r goes (1); 3 memory.
int inside_r(GubOverlap *O, int q) {
  if (!is_equality(O->ctx, q)) {
    pre_remove_row(O->ctx, q, O->counts);
    return 0;
  }
  if (gub_fix_first_only_literals(O->r, q, O->ctx, O->counts, O->marks, O->listCount, O->list) == MPRE_NO_MEMORY)
    return MPRE_NO_MEMORY;
  pre_remove_row(O->ctx, O->r, O->counts);
  return 1;
}

// The collected columns cols[0..k) of partner q, as q's signed literals in q's order;
// their number.  Marks of the columns stay 0 afterwards.
int partner_literals(GubOverlap *O, int q, int *cols, int k) {
  MipPresolveCtx *ctx = O->ctx;
  const double sq = gub_set_row_sign(ctx, q);
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(q)];
  for (int i = 0; i < k; ++i) O->marks[cols[i]] = i + 1;
  for (const MpreEntry &e : row)
    if (gub_entry_usable(ctx, e) && O->marks[e.index] > 0) O->marks[e.index] += e.value * sq >= 0 ? k : 2 * k;
  for (int i = 0; i < k; ++i)
    if (O->marks[cols[i]] <= k) O->marks[cols[i]] = 0;
  int n = 0;
  for (const MpreEntry &e : row) {
    if (!gub_entry_usable(ctx, e) || O->marks[e.index] <= 0) continue;
    cols[n++] = signed_literal(e.index, e.value * sq);
    O->marks[e.index] = 0;
  }
  return n;
}

// r takes the k signed literals cols of partner q, which held `held` of r's literals;
// a q that then lies in r goes, or settles r (rho 1).  0 refused (nothing changed), 1
// extended, 3 memory.
int extend_by_partner(GubOverlap *O, int q, int *cols, int k, int held, int *rho) {
  MipPresolveCtx *ctx = O->ctx;
  if (k == 0 || !gub_row_add_literals(ctx, O->r, O->marks, cols, k, O->counts)) return 0;
  O->n0 = static_cast<int>(ctx->lp->rowMatrix[static_cast<size_t>(O->r)].size());
  O->Lr = gub_live_length(ctx, O->r);
  *O->repeat = 1;
  if (gub_live_length(ctx, q) == held + k) {
    const int s = inside_r(O, q);
    if (s == MPRE_NO_MEMORY) return s;
    if (s == 1) *rho = 1;
  }
  return 1;
}

// Partner q of a record with its third rows, when r and q overlap without either
// holding the other: a third row holding all of q's own literals lets q take the
// literals of r it holds, and a third row inside r and q takes the literals they share.
// rho is updated; 1 when r went.
int strengthen_partner(GubOverlap *O, const GubExtensionRecord &rec, int q, int out, int *rho) {
  MipPresolveCtx *ctx = O->ctx;
  const int n = ctx->n;
  const double sq = gub_set_row_sign(ctx, q);
  const std::vector<MpreEntry> Q = ctx->lp->rowMatrix[static_cast<size_t>(q)];
  for (size_t p = 0; p < Q.size(); ++p) {
    if (!gub_entry_usable(ctx, Q[p])) continue;
    int &mk = O->marks[Q[p].index];
    mk = mk < 0 ? mk - n : static_cast<int>(p) + 1;
  }
  auto restore = [&]() {
    for (const MpreEntry &e : Q) {
      if (!gub_entry_usable(ctx, e)) continue;
      int &mk = O->marks[e.index];
      if (mk < -n) mk += n;
      else if (mk >= 0) mk = 0;
    }
  };
  for (int i = 0; i < rec.rowCount; ++i) {
    const int t = O->rows[rec.rowOffset + i];
    if (O->removed(t) || gub_set_row_orientation(ctx, t) == 0) continue;
    const double st = gub_set_row_sign(ctx, t);
    int outside = 0, bothOpp = 0, rSame = 0, rOpp = 0, qSame = 0, qOpp = 0;
    int local[kLocalLimit];
    for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(t)]) {
      if (!gub_entry_usable(ctx, e)) continue;
      const int mk = O->marks[e.index];
      if (mk == 0) {
        ++outside;
      } else if (mk < 0) {
        const bool both = mk < -n;
        const int p = both ? -mk - n - 1 : -mk - 1;
        if (e.value * st * O->s0 * O->ar(p) >= 0) {
          if (both) continue;
          if (rSame++ < kLocalLimit) local[rSame - 1] = signed_literal(e.index, e.value * st);
        } else {
          ++(both ? bothOpp : rOpp);
        }
      } else {
        ++(e.value * st * sq * Q[static_cast<size_t>(mk - 1)].value >= 0 ? qSame : qOpp);
      }
    }
    // t holds every literal of q outside r (each excludes every literal of t), so q can
    // take t's literals of r.  A literal of q that t holds opposite gives no such
    // conflict, so that case is left alone.
    if (qSame == out && qOpp == 0 && rSame <= kLocalLimit) {
      if (rSame > 0 && !is_equality(ctx, q) && gub_row_add_literals(ctx, q, nullptr, local, rSame, O->counts)) {
        *rho = 1;
        // Rows that now lie in q go (read directly: a literal held opposite keeps a row).
        if (outside == 0 && !is_equality(ctx, t) && literals_within(ctx, t, q)) pre_remove_row(ctx, t, O->counts);
        if (!is_equality(ctx, O->r) && literals_within(ctx, O->r, q)) pre_remove_row(ctx, O->r, O->counts);
      }
    } else if (outside == 0 && qOpp + rOpp + bothOpp == 0 && !is_equality(ctx, t)) {
      // t lies inside r and q with their literals: it takes the literals they share.
      int shared[kLocalLimit];
      int k = 0;
      bool fits = true;
      for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(q)]) {
        if (!gub_entry_usable(ctx, e) || O->marks[e.index] >= -n) continue;
        if (k == kLocalLimit) {
          fits = false;
          break;
        }
        shared[k++] = signed_literal(e.index, e.value * sq);
      }
      if (fits) {
        int kept = 0;
        for (int a = 0; a < k; ++a) {
          const int c = shared[a] >= 0 ? shared[a] : -1 - shared[a];
          bool inT = false;
          for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(t)]) inT = inT || e.index == c;
          if (!inT) shared[kept++] = shared[a];
        }
        if (kept > 0 && gub_row_add_literals(ctx, t, nullptr, shared, kept, O->counts)) {
          *rho = 1;
          if (!is_equality(ctx, q) && literals_within(ctx, q, t)) pre_remove_row(ctx, q, O->counts);
          else if (!is_equality(ctx, O->r) && literals_within(ctx, O->r, t)) pre_remove_row(ctx, O->r, O->counts);
        }
      }
    }
    if (O->removed(O->r)) {
      restore();
      return 1;
    }
  }
  restore();
  return 0;
}

// The best record: r takes its partner's collected literals, then its third rows inside
// the extended r are settled.  GUB_OVERLAP_NEXT to go on with the further records
// (rho set), or the result of the step.
int best_record(GubOverlap *O, GubExtensionRecord &rec, int *rho) {
  MipPresolveCtx *ctx = O->ctx;
  const int q = rec.rowCode < 0 ? -1 - rec.rowCode : rec.rowCode;
  if (O->removed(q)) return O->changed;
  int *cols = O->lits + rec.litOffset;
  const int k = partner_literals(O, q, cols, rec.litCount);
  *rho = 2;
  const int s = extend_by_partner(O, q, cols, k, O->Lr - 1, rho);
  if (s != 1) return s == 0 ? O->changed : s;
  if (O->removed(O->r)) return *rho;
  for (int i = 0; i < rec.rowCount; ++i) {
    const int t = O->rows[rec.rowOffset + i];
    if (O->removed(t) || gub_set_row_orientation(ctx, t) == 0 || gub_live_length(ctx, t) > O->Lr) continue;
    int opp = 0;
    if (!lies_in_r(O, t, true, &opp)) continue;
    if (opp == 1) {
      // t's literals other than the opposite one would each make r's literal there 0
      // and its complement in t 1: they are 0, and an equality t has the last at 1.
      if (gub_fix_shared_literals(O->r, t, ctx, O->counts, O->marks, O->listCount, O->list) == MPRE_NO_MEMORY)
        return MPRE_NO_MEMORY;
      if (is_equality(ctx, t)) {
        const double st = gub_set_row_sign(ctx, t);
        const std::vector<MpreEntry> trow = ctx->lp->rowMatrix[static_cast<size_t>(t)];
        for (const MpreEntry &e : trow) {
          if (!gub_entry_usable(ctx, e)) continue;
          if (gub_set_literal(ctx, O->counts, e.index, e.value * st, 1) != 1) return MPRE_NO_MEMORY;
          O->note_fixed(e.index);
        }
      }
      pre_remove_row(ctx, t, O->counts);
      return 1;
    }
    // Two or more opposite literals: left alone (not settled here).
    if (opp >= 2) continue;
    const int s = inside_r(O, t);
    if (s != 0) return s;
  }
  return GUB_OVERLAP_NEXT;
}

// A further record against the extended r; GUB_OVERLAP_NEXT or the result of the step.
int further_record(GubOverlap *O, GubExtensionRecord &rec, int *rho) {
  MipPresolveCtx *ctx = O->ctx;
  const int q = rec.rowCode < 0 ? -1 - rec.rowCode : rec.rowCode;
  if (O->removed(q) || gub_set_row_orientation(ctx, q) == 0) return GUB_OVERLAP_NEXT;
  int *cols = O->lits + rec.litOffset;
  int kept = 0;
  for (int i = 0; i < rec.litCount; ++i)
    if (ctx->colCount[static_cast<size_t>(cols[i])] >= 0 && O->marks[cols[i]] >= 0) cols[kept++] = cols[i];
  const double sq = gub_set_row_sign(ctx, q);
  int out = 0, same = 0, opp = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(q)]) {
    if (!gub_entry_usable(ctx, e)) continue;
    const int mk = O->marks[e.index];
    if (mk == 0) ++out;
    else if (mk < 0) ++(e.value * sq * O->s0 * O->ar(-mk - 1) > 0 ? same : opp);
  }
  if (same == O->Lr) {
    // r lies in q with q's literals.
    pre_remove_row(ctx, O->r, O->counts);
    return *rho;
  }
  if (out == 0 && opp == 0) {
    const int s = inside_r(O, q);
    if (s != 0) return s;
    return O->removed(O->r) ? *rho : GUB_OVERLAP_NEXT;
  }
  if (same + 1 != O->Lr) {
    if (out <= kept && opp == 0 && same > 0 && strengthen_partner(O, rec, q, out, rho)) return *rho;
    return GUB_OVERLAP_NEXT;
  }
  if (opp > 0 || kept == 0) return GUB_OVERLAP_NEXT;
  const int k = partner_literals(O, q, cols, kept);
  const int s = extend_by_partner(O, q, cols, k, same, rho);
  if (s != 1) return s == 0 ? *rho : s;
  if (O->removed(O->r)) return *rho;
  for (int i = 0; i < rec.rowCount; ++i) {
    const int t = O->rows[rec.rowOffset + i];
    if (O->removed(t) || gub_set_row_orientation(ctx, t) == 0 || gub_live_length(ctx, t) > O->Lr) continue;
    int tOpp = 0;
    if (!lies_in_r(O, t, false, &tOpp) || tOpp != 0) continue;
    const int s = inside_r(O, t);
    if (s == 1) *rho = 1;
    if (s != 0) return s;
  }
  return O->removed(O->r) ? *rho : GUB_OVERLAP_NEXT;
}

}  // namespace

int gub_overlap_graph_extension(GubOverlap *O, int js, double sigma, int same, int oLit) {
  MipPresolveCtx *ctx = O->ctx;
  const int n = ctx->conflicts ? ctx->conflicts->n : 0;
  int k = 0;
  if (js < n) {
    for (int lam : gub_overlap_neighbours(ctx, sigma > 0 ? js : js + n)) {
      const bool comp = lam >= n;
      const int v = comp ? lam - n : lam;
      if (!O->q_only(O->marks[v]) || ctx->colCount[static_cast<size_t>(v)] < 0) continue;
      const double aqs = O->aq(O->marks[v]) * O->sq;
      if ((aqs > 0) != comp) {
        // l* conflicts with q's literal on v: v may join r.
        if (oLit + k < O->litCap) O->lits[oLit + k++] = signed_literal(v, aqs);
        continue;
      }
      // l* implies q's literal on v, which excludes r's other literals through q: r says
      // no more than l* -> v.
      const int terms = ctx->lp->termCount.empty()
                            ? O->Lr + (ctx->lp->rowSense[static_cast<size_t>(O->r)] != MPRE_SENSE_E)
                            : ctx->lp->termCount[static_cast<size_t>(O->r)];
      if (terms <= 3) continue;
      gub_overlap_restore(O);
      const std::vector<MpreEntry> rrow = ctx->lp->rowMatrix[static_cast<size_t>(O->r)];
      for (const MpreEntry &e : rrow) {
        if (e.index == js || !gub_entry_usable(ctx, e)) continue;
        if (O->s0 * e.value < 0) ctx->rhs[static_cast<size_t>(O->r)] -= e.value;
        mpre_set_coef(ctx, O->counts, O->r, e.index, 0.0);
        if (!ctx->lp->termCount.empty()) ctx->lp->termCount[static_cast<size_t>(O->r)] -= 1;
        O->marks[e.index] = 0;
      }
      int lit = comp ? -1 - v : v;
      gub_row_add_literals(ctx, O->r, O->marks, &lit, 1, O->counts);
      *O->repeat = 1;
      return 2;
    }
  }
  gub_overlap_restore(O);
  if (k == 0) return GUB_OVERLAP_NEXT;
  const int Lq = gub_live_length(ctx, O->q);
  if (!gub_row_add_literals(ctx, O->r, O->marks, O->lits + oLit, k, O->counts)) return GUB_OVERLAP_NEXT;
  *O->repeat = 1;
  if (Lq == same + k) {
    const int s = inside_r(O, O->q);
    if (s != 0) return s;
  }
  return 2;
}

int gub_overlap_record_stage(GubOverlap *O) {
  // A later partner may have made r an equality: r then says that one of its literals
  // is true, which the collected literals would weaken.
  if (O->ctx->lp->rowSense[static_cast<size_t>(O->r)] == MPRE_SENSE_E || gub_set_row_orientation(O->ctx, O->r) == 0)
    return O->changed;
  if (O->nrec > 1)
    std::qsort(O->recs, static_cast<size_t>(O->nrec), sizeof(GubExtensionRecord), gub_cmp_flagged_first);
  int rho = 0;
  int s = best_record(O, O->recs[0], &rho);
  if (s != GUB_OVERLAP_NEXT) return s;
  for (int i = 1; i < O->nrec && !O->removed(O->r); ++i) {
    s = further_record(O, O->recs[i], &rho);
    if (s != GUB_OVERLAP_NEXT) return s;
  }
  return rho;
}
