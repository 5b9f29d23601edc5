// The implication priority list of the root: one-sided column classes are spread
// through the rows they make redundant, trivially satisfied rows are flagged, and set
// rows whose one costly member decides the others link those others to it; following
// the links from their free ends accumulates a weight per column side, and the columns
// are ranked by it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "model/model.h"
#include "runtime/mem.h"


namespace {

constexpr unsigned kTrivialRow = 0x400000u;

struct PrioRecord {
  double weight;
  int column;
  int pad;
};
static_assert(sizeof(PrioRecord) == 16, "priority records are 16 bytes");

bool fixed_at_root(const BnbContext *ctx, int j) { return ctx->col_lb[j] == ctx->col_ub[j]; }

void flag_trivial_rows(BnbContext *ctx, double t) {
  BbLpData &lp = ctx->lpdata;
  for (int i = 0; i < lp.nRows && i < static_cast<int>(lp.rowMatrix.size()); ++i) {
    const int s = lp.rowSense[i];
    if (s == BB_SENSE_N || lp.rowClass[i] == 18) continue;
    double r = ctx->row_rhs[i];
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (fixed_at_root(ctx, j) || ctx->col_lb[j] > 0.0) r -= e.value * ctx->col_lb[j];
      else if (ctx->col_ub[j] < 0.0) r -= e.value * ctx->col_ub[j];
    }
    if ((s == BB_SENSE_E && std::fabs(r) <= t) || (s == BB_SENSE_G && r <= t) || (s == BB_SENSE_L && r >= -t))
      lp.rowFlags[i] |= kTrivialRow;
  }
}

}  // namespace

int mip_build_implication_priority(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  if (n <= 0 || !ctx->col_lb || !ctx->row_rhs || static_cast<int>(lp.colClass.size()) < n ||
      static_cast<int>(lp.rowMatrix.size()) < lp.nRows)
    return 0;
  const double t = std::min(1e-6, ctx->feas_tol), t0 = lp.coefTol;
  const double os = lp.objSign;
  const double *c = ctx->work_model->padC;
  if (!c) return 0;
  try {
    // 1. One-sided classes spread through the rows they make redundant.
    std::vector<int> list(static_cast<size_t>(n) + 1, 0);
    int count = 0;
    for (int j = 0; j < n; ++j) {
      const int cls = lp.colClass[j];
      if (!fixed_at_root(ctx, j) && (cls == COLCLASS_LOCK_UP || cls == COLCLASS_LOCK_DOWN))
        (void)mip_propagate_column_class(ctx, j, list.data(), &count, t, ctx->zero_tol);
    }
    for (int p = 0; p < count && count <= n; ++p)
      (void)mip_propagate_column_class(ctx, list[p], list.data(), &count, t, ctx->zero_tol);
    // 2. Rows the root bounds already satisfy.
    flag_trivial_rows(ctx, t);
    // 3. Links from set rows: the one costly member decides the others.
    std::vector<int> downLink(static_cast<size_t>(n), 0), upLink(static_cast<size_t>(n), 0);
    bool anyLink = false;
    for (int i = 0; i < lp.nRows; ++i) {
      const int cls = lp.rowClass[i];
      if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) continue;
      const double s = cls == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
      const std::vector<BbEntry> &row = lp.rowMatrix[i];
      int pos = 0, neg = 0;
      for (const BbEntry &e : row) {
        const int j = e.index;
        if (fixed_at_root(ctx, j) || !(std::fabs(os * c[j]) > t0)) continue;
        const double ej = e.value * s * os * c[j];
        if (ej > t0) ++pos;
        else if (ej < -t0) ++neg;
      }
      if (pos == 0 && neg == 0) continue;
      const bool negative = pos == 0;
      int counted = 0, cand = -1;
      double best = -1.0;
      for (const BbEntry &e : row) {
        const int j = e.index;
        if (fixed_at_root(ctx, j)) continue;
        const double ej = e.value * s * os * c[j];
        const bool in = negative ? ej >= -t0 : (std::fabs(os * c[j]) > t0 && ej > t0);
        if (!in) continue;
        ++counted;
        if (std::fabs(os * c[j]) > best) {
          best = std::fabs(os * c[j]);
          cand = j;
        }
      }
      if (counted != 1 || cand < 0) continue;
      double acand = 0.0;
      for (const BbEntry &e : row)
        if (e.index == cand) acand = e.value;
      const int tag = acand * s < 0.0 ? cand + n : cand;
      for (const BbEntry &e : row) {
        const int k = e.index;
        if (k == cand || fixed_at_root(ctx, k)) continue;
        const double ek = e.value * s * os * c[k];
        if (negative ? !(ek < -t0) : !(ek <= 0.0)) continue;
        (e.value * s <= 0.0 ? downLink : upLink)[k] = tag + 1;
        anyLink = true;
      }
    }
    if (!anyLink) return 0;
    // 4. Weights along the links, walked from the sides nothing points to.  Side 0 of
    // column k is its down side, side 1 its up side; a link tag below n names the down
    // side of its column.
    std::vector<double> weight(static_cast<size_t>(2 * n), 0.0);
    std::vector<int> incoming(static_cast<size_t>(2 * n), 0);
    auto linkOf = [&](int node) { return node < n ? downLink[node] : upLink[node - n]; };
    auto target = [&](int link) { return link - 1; };  // tag < n: down side of tag, else up side of tag - n
    std::vector<int> linked;
    for (int k = 0; k < n; ++k) {
      if (downLink[k] == 0 && upLink[k] == 0) continue;
      linked.push_back(k);
      if (downLink[k]) incoming[target(downLink[k])] += 1;
      if (upLink[k]) incoming[target(upLink[k])] += 1;
    }
    for (bool moved = true; moved;) {
      moved = false;
      for (int k : linked)
        for (int side = 0; side < 2; ++side) {
          int node = side ? k + n : k;
          while (incoming[node] == 0 && linkOf(node) != 0) {
            incoming[node] = -1;
            moved = true;
            const int to = target(linkOf(node));
            if (incoming[to] < 0) break;
            const int from = node < n ? node : node - n;
            incoming[to] -= 1;
            weight[to] = 2.0 * weight[to] + std::fabs(c[from]) + weight[node];
            if (incoming[to] != 0 || linkOf(to) == 0) break;
            node = to;
          }
        }
    }
    // 5. The ranked list.
    std::vector<PrioRecord> recs;
    for (int k = 0; k < n; ++k) {
      const double dn = weight[k], up = weight[k + n];
      if (dn == 0.0 && up == 0.0) continue;
      recs.push_back(PrioRecord{up <= dn ? dn : -up, k, 0});
    }
    mem_free(&ctx->prio_list);
    mem_free(&ctx->prio_rank);
    ctx->prio_count = 0;
    if (recs.empty()) return 0;
    double *block = nullptr;
    if (mem_calloc_doubles(&block, 2 * recs.size(), MEM_HERE) != 0) return 0;
    if (mem_calloc_ints(&ctx->prio_rank, n, MEM_HERE) != 0) {
      mem_free(&block);
      return 0;
    }
    if (recs.size() >= 2)
      std::stable_sort(recs.begin(), recs.end(), [](const PrioRecord &a, const PrioRecord &b) {
        return mip_cmp_trunc_abs_desc(&a, &b) < 0;
      });
    std::memcpy(block, recs.data(), recs.size() * sizeof(PrioRecord));
    ctx->prio_list = block;
    for (size_t p = 0; p < recs.size(); ++p) ctx->prio_rank[recs[p].column] = static_cast<int>(p) + 2;
    ctx->prio_count = static_cast<int>(recs.size());
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return 0;
}
