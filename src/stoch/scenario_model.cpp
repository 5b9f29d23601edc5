// Loading a scenario model: the scenario's values applied to the stage blocks, then the
// blocks assembled column stage by column stage into one model in stage order.
#include "stoch/scenario_model.h"

#include <cstdio>
#include <string>
#include <vector>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/guard.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_services.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_services.h"

namespace {

// The cones of the diagonal blocks, their members moved back to stage-ordered column
// numbers.  Without them a conic core's scenario model would be its linear relaxation.
int load_cones(const StocStruct *st, KXmodel model) {
  // beg runs on across stages: cones of 3 and 2 members, even from different stages, give 0, 3, 5.
  // A block's local column 1 in a stage whose columns start at 4 becomes column 5.
  std::vector<int> beg(1, 0), cols;
  std::string types;
  for (int c = 0; c < st->nstages; ++c) {
    const StageBlock &d = st->blocks[sp_block_index(c, c)];
    if (d.ncones <= 0) continue;
    if (!d.cone_beg || !d.cone_col || !d.cone_type) return KXERR_INTERNAL_ERROR;
    for (int k = 0; k < d.ncones; ++k) {
      types.push_back(d.cone_type[k]);
      for (int e = d.cone_beg[k]; e < d.cone_beg[k + 1]; ++e) cols.push_back(st->stage_col_beg[c] + d.cone_col[e]);
      beg.push_back(static_cast<int>(cols.size()));
    }
  }
  if (types.empty()) return 0;
  return KXloadConeData(model, static_cast<int>(types.size()), types.c_str(), beg.data(), cols.data());
}

int load_lp(StocData *s, KXmodel model) {
  StageCoreArrays a;
  int rc = spc_assemble_stage_core(&s->stoc, &a);
  if (rc) return rc;
  const StocStruct *st = &s->stoc;
  rc = KXloadLPData(model, st->nrows, st->ncols, st->objsense, st->objconst, a.cost.data(), a.rhs.data(),
                    a.rowType.c_str(), static_cast<int>(a.rows.size()), a.starts.data(), nullptr, a.vals.data(),
                    a.rows.data(), a.lb.data(), a.ub.data());
  if (!rc) rc = KXloadVarType(model, a.colType.c_str());
  // Cones refer to column numbers, so they can only follow the columns themselves. Unlike the
  // decomposition's block models, this one keeps the core's objective sense and unsigned costs.
  if (!rc) rc = load_cones(&s->stoc, model);
  return rc;
}

int load_ilist(StocData *s, KXmodel model) {
  StocStruct *st = &s->stoc;
  if (!st->core || !st->icode) return KXERR_INTERNAL_ERROR;
  const InstructionList *il = st->core->pInstructList;
  if (!il || !il->pRows || !il->pVars) return KXERR_ILLEGAL_NULL_POINTER;
  // Both parameters are set before KXloadInstruct, so that they are in force when the instructions
  // are read.
  int rc = KXsetModelIntParameter(model, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  if (!rc) rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, 1);
  if (rc) return rc;
  // Every program gets the same sense; at least one element keeps data() valid when there are no
  // programs.
  std::vector<int> senses(static_cast<size_t>(st->nprogs > 0 ? st->nprogs : 1), st->objsense);
  // 'G' rows and 'C' columns stand in when the instruction list carries no types.
  std::string rowTypes(static_cast<size_t>(st->nrows), 'G');
  if (il->pRows->pachType) rowTypes.assign(il->pRows->pachType, static_cast<size_t>(st->nrows));
  std::string varTypes(static_cast<size_t>(st->ncols), 'C');
  if (il->pVars->pachType) varTypes.assign(il->pVars->pachType, static_cast<size_t>(st->ncols));
  // The record's own code, pool and value arrays are passed, so the model gets what they hold at
  // this moment; the lengths include the extra code and pool entries (icode_extra, nxpool).
  return KXloadInstruct(model, st->nrows, st->nprogs, st->ncols, st->npool + st->nxpool, senses.data(),
                        rowTypes.c_str(), varTypes.c_str(), st->icode, st->icode_len + st->icode_extra, nullptr,
                        st->pool, nullptr, st->iprog_a, st->iprog_len, st->nrows > 0 ? st->iprog_beg : nullptr,
                        st->nrows > 0 ? st->iprog_b : nullptr, st->core_vals2, st->core_vals);
}

int load_names(StocData *s, KXmodel model, int j, double prob) {
  KXmodel core = s->stoc.core;
  // Names are loaded only when the core has both column and row names; otherwise the model stays
  // unnamed, which is not an error.
  if (!core->pachVarNames || !core->pachConNames) return 0;
  const int n = s->stoc.ncols, m = s->stoc.nrows;
  // The strings own the characters and cp and rp only point into them. The vectors get their full
  // size here and are not resized, so the pointers hold until the load call below.
  std::vector<std::string> cn(static_cast<size_t>(n)), rn(static_cast<size_t>(m));
  std::vector<char *> cp(static_cast<size_t>(n)), rp(static_cast<size_t>(m));
  std::vector<char> buf(4096);
  for (int k = 0; k < n; ++k) {
    // A name that cannot be read stays an empty string, and its pointer is still valid.
    if (KXgetVariableNamej(core, k, buf.data()) == 0) cn[k] = buf.data();
    cp[k] = &cn[k][0];
  }
  for (int k = 0; k < m; ++k) {
    if (KXgetConstraintNamei(core, k, buf.data()) == 0) rn[k] = buf.data();
    rp[k] = &rn[k][0];
  }
  char title[1024];
  // A core titled "farm" gives "farm - Scenario 2, Probability=0.25"; a longer title is cut to fit
  // the buffer, terminator included.
  std::snprintf(title, sizeof title, "%s - Scenario %d, Probability=%g", core->pszTitle ? core->pszTitle : "", j,
                prob);
  return KXloadNameData(model, title, core->pszObjName, core->pszRhsName, core->pszRngName, core->pszBndName,
                        m > 0 ? rp.data() : nullptr, n > 0 ? cp.data() : nullptr, nullptr);
}

int reset_all_stages(StocStruct *st) {
  for (int t = 0; t < st->nstages; ++t) {
    const int rc = spc_reset_stage_values(st, t);
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

// Walks the columns in stage order and, for each, the blocks from its own stage downwards, so a
// column's entries come out contiguous and ordered by row stage. With three stages, a column of
// stage 1 collects from blocks (1,1) and (2,1). Blocks above the diagonal are not visited. Costs,
// bounds and types come from the diagonal blocks alone.
int spc_assemble_stage_core(const StocStruct *st, StageCoreArrays *a) {
  if (!st->blocks || !st->stage_col_beg || !st->stage_row_beg || !st->core) return KXERR_INTERNAL_ERROR;
  const int n = st->ncols, m = st->nrows, T = st->nstages;
  int nnz = 0;
  const int rc = KXgetInfo(st->core, KX_IINFO_NUM_NONZ, &nnz);
  if (rc) return rc;
  // The arrays may be reused from an earlier call; those grown with push_back must start empty, or
  // old entries would count towards the final check.
  a->starts.clear();
  a->rows.clear();
  a->vals.clear();
  a->lb.assign(static_cast<size_t>(n) + 1, 0.0);
  a->ub.assign(static_cast<size_t>(n) + 1, 1e30);
  a->cost.assign(static_cast<size_t>(n) + 1, 0.0);
  a->rhs.assign(static_cast<size_t>(m) + 1, 0.0);
  a->colType.assign(static_cast<size_t>(n), 'C');
  a->rowType.assign(static_cast<size_t>(m), 'E');
  a->starts.reserve(static_cast<size_t>(n) + 1);
  // Room for one entry more, so that data() is an array even without entries.
  a->rows.reserve(static_cast<size_t>(nnz) + 1);
  a->vals.reserve(static_cast<size_t>(nnz) + 1);
  for (int c = 0; c < T; ++c) {
    const StageBlock &d = st->blocks[sp_block_index(c, c)];
    for (int jj = 0; jj < st->stage_ncols[c]; ++jj) {
      a->starts.push_back(static_cast<int>(a->rows.size()));
      for (int r = c; r < T; ++r) {
        const StageBlock &b = st->blocks[sp_block_index(r, c)];
        // A block without column starts, or with fewer columns than the stage, contributes nothing
        // to this column.
        if (!b.col_beg || jj >= b.ncols) continue;
        for (int k = b.col_beg[jj]; k < b.col_beg[jj + 1]; ++k) {
          // Block rows are numbered from 0 within their stage: local row 2 in a stage starting at
          // row 10 becomes row 12.
          a->rows.push_back(st->stage_row_beg[r] + b.ent_row[k]);
          a->vals.push_back(b.val[k]);
        }
      }
    }
    const int cb = st->stage_col_beg[c], rb = st->stage_row_beg[c];
    for (int jj = 0; jj < st->stage_ncols[c]; ++jj) {
      a->lb[cb + jj] = d.lb ? d.lb[jj] : 0.0;
      a->ub[cb + jj] = d.ub ? d.ub[jj] : 1e30;
      a->cost[cb + jj] = d.cost ? d.cost[jj] : 0.0;
      if (d.col_type) a->colType[cb + jj] = d.col_type[jj];
    }
    for (int ii = 0; ii < st->stage_nrows[c]; ++ii) {
      a->rhs[rb + ii] = d.rhs ? d.rhs[ii] : 0.0;
      if (d.row_type) a->rowType[rb + ii] = d.row_type[ii];
    }
  }
  // The closing start ends the last column, so n columns have n + 1 starts.
  a->starts.push_back(static_cast<int>(a->rows.size()));
  // The total must match the core's nonzero count; this catches an element that no visited block
  // holds, or one held twice.
  if (static_cast<int>(a->rows.size()) != nnz || static_cast<int>(a->starts.size()) != n + 1)
    return KXERR_INTERNAL_ERROR;
  return 0;
}

int spc_apply_scenario(StocData *s, int j, double *prob) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  return spc_set_scenario(&s->stoc, &s->tree, j, prob);
}

// Non-negative j selects a scenario of the tree, -1 the core values, -2 the averages, -3 the
// medians, and -4 takes the blocks just as they stand. The values are written into the shared
// stage record first and the model is built from it, so each call except -4 also changes that
// record for later users.
int spc_load_scenario_model(StocData *s, KXmodel model, int j, int withNames, double *prob) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  double p = 1.0;
  // Checked before any stage value is touched, so a refused core leaves the record as it was.
  int rc = spc_refuse_quadratic_core(s);
  if (rc) return rc;
  switch (j) {
    case -1: rc = reset_all_stages(st); break;
    // The reset comes first so that averages are laid over the core values and not over those of a
    // scenario applied earlier.
    case -2: rc = reset_all_stages(st); if (!rc) rc = spc_load_average_values(s); break;
    case -3: rc = reset_all_stages(st); if (!rc) rc = spc_load_median_values(s); break;
    case -4: break;
    default:
      if (j < -4) return KXERR_INDEX_OUT_OF_RANGE;
      rc = spc_apply_scenario(s, j, &p);
  }
  if (rc) return rc;
  // For -4 the caller's probability is left untouched; for -1 to -3 it is set to 1.
  if (j >= -3 && prob) *prob = p;
  rc = (st->sflags & SP_SF_ILIST) ? load_ilist(s, model) : load_lp(s, model);
  if (!rc && withNames && st->core) rc = load_names(s, model, j, j == -4 ? 1.0 : p);
  if (rc) return rc;
  spc_copy_model_options(model, st->core);
  switch (j) {
    case -1: sp_log(s, 2, "\nLoaded default scenario ..."); break;
    case -2: sp_log(s, 2, "\nLoaded average scenario ..."); break;
    case -3: sp_log(s, 2, "\nLoaded median scenario ..."); break;
    case -4: sp_log(s, 10, "\nLoaded a probe scenario ..."); break;
    default: sp_log(s, 2, "\nLoaded scenario %d ...", j);
  }
  // Each stage is marked with the loaded j only once the whole load has succeeded; the special
  // negative codes are recorded too.
  if (s->tree.stage_scen)
    for (int k = 0; k < st->nstages; ++k) s->tree.stage_scen[k] = j;
  return 0;
}

KXAPI KXmodel KXgetScenarioModel(KXmodel pModel, int jScenario, int *pnErrorcode) {
  int dummy = 0;
  // Binding to a local lets the code below set the error without testing for a null pnErrorcode
  // each time.
  int &err = pnErrorcode ? *pnErrorcode : dummy;
  KXmodel out = nullptr;
  err = run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    KXenv env = nullptr;
    int rc = KXgetModelEnv(pModel, &env);
    if (rc) return rc;
    // A model that cannot be created, the heap's refusal included, is 2015.
    out = KXcreateModel(env, &rc);
    if (!out || rc) {
      if (out) KXdeleteModel(&out);
      return KXERR_INTERNAL_ERROR;
    }
    // After sampling, scenario numbers refer to the sampled record's tree, so that record takes
    // precedence over the model's own.
    StocData *s = pModel->pStocData->sampled ? pModel->pStocData->sampled : pModel->pStocData;
    // The tree is built on the first request and the flag spares later calls the work; it has to
    // exist before a scenario can be applied.
    if (!(s->flags & SP_F_TREE_BUILT)) {
      rc = spc_build_event_tree(s);
      if (rc) return rc;
    }
    double prob = 1.0;
    // If this load fails, the created model is still returned beside the error code, so the caller
    // must check the code and delete the model in either case.
    return spc_load_scenario_model(s, out, jScenario, 1, &prob);
  });
  return out;
}
