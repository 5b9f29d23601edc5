// The solution of one scenario: read from the chance-constrained, implicit or explicit
// equivalent, from the node arrays of a decomposition, or from the wait-and-see
// values, whichever exists first, and reported in the model's own order.  The
// objective is computed from the scenario's primal values with its own costs.
#include <algorithm>
#include <vector>

#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "runtime/guard.h"
#include "stoch/element_locate.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_services.h"
#include "stoch/scenario_solution.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_query.h"
#include "stoch/wait_see.h"
#include "model/model_life.h"

namespace {

// Tells whether stage order differs from the model's order. Both order arrays must exist besides
// the flag; otherwise put_cols and put_rows copy position by position.
bool permuted(const StocStruct *st) { return (st->sflags & SP_SF_ORDERED) && st->row_order && st->col_order; }

// Stage-ordered column values into the model's order.
void put_cols(const StocStruct *st, const std::vector<double> &v, double *out) {
  // Scatters rather than gathers: col_order[p] is the destination. With col_order {2, 0, 1}, v[0]
  // lands in out[2], v[1] in out[0] and v[2] in out[1]. v may be longer than ncols, as the callers
  // allocate one spare element.
  for (int p = 0; p < st->ncols; ++p) out[permuted(st) ? st->col_order[p] : p] = v[static_cast<size_t>(p)];
}

// The same scatter for rows, through row_order.
void put_rows(const StocStruct *st, const std::vector<double> &v, double *out) {
  for (int p = 0; p < st->nrows; ++p) out[permuted(st) ? st->row_order[p] : p] = v[static_cast<size_t>(p)];
}

// Copies, node by node along the path (root first), the per-stage block of each node
// from src at the node's offset into consecutive positions of out.
int walk_path(StocData *s, int j, const double *src, bool rows, std::vector<double> *out) {
  // src holds one block per tree node, so scenarios that share a node share its values. With
  // stage_ncols {2, 3}, the root at offset 0 and the second node at offset 5, out[0..1] comes from
  // src[0..1] and out[2..4] from src[5..7]. Taking the root first is what makes the result
  // stage-ordered.
  const StocStruct *st = &s->stoc;
  std::vector<int> nodes;
  int rc = sp_path_root_first(s, j, &nodes);
  if (rc) return rc;
  const int *per = rows ? st->stage_nrows : st->stage_ncols;
  if (!per) return KXERR_INFORMATION_NOT_AVAILABLE;
  size_t pos = 0;
  for (int q : nodes) {
    int t = 0, off = 0;
    rc = sp_node_stage(st, &s->tree, q, &t);
    if (!rc) rc = rows ? sp_node_row_offset(st, &s->tree, q, &off) : sp_node_col_offset(st, &s->tree, q, &off);
    if (rc) return rc;
    // A null src stands for "no values" and writes zeros. The bound on pos keeps a path from
    // writing past the end of out.
    for (int k = 0; k < per[t] && pos < out->size(); ++k, ++pos) (*out)[pos] = src ? src[off + k] : 0.0;
  }
  return 0;
}

// The slacks of a kept equivalent: of its MIP solution (computed once and cached under
// the given flag), else its continuous slacks; empty when it has neither.
int kept_slacks(StocData *s, KXmodel m, int flag, std::vector<double> *out) {
  out->clear();
  const int rows = m->nCons;
  if (m->pMipSolution) {
    // One buffer serves both the explicit (0x04) and the implicit (0x08) equivalent; the flags in
    // s->flags tell whose slacks it holds. It is refilled when the wanted flag is off or the
    // buffer is too short.
    SpWork<double> &buf = s->deteq_dmap;
    if (!(s->flags & flag) || buf.count < rows) {
      const MipSolution *ms = m->pMipSolution;
      if (ms->padX && ms->nXLen >= m->nVars) {
        std::vector<double> x(ms->padX, ms->padX + m->nVars);
        x.push_back(0.0);
        if (buf.count < rows) {
          mem_free(&buf.data);
          // The count drops to zero before the allocation, so a failure does not leave the old
          // size beside a freed buffer.
          buf.count = 0;
          if (sp_calloc(&buf.data, rows + 1)) return KXERR_NOT_ENOUGH_MEMORY;
          buf.count = rows;
        }
        // Rows whose value cannot be computed keep what the evaluation left.
        (void)KXcalcConFunc(m, -1, x.data(), buf.data);
        // Both flags are cleared before one is set, since the refill has overwritten what the
        // other equivalent had cached.
        s->flags &= ~(0x04 | 0x08);
        s->flags |= flag;
      }
    }
    // The flag can still be off here, when the MIP solution has no complete x; the continuous
    // slacks below are tried then.
    if (s->flags & flag) {
      out->assign(buf.data, buf.data + rows);
      return 0;
    }
  }
  if (m->pSolution) {
    // The extra element keeps data() non-null for a model without rows and is trimmed off after
    // the call. A failed call gives an empty vector, which sp_scen_slacks reports as zeros, not as
    // an error.
    out->assign(static_cast<size_t>(rows) + 1, 0.0);
    if (KXgetSlacks(m, out->data()) != 0) out->clear();
    else out->resize(static_cast<size_t>(rows));
  }
  return 0;
}

// A continuous-solution vector of a kept model (duals, reduced costs); empty without.
void kept_vector(KXmodel m, bool duals, std::vector<double> *out) {
  out->clear();
  if (!m->pSolution) return;
  const int n = duals ? m->nCons : m->nVars;
  out->assign(static_cast<size_t>(n) + 1, 0.0);
  const int rc = duals ? KXgetDualSolution(m, out->data()) : KXgetReducedCosts(m, out->data());
  // Empty means "not available", and scen_vector decides whether that is an error or a vector of
  // zeros.
  if (rc) out->clear();
  else out->resize(static_cast<size_t>(n));
}

// The objective of scenario j at the stage-ordered point xs, with its applied values.
int scenario_objective(StocData *s, const std::vector<double> &xs, const std::vector<double> &xh, double *obj) {
  // Scenario j must already be applied, because the costs are read from the blocks or the
  // instruction code as they stand. xs is in stage order for the matrix sum; xh is in the model's
  // order for the instruction evaluation.
  StocStruct *st = &s->stoc;
  if (!(st->sflags & SP_SF_ILIST)) {
    double sum = st->objconst;
    if (st->stage_col_beg && st->blocks) {
      for (int t = 0; t < st->nstages; ++t) {
        const StageBlock &d = st->blocks[sp_block_index(t, t)];
        // xs is indexed over the whole core, the block's cost within its stage. With stage_col_beg
        // {0, 2, 5}, column 3 belongs to stage 1 and takes cost[1]. A block without a cost array
        // adds nothing.
        for (int i = st->stage_col_beg[t]; i < st->stage_col_beg[t + 1]; ++i)
          sum += xs[static_cast<size_t>(i)] * (d.cost ? d.cost[i - st->stage_col_beg[t]] : 0.0);
      }
    } else if (st->col_stage && st->core && st->core->padC) {
      for (int i = 0; i < st->ncols; ++i) sum += xs[static_cast<size_t>(i)] * st->core->padC[i];
    } else {
      sum = 0.0;
    }
    *obj = sum;
    return 0;
  }
  // Instruction-list core: the objective program of the working core with every
  // parameter at its current value, evaluated and then given its parameters back.
  int one = -1;
  int rc = spc_pool_index(st, 1.0, &one);
  if (rc) return rc;
  st->icode[st->icode_len - 2] = one;
  const SparTable *t = st->spar_table;
  if (!t) return KXERR_INTERNAL_ERROR;
  KXmodel core = st->core;
  CodeBlock *ob = core && core->pInstructList ? core->pInstructList->pObjectives : nullptr;
  if (!ob || !ob->paiCode || ob->nFuncs < 1) return KXERR_INTERNAL_ERROR;
  const int lo = ob->paiBegin[0], hi = ob->paiEnd[0];
  // Turns a position in st->icode into one in the core's objective code. If the first program
  // starts at 40 there and the objective at 0 here, shift is -40 and occurrence 45 becomes 5.
  const int shift = lo - (st->nprogs > 0 ? st->iprog_a[0] : 0);
  // Pairs of patched operand position and parameter index, enough to undo each patch.
  std::vector<std::pair<int, int>> restore;
  for (int i = 0; i < t->count && !rc; ++i) {
    const SparEntry &e = t->entries[i];
    // Any one occurrence is enough to read the parameter's current value, so a row occurrence is
    // taken if there is one, else one in the objective. A parameter with neither is an error.
    const int first = e.nrow_occ ? e.row_occ[0] : e.nobj_occ ? e.obj_occ[0] : -1;
    if (first < 0) {
      rc = KXERR_INTERNAL_ERROR;
      break;
    }
    // The value is read through the applied code and then looked up again by value, which yields
    // the index to push.
    const int index = spc_pool_find(st, st->pool[st->icode[first]]);
    for (int o = 0; o < e.nobj_occ; ++o) {
      const int q = e.obj_occ[o] + shift;
      // An occurrence is patched only if both its opcode at q - 1 and its operand at q lie inside
      // the objective's code [lo, hi).
      if (q - 1 < lo || q >= hi || index < 0) continue;
      // The opcode and its operand change together: "push parameter i" becomes "push pool number
      // index".
      ob->paiCode[q - 1] = EP_PUSH_NUM;
      ob->paiCode[q] = index;
      restore.emplace_back(q, i);
    }
  }
  double value = 0.0;
  if (!rc) rc = KXexecuteInstruct(core, 1, 0, 0, 0, 0, 0, xh.data(), nullptr, nullptr, &value, nullptr, nullptr, nullptr);
  // Runs after a failed loop or evaluation too, because the patches were made in the working core
  // itself, which later calls use again.
  for (const auto &r : restore) {
    ob->paiCode[r.first - 1] = EP_PUSH_SPAR;
    ob->paiCode[r.first] = r.second;
  }
  // Return code 11 from the evaluation counts as success, and its value is kept.
  if (rc == 11) rc = 0;
  if (!rc) *obj = value;
  return rc;
}

}  // namespace

int sp_solution_check(StocData *s, int j) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  // The tree must be known to be built before the scenarios are counted from it.
  if (!(s->flags & SP_F_TREE_BUILT)) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int S = sp_scenario_count(&s->stoc, &s->tree);
  return j < 0 || j >= S ? KXERR_INDEX_OUT_OF_RANGE : 0;
}

int sp_path_root_first(StocData *s, int j, std::vector<int> *nodes) {
  const int rc = sp_scenario_path(&s->stoc, &s->tree, j);
  if (rc) return rc;
  // sp_scenario_path leaves the path leaf first in the shared tree. Only the copy is reversed,
  // because spc_set_scenario takes the scenario's probability from the first node of tree.path.
  nodes->assign(s->tree.path, s->tree.path + s->tree.path_len);
  std::reverse(nodes->begin(), nodes->end());
  return 0;
}

int sp_kept_primal(KXmodel m, std::vector<double> *x, double *obj) {
  const int n = m->nVars;
  // One element more than the model has variables, so callers must not take x->size() as the
  // variable count.
  x->assign(static_cast<size_t>(n) + 1, 0.0);
  int rc = KXERR_INFORMATION_NOT_AVAILABLE;
  int item = 0;
  if (m->pGopSolution) {
    const GopSolution *g = m->pGopSolution;
    // A global solution without a complete x ends the search; the MIP and continuous solutions are
    // not tried instead.
    if (!g->padX || g->nXLen < n) return KXERR_INFORMATION_NOT_AVAILABLE;
    std::copy(g->padX, g->padX + n, x->begin());
    rc = 0;
    item = KX_DINFO_GOP_OBJ;
  } else if (m->pMipSolution) {
    rc = KXgetMIPPrimalSolution(m, x->data());
    item = KX_DINFO_MIP_OBJ;
  } else if (m->pSolution) {
    rc = KXgetPrimalSolution(m, x->data());
    item = KX_DINFO_POBJ;
  }
  if (rc) return KXERR_INFORMATION_NOT_AVAILABLE;
  // A missing objective value does not fail the call: the primal values are still good and obj
  // becomes 0.0.
  if (obj && KXgetInfo(m, item, obj) != 0) *obj = 0.0;
  return 0;
}

int sp_scen_primal(StocData *s, int j, double *x, double *obj) {
  double dummy = 0.0;
  double &o = obj ? *obj : dummy;
  // Set before the first check, so that error returns leave 0.0 as well.
  o = 0.0;
  int rc = sp_solution_check(s, j);
  if (rc) return rc;
  StocStruct *st = &s->stoc;
  const EventTree &t = s->tree;
  const int n = st->ncols;
  std::vector<double> xs(static_cast<size_t>(n) + 1, 0.0), xh(static_cast<size_t>(n) + 1, 0.0);
  // The chance-constrained equivalent has one set of decisions for all scenarios: its first n
  // columns are returned whatever j is, with that model's own objective. Scenario j is not applied
  // on this path.
  if (t.deteqc_model) {
    std::vector<double> all;
    double cobj = 0.0;
    rc = sp_kept_primal(t.deteqc_model, &all, &cobj);
    if (rc) return rc;
    std::copy(all.begin(), all.begin() + std::min<size_t>(all.size(), static_cast<size_t>(n)), xs.begin());
    if (x) put_cols(st, xs, x);
    o = cobj;
    return 0;
  }
  if (t.deteqi_model) {
    std::vector<double> all;
    rc = sp_kept_primal(t.deteqi_model, &all, nullptr);
    // The implicit equivalent keeps one column block per node, so its values are collected along
    // the path.
    if (!rc) rc = walk_path(s, j, all.data(), false, &xs);
  } else if (s->node_primal.data) {
    rc = walk_path(s, j, s->node_primal.data, false, &xs);
  } else if (t.deteqe_model) {
    std::vector<double> all;
    rc = sp_kept_primal(t.deteqe_model, &all, nullptr);
    // The explicit equivalent keeps n columns per scenario, one scenario after another. With n =
    // 4, scenario 2 occupies 8 to 11 and needs at least 12 values. The products are formed in long
    // long so that large trees do not overflow int.
    if (!rc && static_cast<long long>(all.size()) < static_cast<long long>(n) * (j + 1)) rc = KXERR_INTERNAL_ERROR;
    if (!rc) std::copy(all.begin() + static_cast<long long>(n) * j, all.begin() + static_cast<long long>(n) * (j + 1), xs.begin());
  } else if (s->ws_map.data && s->ws_map.count >= n * (j + 1)) {
    std::copy(s->ws_map.data + static_cast<long long>(n) * j, s->ws_map.data + static_cast<long long>(n) * (j + 1),
              xs.begin());
  } else {
    // No solve has left values for the scenario.
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  if (rc) return rc;
  put_cols(st, xs, xh.data());
  if (x) std::copy(xh.begin(), xh.begin() + n, x);
  // Applying the scenario comes before the objective, since the costs may be stochastic. It also
  // leaves j as the current scenario of the core, even when the caller asked for x alone. By now x
  // is written, so a failure from here on returns an error with x filled.
  rc = spc_set_scenario(st, &s->tree, j, nullptr);
  if (!rc) rc = scenario_objective(s, xs, xh, &o);
  return rc;
}

int sp_scen_slacks(StocData *s, int j, double *y) {
  int rc = sp_solution_check(s, j);
  if (rc) return rc;
  if (!y) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  const EventTree &t = s->tree;
  const int m = st->nrows;
  std::vector<double> ys(static_cast<size_t>(m) + 1, 0.0);
  if (t.deteqc_model) {
    std::vector<double> all;
    rc = sp_kept_primal(t.deteqc_model, &all, nullptr);
    if (rc) return rc;
    const bool ilist = (st->sflags & SP_SF_ILIST) != 0;
    KXmodel own = nullptr;
    // An instruction-list core gets a temporary model of its own; a matrix core uses the slot kept
    // in st->scen_model.
    KXmodel *slot = ilist ? &own : &st->scen_model;
    double p = 1.0;
    rc = spc_make_scenario_model(s, slot, j, &p);
    if (!rc && *slot) {
      // The common decisions are fitted to the scenario model's column count; added columns are
      // zero. The rows are then evaluated at that point.
      all.resize(static_cast<size_t>((*slot)->nVars) + 1);
      (void)KXcalcConFunc(*slot, -1, all.data(), ys.data());
    }
    // Comes before the rc check so that a temporary model is released on failure too.
    if (own) mdl_delete_kept(&own);
    if (rc) return rc;
  } else if (t.deteqi_model) {
    std::vector<double> sl;
    rc = kept_slacks(s, t.deteqi_model, 0x08, &sl);
    if (!rc) rc = walk_path(s, j, sl.empty() ? nullptr : sl.data(), true, &ys);
  } else if (s->node_slack) {
    rc = walk_path(s, j, s->node_slack, true, &ys);
  } else if (t.deteqe_model) {
    std::vector<double> sl;
    rc = kept_slacks(s, t.deteqe_model, 0x04, &sl);
    // Without slacks ys stays zero and the call still succeeds.
    if (!rc && !sl.empty()) {
      if (static_cast<long long>(sl.size()) < static_cast<long long>(m) * (j + 1)) return KXERR_INTERNAL_ERROR;
      std::copy(sl.begin() + static_cast<long long>(m) * j, sl.begin() + static_cast<long long>(m) * (j + 1), ys.begin());
    }
  } else {
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  if (rc) return rc;
  put_rows(st, ys, y);
  return 0;
}

namespace {

// Duals (rows) or reduced costs (columns) of scenario j.
int scen_vector(StocData *s, int j, double *out, bool duals) {
  int rc = sp_solution_check(s, j);
  if (rc) return rc;
  if (!out) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  const EventTree &t = s->tree;
  // Duals and reduced costs are not offered per scenario for the chance-constrained equivalent,
  // although primal values and slacks are.
  if (t.deteqc_model) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int len = duals ? st->nrows : st->ncols;
  std::vector<double> v(static_cast<size_t>(len) + 1, 0.0);
  const double *nodeArray = duals ? s->node_dual.data : s->node_redcost;
  if (t.deteqi_model) {
    std::vector<double> all;
    kept_vector(t.deteqi_model, duals, &all);
    // With the implicit equivalent, missing reduced costs are an error while missing duals come
    // back as zeros through the null source.
    if (all.empty() && !duals) return KXERR_INFORMATION_NOT_AVAILABLE;
    rc = walk_path(s, j, all.empty() ? nullptr : all.data(), duals, &v);
  } else if (nodeArray) {
    rc = walk_path(s, j, nodeArray, duals, &v);
  } else if (t.deteqe_model) {
    std::vector<double> all;
    kept_vector(t.deteqe_model, duals, &all);
    // With the explicit equivalent, either vector comes back as zeros when it is missing.
    if (!all.empty()) {
      if (static_cast<long long>(all.size()) < static_cast<long long>(len) * (j + 1)) return KXERR_INTERNAL_ERROR;
      std::copy(all.begin() + static_cast<long long>(len) * j, all.begin() + static_cast<long long>(len) * (j + 1),
                v.begin());
    }
  } else {
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  if (rc) return rc;
  if (duals) put_rows(st, v, out);
  else put_cols(st, v, out);
  return 0;
}

// The record a getter reads, or the error of a missing model or record.
int record_of(KXmodel m, StocData **s) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  *s = sampled_or_own(m);
  return 0;
}

}  // namespace

int sp_scen_duals(StocData *s, int j, double *y) { return scen_vector(s, j, y, true); }
int sp_scen_redcost(StocData *s, int j, double *dj) { return scen_vector(s, j, dj, false); }

KXAPI int KXgetScenarioObjective(KXmodel pModel, int jScenario, double *pdObj) {
  return run_guarded([&] {
    StocData *s = nullptr;
    int rc = record_of(pModel, &s);
    // The objective is the only result here, so a null pdObj is refused; sp_scen_primal itself
    // would accept it.
    if (!rc && !pdObj) rc = KXERR_ILLEGAL_NULL_POINTER;
    return rc ? rc : sp_scen_primal(s, jScenario, nullptr, pdObj);
  });
}

KXAPI int KXgetScenarioPrimalSolution(KXmodel pModel, int jScenario, double *padX, double *pdObj) {
  return run_guarded([&] {
    StocData *s = nullptr;
    const int rc = record_of(pModel, &s);
    // Both padX and pdObj may be null, as sp_scen_primal skips whichever is missing.
    return rc ? rc : sp_scen_primal(s, jScenario, padX, pdObj);
  });
}

KXAPI int KXgetScenarioSlacks(KXmodel pModel, int jScenario, double *padY) {
  return run_guarded([&] {
    StocData *s = nullptr;
    const int rc = record_of(pModel, &s);
    return rc ? rc : sp_scen_slacks(s, jScenario, padY);
  });
}

KXAPI int KXgetScenarioDualSolution(KXmodel pModel, int jScenario, double *padY) {
  return run_guarded([&] {
    StocData *s = nullptr;
    const int rc = record_of(pModel, &s);
    return rc ? rc : sp_scen_duals(s, jScenario, padY);
  });
}

KXAPI int KXgetScenarioReducedCost(KXmodel pModel, int jScenario, double *padDj) {
  return run_guarded([&] {
    StocData *s = nullptr;
    const int rc = record_of(pModel, &s);
    return rc ? rc : sp_scen_redcost(s, jScenario, padDj);
  });
}
