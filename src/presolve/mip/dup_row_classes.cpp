// Row-class rules inside one group of rows with the same pattern (rows with singleton
// entries are left alone):
// - an anchor, a row of unit coefficients over binaries (at most K of its literals are
//   true), against a weighted row R over the same binaries: one of the two rows is
//   redundant, literals that R cannot afford are fixed at 0, or the anchor becomes an
//   equality;
// - a covering anchor (at least one literal true) goes when a row of the group implies
//   it, or joins a row of the other direction as that row with a bounded slack;
// - two rows of one binary x and one other column y: y <= U0 at x = 0 and y <= U1 at
//   x = 1 from both rows become the single row (U0 - U1) x + y <= U0;
// - rows of one binary and several other columns (dup_row_one_binary.cpp).
// Each rule first checks the structure it rests on (binary columns, unit anchor
// coefficients), so a stale row class only costs a missed reduction.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dup.h"

namespace {

double tol2(double f, double B) { return std::max(1e-6, f) * (std::fabs(B) + 1.0); }

// The anchor a row over binaries with coefficients +-1 only.
bool unit_binary_row(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &e) {
  for (const MpreEntry &x : e)
    if (!mprb_is_binary_col(ctx, x.index) || std::fabs(std::fabs(x.value) - 1.0) > 1e-12) return false;
  return !e.empty();
}

bool binary_row(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &e) {
  for (const MpreEntry &x : e)
    if (!mprb_is_binary_col(ctx, x.index)) return false;
  return !e.empty();
}

// Fixes the literal's column so that the literal is 0; 3 on memory failure, else 1.
int literal_to_zero(MipPresolveCtx *ctx, MipPresolveCounts *counts, int lit) {
  const int j = lit >= 0 ? lit : -lit - 1;
  if (ctx->colCount[j] < 0) return 1;
  const int s = mprb_fix_at_bound(ctx, counts, j, lit >= 0 ? ctx->lb[j] : ctx->ub[j]);
  return s == 1 ? 1 : MPRE_NO_MEMORY;
}

// Anchor A and row R over the same binaries, read as sums of A's literals: A as "at
// least K of its literals are true", R in a direction d (+1: row >= rhs, -1: row <= rhs)
// as sum c_i l_i >= B.
struct LiteralForm {
  int K = 0;
  std::vector<bool> complemented;  // per position of the pattern
};

bool anchor_form(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &ea, int A, LiteralForm *F) {
  const int sA = ctx->lp->rowSense[A];
  if (sA == MPRE_SENSE_E) return false;
  const double g = -sA;
  double K = g * ctx->rhs[A];
  F->complemented.clear();
  for (const MpreEntry &x : ea) {
    F->complemented.push_back(g * x.value < 0);
    if (g * x.value < 0) K += 1.0;
  }
  F->K = static_cast<int>(std::ceil(K - 1e-6));
  return true;
}

double literal_weights(const LiteralForm &F, const std::vector<MpreEntry> &er, double rhs, double d,
                       std::vector<double> *c) {
  double B = d * rhs;
  c->clear();
  for (size_t t = 0; t < er.size(); ++t) {
    const double v = d * er[t].value;
    c->push_back(F.complemented[t] ? -v : v);
    if (F.complemented[t]) B -= v;
  }
  return B;
}

// Sum of the k largest (or smallest) of w; 0 for k <= 0.
double extreme_sum(std::vector<double> w, int k, bool largest) {
  std::sort(w.begin(), w.end());
  if (largest) std::reverse(w.begin(), w.end());
  double s = 0.0;
  for (int i = 0; i < std::min<int>(k, static_cast<int>(w.size())); ++i) s += w[i];
  return s;
}

// R implies A: in a direction R states, every weight is positive and fewer than K true
// literals cannot reach B.
bool row_implies_anchor(const MipPresolveCtx *ctx, const LiteralForm &F, const std::vector<MpreEntry> &er,
                        int R) {
  if (F.K <= 0) return true;
  const int sR = ctx->lp->rowSense[R];
  std::vector<double> c;
  for (double d : {1.0, -1.0}) {
    if (sR != MPRE_SENSE_E && d != -sR) continue;
    const double B = literal_weights(F, er, ctx->rhs[R], d, &c);
    if (std::all_of(c.begin(), c.end(), [](double v) { return v > 0; }) &&
        extreme_sum(c, F.K - 1, true) < B - 1e-9 * (1.0 + std::fabs(B)))
      return true;
  }
  return false;
}

// Covering anchor A (class 4 or 22) against R; -1 when the anchor rules go on with the
// records, else the routine's result.  A goes only where R implies it; where R runs
// the other way (class 6), A and R together become R as an equality with a slack y
// on [0, |b| - 1], but only when that range holds exactly the points of both rows.
int covering_anchor(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L, int p, int m, int A,
                    const MprbRowParts &parts, int same, int cntA) {
  const int R = L[p], clsR = ctx->lp->rowClass[R], clsA = ctx->lp->rowClass[A];
  const std::vector<MpreEntry> &ea = parts.pattern[A], &er = parts.pattern[R];
  const int rho = clsA == 4 ? -1 : 1, sR0 = ctx->lp->rowSense[R];
  const int sR = sR0 != MPRE_SENSE_E ? sR0 : (same == cntA ? rho : -rho);
  const bool agree = (same == cntA && sR == rho) || (same == 0 && sR == -rho);
  LiteralForm F;
  if (!anchor_form(ctx, ea, A, &F)) return -1;
  auto drop_anchor = [&]() {
    pre_remove_row(ctx, A, counts);
    mprb_mark_in_group(L, A);
    return 1;
  };
  if (agree && clsR == 6) return row_implies_anchor(ctx, F, er, R) ? drop_anchor() : -1;
  if (agree) {
    double B = sR * ctx->rhs[R];
    std::vector<double> mags;
    for (const MpreEntry &x : er) {
      if (x.value == 0.0) continue;
      if (sR * x.value < 0) B += std::fabs(x.value);
      mags.push_back(std::fabs(x.value));
    }
    const double tolR = std::max(mpre_feas_tol(ctx) * (std::fabs(B) + 1.0), std::max(mpre_feas_tol(ctx), 1e-5));
    if (extreme_sum(mags, 2, true) > B + tolR && row_implies_anchor(ctx, F, er, R)) return drop_anchor();
    return -1;
  }
  if (clsR != 6 || sR0 == MPRE_SENSE_E || p != m - 1) return -1;
  int big = -1;
  for (size_t t = 0; t < er.size() && big < 0; ++t)
    if (std::fabs(er[t].value) > 1.5 && ctx->lb[er[t].index] != ctx->ub[er[t].index]) big = static_cast<int>(t);
  if (big < 0 || F.K < 1) return -1;
  // R as sum w_i l_i <= U over A's literals; the slack leaves U - u <= sum w_i l_i.
  std::vector<double> c;
  const double U = literal_weights(F, er, ctx->rhs[R], sR0, &c), u = std::fabs(er[big].value) - 1.0;
  if (!std::all_of(c.begin(), c.end(), [](double v) { return v > 0; })) return -1;
  const double lo = U - u, tol = 1e-9 * (1.0 + std::fabs(lo));
  if (!(extreme_sum(c, F.K - 1, true) < lo - tol) || extreme_sum(c, F.K, false) < lo - tol) return -1;
  if (mpre_append_column(ctx, counts, R, sR0 == MPRE_SENSE_L ? 1.0 : -1.0, 0.0, u) < 0) return -1;
  ctx->lp->rowClass[R] = 9;
  mpre_set_sense(ctx, R, MPRE_SENSE_E);
  pre_remove_row(ctx, A, counts);
  mprb_mark_in_group(L, R);
  mprb_mark_in_group(L, A);
  return 2;
}

// Anchor A against the weighted rows of the group; the result of the routine.
int anchor_rules(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L, int m, int A,
                 const MprbRowParts &parts) {
  const double f = mpre_feas_tol(ctx), itol = mpre_int_tol(ctx);
  const std::vector<MpreEntry> &ea = parts.pattern[A];
  if (!unit_binary_row(ctx, ea)) return 0;
  int changed = 0;
  std::vector<MprbIndexKey> rec;
  for (int p = 0; p < m; ++p) {
    const int R = L[p];
    if (R < 0 || R == A || mpre_row_removed(ctx, R) || mpre_row_removed(ctx, A)) continue;
    const int cls = ctx->lp->rowClass[R];
    if (cls != 2 && cls != 23 && cls != 6) continue;
    const std::vector<MpreEntry> &er = parts.pattern[R];
    if (!binary_row(ctx, er) || er.size() != ea.size()) continue;
    int cntA = 0, negA = 0, same = 0;
    for (size_t t = 0; t < ea.size(); ++t) {
      const double a = ea[t].value, b = er[t].value;
      if (a == 0.0) continue;
      ++cntA;
      negA += a < 0;
      same += a * b > 0;
    }
    if (same > 0 && same < cntA) continue;
    const int clsA = ctx->lp->rowClass[A];
    if (clsA == 4 || clsA == 22) {
      const int c = covering_anchor(ctx, counts, L, p, m, A, parts, same, cntA);
      if (c >= 0) return c;
    }
    const int sA = ctx->lp->rowSense[A], sR = ctx->lp->rowSense[R];
    // A read as: sum of its literals <= BA (= BA for an equality).
    const double sigma = negA == cntA ? (sA == MPRE_SENSE_L ? 1.0 : -1.0) : (sA == MPRE_SENSE_G ? -1.0 : 1.0);
    double BA = sigma * ctx->rhs[A];
    for (const MpreEntry &x : ea)
      if (sigma * x.value < 0) BA += std::fabs(x.value);
    // R over the same literals with positive weights, in direction t.
    const double tau = same == cntA ? sigma : -sigma;
    double BR = tau * ctx->rhs[R];
    rec.clear();
    for (const MpreEntry &x : er) {
      const double c = tau * x.value;
      if (c == 0.0) continue;
      if (c < 0) BR += std::fabs(c);
      rec.push_back({c < 0 ? -x.index - 1 : x.index, std::fabs(c)});
    }
    const int nR = static_cast<int>(rec.size());
    const double t = tau * sR;
    if (nR == 0) continue;
    std::qsort(rec.data(), rec.size(), sizeof(MprbIndexKey), [](const void *a, const void *b) {
      const double x = static_cast<const MprbIndexKey *>(a)->key, y = static_cast<const MprbIndexKey *>(b)->key;
      if (x > y + 1e-10) return 1;
      if (y > x + 1e-10) return -1;
      return 0;
    });
    auto largest = [&](int k) {
      double s = 0.0;
      for (int i = 0; i < std::min(k, nR); ++i) s += rec[nR - 1 - i].key;
      return s;
    };
    auto smallest = [&](int k) {
      double s = 0.0;
      for (int i = 0; i < std::min(k, nR); ++i) s += rec[i].key;
      return s;
    };
    const bool aIneq = sA != MPRE_SENSE_E;
    const double K = std::trunc(BA + itol);
    const int Ki = K > nR ? nR + 1 : static_cast<int>(K);
    if (t > 0) {
      // R: sum v L <= BR with at most K literals true.
      const double SL = Ki > 0 ? largest(Ki) : 0.0, SS = Ki > 0 ? smallest(Ki) : 0.0;
      if (SL <= BR) {
        pre_remove_row(ctx, R, counts);
        mprb_mark_in_group(L, R);
        changed = 1;
        continue;
      }
      // Any K + 1 literals break R: R alone keeps A.
      if (aIneq && Ki >= 0 && (SS >= BR || (Ki < nR && SS + rec[Ki].key > BR + tol2(f, BR)))) {
        pre_remove_row(ctx, A, counts);
        mprb_mark_in_group(L, A);
        return 1;
      }
    } else if (t < 0 && aIneq) {
      // R: sum v L >= BR with at most K literals true.
      if (Ki < 1) continue;
      const double SK1 = largest(Ki - 1), SK = largest(Ki);
      if (BR - tol2(f, BR) > SK1 + rec[0].key) {
        if (nR < Ki) continue;
        for (int i = 0; i <= nR - Ki && BR - tol2(f, BR) > SK1 + rec[i].key; ++i) {
          const int s = literal_to_zero(ctx, counts, rec[i].index);
          if (s != 1) return s;
        }
        mprb_mark_in_group(L, R);
        mprb_mark_in_group(L, A);
        return 1;
      }
      // R needs K literals true, A allows at most K: exactly K, when K is A's bound.
      if (SK >= BR && BR - tol2(f, BR) > SK1 && std::fabs(BA - K) <= itol) {
        mpre_set_sense(ctx, A, MPRE_SENSE_E);
        return 1;
      }
    } else if (t == 0 && aIneq) {
      // R: sum v L = BR.
      const double Kp = std::trunc(BA);
      int cntL = nR, cntS = nR, stop = nR;
      double sum = 0.0, sumS = 0.0;
      for (int i = 0; i < nR; ++i) {
        sum += rec[nR - 1 - i].key;
        if (sum >= BR) {
          cntL = i + 1;
          break;
        }
      }
      sum = 0.0;
      for (int i = 0; i < nR; ++i) {
        sum += rec[i].key;
        if (sum >= BR) {
          cntS = i + 1;
          stop = i;
          sumS = sum;
          break;
        }
      }
      if (cntS <= Kp ||
          (cntL <= Kp && cntS - 1 <= Kp && sumS > BR + tol2(f, BR) && stop < nR &&
           rec[stop].key == rec[nR - 1].key)) {
        pre_remove_row(ctx, A, counts);
        mprb_mark_in_group(L, A);
        return 1;
      }
      if (cntL == Kp && std::fabs(BA - Kp) <= itol) {
        mpre_set_sense(ctx, A, MPRE_SENSE_E);
        return 1;
      }
    }
  }
  return changed;
}

double pcoef(const std::vector<MpreEntry> &e, int col) {
  for (const MpreEntry &x : e)
    if (x.index == col) return x.value;
  return 0.0;
}

// Bounds on y that the row ax x + ay y <= B gives at x = 0 (*U0) and at x = 1 (*U1).  The
// row's values hold the rounding of the largest of them, and (B - ax) / ay of a big-M row
// cancels that down to a small bound whose last digits are residue: 4.5 may come out as
// 4.5000000009 on the side that should allow it.  A merged row keeps no trace of the big
// magnitudes, so later passes would read such residue as exact, and two merged rows of
// opposite directions could then exclude x = 1 although the rows they replace allow it.
// Each bound is therefore widened by the rounding it may carry when that exceeds the zero
// tolerance z (small rows keep their bounds as they are).
void row_bounds_at_binary(double ax, double ay, double B, double z, double *U0, double *U1) {
  const double unit = 2.0 * 0x1p-52 / std::fabs(ay);  // 0x1p-52: the relative spacing of doubles
  const double e0 = unit * std::fabs(B), e1 = unit * (std::fabs(B) + std::fabs(ax));
  const double out = ay > 0 ? 1.0 : -1.0;  // upper bounds on y for ay > 0, else lower
  *U0 = B / ay + (e0 > z ? out * e0 : 0.0);
  *U1 = (B - ax) / ay + (e1 > z ? out * e1 : 0.0);
}

// Pairs of rows of one binary and one other column; the result of the routine.
int class12_rules(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L, int m,
                  MprbRowParts &parts) {
  const double z = mpre_zero_tol(ctx);
  int changed = 0, extra = 0;
  for (int p1 = 0; p1 + 1 < m; ++p1) {
    const int r1 = L[p1];
    if (r1 < 0 || mpre_row_removed(ctx, r1) || ctx->lp->rowSense[r1] == MPRE_SENSE_E) continue;
    if (ctx->lp->rowClass[r1] != 12 || parts.pattern[r1].size() != 2) continue;
    const int u = parts.pattern[r1][0].index, v = parts.pattern[r1][1].index;
    const int x = mprb_is_binary_col(ctx, u) ? u : mprb_is_binary_col(ctx, v) ? v : -1;
    if (x < 0 || ctx->colCount[u] <= 1 || ctx->colCount[v] <= 1) continue;
    const int y = x == u ? v : u;
    double s1 = ctx->lp->rowSense[r1];
    double ax = s1 * pcoef(parts.pattern[r1], x), ay = s1 * pcoef(parts.pattern[r1], y);
    if (ax == 0.0 || ay == 0.0) continue;
    for (int p2 = p1 + 1; p2 < m; ++p2) {
      const int r2 = L[p2];
      if (r2 < 0 || mpre_row_removed(ctx, r2) || ctx->lp->rowSense[r2] == MPRE_SENSE_E) continue;
      if (ctx->lp->rowClass[r2] != 12 || parts.pattern[r2].size() != 2) continue;
      const double s2 = ctx->lp->rowSense[r2];
      const double bx = s2 * pcoef(parts.pattern[r2], x), by = s2 * pcoef(parts.pattern[r2], y);
      if (bx == 0.0 || by == 0.0 || !(ay * by > 0)) continue;
      const double B1 = s1 * ctx->rhs[r1], B2 = s2 * ctx->rhs[r2];
      double U0, U1, V0, V1;
      row_bounds_at_binary(ax, ay, B1, z, &U0, &U1);
      row_bounds_at_binary(bx, by, B2, z, &V0, &V1);
      pre_remove_row(ctx, r2, counts);
      mprb_mark_in_group(L, r2);
      changed = 1;
      if (x == v) extra = 1;
      int sense;
      if (ay > 0) {
        U0 = std::min(U0, V0), U1 = std::min(U1, V1), sense = MPRE_SENSE_L;
      } else {
        U0 = std::max(U0, V0), U1 = std::max(U1, V1), sense = MPRE_SENSE_G;
      }
      // r1 now reads (U0 - U1) x + y <= U0 ('L') or >= U0 ('G').
      const double d = U0 - U1;
      mpre_set_coef(ctx, counts, r1, y, 1.0);
      mpre_set_coef(ctx, counts, r1, x, std::fabs(d) <= z ? 0.0 : d);
      ctx->rhs[r1] = U0;
      ctx->lp->rowSense[r1] = sense;
      ctx->lp->rowFlags[r1] |= BB_ROW_INEXACT;
      mpre_refresh_row(ctx, r1);
      parts.pattern[r1].clear();
      for (const MpreEntry &e : ctx->lp->rowMatrix[r1]) parts.pattern[r1].push_back(e);
      if (std::fabs(d) <= z) {
        mprb_mark_in_group(L, r1);
        break;
      }
      s1 = sense;
      ay = s1;
      ax = s1 * d;
    }
  }
  return changed + extra;
}

}  // namespace

int mprb_dup_rows_by_class(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L,
                           MprbRowParts &parts) {
  // Rows without singleton entries first; only they take part.
  std::stable_partition(L.begin(), L.end(), [&](int r) { return parts.ns[r] == 0; });
  int m = 0;
  while (m < static_cast<int>(L.size()) && parts.ns[L[m]] == 0) ++m;
  if (m < 2) return 0;
  int W = 0, S = 0, Q = 0, N12 = 0, M = 0;
  int candS = -1, candW = -1;
  for (int p = 0; p < m; ++p) {
    const int r = L[p], c = ctx->lp->rowClass[r];
    const bool eq = ctx->lp->rowSense[r] == MPRE_SENSE_E;
    if (c == 1 || c == 14) {
      ++W;
      if (candW < 0 || eq) candW = r;
    } else if (c == 3 || c == 4 || c == 22 || c == 15) {
      ++S;
      if (candS < 0 || eq) candS = r;
    } else if (c == 2 || c == 23 || c == 6) {
      ++Q;
    } else if (c == 12) {
      ++N12;
    }
    M += c == 7 || c == 19 || c == 12;
  }
  const int A = candS >= 0 ? candS : candW;
  if (W + S > 0 && Q > 0 && A >= 0) return anchor_rules(ctx, counts, L, m, A, parts);
  if (N12 > 1) return class12_rules(ctx, counts, L, m, parts);
  if (M > 0) return mprb_one_binary_rows(ctx, counts, L, m, parts);
  return 0;
}
