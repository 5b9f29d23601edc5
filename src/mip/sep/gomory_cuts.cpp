// Gomory cut generation: the multipliers of one tableau row aggregate the model rows and
// pool cuts into the plain row and into two '>=' rows whose multipliers have the signs
// that keep them valid (the fractional parts, rounded up and down); each of the two is
// put in bound form and rounded into a "GMRY RU" or "GMRY RD" cut.  The bound form of a
// row and its inverse live here too.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow_violation.h"
#include "mip/sep/gomory.h"
#include "mip/sep/mir.h"
#include "mip/sep/row_sep.h"
#include "model/model.h"

namespace {

char pool_sense(const BnbContext *ctx, int k) {
  char s = 'N';
  pool_get_senses(ctx->work_model, 1, &k, &s);
  return s;
}

// A slack term of a '>=' row (model row with negative sense code, 'G' pool cut).
bool ge_slack(const BnbContext *ctx, int row, int m) {
  if (m < 0 || row < m) return ctx->lpdata.rowSense[row] < 0;
  return pool_sense(ctx, row - m) == 'G';
}

bool reflected(double range, double ub) { return range >= 1e28 && ub < 1e28; }

}  // namespace

int gmry_to_bound_form(const BnbContext *ctx, double *lb, const double *ub, double *x, double *ranges,
                       double *rhs, int count, const int *indices, double *coefs, int flipSlacks, int n) {
  const int m = ctx ? ctx->lpdata.nRows : -1;
  int ok = 1;
  for (int i = 0; i < count; ++i) {
    const int j = indices[i];
    if (n >= 0 && j >= n) {
      const int row = j - n;
      if (ranges) {
        double range = 1e30;
        if (ctx) {
          if (row >= m) range = pool_get_bound_slack(ctx->work_model, row - m);
          else if (ctx->lpdata.rowSense[row] != 0 && !(ctx->lpdata.rowFlags[row] & BB_ROW_TIGHT))
            range = ctx->row_slack_mark ? ctx->row_slack_mark[row] : 1e30;
          else range = 0.0;
        }
        ranges[i] = range;
      }
      if (flipSlacks && ctx && ge_slack(ctx, row, m)) coefs[i] = -coefs[i];
      continue;
    }
    double range = ub[j] >= 1e28 ? 1e30 : ub[j];
    if (lb[j] != 0.0) {
      if (lb[j] <= -1e30 && ub[j] < 1e28) {
        lb[j] = -ub[j];
        x[j] = -x[j];
        coefs[i] = -coefs[i];
        range = 1e30;
      } else if (lb[j] <= -1e28) {
        // No usable bound: the caller gives up on the row.
        ok = 0;
        if (ranges) ranges[i] = 0.0;
        continue;
      } else {
        range = ub[j] >= 1e28 ? 1e30 : ub[j] - lb[j];
      }
      *rhs -= coefs[i] * lb[j];
    }
    if (ranges) ranges[i] = range;
  }
  return ok;
}

void gmry_restore_bound_form(const BnbContext *ctx, double *lb, const double *ub, double *x, const double *ranges,
                             int count, const int *indices, double *coefs, int n) {
  const int m = ctx ? ctx->lpdata.nRows : -1;
  for (int i = 0; i < count; ++i) {
    const int j = indices[i];
    if (n >= 0 && j >= n) {
      if (coefs && ctx && ge_slack(ctx, j - n, m)) coefs[i] = -coefs[i];
      continue;
    }
    if (!reflected(ranges[i], ub[j]) || lb[j] <= -1e28) continue;
    lb[j] = -1e30;
    x[j] = -x[j];
    if (coefs) coefs[i] = -coefs[i];
  }
}

int gmry_from_bound_form(const BnbContext *ctx, int n, int m, const double *lb, const double *ub, double *rhs,
                         int count, const int *indices, double *coefs) {
  for (int i = 0; i < count; ++i) {
    const int j = indices[i];
    if (n >= 0 && j >= n) {
      if (ge_slack(ctx, j - n, m)) coefs[i] = -coefs[i];
      continue;
    }
    if (lb[j] == 0.0) continue;
    if (lb[j] > -1e28) {
      *rhs += lb[j] * coefs[i];
    } else if (ub[j] < 1e28) {
      *rhs -= ub[j] * coefs[i];
      coefs[i] = -coefs[i];
    }
  }
  return count;
}

namespace {

struct Aggregates {
  double plain = 0.0, up = 0.0, down = 0.0;
};

// The split of an inequality multiplier into the fractional parts that keep the
// aggregation '>=' valid: non-negative on '>=' rows, non-positive on '<=' rows.
void split(double w, int sense, double itol, double zt, double *wU, double *wD) {
  if (sense == 0) {
    *wU = *wD = w;
    return;
  }
  const double r0 = (w < 0.0 ? -1.0 : 1.0) * std::trunc(std::fabs(w) + 0.5);
  if (std::fabs(w - r0) <= itol) {
    // An integral multiplier: nothing fractional to round.
    *wU = *wD = 0.0;
    return;
  }
  const double up = w - itol > r0 ? r0 + 1.0 : r0;
  const double down = up > w + itol ? up - 1.0 : up;
  if (sense < 0) *wU = w - down, *wD = up - w;
  else *wU = w - up, *wD = down - w;
  // A multiplier of the wrong sign would make the aggregation invalid.
  if (sense < 0) *wU = std::fmax(*wU, 0.0), *wD = std::fmax(*wD, 0.0);
  else *wU = std::fmin(*wU, 0.0), *wD = std::fmin(*wD, 0.0);
  if (std::fabs(*wU) < zt) *wU = 0.0;
  if (std::fabs(*wD) < zt) *wD = 0.0;
}

}  // namespace

int gmry_cut_from_row(TabRowRound &rr, int count, const int *rows, const double *w, int capA, int capB,
                      int *idxArea, double *valArea, const double *slack) {
  BnbContext *ctx = rr.ctx;
  CutWorkspace *work = rr.work;
  CutCandidate *buf = rr.roundCand;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  const double zt = ctx->zero_tol, ft = ctx->feas_tol;
  buf->nnz = 0;
  buf->sense = 0;
  buf->violation = 0.0;
  buf->rhs = 0.0;
  const double itol = std::fmin(ctx->int_tol, 1e-5);
  if (capA <= 3 * n || capB <= n) return -2;
  double *lb = const_cast<double *>(work->lb);
  const double *ub = work->ub;
  double *dPlain = valArea, *dUp = valArea + n, *dDown = valArea + 2 * n;
  int *list = idxArea;
  int *marks = rr.colMarks;
  int L = 0;
  Aggregates rhs;
  // Steps 1 and 2: the three aggregations.
  for (int q = 0; q < count; ++q) {
    const int r = rows[q];
    double y = w[q];
    int sense = 0;
    double b = 0.0;
    int len = 0;
    const int *pidx = nullptr;
    const double *pval = nullptr;
    const BbEntry *entries = nullptr;
    const bool pool = r >= m;
    if (!pool) {
      if (!(lp.rowFlags[r] & BB_ROW_TIGHT)) {
        sense = lp.rowSense[r];
        if (sense < -1) y = 0.0;
      }
      b = work->rhs[r];
      len = static_cast<int>(lp.rowMatrix[r].size());
      entries = lp.rowMatrix[r].data();
    } else {
      char s = 'N';
      pool_peek_cut(ctx->work_model, r - m, nullptr, &s, nullptr, &len, &pidx, &pval, &b);
      sense = s == 'G' ? -1 : s == 'L' ? 1 : 0;
    }
    if (y == 0.0) continue;
    double wU, wD;
    split(y, sense, itol, zt, &wU, &wD);
    rhs.plain += y * b;
    rhs.up += wU * b;
    rhs.down += wD * b;
    for (int e = 0; e < len; ++e) {
      int j = pool ? pidx[e] : entries[e].index;
      const double a = pool ? pval[e] : entries[e].value;
      if (j < 0) j = ~j;
      if (j >= n || a == 0.0) continue;
      if (lb[j] == ub[j]) {
        if (pool && lb[j] != 0.0) {
          rhs.plain -= lb[j] * y * a;
          rhs.up -= lb[j] * wU * a;
          rhs.down -= lb[j] * wD * a;
        }
        continue;
      }
      if (marks[j] == 0) {
        marks[j] = r + 1;
        list[L++] = j;
      }
      dPlain[j] += y * a;
      dUp[j] += wU * a;
      dDown[j] += wD * a;
    }
  }
  // Step 3: the column list in ascending order, marks cleared.
  if (L < 1000 && n > 10 * L) {
    std::qsort(list, static_cast<size_t>(L), sizeof(int), cut_cmp_literal);
    for (int k = 0; k < L; ++k) marks[list[k]] = 0;
  } else {
    L = 0;
    for (int j = 0; j < n; ++j)
      if (marks[j]) {
        marks[j] = 0;
        list[L++] = j;
      }
  }
  // Step 4: the plain row into the round candidate.
  int q = 0;
  for (int k = 0; k < L; ++k) {
    const int j = list[k];
    const double v = dPlain[j];
    dPlain[j] = 0.0;
    if (std::fabs(v) > zt) {
      buf->indices[q] = j;
      buf->values[q] = v;
      ++q;
    }
  }
  buf->nnz = q;
  buf->rhs = rhs.plain;
  // Step 5: the RU and RD rows, compacted in list order (RU at the start of the value
  // area, RD behind the first n places).
  int K = 0;
  double actU = 0.0, actD = 0.0;
  double *rowU = valArea, *rowD = valArea + n;
  for (int k = 0; k < L; ++k) {
    const int j = list[k];
    double u = dUp[j], d = dDown[j];
    dUp[j] = dDown[j] = 0.0;
    if (std::fabs(u) < zt) u = 0.0;
    if (std::fabs(d) < zt) d = 0.0;
    if (u == 0.0 && d == 0.0) continue;
    list[K] = j;
    rowU[K] = u;
    rowD[K] = d;
    actU += u * rr.x[j];
    actD += d * rr.x[j];
    ++K;
  }
  if (K == 0) return 0;
  // The dense areas must be zero again for the next row: only the compacted rows are left.
  struct Clear {
    double *u, *d;
    int K;
    ~Clear() {
      std::fill(u, u + K, 0.0);
      std::fill(d, d + K, 0.0);
    }
  } clear{rowU, rowD, K};
  // The rounding works behind the dense areas of this routine and of the tableau row
  // dispatch (one value per column, row and pool cut), which stay zero.
  int p = 0;
  pool_get_count(ctx->work_model, &p, nullptr);
  const int dense = std::max(3 * n, n + m + p);
  double *ranges = valArea + dense, *cut = ranges + K, *scratch = cut + K;
  const int scratchLength = capA - (dense + 2 * K);
  if (scratchLength <= 0) return 0;
  const int S = std::max(n / 100, 50);
  const bool upOk = actU >= rhs.up - ft;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool ru = attempt == 0;
    if (ru && !upOk) continue;
    if (!ru && !(actD >= rhs.down - ft)) return 0;
    const char *tag = ru ? "GMRY RU" : "GMRY RD";
    double *coefs = ru ? rowU : rowD;
    double base = ru ? rhs.up : rhs.down;
    int *idx = list;
    // Step 7: bound form, rounding, restore, back to the columns.
    const int formOk = gmry_to_bound_form(ctx, lb, ub, rr.x, ranges, &base, K, idx, coefs, 0, n);
    int sense = 0;
    double crhs = 0.0;
    if (formOk)
      mir_round_row(ctx, nullptr, K, coefs, rr.x, nullptr, lb, base, -1, ranges, cut, &crhs, idx, &sense,
                    ctx->cut_tol, rr.minEff, scratch, scratchLength, 1, 0);
    gmry_restore_bound_form(ctx, lb, ub, rr.x, ranges, K, idx, nullptr, n);
    // A column without a finite bound would leave a right-hand side of about 1e30.
    if (!formOk || sense == 0) {
      if (ru) continue;
      return 0;
    }
    gmry_from_bound_form(ctx, n, m, lb, ub, &crhs, K, idx, cut);
    // Step 8: efficacy and strengthening.
    double e = 0.0;
    flow_cut_violation(K, sense, cut, crhs, rr.x, slack, lb, ub, idx, &e, 1, 0, ctx);
    if (e < rr.minEff / 10.0) {
      if (ru) continue;
      return 0;
    }
    if (cut_strengthen_cut(K, cut, rr.x, nullptr, nullptr, &crhs, idx, sense, ctx->cut_tol, nullptr, ctx, work, 0))
      flow_cut_violation(K, sense >= 0 ? 1 : -1, cut, crhs, rr.x, nullptr, lb, ub, idx, &e, 1, 0, ctx);
    // Step 9: weakening of long cuts.
    if ((ru ? K > 50 : K > 100) || K > std::max(n / 10, 10))
      tab_weaken_cut_at_bounds(ctx, sense, &crhs, K, idx, cut, rr.x, lb, ub, nullptr);
    // Step 10: the kept terms (the list is not needed any more).
    int Kp = 0;
    for (int i = 0; i < K; ++i)
      if (std::fabs(cut[i]) > zt) {
        idx[Kp] = idx[i];
        cut[Kp] = cut[i];
        ++Kp;
      }
    if (Kp == 0) return 0;
    // Step 11: added at once, or step 12: held as the best "GMRY" candidate.
    if (e > rr.minEff && (Kp < S || e >= 0.1) && !(rr.mask & 0x4000)) {
      if (cut_add_cut(ctx, rr.limit, sense, zt, crhs, Kp, idx, cut, rr.added, 0, work->rhs, 1, tag) != CUT_ADD_ADDED)
        return 0;
      if (rr.nnzAdded) *rr.nnzAdded += Kp;
      if (rr.effSum) *rr.effSum += e;
      return 2;
    }
    const int T = std::min(std::max(n / 10, 100), 1000);
    const bool weak = e <= rr.minEff || (Kp >= S && e < 0.1);
    if (Kp >= T && weak) return 0;
    cut_record_candidate(rr.held, sense, Kp, idx, cut, crhs, "GMRY", e, rr.minEff, zt, ctx->int_tol, lb, ub, rr.x,
                         nullptr, n, 1, ctx);
    return weak ? 0 : 1;
  }
  return 0;
}
