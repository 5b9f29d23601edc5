// Exchanges with repair columns in the first presolve rounding search: the on member j
// of a set row goes off, another member p goes on, and the repair columns of the rows
// that the two flips disturb are re-set so that those rows hold again.  An exchange is
// kept only when the whole change lowers the objective by more than the threshold.
//
// row_mark_i = k + 1 names the repair column k of row i; col_mark_k holds the position
// (from 1) of that row among the entries of column k.
#include <algorithm>
#include <cmath>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {

double cmin(const RoundSearchState &s, int k) { return s.cost[k] * s.sigma; }

bool fixed_col(const RoundSearchState &s, int k) { return s.work_lb[k] == s.work_ub[k]; }

bool zero_one(const RoundSearchState &s, int k) { return s.work_lb[k] == 0.0 && s.work_ub[k] == 1.0; }

int repair_col(const RoundSearchState &s, int i) { return s.row_mark[i] != 0 ? std::abs(s.row_mark[i]) - 1 : -1; }

bool single_entry(const RoundSearchState &s, int k) { return s.lp->colMatrix[k].size() == 1; }

// Coefficient of column k in row i (0 when k has no entry there).
double coef_in(const RoundSearchState &s, int k, int i) {
  const std::vector<BbEntry> &col = s.lp->colMatrix[k];
  const int pos = s.col_mark[k] - 1;
  if (pos >= 0 && pos < static_cast<int>(col.size()) && col[pos].index == i) return col[pos].value;
  for (const BbEntry &e : col)
    if (e.index == i) return e.value;
  return 0.0;
}

// The repair column k moves in row i only: it has no other row that the search tests.
bool repairs_one_row(const RoundSearchState &s, int k, int i) {
  for (const BbEntry &e : s.lp->colMatrix[k])
    if (e.index != i && s.lp->rowSense[e.index] != BB_SENSE_N) return false;
  return true;
}

bool movable(const RoundSearchState &s, int j) {
  return (s.chosen[j] > 0 && s.x[j] == 1.0) || (s.chosen[j] < 0 && s.x[j] == 0.0);
}

// The value of row i's repair column that takes up the row's residual after the flips.
// 0 when the row needs nothing, 1 with the value in *v and its column in *col, -1 when
// the exchange cannot keep the row.
int absorb_row(const RoundSearchState &s, int i, int j, int p, double tol, int *col, double *v) {
  const BbLpData *lp = s.lp;
  const int sense = lp->rowSense[i];
  const double r = s.resid[i];
  if (sense == BB_SENSE_N) return 0;
  if (sense == BB_SENSE_E) return std::fabs(r) <= tol ? 0 : -1;
  const double sr = sense;
  if (std::fabs(sr * r) <= tol) return 0;
  const int k = repair_col(s, i);
  if (k < 0 || k == j || k == p || !repairs_one_row(s, k, i)) return -1;
  const double a = coef_in(s, k, i);
  if (a == 0.0) return -1;
  const bool isInt = rnd_int_index(s.ip, k) >= 0;
  double val = (a * s.x[k] + r) / a;
  if (sr * r < -tol) {
    if (sr * a >= 0.0) {
      if (isInt) val = std::floor(val + tol);
      if (!(val >= s.work_lb[k] - tol)) return -1;
    } else {
      if (isInt) {
        const double f = std::floor(val + tol);
        val = val - tol > f ? f + 1.0 : f;
      }
      if (!(val <= s.work_ub[k] + tol)) return -1;
    }
  } else if (sr * a < 0.0) {
    if (isInt) {
      const double f = std::floor(val + tol);
      val = sr * (r + a * (s.x[k] - f)) < -tol ? f + 1.0 : f;
    }
    val = std::max(val, s.work_lb[k]);
  } else {
    if (isInt) {
      const double f = std::floor(val + 0.5);
      val = sr * (r + a * (s.x[k] - f)) < -tol ? f - 1.0 : f;
    }
    val = std::min(val, s.work_ub[k]);
  }
  *col = k;
  *v = val;
  return 1;
}

bool any_entry(const BbLpData *lp, int j, int i) {
  for (const BbEntry &e : lp->colMatrix[j])
    if (e.index == i) return true;
  return false;
}

// Walks the rows of j and of p, each once, and absorbs each; with apply the repair
// columns are set.  false as soon as a row cannot be kept.
bool absorb_rows(RoundSearchState &s, int j, int p, double tol, bool apply, double *delta) {
  const BbLpData *lp = s.lp;
  for (int pass = 0; pass < 2; ++pass) {
    const int c = pass == 0 ? j : p;
    for (const BbEntry &e : lp->colMatrix[c]) {
      const int i = e.index;
      if (pass == 1 && any_entry(lp, j, i)) continue;  // walked with j
      int k = -1;
      double v = 0.0;
      const int rc = absorb_row(s, i, j, p, tol, &k, &v);
      if (rc < 0) return false;
      if (rc == 0) continue;
      if (apply)
        rnd_pre_set_value(lp, s.x, s.resid, v, k);
      else
        *delta += s.cost[k] * (v - s.x[k]);
    }
  }
  return true;
}

}  // namespace

double rnd_pre_flip_gain(const RoundSearchState &s, int j, int up, double tol) {
  const BbLpData *lp = s.lp;
  double g = up ? cmin(s, j) : -cmin(s, j);
  for (const BbEntry &en : lp->colMatrix[j]) {
    const int i = en.index;
    const int k = repair_col(s, i);
    if (k < 0 || !single_entry(s, k)) continue;
    const double si = lp->rowSense[i];
    const double e = si * en.value;
    const double f = si * lp->colMatrix[k][0].value;
    const double ck = cmin(s, k);
    if (f < 0.0 && s.x[k] > s.work_lb[k] + tol && ck > 0.0)
      g -= std::min(std::fabs(e / f), s.x[k] - s.work_lb[k]) * ck;
    else if (f > 0.0 && s.work_ub[k] - tol > s.x[k] && ck < 0.0)
      g += std::min(std::fabs(e / f), s.work_ub[k] - s.x[k]) * ck;
  }
  return g;
}

double rnd_pre_flip_cost(const RoundSearchState &s, int p, int up, double tol, int skipRow, int *ok) {
  const BbLpData *lp = s.lp;
  double h = up ? cmin(s, p) : -cmin(s, p);
  *ok = 0;
  for (const BbEntry &en : lp->colMatrix[p]) {
    const int i = en.index;
    if (i == skipRow) continue;
    const int k = repair_col(s, i);
    if (k < 0) continue;
    const double si = lp->rowSense[i];
    const double sv = si * (s.resid[i] + (2.0 * s.x[p] - 1.0) * en.value);
    if (!single_entry(s, k)) {
      if (sv < -tol) return h;
      continue;
    }
    if (sv >= -tol) continue;
    const double f = si * lp->colMatrix[k][0].value;
    if (f == 0.0) return h;
    const double v = s.x[k] + sv / f;
    if (f < 0.0 && !(s.work_ub[k] - tol > s.x[k] && v <= s.work_ub[k] + tol)) return h;
    if (f > 0.0 && !(s.x[k] > s.work_lb[k] + tol && v >= s.work_lb[k] - tol)) return h;
    h += cmin(s, k) * (v - s.x[k]);
  }
  *ok = 1;
  return h;
}

int rnd_pre_exchange(RoundSearchState &s, int j, int p, double tol, double threshold) {
  const double xj = s.x[j], xp = s.x[p];
  rnd_pre_flip(s, j);
  rnd_pre_flip(s, p);
  double delta = s.cost[j] * (s.x[j] - xj) + s.cost[p] * (s.x[p] - xp);
  if (absorb_rows(s, j, p, tol, false, &delta) && s.sigma * delta < -threshold) {
    (void)absorb_rows(s, j, p, tol, true, &delta);
    return 1;
  }
  rnd_pre_flip(s, p);
  rnd_pre_flip(s, j);
  return 0;
}

void rnd_pre_exchanges(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  const double tol = s.tol_feas;
  // Slack columns of always-satisfiable rows serve as their repair columns.
  for (int i = 0; i < s.m; ++i) {
    const int sense = lp->rowSense[i];
    if (s.row_mark[i] != 0 || rnd_pre_is_set_row(lp, i) || !(lp->rowFlags[i] & 0x2000u)) continue;
    if (sense != BB_SENSE_L && sense != BB_SENSE_G) continue;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (fixed_col(s, k) || !single_entry(s, k)) continue;
      const double g = sense * e.value;
      if ((g < 0.0 && s.x[k] + 0.5 < s.work_ub[k]) || (g > 0.0 && s.work_lb[k] + 0.5 < s.x[k])) {
        s.row_mark[i] = k + 1;
        break;
      }
    }
  }
  std::fill(s.chosen, s.chosen + s.n, 0);
  std::fill(s.col_mark, s.col_mark + s.n, 0);
  bool any = false;
  for (int t = 0; t < s.ip->nIntCols; ++t) {
    const int j = s.ip->intCols[t];
    if (j < 0 || j >= s.n || !zero_one(s, j)) continue;
    int S = -1;
    double aS = 0.0;
    bool bad = false;
    int posRep = 0, negRep = 0, posAny = 0, negAny = 0;
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int r = e.index;
      const int sense = lp->rowSense[r];
      if (sense == BB_SENSE_N) continue;
      if (rnd_pre_is_set_row(lp, r)) {
        if (S >= 0) {
          bad = true;
          break;
        }
        S = r;
        aS = e.value;
        continue;
      }
      if (sense == BB_SENSE_E) {
        bad = true;
        break;
      }
      const bool rep = s.row_mark[r] != 0;
      if (sense * e.value > 0.0)
        ++posAny, posRep += rep;
      else
        ++negAny, negRep += rep;
    }
    if (bad || S < 0) continue;
    const double b = rnd_pre_set_sign(lp, S) * aS;
    if (b > 0.0 && posRep > 0 && negAny == 0)
      s.chosen[j] = S + 1, any = true;
    else if (b < 0.0 && negRep > 0 && posAny == 0)
      s.chosen[j] = -(S + 1), any = true;
  }
  if (!any) return;
  for (int i = 0; i < s.m; ++i) {
    const int k = repair_col(s, i);
    if (k < 0) continue;
    const std::vector<BbEntry> &col = lp->colMatrix[k];
    for (size_t q = 0; q < col.size(); ++q)
      if (col[q].index == i) s.col_mark[k] = static_cast<int>(q) + 1;
  }
  for (;;) {
    int cnt = 0;
    for (int t = 0; t < s.ip->nIntCols; ++t) {
      const int j = s.ip->intCols[t];
      if (j < 0 || j >= s.n || fixed_col(s, j) || !movable(s, j)) continue;
      s.entries[cnt++] = PresolveRoundEntry{j, 0, rnd_pre_flip_gain(s, j, s.chosen[j] < 0, tol)};
    }
    if (cnt == 0) return;
    std::sort(s.entries, s.entries + cnt, rnd_cmp_value_count);
    bool improved = false;
    for (int e = 0; e < cnt; ++e) {
      const int j = s.entries[e].index;
      if (!movable(s, j)) continue;
      const double g = rnd_pre_flip_gain(s, j, s.chosen[j] < 0, tol);
      const int S = std::abs(s.chosen[j]) - 1;
      const double sig = rnd_pre_set_sign(lp, S);
      int win = -1;
      double best = -1e-6;
      for (const BbEntry &f : lp->rowMatrix[S]) {
        const int p = f.index;
        // Set-row members are flipped between 0 and 1: only free 0/1 members take part.
        if (p == j || fixed_col(s, p) || !zero_one(s, p)) continue;
        const double bp = sig * f.value;
        const double cp = cmin(s, p);
        if (!((bp > 0.0 && g + cp < -1e-6) || (bp < 0.0 && g - cp < -1e-6))) continue;
        int ok = 0;
        const double h = rnd_pre_flip_cost(s, p, bp > 0.0, tol, S, &ok);
        if (ok && h + g < best) win = p, best = h + g;
      }
      if (win >= 0 && rnd_pre_exchange(s, j, win, tol, 1e-6)) improved = true;
    }
    if (improved) continue;
    for (int e = 0; e < cnt; ++e) {
      const int j = s.entries[e].index;
      if (!movable(s, j)) continue;
      const int S = std::abs(s.chosen[j]) - 1;
      if (lp->rowMatrix[S].size() > 50) continue;
      const double sig = rnd_pre_set_sign(lp, S);
      for (const BbEntry &f : lp->rowMatrix[S]) {
        const int p = f.index;
        if (p == j || fixed_col(s, p) || !zero_one(s, p)) continue;
        int ok = 0;
        (void)rnd_pre_flip_cost(s, p, sig * f.value > 0.0, tol, S, &ok);
        if (ok && rnd_pre_exchange(s, j, p, tol, 1e-6)) {
          improved = true;
          break;
        }
      }
    }
    if (!improved) return;
  }
}
