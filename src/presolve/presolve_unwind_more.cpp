// Postsolve rules of the undo records that the column-substitution, parallel-column,
// row-dropping and row-merging reductions write: a column computed from an equality
// row (with an optional partner column), two merged parallel columns, a dropped row,
// two merged rows, and a column substituted through a row of a nonlinear model.
#include <cmath>
#include <limits>

#include "presolve/presolve_ctx.h"
#include "presolve/presolve_start_point.h"
#include "presolve/presolve_unwind.h"

namespace {

constexpr double kInf = 1e30;

bool at_bound_rel(double x, double L, double U, double tolP) {
  return (L > -kInf && x < L + std::fmax(1.0, std::fabs(L)) * tolP) ||
         (U < kInf && x > U - std::fmax(1.0, std::fabs(U)) * tolP);
}

bool at_bound_abs(double x, double L, double U, double tolP) {
  return (L > -kInf && x < L + tolP) || (U < kInf && x > U - tolP);
}

// The bound term of a reduced cost delta for a column with bounds L, U in the dual
// objective; *inf receives the dual infeasibility met instead of a term.
double bound_term(double delta, double L, double U, double *inf) {
  *inf = 0.0;
  if (delta > 0.0) {
    if (L > -kInf) return delta * L;
    if (U < kInf) *inf = delta;
    return 0.0;
  }
  if (U < kInf) return delta * U;
  if (L > -kInf) *inf = -delta;
  return 0.0;
}

// The value a row gives a column, kept within the column's finite bounds only: a
// bound at the infinity is no bound, and a free column may take a value beyond it
// when far finite bounds of other columns carry the row there.
double within_bounds(double v, double L, double U) {
  if (L > -kInf && v < L) v = L;
  if (U < kInf && v > U) v = U;
  return v;
}

// A value computed from a row whose terms are of size `scale` (in units of the column)
// carries their rounding: with a large right-hand side and a column of small range,
// x = (b - a_o x_o) / a loses the digits that put x on its bound, which presolve had
// moved onto x_o.  Within that rounding the value is taken to be on the bound.
double snap_to_bound(double x, double L, double U, double scale) {
  const double noise = 16.0 * std::numeric_limits<double>::epsilon() * scale;
  const double dL = L > -kInf ? std::fabs(x - L) : kInf, dU = U < kInf ? std::fabs(x - U) : kInf;
  if (dL <= noise && dL <= dU) return L;
  if (dU <= noise) return U;
  return x;
}

// Whether column j survived a merge that the walk undoes after the record ending at pos
// (a record 8 further down the stack with j as the column merged into): j then stands
// for several columns, some of which may have bounds.
bool merged_later(const int *ints, int pos, int j) {
  while (pos > 0) {
    int ni = 0, nr = 0;
    if (!pre_record_lengths(ints, pos, &ni, &nr) || ni <= 0 || ni > pos) return false;
    if (ints[pos - 1] == LPU_COLS_MERGED && pos >= 3 && ints[pos - 2] == j) return true;
    pos -= ni;
  }
  return false;
}

int nonbasic_status(double x, double L, double U, double tolP) {
  return (L <= -kInf && U >= kInf && std::fabs(x) < tolP) ? -3 : -4;
}

}  // namespace

bool unwind_col_from_row(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                         int *intLen, int *realLen) {
  if (pos < 6) return false;
  const int r = ints[pos - 2], k = ints[pos - 3], j = ints[pos - 4];
  const int nj = ints[pos - 5], nr = ints[pos - 6];
  int nk = 0;
  if (nr < 0 || nj < 1 || r < 0 || r >= u.m || !u.col_ok(j) || (k >= 0 && !u.col_ok(k)))
    return false;
  int ip = pos - 6, rp = rpos - 4;
  if (rp < 0) return false;
  const double cj = reals[rpos - 4], br = reals[rpos - 3], Uj = reals[rpos - 2], Lj = reals[rpos - 1];
  const int *p = nullptr;
  const double *g = nullptr;
  double ck = 0, Uk = 0, Lk = 0;
  if (k >= 0) {
    if (pos < 7) return false;
    nk = ints[pos - 7];
    if (nk < 1) return false;
    ip = pos - 7 - (nk - 1);
    rp = rpos - 7 - (nk - 1);
    if (ip < 0 || rp < 0) return false;
    p = ints + ip;
    g = reals + rp;
    ck = reals[rpos - 7];
    Uk = reals[rpos - 6];
    Lk = reals[rpos - 5];
  }
  ip -= (nj - 1) + nr;
  rp -= (nj - 1) + nr;
  if (ip < 0 || rp < 0) return false;
  const int *q = ints + ip, *i = q + nr;
  const double *e = reals + rp, *a = e + nr;
  for (int t = 0; t < nr; ++t)
    if (!u.col_ok(q[t])) return false;
  for (int t = 0; t < nj - 1; ++t)
    if (i[t] < 0 || i[t] >= u.m) return false;
  for (int t = 0; k >= 0 && t < nk - 1; ++t)
    if (p[t] < 0 || p[t] >= u.m) return false;

  double dj = cj, rest = br, aj = 0.0, ak = 0.0, size = std::fabs(br);
  for (int t = 0; t < nj - 1; ++t) dj -= a[t] * u.y[i[t]];
  for (int t = 0; t < nr; ++t) {
    if (q[t] == j) {
      aj = e[t];
    } else {
      rest -= e[t] * u.X(q[t]);
      size += std::fabs(e[t] * u.X(q[t]));
    }
  }
  if (k >= 0 && nr >= 2) ak = q[0] == j ? e[1] : e[0];
  if (aj == 0.0) return false;
  const double yj = dj / aj;
  double &xj = u.X(j);
  xj = snap_to_bound(within_bounds(rest / aj, Lj, Uj), Lj, Uj, size / std::fabs(aj));
  u.D(j) = 0.0;
  const bool status = u.status();
  *intLen = pos - ip;
  *realLen = rpos - rp;
  if (k < 0) {
    u.y[r] = yj;
    if (status) {
      if (u.rs) u.rs[r] = -1;
      *u.CS(j) = 0;
    }
    return true;
  }
  if (status && u.rs) u.rs[r] = -1;
  double dk = ck;
  for (int t = 0; t < nk - 1; ++t) dk -= g[t] * u.y[p[t]];
  if (ak == 0.0) {
    u.y[r] = yj;
    if (status) *u.CS(j) = 0;
    return true;
  }
  const double yk = dk / ak, xk = u.X(k), sigma = u.sigma;
  const double dJ = -aj * (yk - yj), dK = ak * (yk - yj);
  auto choose_yj = [&] {
    u.y[r] = yj;
    u.D(j) = 0.0;
    u.D(k) = dK;
  };
  auto choose_yk = [&] {
    u.y[r] = yk;
    u.D(k) = 0.0;
    u.D(j) = dJ;
  };
  // Dual-objective comparison of the two choices, both terms in minimisation form: a
  // maximising model's reduced costs count with sigma like its duals (an unscaled one
  // made a dual-feasible choice look infeasible and picked the infeasible one).
  auto case3_prefers_yj = [&] {
    double Ij = 0, Ik = 0;
    const double Pj = sigma * br * yj + bound_term(sigma * dK, Lk, Uk, &Ij);
    const double Pk = sigma * br * yk + bound_term(sigma * dJ, Lj, Uj, &Ik);
    return (Pj > Pk && Ij < 1e-10 && Ik < 1e-10) || (Ik > Ij && Ik > 1e-10);
  };
  const double tolP = u.tolP, tolD = u.tolD;
  if (!status) {
    const bool Aj = at_bound_rel(xj, Lj, Uj, tolP), Ak = at_bound_rel(xk, Lk, Uk, tolP);
    const bool kFree = Lk <= -kInf && Uk >= kInf, jFree = Lj <= -kInf && Uj >= kInf;
    auto near_lo = [](double x, double L) { return L > -kInf && x < L + 1e-4 * std::fmax(1.0, std::fabs(L)); };
    auto near_up = [](double x, double U) { return U < kInf && x > U - 1e-4 * std::fmax(1.0, std::fabs(U)); };
    if ((Aj && !Ak) || (!Aj && kFree)) {
      bool pickJ = false;
      if (sigma * dJ < 0.0 && Uj >= kInf) {
        pickJ = ((sigma * dK > 0.0 || std::fabs(dK) < 10.0 * std::fabs(dJ)) && near_lo(xk, Lk)) ||
                ((sigma * dK < 0.0 || std::fabs(dK) < 10.0 * std::fabs(dJ)) && near_up(xk, Uk));
      }
      if (pickJ) choose_yj(); else choose_yk();
    } else if ((Ak && !Aj) || (!Aj && !Ak && !kFree && jFree)) {
      bool pickK = false;
      if (sigma * dK < 0.0 && Uk >= kInf) {
        pickK = ((sigma * dJ > 0.0 || std::fabs(dJ) < 10.0 * std::fabs(dK)) && near_lo(xj, Lj)) ||
                ((sigma * dJ < 0.0 || std::fabs(dJ) < 10.0 * std::fabs(dK)) && near_up(xj, Uj));
      }
      if (pickK) choose_yk(); else choose_yj();
    } else if (case3_prefers_yj()) {
      choose_yj();
    } else {
      choose_yk();
    }
    return true;
  }
  int *csj = u.CS(j), *csk = u.CS(k);
  const int c = *csk;
  if (c == -3 || c == -4) {
    const bool Bj = at_bound_abs(xj, Lj, Uj, tolP), Bk = at_bound_abs(xk, Lk, Uk, tolP);
    if (Bj && !Bk) {
      u.y[r] = yk;
      u.D(k) = 0.0;
      u.D(j) = aj * (yj - yk);
      *csk = 0;
      *csj = (Lj > -kInf && xj < Lj + 1e-10) ? -1 : -2;
    } else if (Bk && !Bj) {
      u.y[r] = yj;
      u.D(j) = 0.0;
      u.D(k) = ak * (yk - yj);
      *csj = 0;
      *csk = (Lk > -kInf && xk < Lk + 1e-10) ? -1 : -2;
    } else if (case3_prefers_yj()) {
      choose_yj();
      *csj = 0;
      *csk = nonbasic_status(xk, Lk, Uk, tolP);
    } else {
      choose_yk();
      *csk = 0;
      *csj = nonbasic_status(xj, Lj, Uj, tolP);
    }
  } else if (c >= 0) {
    u.y[r] = yk;
    *csj = 0;
    u.D(j) = 0.0;
    u.D(k) = 0.0;
  } else if ((c == -1 && xk <= Lk + tolP) || (c == -2 && xk >= Uk - tolP) || (c != -1 && c != -2)) {
    choose_yj();
    *csj = 0;
  } else {
    const int tj = ((c == -1 && ak / aj > 0.0) || (c == -2 && ak / aj < 0.0)) ? -2 : -1;
    const bool W = (tj == -1 && sigma * dJ < 0.0) || (tj == -2 && sigma * dJ > 0.0);
    if (xk <= Lk + (std::fabs(Lk) + 1.0) * tolP / 10.0) {
      if ((W && (sigma * dK >= 0.0 || std::fabs(dJ) > std::fabs(dK))) || (!W && sigma * dK >= tolD)) {
        choose_yj();
        *csj = 0;
        *csk = -1;
      } else {
        choose_yk();
        *csk = 0;
        *csj = tj;
      }
    } else if (xk >= Uk - (std::fabs(Uk) + 1.0) * tolP / 10.0) {
      if ((W && (sigma * dK <= 0.0 || std::fabs(dJ) > std::fabs(dK))) || (!W && sigma * dK <= tolD)) {
        choose_yj();
        *csj = 0;
        *csk = -2;
      } else {
        choose_yk();
        *csk = 0;
        *csj = tj;
      }
    } else {
      choose_yk();
      *csk = 0;
      *csj = tj;
    }
  }
  return true;
}

bool unwind_merged_cols(UnwindState &u, const int *ints, int pos, const double *reals, int rpos) {
  if (pos < 3 || rpos < 6) return false;
  const int j1 = ints[pos - 3], j2 = ints[pos - 2];
  if (!u.col_ok(j1) || !u.col_ok(j2)) return false;
  const double L1 = reals[rpos - 5], U1 = reals[rpos - 4], L2 = reals[rpos - 3],
               U2 = reals[rpos - 2], alpha = reals[rpos - 1];
  if (alpha == 0.0) return false;
  const double X = u.X(j2), D = u.D(j2);
  double lo, hi;
  if (alpha > 0.0) {
    lo = U1 >= 1e28 ? -kInf : X - alpha * U1;
    hi = L1 <= -1e28 ? kInf : X - alpha * L1;
  } else {
    lo = L1 <= -1e28 ? -kInf : X - alpha * L1;
    hi = U1 >= 1e28 ? kInf : X - alpha * U1;
  }
  double v;
  if (std::fabs(U2 - L2) < 1e-9 && lo < L2 && hi <= L2 + 1e-9 && L2 > -1e28) v = L2;
  else if (hi <= U2 + 1e-6 && hi < 1e28) v = hi;
  else if (lo > L2) v = lo;
  else if (L2 > -1e28) v = L2;
  else if (U2 > hi) v = hi;
  else if (U2 < 1e28) v = U2;
  else v = 0.0;
  // Two free columns of a basic merged column: the one that stands for several columns
  // takes the value and stays basic, the other sits free at zero.  Left at zero, the
  // merged one could only be split later into a bounded column off its bound
  // (superbasic) or a free one off zero.
  const bool bothFree = L2 <= -1e28 && U2 >= 1e28 && L1 <= -1e28 && U1 >= 1e28;
  if (bothFree && u.status() && *u.CS(j2) >= 0 && merged_later(ints, pos - 3, j2) &&
      !merged_later(ints, pos - 3, j1))
    v = X;
  // A merged column that is not basic yet sits off the bounds of its range (free at
  // zero, or between its bounds): the split above may leave one part at the far end of
  // a wide range, while another puts both on a bound or keeps the values small.
  const int c0 = u.status() ? *u.CS(j2) : 0;
  if (c0 == -3 || c0 == -4) {
    const MergedPieces p{j1, j2, L1, U1, L2, U2, alpha};
    double w = 0.0;
    if (pre_split_nonbasic(p, X, u.tolP, ints, pos - 3, reals, rpos - 6, &w)) v = w;
  }
  // v = X - alpha x_j1 at a bound of j1 cancels the digits of a large merged value
  // X: within that rounding v is on its own bound, and x_j1 = (X - v) / alpha on its.
  // A free part takes zero for a value within the rounding of that difference: it then
  // sits exactly where its status (free at zero) puts it.
  const double eps16 = 16.0 * std::numeric_limits<double>::epsilon();
  v = snap_to_bound(v, L2, U2, std::fabs(X));
  if (L2 <= -1e28 && U2 >= 1e28 && std::fabs(v) <= eps16 * std::fabs(X)) v = 0.0;
  const double scale1 = (std::fabs(X) + std::fabs(v)) / std::fabs(alpha);
  double x1 = snap_to_bound((X - v) / alpha, L1, U1, scale1);
  if (L1 <= -1e28 && U1 >= 1e28 && std::fabs(x1) <= eps16 * scale1) x1 = 0.0;
  u.X(j1) = x1;
  u.D(j1) = alpha * D;
  u.X(j2) = v;
  if (!u.status()) return true;
  const double tolP = u.tolP;
  auto classify = [&](double x, double L, double U) {
    if (x >= U - tolP && x != L) return -2;
    if (x <= L + tolP) return -1;
    if (std::fabs(x) <= tolP && U >= kInf && L <= -kInf) return -3;
    return -4;
  };
  int *cs1 = u.CS(j1), *cs2 = u.CS(j2);
  const int s2 = classify(v, L2, U2), c = *cs2;
  if (c >= 0 && s2 == -4) {
    const int s1 = classify(x1, L1, U1);
    if (s1 != -4) {
      *cs1 = s1;
      *cs2 = 0;
    } else {
      *cs1 = c;
      *cs2 = -4;
    }
  } else if (c >= 0) {
    // j2 on a bound (or free at zero) may still stand for columns merged into it
    // before, whose split of v leaves one of them off its bounds: then j2 stays basic
    // and j1 takes the nonbasic status when its value allows.
    const int s1 = classify(x1, L1, U1);
    if (s1 != -4 && merged_later(ints, pos - 3, j2) &&
        !pre_merged_value_clean(ints, pos - 3, reals, rpos - 6, j2, v, L2, U2, tolP)) {
      *cs1 = s1;
      *cs2 = c;
    } else {
      *cs1 = c;
      *cs2 = s2;
    }
  } else if (c == -3 || c == -4) {
    *cs1 = classify(x1, L1, U1);
    *cs2 = s2;
  } else {
    // A value on its bound counts as at the bound: for bounds beyond 1e9 the tolerance
    // is below their spacing, U1 - tolP is U1 itself, and a strict test missed it.
    int t = c;
    if (c == -4) t = x1 >= U1 - tolP ? -2 : x1 <= L1 + tolP ? -1 : -4;
    else if (c == -1 && x1 > L1 + tolP) t = x1 >= U1 - tolP ? -2 : -4;
    else if (c == -2 && x1 < U1 - tolP) t = x1 <= L1 + tolP ? -1 : -4;
    *cs1 = t;
    *cs2 = s2;
  }
  return true;
}

bool unwind_dropped_row(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                        int *intLen, int *realLen) {
  if (pos < 4) return false;
  const int r = ints[pos - 2], r2 = ints[pos - 3], k1 = ints[pos - 4];
  if (k1 < 0 || r < 0 || r >= u.m || r2 >= u.m) return false;
  if (forcing_marker(r2)) return unwind_forcing_row(u, ints, pos, reals, rpos, intLen, realLen);
  int k2 = 0;
  if (r2 >= 0) {
    if (pos < 5) return false;
    k2 = ints[pos - 5];
    if (k2 < 0) return false;
  }
  *intLen = k1 + (r2 >= 0 ? k2 + 1 : 0) + 4;
  *realLen = k1 + (r2 >= 0 ? k2 : 0);
  if (pos < *intLen || rpos < *realLen) return false;
  if (r2 >= 0) return true;  // a record with a partner row changes nothing
  if (!u.status()) return true;
  const int *q = ints + pos - *intLen;
  const double *e = reals + rpos - *realLen;
  for (int t = 0; t < k1; ++t)
    if (!u.col_ok(q[t])) return false;
  const double yh = u.y[r];
  int S = 0, B = 0, super = -1;
  for (int t = 0; t < k1; ++t) {
    u.D(q[t]) -= e[t] * yh;
    const int st = *u.CS(q[t]);
    if (st == -4) {
      ++S;
      super = q[t];
    } else if (st >= 0) {
      ++B;
    }
  }
  if (S == 1 && B == 0) {
    *u.CS(super) = 0;
    if (u.rs) u.rs[r] = -1;
  } else if (S == 0 && B == 0 && std::fabs(yh) > u.tolD) {
    int best = -1;
    double bestD = std::fabs(yh);
    for (int t = 0; t < k1; ++t) {
      const double dd = std::fabs(u.D(q[t]));
      if (dd < bestD) {
        bestD = dd;
        best = q[t];
      }
    }
    if (best >= 0) {
      *u.CS(best) = 0;
      if (u.rs) u.rs[r] = -1;
    }
  }
  return true;
}

bool unwind_merged_rows(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                        int *intLen) {
  if (pos < 5 || rpos < 1) return false;
  const int r2 = ints[pos - 3], r1 = ints[pos - 4], n = ints[pos - 5];
  if (n < 0 || pos < n + 5 || r1 < 0 || r1 >= u.m || r2 < 0 || r2 >= u.m) return false;
  *intLen = n + 5;
  const double rho = reals[rpos - 1];
  const double y1 = u.y[r1], y2 = u.y[r2];
  u.y[r1] = y1 + y2;
  u.y[r2] = -rho * y2;
  if (u.rec->basisWanted && u.rs) {
    const int *t = ints + pos - n - 5;
    bool anyBasic = false;
    for (int s = 0; s < n; ++s)
      if (u.col_ok(t[s]) && u.CS(t[s]) && *u.CS(t[s]) >= 0) anyBasic = true;
    if (anyBasic && u.rs[r1] >= 0 && u.rs[r2] < 0) {
      u.rs[r2] = u.rs[r1];
      u.rs[r1] = -1;
    }
  }
  return true;
}

bool unwind_nl_subst(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                     int *intLen, int *realLen) {
  if (pos < 6 || rpos < 5) return false;
  const int r = ints[pos - 2], k = ints[pos - 3], j = ints[pos - 4];
  const int kc = ints[pos - 5], kr = ints[pos - 6];
  if (kr < 0 || kc < 1 || r < 0 || r >= u.m || !u.col_ok(j) || !u.col_ok(k)) return false;
  *intLen = kr + (kc - 1) + 6;
  *realLen = kr + (kc - 1) + 5;
  if (pos < *intLen || rpos < *realLen) return false;
  const int *q = ints + pos - *intLen, *i = q + kr;
  const double *e = reals + rpos - *realLen, *a = e + kr;
  const double gamma = reals[rpos - 5], cj = reals[rpos - 4], br = reals[rpos - 3],
               Uj = reals[rpos - 2], Lj = reals[rpos - 1];
  for (int t = 0; t < kr; ++t)
    if (!u.col_ok(q[t])) return false;
  for (int t = 0; t < kc - 1; ++t)
    if (i[t] < 0 || i[t] >= u.m) return false;
  double d = cj, rest = br, aj = 0.0;
  for (int t = 0; t < kc - 1; ++t) d -= a[t] * u.y[i[t]];
  for (int t = 0; t < kr; ++t) {
    if (q[t] == j) aj = e[t];
    else rest -= e[t] * u.X(q[t]);
  }
  if (aj == 0.0) return false;
  u.X(j) = within_bounds(rest / aj, Lj, Uj);
  u.D(j) = 0.0;
  u.y[r] = (gamma * u.X(k) + d) / aj;
  return true;
}

// The columns of a forcing row were fixed with reduced costs that leave the row out
// (its dual was 0 when their records were undone).  With yh = sigma * y_r and
// dh = sigma * d_q, a column at its lower bound needs dh - a yh >= 0, one at its upper
// bound dh - a yh <= 0: each bounds yh from one side by dh / a, and the row's sense may
// add the bound 0.  At a forcing row every bound falls on the same side, so the
// tightest one is feasible for all; the column (or the row) that gives it becomes
// basic, all other columns stay nonbasic at their bounds.
bool unwind_forcing_row(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                        int *intLen, int *realLen) {
  const int r = ints[pos - 2], marker = ints[pos - 3], k = ints[pos - 4];
  if (k < 0 || r < 0 || r >= u.m || pos < k + 4 || rpos < 2 * k) return false;
  *intLen = k + 4;
  *realLen = 2 * k;
  const int *q = ints + pos - *intLen;
  const double *a = reals + rpos - *realLen, *side = a + k;
  for (int t = 0; t < k; ++t)
    if (!u.col_ok(q[t])) return false;
  const double sigma = u.sigma;
  double hi = kInf, lo = -kInf;
  int hiCol = -1, loCol = -1;  // -1: the row's own bound 0 (or none)
  if (marker == FORCING_DUAL_NONPOS) hi = 0.0;
  if (marker == FORCING_DUAL_NONNEG) lo = 0.0;
  for (int t = 0; t < k; ++t) {
    if (side[t] == 0.0 || a[t] == 0.0) continue;
    const double v = sigma * u.D(q[t]) / a[t];
    if (side[t] * a[t] > 0.0) {
      if (v < hi) { hi = v; hiCol = t; }
    } else if (v > lo) {
      lo = v;
      loCol = t;
    }
  }
  double yh = 0.0;
  int basic = -1;
  if (hi < kInf) {
    yh = hi;
    basic = hiCol;
  } else if (lo > -kInf) {
    yh = lo;
    basic = loCol;
  }
  const double yr = sigma * yh;
  u.y[r] = yr;
  for (int t = 0; t < k; ++t) u.D(q[t]) -= a[t] * yr;
  if (basic >= 0) u.D(q[basic]) = 0.0;
  if (!u.status()) return true;
  for (int t = 0; t < k; ++t) {
    if (side[t] > 0.0) *u.CS(q[t]) = -1;
    else if (side[t] < 0.0) *u.CS(q[t]) = -2;
  }
  if (basic >= 0) {
    *u.CS(q[basic]) = 0;
    if (u.rs) u.rs[r] = -1;
  } else if (u.rs) {
    u.rs[r] = 0;
  }
  return true;
}
