// Hub binaries: a few binaries of very high degree whose fixing at zero cuts the model
// into components that are easy to solve.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "runtime/mem.h"

// Every exit that finds no usable split returns the current hub_count and leaves the stored
// hub_cols as they were. Once at least two components are found, the hubs are recorded and
// hub_split says whether the pieces look easy enough.
int dec_find_hub_binaries(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows;
  if (ctx->is_nonlinear || !ctx->col_ub || !ip.colToInt || !ip.intLower || !ip.intUpper)
    return ctx->hub_count;
  if (m > 0 && static_cast<int>(lp.rowMatrix.size()) < m) return ctx->hub_count;
  try {
    // 1. Degrees of the binaries.
    std::vector<long long> degree(static_cast<size_t>(n), 0);
    long long maxDeg = 0, total = 0;
    int count = 0;
    for (int j = 0; j < n; ++j) {
      const int s = ip.colToInt[j];
      if (s < 0 || ip.intLower[s] != 0 || ip.intUpper[s] != 1) continue;
      long long d = 0;
      prop_for_column(&lp, j, [&](int r, double) {
        ++d;
        const int cls = lp.rowClass[r];
        // Rows of class 7 or 19 count with their full length: with the 1 added above, a row of 12
        // entries adds 1 + 11 = 12.
        if (cls == 7 || cls == 19) d += static_cast<long long>(lp.rowMatrix[r].size()) - 1;
      });
      degree[j] = d;
      maxDeg = std::max(maxDeg, d);
      total += d;
      ++count;
    }
    // 2.
    if (count == 0 || maxDeg < 51) return ctx->hub_count;
    // With 20 or more binaries the largest degree must stand out from the average: total 1200 over
    // 40 gives 2 * (30 + 1) = 62, so 63 is needed.
    if (count >= 20 && maxDeg <= 2 * (total / count + 1)) return ctx->hub_count;
    // 3. Hubs and their rows.
    const long long limit = total / count + 1;
    std::vector<int> hubs, rowSkip(static_cast<size_t>(m), 0);
    for (int j = 0; j < n; ++j) {
      const int s = ip.colToInt[j];
      if (s < 0 || ip.intLower[s] != 0 || ip.intUpper[s] != 1 || degree[j] <= limit) continue;
      hubs.push_back(j);
      prop_for_column(&lp, j, [&](int r, double a) {
        const int cls = lp.rowClass[r];
        if (cls == 7 || cls == 19 || (cls == 6 && std::fabs(a) > 1.5)) rowSkip[r] = 1;
      });
    }
    const int nh = static_cast<int>(hubs.size());
    // Reached when the degrees are level: five binaries of degree 60 give limit 61, which none
    // exceeds.
    if (nh == 0) return ctx->hub_count;
    // Both limits must be reached to give up: 2500 hubs pass with 300000 integer columns
    // (threshold 3000) but not with 200000 (threshold 2000).
    if (nh >= std::max(ip.nIntCols / 100, 20) && nh > 1999) return ctx->hub_count;
    // 4. Components with the hubs at zero; their bounds come back on every path.
    for (int j : hubs) ctx->col_ub[j] = 0.0;
    std::vector<int> labels(static_cast<size_t>(2 * n + m + 1)), queue(static_cast<size_t>(2 * m + 1));
    const int k = dec_label_components(ctx, labels.data(), queue.data(), 2 * m, ctx->col_lb,
                                       ctx->col_ub, 1, rowSkip.data(), nullptr);
    for (int j : hubs) ctx->col_ub[j] = 1.0;
    if (k < 2) return ctx->hub_count;
    // 5. The record and the classification of the components.
    int *list = nullptr;
    // The new list is allocated before the old one is released, so a failure here leaves hub_cols
    // intact.
    if (mem_calloc_ints(&list, static_cast<mem_count_t>(nh), MEM_HERE) != 0) return 0;
    std::copy(hubs.begin(), hubs.end(), list);
    mem_free(&ctx->hub_cols);
    ctx->hub_cols = list;
    ctx->hub_count = nh;
    std::vector<int> cols(static_cast<size_t>(k), 0), cont(static_cast<size_t>(k), 0),
        bin(static_cast<size_t>(k), 0);
    for (int j = 0; j < n; ++j) {
      const int l = labels[j];
      // Component labels start at 1, hence the shift by one in the counters; smaller labels are
      // not counted.
      if (l < 1) continue;
      ++cols[l - 1];
      if (ip.colToInt[j] < 0) ++cont[l - 1];
      else if (ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) ++bin[l - 1];
    }
    const int *rowCount = labels.data() + n + m;
    int small = 0;
    bool allEasyOrSmall = true, allEasy = true;
    for (int c = 0; c < k; ++c) {
      // An integer column whose current bounds are not exactly 0 and 1 counts as general.
      const int ints = cols[c] - cont[c], gen = ints - bin[c];
      // Up to 1000 continuous columns are allowed, with at most 5 integers or with at most 15
      // binaries and one general integer. Sixteen binaries fail this, but pass below if the
      // component has fewer than two rows.
      bool easy = ints == 0 || (!((gen > 1 || bin[c] > 15) && ints > 5) && cont[c] <= 1000);
      if (!easy && rowCount[c] < 2 && gen == 0) easy = true;
      if (easy) continue;
      allEasy = false;
      if (10 * ints < ip.nIntCols || ints < 50) ++small;
      else allEasyOrSmall = false;
    }
    // One large hard component rules the split out. Small hard ones are tolerated by number: k =
    // 100 gives 100 / 50 + 1 = 3, so at most two; below 50 components all must be easy.
    ctx->hub_split = (allEasy || (allEasyOrSmall && small < std::min(k / 50 + 1, 10))) ? 1 : 0;
    return ctx->hub_count;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
