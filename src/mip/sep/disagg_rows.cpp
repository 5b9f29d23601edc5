// Disaggregation cuts of one single-binary row (the binary switches the row's columns
// off) and the partner rows that extend a two-column disaggregation cut by further
// columns of the same switch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/prop/col_access.h"
#include "mip/sep/implication.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

// Bounds of this size or more count as infinite in the tests below.
constexpr double kInf = 1e28;

// The coefficient of column j in row r, 0 when the row does not hold it.
double row_coef(const BnbContext *ctx, int r, int j) {
  // Linear scan that stops at the first entry of column j, so repeated entries would not be
  // summed.
  for (const BbEntry &e : ctx->lpdata.rowMatrix[static_cast<size_t>(r)])
    if (e.index == j) return e.value;
  return 0.0;
}

}  // namespace

int sep_disagg_vub_row(BnbContext *ctx, CutWorkspace *work, int *count, int limit, int len, const int *cols,
                       const double *coefs, double rhs, const double *x, const double *lb, const double *ub,
                       double *violSum, double minViol, int markNewest) {
  // The sum is reset before any early return, so the caller reads 0 when nothing is found.
  if (violSum) *violSum = 0.0;
  if (!count || len <= 0 || !cols || !coefs || !x || !lb || !ub) return 0;
  Env E(ctx, work, x);
  E.lb = lb;
  E.ub = ub;
  int yPos = -1;
  // The row must hold exactly one binary that is not fixed. A second one ends the search, and
  // fixed binaries stay in the row as ordinary terms at their bound.
  for (int k = 0; k < len; ++k) {
    const int c = cols[k];
    if (c < 0 || c >= E.n || coefs[k] == 0.0 || E.fixed(c) || !E.binary(c)) continue;
    if (yPos >= 0) return 0;  // a second binary
    yPos = k;
  }
  if (yPos < 0) return 0;
  const int y = cols[yPos];
  const double ay = coefs[yPos];
  // The binary's literal: the complement when its term is positive, else the binary.
  const int code = ay > 0.0 ? E.n + y + 1 : y + 1;
  // Value of the binary when its literal is 0: for a positive term the literal is 1 - y, so y is 1
  // there.
  const double off = ay > 0.0 ? 1.0 : 0.0;
  // With the literal at 0 the row must leave no room for the columns it switches:
  // b - a_y * off - (least activity of the others) <= 0.
  double room = rhs - ay * off;
  for (int k = 0; k < len; ++k) {
    const int c = cols[k];
    if (k == yPos || c < 0 || c >= E.n || coefs[k] == 0.0) continue;
    const double a = coefs[k], bnd = a > 0.0 ? lb[c] : ub[c];
    // An infinite bound leaves the least activity undefined, so the row proves nothing.
    if (!(std::fabs(bnd) < kInf)) return 0;
    room -= a * bnd;
  }
  // With 3 x1 + 2 x2 - 10 y <= 0 and lower bounds 0, y = 0 leaves room 0. Both columns are then
  // held at 0, which makes x1 <= u1 y valid.
  if (room > 1e-9 * (1.0 + std::fabs(rhs))) return 0;
  int best = -1;
  double ratio = -1.0;
  // Cheap test before the full pass: the column filling the largest share of its upper bound must
  // exceed that bound times the literal's value by minViol. With literal 0.3, bound 10 and x = 5,
  // it compares 3 + minViol with 5.
  for (int k = 0; k < len; ++k) {
    const int c = cols[k];
    if (k == yPos || c < 0 || c >= E.n || !(coefs[k] > 0.0) || !(x[c] > 1e-6) || !(ub[c] < kInf)) continue;
    const double q = x[c] / ub[c];
    if (q > ratio) ratio = q, best = k;
  }
  if (best < 0) return 0;
  const double yv = E.lit_value(code);
  if (!(yv * ub[cols[best]] + minViol < x[cols[best]])) return 0;
  // Holds the status of the latest add attempt, not a number of cuts; it stays 0 when no column
  // gets that far.
  int last = 0;
  KXmodel w = ctx->work_model;
  for (int k = 0; k < len; ++k) {
    const int c = cols[k];
    // Only a column with positive coefficient and lower bound 0 is forced to 0 by the switch, so
    // only such a column gets the cut x_c <= u_c * literal.
    if (k == yPos || c < 0 || c >= E.n || !(coefs[k] > 0.0) || lb[c] != 0.0 || !(ub[c] < kInf)) continue;
    if (!(x[c] <= ub[c]) || E.done(c) || !(yv * ub[c] + minViol / coefs[k] < x[c])) continue;
    CutBuilder cut(ctx);
    // The terms are entered in increasing column order.
    if (y < c) cut.add_literal(code, E.n, -ub[c]), cut.add(c, 1.0);
    else cut.add(c, 1.0), cut.add_literal(code, E.n, -ub[c]);
    last = cut_add_cut(ctx, limit, 1, ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(), count, 0,
                       nullptr, 0, "DISAGG");
    // A column is marked done only after its cut was added, so a refused one is not marked here.
    if (last != CUT_ADD_ADDED) continue;
    if (violSum) *violSum += (x[c] - ub[c] * yv) / coefs[k];
    E.mark_done(c);
    if (markNewest) {
      int newest = 0;
      pool_get_count(w, &newest, nullptr);
      newest -= 1;
      const int flag = 2;
      if (newest >= 0) pool_set_flags(w, 1, &newest, &flag);
    }
  }
  return last;
}

void sep_disagg_partner_row(BnbContext *ctx, const double *lb, const double *ub, int k, int binary,
                            int complemented, std::vector<int> &list, const double *x, double tol) {
  // Cleared first, so every early return hands back an empty list.
  list.clear();
  if (!ctx->bin_link || !lb || !ub || !x || !ctx->lpdata.rowMatrixReady) return;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  Env E(ctx, nullptr, x);
  E.lb = lb;
  E.ub = ub;
  // Literal codes are 1-based, with complements shifted by n: for n = 50, binary 7 is 8 and its
  // complement 58. The sign of a stored link is ignored in the comparison.
  const int target = complemented ? n + binary + 1 : binary + 1;
  auto names_target = [&](int c) {
    if (std::abs(ctx->bin_link[c]) == target) return true;
    if (ctx->root.binLink2 && std::abs(ctx->root.binLink2[c]) == target) return true;
    return false;
  };
  // Below any sum of nonnegative values, so the first row with partners is accepted.
  double bestTotal = -1.0;
  std::vector<int> cols;
  prop_for_column(&lp, k, [&](int r, double) {
    if (r >= static_cast<int>(lp.rowMatrix.size())) return;
    if (!(lp.rowFlags[static_cast<size_t>(r)] & SEP_ROW_COFR) || lp.rowClass[static_cast<size_t>(r)] != 24) return;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    const double ark = row_coef(ctx, r, k);
    if (ark == 0.0 || sense == BB_SENSE_N) return;
    const double g = ark > 0.0 ? 1.0 : -1.0;
    // The row read as x_k + sum x_c <= u_k: an equality, or a side that bounds it above.
    if (!(sense == BB_SENSE_E || sense * g > 0.0)) return;
    // Dividing by |a_k| and flipping the sign for a negative a_k must give u_k on the right: -2
    // x_k - 2 x_c >= -10 gives 5.
    if (!(std::fabs(E.row_rhs(r) * g / std::fabs(ark) - ub[k]) < tol)) return;
    cols.clear();
    double total = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int c = e.index;
      if (c == k || c < 0 || c >= n || e.value == 0.0 || E.fixed(c)) continue;
      // One open column with a nonzero lower bound or a different coefficient rejects the whole
      // row. The next test only leaves a column out, which is harmless because dropping a
      // nonnegative term keeps x_k + sum x_c <= u_k valid.
      if (lb[c] != 0.0 || !(std::fabs(e.value * g / std::fabs(ark) - 1.0) < tol)) return;
      if (c == binary || !(ub[k] <= ub[c]) || !(names_target(c) || E.link(c) == target)) continue;
      cols.push_back(c);
      total += x[c];
    }
    if (cols.empty()) return;
    // The largest LP sum wins, and sums equal within tol go to the longer list.
    if (total > bestTotal + tol ||
        (std::fabs(total - bestTotal) <= tol && cols.size() > list.size())) {
      bestTotal = total;
      list = cols;
    }
  });
}

void sep_disagg_extend(BnbContext *ctx, const double *lb, const double *ub, int k, int sw, int complemented,
                       const double *x, std::vector<int> &ext) {
  ext.clear();
  // The partner search indexes the bounds with k and dereferences ctx unchecked, so both are
  // tested here.
  if (!ctx || k < 0 || k >= ctx->lpdata.nCols || sw < 0 || sw >= ctx->lpdata.nCols) return;
  sep_disagg_partner_row(ctx, lb, ub, k, sw, complemented, ext, x, ctx->zero_tol);
}
