// The reduced MIP model: the rows and columns that presolve left, renumbered in their
// order, with the column map on the undo stack so that every point maps back.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "mip/cuts/cgraph.h"
#include "mip/mip_pending.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "model/queries.h"
#include "presolve/mip/nonlinear_data.h"
#include "presolve/reduced_like.h"
#include "runtime/mem.h"


namespace {

// Edges the reduced model does without: those of removed and non-binary columns, and
// those between two binaries without cost (each pair handled from its lower column).
void prune_graph(MipPresolveCtx *ctx, std::vector<int> &nbr) {
  ConflictGraph *g = ctx->conflicts;
  const int gn = g->n;
  const double zt = mpre_zero_tol(ctx);
  auto col_of = [gn](int l) { return l >= gn ? l - gn : l; };
  for (int j = 0; j < ctx->n && j < gn; ++j) {
    const bool removed = ctx->colCount[j] < 0;
    const bool binary = mpre_is_int(ctx, j) && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0;
    if (removed || !binary) {
      cgraph_delete_literal_edges(g, j, 1);
      continue;
    }
    if (!(std::fabs(ctx->cost[j]) < zt)) continue;
    for (int lit : {j + gn, j}) {
      int cnt = 0;
      nbr.resize(static_cast<size_t>(2 * gn) + 1);
      cgraph_neighbours(g, lit, &cnt, nbr.data());
      for (int q = 0; q < cnt; ++q) {
        const int c = col_of(nbr[q]);
        if (c < ctx->n && ctx->colCount[c] >= 0 && c > j && !(std::fabs(ctx->cost[c]) > zt))
          cgraph_delete_edge(g, lit, nbr[q]);
      }
    }
  }
  cgraph_compact(g);
}

// The graph of the reduced columns through the column map (edges of removed columns
// dropped); only a graph with more than 10 used edge slots is carried over.
void hand_over_mapped(MipPresolveCtx *ctx, ConflictGraph **graph, int nR, const std::vector<int> &map) {
  if (!graph || !ctx->conflicts || ctx->conflicts->slotsUsed <= 10) return;
  cgraph_free(graph);  // a graph handed over before (a step that failed after it) goes
  *graph = cgraph_create(nR, (ctx->conflicts->slotsUsed + 2) / 2);
  if (*graph) cgraph_copy_mapped(*graph, ctx->conflicts, map.data(), 1);
}

// A known feasible point of the model carried into the reduced model's MipSolution,
// marked feasible only when it checks out there.  Best effort: 0, or 2001 when the
// reduced model's solution record cannot be made.
int carry_known_point(KXmodel model, KXmodel R, PresolveRecord *rec, int nR) {
  MipSolution *ms = model->pMipSolution;
  if (!ms || ms->nMipStatus != KX_STATUS_FEASIBLE || !ms->padX) return 0;
  if (!R->pMipSolution && mdl_init_mip_solution(R) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  MipSolution *rs = R->pMipSolution;
  if (!rs->padX) return 0;
  const int s = rec->intTop;
  const size_t len = static_cast<size_t>(rec->nCols) + nR + std::max(rec->slackCount, 0) + 1;
  std::vector<double> buf(len), work(len);
  std::vector<int> pos(static_cast<size_t>(s + 2) / 2 + 1);
  if (!mpre_map_point_forward(rec, buf.data(), ms->padX, pos.data(), static_cast<int>(pos.size()),
                              work.data()))
    return 0;
  std::copy(buf.begin(), buf.begin() + nR, rs->padX);
  int err = 0;
  const double obj = nlp_objective_value(R, rs->padX, &err);
  rs->dMipObj = obj;
  if (err || !(std::fabs(obj - ms->dMipObj) < 1e-8)) return 0;
  double maxViol = 1e30, maxInt = 1e30;
  int nerr = 0;
  if (!mpre_solution_violations(R, &maxViol, &maxInt, &nerr, 0, 0) || nerr) return 0;
  const MipOptions *mo = model->pMipOptions;
  const double ft = 1e-7;
  const double it = mo ? mo->dIntTol : 1e-6;
  if (maxViol < ft && maxInt < it) rs->nMipStatus = KX_STATUS_FEASIBLE;
  return 0;
}

}  // namespace

int mpre_build_reduced_model(KXmodel *reduced, KXmodel model, MipPresolveCtx *ctx, int changed,
                             int *status, ConflictGraph **graph) {
  *reduced = nullptr;
  *status = 0;
  PresolveRecord *rec = ctx->record;
  rec->nReducedCols = ctx->n;
  int ind = changed || ctx->rebuild || ctx->m != ctx->mL || ctx->boundsChanged;
  std::vector<int> rowMap(ctx->m, -1), colMap;
  int mR = 0;
  for (int i = 0; i < ctx->m; ++i) {
    if (mpre_row_removed(ctx, i)) ind = 1;
    else rowMap[i] = mR++;
  }
  // Per working column: its reduced index, -1 once removed.
  std::vector<int> redIndex(static_cast<size_t>(ctx->n) + ctx->XC + 1, -1);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) {
      ind = 1;
      continue;
    }
    // A continuous column proved integral enters as an integer column.
    if (j < ctx->nL && ctx->impliedInt[j] && mpre_is_int(ctx, j)) ind = 1;
    redIndex[j] = static_cast<int>(colMap.size());
    colMap.push_back(j);
  }
  const bool withGraph = graph && ctx->conflicts;
  if (withGraph) {
    std::vector<int> nbr;
    prune_graph(ctx, nbr);
  }
  if (!ind) return 0;  // the model is solved as loaded
  const int nR = static_cast<int>(colMap.size());
  // Quadratic terms and cones: what the fixed columns leave goes into the constant,
  // the costs and the right-hand sides before they are read below.
  MpreReducedQuad quad;
  MpreReducedCones cones;
  if (model->nQCnnz > 0) {
    QcTermList terms;
    if (const int e = mdl_read_qc_terms(model, &terms))
      return e == KXERR_NOT_ENOUGH_MEMORY ? e : KXERR_INTERNAL_ERROR;
    const QuadTermList &extra = ctx->quadTerms;
    if (const int e = mpre_reduce_qterms(ctx, terms, rowMap, redIndex, &quad,
                                         extra.substituted.empty() ? nullptr : &extra.substituted))
      return e;
    // The quadratic pass's terms on columns that went would be lost: the build fails.
    if (extra.count > 0 && !mpre_merge_extra_qterms(ctx, extra, redIndex, &quad)) return KXERR_INTERNAL_ERROR;
  }
  // The nonlinear pattern: its rows are evaluated through the loaded model's functions.
  const bool nlp = model->nNLPnnz > 0 || model->nNLPobj > 0;
  MpreNlPattern nl;
  if (nlp)
    if (const int e = mpre_nl_read_pattern(model, &nl)) return e;
  if (model->nCones > 0) {
    if (ctx->coneStatus.size() != static_cast<size_t>(model->nCones)) ctx->coneStatus.assign(model->nCones, 0);
    if (const int e = mpre_reduced_cones(ctx, model, ctx->coneStatus, redIndex, &cones)) return e;
  }
  // Values of added columns live in the record, also when every column went: the
  // records that compute loaded columns from them read them there.
  if (ctx->n > ctx->nL && !rec->slackValues) {
    const int added = ctx->n - ctx->nL;
    if (mem_calloc_doubles(&rec->slackValues, 2 * added, MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    rec->slackCount = added;
  }
  // The point of the loaded columns where every removed column takes its fixed value.
  auto fixed_point = [&]() {
    std::vector<double> x(static_cast<size_t>(ctx->nL) + 1, 0.0);
    for (int j = 0; j < ctx->nL; ++j)
      if (ctx->colCount[j] < 0) x[j] = ctx->lb[j];
    return x;
  };
  // The nonlinear objective at the fixed point less the costs of the removed columns
  // there, which the working constant already holds (the callback gives the whole
  // objective).  False when the callback fails.
  auto nl_objective_constant = [&](const std::vector<double> &x0, double *v) {
    if (!mpre_nl_value(model, -1, x0.data(), v)) return false;
    for (int j = 0; j < ctx->nL; ++j)
      if (ctx->colCount[j] < 0) *v -= model->padC[j] * x0[j];
    return true;
  };
  if (nR == 0) {
    // The rows kept for their quadratic or nonlinear terms are constants now: one that
    // the constant does not meet makes the model infeasible.  A nonlinear row's
    // constant is its loaded function at the fixed point against its loaded
    // right-hand side.
    const double ft = mpre_feas_tol(ctx);
    const std::vector<double> x0 = nlp ? fixed_point() : std::vector<double>();
    for (int i = 0; i < ctx->m; ++i) {
      if (rowMap[i] < 0) continue;
      const int s = ctx->lp->rowSense[i];
      double b = ctx->rhs[i];
      if (nlp && i < ctx->mL && nl.rowNonlinear[i]) {
        double v = 0.0;
        if (!mpre_nl_value(model, i, x0.data(), &v)) {
          *status = -2;
          return 0;
        }
        b = model->padB[i] - v;
      }
      const double t = ft * (1.0 + std::fabs(b));
      if ((s == MPRE_SENSE_E && std::fabs(b) > t) || (s == MPRE_SENSE_L && b < -t) || (s == MPRE_SENSE_G && b > t)) {
        *status = -1;
        return 0;
      }
    }
    if (nlp && !nl.obj.empty()) {
      double v = 0.0;
      if (!nl_objective_constant(x0, &v)) {
        *status = -2;
        return 0;
      }
      ctx->lp->objConstant += v;
    }
    *status = 2;
    if (withGraph) hand_over_mapped(ctx, graph, 0, redIndex);
    return 0;
  }
  // Integer columns on [k, k + 1] enter as binaries; postsolve adds k back.
  // (Not the columns of quadratic terms and cones, whose terms hold them unshifted.)
  for (int j : colMap) {
    if (!mpre_is_int(ctx, j)) continue;
    if (ctx->lp->colFlags.size() > static_cast<size_t>(j) &&
        (ctx->lp->colFlags[j] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)))
      continue;
    const double k = ctx->lb[j];
    if (k == 0.0 || ctx->ub[j] != k + 1.0 || std::fabs(k) >= 2147483645.0) continue;
    if (!pre_push_shift(j, k, rec, ctx)) return KXERR_NOT_ENOUGH_MEMORY;
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (!mpre_row_removed(ctx, e.index)) ctx->rhs[e.index] -= e.value * k;
    ctx->lp->objConstant += k * ctx->cost[j];
    mpre_set_lb(ctx, j, 0.0);
    mpre_set_ub(ctx, j, 1.0);
  }
  int *ip = pre_stack_push_ints(rec, nR + 2);
  if (!ip) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < nR; ++k) ip[k] = colMap[k];
  ip[nR] = nR;
  ip[nR + 1] = MIP_UNDO_COLMAP;
  std::vector<double> c(nR + 1), l(nR + 1), u(nR + 1), b(mR + 1), vals;
  std::vector<int> starts(nR + 1), rows;
  std::vector<char> types(mR + 1), vtypes(nR + 1, 'C');
  std::vector<int> prio;
  for (int i = 0; i < ctx->m; ++i) {
    if (rowMap[i] < 0) continue;
    b[rowMap[i]] = ctx->rhs[i];
    const int s = ctx->lp->rowSense[i];
    types[rowMap[i]] = s == MPRE_SENSE_E ? 'E' : s == MPRE_SENSE_L ? 'L' : s == MPRE_SENSE_G ? 'G' : 'N';
  }
  // Linear entries that quadratic row terms left, by column.
  std::vector<std::vector<MpreLinearEntry>> extra(quad.linear.empty() ? 0 : nR);
  for (const MpreLinearEntry &e : quad.linear) extra[redIndex[e.col]].push_back(e);
  for (int k = 0; k < nR; ++k) {
    const int j = colMap[k];
    starts[k] = static_cast<int>(vals.size());
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      if (rowMap[e.index] < 0 || e.value == 0.0) continue;
      rows.push_back(rowMap[e.index]);
      vals.push_back(e.value);
    }
    if (nlp) mpre_nl_reduce_column(&nl, j, k, rowMap, rows, vals, starts[k]);
    if (!extra.empty())
      for (const MpreLinearEntry &e : extra[k]) {
        int at = starts[k];
        while (at < static_cast<int>(rows.size()) && rows[at] != rowMap[e.row]) ++at;
        if (at == static_cast<int>(rows.size())) rows.push_back(rowMap[e.row]), vals.push_back(0.0);
        vals[at] += e.value;
      }
    c[k] = ctx->cost[j];
    l[k] = ctx->lb[j];
    u[k] = ctx->ub[j];
    if (mpre_is_int(ctx, j)) vtypes[k] = l[k] == 0.0 && u[k] == 1.0 ? 'B' : 'I';
    if (model->panPriority && j < ctx->nL) prio.push_back(model->panPriority[j]);
  }
  starts[nR] = static_cast<int>(vals.size());
  vals.push_back(0.0);
  rows.push_back(0);
  bool nlPresent = false;
  if (nlp) {
    // A row with nonlinear entries takes its whole value from the forwarded function,
    // which gives it less the loaded right-hand side.
    std::vector<char> nlRow(static_cast<size_t>(mR) + 1, 0);
    for (int r : nl.redRows) b[r] = 0.0, nlRow[r] = 1;
    // A row whose nonlinear columns all went is linear in the reduced model: its
    // right-hand side takes the loaded function's value at the fixed point (the
    // surviving columns there at 0, their loaded coefficients in the row).
    std::vector<double> x0;
    for (int i = 0; i < ctx->mL; ++i) {
      if (rowMap[i] < 0 || !nl.rowNonlinear[i] || nlRow[rowMap[i]]) continue;
      if (x0.empty()) x0 = fixed_point();
      double v = 0.0;
      if (!mpre_nl_value(model, i, x0.data(), &v)) {
        *status = -2;
        return 0;
      }
      b[rowMap[i]] = model->padB[i] - v;
    }
    for (int q : nl.obj)
      if (q < ctx->nL && redIndex[q] >= 0) nl.redObj.push_back(redIndex[q]);
    std::sort(nl.redObj.begin(), nl.redObj.end());
    if (!nl.obj.empty() && nl.redObj.empty()) {
      // Every nonlinear objective column went: the nonlinear objective is a constant.
      if (x0.empty()) x0 = fixed_point();
      double v = 0.0;
      if (!nl_objective_constant(x0, &v)) {
        *status = -2;
        return 0;
      }
      ctx->lp->objConstant += v;
    }
    nlPresent = !nl.redRows.empty() || !nl.redObj.empty();
    nl.redBegin.resize(nR + 1, static_cast<int>(nl.redRows.size()));
    nl.redLen.resize(nR, 0);
    nl.redRows.push_back(0);
  }
  int err = 0;
  KXmodel R = pre_create_reduced_like(model, &err, false);
  if (!R) return KXERR_NOT_ENOUGH_MEMORY;
  err = KXloadLPData(R, mR, nR, ctx->lp->objSign < 0 ? KX_MAX : KX_MIN, ctx->lp->objConstant, c.data(),
                     b.data(), types.data(), starts[nR], starts.data(), nullptr, vals.data(),
                     rows.data(), l.data(), u.data());
  if (!err && !quad.row.empty())
    err = KXloadQCData(R, static_cast<int>(quad.row.size()), quad.row.data(), quad.col1.data(), quad.col2.data(),
                       quad.value.data());
  if (!err && nlPresent)
    err = KXloadNLPData(R, nl.redBegin.data(), nl.redLen.data(), nullptr, nl.redRows.data(),
                        static_cast<int>(nl.redObj.size()), nl.redObj.empty() ? nullptr : nl.redObj.data(), nullptr);
  if (!err && !cones.types.empty())
    err = KXloadConeData(R, static_cast<int>(cones.types.size()), cones.types.data(), cones.starts.data(),
                         cones.members.data());
  if (!err && model->nQCnnz > 0) {
    int convex = 0;
    if (KXgetModelIntParameter(model, KX_IPARAM_NLP_CONVEX, &convex) == 0)
      err = KXsetModelIntParameter(R, KX_IPARAM_NLP_CONVEX, convex);
  }
  if (!err && static_cast<int>(prio.size()) == nR) err = KXloadVarPriorities(R, prio.data());
  rec->nReducedCols = nR;
  if (!err) err = KXloadVarType(R, vtypes.data());
  // The loaded model's functions evaluate the reduced model's nonlinear rows and
  // objective at the mapped points.
  if (!err && nlPresent) err = mpre_nl_forward_install(rec, model, R, colMap.data(), nR, rowMap.data(), ctx->m);
  if (err) {
    KXdeleteModel(&R);
    return err;
  }
  *reduced = R;
  err = carry_known_point(model, R, rec, nR);
  if (err) {
    KXdeleteModel(reduced);
    return err;
  }
  *status = 1;
  if (withGraph) hand_over_mapped(ctx, graph, nR, redIndex);
  return 0;
}
