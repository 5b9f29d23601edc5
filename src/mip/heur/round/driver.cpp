// The rounding heuristic driver: a relaxation point of the branch and bound is copied,
// its fractional integer columns are rounded by the method their structure suits
// (choice groups, direction columns, class rules, row-guided rounding), the point is
// improved, tested against every row, bound and integrality and offered as an
// incumbent.  The per-block form runs the driver once per decomposition tree.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/mip_fix_point.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/solution_checks.h"

namespace {

// Length of a residual vector: the row evaluation of the working model writes one
// value per model row, which may exceed the record's rows.
int resid_len(const BnbContext *ctx) {
  const KXmodel w = ctx->work_model;
  // Without a working model the length falls back to the record's rows, so it is never below that
  // row count and the vector can be indexed by any record row.
  return std::max(rnd_nrows(ctx), w ? w->nCons : 0);
}

// Balancing rows: an equality row measured from one side, with its balancing column.
// first: whether the column is taken at its lower bound (else its upper bound).
template <typename F> void for_balancing_rows(const BnbContext *ctx, F f) {
  const int m = rnd_nrows(ctx);
  for (int i = 0; i < m; ++i) {
    const unsigned fl = rnd_row_flags(ctx, i);
    if (!(fl & 0x180u) || rnd_sense(ctx, i) != BB_SENSE_E) continue;
    for (const BbEntry &e : rnd_row(ctx, i)) {
      // The zero test matters later, because step 20 divides by this coefficient. The break below
      // stops at the first match, so f runs at most once per row.
      if (e.index < 0 || !(rnd_col_flags(ctx, e.index) & 0x80u) || e.value == 0.0) continue;
      // Raising a column by d lowers the residual by a*d. A row with flag 0x100 is to keep its
      // residual at or above zero, so the column must be able to absorb a positive rest: with a =
      // 2 it starts at its lower bound and rises, with a = -2 it starts at its upper bound and
      // falls. Flag 0x80 mirrors this.
      const bool first = ((fl & 0x100u) && e.value > 0.0) || ((fl & 0x80u) && e.value < 0.0);
      f(i, e.index, e.value, first);
      break;
    }
  }
}

// Every column within its bounds, integer columns within their integral bounds.
bool within_bounds(const BnbContext *ctx, const double *xw) {
  const double tol = ctx->feas_tol;
  for (int j = 0; j < rnd_ncols(ctx); ++j) {
    // The comparison is written as a negated conjunction so that a NaN value, for which both tests
    // are false, is rejected too.
    if (!(xw[j] >= rnd_lb(ctx, j) - tol && xw[j] <= rnd_ub(ctx, j) + tol)) return false;
    if (rnd_is_int(ctx, j) &&
        !(xw[j] >= rnd_int_lb(ctx, j) - tol && xw[j] <= rnd_int_ub(ctx, j) + tol))
      return false;
  }
  return true;
}

// Integrality test and snap of one integer column (every integer column is tested;
// negative values use the nearest integer floor(x + 0.5)).  False when not integral.
bool snap_integral(BnbContext *ctx, int j, double *xw, double *r) {
  // Stricter limit for columns carrying flag 0x800: the squared tolerance held between 1e-16 and
  // 1e-10. An int_tol of 1e-6 gives 1e-12, while 1e-4 would give 1e-8 and is capped at 1e-10.
  const double tight = std::max(1e-16, std::min(ctx->int_tol * ctx->int_tol, 1e-10));
  // Truncation alone would go wrong below zero: for -2.3, trunc(-1.8) is -1, whereas floor(-1.8)
  // gives the nearest integer -2.
  const double t = xw[j] >= 0.0 ? std::trunc(xw[j] + 0.5) : std::floor(xw[j] + 0.5);
  const double delta = std::fabs(t - xw[j]);
  const double e = std::min(delta, 1.0 - delta);
  if (delta == 0.5) return false;
  // Either the absolute or the relative test is enough. A value of 1000000.001 is off by 1e-3 but
  // only by about 1e-9 relative to its size, so a large value can pass on the second test alone.
  if (!(e <= ctx->int_tol || e / (std::fabs(xw[j]) + 1.0) <= ctx->rel_int_tol)) return false;
  const unsigned *ipf = ctx->ipdata.intColFlags;
  if (ipf && (ipf[j] & 0x800u) && e > tight) return false;
  if (delta == 0.0) return true;
  // The snap is tried on the rows first and written only once they have all been passed. The
  // column walk has no early exit, so this flag makes the remaining entries return at once.
  bool refused = false;
  const double d = xw[j] - t;
  rnd_for_col(ctx, j, [&](int i, double a) {
    const int s = rnd_sense(ctx, i);
    if (refused || s == BB_SENSE_N) return;
    const double n = r[i] + a * d;
    if ((s == 0 && std::fabs(n) > ctx->feas_tol) || (s == 1 && n < -ctx->feas_tol) ||
        (s == -1 && n > ctx->feas_tol))
      refused = true;
  });
  if (!refused && !(ctx->lpdata.objSense * (t - xw[j]) * rnd_cost(ctx, j) < ctx->zero_tol))
    refused = true;
  if (!refused) {
    // The residuals must take the same shift as the value, old minus new times the coefficient, or
    // the later row tests would judge a different point.
    rnd_for_col(ctx, j, [&](int i, double a) { r[i] += a * d; });
    xw[j] = t;
  }
  // A refused snap leaves the value within the integrality tolerances.
  return true;
}

// Counts that decide which steps run. They overlap: easy is a part of hard, group is a part of
// easy, and classes 6, 23 and 24 are counted in hard, c1415 and c62324 alike.
struct Census {
  int hard = 0, easy = 0, group = 0, c1415 = 0, c12 = 0, c1720 = 0, c62324 = 0;
};

bool easy_column(const BnbContext *ctx, int j, int cls) {
  const unsigned f = rnd_col_flags(ctx, j);
  if (f & 0x200002u) return true;
  const int len = rnd_col_len(ctx, j);
  if (len <= 2 || cls == 9 || (f & 0x800000u)) return true;
  const int inc = rnd_inc_safe(ctx, j), dec = rnd_dec_safe(ctx, j);
  // A longer column is easy when the two counts together cover its whole length and the smaller is
  // at most one. With five entries, 4 and 1 qualify; 3 and 2 do not, and neither do 3 and 1, which
  // leave an entry uncovered.
  return inc + dec == len && std::min(inc, dec) < 2;
}

// Runs the general route from step 11 on; false when the point is dropped.
struct Route {
  // The pointers are borrowed from the caller's work arrays. dwork is cut into the point xw (n
  // values), the residuals r (R values) and the scratch behind them, so a method that writes to
  // the start of dwork destroys the working point.
  BnbContext *ctx;
  const double *x;
  const double *resid;
  double obj;
  int nlist, ntail, nextra;
  const int *list;
  int *iwork;
  double *dwork;
  int niwork, ndwork;
  double *xw, *r;
  double v;
  int *repairMap;
  double *scratch;
  int scratchLen;
};

// Steps 13.3 and 17: the row-guided rounding of the hard list; false ends the driver.
bool by_rows(Route &R, int *hardCount) {
  BnbContext *ctx = R.ctx;
  int coneChanged = 0;
  const int res = rnd_round_by_rows(ctx, R.xw, R.r, &R.v, R.iwork, hardCount, R.niwork,
                                    R.repairMap, &coneChanged);
  if (res < 0) return false;
  // When a cone was changed, the running residuals no longer describe the point, so they are
  // rebuilt from it. A nonlinear objective is evaluated anew as well; a linear one keeps its
  // running value. The coarse 1e-5 limit drops hopeless points early, and the strict test comes in
  // step 24.
  if (coneChanged) {
    if (ctx->lpdata.nlpObjective || ctx->lpdata.nonlinearObjTerms > 0) {
      int err = 0;
      R.v = nlp_objective_value(ctx->work_model, R.xw, &err);
      if (err) return false;
    }
    int nErr = 0;
    prop_row_residuals(ctx, R.xw, R.r, &nErr, 0, 0);
    if (nErr) return false;
    if (mpre_max_row_violation(R.r, &ctx->lpdata, 0) > 1e-5) return false;
  }
  return true;
}

}  // namespace

// Leaving early with a plain return of result means that the point was dropped, not that an error
// occurred. The result itself is filled in by the special row passes or by the calls that offer
// the point, and *found is set separately from it.
int rnd_round_heuristic(BnbContext *ctx, const double *x, const double *resid, void *passArg,
                        double obj, int nlist, int ntail, int nextra, const int *list, int *found,
                        int *iwork, double *dwork, int niwork, int ndwork, int hardLimit, int tag) {
  // A positive tag is the source code of the offer (the feasibility pump passes its own).
  const int code = tag > 0 ? tag : 4;
  // 1.
  *found = 0;
  int result = 0;
  const KXmodel w = ctx->work_model;
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx), R = resid_len(ctx);
  if (!w || !w->padL || !w->padU || !ctx->ipdata.colToInt || !x) return 0;
  // Sets and semicontinuous columns that no rows express are conditions the rounding
  // does not see: it offers nothing for such a model.
  if (mip_model_has_sets(w) && !w->nSetsReformulated && !w->nSCReformulated) return 0;
  if (static_cast<int>(ctx->lpdata.rowMatrix.size()) < m || !rnd_ensure_marks(ctx)) return 0;
  const double eps = rnd_eps(ctx);
  // 2.
  if (ctx->bnb_status == 5 || ctx->bnb_status == 12) {
    // The two special statuses get their own pass first. If it finds nothing, the general route
    // below still runs and carries its result along.
    if (ctx->bnb_status == 5)
      result = rnd_set_row_pass(ctx, x, resid, passArg, obj, nlist, ntail, nextra, list, found,
                                iwork, dwork, niwork, ndwork, eps);
    else
      result = rnd_cover_row_pass(ctx, x, resid, obj, nlist, ntail, nextra, list, found, iwork,
                                  dwork, niwork, ndwork, eps);
    if (*found) return result;
  }
  // 3.
  if (ndwork < n + R || niwork < 2 * ctx->ipdata.nIntCols) return result;
  // The list holds the fractional columns first and the tail last: with nlist = 10 and ntail = 3
  // the head is positions 0 to 6.
  const int head = nlist - ntail;
  // 4.
  int setRows = 0, otherRows = 0;
  for (int i = 0; i < m; ++i) {
    const int rc = rnd_row_class(ctx, i);
    if (rc == 3 || rc == 15) ++setRows;
    else if (!(rnd_row_flags(ctx, i) & 0x2000u)) ++otherRows;
  }
  bool nonBinary = false, allMarked = true;
  for (int t = 0; t < nlist; ++t) {
    const int j = list[t];
    if (!rnd_in_block(ctx, j)) continue;
    if (rnd_lb(ctx, j) != 0.0 || rnd_ub(ctx, j) != 1.0) nonBinary = true;
    else allMarked = false;  // no probing marks are kept
  }
  // 5.
  if (ctx->root_set_mode && otherRows <= 10 && !nonBinary && allMarked &&
      ctx->lpdata.nCones == 0 && setRows < m) {
    // A nonzero return means that the group method has dealt with the point, and res is then the
    // final answer. Zero lets the general route go on.
    int res = 0;
    if (rnd_set_row_groups(ctx, x, resid, obj, nlist, ntail, nextra, list, found, iwork, dwork,
                           niwork, ndwork, eps, &res) != 0)
      return res;
  }
  // 6.
  (void)rnd_cone_row_map(ctx, x);
  // 7.
  Census c;
  for (int t = 0; t < head; ++t) {
    const int j = list[t];
    if (!rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    switch (cls) {
      // These direction classes get no counter, since steps 14 and 18 visit them unconditionally.
      case 3: case 21: case 4: case 22: break;
      case 14: case 15: ++c.c1415; break;
      case 12: ++c.c12; break;
      case 17: case 18: case 19: case 20: ++c.c1720; break;
      default:
        // The hard list grows from the front of iwork and stays there until step 13 has used it,
        // so nothing between may write to iwork.
        iwork[c.hard++] = j;
        if (easy_column(ctx, j, cls)) {
          ++c.easy;
          if (rnd_col_flags(ctx, j) & 0x800000u) ++c.group;
        }
        // These classes are tried twice: as hard columns in step 13 and again through the c1415
        // count in step 16. A nonzero c62324 also blocks the shortcut of step 10.
        if (cls == 6 || cls == 23 || cls == 24) {
          ++c.c1415;
          ++c.c62324;
        }
    }
  }
  // Step 15 receives the tail as well, so a class 12 column there must count, even when the head
  // has none.
  for (int t = head; t < nlist; ++t)
    if (rnd_in_block(ctx, list[t]) && rnd_col_class(ctx, list[t]) == 12) ++c.c12;
  // 8.
  Route Rt{ctx, x, resid, obj, nlist, ntail, nextra, list, iwork, dwork, niwork, ndwork,
           dwork, dwork + n, obj, nullptr, dwork + n + R, ndwork - n - R};
  // Room for m ints measured in doubles, rounded up: m = 5 takes 3 doubles, 24 bytes for the 20
  // needed. The map is made only if scratch is left over after it; otherwise repairMap stays null.
  const int half = (m + 1) / 2;
  if (Rt.scratchLen > half && ctx->repair_row_count > 0) {
    Rt.repairMap = reinterpret_cast<int *>(Rt.scratch);
    rnd_pick_repair_cols(ctx, x, Rt.repairMap);
    Rt.scratch += half;
    Rt.scratchLen -= half;
  }
  double *xw = Rt.xw, *r = Rt.r;
  bool skipToShift = false;
  // 9.
  // With cones the single-row rounding would need the cone rounding's consent, which
  // is not kept: it runs only without cones.
  if (m == 1 && c.hard > 0 && !(rnd_row_flags(ctx, 0) & 0x10u) && ctx->lpdata.nCones == 0) {
    std::copy(x, x + n, xw);
    if (rnd_single_row_round(ctx, x, xw, nlist, list, reinterpret_cast<RoundKeyEntry *>(Rt.scratch),
                             Rt.scratchLen) == 1) {
      prop_row_residuals(ctx, xw, r, nullptr, 0, 0);
      Rt.v = obj;
      // Steps 10 to 22 are passed over, but the point still has to get through the row, bound and
      // integrality tests of step 24.
      skipToShift = true;
    }
  }
  if (!skipToShift) {
    // 10.
    if (c.hard - c.easy > hardLimit && c.c62324 == 0) {
      // Too many hard columns for this route: with 40 hard, 10 of them easy, and a limit of 25,
      // the remaining 30 send the untouched relaxation point to the candidate method. The driver
      // ends here whether or not that succeeds.
      if (rnd_candidate_rounding(ctx, x, niwork, ndwork, iwork, dwork) != 0) *found = 1;
      return result;
    }
    // 11.
    std::copy(x, x + n, xw);
    Rt.v = obj;
    bool changed = false;
    const char *types = w->pachVarTypes;
    for (int j = 0; j < n; ++j) {
      if (types && types[j] == 'C') continue;
      if (!rnd_is_int(ctx, j) && !types) continue;
      const double lo = rnd_lb(ctx, j), up = rnd_ub(ctx, j);
      // Fixed columns are put exactly on their bound, so that a relaxation value a hair off it
      // does not survive into the rounding. The second branch does the same where only the
      // integral bounds coincide, say both 1 on a range from 0.4 to 1.6.
      if (lo == up) {
        if (xw[j] != lo) {
          xw[j] = lo;
          changed = true;
        }
      } else if (rnd_is_int(ctx, j) && rnd_int_lb(ctx, j) == rnd_int_ub(ctx, j) &&
                 xw[j] != rnd_int_lb(ctx, j)) {
        xw[j] = rnd_int_lb(ctx, j);
        changed = true;
      }
    }
    // The caller's residuals belong to x, so they can be reused only while xw is still an exact
    // copy of it.
    if (!resid || changed) prop_row_residuals(ctx, xw, r, nullptr, 0, 0);
    else std::copy(resid, resid + m, r);
    // 12.
    for_balancing_rows(ctx, [&](int i, int k, double a, bool first) {
      // The residual is restated as if the balancing column sat on its reference bound, which
      // shows the methods how much the column can absorb. With a = 2, value 3 and bound 0, a
      // residual of 0 becomes 6; step 20 divides 6 by 2 and gets the 3 back.
      r[i] += a * (xw[k] - (first ? rnd_lb(ctx, k) : rnd_ub(ctx, k)));
    });
    // 13.
    int hardCount = c.hard;
    if (hardCount > 0) {
      // The choice group method needs four ints per hard column plus one per row; with less room
      // it is left out and the row-guided rounding takes the whole list. It updates hardCount,
      // which is why the count is tested again below.
      if (c.group > 0 && niwork >= 4 * hardCount + m) {
        if (rnd_round_choice_groups(ctx, xw, r, &Rt.v, iwork, &hardCount, niwork) == 0)
          return result;
      }
      if (niwork < m + hardCount) return result;
      if (hardCount > 0 && !by_rows(Rt, &hardCount)) return result;
      if (hardCount > 0) {
        // Columns still open go to the candidate method, which starts from the partly rounded xw.
        // It is given dwork + n so that its work area does not overlap that point; the residuals
        // there may be overwritten because the driver returns next.
        if (rnd_candidate_rounding(ctx, xw, niwork, ndwork - n, iwork, dwork + n) != 0) *found = 1;
        return result;
      }
    }
    // 14.
    rnd_direction_safe_side(ctx, nlist, ntail, list, xw, r, &Rt.v);
    // 15.
    if (c.c12 > 0 &&
        rnd_round_class12(ctx, nlist, ntail, list, nextra, reinterpret_cast<RoundKeyEntry *>(iwork),
                          niwork / 2, xw, r, &Rt.v) == 0)
      return result;
    // 16.
    hardCount = 0;
    // iwork is free again after step 13 and now collects the columns that the class methods could
    // not settle. Both methods share this list and its count, and they get null when the array
    // could not hold nlist entries.
    int *hard = niwork >= nlist ? iwork : nullptr;
    if (c.c1415 > 0 && rnd_round_class14_15(ctx, nlist, ntail, list, xw, r, &Rt.v, ctx->feas_tol,
                                            Rt.repairMap, &hardCount, hard) == 0)
      return result;
    if (c.c1720 > 0 &&
        rnd_round_class17_20(ctx, nlist, ntail, list, xw, r, &Rt.v, ctx->feas_tol,
                             reinterpret_cast<RoundKeyEntry *>(Rt.scratch), Rt.scratchLen,
                             Rt.repairMap, &hardCount, hard) == 0)
      return result;
    // 17.
    if (hardCount > 0) {
      if (niwork < m + hardCount) return result;
      // Unlike step 13 there is no fallback here: a column left over after the row-guided rounding
      // ends the attempt.
      if (!by_rows(Rt, &hardCount) || hardCount > 0) return result;
    }
    // 18.
    if (rnd_direction_tail_cost(ctx, nlist, ntail, nextra, list, x, xw, r, &Rt.v, iwork, niwork) == 0)
      return result;
    // 19.
    rnd_push_to_bound(ctx, xw, r, &Rt.v, x);
    const double so = ctx->lpdata.objSign;
    // The flip repair is spent only on points near or better than the incumbent. With so = 1 and
    // an incumbent of 100, a value of 105 qualifies (94.5 is below 100) and 120 does not (108).
    if (c.c1720 > 0 && ctx->incumbent_obj * so > 0.9 * Rt.v * so)
      (void)rnd_flip_repair(ctx, xw, r, &Rt.v, ctx->feas_tol);
    (void)rnd_improve_objective(ctx, xw, r, &Rt.v, ctx->col_mark, iwork);
    // 20.
    bool outside = false;
    for_balancing_rows(ctx, [&](int i, int k, double a, bool first) {
      if (outside) return;
      const double t = r[i] / a;
      xw[k] = (first ? rnd_lb(ctx, k) : rnd_ub(ctx, k)) + t;
      if (xw[k] > rnd_ub(ctx, k) + ctx->feas_tol || xw[k] < rnd_lb(ctx, k) - ctx->feas_tol)
        outside = true;
      // The column has taken up the whole rest of its row, so nothing is left. This undoes the
      // restatement of step 12 and must come before any test of the true rows.
      r[i] = 0.0;
    });
    if (outside) return result;
    // 21.
    if (ctx->lpdata.nlpObjective || ctx->lpdata.nonlinearObjTerms > 0) {
      int err = 0;
      Rt.v = nlp_objective_value(w, xw, &err);
      if (err) return result;
    }
    if (!rnd_block_mode(ctx)) {
      // Outside block mode the point must be strictly better than an incumbent, while a value
      // equal to the cutoff still passes.
      if (ctx->bnb_status != 0 && ctx->incumbent_obj * so <= Rt.v * so) return result;
      if (ctx->use_cutoff && ctx->cutoff_value * so < Rt.v * so) return result;
    }
    // 22.  Every integer column is tested, whatever the sign of its bounds.
    const BbIpData &ip = ctx->ipdata;
    for (int k = 0; k < ip.nIntCols; ++k) {
      const int j = ip.intCols[k];
      if (j < 0 || j >= n || !rnd_in_block(ctx, j)) continue;
      // Only a value that is not integral ends the attempt; a snap refused for its rows or cost
      // leaves the column as it was.
      if (!snap_integral(ctx, j, xw, r)) return result;
    }
  }
  // 23.
  rnd_shift_moves(ctx, xw, &Rt.v, r, eps);
  // 24.
  if (!(mpre_max_row_violation(r, &ctx->lpdata, 0) < eps)) return result;
  // The residuals were updated move by move until here. They are rebuilt from xw so that summed
  // rounding errors cannot let a violated row pass.
  int nErr = 0;
  prop_row_residuals(ctx, xw, r, &nErr, 0, 0);
  if (nErr) return result;
  double rel = 0.0;
  if (!(mpre_row_violation_norms(w, r, &ctx->lpdata, &rel, 0) < eps)) return result;
  if (!within_bounds(ctx, xw)) return result;
  // The cones of the model hold as well.
  if (w->nCones > 0 && !(mpre_cone_distance_violation(w, xw) < eps)) return result;
  {
    // Integrality is tested again because the shift moves ran after step 22, and the single-row
    // route never went through that step.
    const BbIpData &ip = ctx->ipdata;
    for (int k = 0; k < ip.nIntCols; ++k) {
      const int j = ip.intCols[k];
      if (j < 0 || j >= n || !rnd_in_block(ctx, j)) continue;
      const double d = std::fabs(xw[j] - std::floor(xw[j] + 0.5));
      if (!(d <= ctx->int_tol || d / (std::fabs(xw[j]) + 1.0) <= ctx->rel_int_tol)) return result;
    }
  }
  // 25.
  if (rnd_block_mode(ctx)) {
    (void)bnb_store_incumbent(ctx, xw, 0.0, code, 1, &result, ctx->time_limit, 1);
    *found = 1;
    return result;
  }
  int err = 0;
  const double val = nlp_objective_value(w, xw, &err);
  if (err) return result;
  // Success is read from the tree itself: the offer counts as found only if the status or the
  // incumbent objective differs afterwards.
  const double before = ctx->incumbent_obj;
  const int hadIncumbent = ctx->bnb_status;
  (void)bnb_new_solution(ctx, xw, val, -1, 1, 0, 0, -1.0, &result, code);
  if (ctx->bnb_status != hadIncumbent || ctx->incumbent_obj != before) *found = 1;
  return result;
}

int rnd_round_blocks(BnbContext *ctx, const double *x, const double *resid, double obj, int nlist,
                     int ntail, int nextra, const int *list, int *found, int *iwork, double *dwork,
                     int niwork, int ndwork, int hardLimit, int tag) {
  *found = 0;
  // With fewer than two trees, or when the caller is already inside one, there is nothing to loop
  // over and the driver runs once.
  if (ctx->tree_count < 2 || ctx->cur_tree >= 0)
    return rnd_round_heuristic(ctx, x, resid, nullptr, obj, nlist, ntail, nextra, list, found,
                               iwork, dwork, niwork, ndwork, hardLimit, tag);
  const double best = ctx->incumbent_val;
  int result = 0;
  for (int b = 0; b < ctx->tree_count; ++b) {
    if (ctx->tree_type && ctx->tree_type[b] == 4) continue;
    // The selected tree is shared state that the driver reads while it runs. It must return to -1
    // on every way out of the loop, including the break, since the guard above takes any other
    // value to mean that a tree is already selected.
    ctx->cur_tree = b;
    int f = 0;
    result = rnd_round_heuristic(ctx, x, resid, nullptr, obj, nlist, ntail, nextra, list, &f,
                                 iwork, dwork, niwork, ndwork, hardLimit, tag);
    if (result != 0) break;
  }
  ctx->cur_tree = -1;
  *found = ctx->incumbent_val < best ? 1 : 0;
  return result;
}

// The callers' form: the fractional list, the residuals and the work arrays are made
// here from the point.
int rnd_round_heuristic(BnbContext *ctx, const double *x, double objective, int, int effort,
                        int *found, int code) {
  *found = 0;
  if (!ctx || !x || ctx->heu_level <= 0) return 0;
  const BbIpData &ip = ctx->ipdata;
  const KXmodel w = ctx->work_model;
  if (!w || !ip.colToInt || !ip.intCols) return 0;
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx), R = resid_len(ctx), ni = ip.nIntCols;
  std::vector<int> list, iw;
  std::vector<double> dw;
  try {
    list.assign(static_cast<size_t>(ni) + 1, 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int tail = 0, fixedFrac = 0;
  const int nlist = prop_int_infeas_count(&ip, x, list.data(), &tail, &fixedFrac, ctx->int_tol,
                                          ctx->rel_int_tol);
  if (nlist < 0) return 0;
  // Computed in 64 bits so that large models cannot overflow before the range test. With m = 100,
  // n = 200, nlist = 10 and ni = 50 this gives 524 ints, enough for the 4 * hard + m of step 13
  // and the 2 * ni of step 3.
  const long long niw = static_cast<long long>(m) + n + 6LL * nlist + 2LL * ni + 64;
  const long long ndw = 2LL * n + R + m + nlist + 64;
  if (niw > 0x7fffffffLL || ndw > 0x7fffffffLL) return 0;
  try {
    iw.assign(static_cast<size_t>(niw), 0);
    dw.assign(static_cast<size_t>(ndw), 0.0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  // No residuals are passed, so the driver computes its own, and the tail count serves for both
  // ntail and nextra.
  int res = rnd_round_blocks(ctx, x, nullptr, objective, nlist, tail, tail, list.data(), found,
                             iw.data(), dw.data(), static_cast<int>(niw), static_cast<int>(ndw),
                             effort, code);
  // The scratch marks are all zero between calls, whatever a method left.
  std::fill(ctx->col_mark, ctx->col_mark + ctx->mark_cols_cap, 0);
  std::fill(ctx->row_mark, ctx->row_mark + ctx->mark_rows_cap, 0);
  return res;
}
