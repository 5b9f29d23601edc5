// Flow cuts from model and basis rows: for one inequality the per-row separator of the
// tableau families, the "FLOW" and "FLOS" separators and a retry of "FLOW" after tight
// variable lower bounds were substituted; for a tight model row a second round on the
// row extended by its slack column.  The best cut stays in the candidate record, or is
// strengthened and added when the caller asks for it.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/sep_pending.h"

using flowsep::View;

namespace {

// The four counters of the candidate after its entries changed.
void recount(const View &v, CutCandidate *cand, const double *x) {
  int K = 0, I = 0, U = 0, L = 0;
  for (int i = 0; i < cand->nnz; ++i) {
    const int j = cand->indices[i];
    if (j < v.n && v.fixed(j)) continue;
    ++K;
    if (!v.treated_integer(j)) continue;
    ++I;
    if (j < v.n) {
      if (v.ub[j] - v.lb[j] == 1.0) ++U;
      if (std::trunc(std::fabs(x[j]) + 0.5) > std::fmax(0.01, v.intTol)) ++L;
    }
  }
  cand->kept = K;
  cand->integer = I;
  cand->unitRange = U;
  cand->large = L;
}

// A candidate of the slack round holds the slack column n + row as its last entry and
// its other entries in the order of the row's: the slack is eliminated with the row
// sum vals x + f s = rhs.  false when the candidate does not have that form.
bool fold_slack(const View &v, CutCandidate *cand, int len, const int *cols, const double *vals, double rhs, double f,
                const double *x) {
  if (cand->nnz != len || cand->indices[len - 1] != cols[len - 1]) return false;
  for (int k = 0; k < len - 1; ++k)
    if (cand->indices[k] != cols[k]) return false;
  double c = cand->values[len - 1];
  cand->nnz = len - 1;
  if (std::fabs(c) > v.zeroTol) {
    if (std::fabs(c) > 100.0) {
      const double s = std::fabs(c);
      for (int k = 0; k < len - 1; ++k) cand->values[k] /= s;
      cand->rhs /= s;
      c = c > 0.0 ? 1.0 : -1.0;
    }
    const double d = c * f;
    for (int k = 0; k < len - 1; ++k) cand->values[k] -= d * vals[k];
    cand->rhs -= d * rhs;
  }
  int q = 0;
  for (int k = 0; k < cand->nnz; ++k) {
    if (!(std::fabs(cand->values[k]) > v.zeroTol)) continue;
    cand->indices[q] = cand->indices[k];
    cand->values[q] = cand->values[k];
    ++q;
  }
  cand->nnz = q;
  recount(v, cand, x);
  return true;
}

}  // namespace

int flow_substitute_vlbs(BnbContext *ctx, CutWorkspace *work, int *nnz, int sense, int *idx, double *val,
                         double *rhs, const double *x, int netRhs) {
  if (!ctx || !work || !nnz || !idx || !val || !rhs || !x || !work->vlbLiteral || !work->vubLiteral) return -1;
  View v(ctx, work);
  const int n = v.n, len = *nnz;
  const double sigma = sense == -1 ? -1.0 : 1.0;
  const double *vlbCoef = work->vlbCoef;
  auto partner_free = [&](int lit) {
    const int y = v.literal_column(lit);
    return y >= 0 && !v.fixed(y);
  };
  // 1. Counting.
  int S = 0, F = 0;
  for (int i = 0; i < len; ++i) {
    const int j = idx[i];
    if (j >= n || v.fixed(j)) continue;
    if (work->vubLiteral[j] > 0) {
      ++F;
      continue;
    }
    const int lo = work->vlbLiteral[j];
    if (lo > 0 && sigma * val[i] > 0.0 && vlbCoef && vlbCoef[j] != 0.0 && partner_free(lo) &&
        vlbCoef[j] * v.literal_value(lo, x) >= x[j] - 1e-4)
      ++S;
  }
  if (S == 0 || F == 0) {
    *nnz = 0;
    return -1;
  }
  // 2. Rewrite.
  std::vector<int> &pos = flowsep::scratch(ctx).colPos;
  int count = 0;
  auto keep = [&](int j, double a) {
    int &p = pos[static_cast<size_t>(j)];
    if (p >= 0) {
      val[p] += a;
      return;
    }
    p = count;
    idx[count] = j;
    val[count] = a;
    ++count;
  };
  for (int i = 0; i < len; ++i) {
    const int j = idx[i];
    const double a = val[i];
    if (j >= n) {
      idx[count] = j;
      val[count] = a;
      ++count;
      continue;
    }
    if (v.fixed(j)) {
      if (!netRhs) *rhs -= a * v.lb[j];
      continue;
    }
    const int lo = work->vlbLiteral[j];
    if (lo > 0 && vlbCoef && sigma * a >= 0.0 && partner_free(lo) && x[j] <= vlbCoef[j] * v.literal_value(lo, x) + 1e-4) {
      const int y = v.literal_column(lo);
      const double l = vlbCoef[j];
      if (lo <= n) {
        keep(y, a * l);
      } else {
        keep(y, -a * l);
        *rhs -= a * l;
      }
      continue;
    }
    keep(j, a);
  }
  // 3. Marks, tiny entries.
  int q = 0;
  for (int i = 0; i < count; ++i) {
    if (idx[i] < n) pos[static_cast<size_t>(idx[i])] = -1;
    if (!(std::fabs(val[i]) > v.zeroTol)) continue;
    idx[q] = idx[i];
    val[q] = val[i];
    ++q;
  }
  *nnz = q;
  return 0;
}

int flow_basis_flow_row(BnbContext *ctx, const FlowRowCall &call) {
  CutCandidate *cand = call.cand;
  CutWorkspace *work = call.work;
  if (!ctx || !work || !cand || !call.x || !call.idx || !call.val || call.nnz <= 0 || !work->lb) return 0;
  View v(ctx, work);
  const int n = v.n, nnz = call.nnz, row = call.row;
  const double *x = call.x;
  if (call.addBest) {
    cand->violation = 0.0;
    cand->sense = 0;
    cand->nnz = 0;
  }
  std::vector<int> cols(call.idx, call.idx + nnz);
  std::vector<double> vals(call.val, call.val + nnz);
  cols.push_back(0);
  vals.push_back(0.0);
  const int s = call.sense < 0 ? -1 : 1;
  const bool flowClasses = row < 0 || row >= v.m ||
                           !(v.lp.rowClass[static_cast<size_t>(row)] == 2 || v.lp.rowClass[static_cast<size_t>(row)] == 5 ||
                             v.lp.rowClass[static_cast<size_t>(row)] == 6 || v.lp.rowClass[static_cast<size_t>(row)] == 23 ||
                             v.lp.rowClass[static_cast<size_t>(row)] == 26);
  int dummyCount = 0;
  int *count = call.cutCount ? call.cutCount : &dummyCount;
  double slackCoef = 0.0;
  for (int round = 0; round < 2; ++round) {
    const bool slackRound = round == 1;
    const int len = slackRound ? nnz + 1 : nnz;
    const int orient = slackRound ? -s : s;
    // 1. The per-row separator of the tableau families (origin code 11; bit 8 of the
    // mode marks the slack round).
    const int stored = flowsep::separate_base_row(ctx, work, cand, orient, len, cols.data(), vals.data(), call.rhs, x,
                                                  call.families, call.minViolation, slackRound ? 1 : 0, row, 11);
    // 2. A slack-round candidate has its slack eliminated again.
    if (slackRound && stored && cand->sense != 0 && !fold_slack(v, cand, len, cols.data(), vals.data(), call.rhs, slackCoef, x)) {
      cand->sense = 0;
      cand->violation = 0.0;
      cand->nnz = 0;
    }
    // 3. The flow cover separators.
    if ((call.families & 4u) && flowClasses) {
      const int got = flow_flow_cuts(ctx, work, orient, len, cols.data(), vals.data(), call.rhs, x, call.minViolation,
                                     call.cutLimit, count, cand, 1, row);
      bool retry = false;
      if (!slackRound) {
        if (!got) (void)flow_flos_cuts(ctx, work, x, nnz, orient, call.rhs, cols.data(), vals.data(), call.minViolation,
                                       call.cutLimit, count, cand, 0, row);
        retry = nnz < 50;
      }
      if (retry) {
        std::vector<int> c2(cols.begin(), cols.begin() + nnz);
        std::vector<double> v2(vals.begin(), vals.begin() + nnz);
        c2.resize(static_cast<size_t>(std::max(nnz, 1)) * 2 + 1);
        v2.resize(c2.size());
        int len2 = nnz;
        double rhs2 = call.rhs;
        if (flow_substitute_vlbs(ctx, work, &len2, orient, c2.data(), v2.data(), &rhs2, x, call.netRhs) == 0 &&
            len2 > 0)
          (void)flow_flow_cuts(ctx, work, orient, len2, c2.data(), v2.data(), rhs2, x, call.minViolation,
                               call.cutLimit, count, cand, 1, -1);
      }
    }
    // 4. The slack round: a tight model row extended by its slack, as the equality
    // f (a x + s) = f b of the row given as f a x <= f b.
    if (slackRound || s != 1 || row < 0 || row >= v.m || !call.slackRound) break;
    if (!(std::fabs(v.slack_value(row, x)) <= v.feasTol)) break;
    const int f = flowsep::row_orientation(ctx, row, nnz, cols.data(), vals.data());
    if (f == 0) break;
    slackCoef = f;
    cols[static_cast<size_t>(nnz)] = n + row;
    vals[static_cast<size_t>(nnz)] = f;
  }
  if (cand->sense == 0 || !(cand->violation > call.minViolation) || !call.addBest) return 0;
  // 4.-5. Strengthened and added.
  if (cut_strengthen_cut(cand->nnz, cand->values, x, nullptr, nullptr, &cand->rhs, cand->indices, cand->sense, v.cutTol,
                         cand->tag, ctx, work, 1))
    (void)cut_strengthen_cut(cand->nnz, cand->values, x, nullptr, nullptr, &cand->rhs, cand->indices, cand->sense,
                             v.cutTol, cand->tag, ctx, work, 1);
  const int before = *count;
  const int r = cut_add_cut(ctx, call.cutLimit, cand->sense, v.zeroTol, cand->rhs, cand->nnz, cand->indices,
                            cand->values, count, 0, work->rhs, 0, cand->tag);
  if (row >= 0 && row < v.m && work->rowUsed) work->rowUsed[row] = 1;
  if (r != CUT_ADD_ADDED) return 0;
  const int idx = flowsep::stat_index(cand->tag);
  if (call.stats && idx >= 0) call.stats->count[idx] += static_cast<unsigned>(*count - before);
  return 1;
}

int flow_basis_flow_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call) return 0;
  FlowRowCall fc{};
  fc.row = call->row;
  fc.cutLimit = call->limit;
  fc.cutCount = call->count;
  fc.x = call->x;
  fc.work = call->work;
  fc.rhs = call->rhs;
  fc.sense = call->direction;
  fc.nnz = call->len;
  fc.idx = call->cols;
  fc.val = call->coefs;
  fc.minViolation = call->tol;
  fc.stats = call->stats;
  fc.families = static_cast<unsigned>(call->mask);
  fc.slackRound = (call->mode & 2) ? 0 : 1;
  fc.cand = call->cand;
  fc.addBest = call->mode & 1;
  fc.netRhs = call->row >= 0;
  try {
    return flow_basis_flow_row(ctx, fc);
  } catch (const std::bad_alloc &) {
    flowsep::scratch_reset(ctx);
    return 0;
  }
}
