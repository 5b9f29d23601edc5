// Where a merged column's value splits when the merged column is not basic: a value of
// the sum x_2 + alpha x_1 that leaves both parts on a bound (or free at zero) gives a
// point that matches a basis; when no such split exists, the one of smallest
// magnitude keeps the part that must sit off its bounds near the rest of the point
// instead of at the far end of a wide range.
#include <cmath>

#include "presolve/presolve_ctx.h"
#include "presolve/presolve_start_point.h"
#include "presolve/presolve_unwind.h"

namespace {

constexpr double kBig = 1e28;

bool finite_lo(double L) { return L > -kBig; }
bool finite_up(double U) { return U < kBig; }

// Whether x sits on a finite bound of [L, U], or at zero for a free column, within a
// tolerance relative to the bound.
bool clean_at(double x, double L, double U, double tolP) {
  if (finite_lo(L) && std::fabs(x - L) <= tolP * (1.0 + std::fabs(L))) return true;
  if (finite_up(U) && std::fabs(x - U) <= tolP * (1.0 + std::fabs(U))) return true;
  return !finite_lo(L) && !finite_up(U) && std::fabs(x) <= tolP;
}

bool inside(double x, double L, double U, double tolP) {
  return (!finite_lo(L) || x >= L - tolP * (1.0 + std::fabs(L))) &&
         (!finite_up(U) || x <= U + tolP * (1.0 + std::fabs(U)));
}

// The resting values of a column: its finite bounds, or zero when it is free.
int resting_values(double L, double U, double out[2]) {
  int k = 0;
  if (finite_lo(L)) out[k++] = L;
  if (finite_up(U)) out[k++] = U;
  if (k == 0) out[k++] = 0.0;
  return k;
}

}  // namespace

bool pre_find_merge_into(const int *ints, int pos, const double *reals, int rpos, int j,
                         MergedPieces *p) {
  int below = 0, rbelow = 0;
  return pre_find_merge_below(ints, pos, reals, rpos, j, p, &below, &rbelow);
}

bool pre_find_merge_below(const int *ints, int pos, const double *reals, int rpos, int j,
                          MergedPieces *p, int *below, int *rbelow) {
  while (pos > 0) {
    int ni = 0, nr = 0;
    if (!pre_record_lengths(ints, pos, &ni, &nr) || ni <= 0 || ni > pos || nr > rpos) return false;
    if (ints[pos - 1] == LPU_COLS_MERGED && pos >= 3 && rpos >= 6 && ints[pos - 2] == j) {
      p->j1 = ints[pos - 3];
      p->j2 = j;
      p->L1 = reals[rpos - 5];
      p->U1 = reals[rpos - 4];
      p->L2 = reals[rpos - 3];
      p->U2 = reals[rpos - 2];
      p->alpha = reals[rpos - 1];
      *below = pos - ni;
      *rbelow = rpos - nr;
      return p->alpha != 0.0 && std::isfinite(p->alpha);
    }
    pos -= ni;
    rpos -= nr;
  }
  return false;
}

bool pre_clean_merged_value(const MergedPieces &p, double L, double U, double tolP, double *v) {
  double r1[2], r2[2];
  const int k1 = resting_values(p.L1, p.U1, r1), k2 = resting_values(p.L2, p.U2, r2);
  const double given = *v;
  bool found = false;
  for (int a = 0; a < k2; ++a)
    for (int b = 0; b < k1; ++b) {
      const double w = r2[a] + p.alpha * r1[b];
      if (!std::isfinite(w) || !inside(w, L, U, tolP)) continue;
      if (std::fabs(w - given) <= tolP * (1.0 + std::fabs(w))) {
        *v = given;
        return true;
      }
      if (!found || std::fabs(w) < std::fabs(*v)) *v = w;
      found = true;
    }
  return found;
}

namespace {

// A chain of merges is followed this deep; deeper ones count as not splitting cleanly
// (each level tries up to four splits).
constexpr int kMaxDepth = 6;

// The values of part 2 at which one part of the merged value X rests: part 1 at a
// resting value of its own (part 2 follows), or part 2 at one of its own.
int split_candidates(const MergedPieces &p, double X, double cand[4]) {
  double r1[2], r2[2];
  const int k1 = resting_values(p.L1, p.U1, r1), k2 = resting_values(p.L2, p.U2, r2);
  int nc = 0;
  for (int b = 0; b < k1; ++b) cand[nc++] = X - p.alpha * r1[b];
  for (int a = 0; a < k2; ++a) cand[nc++] = r2[a];
  return nc;
}

bool value_clean(const int *ints, int pos, const double *reals, int rpos, int j, double X,
                 double L, double U, double tolP, int depth) {
  MergedPieces p;
  int below = 0, rbelow = 0;
  if (!pre_find_merge_below(ints, pos, reals, rpos, j, &p, &below, &rbelow))
    return clean_at(X, L, U, tolP);
  if (depth >= kMaxDepth) return false;
  double cand[4];
  const int nc = split_candidates(p, X, cand);
  for (int t = 0; t < nc; ++t) {
    const double w = cand[t], x1 = (X - w) / p.alpha;
    if (!std::isfinite(w) || !std::isfinite(x1)) continue;
    if (!inside(w, p.L2, p.U2, tolP) || !clean_at(x1, p.L1, p.U1, tolP)) continue;
    if (value_clean(ints, below, reals, rbelow, j, w, p.L2, p.U2, tolP, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool pre_merged_value_clean(const int *ints, int pos, const double *reals, int rpos, int j,
                            double X, double L, double U, double tolP) {
  return value_clean(ints, pos, reals, rpos, j, X, L, U, tolP, 0);
}

bool pre_split_nonbasic(const MergedPieces &p, double X, double tolP, const int *ints, int pos,
                        const double *reals, int rpos, double *v) {
  // Candidates: part 1 at a resting value (v follows), or part 2 at one (x_1 follows).
  double cand[4];
  const int nc = split_candidates(p, X, cand);
  bool found = false, foundClean = false;
  double best = 0.0;
  for (int t = 0; t < nc; ++t) {
    const double w = cand[t], x1 = (X - w) / p.alpha;
    if (!std::isfinite(w) || !std::isfinite(x1)) continue;
    if (!inside(w, p.L2, p.U2, tolP) || !inside(x1, p.L1, p.U1, tolP)) continue;
    const bool clean = clean_at(x1, p.L1, p.U1, tolP) &&
                       pre_merged_value_clean(ints, pos, reals, rpos, p.j2, w, p.L2, p.U2, tolP);
    const double size = std::fabs(w) + std::fabs(X - w);
    if (clean && !foundClean) {
      foundClean = true;
      found = false;
    }
    if (foundClean && !clean) continue;
    if (!found || size < best) {
      *v = w;
      best = size;
      found = true;
    }
  }
  return found;
}
