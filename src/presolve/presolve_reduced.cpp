// The reduced model: live rows and columns of the working copy renumbered and loaded
// into a new model of the same environment; the column and row maps go on the undo
// stack last, so that postsolve meets them first.
#include <algorithm>
#include <cmath>
#include <new>

#include "model/hook_forward.h"
#include "model/model.h"
#include "model/queries.h"
#include "presolve/presolve_ctx.h"
#include "presolve/reduced_like.h"
#include "runtime/mem.h"
#include "env/options/gop_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "presolve/presolve_nl_forward.h"
#include "presolve/presolve_start_point.h"
#include "env/options/lp_options.h"

namespace {

// The full model's nonlinear pattern: per column its nonlinear rows with the matrix
// coefficient at each position, and the objective's nonlinear columns.
struct NlPattern {
  std::vector<int> begin, len, rows, obj;
  std::vector<double> coef;
};

int read_nl_pattern(KXmodel model, NlPattern *nl) {
  const int n = model->nVars;
  const int total = model->nNLPnnz > 0 ? model->nNLPnnz : 0;
  nl->begin.assign(static_cast<std::size_t>(n) + 1, 0);
  nl->len.assign(static_cast<std::size_t>(n > 0 ? n : 1), 0);
  nl->rows.assign(static_cast<std::size_t>(total) + 1, 0);
  nl->coef.assign(static_cast<std::size_t>(total) + 1, 0.0);
  nl->obj.assign(static_cast<std::size_t>(n > 0 ? n : 1), 0);
  int nObj = 0;
  const int r = KXgetNLPData(model, nl->begin.data(), nl->len.data(), nl->coef.data(),
                             nl->rows.data(), &nObj, nl->obj.data(), nullptr, nullptr);
  if (r) return r;
  nl->obj.resize(static_cast<std::size_t>(nObj > 0 ? nObj : 0));
  for (int j = 0; j < n; ++j)
    if (nl->len[j] < 0 || nl->begin[j] < 0 || nl->begin[j] + nl->len[j] > total)
      return KXERR_INTERNAL_ERROR;
  for (int e = 0; e < total; ++e)
    if (nl->rows[e] < 0 || nl->rows[e] >= model->nCons) return KXERR_INTERNAL_ERROR;
  return 0;
}

// The nonlinear part of the objective at the point where every removed column takes
// its fixed value (the others 0), through the full model's function callback.  False
// when there is no callback or it reports a failure.
bool fixed_objective_value(KXmodel model, const LpPresolveCtx *ctx, double *value) {
  const BbLpData *w = ctx->work;
  *value = 0.0;
  if (!model->pfFuncEval) return false;
  std::vector<double> x(static_cast<std::size_t>(w->nModelCols > 0 ? w->nModelCols : 1), 0.0);
  for (int j = 0; j < w->nModelCols; ++j)
    if (ctx->colCount[j] < 0) x[j] = ctx->lb[j];
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(model->pfFuncEval);
  int errors = 0;
  const int rc = f(model, model->pvFuncEvalData, 0, -1, 1, x.data(), 1, nullptr, 0, value,
                   nullptr, &errors);
  return rc == 0 && errors == 0 && std::isfinite(*value);
}

}  // namespace

int pre_build_reduced_model(KXmodel *reducedOut, KXmodel model, PresolveRecord *record,
                            LpPresolveCtx *ctx, int *result) {
  BbLpData *w = ctx->work;
  *result = 0;
  *reducedOut = nullptr;
  std::vector<int> rowMap(w->nRows, -1), colMap;
  int newRows = 0;
  for (int i = 0; i < w->nRows; ++i)
    if (pre_row_live(ctx, i)) rowMap[i] = newRows++;
  colMap.reserve(w->nCols);
  bool inPlace = newRows == w->nRows;
  for (int j = 0; j < w->nCols; ++j) {
    if (ctx->colCount[j] < 0) {
      if (j < w->nModelCols) inPlace = false;
      continue;
    }
    if (j >= w->nModelCols) inPlace = false;
    colMap.push_back(j);
  }
  const int newCols = static_cast<int>(colMap.size());
  // An equality with quadratic terms that the column reductions relaxed to an
  // inequality changes the model even when every row and column kept its place.
  if (inPlace && w->nQuadTerms > 0)
    for (int i = 0; i < w->nRows && inPlace; ++i)
      if ((w->rowFlags[i] & BB_ROW_NONLINEAR) && model->pachConTypes[i] == 'E' &&
          (prop_row_type(w, i) == 'L' || prop_row_type(w, i) == 'G'))
        inPlace = false;
  // A model with a nonlinear pattern always gets its own reduced model: its evaluation
  // goes through the forwarders whatever changed.
  const bool nlp = w->nlpData != 0 && (model->nNLPnnz > 0 || model->nNLPobj > 0);
  if (inPlace && !nlp) return 0;

  if (w->addedCols > 0) {
    if (mem_calloc_doubles(&record->slackValues, 2 * static_cast<mem_count_t>(w->addedCols),
                           MEM_HERE) != 0 ||
        mem_calloc_ints(&record->slackBasis, static_cast<mem_count_t>(w->addedCols), MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    record->slackCount = w->addedCols;
  }

  if (newCols == 0) {
    // Every column is gone: a row left has the activity that its quadratic terms take
    // at the fixed columns (0 for a linear row), and one whose right-hand side that
    // value cannot meet makes the model infeasible.
    std::vector<double> quadValue(w->nRows, 0.0);
    if (w->nQuadTerms > 0) {
      const int qr = pre_fixed_quad_row_values(model, ctx, &quadValue);
      if (qr) return qr;
    }
    for (int i = 0; i < w->nRows; ++i) {
      if (!pre_row_live(ctx, i)) continue;
      const double b = ctx->rhs[i] - quadValue[i], tol = ctx->feasTol;
      const char t = prop_row_type(w, i);
      if ((t == 'E' && std::fabs(b) > tol) || (t == 'L' && b < -tol) || (t == 'G' && b > tol)) {
        *result = -1;
        return 0;
      }
    }
    // A nonlinear objective is a constant now: its value joins the objective constant.
    if (nlp && model->nNLPobj > 0) {
      double value = 0.0;
      if (!fixed_objective_value(model, ctx, &value)) {
        *result = -2;
        return 0;
      }
      w->objConstant += value;
    }
    for (int i = 0; i < w->nRows; ++i)
      if (pre_row_live(ctx, i) && !pre_remove_row_lp(i, ctx, record, &ctx->counts, 0))
        return KXERR_NOT_ENOUGH_MEMORY;
    *result = 2;
    return 0;
  }

  std::vector<int> newIndex(w->nCols, -1);
  for (int t = 0; t < newCols; ++t) newIndex[colMap[t]] = t;
  std::vector<double> rhsW(ctx->rhs), costW(ctx->cost);
  double objConstant = w->objConstant;
  QuadSplit quad;
  if (w->nQuadTerms > 0) {
    const int qr = pre_split_quad_terms(model, ctx, rowMap, newIndex, &rhsW, &costW, &objConstant,
                                        &quad);
    if (qr) return qr;
  }

  // The nonlinear pattern of the full model, with the coefficients at its positions.
  NlPattern nl;
  if (nlp) {
    const int rn = read_nl_pattern(model, &nl);
    if (rn) return rn;
  }

  // Matrix, costs and bounds of the kept columns in the new numbering; the linear
  // entries that quadratic terms with one fixed column left are merged in.  A column
  // of the nonlinear pattern has an entry in each of its live nonlinear rows, with the
  // full model's coefficient there; these rows form the reduced pattern.
  std::vector<int> begin(newCols + 1, 0), rows;
  std::vector<int> nlBegin, nlLen, nlRows, nlObj;
  if (nlp) {
    nlBegin.assign(newCols + 1, 0);
    nlLen.assign(newCols, 0);
  }
  std::vector<double> vals, cost(newCols), lb(newCols), ub(newCols), rhs(newRows);
  std::vector<char> types(newRows + 1, 0);
  std::vector<double> dense(newRows, 0.0);
  std::vector<int> touched;
  for (int t = 0; t < newCols; ++t) {
    const int j = colMap[t];
    begin[t] = static_cast<int>(rows.size());
    if (nlp) nlBegin[t] = static_cast<int>(nlRows.size());
    if (nlp && j < w->nModelCols && nl.len[j] > 0) {
      touched.clear();
      // The nonlinear rows first (marked in dense), then the working entries of the
      // column's other rows.
      std::vector<std::pair<int, double>> merged;
      for (int e = nl.begin[j]; e < nl.begin[j] + nl.len[j]; ++e) {
        const int i = rowMap[nl.rows[e]];
        if (i < 0) continue;
        merged.push_back({i, nl.coef[e]});
        dense[i] = 1.0;  // this row's entry is the nonlinear one
        touched.push_back(i);
        nlRows.push_back(i);
        nlLen[t] += 1;
      }
      for (const BbEntry &e : w->colMatrix[j]) {
        if (e.value == 0.0 || rowMap[e.index] < 0 || dense[rowMap[e.index]] != 0.0) continue;
        merged.push_back({rowMap[e.index], e.value});
      }
      for (int i : touched) dense[i] = 0.0;
      std::sort(merged.begin(), merged.end());
      std::sort(nlRows.begin() + nlBegin[t], nlRows.end());
      for (const auto &pr : merged) {
        rows.push_back(pr.first);
        vals.push_back(pr.second);
      }
    } else if (quad.linear.empty() || quad.linearStart[t] == quad.linearStart[t + 1]) {
      for (const BbEntry &e : w->colMatrix[j]) {
        if (e.value == 0.0 || rowMap[e.index] < 0) continue;
        rows.push_back(rowMap[e.index]);
        vals.push_back(e.value);
      }
    } else {
      touched.clear();
      auto add = [&](int i, double v) {
        if (dense[i] == 0.0) touched.push_back(i);
        dense[i] += v;
        if (dense[i] == 0.0) dense[i] = 1e-300;  // keeps the slot; dropped below
      };
      for (const BbEntry &e : w->colMatrix[j])
        if (e.value != 0.0 && rowMap[e.index] >= 0) add(rowMap[e.index], e.value);
      for (int q = quad.linearStart[t]; q < quad.linearStart[t + 1]; ++q)
        add(quad.linear[q].index, quad.linear[q].value);
      std::sort(touched.begin(), touched.end());
      for (int i : touched) {
        if (std::fabs(dense[i]) > 1e-299) {
          rows.push_back(i);
          vals.push_back(dense[i]);
        }
        dense[i] = 0.0;
      }
    }
    cost[t] = costW[j];
    lb[t] = ctx->lb[j];
    ub[t] = ctx->ub[j];
  }
  begin[newCols] = static_cast<int>(rows.size());
  // Costs that substitutions left at the rounding of costs which cancel (3e-15 from
  // terms of 11) are no costs: the objective scaling of the simplex would make them of
  // order 1 on a model that has no others and price a ray along them.  A linear cost
  // within 1e-14 of the size of the terms it was summed from is that rounding.
  if (w->nQuadTerms == 0 && !nlp && ctx->costSize.size() == ctx->cost.size()) {
    for (int t = 0; t < newCols; ++t)
      if (std::fabs(cost[t]) <= 1e-14 * ctx->costSize[colMap[t]])
        cost[t] = 0.0;
  }
  for (int i = 0; i < w->nRows; ++i) {
    if (rowMap[i] < 0) continue;
    rhs[rowMap[i]] = rhsW[i];
    types[rowMap[i]] = prop_row_type(w, i);
  }
  if (nlp) {
    nlBegin[newCols] = static_cast<int>(nlRows.size());
    // A row with nonlinear entries has its whole value from the forwarded function.
    for (int r : nlRows) rhs[r] = 0.0;
    // The objective keeps its live nonlinear columns; when none is left its nonlinear
    // part is a constant, the full model's function at the fixed values.
    for (int k : nl.obj)
      if (k >= 0 && k < w->nModelCols && newIndex[k] >= 0) nlObj.push_back(newIndex[k]);
    std::sort(nlObj.begin(), nlObj.end());
    if (!nl.obj.empty() && nlObj.empty()) {
      double value = 0.0;
      if (!fixed_objective_value(model, ctx, &value)) {
        // The reduced model cannot be built: nothing of it is returned.
        *result = -2;
        return 0;
      }
      objConstant += value;
    }
  }

  int err = 0;
  KXmodel R = pre_create_reduced_like(model, &err, true);
  if (!R) return err ? err : KXERR_NOT_ENOUGH_MEMORY;
  *reducedOut = R;
  *result = 1;

  // Column map (type 6) then row map (type 11), in one reservation.
  int *ip = pre_stack_push_ints(record, newCols + newRows + 4);
  if (!ip) return KXERR_NOT_ENOUGH_MEMORY;
  for (int t = 0; t < newCols; ++t) ip[t] = colMap[t];
  ip[newCols] = newCols;
  ip[newCols + 1] = LPU_COL_MAP;
  int *rp = ip + newCols + 2;
  for (int i = 0; i < w->nRows; ++i)
    if (rowMap[i] >= 0) rp[rowMap[i]] = i;
  rp[newRows] = newRows;
  rp[newRows + 1] = LPU_ROW_MAP;

  const int nnz = begin[newCols];
  if (rows.empty()) {
    rows.push_back(0);
    vals.push_back(0.0);
  }
  int r = KXloadLPData(R, newRows, newCols, w->objSign < 0.0 ? KX_MAX : KX_MIN,
                             objConstant, cost.data(), rhs.data(), types.data(), nnz,
                             begin.data(), nullptr, vals.data(), rows.data(), lb.data(), ub.data());
  if (r) return r;
  if (nlp && (!nlRows.empty() || !nlObj.empty())) {
    r = KXloadNLPData(R, nlBegin.data(), nlLen.data(), nullptr, nlRows.empty() ? nlBegin.data() : nlRows.data(),
                      static_cast<int>(nlObj.size()), nlObj.empty() ? nullptr : nlObj.data(),
                      nullptr);
    if (r) return r;
  }
  if (!quad.rows.empty()) {
    r = KXloadQCData(R, static_cast<int>(quad.rows.size()), quad.rows.data(), quad.cols1.data(),
                     quad.cols2.data(), quad.values.data());
    if (r) return r;
  }
  record->nReducedCols = newCols;

  // A start point of a quadratic model is carried onto the reduced model; when the
  // mapping fails the kept columns take their own start values (slack columns 0).
  if (model->padVarStartPoint && (model->nQCnnz > 0 || model->nCones > 0 ||
                                  model->nNLPnnz > 0 || model->nNLPobj > 0)) {
    std::vector<double> x(static_cast<std::size_t>(newCols), 0.0);
    if (!pre_map_model_start_point(model, record, model->padVarStartPoint, x.data()))
      for (int t = 0; t < newCols; ++t)
        x[t] = colMap[t] < w->nModelCols ? model->padVarStartPoint[colMap[t]] : 0.0;
    r = KXloadVarStartPoint(R, x.data());
    if (r) return r;
  }
  r = pre_nl_forward_install(record, model, R, colMap.data(), newCols, rowMap.data(), w->nRows);
  if (r) return r;

  // The start basis on the kept rows and columns, when it still counts one basic
  // entry per row; otherwise the reduced model starts cold.
  if (pre_has_basis(ctx)) {
    std::vector<int> cs(newCols), rs(newRows > 0 ? newRows : 1);
    int basic = 0;
    for (int t = 0; t < newCols; ++t) {
      const int st = ctx->colBasis[colMap[t]];
      cs[t] = st >= 0 ? 0 : st;
      basic += st >= 0;
    }
    for (int i = 0; i < w->nRows; ++i) {
      if (rowMap[i] < 0) continue;
      const int st = ctx->rowBasis[i];
      rs[rowMap[i]] = st >= 0 ? 0 : st;
      basic += st >= 0;
    }
    if (basic == newRows) (void)KXloadBasis(R, cs.data(), rs.data());
  }
  return 0;
}

KXmodel pre_create_reduced_like(KXmodel model, int *err, bool withMipCallback) {
  KXmodel R = KXcreateModel(model->pEnv, err);
  if (!R) return nullptr;
  R->pParentModel = model->pParentModel ? model->pParentModel : model;
  R->pFullModel = model;
  mdl_take_progress_log_hooks(R, model);
  if (withMipCallback) {
    mdl_forward_hooks(R, model, HOOK_INCUMBENT);
  }
  R->dObjPrintMul = model->dObjPrintMul;
  if (R->pLpOptions && model->pLpOptions) *R->pLpOptions = *model->pLpOptions;
  if (R->pMipOptions && model->pMipOptions) *R->pMipOptions = *model->pMipOptions;
  if (R->pNlpOptions && model->pNlpOptions) *R->pNlpOptions = *model->pNlpOptions;
  if (R->pGopOptions && model->pGopOptions) *R->pGopOptions = *model->pGopOptions;
  if (model->pdTimeLimit) (void)KXsetModelDouParameter(R, KX_DPARAM_SOLVER_TIMLMT, *model->pdTimeLimit);
  return R;
}
