// Cut candidates: the best-scored cut of a source, and the implied-bound list that
// one-column cuts and the separators' bound offers fill.
#include "mip/cuts/candidate.h"

#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "model/model.h"

namespace {

// A column counts here by its integer index or by bit 8 of its flags, a wider test than
// is_integer. j must not be negative; cut_record_bound_change checks that first.
bool integer_like(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  if (ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0) return true;
  return j < static_cast<int>(ctx->lpdata.colFlags.size()) && (ctx->lpdata.colFlags[j] & 8u);
}

bool is_integer(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

double round_up(double value, double t) {
  double v = value >= 0.0 ? std::trunc(value) : std::trunc(value - t);
  if (value > v + t) v += 1.0;
  return v;
}

// Rounds to nearest, then steps down if that overshot by more than t: with t = 0.01, 2.995 gives
// 3, 2.7 gives 2 and -2.3 gives -3.
double round_down(double value, double t) {
  double v = value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
  if (v - t > value) v -= 1.0;
  return v;
}

double score(double v, int K, int I, int L, const char *tag) {
  double s = v;
  if (I - L > 10) s /= std::sqrt(std::fmax(1.0, static_cast<double>((I - L) / 3)));
  if (K > 1000) s *= 0.9;
  if (K == I) s *= 1.05;
  if (L == 0) s *= 1.1;
  if (!std::strcmp(tag, "COFR") || !std::strcmp(tag, "GCDC") || !std::strcmp(tag, "LIFT") ||
      !std::strcmp(tag, "COV") || !std::strcmp(tag, "FLOP"))
    s *= 1.3;
  else if (!std::strcmp(tag, "MIGC"))
    s *= K < 50 ? 1.3 : K < 1000 ? 1.1 : 0.5;
  else if (!std::strcmp(tag, "GMRY"))
    s *= 1.4;
  else if (!std::strcmp(tag, "FLOW") || !std::strcmp(tag, "FLOS"))
    s /= 1.2;
  return s;
}

}  // namespace

void cut_implied_store(CutImpliedBounds *list, int code, double value) {
  if (!list) return;
  for (int i = 0; i < list->count; ++i) {
    if (list->codes[i] != code) continue;
    // Upper bounds keep the smaller value, lower bounds the larger.
    if (code >= 0 ? value < list->values[i] : value > list->values[i]) list->values[i] = value;
    return;
  }
  if (list->count >= CUT_IMPLIED_MAX) return;
  list->codes[list->count] = code;
  list->values[list->count] = value;
  ++list->count;
}

double cut_implied_tolerance(const BnbContext *ctx) {
  const double t = std::fmin(0.1, std::fmax(10.0 * ctx->feas_tol, ctx->int_tol));
  return std::fmax(t, 1e-5);
}

void cut_record_bound_change(CutWorkspace *work, int direction, int column, double value,
                             BnbContext *ctx) {
  if (!work || !ctx || column < 0 || column >= ctx->lpdata.nCols) return;
  const double l = ctx->work_model->padL[column], u = ctx->work_model->padU[column];
  const double t = cut_implied_tolerance(ctx);
  const bool rounded = integer_like(ctx, column);
  // Only a strictly tighter bound that stays within the opposite one is offered. The -1 shift
  // keeps the lower bound of column 0, code -1, apart from its upper bound, code 0.
  if (direction < 1) {
    const double v = rounded ? round_up(value, t) : value;
    if (u >= v && v > l) cut_implied_store(work->boundChangeList, -1 - column, v);
  } else {
    const double v = rounded ? round_down(value, t) : value;
    if (u > v && v >= l) cut_implied_store(work->boundChangeList, column, v);
  }
}

int cut_record_candidate(CutCandidate *cand, int senseCode, int nnz, const int *indices,
                         double *values, double rhs, const char *tag, double violation,
                         double minViolation, double zeroTol, double intTol, const double *lb,
                         const double *ub, const double *colValues, const double *ranges, int n,
                         int copyIndices, BnbContext *ctx) {
  // A sense of 0 marks an empty record, so such a row cannot be stored. A single-entry row passes
  // whatever its violation, since it may still yield a bound.
  if (!cand || senseCode == 0 || (violation <= minViolation && nnz != 1)) return 0;
  if (!tag) tag = "";
  int K = 0, I = 0, U = 0, L = 0, last = -1;
  for (int i = 0; i < nnz; ++i) {
    if (std::fabs(values[i]) <= zeroTol) {
      values[i] = 0.0;
      continue;
    }
    const int j = indices[i];
    const bool structural = n >= 0 && j < n;
    const double range = ranges ? ranges[i] : structural ? ub[j] - lb[j] : 1.0;
    if (structural && range == 0.0) continue;
    ++K;
    last = i;
    if (!is_integer(ctx, j)) continue;
    ++I;
    if (structural) {
      // The rounded magnitude is 0 below a half, so a value of 0.4 does not count as large while
      // 0.6 does.
      if (std::trunc(std::fabs(colValues[j]) + 0.5) > std::fmax(0.01, intTol)) ++L;
      if ((ranges ? ranges[i] : ub[j] - lb[j]) == 1.0) ++U;
    } else if (ranges && ranges[i] == 1.0) {
      ++U;
    }
  }
  if (K == 1 && last >= 0 && indices[last] < n && is_integer(ctx, indices[last])) {
    const int j = indices[last];
    double a = values[last], b = rhs, low = lb[j];
    if (ranges) {
      // A column reflected at its upper bound enters as y = ub - x: a y (sense) b is
      // -a x (sense) b - a ub, with the coefficient before the sign change.  The kept
      // entry's own range tells (the bound form gives a reflected column the range 1e30
      // under a finite upper bound); the other entries, all zero here, say nothing.
      if ((ranges[last] >= 1e28 || lb[j] <= -1e28) && ub[j] < 1e28) {
        // Example: ub = 10 and 2y <= 6 become -2x <= -14, that is x >= 7.
        b -= a * ub[j];
        a = -a;
      } else if (lb[j] != 0.0 && lb[j] > -1e28) {
        b += lb[j] * a;
      }
      // ranges, when given, needs nnz + 1 entries, as the one past the cut's own is read here.
      if (ranges[nnz] >= 1e28 && ub[j] < 1e28) low = -1e30;
    }
    const double v = b / a, t = cut_implied_tolerance(ctx);
    if (senseCode * a > 0.0) {
      const double r = round_down(v, t);
      if (ub[j] > r && r >= low) cut_implied_store(&cand->implied, j, r);
    } else {
      const double r = round_up(v, t);
      if (ub[j] >= r && r > low) cut_implied_store(&cand->implied, -1 - j, r);
    }
    // The caller gets 0 even when a bound was stored; the bound is found in cand->implied.
    return 0;
  }
  if (violation <= 0.0) return 0;
  const double s = score(violation, K, I, L, tag);
  if (cand->sense != 0) {
    const double V = cand->violation;
    // Violations far apart settle the matter without scores: against a stored 0.01, 0.05 wins at
    // once and 0.002 loses; against a stored 1, anything under 0.1 loses.
    if (V < 0.05) {
      if (violation > 4.0 * V) goto store;
      if (4.0 * violation < V) return 0;
    } else if (10.0 * violation < V || violation < 0.05) {
      return 0;
    }
    {
      // The stored cut is scored again from its own counts, which must therefore be saved together
      // with its violation and tag. When the scores differ by at most 1e-6, having more integer
      // entries also wins.
      const double old = score(V, cand->kept, cand->integer, cand->large, cand->tag);
      if (!(s > old || (std::fabs(s - old) <= 1e-6 && I > cand->integer))) return 0;
    }
  }
store:
  std::strncpy(cand->tag, tag, sizeof cand->tag - 1);
  cand->tag[sizeof cand->tag - 1] = '\0';
  cand->violation = violation;
  cand->kept = K;
  cand->integer = I;
  cand->unitRange = U;
  cand->large = L;
  cand->rhs = rhs;
  cand->sense = senseCode;
  cand->nnz = nnz;
  // The record's arrays must hold nnz entries. Without copyIndices the old indices stay, so the
  // caller has to keep them in step with the values.
  if (cand->values && nnz > 0) std::memcpy(cand->values, values, sizeof(double) * static_cast<size_t>(nnz));
  if (copyIndices && cand->indices && nnz > 0)
    std::memcpy(cand->indices, indices, sizeof(int) * static_cast<size_t>(nnz));
  return 1;
}
