// A starting basis for the implicit deterministic equivalent: each node takes the final
// statuses of the first scenario through it in the wait-and-see pass, and when too few
// rows end basic, one slack per node of the later stages is made basic.
#include <vector>

#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/event_tree_ops.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"

namespace {

// Marks a status not yet taken from a scenario. It is negative like the nonbasic statuses, so the
// repair must test for it first or it would pass for a nonbasic row.
constexpr int kUnset = -99;

// One repair pass over the stages T-1 .. 1: one nonbasic row per node made basic.
int repair_pass(StocData *s, int *rstat, int R, int *basic) {
  const StocStruct *st = &s->stoc;
  const EventTree *tree = &s->tree;
  // Starts at the last stage and leaves stage 0 alone; both loops stop as soon as the basis holds
  // R members.
  for (int t = st->nstages - 1; t >= 1 && *basic < R; --t) {
    const int nr = st->stage_nrows[t];
    int tryPos = -1;
    for (int k = tree->stage_node_beg[t]; k < tree->stage_node_beg[t + 1] && *basic < R; ++k) {
      int off = 0;
      const int rc = sp_node_row_offset(st, tree, k, &off);
      if (rc) return rc;
      int chosen = -1;
      // The row chosen in the previous node of the stage is tried first, so that sibling nodes
      // tend to get the same slack; a full search follows when it is already basic.
      if (tryPos >= 0 && tryPos < nr) {
        const int v = rstat[off + tryPos];
        if (v == kUnset) return KXERR_INTERNAL_ERROR;
        if (v < 0) chosen = tryPos;
      }
      for (int r = 0; chosen < 0 && r < nr; ++r) {
        const int v = rstat[off + r];
        if (v == kUnset) return KXERR_INTERNAL_ERROR;
        if (v < 0) chosen = r;
      }
      if (chosen < 0) {
        sp_log(s, 4, "\n***Warning: search for nonbasic slack failed in deteqi (stage: %d)\n", t);
        continue;
      }
      // Statuses of 0 and above count as basic, so a row changed here is not picked again in a
      // later pass.
      rstat[off + chosen] = 9;
      tryPos = chosen;
      ++*basic;
    }
  }
  return 0;
}

}  // namespace

int spc_deteq_basis(StocData *s) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  int restart = 0;
  // A nonzero restart setting skips the starting basis and counts as success.
  if (s->model && KXgetModelIntParameter(s->model, KX_IPARAM_SOLVER_RESTART, &restart) == 0 && restart != 0)
    return 0;
  KXmodel m = s->tree.deteqi_model;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  if (!s->basis_ws.data || !st->stage_col_beg || !st->stage_row_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
  int S = 0, Nc = 0, R = 0;
  int rc = sp_get_info(s, 2220, -1, &S);
  if (!rc) rc = sp_get_info(s, 2230, -1, &Nc);
  if (!rc) rc = sp_get_info(s, 2232, -1, &R);
  if (rc) return rc;
  const int n = st->ncols, mrows = st->nrows;
  // The wait-and-see array holds the column statuses of all S scenarios and then their row
  // statuses. With S = 2, n = 3 and mrows = 2 it needs 10 entries: the columns of scenario 1 begin
  // at 3 and its rows at 2 * 3 + 1 * 2 = 8.
  if (s->basis_ws.count < static_cast<long long>(S) * (n + mrows)) return KXERR_INFORMATION_NOT_AVAILABLE;
  const long long need = static_cast<long long>(Nc) + R;
  if (s->basis_deteq.count < need) {
    if (sp_grow(&s->basis_deteq.data, s->basis_deteq.count, need + 1)) return KXERR_NOT_ENOUGH_MEMORY;
    s->basis_deteq.count = static_cast<int>(need);
  }
  // Columns and rows share one buffer, the rows starting at Nc.
  int *cstat = s->basis_deteq.data, *rstat = cstat + Nc;
  for (long long k = 0; k < need; ++k) cstat[k] = kUnset;
  const int *ws = s->basis_ws.data;
  int basic = 0;
  for (int j = 0; j < S; ++j) {
    rc = sp_scenario_path(st, tree, j);
    if (rc) return rc;
    // The path is leaf first; the nodes are taken root first.
    std::vector<int> path(tree->path, tree->path + tree->path_len);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      const int q = *it;
      int t = 0, colOff = 0, rowOff = 0;
      rc = sp_node_stage(st, tree, q, &t);
      if (!rc) rc = sp_node_col_offset(st, tree, q, &colOff);
      if (!rc) rc = sp_node_row_offset(st, tree, q, &rowOff);
      if (rc) return rc;
      for (int c = 0; c < st->stage_ncols[t]; ++c) {
        int &v = cstat[colOff + c];
        // A status already set came from an earlier scenario through the same node and is kept, so
        // a shared node is also counted once.
        if (v != kUnset) continue;
        v = ws[static_cast<long long>(j) * n + st->stage_col_beg[t] + c];
        if (v >= 0) ++basic;
      }
      for (int r = 0; r < st->stage_nrows[t]; ++r) {
        int &v = rstat[rowOff + r];
        if (v != kUnset) continue;
        v = ws[static_cast<long long>(S) * n + static_cast<long long>(j) * mrows + st->stage_row_beg[t] + r];
        if (v >= 0) ++basic;
      }
    }
  }
  // One pass adds at most one row per node: 5 missing with 3 later nodes takes 3 and then 2. A
  // pass that adds nothing ends the loop, which would otherwise not finish.
  while (basic < R) {
    const int before = basic;
    rc = repair_pass(s, rstat, R, &basic);
    if (rc) return rc;
    if (basic == before) break;
  }
  if (KXloadBasis(m, cstat, rstat) == 0) sp_log(s, 2, "\nLoaded advanced basis (deteqi) ...\n");
  else sp_log(s, 2, "\nFailed to load advanced basis (deteqi) ...\n");
  // The return code depends on the count alone: too few or too many basic members are an error,
  // while a failed load is merely logged.
  return basic != R ? KXERR_INTERNAL_ERROR : 0;
}
