// The implicit deterministic equivalent, node by node: node k of stage s owns one copy
// of stage s's columns and rows; its rows hold the entries of block (s, t) on the
// columns of its ancestor at stage t, and its costs are weighted by the probability of
// reaching k.  Scenarios that share a node share its columns, so no linking rows are
// needed.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_services.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

bool has_col_types(const StocStruct *st) {
  for (int t = 0; st->blocks && t < st->nstages; ++t)
    if (st->blocks[sp_block_index(t, t)].col_type) return true;
  return false;
}

// The node's columns and rows named after the working core's, with the node suffix.
void name_node(StocData *s, int stage, int node, int colOff, int rowOff, DeteqNames *names) {
  if (!names || !names->active()) return;
  const StocStruct *st = &s->stoc;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_ND%06d", node);
  for (int j = 0; j < st->stage_ncols[stage]; ++j) {
    std::string &n = names->cols[static_cast<size_t>(colOff + j)];
    if (n.empty()) n = spc_col_name(st->core, st->stage_col_beg[stage] + j) + suffix;
  }
  for (int i = 0; i < st->stage_nrows[stage]; ++i) {
    std::string &n = names->rows[static_cast<size_t>(rowOff + i)];
    if (n.empty()) n = spc_row_name(st->core, st->stage_row_beg[stage] + i) + suffix;
  }
}

void log_node(StocData *s, KXmodel m, int added, int node, int stage) {
  sp_log(s, 20, "\ndeteqi has %d cons, %d vars, %d (+%d) nonzs after node %d at stage %d,", s->deteq_count,
         m->nVars, m->nNonz, added, node, stage);
}

int first_node(StocData *s, int stage, const int *path, int len, int N, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  if (path[len - 1] != 0) return KXERR_INTERNAL_ERROR;
  KXenv env = nullptr;
  int rc = st->core ? KXgetModelEnv(st->core, &env) : KXERR_INTERNAL_ERROR;
  KXmodel m = rc ? nullptr : KXcreateModel(env, &rc);
  // A model that could not be made for lack of memory gives that error.
  if (!m) return rc ? rc : KXERR_INTERNAL_ERROR;
  tree->deteqi_model = m;
  spc_adopt_submodel(s, m);
  int nc = 0, nr = 0, colOff = 0, rowOff = 0;
  rc = sp_get_info(s, 2242, stage, &nc);
  if (!rc) rc = sp_get_info(s, 2243, stage, &nr);
  if (!rc) rc = sp_get_info(s, 2228, path[0], &colOff);
  if (!rc) rc = sp_get_info(s, 2229, path[0], &rowOff);
  if (!rc && len == 1) rc = spc_set_scenario(st, tree, path[0], nullptr);
  if (rc) return rc;
  const StageBlock &d = st->blocks[sp_block_index(stage, stage)];
  std::vector<int> starts(static_cast<size_t>(N) + 1, d.nnz);
  for (int j = 0; j <= d.ncols && j <= N; ++j) starts[static_cast<size_t>(j)] = d.col_beg ? d.col_beg[j] : 0;
  std::vector<double> cost(static_cast<size_t>(N) + 1, 0.0), rhs(static_cast<size_t>(nr) + 1, 0.0);
  std::vector<char> types(static_cast<size_t>(nr) + 1, '\0');
  for (int i = 0; i < nr; ++i) {
    rhs[static_cast<size_t>(i)] = d.rhs ? d.rhs[i] : 0.0;
    types[static_cast<size_t>(i)] = d.row_type ? d.row_type[i] : 'E';
  }
  // The root block's entries; one spare entry keeps the arrays valid without entries.
  std::vector<double> vals(d.val ? d.val : nullptr, d.val ? d.val + d.nnz : nullptr);
  std::vector<int> rows(d.ent_row ? d.ent_row : nullptr, d.ent_row ? d.ent_row + d.nnz : nullptr);
  vals.push_back(0.0);
  rows.push_back(0);
  int lpPrint = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &lpPrint);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  rc = KXloadLPData(m, nr, N, st->objsense, st->objconst, cost.data(), rhs.data(), types.data(), d.nnz,
                    starts.data(), nullptr, vals.data(), rows.data(), nullptr, nullptr);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, lpPrint);
  if (rc) return rc;
  s->deteq_count = nr;
  std::vector<int> cols(static_cast<size_t>(nc) + 1);
  std::iota(cols.begin(), cols.end(), colOff);
  // The root's costs count in full.  Events of the first stage split it into several
  // first-stage nodes, though, and the others are weighted by their probability as
  // later nodes; node 0 then takes its own probability as well, or the equivalent
  // would count its first-stage costs with weight 1 beside theirs.
  double rootProb = 1.0;
  if (tree->stage_node_beg && tree->stage_node_beg[1] - tree->stage_node_beg[0] > 1) {
    rc = sp_node_probability(st, tree, path[0], &rootProb);
    if (rc) return rc;
  }
  std::vector<double> c(static_cast<size_t>(nc) + 1, 0.0);
  for (int j = 0; j < nc; ++j) c[static_cast<size_t>(j)] = rootProb * (d.cost ? d.cost[j] : 0.0);
  if (nc > 0) {
    rc = KXmodifyObjective(m, nc, cols.data(), c.data());
    if (!rc && d.lb) rc = KXmodifyLowerBounds(m, nc, cols.data(), d.lb);
    if (!rc && d.ub) rc = KXmodifyUpperBounds(m, nc, cols.data(), d.ub);
    if (rc) return rc;
  }
  if (has_col_types(st)) {
    std::vector<char> vt(static_cast<size_t>(N) + 1, 'C');
    vt[static_cast<size_t>(N)] = '\0';
    for (int j = 0; j < nc && d.col_type; ++j) vt[static_cast<size_t>(colOff + j)] = d.col_type[j];
    rc = KXloadVarType(m, vt.data());
    if (rc) return rc;
  }
  name_node(s, stage, path[0], colOff, rowOff, names);
  log_node(s, m, d.nnz, path[0], stage);
  return 0;
}

int later_node(StocData *s, int stage, const int *path, int len, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  KXmodel m = tree->deteqi_model;
  int nr = 0;
  int rc = sp_get_info(s, 2243, stage, &nr);
  if (rc) return rc;
  std::vector<int> trow, tcol;
  std::vector<double> tval;
  const StageBlock &d = st->blocks[sp_block_index(stage, stage)];
  const int nc = d.ncols;
  std::vector<double> cost(static_cast<size_t>(nc) + 1), lb(static_cast<size_t>(nc) + 1),
      ub(static_cast<size_t>(nc) + 1);
  std::vector<char> ctype(static_cast<size_t>(nc) + 1, 'C');
  int ownColOff = 0, ownRowOff = 0;
  for (int i = 0; i < len; ++i) {
    const int q = path[i], t = stage - i;
    if (t < 0) return KXERR_INTERNAL_ERROR;
    int colOff = 0, rowOff = 0;
    double p = 1.0;
    rc = sp_get_info(s, 2228, q, &colOff);
    if (!rc) rc = sp_get_info(s, 2229, q, &rowOff);
    if (!rc) rc = sp_set_node_outcomes(st, tree, q, &p);
    if (rc) return rc;
    const StageBlock &b = st->blocks[sp_block_index(stage, t)];
    for (int e = 0; e < b.nnz; ++e) {
      trow.push_back(b.ent_row[e]);
      tcol.push_back(colOff + b.ent_col[e]);
      tval.push_back(b.val[e]);
    }
    if (i == 0) {
      ownColOff = colOff;
      ownRowOff = rowOff;
      for (int j = 0; j < nc; ++j) {
        cost[static_cast<size_t>(j)] = p * (d.cost ? d.cost[j] : 0.0);
        lb[static_cast<size_t>(j)] = d.lb ? d.lb[j] : 0.0;
        ub[static_cast<size_t>(j)] = d.ub ? d.ub[j] : 1e30;
        if (d.col_type) ctype[static_cast<size_t>(j)] = d.col_type[j];
      }
    }
  }
  // The node's scenario values are applied now: no scenario is current as a whole.
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  const size_t ne = trow.size();
  std::vector<size_t> order(ne);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return trow[a] < trow[b]; });
  std::vector<int> starts(static_cast<size_t>(nr) + 1, 0), cols(ne + 1);
  std::vector<double> vals(ne + 1);
  for (size_t k = 0; k < ne; ++k) {
    const int r = trow[order[k]];
    if (r < 0 || r >= nr) return KXERR_INTERNAL_ERROR;
    ++starts[static_cast<size_t>(r) + 1];
    cols[k] = tcol[order[k]];
    vals[k] = tval[order[k]];
  }
  for (int r = 0; r < nr; ++r) starts[static_cast<size_t>(r) + 1] += starts[static_cast<size_t>(r)];
  std::vector<char> rtype(static_cast<size_t>(nr) + 1, '\0');
  std::vector<double> rhs(static_cast<size_t>(nr) + 1, 0.0);
  for (int r = 0; r < nr; ++r) {
    rtype[static_cast<size_t>(r)] = d.row_type ? d.row_type[r] : 'E';
    rhs[static_cast<size_t>(r)] = d.rhs ? d.rhs[r] : 0.0;
  }
  if (nc > 0) {
    std::vector<int> idx(static_cast<size_t>(nc));
    std::iota(idx.begin(), idx.end(), ownColOff);
    rc = KXmodifyObjective(m, nc, idx.data(), cost.data());
    if (!rc) rc = KXmodifyLowerBounds(m, nc, idx.data(), lb.data());
    if (!rc) rc = KXmodifyUpperBounds(m, nc, idx.data(), ub.data());
    if (!rc && m->pachVarTypes) rc = KXmodifyVariableType(m, nc, idx.data(), ctype.data());
    if (rc) return rc;
  }
  if (nr > 0) {
    rc = KXaddConstraints(m, nr, rtype.data(), nullptr, starts.data(), vals.data(), cols.data(), rhs.data());
    if (rc) return rc;
  }
  s->deteq_count += nr;
  name_node(s, stage, path[0], ownColOff, ownRowOff, names);
  log_node(s, m, static_cast<int>(ne), path[0], stage);
  return 0;
}

}  // namespace

int spc_build_deteqi(StocData *s, int stage, const int *path, int len, DeteqNames *names) {
  if (!s || !path || len < 1) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  if (!st->blocks || !st->stage_col_beg || !st->stage_row_beg || stage < 0 || stage >= st->nstages)
    return KXERR_INTERNAL_ERROR;
  int R = 0, N = 0;
  int rc = sp_get_info(s, 2232, -1, &R);
  if (!rc) rc = sp_get_info(s, 2230, -1, &N);
  if (rc) return rc;
  if (names && s->opt.namedata_level > 2) names->size_to(R, N);
  rc = s->tree.deteqi_model ? later_node(s, stage, path, len, names) : first_node(s, stage, path, len, N, names);
  if (rc) return rc;
  return spc_build_poll(s, s->tree.deteqi_model, KX_LOC_SP_BUILD);
}
