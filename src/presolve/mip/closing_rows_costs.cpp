// Closing passes on costs: a common cost of the literals of an equality set row moves
// into the objective constant, and continuous columns whose costs dwarf the others are
// scaled down.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "presolve/mip/mip_presolve.h"

namespace {

// Class 3 is read with orientation 1 and class 15 with -1. The class alone does not qualify a row,
// since is_set_equality still checks its sense, coefficients, bounds and right-hand side.
bool set_row_class(int cls) { return cls == 3 || cls == 15; }

// Row i is a set equality in its class's orientation s: binaries with unit
// coefficients whose literals sum to 1.
bool is_set_equality(const MipPresolveCtx *ctx, int i, double s) {
  if (ctx->lp->rowSense[i] != MPRE_SENSE_E) return false;
  int negative = 0, live = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    const int j = e.index;
    if (std::fabs(e.value) != 1.0 || !mpre_is_int(ctx, j) || ctx->lb[j] != 0.0 || ctx->ub[j] != 1.0) return false;
    ++live;
    if (e.value * s < 0) ++negative;
  }
  // An entry against the orientation stands for the literal 1 - x and shifts the right-hand side
  // by one. For x1 + x2 - x3 = 0 with s = 1, negative is 1 and 0 + 1 == 1, so x1 + x2 + (1 - x3) =
  // 1.
  return live > 0 && s * ctx->rhs[i] + negative == 1.0;
}

// The common value of the literal costs (sorted), or false.
bool common_value(const std::vector<double> &v, double zt, double *out) {
  // A run of equal costs must cover half of the values, rounded down, and at least two: 7 values
  // need 3.
  const size_t n = v.size(), need = std::max<size_t>(n / 2, 2);
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && std::fabs(v[b] - v[a]) <= zt) ++b;
    if (b - a >= need && v[a] != 0.0) {
      *out = v[a];
      return true;
    }
    a = b;
  }
  // Without such a run a value is still given when all costs share a sign and the one nearest zero
  // exceeds 10000: 20000, 30000 and 50000 give 20000.
  if (std::min(std::fabs(v.front()), std::fabs(v.back())) <= 10000.0) return false;
  if (v.back() < 0) *out = v.back();
  else if (v.front() > 0) *out = v.front();
  else return false;
  return true;
}

}  // namespace

int mpre_pass_spg_final(MipPresolveCtx *ctx, MipPresolveCounts *) {
  BbLpData *lp = ctx->lp;
  const double zt = mpre_zero_tol(ctx);
  int changed = 0;
  try {
    // Counts, before any cost moves, the live set rows that hold each column. The second loop
    // takes a row only if its columns have a count of 1, so no column's cost is shifted by two
    // rows.
    std::vector<int> member(static_cast<size_t>(ctx->n), 0);
    for (int i = 0; i < ctx->m; ++i) {
      if (mpre_row_removed(ctx, i) || !set_row_class(lp->rowClass[i])) continue;
      for (const MpreEntry &e : lp->rowMatrix[i])
        if (e.value != 0.0 && ctx->colCount[e.index] > 0) member[e.index] += 1;
    }
    std::vector<double> vals;
    for (int i = 0; i < ctx->m; ++i) {
      if (mpre_row_removed(ctx, i) || !set_row_class(lp->rowClass[i])) continue;
      if (lp->rowFlags[i] & BB_ROW_NONLINEAR) continue;
      const double s = lp->rowClass[i] == 15 ? -1.0 : 1.0;
      if (lp->rowMatrix[i].size() > 10 || !is_set_equality(ctx, i, s)) continue;
      vals.clear();
      bool ok = true;
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] <= 0) continue;
        // Since c * x = c - c * (1 - x), a complemented literal carries the cost -c.
        const double lc = e.value * s > 0 ? ctx->cost[j] : -ctx->cost[j];
        if (member[j] != 1 || std::fabs(lc) < 1000.0) {
          ok = false;
          break;
        }
        vals.push_back(lc);
      }
      if (!ok || vals.size() < 2) continue;
      std::sort(vals.begin(), vals.end());
      double v = 0.0;
      if (!common_value(vals, zt, &v)) continue;
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
        // The literals sum to 1, so taking v off each literal's cost lowers the objective by v,
        // which is added back once after the loop. For a complemented literal, -v * (1 - x) is a
        // constant -v and a cost +v on x. With x1 + x2 - x3 = 0 and costs 5000, 5000, -5000, v is
        // 5000, all three costs become 0 and the constant ends where it began.
        if (e.value * s < 0) {
          lp->objConstant -= v;
          ctx->cost[j] += v;
        } else {
          ctx->cost[j] -= v;
        }
      }
      lp->objConstant += v;
      lp->objFlags |= 2u;
      changed = 1;
    }
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
  return changed;
}

int mpre_scale_big_costs(MipPresolveCtx *ctx, MipPresolveCounts *) {
  const BbLpData *lp = ctx->lp;
  if (lp->nQuadTerms > 0 || lp->nNonlinearRows > 0 || lp->nConeMembers > 0 || lp->nonlinearObjTerms > 0 ||
      lp->nCones > 0)
    return 0;
  auto candidate = [ctx, lp](int j) {
    const unsigned f = static_cast<size_t>(j) < lp->colFlags.size() ? lp->colFlags[j] : 0u;
    // Integer columns stay out because a scaled unit would no longer match their integrality.
    return ctx->colCount[j] > 0 && !mpre_is_int(ctx, j) && ctx->cost[j] != 0.0 && !(f & BB_COL_NONLINEAR);
  };
  double big = 0.0, least = 1e300;
  for (int j = 0; j < ctx->n; ++j)
    if (candidate(j)) big = std::max(big, std::fabs(ctx->cost[j])), least = std::min(least, std::fabs(ctx->cost[j]));
  // Without a candidate big is 0 and the test fails. With costs from 2 to 5e8 it holds, as 5e8
  // exceeds 2e8.
  if (!(big > 1e7 && big > 1e8 * least)) return 0;
  int result = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (!candidate(j)) continue;
    const double c = std::fabs(ctx->cost[j]);
    if (c < 1e7) continue;
    // A cost of 5e8 gets the factor 100. The column is passed over if a live coefficient would
    // drop below 1e-6 under that factor, as 5e-5 would at 5e-7.
    const double f = c > 1e9 ? 1000.0 : c > 1e8 ? 100.0 : 10.0;
    bool small = false;
    for (const MpreEntry &e : lp->colMatrix[j])
      if (e.value != 0.0 && !mpre_row_removed(ctx, e.index) && std::fabs(e.value) / f < 1e-6) small = true;
    if (small) continue;
    if (pre_scale_shift_col(ctx, j, 0.0, 1.0 / f) != 0) return MPRE_NO_MEMORY;
    result = 1;
  }
  return result;
}
