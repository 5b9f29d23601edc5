// Small operations the pump loops share: the distance of an LP point to a target, the
// objective value of a point, the saved objective put back, the row-structure test,
// the set-row repair of a target copy (it changes the distance weights) and the zeroed
// weights of the continuous columns around a column; with the views of the context
// that the pump reads (random draws, set-row counts, variable-bound links).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/heur/pump/pump.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "simplex/simplex.h"

// Supplies the pump with helpers that mostly read the context. The exceptions are the objective
// restore, which writes the work model, the set repair and the weight reset, which change a
// caller's weight array, and heu_fp_offer, which may replace the incumbent. Targets are indexed by
// integer position k, while points, masks and weights use the column j, so fp_col and fp_int_index
// translate between the two.
const char *const FP_TAG_OBJ = "OBJ";
const char *const FP_TAG_HEU = "HEU";

double fp_draw() { return static_cast<double>(spx_rand()) / 32767.0; }

int fp_set_rows_first(const BnbContext *ctx) { return ctx->cut_groups.grpClass15EqRows; }
int fp_set_rows_second(const BnbContext *ctx) { return ctx->cut_groups.grpClass15IneqRows; }
int fp_set_rows_four(const BnbContext *ctx) {
  const CutRowGroups &g = ctx->cut_groups;
  return g.grpClass15EqRows + g.grpClass15IneqRows + g.grpClass4Rows + g.grpClass6Rows;
}
// Returns a view into the context's row groups. Without groups the count is 0 and the pointer
// null, so a loop over the count never reads it.
const int *fp_set_row_list(const BnbContext *ctx, int *count) {
  const CutRowGroups &g = ctx->cut_groups;
  *count = g.rowGroups ? g.grpClass15EqRows + g.grpClass15IneqRows : 0;
  return g.rowGroups ? g.rowGroups + g.grpAllIntRows : nullptr;
}

double fp_link_bound(const BnbContext *ctx, int t) {
  const VubRecord &v = ctx->vub_rows.records[t];
  const BbLpData &lp = ctx->lpdata;
  if (v.upperRow < 0 || v.upperRow >= static_cast<int>(lp.rowMatrix.size())) return 0.0;
  // The row in 'L' form: wo z + wb y <= 0, so z <= -wb / wo y.
  const int s = lp.rowSense[v.upperRow];
  // Multiplying by s turns a G row round: -2 z + 10 y >= 0 gives wo = 2 and wb = -10, hence z <= 5
  // y and the result 5. A result of 0 means no usable link.
  if (s != BB_SENSE_L && s != BB_SENSE_G) return 0.0;
  double wb = 0.0, wo = 0.0;
  for (const BbEntry &e : lp.rowMatrix[v.upperRow]) {
    if (e.index == v.binary) wb = s * e.value;
    else if (e.index == v.column) wo = s * e.value;
  }
  if (!(wo > 0.0) || !(wb < 0.0)) return 0.0;
  return -wb / wo;
}

double heu_fp_distance(const BnbContext *ctx, const double *x, const double *target,
                       const int *skip, int all) {
  const int nInt = ctx->ipdata.nIntCols;
  double d = 0.0;
  for (int k = 0; k < nInt; ++k) {
    if (fp_fixed(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (skip && skip[j]) continue;
    if (!all && !fp_binary(ctx, k)) continue;
    // For x = (0.3, 0.9) and target (0, 1) the sum is 0.3 + 0.1 = 0.4.
    d += std::fabs(x[j] - target[k]);
  }
  return d;
}

double heu_fp_objective_value(const BnbContext *ctx, const double *cost, const double *x) {
  double v = ctx->lpdata.objConstant;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) v += cost[j] * x[j];
  return v;
}

int heu_fp_restore_objective(BnbContext *ctx, const double *cost, const int *index,
                             double constant) {
  KXmodel w = ctx->work_model;
  // The constant is set even if the costs fail, and the first error code wins.
  const int rc = KXmodifyObjective(w, ctx->lpdata.nCols, index, cost);
  const int rc2 = KXmodifyObjConstant(w, constant);
  return rc ? rc : rc2;
}

bool heu_fp_row_active(const BnbContext *ctx, int i) {
  return ctx->lpdata.rowSense[i] != BB_SENSE_N &&
         !(fp_row_flags(ctx, i) & (4u | 0x200u | 0x2000u | 0x400000u));
}

int heu_fp_row_structure(const BnbContext *ctx) {
  const int m = ctx->lpdata.nRows;
  int inactive = 0, sets = 0, other = 0;
  for (int i = 0; i < m; ++i) {
    if (!heu_fp_row_active(ctx, i)) {
      ++inactive;
      continue;
    }
    const int c = fp_row_class(ctx, i);
    if (c == 3 || c == 15) ++sets;
    else ++other;
  }
  const bool special = sets == fp_set_rows_second(ctx) && ctx->col_set_row != nullptr &&
                       fp_set_rows_first(ctx) == 0;
  // With m = 100, 60 inactive rows still give 0 as long as one row outside classes 3 and 15 is
  // active; without one, or with 95 inactive rows, the result is 1. The special pattern turns
  // either into 2.
  if (10LL * inactive <= 9LL * m && (2LL * inactive <= m || other > 0)) return special ? 2 : 0;
  return special ? 2 : 1;
}

namespace {

// Weight change of a member whose repaired value is val against its copy value.
int adjust_weight(double *weights, int c, double val, double copy) {
  if (!weights) return 0;
  double &w = weights[c];
  // Weights climb 1, 10, 20, 22 and on by a tenth until they reach 50; from there a member whose
  // value changes falls back to 1. A weight of 0 stays 0.
  if (w < 50.0) {
    w *= w <= 1.0 ? 10.0 : w < 20.0 ? 2.0 : 1.1;
    return 1;
  }
  if (val != copy) {
    w = 1.0;
    return 1;
  }
  return 0;
}

}  // namespace

int heu_fp_set_repair(BnbContext *ctx, const double *prio, const double *target,
                      double *weights, int *, double *dwork) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows, nInt = ctx->ipdata.nIntCols;
  // dwork must hold 2 nInt values: the repaired target goes into the second half, and target
  // itself is not changed.
  double *copy = dwork + nInt;
  for (int k = 0; k < nInt; ++k) copy[k] = target[k];
  std::vector<int> visits(static_cast<size_t>(lp.nCols), 0), listed;
  std::vector<char> rowMark(static_cast<size_t>(m), 0);
  struct Cand {
    int code;
    double on;
  };
  std::vector<Cand> cand;
  for (int i = 0; i < m; ++i) {
    const int cls = fp_row_class(ctx, i);
    if ((cls != 3 && cls != 15) || !heu_fp_row_active(ctx, i)) continue;
    const double s = cls == 15 ? -1.0 : 1.0;
    rowMark[i] = 1;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int c = e.index, k = fp_int_index(ctx, c);
      if (k < 0 || fp_fixed(ctx, k)) continue;
      const double cp = s * e.value;
      const double on = cp >= 0.0 ? prio[c] : 1.0 - prio[c];
      // A visit count above 0 means the column is still undecided. It can become a candidate once,
      // with the sign from the first row that lists it.
      if (visits[c] == 0) {
        listed.push_back(c);
        if (on != 0.0) cand.push_back({cp >= 0.0 ? c + 1 : -(c + 1), on});
      }
      ++visits[c];
    }
  }
  // The strongest come first: with prio (0.7, 0.2, 0.4) in one class 3 row of positive
  // coefficients, the first column goes to 1, the others to 0, and their cleared visits make the
  // loop pass over them later.
  std::stable_sort(cand.begin(), cand.end(), [](const Cand &a, const Cand &b) { return a.on > b.on; });
  int changes = 0, adjusted = 0;
  for (const Cand &cd : cand) {
    const int c = std::abs(cd.code) - 1, k = fp_int_index(ctx, c);
    if (visits[c] == 0) continue;
    const double val = cd.code > 0 ? 1.0 : 0.0;
    if (copy[k] != val) {
      ++changes;
      adjusted += adjust_weight(weights, c, val, copy[k]);
    }
    copy[k] = val;
    prop_for_column(&lp, c, [&](int i, double a) {
      const int cls = fp_row_class(ctx, i);
      if (lp.rowSense[i] == BB_SENSE_N || (cls != 3 && cls != 15)) return;
      const double s = cls == 15 ? -1.0 : 1.0;
      const double cp = s * a;
      // The other members are switched off only in rows where c is on at its new value.
      if (!((cp > 0.0 && val == 1.0) || (cp < 0.0 && val == 0.0))) return;
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int q = e.index, kq = fp_int_index(ctx, q);
        if (q == c || kq < 0 || fp_fixed(ctx, kq) || visits[q] == 0) continue;
        const double vq = s * e.value > 0.0 ? 0.0 : 1.0;
        adjusted += adjust_weight(weights, q, vq, copy[kq]);
        if (copy[kq] != vq) ++changes;
        copy[kq] = vq;
        visits[q] = 0;
      }
    });
    visits[c] = 0;
  }
  // Weights below 50 grow even when no value moves, so adjusted alone would report work on an
  // unchanged copy. With null weights the result is 0 whatever happened to the copy.
  return changes > 0 ? adjusted : 0;
}

void heu_fp_zero_row_weights(BnbContext *ctx, int j, double *weights, const int *skip) {
  if (ctx->bnb_status == 3 || !weights) return;
  const BbLpData &lp = ctx->lpdata;
  // A skipped column clears the weights of the integer columns in its rows too; otherwise just the
  // continuous ones are cleared.
  const bool all = skip && skip[j];
  prop_for_column(&lp, j, [&](int i, double) {
    if (!heu_fp_row_active(ctx, i)) return;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if (e.index < 0) continue;
      if (all || fp_int_index(ctx, e.index) < 0) weights[e.index] = 0.0;
    }
  });
}

namespace {

// Whether every big-coefficient binary (a big-M switch) is integral at x to the tight
// tolerance of the search: slightly off 0 it already frees the columns it switches.
bool switches_integral(const BnbContext *ctx, const double *x) {
  const BbIpData &ip = ctx->ipdata;
  const std::vector<unsigned> &flags = ctx->lpdata.colFlags;
  // An int_tol of 1e-6 gives 1e-12, and one of 1e-4 is held at 1e-10. With a coefficient of 1e6, a
  // switch at 1e-7 would already free 0.1.
  const double tol = ctx->int_tol, exact = std::max(std::min(tol * tol, 1e-10), 1e-16);
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || static_cast<size_t>(j) >= flags.size() || !(flags[j] & BB_COLF_BIG_COEF)) continue;
    const double f = std::fabs(x[j] - std::floor(x[j]));
    if (std::min(f, 1.0 - f) > exact) return false;
  }
  return true;
}

}  // namespace

int heu_fp_offer(BnbContext *ctx, const double *x, double z, int code, int *stored) {
  *stored = 0;
  double primal = 0.0, integer = 0.0;
  int nerr = 0;
  // Only points that meet the rows, bounds and integrality reach the incumbent routine.
  const int v = bnb_solution_violations(ctx, x, &primal, &integer, &nerr);
  if (v < 0) return KXERR_NOT_ENOUGH_MEMORY;
  // A rejected point returns 0, the same as success, so callers have to look at *stored.
  if (v != 1 || nerr || primal > std::max(10.0 * ctx->feas_tol, 1e-6) ||
      integer > std::max(ctx->int_tol, 1e-6) || !switches_integral(ctx, x))
    return 0;
  // Acceptance is read from the incumbent itself: its value changes, or a first incumbent appears.
  // A replacement of equal value is reported as not stored.
  const double before = ctx->incumbent_obj;
  const int hadIncumbent = ctx->bnb_status == 3;
  int st = 0;
  (void)bnb_new_solution(ctx, x, z, -1, 1, 0, 0, -1.0, &st, code);
  *stored = ctx->incumbent_obj != before || (!hadIncumbent && ctx->bnb_status == 3);
  return st;
}
