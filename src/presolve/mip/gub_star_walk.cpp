// The star walk of the set-row group routine: from each star column (smallest degree
// first) a clique of literals pairwise in conflict through two-literal rows is grown
// greedily and written as one set row, and the two-literal rows it covers go.  On the
// way duplicate rows are removed, literals that two rows force to 0 are fixed, and
// pairs of rows that force exactly one literal become equalities.
//
// Marks while a seed is processed: the seed 2 during its scan, then +-1; a member at
// list position p +-(p + 1), signed by the polarity of its literal; a member adjacent
// to the one chosen last in the greedy growth has n added to the magnitude.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "mip/prop/row_class.h"
#include "model/model.h"
#include "presolve/mip/gub_star.h"
#include "runtime/callback.h"

namespace {

struct Walk {
  GubRun *R = nullptr;
  GubStar *S = nullptr;
  MipPresolveCtx *ctx = nullptr;
  int n = 0;
  int seed = -1;
  std::vector<int> col, deg;  // list members (position 0 the seed) and their inner degrees
  std::vector<int> rowOf;     // the row through which a member was met in the scan

  bool present(int j) const { return ctx->colCount[j] >= 0; }
  int sgn(int v) const { return v > 0 ? 1 : -1; }
  int mag(int v) const { return v < 0 ? -v : v; }

  // Row r of column u counts: recorded, live, u's entry nonzero.
  bool usable(const MpreEntry &e) const {
    const int r = e.index;
    return e.value != 0.0 && r < S->m0 && (S->edge[2 * r] != 0 || S->edge[2 * r + 1] != 0) &&
           !mpre_row_removed(ctx, r);
  }
  // Row r is a consistent edge from u: the partner, or -1.  Both columns present, both
  // polarities those of the marks, the partner not the seed.
  int partner(int r, int u) const {
    const int uc = gub_edge_code(*S, r, u), oc = gub_edge_other(*S, r, u);
    if (uc == 0 || oc == 0) return -1;
    const int o = gub_lit_col(oc);
    if (o == seed || !present(u) || !present(o) || S->mark[u] == 0 || S->mark[o] == 0) return -1;
    if (sgn(uc) != sgn(S->mark[u]) || sgn(oc) != sgn(S->mark[o])) return -1;
    return o;
  }
  void set_pos(int p) { S->mark[col[p]] = sgn(S->mark[col[p]]) * (p + 1); }
  void clear_marks() {
    for (int c : col) S->mark[c] = 0;
    col.clear(), deg.clear(), rowOf.clear();
  }
  // Edges from the member at position k to list members other than the seed.
  int inner_degree(int k) const {
    int d = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[col[k]])
      if (usable(e) && partner(e.index, col[k]) >= 0) ++d;
    return d;
  }

  int scan(int *stop);
  bool grow();
  int cover(int *clique);
  int write_row();
  int seed_step(int c, int *outcome);
};

// Step of the seed scan; 0, or a failing status.  *stop when the seed went.
int Walk::scan(int *stop) {
  const int c = seed;
  S->mark[c] = 2;
  col = {c}, rowOf = {-1};
  int P = 0, N = 0;
  *stop = 0;
  const std::vector<MpreEntry> entries = ctx->lp->colMatrix[c];
  for (const MpreEntry &e : entries) {
    if (!usable(e)) continue;
    const int r = e.index;
    const int cc = gub_edge_code(*S, r, c), pc = gub_edge_other(*S, r, c);
    if (cc == 0 || pc == 0) continue;
    const int p = gub_lit_col(pc);
    (cc > 0 ? P : N) += 1;
    if (!present(p) || S->degree[p] < 2) {
      gub_edge_clear(S, r);
      continue;
    }
    if (S->mark[p] == 0) {
      const int L = static_cast<int>(col.size());
      S->mark[p] = pc > 0 ? L + 1 : -(L + 1);
      col.push_back(p), rowOf.push_back(r);
      continue;
    }
    const int r2 = rowOf[mag(S->mark[p]) - 1];
    const bool pSame = sgn(pc) == sgn(S->mark[p]);
    const bool cSame = sgn(cc) == sgn(gub_edge_code(*S, r2, c));
    R->changed = 1;
    if (pSame == cSame) {
      // A copy of r2, or the pair that makes r2's literals sum to exactly one.
      if ((!pSame || ctx->lp->rowSense[r] == MPRE_SENSE_E) && ctx->lp->rowSense[r2] != MPRE_SENSE_E)
        mpre_set_sense(ctx, r2, MPRE_SENSE_E);
      pre_remove_row(ctx, r, R->counts);
      gub_edge_clear(S, r);
    } else if (pSame) {
      if (gub_fix_literal_zero(R, pc) != 1) return MPRE_NO_MEMORY;
      if (!present(c)) break;
    } else {
      if (gub_fix_literal_zero(R, cc) != 1) return MPRE_NO_MEMORY;
      break;
    }
  }
  if (!present(c)) {
    *stop = 1;
    return 0;
  }
  if (!((P >= 2 && N == 0) || (N >= 2 && P == 0)) || col.size() < 3) {
    *stop = 1;
    return 0;
  }
  S->mark[c] = P > 0 ? 1 : -1;
  return 0;
}

// The greedy growth; true when it gives a complete clique of the list (the list then
// holds exactly its members, the seed first).
bool Walk::grow() {
  // Members fixed during the scan take no part.
  size_t w = 1;
  for (size_t k = 1; k < col.size(); ++k) {
    if (!present(col[k])) {
      S->mark[col[k]] = 0;
      continue;
    }
    col[w] = col[k], rowOf[w] = rowOf[k];
    set_pos(static_cast<int>(w));
    ++w;
  }
  col.resize(w), rowOf.resize(w);
  if (col.size() < 3) return false;
  deg.assign(col.size(), 0);
  for (size_t k = 1; k < col.size(); ++k) deg[k] = inner_degree(static_cast<int>(k));
  int t = 1, s = 0;
  for (;;) {
    const int L = static_cast<int>(col.size());
    int best = t;
    for (int k = t + 1; k < L; ++k)
      if (deg[k] > deg[best]) best = k;
    std::swap(col[t], col[best]), std::swap(deg[t], deg[best]), std::swap(rowOf[t], rowOf[best]);
    set_pos(t), set_pos(best);
    s = 0;
    const int m = col[t];
    for (const MpreEntry &e : ctx->lp->colMatrix[m]) {
      if (!usable(e)) continue;
      const int o = partner(e.index, m);
      if (o < 0) continue;
      if (mag(S->mark[o]) <= t) ++s;
      else if (mag(S->mark[o]) <= n) S->mark[o] += sgn(S->mark[o]) * n;
    }
    int kept = t + 1;
    for (int k = t + 1; k < L; ++k) {
      const int o = col[k];
      if (mag(S->mark[o]) > n) {
        col[kept] = o, rowOf[kept] = rowOf[k];
        set_pos(kept);
        ++kept;
      } else {
        S->mark[o] = 0;
      }
    }
    col.resize(kept), rowOf.resize(kept), deg.resize(kept);
    // The inner degrees count edges within what is left of the list.
    for (int k = t + 1; k < kept; ++k) deg[k] = inner_degree(k);
    if (s == t - 1 && t + 1 < kept) {
      ++t;
      continue;
    }
    return s == t - 1 && t + 1 == kept;
  }
}

// Free row slots of the working data.
int row_room(const MipPresolveCtx *ctx) {
  const BbLpData *lp = ctx->lp;
  size_t cap = static_cast<size_t>(ctx->mL) + ctx->XR;
  cap = std::min(cap, static_cast<size_t>(lp->rowCapacity));
  cap = std::min(cap, ctx->rhs.size());
  cap = std::min(cap, lp->rowSense.size());
  cap = std::min(cap, lp->rowClass.size() - 1);
  cap = std::min(cap, lp->rowFlags.size() - 1);
  if (!lp->minCount.empty()) cap = std::min(cap, lp->minCount.size());
  if (!lp->rowFlags2.empty()) cap = std::min(cap, lp->rowFlags2.size() - 1);
  return static_cast<int>(cap) - ctx->m;
}

// Room for the clique row in both matrices, taken before anything is removed, so that
// writing the row cannot fail; false when the row cannot be written.
bool reserve_row(MipPresolveCtx *ctx, const std::vector<int> &members) {
  if (row_room(ctx) < 2) return false;
  try {
    BbLpData *lp = ctx->lp;
    const size_t m = static_cast<size_t>(ctx->m);
    if (lp->rowMatrix.size() <= m) lp->rowMatrix.resize(m + 1);
    lp->rowMatrix[m].clear();
    lp->rowMatrix[m].reserve(members.size());
    for (int j : members) lp->colMatrix[j].reserve(lp->colMatrix[j].size() + 1);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The covered rows of the clique; 0 no equality row met, 1 an equality row E1 met (the
// walk then ends), or a failing status.
int Walk::cover(int *e1Out) {
  *e1Out = -1;
  int E1 = -1, sharedFixed = 0;
  const size_t listStart = S->removal.size();

  for (size_t k = 0; k < col.size(); ++k) {
    const int u = col[k];
    if (!present(u)) continue;
    const std::vector<MpreEntry> entries = ctx->lp->colMatrix[u];
    for (const MpreEntry &e : entries) {
      if (!usable(e)) continue;
      const int r = e.index;
      if (partner(r, u) < 0) continue;
      if (ctx->lp->rowSense[r] == MPRE_SENSE_E) {
        if (E1 < 0) {
          E1 = r;
          continue;
        }
        if (r == E1) continue;
        R->changed = 1;
        // Two equality rows in one clique: each needs one true literal, and at most one
        // literal of the clique is true, so only a shared literal serves both.
        std::vector<int> e1Cols;
        for (const MpreEntry &f : ctx->lp->rowMatrix[E1])
          if (f.value != 0.0 && present(f.index)) e1Cols.push_back(f.index);
        int shared = 0, live = 0;
        for (const MpreEntry &f : ctx->lp->rowMatrix[r]) {
          if (f.value == 0.0 || !present(f.index)) continue;
          ++live;
          for (int j : e1Cols) shared += j == f.index;
        }
        if (sharedFixed || live == 0 || shared == 0) return MPRE_INFEASIBLE;
        if (shared != static_cast<int>(e1Cols.size())) {
          for (const MpreEntry &f : std::vector<MpreEntry>(ctx->lp->rowMatrix[r])) {
            const int j = f.index;
            if (f.value == 0.0 || !present(j)) continue;
            bool inE1 = false;
            for (int q : e1Cols) inE1 = inE1 || q == j;
            if (!inE1) continue;
            // The shared literal is 1 (its polarity is the sign of its mark).
            const int code = S->mark[j] > 0 ? -(j + 1) : j + 1;
            if (gub_fix_literal_zero(R, code) != 1) return MPRE_NO_MEMORY;
            S->mark[j] = 0;
            sharedFixed = 1;
          }
        }
        pre_remove_row(ctx, r, R->counts);
        gub_edge_clear(S, r);
      } else if (k == 0) {
        pre_remove_row(ctx, r, R->counts);
        gub_edge_clear(S, r);
        R->changed = 1;
      } else if (!S->listed[r]) {
        // The clique row covers r: it waits for its removal, and later seeds no longer
        // take it as an edge (else they would write cliques the first one contains).
        S->listed[r] = 1;
        S->removal.push_back(r);
        R->changed = 1;
        gub_edge_clear(S, r);
      }
    }
  }
  *e1Out = E1;
  if (E1 < 0) return 0;
  // E1 holds the one literal of the clique that may be 1: the rows this clique listed
  // go now, and every member outside E1 has its literal fixed at 0.
  while (S->removal.size() > listStart) {
    const int r = S->removal.back();
    S->removal.pop_back();
    S->listed[r] = 0;
    pre_remove_row(ctx, r, R->counts);
    gub_edge_clear(S, r);
  }
  R->changed = 1;
  for (const MpreEntry &f : ctx->lp->rowMatrix[E1])
    if (f.value != 0.0 && present(f.index)) S->mark[f.index] = 0;
  for (int j : col) {
    if (!present(j) || S->mark[j] == 0) continue;
    const int code = S->mark[j] > 0 ? j + 1 : -(j + 1);
    S->mark[j] = 0;
    if (gub_fix_literal_zero(R, code) != 1) return MPRE_NO_MEMORY;
  }
  return 1;
}

// Writes the clique row sum of the members' literals <= 1 at index m (room reserved).
int Walk::write_row() {
  BbLpData *lp = ctx->lp;
  const int m = ctx->m;
  double rhs = 1.0;
  std::vector<MpreEntry> &row = lp->rowMatrix[m];
  row.clear();
  for (int j : col) {
    if (!present(j)) continue;
    const double a = S->mark[j] > 0 ? 1.0 : -1.0;
    if (a < 0) rhs -= 1.0;
    row.push_back(MpreEntry{j, a});
  }
  for (int j : col) S->mark[j] = 0;
  if (row.empty()) return 0;
  std::sort(row.begin(), row.end(), [](const MpreEntry &a, const MpreEntry &b) { return a.index < b.index; });
  for (const MpreEntry &e : row) {
    // The new row has the largest index, so the column stays in row order.
    lp->colMatrix[e.index].push_back(MpreEntry{m, e.value});
    ctx->colCount[e.index] += 1;
    R->counts->nnz += 1;
  }
  ctx->rhs[m] = rhs;
  if (static_cast<size_t>(m) < lp->rhs.size()) lp->rhs[m] = rhs;
  lp->rowSense[m] = MPRE_SENSE_L;
  lp->rowClass[m] = ROWCLASS_SETPACK;
  lp->rowFlags[m] = 0;
  if (static_cast<size_t>(m) < lp->rowTypes.size()) lp->rowTypes[m] = 'L';
  if (!lp->rowFlags2.empty()) lp->rowFlags2[m] = 0;
  ctx->m += 1;
  lp->nRows = std::max(lp->nRows, ctx->m);
  R->counts->ncons += 1;
  S->newRows += 1;
  mpre_refresh_row(ctx, m);
  return 1;
}

// One visit of seed c: *outcome 0 move on, 1 a clique row was written (visit again), 2
// the walk ends.  0, or a failing status.
int Walk::seed_step(int c, int *outcome) {
  *outcome = 0;
  seed = c;
  int stop = 0;
  int s = scan(&stop);
  if (s == 0 && !stop && grow() && reserve_row(ctx, col)) {
    S->attempted = 1;
    int e1 = -1;
    s = cover(&e1);
    if (s == 1) {
      *outcome = 2;
      s = 0;
    } else if (s == 0) {
      *outcome = write_row() ? 1 : 0;
    }
  } else if (s == 0) {
    if (R->signMap.empty() || R->signMap[c] == 0) ctx->colInfo[c].word[0] |= GUB_WORD_GROUPED;
  }
  clear_marks();
  return s;
}

}  // namespace

int gub_poll(MipPresolveCtx *ctx) {
  KXmodel m = ctx->model;
  if (!m) return 0;
  return env_callback_dispatch(m, ctx->start, ctx->timeLimit, m->nPreActive == 1 ? KX_LOC_PRESOLVE : KX_LOC_MIP, 0);
}

int gub_star_walk(GubRun *R, GubStar *S) {
  Walk W;
  W.R = R, W.S = S, W.ctx = R->ctx, W.n = R->ctx->n;
  for (int i = static_cast<int>(S->stars.size()) - 1; i >= 0;) {
    if (i % 200 == 0) {
      const int a = gub_poll(R->ctx);
      if (a < 0) return MPRE_STOPPED;
      if (a > 0) break;
    }
    const int c = S->stars[i].first;
    if (R->ctx->colCount[c] < 0) {
      --i;
      continue;
    }
    int outcome = 0;
    const int s = W.seed_step(c, &outcome);
    if (s != 0) return s;
    if (outcome == 2) break;
    if (outcome == 0) --i;
  }
  return 0;
}
