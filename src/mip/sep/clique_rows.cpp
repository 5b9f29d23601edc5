// Clique cuts from one row of binaries.  With the columns of negative oriented
// coefficients complemented the row reads sum |a'_k| l_k <= B over literals.  Every
// literal whose weight together with the smallest weight exceeds B conflicts with every
// other literal of the row: those literals form the core, and the core with any further
// literal of the row is a clique.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/clique.h"

namespace {

// Turns one row into literal form, tests whether its heaviest and lightest weights already
// conflict, and offers one cut per literal outside the core. A single pass over the row gathers
// the entries and weight extremes that later steps rely on. The point's literal values then decide
// whether cutting is worthwhile. Column flags carry state between calls, so a separating call
// gives up on a row whose core was already used.
struct Entry {
  int col;
  double a;     // oriented coefficient
  double lit;   // literal value at the point
  bool core;
};

bool is_binary(const BnbContext *ctx, const double *lb, const double *ub, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0 && lb[j] == 0.0 && ub[j] == 1.0;
}

}  // namespace

// Returns the number of cuts added, 0 when the row gives none, or -1 as soon as an add is refused.
// A positive mode separates the point.
int clique_row_cuts(BnbContext *ctx, int row, const double *rhs, bool roundRhs, const double *lb, const double *ub,
                    const double *x, int *count, int limit, double viol, int mode) {
  const BbLpData &lp = ctx->lpdata;
  if (!rhs || !lb || !ub || !x || row < 0 || row >= lp.nRows || row >= static_cast<int>(lp.rowMatrix.size()))
    return 0;
  const int sense = lp.rowSense[row];
  if (sense == BB_SENSE_N) return 0;
  const bool separate = mode > 0;
  const double eps = std::max(1e-5, ctx->feas_tol);
  // A >= row is negated into <= form; an equality is read through its <= side only.
  const double s = sense == BB_SENSE_G ? -1.0 : 1.0;
  double b = rhs[row];
  std::vector<Entry> list;
  double negSum = 0.0, M1 = 0.0, M2 = 0.0, mn = 1e300;
  int mnAt = -1;
  for (const BbEntry &e : lp.rowMatrix[row]) {
    const int j = e.index;
    if (j < 0 || j >= lp.nCols) return 0;
    if (e.value == 0.0) continue;
    if (lb[j] == ub[j]) {
      // With roundRhs set, fixed columns are skipped without moving their activity into the
      // right-hand side.
      if (!roundRhs) b -= e.value * lb[j];
      continue;
    }
    // The conflicts hold for literals only: a row with another open column gives none.
    if (!is_binary(ctx, lb, ub, j)) return 0;
    const double a = s * e.value;
    const double w = std::fabs(a);
    if (a < 0.0) negSum += w;
    if (w > M1) {
      M2 = M1;
      M1 = w;
    } else if (w > M2) {
      M2 = w;
    }
    if (w < mn) {
      mn = w;
      mnAt = static_cast<int>(list.size());
    }
    list.push_back(Entry{j, a, a >= 0.0 ? x[j] : 1.0 - x[j], false});
  }
  const int L = static_cast<int>(list.size());
  if (L < 2) return 0;
  // Example: 3x - 2y <= 2 becomes 3x + 2(1 - y) <= 4, and 3 + 2 > 4 makes the two literals
  // conflict.
  const double B = s * b + negSum;
  const double tol = eps * (std::fabs(B) + 1.0);
  if (!(M1 + mn - tol > B)) return 0;

  // Core.
  int coreCount = 0, coreNeg = 0;
  double sumv = 0.0, vmax = 0.0;
  for (int k = 0; k < L; ++k) {
    Entry &e = list[static_cast<size_t>(k)];
    // The lightest entry stays out even when all weights are equal, so at least one literal
    // remains to extend the core.
    if (k != mnAt && std::fabs(e.a) > B - mn + tol) {
      e.core = true;
      ++coreCount;
      if (e.a < 0.0) ++coreNeg;
      sumv += e.lit;
      if (separate && e.lit > 0.001 && (lp.colFlags[e.col] & CLQ_COL_IN_CLIQUE_CUT)) return 0;
    } else if (std::fabs(e.a) >= 0.001) {
      vmax = std::max(vmax, e.lit);
    }
  }
  if (coreCount == 0) return 0;
  int coreOnly = -1;
  if (coreCount == 1)
    for (int k = 0; k < L; ++k)
      if (list[static_cast<size_t>(k)].core) coreOnly = k;
  const bool single = coreCount == 1 && L < 1000 && mn + M2 < B &&
                      !(lp.colFlags[list[static_cast<size_t>(coreOnly < 0 ? 0 : coreOnly)].col] &
                        CLQ_COL_IN_CLIQUE_CUT);
  // The best possible violation is the core sum plus the largest other literal minus 1: 0.9 and
  // 0.4 give 0.3.
  if (!(sumv - 1.0 + vmax >= viol) && !(!separate && single)) return 0;
  if (separate && coreCount == 1 && mn + M2 >= B + tol) {
    int strong = 0;
    for (const Entry &e : list)
      if (!e.core && std::fabs(e.a) >= 0.001 && e.lit - 1.0 + sumv >= viol) ++strong;
    if (strong < 2) return 0;
  }
  // Here every extension is offered, violated or not.
  const bool takeAll = !separate && coreCount == 1 && L < 1000 && mn + M2 < B;

  std::vector<int> idx;
  std::vector<double> val;
  idx.reserve(static_cast<size_t>(coreCount) + 1);
  val.reserve(static_cast<size_t>(coreCount) + 1);
  int added = 0;
  for (int t = 0; t < L; ++t) {
    const Entry &e = list[static_cast<size_t>(t)];
    if (e.core) continue;
    if (!takeAll && !(e.lit - 1.0 + sumv >= viol)) continue;
    idx.clear();
    val.clear();
    int neg = coreNeg;
    for (int k = 0; k < L; ++k) {
      const Entry &f = list[static_cast<size_t>(k)];
      if (!f.core && k != t) continue;
      idx.push_back(f.col);
      val.push_back(f.a >= 0.0 ? 1.0 : -1.0);
    }
    if (e.a < 0.0) ++neg;
    // Each complemented literal moves a 1 to the right: x + (1 - y) <= 1 is passed as x - y <= 0.
    const int r = cut_add_cut(ctx, limit, 1, ctx->zero_tol, 1.0 - neg, static_cast<int>(idx.size()), idx.data(),
                              val.data(), count, 0, nullptr, 0, "CLIQUE");
    if (r == CUT_ADD_REFUSED) return -1;
    if (r == CUT_ADD_ADDED) ++added;
  }
  // Only core columns are marked, and only after a cut went in.
  if (added > 0)
    for (const Entry &e : list)
      if (e.core) ctx->lpdata.colFlags[e.col] |= CLQ_COL_IN_CLIQUE_CUT;
  return added;
}
