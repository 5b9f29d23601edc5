// One component of the root decomposition solved as a fresh, silent MIP of its own,
// whose progress feeds the parent's counters and whose polls run the parent's
// dispatcher, so that the parent's interrupts stop it.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

struct Counts {
  int lp = 0, branches = 0;
  double sim = 0.0, bar = 0.0, nlp = 0.0;
  int refactor[3] = {0, 0, 0};
};

Counts read_counts(const MipSolution *s) {
  Counts c;
  if (!s) return c;
  c.lp = s->nLpCount;
  c.branches = s->nBranchCount;
  c.sim = s->dSimIter;
  c.bar = s->dBarIter;
  c.nlp = s->dNlpIter;
  for (int k = 0; k < 3; ++k) c.refactor[k] = s->anRefactor[k];
  return c;
}

void write_counts(MipSolution *s, const Counts &c) {
  if (!s) return;
  s->nLpCount = c.lp;
  s->nBranchCount = c.branches;
  s->dSimIter = c.sim;
  s->dBarIter = c.bar;
  s->dNlpIter = c.nlp;
  for (int k = 0; k < 3; ++k) s->anRefactor[k] = c.refactor[k];
}

Counts add(const Counts &a, const Counts &b) {
  Counts c;
  c.lp = a.lp + b.lp;
  c.branches = a.branches + b.branches;
  c.sim = a.sim + b.sim;
  c.bar = a.bar + b.bar;
  c.nlp = a.nlp + b.nlp;
  for (int k = 0; k < 3; ++k) c.refactor[k] = a.refactor[k] + b.refactor[k];
  return c;
}

}  // namespace

int dec_component_progress(KXmodel sub, int, void *parentContext) {
  BnbContext *ctx = static_cast<BnbContext *>(parentContext);
  const KXmodel w = ctx->work_model;
  if (!w->pMipSolution) return env_callback_dispatch(w, ctx->start_stamp, -1.0, KX_LOC_MIP, 1);
  MipSolution *callerSol = ctx->caller_model ? ctx->caller_model->pMipSolution : nullptr;
  const Counts noted = read_counts(w->pMipSolution);
  const Counts raised = add(noted, read_counts(sub ? sub->pMipSolution : nullptr));
  write_counts(w->pMipSolution, raised);
  write_counts(callerSol, raised);
  const int r = env_callback_dispatch(w, ctx->start_stamp, -1.0, KX_LOC_MIP, 1);
  write_counts(w->pMipSolution, noted);
  write_counts(callerSol, noted);
  // The sub-solve does not act on the answer of its closing report; the parent search
  // keeps a stop asked there for its next stop test.
  if (r < 0) bnb_keep_stop(ctx, KXERR_USER_INTERRUPT);
  return r;
}

int dec_solve_component_mip(BnbContext *ctx, int component, const int *columnStart,
                            const int *columnList, const int *columnLabel, const double *lb,
                            const double *ub, double *x, int *result, int *rowMark) {
  *result = 0;
  const KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  const int first = columnStart[0], nc = columnStart[1] - columnStart[0];
  std::vector<int> rows;
  KXmodel sub = nullptr;
  int ret = 0;
  try {
    // 1. The component's active rows, in increasing index.  The column walk may read
    // the model's stored entries, which keep the zeros (and tiny values) that the row
    // lists dropped; such an entry links the column to a row of another component, whose
    // right-hand side alone would make the sub-model wrongly infeasible.  Only the rows
    // labelled with this component belong to it.
    const int *rowLabel = columnLabel + lp.nCols;
    auto outside = [&](int r) { return lp.rowSense[r] == BB_SENSE_N || rowLabel[r] != component; };
    int nnz = 0;
    for (int t = 0; t < nc; ++t)
      prop_for_column(&lp, columnList[first + t], [&](int r, double) {
        ++nnz;
        if (outside(r) || rowMark[r]) return;
        rowMark[r] = 1;
        rows.push_back(r);
      });
    std::sort(rows.begin(), rows.end());
    const int nr = static_cast<int>(rows.size());
    // Columns in no active row take their cost-best bound; no model is needed.
    if (nr == 0) {
      bool finite = true;
      for (int t = 0; t < nc; ++t) {
        const int j = columnList[first + t];
        const double c = lp.objSign * w->padC[j];
        const double v = c < 0.0 ? ub[j] : lb[j];
        if (std::fabs(v) >= 1e28) finite = false;
        else x[j] = v;
      }
      if (finite) *result = 1;
      return 0;
    }
    // 2.-3. A silent model with tight tolerances.
    int err = 0;
    sub = KXcreateModel(w->pEnv, &err);
    if (!sub || err) throw 0;
    if (KXsetProbAllocSizes(sub, nc, 0, -1, nnz + 1, -1, -1)) throw 0;
    const int silent[] = {KX_IPARAM_MIP_PREPRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL,
                          KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                          KX_IPARAM_GOP_PRINTLEVEL, KX_IPARAM_MIP_PREHEU_LEVEL};
    for (int id : silent) (void)KXsetModelIntParameter(sub, id, 0);
    (void)KXsetModelIntParameter(sub, KX_IPARAM_MIP_HEULEVEL, 1);
    (void)KXsetModelLogfunc(sub, nullptr, nullptr);
    const double T = ctx->has_time_limit ? ctx->time_limit : -1.0;
    if (T >= 0.0) (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_TIMLIM, mip_time_budget(ctx, T, T));
    (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_RELOPTTOL, 1e-8);
    (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_PEROPTTOL, 1e-8);
    (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_INTTOL, 1e-7);
    (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_RELINTTOL, 1e-8);
    // The component may hold the big-M rows of a set reformulation, which the solve of
    // the whole model marks by a lower bound for the tight tolerance of their binaries.
    if (ctx->bigm_for_inttol > 0.0)
      (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_BIGM_FOR_INTTOL, ctx->bigm_for_inttol);
    (void)KXsetCallback(sub, dec_component_progress, ctx);
    (void)KXsetModelIntParameter(sub, KX_IPARAM_OBJSENSE, lp.objSign == 1.0 ? 1 : -1);
    // 4. Rows, with the fixed columns moved into the right-hand sides.
    if (nr > 0) {
      std::vector<char> types(static_cast<size_t>(nr));
      std::vector<double> rhs(static_cast<size_t>(nr));
      for (int r = 0; r < nr; ++r) {
        const int i = rows[r];
        rowMark[i] = r + 1;  // 1-based while building: 0 stays "not in the sub-model"
        const int s = lp.rowSense[i];
        types[r] = s == BB_SENSE_L ? 'L' : s == BB_SENSE_G ? 'G' : 'E';
        double b = w->padB[i];
        for (const BbEntry &e : lp.rowMatrix[i])
          if (e.index >= 0 && e.index < lp.nCols && columnLabel[e.index] < 0) b -= lb[e.index] * e.value;
        rhs[r] = b;
      }
      if (KXaddConstraints(sub, nr, types.data(), nullptr, nullptr, nullptr, nullptr, rhs.data()))
        throw 0;
    }
    // 5. Columns.
    std::vector<char> ctype(static_cast<size_t>(nc));
    std::vector<int> cstart(static_cast<size_t>(nc) + 1, 0), crow;
    std::vector<double> cval, cost(static_cast<size_t>(nc)), clb(static_cast<size_t>(nc)),
        cub(static_cast<size_t>(nc));
    for (int t = 0; t < nc; ++t) {
      const int j = columnList[first + t];
      prop_for_column(&lp, j, [&](int r, double a) {
        if (outside(r) || rowMark[r] <= 0) return;
        crow.push_back(rowMark[r] - 1);
        cval.push_back(a);
      });
      cstart[t + 1] = static_cast<int>(crow.size());
      ctype[t] = ctx->ipdata.colToInt && ctx->ipdata.colToInt[j] >= 0 ? 'I' : 'C';
      cost[t] = w->padC[j];
      clb[t] = lb[j];
      cub[t] = ub[j];
    }
    if (crow.empty()) {
      crow.push_back(0);
      cval.push_back(0.0);
    }
    if (KXaddVariables(sub, nc, ctype.data(), nullptr, cstart.data(), nullptr, cval.data(),
                       crow.data(), cost.data(), clb.data(), cub.data()))
      throw 0;
    // 6.-8. Solve and take the optimum.
    (void)KXsetModelDouParameter(sub, KX_DPARAM_MIP_OBJ_THRESHOLD, -1e30);
    int st = 0;
    const int rc = KXsolveMIP(sub, &st);
    if (rc == KXERR_USER_INTERRUPT) {
      ret = KXERR_USER_INTERRUPT;
      throw 0;
    }
    if (rc) throw 0;
    int status = 0;
    if (KXgetMIPSolutionStatus(sub, &status)) throw 0;
    if (status == KX_STATUS_OPTIMAL) {
      std::vector<double> buf(static_cast<size_t>(nc) + 1);
      double obj = 0.0;
      if (KXgetMIPSolution(sub, &obj, buf.data()) == 0) {
        for (int t = 0; t < nc; ++t) x[columnList[first + t]] = buf[t];
        *result = 1;
      }
    } else if (status == KX_STATUS_INFEASIBLE) {
      *result = -1;
    }
    // 9. The sub-model's counts join the parent's totals.
    if (sub->pMipSolution) {
      const Counts c = read_counts(sub->pMipSolution);
      ctx->lp_count += c.lp;
      ctx->branch_count += c.branches;
      ctx->sim_iters += c.sim;
      ctx->bar_iters += c.bar;
      ctx->nlp_iters += c.nlp;
      ctx->stat_a += c.refactor[0];
      ctx->stat_b += c.refactor[1];
      ctx->stat_c += c.refactor[2];
      if (w->pMipSolution) {
        Counts total;
        total.lp = ctx->lp_count;
        total.branches = ctx->branch_count;
        total.sim = ctx->sim_iters;
        total.bar = ctx->bar_iters;
        total.nlp = ctx->nlp_iters;
        total.refactor[0] = ctx->stat_a;
        total.refactor[1] = ctx->stat_b;
        total.refactor[2] = ctx->stat_c;
        write_counts(w->pMipSolution, total);
        if (ctx->caller_model) write_counts(ctx->caller_model->pMipSolution, total);
      }
    }
  } catch (int) {
  } catch (const std::bad_alloc &) {
    *result = 0;
  }
  // 10.
  for (int r : rows) rowMark[r] = 0;
  if (sub) (void)KXdeleteModel(&sub);
  return ret;
}
