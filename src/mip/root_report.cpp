// Parts of the root set-up that stand on their own: the row-class statistics report,
// the objective step, the slack upper bounds and the branching priorities.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/root_marks.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/sep/knap_gcd.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

// The relay pointer is called without a test here, so callers must have checked pfLogRelay first,
// as bnb_print_row_stats does on entry.
void emit(BnbContext *ctx, const char *text) {
  KXmodel w = ctx->work_model;
  w->pfLogRelay(w, text, w->pvLogData);
}

}  // namespace

// Only prints what others have counted: class_statistics must have filled anConClassCount and
// classExtra, and the semicontinuous and big-M counts must be set, so bnb_root_setup calls it
// after those steps.
void bnb_print_row_stats(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (!w->pfLogRelay || ctx->print_level < 3 || !w->pMipSolution) return;
  const int *c = w->pMipSolution->anConClassCount;
  const int *x = ctx->root.classExtra;
  char buf[256];
  auto line = [&](const char *fmt, unsigned v) {
    std::snprintf(buf, sizeof buf, fmt, v);
    emit(ctx, buf);
  };
  emit(ctx, "\nConstraints stat:");
  line("\n Num constraints           :%u\n --------------------------:---",
       static_cast<unsigned>(ctx->lpdata.nRows));
  // The print order differs from the index order (5 and 6 come before 3 and 4), so an index here
  // must match the slot that class_statistics increments for that class.
  line("\n GUB constraints           :%u", c[0]);
  line("\n GLB constraints           :%u", c[1]);
  line("\n PLANTLOC constraints      :%u", c[2]);
  line("\n IKNAP constraints         :%u", c[5]);
  line("\n KNAP constraints          :%u", c[6]);
  line("\n DISAGG constraints        :%u", c[3]);
  line("\n SB  constraints           :%u", c[4]);
  line("\n GKNAP constraints         :%u", x[0]);
  line("\n GINVAR constraints        :%u", x[1]);
  line("\n MIXED  constraints        :%u", x[2]);
  line("\n CONT constraints          :%u", c[8]);
  line("\n NLP constraints           :%u\n", c[7]);
  const int sc = ctx->root.nSemicont, bm = ctx->root.nBigM;
  if (sc == 0 && bm == 0) return;
  emit(ctx, "\nVariables stat:");
  if (sc) line("\n Semicont vars             :%u\n", static_cast<unsigned>(sc));
  if (bm) line("\n bigM vars             :%u\n", static_cast<unsigned>(bm));
}

// Takes the step as a real-valued gcd of the costs of the non-fixed columns. This relies on those
// columns being integral at integer points, which is why bnb_root_setup calls it only once
// integral_objective is set. sign is -1 for maximization and turns costs into the minimizing
// sense.
void bnb_objective_step(BnbContext *ctx, double sign) {
  const BbLpData &lp = ctx->lpdata;
  const double *c = ctx->work_model->padC;
  const double zt = ctx->zero_tol;
  std::vector<double> mags;
  double constant = 0.0, vals[2] = {0.0, 0.0}, largest = 0.0, fixedShare = 0.0;
  int distinct = 0;
  bool twoOk = true;
  for (int j = 0; j < lp.nCols; ++j) {
    const double l = ctx->col_lb[j], u = ctx->col_ub[j], cj = c[j];
    // A fixed column only shifts the objective; its cost must not enter the gcd, where it could
    // make the step needlessly small.
    if (l == u) {
      constant += cj * l;
      fixedShare += cj * l;
      continue;
    }
    if (!(std::fabs(cj) > zt)) continue;
    mags.push_back(std::fabs(cj));
    largest = std::max(largest, std::fabs(cj));
    const double co = cj * sign;
    double v = co;
    if (co < 0.0) {
      if (u < 1e30) {
        // A column that gains by growing is measured down from its upper bound, so its step value
        // becomes positive. When minimizing, cost -3 on [0, 4] adds -12 to the constant and gives
        // v = 3, since -3x = -12 + 3(4 - x).
        constant += l > -1e30 ? cj * l + cj * (u - l) : cj * u;
        v = -co;
      } else {
        twoOk = false;
      }
    } else {
      if (l <= -1e30) twoOk = false;
      else constant += cj * l;
    }
    // distinct stops at 3, which stands for "more than two", so vals never needs a third slot.
    // Values within zero_tol of a stored one count as equal.
    if (distinct == 0 || (distinct == 1 && std::fabs(v - vals[0]) > zt)) {
      vals[distinct++] = v;
    } else if (distinct == 2 && std::fabs(v - vals[0]) > zt && std::fabs(v - vals[1]) > zt) {
      distinct = 3;
    }
  }
  if (distinct == 2 && twoOk) {
    ctx->objLatticeFlag = 1;
    ctx->objLatticeA = vals[0];
    ctx->objLatticeB = vals[1];
    ctx->objLatticeOffset = constant;
  } else {
    ctx->objLatticeFlag = 0;
    ctx->objLatticeA = ctx->objLatticeB = ctx->objLatticeOffset = 0.0;
  }
  double g = 0.0;
  if (mags.empty()) return;  // a constant objective: no step
  if (mags.size() == 1) {
    g = mags[0];
  } else if (distinct == 2) {
    g = knap_gcd_real(vals[0], vals[1], 1e-7);
  } else {
    // Scales very large costs down by a power of ten, at most 1e5, before the gcd with its
    // absolute tolerance. A largest cost of 5e9 gives d = 100, and the result is multiplied back
    // by d.
    double d = 1.0;
    while (largest > d * 1e8 && d < 1e5) d *= 10.0;
    double acc = mags[0] / d;
    for (size_t k = 1; k < mags.size(); ++k) acc = knap_gcd_real(acc, mags[k] / d, 1e-7);
    g = d * acc;
  }
  ctx->root.prevObjStep = ctx->obj_step;
  ctx->obj_step = std::max(g, 0.0);
  ctx->obj_step_base = fixedShare;
  const double t = std::max(ctx->int_tol, 0.001);
  // The demanded improvement stays a little under a full step to leave room for rounding: with t =
  // 0.001, a step of 5 gives 4.999 and a step of 1000 gives 999.
  ctx->obj_improve_min = g >= 100.0 ? std::max(g - t * g, 0.0) : std::max(g - t, 0.0);
}

void bnb_tighten_slack_bounds(BnbContext *ctx, const double *lower, const double *upper, int) {
  BbLpData &lp = ctx->lpdata;
  if (!ctx->row_slack_mark || lp.minResidual.empty()) return;
  const int n = lp.nCols;
  for (int i = 0; i < lp.nRows; ++i) {
    const int s = lp.rowSense[i];
    if (s != BB_SENSE_L && s != BB_SENSE_G) continue;
    // Rows flagged inexact get their activity recomputed first, because the counts and residuals
    // are read directly below.
    if (lp.rowFlags[i] & ROWF_INEXACT)
      prop_activity_row_recompute(ctx->work_model, &lp, lower, upper, ctx->row_rhs,
                                  ctx->ipdata.colToInt, ctx->ipdata.intLower,
                                  ctx->ipdata.intUpper, i);
    double cand = 1e30;
    const int T = lp.termCount[i];
    // The residual is used only if its count covers all terms of the row; otherwise cand stays at
    // 1e30 and, unless the row is tight, the old bound is kept.
    if (s == BB_SENSE_L && lp.minCount[i] == T) cand = lp.minResidual[i];
    if (s == BB_SENSE_G && lp.maxCount[i] == T) cand = -lp.maxResidual[i];
    // A slack marked integral is cut to an integer, with int_tol added first so that 6.9999999
    // becomes 7 at a tolerance of 1e-6, while 7.4 also becomes 7.
    if (cand < 1e8 && ctx->ipdata.colToInt[n + i] >= 0) cand = std::trunc(cand + ctx->int_tol);
    if (lp.rowFlags[i] & ROWF_TIGHT) cand = 0.0;
    if (cand < ctx->row_slack_mark[i] && cand < 1e8) ctx->row_slack_mark[i] = cand;
  }
}

// Works in place on prio: rule-based values first, then adjustments by column class and range, and
// last a shifted copy into col_priority. prioMode records the outcome: 0 for none, 1 for computed,
// 2 for the host's alone.
int bnb_root_priorities(BnbContext *ctx, int *prio) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols;
  const double *x = ctx->lp_solution_valid ? ctx->node_lp.x : nullptr;
  prop_branch_priorities_from_rows(&ctx->lpdata, &ctx->ipdata, ctx->col_lb, ctx->col_ub, w,
                                   ctx->lpdata.rowClass.data(), prio, const_cast<double *>(x));
  // Starting from 0 keeps pmin at or below zero, so pmin - 1 lies under every priority the rules
  // gave.
  int pmin = 0;
  for (int j = 0; j < n; ++j) pmin = std::min(pmin, prio[j]);
  const double *c = w->padC;
  bool changed = false;
  for (int j = 0; j < n; ++j) {
    const int cls = lp.colClass[j];
    const bool zeroCost = !(std::fabs(c[j]) > ctx->zero_tol);
    if (cls == 3 || cls == 4 || cls == 21 || cls == 22) {
      int row = -1, len = 0;
      prop_for_column(&lp, j, [&](int r, double) {
        ++len;
        row = r;
      });
      // row holds the last row visited, so it identifies the column's row only when len is 1; that
      // test must come first, as row is -1 for an empty column.
      if (len == 1 && zeroCost && lp.rowSense[row] != BB_SENSE_E && !(lp.rowFlags[row] & ROWF_TIGHT))
        prio[j] = std::min(prio[j], pmin - 1);
    } else if ((cls == 15 || cls == 14) && zeroCost) {
      prio[j] = std::min(pmin, -1);
    } else if (cls == 12 || cls == 13) {
      prio[j] = std::min(prio[j], -1);
    }
  }
  long long absSum = 0;
  int smallest = 0, nFlag8 = 0, bmin = 2147483647, gmax = -2147483647;
  bool haveBin = false, haveGen = false;
  for (int j = 0; j < n; ++j) {
    absSum += std::abs(prio[j]);
    smallest = j == 0 ? prio[j] : std::min(smallest, prio[j]);
    const int t = ip.colToInt[j];
    if (t < 0) continue;
    if (lp.colFlags[j] & COLF_COMPLEMENT) ++nFlag8;
    // Any range of width one counts, so [3, 4] is treated like [0, 1]. The 64-bit arithmetic keeps
    // the + 1 from overflowing.
    if (static_cast<long long>(ip.intUpper[t]) == static_cast<long long>(ip.intLower[t]) + 1) {
      bmin = std::min(bmin, prio[j]);
      haveBin = true;
    } else {
      gmax = std::max(gmax, prio[j]);
      haveGen = true;
    }
  }
  // When over half of the integer columns carry the flag, they all drop just below the lowest
  // priority among width-one columns.
  if (2 * nFlag8 > ip.nIntCols && haveBin) {
    for (int j = 0; j < n; ++j)
      if (ip.colToInt[j] >= 0 && (lp.colFlags[j] & COLF_COMPLEMENT)) prio[j] = bmin - 1;
    changed = true;
  }
  // Lifts width-one columns above the general integers: with bmin 2 and gmax 5 each gains 4, so
  // the lowest becomes 6. A negative bmin counts as 0, so columns pushed below zero do not enlarge
  // the shift.
  if (haveBin && haveGen && bmin <= gmax && ctx->branch_prio == 4) {
    bmin = std::max(bmin, 0);
    gmax = std::max(gmax, 0);
    for (int j = 0; j < n; ++j) {
      const int t = ip.colToInt[j];
      if (t >= 0 && static_cast<long long>(ip.intUpper[t]) == static_cast<long long>(ip.intLower[t]) + 1)
        prio[j] += 1 + gmax - bmin;
    }
    changed = true;
  }
  // Both blocks above may have changed prio, so the minimum and the absolute sum are taken afresh.
  smallest = 0;
  absSum = 0;
  for (int j = 0; j < n; ++j) {
    smallest = j == 0 ? prio[j] : std::min(smallest, prio[j]);
    absSum += std::abs(prio[j]);
  }
  mem_free(&ctx->col_priority);
  const int *host = w->panPriority;
  // With nothing but zeros computed, or under rule 2, the host's priorities are copied unchanged
  // if there are any.
  if ((!changed && absSum == 0) || ctx->branch_prio == 2) {
    if (host) {
      if (mem_malloc_ints(&ctx->col_priority, n, MEM_HERE) != 0) return 0;
      for (int j = 0; j < n; ++j) ctx->col_priority[j] = host[j];
      ctx->root.prioMode = 2;
    } else {
      ctx->root.prioMode = 0;
    }
    return 0;
  }
  if (mem_malloc_ints(&ctx->col_priority, n, MEM_HERE) != 0) return 0;
  // Shifts the values so that none is negative before the host's are added: -2, 0, 3 become 0, 2,
  // 5, and a host priority of 10 on the second makes it 12.
  for (int j = 0; j < n; ++j)
    ctx->col_priority[j] = prio[j] - (smallest < 0 ? smallest : 0) + (host ? host[j] : 0);
  ctx->root.prioMode = 1;
  return 0;
}
