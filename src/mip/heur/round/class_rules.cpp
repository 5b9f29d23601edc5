// Class-directed rounding: columns whose class fixes how their rows react are rounded
// by a rule suited to the class.  Class 12 columns are assigned from both ends of a
// cost order; classes 14/15 (and 6/23/24 by their cost) choose between two
// neighbouring integers, with a pair-row repair as last resort; classes 17 to 20 are
// rounded in the order of a scaled distance and their violated rows repaired by
// moving other columns.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

double model_lb(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.lower.size()) ? lp.lower[j] : rnd_lb(ctx, j);
}
double model_ub(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.upper.size()) ? lp.upper[j] : rnd_ub(ctx, j);
}

// Whether t keeps every examined row of j (rows with a direction).
bool keeps_rows(const BnbContext *ctx, int j, double t, const double *xw, const double *r,
                double tau) {
  bool ok = true;
  rnd_for_col(ctx, j, [&](int i, double a) {
    if (!ok || rnd_sense(ctx, i) == BB_SENSE_N) return;
    const int d = rnd_dir(ctx, i);
    if (d != 0 && d * (r[i] + a * (xw[j] - t)) < -tau) ok = false;
  });
  return ok;
}

// Step of mover k toward making r_i zero, limited and integer-rounded; up: the class-4
// rule, else the class-3 rule.
double mover_step(const BnbContext *ctx, int k, double aik, double ri, bool up, const double *xw) {
  double step = ri / aik;
  const bool isInt = rnd_is_int(ctx, k);
  if (up) {
    const double room = (isInt ? rnd_int_ub(ctx, k) : rnd_ub(ctx, k)) - xw[k];
    step = std::min(step, room);
    if (isInt) {
      if (step < 0.0) step = 0.0;
      const double target = std::min(rnd_int_ub(ctx, k), rnd_ceil(xw[k] + step));
      step = std::max(0.0, target - xw[k]);
    }
  } else {
    const double room = (isInt ? rnd_int_lb(ctx, k) : rnd_lb(ctx, k)) - xw[k];
    step = std::max(step, room);
    if (isInt) {
      if (step > 0.0) step = 0.0;
      const double target = std::max(rnd_int_lb(ctx, k), std::trunc(xw[k] + step));
      step = std::min(0.0, target - xw[k]);
    }
  }
  if (std::fabs(step) >= 1e29) return 0.0;
  return step;
}

// Step 4 of the class 17-20 rounding: repairs row i of column j; true when repaired.
bool repair_row(BnbContext *ctx, int j, int i, double *xw, double *r, double *v, double tau) {
  const int di = rnd_dir(ctx, i);
  const std::vector<BbEntry> &row = rnd_row(ctx, i);
  // Direct movers.
  for (const BbEntry &e : row) {
    if (di * r[i] > -tau / 10) break;
    const int k = e.index;
    if (k < 0 || k == j || e.value == 0.0) continue;
    const int cls = rnd_col_class(ctx, k);
    if (cls != 3 && cls != 4) continue;
    if (rnd_lb(ctx, k) == rnd_ub(ctx, k)) continue;
    if (rnd_is_int(ctx, k) && rnd_int_lb(ctx, k) == rnd_int_ub(ctx, k)) continue;
    double step = r[i] / e.value;
    if (cls == 4 && step <= 0.0) continue;
    if (cls == 3 && step >= 0.0) continue;
    step = mover_step(ctx, k, e.value, r[i], cls == 4, xw);
    if (step != 0.0) rnd_move_column(k, xw[k] + step, ctx, xw, r, v);
  }
  // Two-step movers: their other rows must stay satisfied.
  if (di * r[i] < -tau) {
    int failed = 0;
    for (const BbEntry &e : row) {
      if (di * r[i] > -tau / 10 || failed > 10) break;
      const int k = e.index;
      if (k < 0 || k == j || e.value == 0.0) continue;
      const int cls = rnd_col_class(ctx, k);
      if (cls == 3 || cls == 4) continue;
      if (rnd_inc_safe(ctx, k) + rnd_dec_safe(ctx, k) != rnd_col_len(ctx, k)) continue;
      if (rnd_lb(ctx, k) == rnd_ub(ctx, k)) continue;
      if (rnd_is_int(ctx, k) && rnd_int_lb(ctx, k) == rnd_int_ub(ctx, k)) continue;
      const double g = di * e.value;
      bool up;
      if (g > 0.0) {
        if (!(xw[k] > rnd_lb(ctx, k) + tau)) continue;
        up = false;
      } else {
        if (!(xw[k] < rnd_ub(ctx, k) + tau)) continue;
        up = true;
      }
      const double step = mover_step(ctx, k, e.value, r[i], up, xw);
      if (step == 0.0 || (up && step < 0.0) || (!up && step > 0.0)) continue;
      bool ok = true;
      rnd_for_col(ctx, k, [&](int l, double a) {
        const int sl = rnd_sense(ctx, l);
        if (!ok || l == i || sl == BB_SENSE_N) return;
        const double nl = r[l] - a * step;
        if (sl == BB_SENSE_E ? std::fabs(nl) > tau : sl * nl < -tau) ok = false;
      });
      if (!ok) {
        ++failed;
        continue;
      }
      rnd_move_column(k, xw[k] + step, ctx, xw, r, v);
    }
  }
  return di * r[i] >= -tau;
}

}  // namespace

double rnd_set_and_settle(BnbContext *ctx, double *xw, double *r, double *v, int j, double t) {
  const double x = xw[j];
  if (t < x) {
    std::vector<int> rows;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (rnd_sense(ctx, i) != BB_SENSE_N && rnd_dir(ctx, i) * a < 0.0) rows.push_back(i);
    });
    for (int i : rows)
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || k == j) continue;
        const double b = rnd_col_class(ctx, k) == 3 ? model_lb(ctx, k) : model_ub(ctx, k);
        if (std::fabs(b) < 1e30) {
          // The working bounds of a node may be tighter than the model's.
          rnd_move_column(k, std::min(std::max(b, rnd_lb(ctx, k)), rnd_ub(ctx, k)), ctx, xw, r, v);
        }
      }
  }
  rnd_move_column(j, t, ctx, xw, r, v);
  return t;
}

int rnd_round_class12(BnbContext *ctx, int nlist, int, const int *list, int, RoundKeyEntry *rec,
                      int nrecCap, double *xw, double *r, double *v) {
  if (nlist < 1) return 1;
  const double tau = ctx->feas_tol;
  const int n = rnd_ncols(ctx);
  int nrec = 0;
  for (int q = 0; q < nlist; ++q) {
    const int j = list[q];
    if (!rnd_in_block(ctx, j) || rnd_col_class(ctx, j) != 12) continue;
    const double x = xw[j], t = std::trunc(x), nn = x > t + 0.5 ? t + 1.0 : t;
    if (!(std::fabs(x - nn) > tau / 1000)) continue;
    double score = (x - t) * -rnd_cost(ctx, j);
    bool bad = false;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (bad || rnd_sense(ctx, i) == BB_SENSE_N || !(rnd_dir(ctx, i) * a < 0.0)) return;
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || k == j) continue;
        const int ck = rnd_col_class(ctx, k);
        if (ck == 3 && model_lb(ctx, k) > -1e30) score += -rnd_cost(ctx, k) * (xw[k] - model_lb(ctx, k));
        else if (ck == 4 && model_ub(ctx, k) < 1e30) score += -rnd_cost(ctx, k) * (model_ub(ctx, k) - xw[k]);
        else {
          bad = true;
          return;
        }
      }
    });
    if (bad) return 0;
    if (nrec >= nrecCap) return 0;
    rec[nrec++] = {j, static_cast<float>(score * ctx->lpdata.objSign)};
    if (nrec >= (n - 1) / 2) return 0;
  }
  if (nrec == 0) return 1;
  std::qsort(rec, static_cast<size_t>(nrec), sizeof(RoundKeyEntry), rnd_cmp_key_asc);
  auto bounds = [&](int j, double *l, double *u) {
    const double t = std::trunc(xw[j]);
    *l = (t > xw[j] || t == model_ub(ctx, j)) ? t - 1.0 : t;
    *u = *l + 1.0;
  };
  auto up_ok = [&](int j) {
    double l, u;
    bounds(j, &l, &u);
    bool ok = true;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (!ok || rnd_sense(ctx, i) == BB_SENSE_N) return;
      if (rnd_dir(ctx, i) * (r[i] + a * (xw[j] - u)) < -tau) ok = false;
    });
    return ok;
  };
  int f = 0, b = nrec;
  while (f < b) {
    const int jf = rec[f].column;
    double l, u;
    bounds(jf, &l, &u);
    if (!up_ok(jf)) {
      rnd_set_and_settle(ctx, xw, r, v, jf, l);
      ++f;
      continue;
    }
    if (f == b - 1) {
      rnd_move_column(jf, u, ctx, xw, r, v);
      ++f;
      continue;
    }
    bool first = true, again = false;
    while (b - 1 > f) {
      const int jb = rec[b - 1].column;
      if (up_ok(jb)) {
        double lb2, ub2;
        bounds(jb, &lb2, &ub2);
        rnd_set_and_settle(ctx, xw, r, v, jb, ub2);
        --b;
        first = false;
      } else {
        if (first) {
          rnd_move_column(jf, u, ctx, xw, r, v);
          ++f;
        } else {
          again = true;
        }
        break;
      }
    }
    if (again) continue;
  }
  return 1;
}

int rnd_round_class14_15(BnbContext *ctx, int nlist, int ntail, const int *list, double *xw,
                         double *r, double *v, double tau, const int *, int *hardCount, int *hard) {
  const double so = ctx->lpdata.objSign;
  for (int q = 0; q < nlist - ntail; ++q) {
    const int j = list[q];
    if (!rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    const double x = xw[j];
    double p, qv;
    const bool sideful = cls == 6 || cls == 23 || cls == 24;
    if (cls == 14 || (sideful && rnd_cost(ctx, j) * so > 0.0)) {
      p = std::max(rnd_int_lb(ctx, j), rnd_floor(x));
      if (x == p) continue;
      qv = p >= rnd_int_ub(ctx, j) ? p : p + 1.0;
    } else if (cls == 15 || sideful) {
      p = std::min(rnd_int_ub(ctx, j), rnd_ceil(x));
      if (x == p) continue;
      qv = p <= rnd_int_lb(ctx, j) ? p : p - 1.0;
    } else {
      continue;
    }
    if (keeps_rows(ctx, j, qv, xw, r, tau)) {
      rnd_move_column(j, qv, ctx, xw, r, v);
    } else if (keeps_rows(ctx, j, p, xw, r, tau)) {
      rnd_move_column(j, p, ctx, xw, r, v);
    } else if (!rnd_pair_row_repair(ctx, j, xw, r, v, tau)) {
      if (!hard) return 0;
      hard[(*hardCount)++] = j;
    }
  }
  return 1;
}

int rnd_round_class17_20(BnbContext *ctx, int nlist, int ntail, const int *list, double *xw,
                         double *r, double *v, double tau, RoundKeyEntry *rec, int scratchLen,
                         const int *, int *hardCount, int *hard) {
  if (scratchLen <= nlist - ntail) return 0;
  const double theta = (std::fabs(*v) + 1.0) * 1e-8, so = ctx->lpdata.objSign;
  int nrec = 0;
  for (int q = 0; q < nlist - ntail; ++q) {
    const int j = list[q];
    if (!rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    const double x = xw[j], sg = rnd_cost(ctx, j) * so;
    double p, key;
    if (cls == 17 || cls == 19) {
      p = std::max(rnd_int_lb(ctx, j), rnd_floor(x));
      const double d = x - p;
      key = std::fabs(sg) < theta ? d / 100 : (sg <= 0.0 ? d * sg : d / std::max(sg, 1.0));
    } else if (cls == 18 || cls == 20) {
      p = std::min(rnd_int_ub(ctx, j), rnd_ceil(x));
      const double d = x - p;
      key = std::fabs(sg) < theta ? -(d / 100) : (sg >= 0.0 ? -(d * sg) : -(d / std::min(sg, -1.0)));
    } else {
      continue;
    }
    if (x != p) rec[nrec++] = {j, static_cast<float>(key)};
  }
  if (nrec > 1) std::qsort(rec, static_cast<size_t>(nrec), sizeof(RoundKeyEntry), rnd_cmp_key_asc);
  for (int q = 0; q < nrec; ++q) {
    const int j = rec[q].column, cls = rnd_col_class(ctx, j);
    const double x = xw[j];
    double p, qv;
    if (cls == 17 || cls == 19) {
      p = std::max(rnd_int_lb(ctx, j), rnd_floor(x));
      qv = p >= rnd_int_ub(ctx, j) ? p : p + 1.0;
    } else {
      p = std::min(rnd_int_ub(ctx, j), rnd_ceil(x));
      qv = p <= rnd_int_lb(ctx, j) ? p : p - 1.0;
    }
    if (keeps_rows(ctx, j, qv, xw, r, tau)) {
      rnd_move_column(j, qv, ctx, xw, r, v);
      continue;
    }
    rnd_move_column(j, p, ctx, xw, r, v);
    if (keeps_rows(ctx, j, p, xw, r, tau)) continue;
    std::vector<int> rows;
    rnd_for_col(ctx, j, [&](int i, double) {
      if (rnd_sense(ctx, i) != BB_SENSE_N && rnd_dir(ctx, i) * r[i] < -tau / 10) rows.push_back(i);
    });
    bool ok = true;
    for (int i : rows)
      if (!repair_row(ctx, j, i, xw, r, v, tau)) {
        ok = false;
        break;
      }
    if (ok) continue;
    if (!hard) return 0;
    rnd_move_column(j, x, ctx, xw, r, v);
    hard[(*hardCount)++] = j;
  }
  return 1;
}

int rnd_pair_row_repair(BnbContext *ctx, int j, double *xw, double *r, double *v, double tau) {
  int rows[2], len = 0;
  double aj[2] = {0.0, 0.0};
  rnd_for_col(ctx, j, [&](int i, double a) {
    if (len < 2) {
      rows[len] = i;
      aj[len] = a;
    }
    ++len;
  });
  if (len != 2 || !ctx->row_rhs) return 0;
  int k = -1;
  double ak[2] = {0.0, 0.0};
  for (int t = 0; t < 2; ++t) {
    const int i = rows[t];
    if (rnd_sense(ctx, i) == BB_SENSE_N || rnd_sense(ctx, i) == BB_SENSE_E) return 0;
    const std::vector<BbEntry> &row = rnd_row(ctx, i);
    if (row.size() != 2) return 0;
    const int other = row[0].index == j ? row[1].index : row[0].index;
    const double a = row[0].index == j ? row[1].value : row[0].value;
    if (other < 0 || other == j || (k >= 0 && other != k)) return 0;
    k = other;
    ak[t] = a;
  }
  double lo, hi;
  if (xw[j] >= 0.0 || rnd_lb(ctx, j) >= 0.0) {
    lo = std::max(std::trunc(xw[j]), 0.0);
    hi = lo + 1.0;
  } else {
    hi = std::min(std::trunc(xw[j]), 0.0);
    lo = hi - 1.0;
  }
  auto interval = [&](double t, double *l, double *u) {
    *l = -1e30;
    *u = 1e30;
    for (int q = 0; q < 2; ++q) {
      const double s = rnd_sign(ctx, rows[q]), rhs = ctx->row_rhs[rows[q]];
      if (ak[q] == 0.0) continue;
      const double bnd = (s * rhs - s * aj[q] * t) / (s * ak[q]);
      if (s * ak[q] >= 0.0) *u = std::min(*u, bnd);
      else *l = std::max(*l, bnd);
    }
  };
  double lL, uL, lH, uH;
  interval(lo, &lL, &uL);
  interval(hi, &lH, &uH);
  const double eL = lL <= uL ? lL : uL, eH = lH <= uH ? lH : uH;
  const double y = xw[k];
  if (!(std::min(eL, eH) < y && y < std::max(eL, eH))) return 0;
  const double U = std::min(rnd_ub(ctx, k), std::max(eL, eH));
  const double L = std::max(rnd_lb(ctx, k), std::min(eL, eH));
  // The cone member column of equality row i whose first entry lies in that row, with
  // that entry's coefficient; -1 without one.
  auto cone_col = [&](int i, double *ac) {
    if (!ctx->row_cone_col || ctx->row_cone_col[i] == 0) return -1;
    const int c = std::abs(ctx->row_cone_col[i]) - 1;
    int first = -1;
    double coef = 0.0;
    rnd_for_col(ctx, c, [&](int row, double a) {
      if (first < 0) {
        first = row;
        coef = a;
      }
    });
    if (first != i || coef == 0.0) return -1;
    *ac = coef;
    return c;
  };
  // Direction of k decided by its other rows; an equality row needs a cone member
  // column that can take up k's move.
  auto other_rows_ok = [&](double target, bool up) {
    bool ok = true;
    rnd_for_col(ctx, k, [&](int i, double a) {
      const int s = rnd_sense(ctx, i);
      if (!ok || i == rows[0] || i == rows[1] || s == BB_SENSE_N) return;
      if (s == BB_SENSE_E) {
        double ac = 0.0;
        const int c = cone_col(i, &ac);
        const double sg = a < 0.0 ? -1.0 : 1.0, need = std::fabs(a) * (target - y);
        if (c < 0 || (up ? !(sg * ac * xw[c] >= need) : !(sg * ac * xw[c] <= need))) ok = false;
        return;
      }
      if ((up && s * a > 0.0) || (!up && s * a <= 0.0))
        if (s * (r[i] - a * (target - y)) < -tau) ok = false;
    });
    return ok;
  };
  bool up;
  if (U < 1e30 && other_rows_ok(U, true)) up = true;
  else if (L > -1e30 && other_rows_ok(L, false)) up = false;
  else return 0;
  rnd_move_column(k, up ? U : L, ctx, xw, r, v);
  // The equality rows of k are settled by their cone member columns.
  std::vector<int> eqRows;
  rnd_for_col(ctx, k, [&](int i, double) {
    if (i != rows[0] && i != rows[1] && rnd_sense(ctx, i) == BB_SENSE_E) eqRows.push_back(i);
  });
  for (int i : eqRows) {
    double ac = 0.0;
    const int c = cone_col(i, &ac);
    if (c < 0) continue;
    double t = xw[c] + r[i] / ac;
    if (t * xw[c] < 0.0) t = 0.0;
    if (xw[c] > 0.0) t = std::min(t, xw[c]);
    else if (xw[c] < 0.0) t = std::max(t, xw[c]);
    rnd_move_column(c, t, ctx, xw, r, v);
  }
  // j takes the end from which k's target came; with an empty interval for lo, the
  // value that keeps both rows is chosen.
  const double fromEnd = up ? std::max(eL, eH) : std::min(eL, eH);
  double t = (eH == fromEnd) ? hi : lo;
  auto both_ok = [&](double tv) {
    for (int q = 0; q < 2; ++q) {
      const double s = rnd_sign(ctx, rows[q]);
      if (s * (r[rows[q]] + aj[q] * (xw[j] - tv)) < -tau) return false;
    }
    return true;
  };
  if (!both_ok(t) && both_ok(t == hi ? lo : hi)) t = t == hi ? lo : hi;
  if (t < rnd_lb(ctx, j) || t > rnd_ub(ctx, j)) return 0;
  rnd_move_column(j, t, ctx, xw, r, v);
  for (int q = 0; q < 2; ++q)
    if (rnd_sign(ctx, rows[q]) * r[rows[q]] < -tau) return 0;
  return 1;
}
