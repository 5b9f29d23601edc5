// Containment of set rows: a set row r against the other set rows that share its
// literals.  A row that holds nothing but literals of another inequality set row is
// implied by it and goes; an equality set row inside r leaves every other literal of r
// at 0.  When r and another inequality set row t differ in one literal each and a third
// set row joins the two odd literals, r takes t's odd literal (the four literals are
// pairwise in conflict) and t, now inside r, goes.
#include <utility>
#include <vector>

#include "presolve/mip/gub_star.h"

namespace {

struct Lit {
  int col, sign;  // sign +1: x_col, -1: 1 - x_col
};

// The live literals of set row r (orientation rho).
std::vector<Lit> literals(const MipPresolveCtx *ctx, int r, int rho) {
  std::vector<Lit> out;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) out.push_back({e.index, rho * e.value > 0 ? 1 : -1});
  return out;
}

// Literal (j, sign) is a literal of set row u.
bool holds_literal(const MipPresolveCtx *ctx, int u, int rho, int j, int sign) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[u])
    if (e.index == j && e.value != 0.0) return (rho * e.value > 0 ? 1 : -1) == sign;
  return false;
}

int fix_literal_zero(GubRun *R, const Lit &l) {
  R->changed = 1;
  return gub_fix(R->ctx, R->counts, l.col, l.sign > 0 ? 0.0 : 1.0);
}

// Step 2: r gains the odd literal of partner t when a third set row joins the odd
// literals; 0 nothing, 1 changed, or a failing status.
int one_off_extension(GubRun *R, int r, const std::vector<int> &partners, const std::vector<int> &cnt) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  for (int t : partners) {
    if (mpre_row_removed(ctx, r) || lp->rowSense[r] == MPRE_SENSE_E) return 0;
    const int rr = gub_set_row_orientation(ctx, r), st = gub_set_row_orientation(ctx, t);
    if (rr == 0 || st == 0 || cnt[t] <= 1) continue;
    const std::vector<Lit> lr = literals(ctx, r, rr), lt = literals(ctx, t, st);
    if (static_cast<int>(lt.size()) != cnt[t] + 1 || static_cast<int>(lr.size()) != cnt[t] + 1) continue;
    // The odd literal of each row.
    auto odd = [&](const std::vector<Lit> &a, int rowB, int rhoB, Lit *out) {
      int k = 0;
      for (const Lit &l : a)
        if (!holds_literal(ctx, rowB, rhoB, l.col, l.sign)) *out = l, ++k;
      return k == 1;
    };
    Lit p{}, q0{};
    if (!odd(lt, r, rr, &p) || !odd(lr, t, st, &q0) || p.col == q0.col) continue;
    bool joined = false;
    for (const MpreEntry &e : lp->colMatrix[p.col]) {
      const int u = e.index;
      if (u == r || u == t || e.value == 0.0 || mpre_row_removed(ctx, u)) continue;
      const int su = gub_set_row_orientation(ctx, u);
      if (su == 0 || (su * e.value > 0 ? 1 : -1) != p.sign) continue;
      if (holds_literal(ctx, u, su, q0.col, q0.sign)) {
        joined = true;
        break;
      }
    }
    if (!joined) continue;
    if (lp->rowSense[t] == MPRE_SENSE_E) {
      // t holds exactly one true literal and r with p is a clique around it.
      if (fix_literal_zero(R, q0) != 1) return MPRE_NO_MEMORY;
      pre_remove_row(ctx, r, R->counts);
    } else {
      mpre_set_coef(ctx, R->counts, r, p.col, rr * p.sign);
      if (p.sign < 0) ctx->rhs[r] -= rr;
      mpre_refresh_row(ctx, r);
      pre_remove_row(ctx, t, R->counts);
    }
    R->changed = 1;
    return 1;
  }
  return 0;
}

}  // namespace

int gub_set_row_subsume(GubRun *R, int r, std::vector<int> *cnt) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const int rr = gub_set_row_orientation(ctx, r);
  if (rr == 0) return 0;
  if (cnt->size() < static_cast<size_t>(ctx->m)) cnt->resize(static_cast<size_t>(ctx->m), 0);
  const std::vector<Lit> lr = literals(ctx, r, rr);
  const int Lr = static_cast<int>(lr.size());
  std::vector<int> partners;
  int result = 0;
  bool rGone = false;
  for (const Lit &q : lr) {
    if (rGone) break;
    if (ctx->colCount[q.col] < 0) continue;
    const std::vector<MpreEntry> entries = lp->colMatrix[q.col];
    for (const MpreEntry &e : entries) {
      const int t = e.index;
      if (t == r || e.value == 0.0 || mpre_row_removed(ctx, t)) continue;
      const int st = gub_set_row_orientation(ctx, t);
      if (st == 0 || (st * e.value > 0 ? 1 : -1) != q.sign) continue;
      if ((*cnt)[t]++ == 0) partners.push_back(t);
      const std::vector<Lit> lt = literals(ctx, t, st);
      const int Lt = static_cast<int>(lt.size());
      if (Lt == (*cnt)[t]) {
        if (lp->rowSense[t] != MPRE_SENSE_E) {
          pre_remove_row(ctx, t, R->counts);
          R->changed = 1, result = 1;
          continue;
        }
        // Exactly one literal of t is 1, so every literal of r outside t is 0.
        for (const Lit &l : lr) {
          if (ctx->colCount[l.col] < 0 || holds_literal(ctx, t, st, l.col, l.sign)) continue;
          if (fix_literal_zero(R, l) != 1) return MPRE_NO_MEMORY;
        }
        pre_remove_row(ctx, r, R->counts);
        R->changed = 1, result = 1, rGone = true;
        break;
      }
      if (Lr == (*cnt)[t] && lp->rowSense[r] != MPRE_SENSE_E) {
        pre_remove_row(ctx, r, R->counts);
        R->changed = 1, result = 1, rGone = true;
        break;
      }
    }
  }
  int s = 0;
  if (!rGone) s = one_off_extension(R, r, partners, *cnt);
  for (int t : partners) (*cnt)[t] = 0;
  if (s < 0 || s > 2) return s;
  return result || s ? 1 : 0;
}

int gub_set_row_subsume_col(GubRun *R, int r, int c, const std::vector<int> &rowmask, std::vector<int> *litsign,
                            std::vector<int> *cnt, std::vector<int> *members) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  if (members) members->clear();
  const int rr = gub_set_row_orientation(ctx, r);
  if (rr == 0) return 0;
  if (cnt->size() < static_cast<size_t>(ctx->m)) cnt->resize(static_cast<size_t>(ctx->m), 0);
  auto isL = [&](int t) { return t >= 0 && t < static_cast<int>(rowmask.size()) && rowmask[t] == -1; };
  const std::vector<Lit> lr = literals(ctx, r, rr);
  const int Lr = static_cast<int>(lr.size());
  std::vector<int> touched;
  int partners = 0;
  // Counting: how many of r's literals each of the seed's set rows holds.
  for (const Lit &q : lr) {
    const int sigma = (*litsign)[q.col] < 0 ? -1 : 1;
    for (const MpreEntry &e : lp->colMatrix[q.col]) {
      const int t = e.index;
      if (t == r || !isL(t) || e.value == 0.0 || mpre_row_removed(ctx, t)) continue;
      const int st = gub_set_row_orientation(ctx, t);
      if (st == 0 || e.value * sigma * st <= 0) continue;
      if ((*cnt)[t]++ == 0) ++partners, touched.push_back(t);
    }
  }
  int result = 0;
  // Containment within the rows of column c: a row t holding every literal of r and two
  // more.
  const std::vector<MpreEntry> ce = lp->colMatrix[c];
  for (const MpreEntry &e : ce) {
    const int t = e.index;
    if (!isL(t) || e.value == 0.0 || mpre_row_removed(ctx, t) || mpre_row_removed(ctx, r)) continue;
    const int st = gub_set_row_orientation(ctx, t);
    if (st == 0 || (*cnt)[t] != Lr) continue;
    const std::vector<Lit> lt = literals(ctx, t, st);
    if (static_cast<int>(lt.size()) < Lr + 2) continue;
    if (lp->rowSense[r] == MPRE_SENSE_E) {
      // One literal of r is 1 and t holds them all: every other literal of t is 0.
      for (const Lit &l : lt) {
        if (ctx->colCount[l.col] < 0 || holds_literal(ctx, r, rr, l.col, l.sign)) continue;
        if (fix_literal_zero(R, l) != 1) return MPRE_NO_MEMORY;
        (*litsign)[l.col] = 0;
      }
      pre_remove_row(ctx, t, R->counts);
      --partners;
    } else {
      pre_remove_row(ctx, r, R->counts);
    }
    R->changed = 1, result = 1;
  }
  // Common literals: the literals that every seed row sharing r's literals holds, when
  // together those rows cover r.  r, the seed literal and they then form a clique.
  if (!mpre_row_removed(ctx, r) && result == 0 && members && partners >= 2 && partners <= 10) {
    std::vector<int> &marks = R->colMark;
    std::vector<int> seen;
    int u = 0;
    for (const Lit &l : lr) marks[l.col] = -1, ++u;
    int k = 0, lastFound = 0;
    bool complete = true;
    for (const MpreEntry &e : ce) {
      const int t = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, t) || t >= static_cast<int>(rowmask.size()) || rowmask[t] >= 0 ||
          (*cnt)[t] <= 0)
        continue;
      const int st = gub_set_row_orientation(ctx, t);
      if (st == 0) continue;
      int found = 0;
      for (const MpreEntry &f : lp->rowMatrix[t]) {
        const int q = f.index;
        if (q == c || f.value == 0.0 || ctx->colCount[q] < 0) continue;
        if (marks[q] == -1) {
          marks[q] = -2, --u;
          continue;
        }
        const int ls = (*litsign)[q];
        if (marks[q] >= 0 && (*litsign)[c] != 0 && ls != 0 && f.value * st * (ls < 0 ? -1 : 1) > 0 && marks[q] == k) {
          if (marks[q] == 0) seen.push_back(q);
          ++marks[q], ++found;
        }
      }
      if (found == 0) {
        complete = false;
        break;
      }
      lastFound = found, ++k;
    }
    if (complete && u == 0 && k > 0) {
      for (const MpreEntry &e : ce) {
        const int t = e.index;
        if (!isL(t) || mpre_row_removed(ctx, t) || lp->rowSense[t] == MPRE_SENSE_E || (*cnt)[t] <= 0) continue;
        const int st = gub_set_row_orientation(ctx, t);
        if (st == 0 || static_cast<int>(literals(ctx, t, st).size()) > (*cnt)[t] + lastFound) continue;
        pre_remove_row(ctx, t, R->counts);
        R->changed = 1, result = 1;
      }
      for (int q : seen)
        if (marks[q] == k) members->push_back(q);
    }
    for (const Lit &l : lr) marks[l.col] = 0;
    for (int q : seen) marks[q] = 0;
  }
  for (int t : touched)
    if ((*cnt)[t] > 0) (*cnt)[t] = 0;
  return result;
}
