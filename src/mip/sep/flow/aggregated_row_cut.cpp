// The aggregating separator on a tableau row.  A tableau row has no model row it was
// built from: it is an equation of its own over columns and slacks.  Its columns go to
// the row aggregation as the aggregated row, its slack terms ride along (as the starting
// slack multipliers of their rows, or as fixed terms), and the best cut of the attempts
// stays in the candidate for the caller to clean and add.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/aggregate.h"
#include "mip/sep/flow/flow.h"

namespace {

int settle(CutCandidate *cand) {
  if (cand->nnz <= 0) cand->sense = 0;
  if (cand->sense == 0) cand->nnz = 0;
  return cand->sense != 0 ? 1 : 0;
}

}  // namespace

int flow_aggregated_row_cut(BnbContext *ctx, CutWorkspace *work, int direction, int len, const int *idx,
                            const double *coefs, double rhs, const double *x, double tau, unsigned mask,
                            int cutLimit, CutCandidate *cand) {
  if (!cand) return 0;
  if (!ctx || !work || !work->rowUsed || !work->rowMark || !idx || !coefs || !x || len <= 0) return settle(cand);
  const int n = ctx->lpdata.nCols;
  try {
    std::vector<int> cols(static_cast<size_t>(std::max(n, len)));
    std::vector<double> vals(cols.size());
    std::vector<std::pair<int, double>> slacks;
    std::vector<char> seen(static_cast<size_t>(n), 0);
    int k = 0;
    for (int i = 0; i < len; ++i) {
      const int c = idx[i];
      if (coefs[i] == 0.0 || c < 0) continue;
      if (c >= n) {
        slacks.emplace_back(c, coefs[i]);
        continue;
      }
      if (seen[static_cast<size_t>(c)]) return settle(cand);  // a repeated column: not a row in hand
      seen[static_cast<size_t>(c)] = 1;
      cols[static_cast<size_t>(k)] = c;
      vals[static_cast<size_t>(k)] = coefs[i];
      ++k;
    }
    if (k == 0) return settle(cand);
    FlowAggregateArgs a;
    a.startRow = -1;
    a.orientation = direction < 0 ? -1 : 1;
    a.tau = tau;
    a.pass = 1;
    a.alternating = 1;
    int added = 0;
    a.cutsAdded = &added;
    a.cutLimit = cutLimit;
    a.mask = mask;
    a.aggLimit = -1;
    a.cand = cand;
    long long evalWork = 0;
    a.work = &evalWork;
    a.contLimit = ctx->flow_cont_limit;
    a.emit = 0;
    a.keepCandidate = 1;
    a.ownSlacks = &slacks;
    std::vector<int> aggRows;
    double b = rhs;
    (void)flow_aggregate_row(ctx, work, &k, cols.data(), vals.data(), &b, x, a, aggRows);
  } catch (const std::bad_alloc &) {
  }
  return settle(cand);
}
