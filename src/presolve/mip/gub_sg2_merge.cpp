// Set-row dominance and clique merging around a base set row R.  The set rows that
// share R's binaries are gathered; a row implied by another goes (an equality inside
// the other row first sets the other row's remaining literals to 0).  Otherwise a group
// of overlapping rows grows one accepted row at a time; when every literal of the group
// lies in the same number m of its p accepted rows, their sum says that at most p/m of
// the literals are 1: with p < 2m every two literals share a row and the group is one
// clique row; with more rows it gives a bounded-count row, while one pair row of the
// group is added into another that keeps its constraint.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"

namespace {

int sgn(double v) { return v > 0 ? 1 : -1; }

// The set rows and class-6 rows of column j that hold a literal true at x_j = v get
// class 1: they are no set rows any more.
void mark_true_literal_rows(MipPresolveCtx *ctx, int j, double v) {
  const BbLpData *lp = ctx->lp;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    const int r = e.index;
    if (mpre_row_removed(ctx, r) || e.value == 0.0) continue;
    const int c = lp->rowClass[r];
    double o = 0.0;
    if (c == ROWCLASS_SETPACK_COMP) o = -1.0;
    else if (c == ROWCLASS_SETPACK) o = 1.0;
    else if (c == ROWCLASS_BIN_VUB) o = lp->rowSense[r] < 0 ? -1.0 : 1.0;
    else continue;
    if ((e.value * o > 0 && v == 1.0) || (e.value * o < 0 && v == 0.0)) ctx->lp->rowClass[r] = ROWCLASS_BIN_UNIT;
  }
}

struct Merge {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  GubSg2Marks *W;
  std::vector<int> lits, cands, baseCols;
  int R;

  // Rows are read as set rows only while their entries have that form.
  int orient(int r) const { return gub_set_row_orientation(ctx, r); }
  bool usable(const MpreEntry &e, int minCount) const {
    return e.value != 0.0 && ctx->colCount[e.index] >= minCount && ctx->lb[e.index] != ctx->ub[e.index];
  }
  int live(int r) const {
    int k = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) k += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    return k;
  }
  bool all_usable(int r) const {
    for (const MpreEntry &e : ctx->lp->rowMatrix[r])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && !usable(e, r == R ? 0 : 1)) return false;
    return true;
  }
  bool eq(int r) const { return ctx->lp->rowSense[r] == MPRE_SENSE_E; }
  void clear() {
    for (int j : lits) W->lit[j] = 0;
    for (int i : cands) W->row[i] = 0;
    for (int j : baseCols) W->base[j] = 0;
  }
  // Every live literal of row x that row y does not hold is fixed at 0; 1, or 3.
  int fix_outside(int x, int y) {
    const int fx = orient(x);
    const std::vector<MpreEntry> entries = ctx->lp->rowMatrix[x];
    for (const MpreEntry &e : entries) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      bool held = false;
      for (const MpreEntry &f : ctx->lp->rowMatrix[y]) held = held || (f.index == e.index && f.value != 0.0);
      if (held) continue;
      const int j = e.index;
      const double v = sgn(e.value * fx) > 0 ? ctx->lb[j] : ctx->ub[j];
      mark_true_literal_rows(ctx, j, v);
      if (gub_fix(ctx, counts, j, v) != 1) return MPRE_NO_MEMORY;
    }
    return 1;
  }
  // Row r becomes the set-row form sum of the literal list <= rhs (= for an equality),
  // with the given class.
  void rewrite(int r, int rhs, int cls, const std::vector<int> &coef) {
    const std::vector<MpreEntry> old = ctx->lp->rowMatrix[r];
    for (const MpreEntry &e : old)
      if (std::find(lits.begin(), lits.end(), e.index) == lits.end()) mpre_set_coef(ctx, counts, r, e.index, 0.0);
    double b = rhs;
    for (size_t k = 0; k < lits.size(); ++k) {
      const int j = lits[k];
      const int s = W->lit[j] < 0 ? -1 : 1;
      mpre_set_coef(ctx, counts, r, j, s * coef[k]);
      if (s < 0) b -= coef[k];
    }
    ctx->rhs[r] = b;
    ctx->lp->rowClass[r] = cls;
    if (!eq(r)) ctx->lp->rowSense[r] = MPRE_SENSE_L;
    mpre_refresh_row(ctx, r);
  }
  int run(int minc, int *s1, int *s2, int firstCall);
  int large_group(int p, int m, int q, int *s1, int *s2);
};

int Merge::run(int minc, int *s1, int *s2, int firstCall) {
  BbLpData *lp = ctx->lp;
  const int nR = live(R), fR = orient(R);
  if (nR <= 1 || fR == 0) return 0;
  // Gathering through R's columns.
  cands.push_back(R);
  W->row[R] = 2;
  int k = 0;
  for (const MpreEntry &e : lp->rowMatrix[R]) {
    ++k;
    if (!usable(e, 0)) continue;
    const int j = e.index;
    lits.push_back(j);
    W->lit[j] = sgn(e.value * fR);
    W->base[j] = k;
    baseCols.push_back(j);
    for (const MpreEntry &f : lp->colMatrix[j]) {
      const int i = f.index;
      if (mpre_row_removed(ctx, i) || W->row[i] > 1 || orient(i) == 0) continue;
      if (W->row[i] == 0) cands.push_back(i);
      ++W->row[i];
    }
  }
  int shared = 0;
  for (int i : cands) shared += i != R && W->row[i] > 1;
  for (int i : cands) W->row[i] = 1;
  if (shared == 0) {
    clear();
    return 0;
  }
  // Selection rounds.
  int p = 1, M = 1;
  for (;;) {
    int best = -1, bnew = 0, blow = 0, bhigh = 0;
    for (size_t qs = static_cast<size_t>(p); qs < cands.size(); ++qs) {
      const int i = cands[qs];
      if (W->row[i] <= 0 || mpre_row_removed(ctx, i) || orient(i) == 0) continue;
      const int fi = orient(i);
      int nw = 0, low = 0, high = 0, inR = 0, clashR = 0;
      bool done = false;
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        if (!usable(e, 1)) continue;
        const int j = e.index, ls = sgn(e.value * fi), mk = W->lit[j];
        if (mk == 0) {
          ++nw;
        } else if ((mk > 0 ? 1 : -1) != ls) {
          W->row[i] = -1;
          if (W->base[j] != 0) ++clashR;
          if (inR > 0) {
            done = true;
            break;
          }
        } else {
          if (W->base[j] != 0) ++inR;
          (std::abs(mk) < M ? low : high) += 1;
        }
      }
      if (clashR > 0 || done) continue;
      const int ni = live(i);
      int rule = 0;
      if (eq(i) && ni == inR) rule = 1;
      else if (eq(R) && inR == nR) rule = 2;
      else if (!eq(R) && inR == nR && inR > 0) rule = 3;
      else if (!eq(i) && inR == ni && inR > 0) rule = 4;
      if (rule) {
        int s = 1;
        if (rule == 1) s = fix_outside(R, i);
        if (rule == 2) s = fix_outside(i, R);
        if (s != 1) return s;
        pre_remove_row(ctx, rule == 1 || rule == 3 ? R : i, counts);
        clear();
        return 1;
      }
      if (W->row[i] <= 0) continue;
      const bool take = best < 0 || (nw <= bnew && low > blow && (high <= bhigh || M < minc)) ||
                        (nw <= bnew && low == blow && high <= bhigh) ||
                        (low - nw > blow - bnew && high <= bhigh);
      if (take) best = static_cast<int>(qs), bnew = nw, blow = low, bhigh = high;
    }
    if (best < 0) break;
    const int w = cands[static_cast<size_t>(best)], fw = orient(w);
    for (const MpreEntry &e : lp->rowMatrix[w]) {
      if (!usable(e, 1)) continue;
      const int j = e.index;
      if (W->lit[j] == 0) {
        W->lit[j] = sgn(e.value * fw);
        lits.push_back(j);
        for (const MpreEntry &f : lp->colMatrix[j]) {
          if (cands.size() >= 100) break;
          const int i = f.index;
          if (!mpre_row_removed(ctx, i) && orient(i) != 0 && W->row[i] == 0) cands.push_back(i), W->row[i] = 1;
        }
      } else {
        W->lit[j] += W->lit[j] > 0 ? 1 : -1;
        M = std::max(M, std::abs(W->lit[j]));
      }
    }
    std::swap(cands[static_cast<size_t>(p)], cands[static_cast<size_t>(best)]);
    ++p;
    int mn = M;
    for (int j : lits) mn = std::min(mn, std::abs(W->lit[j]));
    if (mn == M || p >= static_cast<int>(cands.size())) break;
  }
  if (M <= 1) {
    clear();
    return 0;
  }
  // Pruning: rows holding a literal that only one accepted row holds leave the group.
  auto extremes = [&](int *mn, int *mx) {
    *mn = 0, *mx = 0;
    for (int j : lits) {
      const int a = std::abs(W->lit[j]);
      if (a == 0) continue;
      if (*mn == 0 || a < *mn) *mn = a;
      *mx = std::max(*mx, a);
    }
  };
  for (;;) {
    int mn, mx;
    extremes(&mn, &mx);
    if (mn != 1 || mn == mx) break;
    bool moved = false;
    for (int s = 0; s < p;) {
      const int i = cands[static_cast<size_t>(s)];
      bool single = false;
      for (const MpreEntry &e : lp->rowMatrix[i]) single = single || (usable(e, i == R ? 0 : 1) && std::abs(W->lit[e.index]) == 1);
      if (!single) {
        ++s;
        continue;
      }
      std::swap(cands[static_cast<size_t>(s)], cands[static_cast<size_t>(p - 1)]);
      --p;
      moved = true;
      for (const MpreEntry &e : lp->rowMatrix[i])
        if (usable(e, i == R ? 0 : 1) && W->lit[e.index] != 0) W->lit[e.index] -= W->lit[e.index] > 0 ? 1 : -1;
    }
    if (!moved) break;
  }
  int mn, mx;
  extremes(&mn, &mx);
  const int m = mn;
  if (mn != mx || m <= 1 || p <= 1) {
    clear();
    return 0;
  }
  // The merge test: the literals of the group, and every accepted row made only of them.
  std::vector<int> kept;
  for (int j : lits)
    if (W->lit[j] != 0) kept.push_back(j);
  std::vector<int> dropped;
  for (int j : lits)
    if (W->lit[j] == 0) dropped.push_back(j);
  lits = kept;
  int neq = 0;
  bool clean = true;
  for (int s = 0; s < p; ++s) {
    const int i = cands[static_cast<size_t>(s)];
    neq += eq(i);
    clean = clean && all_usable(i);
  }
  const int q = p / m;
  if (!clean || !(q == 1 || m * q < p) || !(neq == 0 || neq == p)) {
    lits.insert(lits.end(), dropped.begin(), dropped.end());
    clear();
    return 0;
  }
  std::sort(lits.begin(), lits.end());
  lits.insert(lits.end(), dropped.begin(), dropped.end());  // cleared at the end
  const int nc = static_cast<int>(kept.size());
  int result = 0;
  if (q == 1) {
    // Equalities whose literals each lie in m of p rows sum to m S = p: with m < p < 2m
    // no 0-1 point meets them, and a clique row in their place would accept some.
    if (neq == p && p != m) {
      clear();
      return 0;
    }
    for (int s = 1; s < p; ++s) pre_remove_row(ctx, cands[static_cast<size_t>(s)], counts);
    result = 1;
    if (p != m) {
      const int R0 = cands[0];
      const int g = std::max(0, nc - static_cast<int>(lp->rowMatrix[R0].size()));
      *s1 += g, *s2 = std::max(*s2, g);
      lits.resize(static_cast<size_t>(nc));
      rewrite(R0, 1, ROWCLASS_SETPACK, std::vector<int>(static_cast<size_t>(nc), 1));
      lits.insert(lits.end(), dropped.begin(), dropped.end());
    }
  } else if (!firstCall) {
    lits.resize(static_cast<size_t>(nc));
    result = large_group(p, m, q, s1, s2);
    lits.insert(lits.end(), dropped.begin(), dropped.end());
  }
  clear();
  return result;
}

// A group of p accepted rows, each literal in m of them, q = p / m > 1 and p not a
// multiple of m: a pair row Rmin of the group is added into another accepted pair row X
// through their shared literal, and Rmin becomes the bounded-count row "at most q of the
// literals"; without such an X, q - 1 disjoint equality rows of the group each hold one
// true literal and an inequality row of the group becomes "at most one of the rest".
int Merge::large_group(int p, int m, int q, int *s1, int *s2) {
  BbLpData *lp = ctx->lp;
  (void)m;
  const int nc = static_cast<int>(lits.size());
  int Rmin = -1;
  for (int s = 0; s < p; ++s) {
    const int i = cands[static_cast<size_t>(s)];
    if (Rmin < 0 || lp->rowMatrix[i].size() <= lp->rowMatrix[Rmin].size()) Rmin = i;
  }
  int X = -1, a = -1, b = -1;
  if (lp->rowMatrix[Rmin].size() == 2 && live(Rmin) == 2) {
    a = lp->rowMatrix[Rmin][0].index, b = lp->rowMatrix[Rmin][1].index;
    for (const MpreEntry &e : lp->colMatrix[a]) {
      const int i = e.index;
      if (i == Rmin || e.value == 0.0 || mpre_row_removed(ctx, i) || orient(i) == 0 || live(i) != 2) continue;
      if (std::find(cands.begin(), cands.begin() + p, i) == cands.begin() + p) continue;
      X = i;
      break;
    }
  }
  if (X >= 0) {
    // X: l_a + l_c <= 1 and Rmin: l_a + l_b <= 1 (the same literal of a, both accepted)
    // together read 2 l_a + l_b + l_c <= 2; X takes that form.
    int c = -1;
    for (const MpreEntry &e : lp->rowMatrix[X])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && e.index != a) c = e.index;
    if (c < 0 || c == b) return 0;
    const std::vector<int> all = lits;
    lits = {a, b, c};
    rewrite(X, 2, ROWCLASS_MIXED, {2, 1, 1});
    lits = all;
    const int g = std::max(0, nc - static_cast<int>(lp->rowMatrix[Rmin].size()));
    *s1 += g, *s2 = std::max(*s2, g);
    rewrite(Rmin, q, ROWCLASS_MIXED, std::vector<int>(static_cast<size_t>(nc), 1));
    return 2;
  }
  // Partition: q - 1 disjoint equality rows of the group, the fewest entries first.
  std::vector<int> chosen;
  std::vector<char> covered(static_cast<size_t>(ctx->n), 0);
  auto disjoint = [&](int i) {
    for (const MpreEntry &e : lp->rowMatrix[i])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && covered[e.index]) return false;
    return true;
  };
  for (int left = q; left > 1; --left) {
    int pick = -1;
    for (int s = 0; s < p; ++s) {
      const int i = cands[static_cast<size_t>(s)];
      if (!eq(i) || std::find(chosen.begin(), chosen.end(), i) != chosen.end() || !disjoint(i)) continue;
      if (pick < 0 || lp->rowMatrix[i].size() < lp->rowMatrix[pick].size()) pick = i;
    }
    if (pick < 0) return 0;
    chosen.push_back(pick);
    for (const MpreEntry &e : lp->rowMatrix[pick])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0) covered[e.index] = 1;
  }
  std::vector<int> rest;
  for (int j : lits)
    if (!covered[j]) rest.push_back(j);
  int X2 = -1;
  for (int s = 0; s < p && X2 < 0; ++s) {
    const int i = cands[static_cast<size_t>(s)];
    if (!eq(i) && disjoint(i)) X2 = i;
  }
  if (X2 < 0 || live(X2) > static_cast<int>(rest.size())) return 0;
  // At most q literals of the group are 1 and each chosen equality holds one of them,
  // so at most one of the rest is.
  const std::vector<int> all = lits;
  lits = rest;
  rewrite(X2, 1, ROWCLASS_SETPACK, std::vector<int>(rest.size(), 1));
  lits = all;
  // Accepted inequality rows inside one chosen equality or inside the rewritten row are
  // implied; no other row goes.
  for (int s = 0; s < p; ++s) {
    const int i = cands[static_cast<size_t>(s)];
    if (i == X2 || eq(i) || mpre_row_removed(ctx, i)) continue;
    auto inside = [&](int y) {
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        bool held = false;
        for (const MpreEntry &f : lp->rowMatrix[y]) held = held || (f.index == e.index && f.value != 0.0);
        if (!held) return false;
      }
      return true;
    };
    bool implied = inside(X2);
    for (int y : chosen) implied = implied || inside(y);
    if (implied) pre_remove_row(ctx, i, counts);
  }
  return 2;
}

}  // namespace

void gub_mark_true_literal_rows(MipPresolveCtx *ctx, int j) { mark_true_literal_rows(ctx, j, ctx->ub[j]); }

int gub_sg2_merge_set_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int R, int minc, GubSg2Marks *W, int *s1,
                           int *s2, int firstCall) {
  Merge G{ctx, counts, W, {}, {}, {}, R};
  return G.run(minc, s1, s2, firstCall);
}
