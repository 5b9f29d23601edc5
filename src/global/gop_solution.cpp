// The global result record and the copies between it and the LP/NLP and MIP records,
// which move results between the input model of a global run and its derived models.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/mem.h"

namespace {

// Sizes and fills the global, MIP and LP/NLP result records and converts one kind into another. A
// copy first resizes the target, which also sets its status to unknown, then copies as many point
// entries as both sides hold, and writes the scalar fields last. Copies between records of the
// same LP/NLP or MIP kind leave iteration counts alone, and separate adders accumulate those. One
// routine applies the copies at model level and can recompute the objective column, and the last
// one aligns the reported objective with the model's own data.
void copy_doubles(double *to, const double *from, int n) {
  if (to && from && n > 0) std::memcpy(to, from, sizeof(double) * n);
}

// Replaces a pair block of 2 * cap doubles, keeping min(old, cap) entries of each half.
int regrow_pair(double **first, double **second, int oldCap, int cap) {
  double *fresh = nullptr;
  if (cap > 0 && mem_calloc_doubles(&fresh, 2 * static_cast<mem_count_t>(cap), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  // The halves are copied one by one because the second starts at a different offset in the new
  // block. Growing from 3 to 5 moves its first entry from position 3 to position 5.
  const int keep = std::max(0, std::min(oldCap, cap));
  if (*first && fresh && keep > 0) {
    std::memcpy(fresh, *first, sizeof(double) * keep);
    if (*second) std::memcpy(fresh + cap, *second, sizeof(double) * keep);
  }
  // Both arrays live in one block owned by the first pointer, so this single call releases the two
  // of them. With a capacity of 0 both pointers end as null.
  mem_free(first);
  *first = fresh;
  *second = fresh ? fresh + cap : nullptr;
  return 0;
}

// A negative length counts as 0, which releases the array. If growing fails, the recorded length
// keeps its old value.
int resize_point(double **x, int *len, int n) {
  n = std::max(n, 0);
  if (n == 0) {
    mem_free(x);
    *len = 0;
    return 0;
  }
  if (mem_grow_aside(x, *len, n)) return KXERR_NOT_ENOUGH_MEMORY;
  *len = n;
  return 0;
}

int whole_seconds(TimeStamp t) { return tim_seconds(t); }

// A solution that one LP or MIP solve produced: one point found, no box searched, and
// every time stamp the solve's own elapsed time.
void one_solve_counters(GopSolution *g, TimeStamp elapsed) {
  // Needs dObj and dBestBound, so the caller must set both before this call. The gap is a signed
  // difference: objective 10 with bound 8.5 gives 1.5, and a record converted from an LP gives 0.
  g->opt_gap = g->dObj - g->dBestBound;
  g->nsol_found = g->nsol_total = 1;
  g->dBbIter = 0.0;
  g->nBoxes = 0;
  g->nActiveBoxes = 0;
  g->nNewSol = 1;
  g->best_iter = 0.0;
  g->nMaxDepth = 0;
  // Every time field is in whole seconds, and the first and best times equal the total because the
  // single point arrives with the end of the solve.
  g->nTotTime = whole_seconds(elapsed);
  g->dFirstTime = g->dBestTime = g->nTotTime;
}

}  // namespace

int gop_gopsol_resize(GopSolution *g, int n) {
  if (!g) return KXERR_ILLEGAL_NULL_POINTER;
  if (resize_point(&g->padX, &g->nXLen, n)) return KXERR_NOT_ENOUGH_MEMORY;
  // The old status no longer describes the resized point. Callers that fill the record must
  // therefore set the status after this call, not before it.
  g->nGopStatus = KX_STATUS_UNKNOWN;
  return 0;
}

int gop_gopsol_prepare(GopSolution *g, int n) { return gop_gopsol_resize(g, n); }

int gop_copy_gopsol(const GopSolution *s, GopSolution *d, int n) {
  if (!s || !d) return KXERR_ILLEGAL_NULL_POINTER;
  // A record copied onto itself is left untouched, and in that case n is not applied either.
  if (s == d) return 0;
  if (gop_gopsol_resize(d, n)) return KXERR_NOT_ENOUGH_MEMORY;
  // The point is copied before the whole-record assignment below, which overwrites the target's
  // array pointer and length. Both are saved and put back afterwards. Otherwise the two records
  // would share the source's array and the target's own would be lost.
  copy_doubles(d->padX, s->padX, std::min(n, s->nXLen));
  double *x = d->padX;
  const int len = d->nXLen;
  *d = *s;
  d->padX = x;
  d->nXLen = len;
  return 0;
}

int gop_lpsol_to_gopsol(const LpNlpSolution *lp, GopSolution *g, int n) {
  if (!lp || !g) return KXERR_ILLEGAL_NULL_POINTER;
  if (gop_gopsol_resize(g, n)) return KXERR_NOT_ENOUGH_MEMORY;
  copy_doubles(g->padX, lp->padX, std::min(n, lp->nVarsCap));
  // The LP/NLP value serves as its own bound, which makes the gap computed below zero.
  g->dObj = g->dBestBound = lp->dPobj;
  g->nGopStatus = lp->nModelStatus;
  g->dSimIter = lp->dSimIter;
  g->dBarIter = lp->dBarIter;
  g->dNlpIter = lp->dNlpIter;
  for (int k = 0; k < 3; ++k) g->anRefactor[k] = lp->anSpxCount[k];
  one_solve_counters(g, lp->tsElapsed);
  g->dPfeas = lp->dPinfeas;
  g->dIntPfeas = 0.0;
  return 0;
}

int gop_mipsol_to_gopsol(const MipSolution *mip, GopSolution *g, int n) {
  if (!mip || !g) return KXERR_ILLEGAL_NULL_POINTER;
  if (gop_gopsol_resize(g, n)) return KXERR_NOT_ENOUGH_MEMORY;
  copy_doubles(g->padX, mip->padX, std::min(n, mip->nXLen));
  g->dObj = mip->dMipObj;
  // A MIP solve may stop before its bound meets its value, so the bound is carried separately and
  // the gap can be nonzero.
  g->dBestBound = mip->dBestBound;
  g->nGopStatus = mip->nMipStatus;
  g->dLpCount = mip->nLpCount;
  g->dMipBranch = mip->nBranchCount;
  g->dSimIter = mip->dSimIter;
  g->dBarIter = mip->dBarIter;
  g->dNlpIter = mip->dNlpIter;
  for (int k = 0; k < 3; ++k) g->anRefactor[k] = mip->anRefactor[k];
  one_solve_counters(g, mip->tsTotTime);
  g->dPfeas = mip->dPfeas;
  g->dIntPfeas = mip->dIntPfeas;
  return 0;
}

int gop_lpsol_resize(LpNlpSolution *lp, int nrows, int ncols) {
  if (!lp) return KXERR_ILLEGAL_NULL_POINTER;
  nrows = std::max(nrows, 0);
  ncols = std::max(ncols, 0);
  // When the row count is unchanged the whole block is skipped, and the row values and
  // interior-point arrays survive the call.
  if (nrows != lp->nConsCap) {
    mem_free(&lp->pRowWork);
    // The interior-point arrays are sized with the old counts; the next barrier solve
    // makes them again.
    mem_free(&lp->padIpmS);
    lp->padIpmY = nullptr;
    if (nrows == 0) mem_free(&lp->panRstatus);
    else if (mem_grow_aside(&lp->panRstatus, lp->nConsCap, nrows)) return KXERR_NOT_ENOUGH_MEMORY;
    // padS owns the shared block and padY points at its upper half, so padY must never be freed by
    // itself.
    if (regrow_pair(&lp->padS, &lp->padY, lp->nConsCap, nrows)) return KXERR_NOT_ENOUGH_MEMORY;
    lp->nConsCap = lp->nConsHeld = nrows;
  }
  // Rows and columns are handled independently, so a change in one count leaves the arrays of the
  // other alone.
  if (ncols != lp->nVarsCap) {
    mem_free(&lp->padIpmDj);
    lp->padIpmX = nullptr;
    mem_free(&lp->padDjCone);
    if (ncols == 0) mem_free(&lp->panCstatus);
    else if (mem_grow_aside(&lp->panCstatus, lp->nVarsCap, ncols)) return KXERR_NOT_ENOUGH_MEMORY;
    // Here padDj is the owner and padX is the upper half. Any pointer to padX taken before a
    // resize may be stale afterwards.
    if (regrow_pair(&lp->padDj, &lp->padX, lp->nVarsCap, ncols)) return KXERR_NOT_ENOUGH_MEMORY;
    lp->nVarsCap = lp->nVarsHeld = ncols;
  }
  // Only the model and primal statuses are reset; the dual and basis statuses keep their values
  // until the caller writes them.
  lp->nModelStatus = KX_STATUS_UNKNOWN;
  lp->nPrimalStatus = KX_STATUS_UNKNOWN;
  return 0;
}

int gop_lpsol_prepare(LpNlpSolution *lp, int nrows, int ncols) {
  return gop_lpsol_resize(lp, nrows, ncols);
}

int gop_mipsol_resize(MipSolution *mip, int n) {
  if (!mip) return KXERR_ILLEGAL_NULL_POINTER;
  if (resize_point(&mip->padX, &mip->nXLen, n)) return KXERR_NOT_ENOUGH_MEMORY;
  mip->nMipStatus = KX_STATUS_UNKNOWN;
  return 0;
}

int gop_mipsol_prepare(MipSolution *mip, int n) { return gop_mipsol_resize(mip, n); }

int gop_copy_lpsol(const LpNlpSolution *s, LpNlpSolution **pd, int ncSrc, int ncDst, int nrSrc,
                   int nrDst) {
  if (!s || !pd || !*pd) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *d = *pd;
  if (s == d) return 0;
  // This gives the target its final dimensions and resets its status, so it has to come before any
  // field is copied.
  if (gop_lpsol_resize(d, nrDst, ncDst)) return KXERR_NOT_ENOUGH_MEMORY;
  // The shortest of the three lengths rules. Going from 10 columns to 7 copies 7; going from 10 to
  // 12 copies 10 and leaves the last two as the resize left them.
  const int nc = std::min({ncSrc, ncDst, s->nVarsCap});
  const int nr = std::min({nrSrc, nrDst, s->nConsCap});
  copy_doubles(d->padX, s->padX, nc);
  copy_doubles(d->padS, s->padS, nr);
  copy_doubles(d->padDj, s->padDj, nc);
  copy_doubles(d->padY, s->padY, nr);
  if (d->panCstatus && s->panCstatus && nc > 0)
    std::memcpy(d->panCstatus, s->panCstatus, sizeof(int) * nc);
  if (d->panRstatus && s->panRstatus && nr > 0)
    std::memcpy(d->panRstatus, s->panRstatus, sizeof(int) * nr);
  // The statuses count as loaded only when the source held a basis: an interior-point
  // end holds none (every status 0), and handing those out as a basis would give the
  // host, the ranges and a warm start a basis with a basic variable in every position.
  d->nBasisStatus = s->nBasisStatus != KX_STATUS_UNLOADED ? KX_STATUS_LOADED : KX_STATUS_UNLOADED;
  // The scalar results follow, without the iteration counts: gop_lpsol_add_iters adds those to the
  // target's totals, and overwriting them here would lose work already counted.
  d->dPobj = s->dPobj;
  d->dPinfeas = s->dPinfeas;
  d->dDinfeas = s->dDinfeas;
  d->dDobj = s->dDobj;
  d->nModelStatus = s->nModelStatus;
  d->nPrimalStatus = s->nPrimalStatus;
  d->nDualStatus = s->nDualStatus;
  d->nMswGlobalEst = s->nMswGlobalEst;
  d->nMswPass = s->nMswPass;
  d->dMswPobj = s->dMswPobj;
  d->nMswNsol = s->nMswNsol;
  d->nNlpStatus = s->nNlpStatus;
  d->nIpmStatus = s->nIpmStatus;
  d->nErrorRow = s->nErrorRow;
  d->nMethodPlus1 = s->nMethodPlus1;
  d->dProgressObj = s->dProgressObj;
  d->nProgressInfeasRows = s->nProgressInfeasRows;
  d->dProgressInfeas = s->dProgressInfeas;
  d->nConsCap = d->nConsHeld = std::max(nrDst, 0);
  d->nVarsCap = d->nVarsHeld = std::max(ncDst, 0);
  return 0;
}

namespace {

// The solution fields of a MIP record apart from the point, the counts, the
// iterations and the time stamps.
void copy_mip_fields(const MipSolution *s, MipSolution *d) {
  d->dMipObj = s->dMipObj;
  d->dMipObjSaved = s->dMipObjSaved;
  d->dBestBound = s->dBestBound;
  d->nMipStatus = s->nMipStatus;
  d->nActiveNodes = s->nActiveNodes;
  d->nNewIpSol = s->nNewIpSol;
  d->nLType = s->nLType;
  d->dIntPfeas = s->dIntPfeas;
  d->dPfeas = s->dPfeas;
  d->dIntPfeasSaved = s->dIntPfeasSaved;
  d->dPfeasSaved = s->dPfeasSaved;
  d->nSavedFlag = s->nSavedFlag;
  d->nSavedStatus = s->nSavedStatus;
  d->nHeuLevel = s->nHeuLevel;
  d->nLastBranchStatus = s->nLastBranchStatus;
  d->dLastBranchObj = s->dLastBranchObj;
  // The solution count never falls in a copy: a source with 2 solutions leaves a target that has 5
  // at 5.
  d->nSolCount = std::max(s->nSolCount, d->nSolCount);
  std::memcpy(d->anCutCount, s->anCutCount, sizeof d->anCutCount);
  std::memcpy(d->anConClassCount, s->anConClassCount, sizeof d->anConClassCount);
  d->nCutPassCount = s->nCutPassCount;
  d->nFpIter = s->nFpIter;
  d->dFpDist = s->dFpDist;
  d->nRootInfo = s->nRootInfo;
  d->nLocalOpt = s->nLocalOpt;
  d->dRelaxBound = s->dRelaxBound;
  d->nRootLpStatus = s->nRootLpStatus;
  d->nUnproven = s->nUnproven;
  d->dUnprovenGap = s->dUnprovenGap;
}

}  // namespace

int gop_copy_mipsol(const MipSolution *s, MipSolution *d, int nSrc, int nDst) {
  if (!s || !d) return KXERR_ILLEGAL_NULL_POINTER;
  if (s == d) return 0;
  if (gop_mipsol_resize(d, nDst)) return KXERR_NOT_ENOUGH_MEMORY;
  // The point needs its own copy because copy_mip_fields leaves it out. It is limited by the
  // source's real array length as well as by both column counts.
  copy_doubles(d->padX, s->padX, std::min({nSrc, nDst, s->nXLen}));
  copy_mip_fields(s, d);
  return 0;
}

int gop_lpsol_to_mipsol(const LpNlpSolution *lp, MipSolution *mip, int nSrc, int nDst) {
  if (!lp || !mip) return KXERR_ILLEGAL_NULL_POINTER;
  if (gop_mipsol_resize(mip, nDst)) return KXERR_NOT_ENOUGH_MEMORY;
  copy_doubles(mip->padX, lp->padX, std::min({nSrc, nDst, lp->nVarsCap}));
  // The continuous result is taken as a finished MIP result, so its value is also the bound.
  mip->dMipObj = mip->dBestBound = lp->dPobj;
  // Codes 1 and 2 both become 1, while any other code passes through unchanged.
  mip->nMipStatus = (lp->nModelStatus == 1 || lp->nModelStatus == 2) ? 1 : lp->nModelStatus;
  mip->nActiveNodes = 0;
  mip->nNewIpSol = 1;
  mip->nLType = 5;
  mip->dPfeas = lp->dPinfeas;
  mip->dIntPfeas = 0.0;
  // The counters of cuts, passes and unproven results are cleared, so that nothing from an earlier
  // MIP solve in this record is reported with the new point.
  std::memset(mip->anCutCount, 0, sizeof mip->anCutCount);
  std::memset(mip->anConClassCount, 0, sizeof mip->anConClassCount);
  mip->nCutPassCount = 0;
  mip->nFpIter = 0;
  mip->dFpDist = 0.0;
  mip->nRootInfo = 0;
  mip->nLocalOpt = 0;
  mip->nUnproven = 0;
  mip->dUnprovenGap = 0.0;
  mip->nSolCount = 1;
  return 0;
}

int gop_mipsol_to_lpsol(const MipSolution *mip, LpNlpSolution *lp, int nSrc, int ncols, int nrows) {
  if (!mip || !lp) return KXERR_ILLEGAL_NULL_POINTER;
  if (gop_lpsol_resize(lp, nrows, ncols)) return KXERR_NOT_ENOUGH_MEMORY;
  // Only the point has a counterpart in the MIP record. Row activities, duals and reduced costs
  // are not filled here.
  copy_doubles(lp->padX, mip->padX, std::min({ncols, nSrc, mip->nXLen}));
  lp->nBasisStatus = KX_STATUS_LOADED;
  lp->dPobj = mip->dMipObj;
  lp->nModelStatus = lp->nPrimalStatus = mip->nMipStatus;
  lp->dProgressObj = mip->dMipObj;
  // The MIP bound takes the place of the dual objective, which keeps the distance between value
  // and bound readable from the LP/NLP record.
  lp->dDobj = mip->dBestBound;
  lp->dPinfeas = mip->dPfeas;
  return 0;
}

int gop_copy_model_sol(KXmodel src, KXmodel dst, int kind, int objcol) {
  if (!src || !dst) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = 0;
  double *x = nullptr;
  double *obj = nullptr;
  if (kind == 0) {
    // The target record is created on demand, because the copy below needs an existing one.
    if (!dst->pSolution && (rc = mdl_init_lp_solution(dst))) return rc;
    if (src->pSolution)
      rc = gop_copy_lpsol(src->pSolution, &dst->pSolution, src->nVars, dst->nVars, src->nCons,
                          dst->nCons);
    if (rc) return rc;
    // Read only after the copy, since its resize may have replaced the array.
    x = dst->pSolution->padX;
    obj = &dst->pSolution->dPobj;
  } else {
    if (!dst->pMipSolution && (rc = mdl_init_mip_solution(dst))) return rc;
    // A MIP record is preferred, and an LP/NLP record is converted when the source has no other.
    // With neither there is no result to hand over, which is an internal error.
    if (src->pMipSolution)
      rc = gop_copy_mipsol(src->pMipSolution, dst->pMipSolution, src->nVars, dst->nVars);
    else if (src->pSolution)
      rc = gop_lpsol_to_mipsol(src->pSolution, dst->pMipSolution, src->nVars, dst->nVars);
    else
      return KXERR_INTERNAL_ERROR;
    if (rc) return rc;
    x = dst->pMipSolution->padX;
    obj = &dst->pMipSolution->dMipObj;
  }
  // A negative objcol turns this step off. Otherwise the objective is evaluated at the copied
  // point, and both the objective column and the reported value take the result. A column holding
  // 3.0000004 where the evaluation gives 3 ends as 3 in both places. If the evaluation fails, the
  // copied values stay and its code is returned.
  if (objcol >= 0 && x && objcol < dst->nVars) {
    double v = 0.0;
    rc = KXexecuteInstruct(dst, 1, 0, 0, 0, 0, 0, x, nullptr, nullptr, &v, nullptr, nullptr,
                           nullptr);
    if (!rc) {
      x[objcol] = v;
      *obj = v;
    }
  }
  return rc;
}

int gop_lpsol_add_iters(const LpNlpSolution *s, LpNlpSolution *d) {
  // Unlike the copies, the adders treat a missing record as nothing to add and report success.
  if (!s || !d) return 0;
  d->dBarIter += s->dBarIter;
  d->dSimIter += s->dSimIter;
  d->dNlpIter += s->dNlpIter;
  d->dNlpIterSum += s->dNlpIterSum;
  d->dBarIterSum += s->dBarIterSum;
  d->dSimIterSum += s->dSimIterSum;
  return 0;
}

int gop_mipsol_add_counters(const MipSolution *s, MipSolution *d) {
  if (!s || !d) return 0;
  d->nLpCount += s->nLpCount;
  d->nBranchCount += s->nBranchCount;
  d->nActiveNodes += s->nActiveNodes;
  d->dSimIter += s->dSimIter;
  d->dBarIter += s->dBarIter;
  d->dNlpIter += s->dNlpIter;
  for (int k = 0; k < 3; ++k) d->anRefactor[k] += s->anRefactor[k];
  // Times accumulate too, so the target ends with the sum over the solves added to it.
  d->tsTotTime = tim_add(d->tsTotTime, s->tsTotTime);
  d->tsHeuTime = tim_add(d->tsHeuTime, s->tsHeuTime);
  // The first nonzero saved status wins: once the target holds one, later sources add their counts
  // but do not replace it or its flag.
  if (d->nSavedStatus == 0) {
    d->nSavedFlag = s->nSavedFlag;
    d->nSavedStatus = s->nSavedStatus;
  }
  return 0;
}

int gop_new_gopsol(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  // The old record goes first, so its point is lost even if the allocation that follows fails.
  // Anything still needed from it must be copied out before the call.
  mdl_free_gop_solution(&model->pGopSolution);
  return mdl_alloc_gop_solution(model);
}

void gop_report_objective_at_point(KXmodel m) {
  GopSolution *g = m ? m->pGopSolution : nullptr;
  // The point must cover every column, and the status must stand for a real solution. An unbounded
  // result is excluded because its value is not tied to the stored point.
  if (!g || !g->padX || g->nXLen < m->nVars || !lin_status_has_solution(g->nGopStatus) ||
      g->nGopStatus == KX_STATUS_UNBOUNDED)
    return;
  // The objective is evaluated from the model's data: a model given as instruction lists
  // or by callbacks keeps the run's value.
  if ((m->pInstructList && m->nInstructLoaded && !m->nInstructFromSolve) || m->nNLPobj > 0 || m->pfFuncEval)
    return;
  int errors = 0;
  const double v = nlp_objective_value(m, g->padX, &errors);
  // The tolerance grows with the value: at v = 1000 a difference up to about 0.01 is accepted. An
  // evaluation error or a value that is not finite also leaves the record alone.
  if (errors || !std::isfinite(v) || std::fabs(v - g->dObj) > 1e-5 * (1.0 + std::fabs(v))) return;
  // A value past the bound would contradict it: the point then keeps the run's value.
  const double slack = 1e-9 * (1.0 + std::fabs(v));
  // The direction depends on the sense, since the bound lies below the value when minimising and
  // above it when maximising. Minimising with bound and run value 100 and v = 99.9995, the
  // difference passes the test above, but v lies below the bound by more than the slack, so 100
  // stays.
  if (m->nObjSense == KX_MAX ? g->dBestBound < v - slack : g->dBestBound > v + slack) return;
  // Kept before the overwrite, because the exact comparison with it below tells which other
  // records report this same result. A record with a different value belongs to another result and
  // is not changed.
  const double old = g->dObj;
  g->dObj = v;
  if (MipSolution *mip = m->pMipSolution)
    if (mip->dMipObj == old) mip->dMipObj = v;
  if (LpNlpSolution *s = m->pSolution)
    if (s->dPobj == old) s->dPobj = v;
}
