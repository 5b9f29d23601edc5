// The probing engine: each candidate binary is fixed tentatively at 1 and at 0 (a
// short set row is probed member by member, each member at the value that makes its
// literal true, since one of them must hold), the fixing is propagated, and what the
// outcomes imply together becomes permanent: a value whose propagation fails is
// excluded, bounds every outcome agrees on hold at the node, rows left slack by a value
// give coefficient-strengthening records, forced binaries give conflict edges and the
// objective increase of a value raises the column's cost estimates.  Every tentative
// bound is undone from the saved integer bounds before the next probe.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/probe_engine.h"
#include "mip/prop/row_class.h"
#include "model/model.h"
#include "runtime/callback.h"

namespace {

// The driver tests this same bit as a literal 4u to leave out columns on a repeat pass, so the two
// values must stay equal.
constexpr unsigned kProbed = 4u;  // column flag: the engine reached the column

// kEarly is a failure in the first propagation or row check, kNothing a fixing that moved no other
// bound, kLate a failure in the later steps and kExcluded a side removed by the cost test. The
// callers take the last three as outcomes that reached the merge.
enum Ending { kEarly, kNothing, kLate, kExcluded, kFeasible };

void set_probed(BnbContext *ctx, int j) {
  std::vector<unsigned> &f = ctx->lpdata.colFlags;
  if (j < static_cast<int>(f.size())) f[j] |= kProbed;
}

// Tentative fixing of slot k (column j) at its upper (sigma 1) or lower bound.
void fix_tentative(BnbContext *ctx, int j, int k, int sigma) {
  BbIpData &ip = ctx->ipdata;
  if (sigma) {
    // The activity update receives both the old and the new bound, so it must run before the array
    // entry is overwritten. An already fixed column needs no update.
    if (ip.intLower[k] != ip.intUpper[k]) prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], ip.intUpper[k]);
    ip.intLower[k] = ip.intUpper[k];
  } else {
    if (ip.intLower[k] != ip.intUpper[k]) prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], ip.intLower[k]);
    ip.intUpper[k] = ip.intLower[k];
  }
}

// Column j's own integer bounds back from the saved arrays.
void restore_own(ProbeEngine &E, int j, int k) {
  BnbContext *ctx = E.ctx;
  BbIpData &ip = ctx->ipdata;
  // Only this column is handled; bounds moved by propagation go back through undo_probe. If the
  // probe excluded a value, the saved arrays may already hold the tighter bound, and then this
  // restore leaves the column fixed.
  if (ip.intLower[k] != E.savedLower[k]) prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], E.savedLower[k]);
  if (ip.intUpper[k] != E.savedUpper[k]) prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], E.savedUpper[k]);
  ip.intLower[k] = E.savedLower[k];
  ip.intUpper[k] = E.savedUpper[k];
}

bool undo_probe(ProbeEngine &E) {
  // Integer bounds are put back first, then the continuous activities when private arrays exist.
  // The second step runs even if the first was refused; the refusal is reported as false.
  const int rc = prop_apply_int_bounds(E.ctx, E.savedLower, E.savedUpper, E.queue, E.valueBuffer, 0);
  if (E.probeLower) prop_restore_cont_activities(E.ctx, E.probeLower, E.probeUpper);
  return !probe_refused(E, rc);
}

int time_limit_of(const BnbContext *ctx) { return ctx->has_time_limit; }

// Polls the dispatcher; false when the engine must stop.
bool poll(ProbeEngine &E) {
  BnbContext *ctx = E.ctx;
  // An error that is already set stops the engine without another dispatch. Otherwise a negative
  // answer becomes a user interrupt and a positive one a time limit, and -1 is passed when no
  // limit applies.
  if (*E.error) return false;
  const double limit = time_limit_of(ctx) ? ctx->time_limit : -1.0;
  const int a = env_callback_dispatch(ctx->work_model, ctx->start_stamp, limit, KX_LOC_MIP, 0);
  if (a < 0) *E.error = KXERR_USER_INTERRUPT;
  else if (a > 0) *E.error = KXERR_TIME_LIMIT_REACHED;
  return *E.error == 0;
}

// False for the classes whose rows slack_row_scan does not recompute merely because they look
// slack. Rows flagged inexact are recomputed whatever their class.
bool refresh_class(int c) {
  switch (c) {
    case 1: case 2: case 4: case 6: case 14: case 22: case 23: case 25: case 28: return false;
    default: return true;
  }
}

// Slack-row scan after a feasible probe of column c on side sigma: coefficient records
// for rows the probe leaves slack, or the exclusion of the side by the cost test.
// Returns true when the side was excluded.
bool slack_row_scan(ProbeEngine &E, int c, int sigma) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int m = lp.nRows;
  int *mark = E.rowMark;
  // Even with the scan left out the marks must be cleared, since the conflict step and the next
  // probe share this array.
  if (E.repeat && ctx->root.nGub == 0) {
    std::fill(mark, mark + m, 0);
    return false;
  }
  const double eps = E.slackTol;
  for (int i = 0; i < m; ++i) {
    const int flagged = mark[i];
    mark[i] = 0;
    const int cls = lp.rowClass[i];
    const int s = lp.rowSense[i];
    // Only marked, non-redundant inequality rows that are not tight go further. Once the record
    // list is full the remaining rows are passed over, and with them the cost test, while the loop
    // keeps clearing their marks.
    if (!E.records || (E.repeat && cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) ||
        (lp.rowFlags[i] & ROWF_TIGHT) || flagged == 0 || (s != BB_SENSE_L && s != BB_SENSE_G) ||
        cls == ROWCLASS_REDUNDANT || *E.nRecords >= E.recordCapacity)
      continue;
    auto slack = [&]() {
      return s == BB_SENSE_L ? lp.maxResidual[i] > eps && lp.maxCount[i] == lp.termCount[i] - 1
                             : lp.minResidual[i] < -eps && lp.minCount[i] == lp.termCount[i] - 1;
    };
    // An inexact row is always recomputed before its residual is used. A row without integral data
    // is recomputed only if it already looks slack, which is why the slack test is repeated
    // afterwards.
    if ((lp.rowFlags[i] & ROWF_INEXACT) || (!(lp.rowFlags[i] & ROWF_INTEGRAL) && refresh_class(cls) && slack()))
      prop_activity_row_recompute(ctx->work_model, &lp, E.actLower, E.actUpper, ctx->row_rhs, ip.colToInt,
                                  ip.intLower, ip.intUpper, i);
    if (!slack()) continue;
    const double d = s == BB_SENSE_L ? lp.maxResidual[i] : lp.minResidual[i];
    // With a gap of 4, a factor of 0.99 and a slack of 1e-5, a row dual of 5 gives 4.95, above
    // 4.00004, so the side is excluded. The remaining marks are cleared before the return, because
    // the loop will not reach them.
    if (E.costTest && ctx->row_dual_est &&
        std::fabs(static_cast<double>(ctx->row_dual_est[i])) * E.costFactor >
            E.gap + E.costSlack * std::max(1.0, E.gap)) {
      const int rc = prop_fix_probed_column(ctx, c, sigma, E.savedLower, E.savedUpper);
      E.count += 1;
      *E.changed = 1;
      std::fill(mark, mark + m, 0);
      (void)probe_refused(E, rc);
      return true;
    }
    // The change removes the slack on the probed side and leaves the other side as it was. For 3x
    // + 2y <= 4 with y binary, x = 0 leaves slack 2, so both changes are -2 and the row becomes x
    // + 2y <= 2; at x = 1 it still says 2y <= 1.
    const double da = sigma ? d : -d, db = sigma ? 0.0 : -d;
    if (da == 0.0) continue;
    const ChangeRecord rec{c, i, da, db};
    // The index is stored plus one, so 0 means that the row has no record. A row holds at most one
    // record: the first one stays, except in set-packing rows, where a later one may replace it.
    if (E.rowRecordIndex[i] == 0) {
      E.records[*E.nRecords] = rec;
      *E.nRecords += 1;
      E.rowRecordIndex[i] = *E.nRecords;
    } else if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) {
      const double sr = cls == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
      ChangeRecord &old = E.records[E.rowRecordIndex[i] - 1];
      auto litValue = [&](const ChangeRecord &r) {
        const double xv = E.x ? E.x[r.col] : 0.0;
        // A negative signed change refers to the complemented literal, so a column at 0.3 counts
        // as 0.7. The record whose literal is larger at the relaxation point wins, and without a
        // point every column counts as 0.
        return sr * r.dCoef < 0.0 ? 1.0 - xv : xv;
      };
      if (litValue(rec) > litValue(old)) old = rec;
    }
  }
  return false;
}

// Cost estimates of column c (slot k) from the probe's objective bound.
void cost_estimates(ProbeEngine &E, int c, int k, int sigma) {
  BnbContext *ctx = E.ctx;
  if (!(ctx->redcost_fix_cutoff > 0.0) || !ctx->root_redcost_valid || !ctx->root_redcost ||
      !ctx->up_score || !ctx->down_score)
    return;
  BbIpData &ip = ctx->ipdata;
  int nInf = 0;
  // The bound is computed from the root reduced costs with the probe's bounds in force, so this
  // must run before the probe is undone.
  const double z = prop_row_min_activity(ctx, ctx->root_redcost, ctx->root_redcost_obj, ip.intLower,
                                         ip.intUpper, E.actLower, E.actUpper, &nInf);
  const double delta = (z - ctx->root_lp_objective) * ctx->lpdata.objSign;
  // Increases that are tiny next to the root objective are ignored: with a root value of 999 the
  // increase must exceed 0.001.
  if (!(delta > (std::fabs(ctx->root_lp_objective) + 1.0) * 1e-6)) return;
  int p = -1;
  for (int t = 0; ctx->gen_int_a && t < ctx->watch_count; ++t)
    if (ctx->gen_int_a[t] == c) {
      p = t;
      break;
    }
  if (sigma) {
    // Estimates only grow in magnitude. Down scores are stored negated, so an increase of 2.5 is
    // kept as -2.5 and replaces only a value that is larger by more than 1e-5. For a watched
    // column the saved bound is noted too, unless it sits at the edge of the int range.
    if (delta > ctx->up_score[c] + 1e-5) {
      if (p >= 0 && E.savedLower[k] > -2147483646) ctx->gen_int_b[p] = E.savedLower[k];
      ctx->up_score[c] = static_cast<float>(delta);
    }
  } else if (-delta < ctx->down_score[c] - 1e-5) {
    if (p >= 0 && E.savedUpper[k] < 2147483645) ctx->gen_int_c[p] = E.savedUpper[k];
    ctx->down_score[c] = static_cast<float>(-delta);
  }
}

// The probe of one side of column c (slot k): sigma 1 raised to its upper bound, 0
// lowered to its lower bound (already done by the caller).  phase: -2 for a binary's
// side, else the set-row merge phase.  nLit literals listed at the fixing.
Ending probe_side(ProbeEngine &E, int c, int k, int sigma, int nLit, int phase) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const double ft = ctx->feas_tol, zt = ctx->zero_tol;
  // A negative result is a failure, 0 means that no other bound moved and a positive one that
  // something was tightened. The row check that follows also runs after 0, because the fixing
  // alone can already violate a row.
  const int r = prop_propagate_column(c, sigma ? 0 : 1, ctx, E.queue, E.probeLower, E.probeUpper, E.actLower,
                                      E.actUpper, E.lambda);
  bool late = false, early = r < 0;
  if (!early && prop_rows_pass(ctx, &lp, ft, zt, E.rowMark, E.actLower, E.actUpper) < 0) early = true;
  if (early) {
    const int rc = prop_fix_probed_column(ctx, c, sigma, E.savedLower, E.savedUpper);
    E.count += 1;
    *E.changed = 1;
    if (probe_refused(E, rc)) return kEarly;
    // With r equal to 0 only the column's own bounds differ from the saved ones, and after_probe
    // restores those, so the full undo is needed only when propagation moved something.
    if (r != 0) (void)undo_probe(E);
    return kEarly;
  }
  if (r == 0) return kNothing;
  int nImplied = 0;
  // t adds up the tightenings from here on. The root reduced-cost test always runs when its data
  // is valid, but the saved reduced costs and the second row check are tried only when t is
  // positive, since otherwise they would see little new.
  int t = prop_propagate_bounds(ctx, &nImplied, E.queue, E.queueLength, c, E.savedLower, E.savedUpper,
                                E.actLower, E.actUpper);
  late = t < 0;
  if (!late && E.probeLower) late = !prop_probe_cont_rounds(E, c, E.lambda, true, phase != -2, false, &t);
  if (!late && ctx->root_redcost_valid && ctx->root_redcost) {
    const int o = prop_objective_bound(ctx, ctx->root_redcost_obj, ctx->root_redcost, ip.intLower, ip.intUpper,
                                       E.actLower, E.actUpper);
    if (o < 0) late = true;
    else t += o;
  }
  if (!late && t > 0 && ctx->saved_redcost_valid && ctx->saved_redcost) {
    const int o = prop_objective_bound(ctx, ctx->saved_redcost_bound, ctx->saved_redcost, ip.intLower,
                                       ip.intUpper, E.actLower, E.actUpper);
    if (o < 0) late = true;
    else t += o;
  }
  if (!late && t > 0 && prop_rows_pass(ctx, &lp, ft, zt, E.rowMark, E.actLower, E.actUpper) < 0) late = true;
  Ending ending = kFeasible;
  if (late) {
    // The side is excluded for good and counted, but unlike an early failure it still passes
    // through the merge call and the undo below.
    const int rc = prop_fix_probed_column(ctx, c, sigma, E.savedLower, E.savedUpper);
    E.count += 1;
    *E.changed = 1;
    if (probe_refused(E, rc)) return kLate;
    ending = kLate;
  } else if (slack_row_scan(E, c, sigma)) {
    ending = kExcluded;
  } else {
    // slack_row_scan has zeroed the row marks, so they can now carry the codes for the conflict
    // search. The codes must be cleared again, because the next probe uses the same arrays.
    prop_mark_row_codes(ctx, E.rowMark, E.colMark, E.literals, c, nLit);
    (void)prop_add_probe_conflicts(ctx, c, E.colMark, E.rowMark);
    prop_clear_row_codes(ctx, E.rowMark, E.colMark, E.literals, c, nLit);
    cost_estimates(E, c, k, sigma);
  }
  if (*E.error) return ending;
  int rc;
  // The merge reads the bounds this probe produced, so it has to come before undo_probe wipes
  // them. A binary merges its two sides; a set row merges its members by phase.
  if (phase == -2)
    rc = prop_merge_probe_bounds_ib(ctx, &E.nSaved, E.mergeList, E.mergeSaved, E.probeLower, E.probeUpper,
                                    E.savedLower, E.savedUpper, &E.count, c, sigma, E.x);
  else
    rc = prop_merge_probe_bounds(ctx, &E.nSaved, E.mergeList, E.mergeSaved, E.probeLower, E.probeUpper,
                                 E.savedLower, E.savedUpper, &E.count, c, phase, E.x);
  if (probe_refused(E, rc)) return ending;
  // The number of merged bounds is charged to the work total that prop_probe_columns compares with
  // its budget.
  if (undo_probe(E)) E.work += E.nSaved;
  return ending;
}

// Lists the conflict-graph neighbours of literal lit; their number.
int list_literals(ProbeEngine &E, int lit) {
  int n = 0;
  // Each call writes to the shared literal array from the start, so a probe must finish with its
  // list before the next side is fixed. Without a conflict graph the list is empty.
  if (E.ctx->conflict_graph) cgraph_neighbours(E.ctx->conflict_graph, lit, &n, E.literals);
  return n;
}

// After-probe steps 1 to 3 for column c; false when the node is infeasible.
bool after_probe(ProbeEngine &E, int c, int k) {
  BnbContext *ctx = E.ctx;
  BbIpData &ip = ctx->ipdata;
  restore_own(E, c, k);
  // Bounds that are equal after the restore mean that the saved bounds themselves now fix the
  // column, so its consequences are made permanent. An open column has none to draw.
  if (ip.intLower[k] != ip.intUpper[k]) return true;
  if (ctx->prelevel_tree & 0x80u) {
    int n = 0;
    const int rc = prop_fix_implications(ctx, c, E.queue, -1, &n, ctx->col_lb, ctx->col_ub, E.savedLower,
                                         E.savedUpper, nullptr, nullptr);
    // A refusal returns true and not false, so that it is not taken for infeasibility; the callers
    // check *E.error next.
    if (probe_refused(E, rc)) return true;
    if (n < 0) return false;
    E.count += n;
  }
  if (ctx->prelevel_tree & 2u) {
    int err = 0;
    const int n = prop_fix_set_row_partners(c, ctx, E.queue, E.savedLower, E.savedUpper, &err);
    if (probe_refused(E, err)) return true;
    if (n < 0) return false;
    E.count += n;
  }
  return true;
}

// Implications of the binaries the last apply tightened; false when infeasible.
bool merge_list_implications(ProbeEngine &E) {
  BnbContext *ctx = E.ctx;
  const int n0 = E.nSaved, nCols = ctx->lpdata.nCols;
  int len = n0;
  // The list works as a queue: columns tightened by an implication are appended and get their own
  // turn. The length is capped at nCols, which bounds the loop and the writes.
  for (int p = 0; p < len && len <= nCols; ++p) {
    int n = 0, appended = 0;
    const int rc = prop_fix_implications(ctx, E.mergeList[p], E.queue, -1, &n, ctx->col_lb, ctx->col_ub,
                                         E.savedLower, E.savedUpper, &appended, E.mergeList + len);
    if (probe_refused(E, rc)) return true;
    if (n < 0) return false;
    E.count += n;
    len += std::max(0, std::min(appended, nCols - len));
  }
  // The set-row step covers only the n0 entries that came from the merge, not those appended
  // above.
  for (int p = 0; p < n0; ++p) {
    int err = 0;
    const int n = prop_fix_set_row_partners(E.mergeList[p], ctx, E.queue, E.savedLower, E.savedUpper, &err);
    if (probe_refused(E, err)) return true;
    if (n < 0) return false;
    E.count += n;
  }
  return true;
}

// Binary candidate j; false when the node is infeasible.
bool probe_binary(ProbeEngine &E, int j, int k, int *skips, int *limit, int nCandidates) {
  BnbContext *ctx = E.ctx;
  BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols;
  // Both sides of the binary share one merge list, so it is emptied once per candidate and not
  // once per side.
  E.nSaved = 0;
  int s = 0;
  if (E.setRowMarks && !(ctx->col_set_row && ctx->col_set_row[j] == 0))
    s = prop_set_row_signs(j, ctx, E.setRowMarks);
  const int cls = j < static_cast<int>(ctx->lpdata.colClass.size()) ? ctx->lpdata.colClass[j] : 0;
  // Without a relaxation point 0.5 stands in, so neither side is skipped for being at its bound.
  const double xj = E.x ? E.x[j] : 0.5;
  const bool skipUp = cls == COLCLASS_LOCK_DOWN || cls == COLCLASS_DUAL_DOWN || xj == 1.0 || (s & 2);
  const bool skipDown = cls == COLCLASS_LOCK_UP || cls == COLCLASS_DUAL_UP || xj == 0.0 || (s & 4);
  bool applied = false;
  for (int sigma = 1; sigma >= 0; --sigma) {
    if (sigma ? skipUp : skipDown) {
      // Every fourth skipped side extends the caller's loop by one candidate, so cheap skips do
      // not use up the limit. It never goes beyond the number of candidates.
      if (++*skips > 3) {
        *skips = 0;
        if (*limit < nCandidates) *limit += 1;
      }
      continue;
    }
    if (ip.intLower[k] == ip.intUpper[k]) break;  // fixed by the up side
    fix_tentative(ctx, j, k, sigma);
    const int nLit = list_literals(E, sigma ? j : j + n);
    const Ending e = probe_side(E, j, k, sigma, nLit, -2);
    // The down side comes last and completes the merge, so only then is the merge list ready for
    // the implication step.
    if (sigma == 0 && e != kEarly && e != kNothing) applied = true;
    if (*E.error) {
      restore_own(E, j, k);
      return true;
    }
    if (!after_probe(E, j, k)) return false;
    if (*E.error) return true;
  }
  if (applied && E.nSaved > 0 && (ctx->prelevel_tree & 0x80u)) return merge_list_implications(E);
  return true;
}

// Set-row candidate row i; false when the node is infeasible.
bool probe_set_row(ProbeEngine &E, int i) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  const double sr = lp.rowClass[i] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
  // A copy of the row, so the walk over its members does not depend on the matrix staying
  // unchanged while probes run.
  const std::vector<BbEntry> members = lp.rowMatrix[i];
  int m = 0;
  for (int t = 0; t < static_cast<int>(members.size()); ++t)
    if (ctx->col_lb[members[t].index] != ctx->col_ub[members[t].index]) m = t + 1;
  E.nSaved = 0;
  int merged = 0;
  for (int t = 0; t < m; ++t) {
    const int c = members[t].index;
    const double a = members[t].value;
    const int k = ip.colToInt[c];
    if (ctx->col_lb[c] == ctx->col_ub[c] || k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
    set_probed(ctx, c);
    // In a plain set-packing row a member with coefficient 1 is probed at 1 and one with -1 at 0;
    // the complemented class turns this round.
    const int sigma = sr * a > 0.0 ? 1 : 0;
    fix_tentative(ctx, c, k, sigma);
    const int nLit = list_literals(E, sigma ? c : c + n);
    // Phase 1 starts the merge, 0 continues it and -1 ends it. With three open members that all
    // reach the merge the phases are 1, 0 and -1; a member that ends early or implies nothing does
    // not advance the count.
    const int phase = merged == 0 ? 1 : merged < m - 1 ? 0 : -1;
    const Ending e = probe_side(E, c, k, sigma, nLit, phase);
    if (e != kEarly && e != kNothing) merged += 1;
    if (*E.error) {
      restore_own(E, c, k);
      return true;
    }
    if (!after_probe(E, c, k)) return false;
    if (*E.error) return true;
  }
  return true;
}

// Long open continuous columns: conflict edges from their variable-bound rows.
void long_column_prepass(ProbeEngine &E) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, nInt = ctx->ipdata.nIntCols;
  if (!ctx->conflict_graph) return;
  int cnt = 0;
  for (int j = 0; j < n; ++j) {
    if (ctx->ipdata.colToInt[j] >= 0 || ctx->col_lb[j] == ctx->col_ub[j] ||
        (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & kProbed)) || prop_col_length(&lp, j) <= 100)
      continue;
    // Counting goes on after the queue is full, so the size test below sees the true number and
    // rejects it.
    if (cnt < E.queueLength) E.queue[cnt] = j;
    ++cnt;
  }
  // The pass runs for at most 100 such columns, and only if they are no more than one percent of
  // all: three of them need at least 300 columns. The queue must also have nInt entries free
  // behind the list, which serve as scratch space.
  if (cnt < 1 || cnt > 100 || 100LL * cnt > n || nInt + cnt > E.queueLength) return;
  std::vector<double> area;
  try {
    area.assign(static_cast<size_t>(6) * nInt + 2, 0.0);
  } catch (const std::bad_alloc &) {
    return;
  }
  for (int p = 0; p < cnt; ++p) {
    const int y = E.queue[p];
    // One allocation is split into three parts that start at 0, 2 * nInt and 4 * nInt doubles. It
    // is reused for each column.
    double *A = area.data();
    (void)prop_vub_conflicts(ctx, y, E.queue + cnt, A, A + 2 * nInt, reinterpret_cast<ProbePair *>(A + 4 * nInt),
                             2 * nInt, E.literals);
    set_probed(ctx, y);
  }
}

// Short set rows replace their binaries in the candidate list.
void group_set_rows(ProbeEngine &E, int *limit, int *nCandidates, int *cand) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  const int *mask = ctx->col_set_row;
  if (!mask) return;
  std::vector<char> covered(static_cast<size_t>(lp.nCols), 0);
  bool any = false;
  for (int q = 0; q < *nCandidates; ++q) {
    const int j = cand[q];
    if (j < 0 || ctx->col_lb[j] != 0.0 || ctx->col_ub[j] != 1.0 || mask[j] == 0) continue;
    int found = -1;
    prop_for_column(&lp, j, [&](int i, double) {
      if (found >= 0 || i >= static_cast<int>(lp.rowMatrix.size())) return;
      if (lp.rowSense[i] != BB_SENSE_E && !(lp.rowFlags[i] & ROWF_TIGHT)) return;
      if (lp.rowClass[i] != ROWCLASS_SETPACK && lp.rowClass[i] != ROWCLASS_SETPACK_COMP) return;
      // A usable row must hold with equality, have at most five terms and contain another open
      // member besides j. The first such row in column j is taken.
      if (lp.termCount[i] > 5) return;
      for (const BbEntry &e : lp.rowMatrix[i])
        if (e.index != j && ctx->col_lb[e.index] != ctx->col_ub[e.index]) {
          found = i;
          return;
        }
    });
    if (found < 0) continue;
    for (const BbEntry &e : lp.rowMatrix[found])
      if (e.index != j && ctx->col_lb[e.index] != ctx->col_ub[e.index]) covered[e.index] = 1;
    // Rows are stored as negative numbers shifted by one, so row 0 becomes -1 and row 7 becomes -8
    // and neither can be confused with a column. The probing loop decodes them with the same
    // formula.
    cand[q] = -(found + 1);
    any = true;
  }
  if (!any) return;
  int len = 0;
  // Columns covered by a chosen row leave the list, including those that stood before it. The
  // order of the rest is kept, and the limit shrinks only if fewer entries remain.
  for (int q = 0; q < *nCandidates; ++q)
    if (cand[q] < 0 || !covered[cand[q]]) cand[len++] = cand[q];
  *limit = std::min(*limit, len);
  *nCandidates = len;
}

}  // namespace

bool prop_probe_cont_rounds(ProbeEngine &E, int c, int lengthLimit, bool smallStop, bool propagateMember,
                            bool alwaysFinal, int *t) {
  BnbContext *ctx = E.ctx;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  int rounds = 0;
  for (;;) {
    // Each round tightens the continuous bounds from the rows, then rounds them and, if asked,
    // propagates the result to the integer columns. Any failure returns false, and *t grows by the
    // tightenings found.
    int nChanged = 0;
    int rho = prop_cont_bound_pass(&lp, E.probeLower, E.probeUpper, ctx->row_rhs, 0, 0.0, 0.0, ip.colToInt,
                                   ip.intLower, ip.intUpper, 0, 0, ctx->feas_tol, ctx->zero_tol, nullptr,
                                   nullptr, lengthLimit, &nChanged);
    ++rounds;
    if (rho < 0) return false;
    if (rho > 0) {
      (void)prop_round_integral_bounds(ctx, E.probeLower, E.probeUpper, ctx->col_lb, ctx->col_ub, 0, nullptr);
      if (propagateMember) {
        int nImplied = 0;
        const int p = prop_propagate_bounds(ctx, &nImplied, E.queue, E.queueLength, c, E.savedLower,
                                            E.savedUpper, E.actLower, E.actUpper);
        if (p < 0) return false;
        rho += p;
      }
    }
    *t += std::max(rho, 0);
    // The rounds end when nothing moves, after four rounds or, with smallStop, when few bounds
    // changed. With 500 columns 40 changes stop the loop, while 60 let it go on.
    if (rho <= 0 || rounds >= 4 || (smallStop && nChanged < 100 && 10LL * nChanged <= n)) break;
  }
  // The closing propagation starts from no particular column, hence the -1. Unless forced, it is
  // worth running only after at least two rounds and some progress.
  if (alwaysFinal || (rounds >= 2 && *t > 0)) {
    int nImplied = 0;
    const int p = prop_propagate_bounds(ctx, &nImplied, E.queue, E.queueLength, -1, E.savedLower, E.savedUpper,
                                        E.actLower, E.actUpper);
    if (p < 0) return false;
    *t += p;
  }
  return true;
}

// Returns the number of tightenings, -1 when the node is infeasible and 0 with *error set after a
// failure. savedLower and savedUpper must hold the current integer bounds on entry, since every
// undo goes back to them.
int prop_probe_columns(BnbContext *ctx, int limit, int nCandidates, int *candidates, int *nRecords, int *rowMark,
                       int *rowRecordIndex, int *colMark, int *queue, int queueLength, int *literals,
                       ChangeRecord *records, int recordCapacity, double *probeLower, double *probeUpper,
                       int *savedLower, int *savedUpper, int *changed, int *mergeList, double *mergeSaved,
                       int repeat, int costTest, double gap, double costFactor, double costSlack,
                       double slackTol, int *setRowMarks, int *error, double *valueBuffer) {
  ProbeEngine E{};
  E.ctx = ctx;
  E.queue = queue;
  E.queueLength = queueLength;
  E.rowMark = rowMark;
  E.rowRecordIndex = rowRecordIndex;
  E.colMark = colMark;
  E.literals = literals;
  E.records = recordCapacity > 0 ? records : nullptr;
  E.nRecords = nRecords;
  E.recordCapacity = recordCapacity;
  E.probeLower = probeLower;
  E.probeUpper = probeUpper;
  // Only probeLower is tested, so the two private arrays must be given together or not at all.
  // Without them the activity bounds are the node's own.
  E.actLower = probeLower ? probeLower : ctx->col_lb;
  E.actUpper = probeLower ? probeUpper : ctx->col_ub;
  E.savedLower = savedLower;
  E.savedUpper = savedUpper;
  E.changed = changed;
  E.mergeList = mergeList;
  E.mergeSaved = mergeSaved;
  E.repeat = repeat;
  E.costTest = costTest;
  E.gap = gap;
  E.costFactor = costFactor;
  E.costSlack = costSlack;
  E.slackTol = slackTol;
  E.setRowMarks = setRowMarks;
  E.error = error;
  E.valueBuffer = valueBuffer;
  E.x = ctx->node_lp.x;
  *error = 0;
  const bool unlimited = (ctx->prelevel_tree & 0x400u) != 0;
  // This length limit keeps propagation away from long rows or columns; -1 lifts it. The same flag
  // also turns off the progress check and the work budget below.
  E.lambda = unlimited ? -1 : 100;
  BbIpData &ip = ctx->ipdata;
  long_column_prepass(E);
  group_set_rows(E, &limit, &nCandidates, candidates);
  const long long budget = 10LL * ctx->lpdata.nCols;
  int checkpoint = 0, countAtCheckpoint = 0, skips = 0;
  // limit is read afresh on each turn, because probe_binary may raise it through the pointer it
  // gets.
  for (int q = 0; q < limit; ++q) {
    const int e = candidates[q];
    if (e >= 0) set_probed(ctx, e);
    // Checkpoints lie 101 candidates apart, at 101, 202 and so on. If the count has not moved
    // since the last one, probing stops and keeps what it has.
    if (q > checkpoint + 100 && !unlimited) {
      if (E.count == countAtCheckpoint) return E.count;
      countAtCheckpoint = E.count;
      checkpoint = q;
    }
    bool feasible = true;
    if (e < 0) {
      if (q % 50 == 0 && !poll(E)) return 0;
      feasible = probe_set_row(E, -(e + 1));
    } else {
      const int k = ip.colToInt[e];
      // An earlier probe may have fixed this column after the list was built, so its bounds are
      // checked again here.
      if (k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
      if (ip.intLower[k] == 0 && ip.intUpper[k] == 1) {
        if (q % 50 == 0 && !poll(E)) return 0;
        feasible = probe_binary(E, e, k, &skips, &limit, nCandidates);
      } else {
        (void)prop_probe_general_int(E, e, k);
      }
    }
    if (*error) return 0;
    if (!feasible) return -1;
    if (!unlimited && budget <= E.work) return E.count;
  }
  return E.count;
}
