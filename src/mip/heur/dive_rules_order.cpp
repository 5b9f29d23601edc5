// Candidate order of the dives and the fix-and-solve selection: the unfixed integer
// columns by the size of their score, with a front of columns that the scores say
// little about.
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/heur/tree_fixing.h"

namespace {
struct ScoreRecord {
  int index;
  float score;
};
static_assert(sizeof(ScoreRecord) == 8, "records are 8 bytes");
}  // namespace

void heu_order_by_redcost(const BnbContext *ctx, const double *d, const double *x, void *records, int *list,
                          int hasBasis, const int *status, int *frontCount, int *totalCount) {
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols;
  ScoreRecord *rec = static_cast<ScoreRecord *>(records);
  int total = 0, front = 0;
  for (int j = 0; j < n; ++j) {
    const int k = ip.colToInt[j];
    if (k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
    const double dj = std::fabs(d[j]);
    rec[total] = ScoreRecord{k, static_cast<float>(dj)};
    const bool toFront = hasBasis ? (status && status[j] >= 0) : dj < 1e-6;
    if (toFront) {
      if (x) {
        const double f = std::fabs(x[j] - std::trunc(x[j]));
        rec[total].score = static_cast<float>(std::fmin(f, 1.0 - f));
      }
      const ScoreRecord tmp = rec[front];
      rec[front] = rec[total];
      rec[total] = tmp;
      ++front;
    }
    ++total;
  }
  if (total - front > 1) std::qsort(rec + front, static_cast<size_t>(total - front), sizeof(ScoreRecord), prop_cmp_f32_desc);
  if (front > 1) std::qsort(rec, static_cast<size_t>(front), sizeof(ScoreRecord), prop_cmp_f32_desc);
  for (int i = 0; i < total; ++i) list[i] = rec[i].index;
  if (frontCount) *frontCount = front;
  if (totalCount) *totalCount = total;
}
