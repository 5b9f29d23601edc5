// Cover rows (at least one literal is 1) against the cover rows that share their
// columns: a row that holds all literals of another is implied by it and goes; two rows
// equal but for one literal of opposite sign resolve (one shared literal is fixed, a
// longer resolvent replaces both); a base row S + l0 with siblings S + l1, ..., S + lw-1
// becomes S v (l0 ^ ... ^ lw-1), written w sum(S) + sum(l) >= w, and may absorb one
// more row S + Q with weights wq + 1 on S and q on the l; in the second sweep a row and
// one that differs from it in one literal merge the same way.
#include <algorithm>
#include <cmath>
#include <new>

#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

namespace {

struct Sg3 {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  GubRun run;                  // row forms
  std::vector<int> signMark;   // literal sign of a pattern column
  std::vector<int> rowMark;    // 2 base, 1 candidate, -1 clashing candidate
  std::vector<int> colMark;    // 1 base column, raised per accepted member
  std::vector<int> colList;    // pattern columns
  std::vector<int> cand;       // base row at slot 0, then candidates
};

int orientation(Sg3 &S, int r) { return gub_cover_rho(&S.run, r); }

int live_n(const MipPresolveCtx *ctx, int r) {
  int k = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) ++k;
  return k;
}

bool usable(const MipPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && ctx->lb[j] != ctx->ub[j];
}

// Row k becomes a ">=" row of class 2 with the new right-hand side.
void finish_rewrite(Sg3 &S, int k, double rhs) {
  BbLpData *lp = S.ctx->lp;
  lp->rowClass[k] = ROWCLASS_BIN_KNAP;
  lp->rowSense[k] = MPRE_SENSE_G;
  S.ctx->rhs[k] = rhs;
  mpre_refresh_row(S.ctx, k);
}

double negative_sum(const MipPresolveCtx *ctx, int k) {
  double s = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[k])
    if (e.value < 0 && ctx->colCount[e.index] >= 0) s += e.value;
  return s;
}

int reduce_row(Sg3 &S, int r, int sweep) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const int nr = live_n(ctx, r);
  if (nr <= 1 || lp->rowSense[r] == MPRE_SENSE_E) return 0;
  const double mr = orientation(S, r);
  S.colList.clear();
  S.cand.assign(1, r);
  S.rowMark[r] = 2;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int j = e.index;
    if (e.value == 0.0 || !usable(ctx, j)) continue;
    S.signMark[j] = e.value * mr < 0 ? -1 : 1;
    S.colMark[j] = 1;
    S.colList.push_back(j);
    for (const MpreEntry &c : lp->colMatrix[j]) {
      const int i = c.index;
      if (S.rowMark[i] != 0 || mpre_row_removed(ctx, i) || lp->rowSense[i] == MPRE_SENSE_E) continue;
      if (orientation(S, i) == 0) continue;
      S.rowMark[i] = 1;
      S.cand.push_back(i);
    }
  }
  const int nBase = static_cast<int>(S.colList.size());
  int result = 0, siblings = 0, oneSided = 0, best = -1, bestSize = -1, bestMatch = 0;
  for (size_t slot = 1; slot < S.cand.size() && result == 0; ++slot) {
    const int i = S.cand[slot];
    if (i < 0 || S.rowMark[i] <= 0) continue;
    const double mi = orientation(S, i);
    int extra = 0, match = 0, clash = 0, clashCol = -1, agreeCol = -1;
    bool dropped = false;
    for (const MpreEntry &e : lp->rowMatrix[i]) {
      const int j = e.index;
      if (e.value == 0.0 || !usable(ctx, j)) continue;
      const int sg = e.value * mi < 0 ? -1 : 1;
      if (S.signMark[j] == 0) {
        ++extra;
      } else if (S.signMark[j] == sg) {
        ++match, agreeCol = j;
      } else {
        if (match > 0 && extra > 0) {
          dropped = true;
          break;
        }
        ++clash, clashCol = j;
        S.rowMark[i] = -1;
      }
    }
    if (dropped) continue;
    const int ni = live_n(ctx, i);
    if (clash == 0 && match > 0 && match == nr) {
      pre_remove_row(ctx, i, S.counts);
      result = 1;
    } else if (clash == 0 && match > 0 && match == ni) {
      pre_remove_row(ctx, r, S.counts);
      result = 1;
    } else if (clash == 0 && match == nr - 1 && match == ni - 1) {
      // A sibling: moved behind the siblings found so far.
      const size_t to = 1 + siblings + oneSided;
      std::swap(S.cand[slot], S.cand[to]);
      ++siblings;
    } else if (clash == 0 && ((match == nr - 1) != (match == ni - 1))) {
      const size_t to = 1 + siblings + oneSided;
      std::swap(S.cand[slot], S.cand[to]);
      S.cand[to] = -1 - i;
      ++oneSided;
      const int size = std::max(nr - 1, ni - 1);
      if (size > bestSize) best = i, bestSize = size, bestMatch = match;
    } else if (clash == 1 && match > 0 && match + 1 == nr && nr == ni) {
      if (match == 1) {
        // (a v l) and (a v not-l): a holds.
        double ai = 0.0;
        for (const MpreEntry &e : lp->rowMatrix[i])
          if (e.index == agreeCol) ai = e.value * mi;
        if (gub_fix(ctx, S.counts, agreeCol, ai > 0 ? ctx->ub[agreeCol] : ctx->lb[agreeCol]) != 1)
          return MPRE_NO_MEMORY;
        pre_remove_row(ctx, i, S.counts);
        pre_remove_row(ctx, r, S.counts);
      } else {
        // (A v l) and (A v not-l): A holds, which row i says without its clashing literal.
        double ai = 0.0;
        for (const MpreEntry &e : lp->rowMatrix[i])
          if (e.index == clashCol) ai = e.value;
        pre_remove_row(ctx, r, S.counts);
        if (ai * mi < 0) ctx->rhs[i] += mi;
        mpre_set_coef(ctx, S.counts, i, clashCol, 0.0);
        mpre_refresh_row(ctx, i);
      }
      result = 1;
    }
  }
  if (result == 0 && siblings > 0) {
    // The siblings first, in the order found (stable), then the one-sided rows.
    std::stable_partition(S.cand.begin() + 1, S.cand.begin() + 1 + siblings + oneSided, [](int v) { return v >= 0; });
    int w = 1;
    std::vector<int> members;
    for (int t = 1; t <= siblings; ++t) {
      const int i = S.cand[t];
      if (i < 0 || mpre_row_removed(ctx, i)) continue;
      const double mi = orientation(S, i);
      int extra = 0, match = 0;
      bool reject = false;
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
        const int sg = e.value * mi < 0 ? -1 : 1;
        if (S.colMark[j] == 0) {
          if (S.signMark[j] == 0) ++extra;
          else if (S.signMark[j] == sg) ++match;
          else reject = true;
        } else if (S.colMark[j] != w) {
          reject = true;
        }
      }
      if (reject) continue;
      if (match > 0 && extra == 0) {
        pre_remove_row(ctx, i, S.counts);
        result = 1;
        continue;
      }
      if (match > 0) continue;
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
        if (S.colMark[j] == 0) {
          S.signMark[j] = e.value * mi < 0 ? -1 : 1;
          S.colList.push_back(j);
        } else {
          S.colMark[j] += 1;
        }
      }
      members.push_back(i);
      pre_remove_row(ctx, i, S.counts);
      result = 1;
      ++w;
    }
    if (w >= 2) {
      // Absorption of one row S + Q among the one-sided rows.
      int absorb = -1, q = 0;
      for (int t = 1 + siblings; t < 1 + siblings + oneSided; ++t) {
        const int b = S.cand[t] < 0 ? -1 - S.cand[t] : S.cand[t];
        if (mpre_row_removed(ctx, b)) continue;
        int onS = 0, fresh = 0;
        bool ok = true;
        for (const MpreEntry &e : lp->rowMatrix[b]) {
          const int j = e.index;
          if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
          if (S.colMark[j] == w) ++onS;
          else if (S.colMark[j] != 0 || S.signMark[j] != 0) ok = false;
          else ++fresh;
        }
        if (ok && onS == nr - 1 && fresh > q) absorb = b, q = fresh;
      }
      const double W = absorb >= 0 ? w * q + 1.0 : w, Lw = absorb >= 0 ? q : 1.0;
      std::vector<MpreEntry> moved;
      if (absorb >= 0) {
        const double mb = orientation(S, absorb);
        for (const MpreEntry &e : lp->rowMatrix[absorb])
          if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && S.colMark[e.index] == 0)
            moved.push_back({e.index, e.value * mb});
        pre_remove_row(ctx, absorb, S.counts);
      }
      const std::vector<MpreEntry> rowR = lp->rowMatrix[r];
      for (const MpreEntry &e : rowR) {
        if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        const double v = S.colMark[e.index] == w ? (e.value > 0 ? 1.0 : -1.0) * W * mr : e.value * mr * Lw;
        mpre_set_coef(ctx, S.counts, r, e.index, v);
      }
      for (const MpreEntry &e : moved) mpre_set_coef(ctx, S.counts, r, e.index, e.value);
      for (size_t t = static_cast<size_t>(nBase); t < S.colList.size(); ++t) {
        const int j = S.colList[t];
        if (S.colMark[j] == 0 && ctx->colCount[j] >= 0)
          mpre_set_coef(ctx, S.counts, r, j, S.signMark[j] < 0 ? -Lw : Lw);
      }
      finish_rewrite(S, r, W + negative_sum(ctx, r));
      result = 2;
    }
  } else if (result == 0 && sweep && best >= 0 && !mpre_row_removed(ctx, best)) {
    // The single merge of r and the best one-sided row.
    const int bb = best;
    const int k = bestMatch == nr - 1 ? bb : r, d = k == bb ? r : bb;
    int common = 0;
    for (const MpreEntry &e : lp->rowMatrix[bb])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && S.colMark[e.index] != 0) S.colMark[e.index] = 2, ++common;
    const double md = orientation(S, d), mk = orientation(S, k);
    int ecol = -1, esign = 0;
    for (const MpreEntry &e : lp->rowMatrix[d])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && S.colMark[e.index] != 2) {
        ecol = e.index;
        esign = S.signMark[ecol] != 0 ? S.signMark[ecol] : (e.value * md < 0 ? -1 : 1);
        break;
      }
    if (ecol >= 0) {
      const double q = live_n(ctx, k) - common;
      pre_remove_row(ctx, d, S.counts);
      const std::vector<MpreEntry> rowK = lp->rowMatrix[k];
      for (const MpreEntry &e : rowK) {
        if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        const double v = S.colMark[e.index] == 2 ? (e.value > 0 ? 1.0 : -1.0) * (q + 1) * mk : e.value * mk;
        mpre_set_coef(ctx, S.counts, k, e.index, v);
      }
      mpre_set_coef(ctx, S.counts, k, ecol, esign < 0 ? -q : q);
      finish_rewrite(S, k, q + 1 + negative_sum(ctx, k));
      result = 2;
    }
  }
  for (int j : S.colList) S.signMark[j] = 0, S.colMark[j] = 0;
  for (int v : S.cand) S.rowMark[v < 0 ? -1 - v : v] = 0;
  return result;
}

}  // namespace

int gub_pass_sg3(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh) {
  if (!ctx || !ctx->lp || ctx->lp->minCount.empty()) return MPRE_NONE;
  try {
    if (refresh) {
      if (const int r = gub_refresh(ctx)) return r;
    }
    BbLpData *lp = ctx->lp;
    Sg3 S{ctx, counts, GubRun{}, {}, {}, {}, {}, {}};
    gub_run_init(&S.run, ctx, counts);
    std::vector<int> base;
    for (int i = 0; i < ctx->m; ++i) {
      if (lp->rowFlags[i] & BB_ROW_REMOVED) {
        lp->rowClass[i] = BB_ROWCLASS_REMOVED;
        continue;
      }
      if (orientation(S, i) != 0) base.push_back(i);
    }
    if (base.empty()) return MPRE_NONE;
    // Clause counts: the listed rows that hold a column with a unit coefficient.
    std::vector<int> clauses(static_cast<size_t>(ctx->n), 0);
    for (int i : base)
      for (const MpreEntry &e : lp->rowMatrix[i])
        if (ctx->colCount[e.index] >= 0 && std::fabs(e.value) == 1.0) clauses[e.index] += 1;
    S.signMark.assign(static_cast<size_t>(ctx->n), 0);
    S.colMark.assign(static_cast<size_t>(ctx->n), 0);
    S.rowMark.assign(static_cast<size_t>(ctx->m), 0);
    int changed = 0;
    for (int sweep = 0; sweep < 2 && !changed; ++sweep) {
      for (int &entry : base) {
        if (entry < 0) continue;
        const int i = entry;
        if (mpre_row_removed(ctx, i) || orientation(S, i) == 0) continue;
        if (live_n(ctx, i) > 19) continue;
        int most = 0;
        for (const MpreEntry &e : lp->rowMatrix[i])
          if (e.value != 0.0 && ctx->colCount[e.index] >= 0) most = std::max(most, clauses[e.index]);
        if (most <= 1) continue;
        const int s = reduce_row(S, i, sweep);
        if (s == MPRE_NO_MEMORY) return s;
        if (s != 0) entry = -1 - i, changed = 1;
      }
    }
    return changed ? MPRE_REDUCED_MATRIX : MPRE_NONE;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
