// The knapsack-row root bound and start point of small pure-binary models: each
// equality knapsack row, solved as a knapsack on its own, bounds the objective (a
// cutoff); when every row is an inequality knapsack, the columns that the rows' own
// knapsack solutions choose make a start point, repaired by greedy flips and offered
// as an incumbent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/root_util.h"
#include "mip/tree/tree.h"
#include "model/model.h"

using namespace rootutil;

namespace {

// A column the greedy pass may move to its other value. Larger keys are tried first, and equal
// keys go by smaller score.
struct FlipCand {
  int column;
  int key;
  float score;
};

}  // namespace

// Returns nonzero only when the knapsack solver itself reports an error; every other early exit
// returns 0. The found flag is cleared before the first test, so it is valid on each of those
// exits.
int bnb_knapsack_row_bound(BnbContext *ctx, int *found) {
  if (found) *found = 0;
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const BnbRootData &R = ctx->root;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols, m = lp.nRows;
  // 1.
  if (R.nImpliedRows <= 0 || !R.impliedRows || ctx->is_nonlinear || ip.nBinFirst != n ||
      n > 1000 || ctx->incumbent_val < 1e30 || !w || lp.rowMatrix.empty())
    return 0;
  const double sign = lp.objSign, *c = w->padC;
  const double violTol = ctx->feas_tol > 0.0 ? ctx->feas_tol : 1e-7;
  // 2. Fixed and one-sided columns; the work blocks of the knapsack solver.
  int nSettled = 0;
  for (int j = 0; j < n; ++j) {
    const int cls = lp.colClass[j];
    if (is_fixed(ctx, j) || cls == 4 || cls == 3 || cls == 22 || cls == 21) ++nSettled;
  }
  const int fSize = 3 * n + 50000 + std::max(m, n), iSize = 4 * n + 50000;
  // Both work blocks are allocated once and reused by each row's solve; their lengths go to the
  // solver along with them.
  std::vector<double> fblock(static_cast<size_t>(fSize), 0.0);
  std::vector<int> iblock(static_cast<size_t>(iSize), 0);
  const bool allRows = R.nImpliedRows == m;
  std::vector<int> chosen(static_cast<size_t>(n), 0);
  std::vector<double> weights, profits, solution;
  std::vector<int> items;
  int solvedIneq = 0;
  // 3. One knapsack per listed row.
  for (int k = 0; k < R.nImpliedRows; ++k) {
    const int i = R.impliedRows[k];
    if (i < 0 || i >= m) continue;
    const int sense = lp.rowSense[i], cls = lp.rowClass[i];
    const bool eq = sense == BB_SENSE_E;
    // Equality rows are solved whenever their class fits. Inequality rows also need all m rows
    // listed and all columns settled, since their solutions serve only the start point, which
    // needs every row.
    if (!(eq || (allRows && nSettled == n)) || (cls != 1 && cls != 2)) continue;
    double constant = lp.objConstant, capacity = ctx->row_rhs[i];
    weights.clear();
    profits.clear();
    items.clear();
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (is_fixed(ctx, j)) {
        // Fixed columns never become items: their cost moves into the constant and their activity
        // leaves the capacity. With capacity 7, coefficient 3 and a column fixed at 1, 4 remains.
        constant += c[j] * ctx->col_lb[j];
        capacity -= e.value * ctx->col_lb[j];
        continue;
      }
      items.push_back(j);
      weights.push_back(e.value);
      profits.push_back(eq ? -c[j] * sign : c[j] * sign);
    }
    int dir = sense;
    if (eq) dir = std::any_of(weights.begin(), weights.end(), [](double a) { return a > 0.0; }) ? 1 : -1;
    // The extra slot keeps the array non-empty when every column of the row is fixed.
    solution.assign(items.size() + 1, 0.0);
    double kObj = 0.0;
    int status = 1;
    const int rc = dec_solve_knapsack(w, dir, static_cast<int>(items.size()), weights.data(),
                                      capacity, profits.data(), nullptr, solution.data(),
                                      fblock.data(), iblock.data(), fSize, iSize, &kObj, &status,
                                      ctx->has_time_limit ? ctx->time_limit : -1.0, ctx->zero_tol,
                                      violTol, ctx->int_tol, ctx->start_stamp, 0, 0);
    if (rc != 0) return rc;
    // An unsolved row is skipped without error, but a skipped inequality leaves solvedIneq below m
    // and so rules out the start point.
    if (status != 0) continue;
    if (eq) {
      const double bound = constant - sign * kObj + (ctx->obj_improve_min + 1e-4) * sign * 0.5;
      if (ctx->use_cutoff == 0 || bound < ctx->cutoff_value * sign) {
        ctx->cutoff_value = bound;
        ctx->incumbent_val = bound * sign;
        ctx->use_cutoff = 1;
      }
    } else {
      // Counts, per column, the rows whose own solution takes it; the start point reads these
      // counts as votes.
      for (size_t t = 0; t < items.size(); ++t) chosen[items[t]] += static_cast<int>(solution[t]);
      ++solvedIneq;
    }
  }
  // 4. A start point when every row was solved as an inequality knapsack.
  if (solvedIneq != m) return 0;
  std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
  std::vector<FlipCand> cands;
  const double *v = ctx->node_lp.x;
  for (int j = 0; j < n; ++j) {
    const int cls = lp.colClass[j];
    const double vj = v ? v[j] : 0.0;
    if (is_fixed(ctx, j)) {
      x[j] = ctx->col_lb[j];
    } else if (cls == 4 || cls == 22) {
      // For these classes one vote is enough to start at 1, while the other free columns need the
      // vote of every row. With m = 3 and one vote, a class 4 column starts at 1 with key 2, and a
      // column of another class starts at 0 with key 1.
      x[j] = chosen[j] != 0 ? 1.0 : 0.0;
      if (chosen[j] != 0)
        cands.push_back(FlipCand{j, m - chosen[j], static_cast<float>(c[j] * sign * (1.0 - vj))});
    } else if (chosen[j] == solvedIneq) {
      x[j] = 1.0;
    } else {
      x[j] = 0.0;
      cands.push_back(FlipCand{j, chosen[j], static_cast<float>(c[j] * sign * vj)});
    }
  }
  // 5. Residuals, violation and objective.
  std::vector<double> r(static_cast<size_t>(m) + 1, 0.0);
  int nErr = 0;
  prop_row_residuals(ctx, x.data(), r.data(), &nErr, 0, 0);
  double obj = 0.0;
  if (nErr > 0 || KXcalcObjFunc(w, x.data(), &obj) != 0) return 0;
  // The flips only preserve feasibility and cannot restore it, so a point that violates a row is
  // dropped here.
  if (!(mpre_max_row_violation(r.data(), &lp, 0) < violTol)) return 0;
  // 6. Greedy flips that keep every row met.
  std::stable_sort(cands.begin(), cands.end(), [](const FlipCand &a, const FlipCand &b) {
    return a.key != b.key ? a.key > b.key : a.score < b.score;
  });
  for (FlipCand &fc : cands) {
    const int j = fc.column, cls = lp.colClass[j];
    // Columns that started at 1 on a partial vote are tried at their lower bound, the others at
    // their upper bound.
    const double target = (cls == 4 || cls == 22) ? ctx->col_lb[j] : ctx->col_ub[j];
    bool ok = true;
    prop_for_column(&lp, j, [&](int i, double a) {
      if (lp.rowSense[i] == BB_SENSE_N) return;
      const unsigned f = lp.rowFlags[i];
      // The row flags take precedence over the stored sense; a result of 0 means an equality,
      // whose residual must stay near zero on both sides.
      const double s = (f & 0x100u) ? 1.0 : (f & 0x80u) ? -1.0 : lp.rowSense[i];
      if (s == 0.0) {
        // The residual is right-hand side minus activity, so a move adds (old - new) * a. With s =
        // 1, residual 1 and a = 2, going from 0 to 1 gives -1, and the flip is refused.
        if (std::fabs((x[j] - target) * a + r[i]) > violTol) ok = false;
      } else if (((x[j] - target) * a + r[i]) * s < -violTol) {
        ok = false;
      }
    });
    if (!ok) continue;
    // Residuals must be updated before x[j] is overwritten, because the change is computed from
    // the old value. Later candidates are then tested against the flips already made.
    prop_for_column(&lp, j, [&](int i, double a) { r[i] += (x[j] - target) * a; });
    x[j] = target;
    fc.key = -1;
  }
  // 7. The point, when it is still feasible and improves.
  prop_row_residuals(ctx, x.data(), r.data(), &nErr, 0, 0);
  if (nErr > 0 || KXcalcObjFunc(w, x.data(), &obj) != 0) return 0;
  // Multiplying by sign puts the objective in the same sense as incumbent_val, so smaller is
  // better for either direction of the model.
  if (mpre_max_row_violation(r.data(), &lp, 0) < violTol && sign * obj < ctx->incumbent_val) {
    int status = 0;
    (void)bnb_new_solution(ctx, x.data(), obj, -1, 1, 0, 0, -1.0, &status, 4);
    // Set once a point has been offered; the call's result and status are not consulted.
    if (found) *found = 1;
  }
  return 0;
}
