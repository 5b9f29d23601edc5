// The pre-relaxation heuristic entry: sets and semicontinuous columns reformulated,
// optionally MIP presolve, the local-search heuristic on the (reduced) model, and its
// solution mapped back into the model's MIP solution.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "mip/bnb.h"
#include "mip/mip_prerelax.h"
#include "mip/mip_report.h"
#include "mip/mip_unbounded_verdict.h"
#include "mip/prop/bb_ipdata.h"
#include "model/hook_forward.h"
#include "model/load_common.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"

namespace {

struct Sizes {
  int n = 0, m = 0, cones = 0, nz = 0, qnz = 0, nlnz = 0, nlobj = 0;
};

Sizes sizes_of(KXmodel model) {
  Sizes s;
  (void)KXgetDimensions(model, &s.n, &s.m, &s.cones, &s.nz, &s.qnz, nullptr, &s.nlnz, &s.nlobj, nullptr, nullptr,
                        nullptr);
  return s;
}

// The MIP feasibility tolerance of the option block: the LP one, or the larger of the
// LP and NLP ones for a model with nonlinear terms.
void set_feasibility_tolerance(KXmodel model, const Sizes &z) {
  double feas = model->pLpOptions->dFeasTol;
  if (z.nlnz + z.nlobj > 0) feas = std::max(model->pNlpOptions->dFeasTol, feas);
  model->pMipOptions->dPivotTol = feas;
}

// Whether the model's stored point satisfies its rows, bounds and integrality within
// the MIP tolerances (the rows more loosely in a model with nonlinear parts).
bool stored_point_fits(KXmodel model) {
  double pf = 0.0, pi = 0.0;
  int nerr = 0;
  if (!mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1) || nerr != 0) return false;
  const double tol = model->pMipOptions->dPivotTol > 0.0 ? model->pMipOptions->dPivotTol : 1e-7;
  double itol = 1e-6;
  (void)KXgetModelDouParameter(model, KX_DPARAM_MIP_INTTOL, &itol);
  const bool rowsOk = pf < tol || (pf < std::fmin(10000.0 * tol, 0.001) && model->nNLPnnz > 0);
  return rowsOk && pi < itol;
}

// Whether the stored point, valued on the whole model, is strictly better than the
// solution and the cutoff the model held before the heuristic.
bool improves_kept(KXmodel model, int keptStatus, double keptObj, int keptUseCutoff, double keptCutoff) {
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  const double obj = model->pMipSolution->dMipObj;
  const bool keptPoint = keptStatus == KX_STATUS_OPTIMAL || keptStatus == KX_STATUS_FEASIBLE;
  if (keptPoint && !(sense * obj < sense * keptObj)) return false;
  return keptUseCutoff == 0 || sense * obj < sense * keptCutoff;
}

void log_infeasibilities(KXmodel model, const MipReport &r, bool found) {
  double pf = 0.0, pi = 0.0;
  int nerr = 0;
  if (!mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1)) return;
  MipSolution *s = model->pMipSolution;
  s->dPfeas = pf;
  s->dIntPfeas = pi;
  if (found)
    mip_log(r, "\nFOUND MIP solution in PRERELAX HEU,  Original Objvalue  : %e  (*P)\n", s->dMipObj);
  mip_log(r, "\nInfeasibility of solution: %2.1e", pf);
  mip_log(r, "\nInteger infeasibility of solution: %2.1e\n\n", pi);
}

// Steps 4 to 9 on the reformulated model; the caller undoes the reformulation.
// *open is set when presolve leaves the verdict between unbounded and infeasible.
int prerelax(KXmodel model, int iHeuLevel, int iPreLevel, int iPrintLevel, int *pnStatus, const Sizes &z,
             unsigned nip, TimeStamp callStart, KXmodel *reduced, ConflictGraph **graph, bool *open) {
  MipOptions *mo = model->pMipOptions;
  int msgLevel, heuPrint;
  if (iPrintLevel == -1) {
    msgLevel = mo->nPrintLevel;
    heuPrint = msgLevel == 0 ? 0 : msgLevel > 2 ? 2 : 1;
  } else {
    msgLevel = heuPrint = iPrintLevel;
  }
  char buf[256];
  const MipReport r{model, buf, msgLevel};
  double preTime = mo->dTimeLimit;
  if (preTime > 0.0) preTime /= 2.0;
  MipSolution *s = model->pMipSolution;
  bool known = s->nMipStatus == KX_STATUS_FEASIBLE;
  const bool nonlinear = z.qnz + z.nlnz + z.nlobj > 0;
  PresolveRecord record{};
  // Released on every way out, a failed allocation thrown part-way included (the
  // release clears the record, so the explicit ones below stay harmless).
  struct RecordRelease {
    PresolveRecord *record;
    ~RecordRelease() { pre_record_free(record); }
  } releaseRecord{&record};
  KXmodel work = model;
  if (iPreLevel == 0) {
    mip_log(r, "\nOri. size (m, n, nz,  nip): %6d, %6d, %8d,  %6u\n", z.m, z.n, z.nz,
            static_cast<unsigned>(prop_count_integers(model)));
    mip_log(r, "\n");
  } else {
    if (z.cones > 0)
      mip_log(r, "\nOri. size (m, n, c, nz,  nip): %6d, %6d, , %6u, %8d,  %6u\n", z.m, z.n,
              static_cast<unsigned>(z.cones), z.nz, nip);
    else if (nonlinear)
      mip_log(r, "\nOri. size (m, n, nz, nlpnz,  nip): %6d, %6d, %8d, %6d,  %6u\n", z.m, z.n, z.nz,
              z.qnz + z.nlnz + z.nlobj, nip);
    else
      mip_log(r, "\nOri. size (m, n, nz,  nip): %6d, %6d, %8d,  %6u\n", z.m, z.n, z.nz, nip);
    const TimeStamp preStart = tim_now();
    s->nNewIpSol = 10;
    int status = 0;
    const int err = mpre_presolve_mip(model, reduced, &record, iPreLevel, mo->nPreElimFill, mo->nPrePrintLevel,
                                      preTime, &status, mo->nUseCutoffObj, mo->dCutoffObj, nullptr, graph, 1,
                                      msgLevel, &preStart, 0);
    s = model->pMipSolution;
    s->nNewIpSol = 0;
    cgraph_free(graph);
    if (s->nMipStatus == KX_STATUS_FEASIBLE) known = true;
    const TimeStamp spent = tim_diff(tim_now(), preStart);
    s->tsPre = spent;
    if (*reduced) {
      if (!(*reduced)->pMipSolution && mdl_init_mip_solution(*reduced) != 0) {
        pre_record_free(&record);
        return KXERR_NOT_ENOUGH_MEMORY;
      }
      (*reduced)->pMipSolution->tsPre = spent;
    }
    if (status == 1 && !err && *reduced) {
      work = *reduced;
      const Sizes w = sizes_of(work);
      const int nipW = prop_count_integers(work);
      if (z.cones > 0)
        mip_log(r, "New  size (m, n, c, nz,  nip): %6u, %6u, %6u, %8u,  %6d\n", static_cast<unsigned>(w.m),
                static_cast<unsigned>(w.n), static_cast<unsigned>(w.cones), static_cast<unsigned>(w.nz), nipW);
      else if (nonlinear)
        mip_log(r, "\nNew. size (m, n, nz, nlpnz,  nip): %6d, %6d, %8d, %6d,  %6u\n", w.m, w.n, w.nz,
                w.qnz + w.nlnz + w.nlobj, static_cast<unsigned>(nipW));
      else
        mip_log(r, "New  size (m, n, nz,  nip): %6u, %6u, %8u,  %6d\n", static_cast<unsigned>(w.m),
                static_cast<unsigned>(w.n), static_cast<unsigned>(w.nz), nipW);
    } else {
      mip_log(r, "\n");
      if (err) {
        pre_record_free(&record);
        return err;
      }
      bool solved = false, declareOptimal = false;
      switch (status) {
        case 3:
          mip_log(r, "Model solved to optimality in MIP presolve.\n");
          solved = true;
          break;
        case -1:
          if (known) {
            mip_log(r, "Model solved to optimality in MIP presolve.\n");
            solved = declareOptimal = true;
            break;
          }
          mip_log(r, "Problem found infeasible in MIP presolving.\n");
          s->nMipStatus = KX_STATUS_INFEASIBLE;
          pre_record_free(&record);
          return 0;
        case -2:
          // Presolve found an improving direction without limit; the model is unbounded
          // only when it has a feasible point (the rest may have none).
          mip_log(r, "Problem found unbounded in MIP presolving.\n");
          s->nMipStatus = known ? KX_STATUS_UNBOUNDED : KX_STATUS_INFORUNB;
          *open = !known;
          pre_record_free(&record);
          return 0;
        case -3:
          mip_log(r, "Problem found to have numerical errors.\n");
          s->nMipStatus = KX_STATUS_NUMERICAL_ERROR;
          pre_record_free(&record);
          return 0;
        case 0: mip_log(r, "Model not changed.\n"); break;
        default: break;
      }
      if (solved) {
        if (*reduced) KXdeleteModel(reduced);
        int rc = 0;
        if (declareOptimal) {
          s->nMipStatus = KX_STATUS_OPTIMAL;
          s->dBestBound = s->dMipObj;
        } else {
          std::vector<double> x(static_cast<size_t>(model->nVars) + 1, 0.0);
          mpre_postsolve_mip(&record, model, x.data(), nullptr, &rc);
          const int taken = mip_prerelax_take_point(model, x.data(), known);
          if (taken <= 0) {
            // Presolve's point does not satisfy the model or the cutoff: nothing is
            // decided here.
            pre_record_free(&record);
            mip_log(r, taken < 0 ? "The point of MIP presolve misses the objective cutoff; it is not taken.\n\n"
                                 : "The point of MIP presolve violates the model; it is not taken.\n\n");
            return rc;
          }
          s->dBestBound = s->dMipObj;
        }
        pre_record_free(&record);
        s->nRdCons = s->nRdVars = s->nRdNonz = s->nRdInt = 0;
        log_infeasibilities(model, r, false);
        s->nMipStatus = KX_STATUS_OPTIMAL;
        if (model->pfMIPCallback) {
          // The host may not change or free the model while the solve still works on it.
          HostCallScope scope(model);
          // The solve goes on after this point unless the host asks to stop here; the
          // point stays the proven optimum.
          if (mdl_call_incumbent_hook(model, s->dMipObj, s->padX) != 0 &&
              rc == 0)
            rc = KXERR_USER_INTERRUPT;
        }
        mip_log(r, "Optimal obj value found in MIP presolve=%f \n\n", s->dMipObj * model->dObjPrintMul);
        return rc;
      }
      if (*reduced) KXdeleteModel(reduced);
    }
    mip_log(r, "\nTime Consumed in probing: %.2f (sec.)\n", tim_to_seconds(spent));
    mip_log(r, "\n");
  }
  // The heuristic on the working model.
  if (work != model) {
    s->tsStart = callStart;
    const Sizes w = sizes_of(work);
    s->nRdCons = w.m;
    s->nRdVars = w.n;
    s->nRdNonz = w.nz;
    s->nRdInt = prop_count_integers(work);
    if (known) {
      work->pMipSolution->nSolCount = 2;
      work->pMipSolution->dMipObj = s->dMipObj;
    }
  }
  // The model's solution and cutoff before the heuristic: the heuristic stores its point
  // over them (in the model itself when no reduced model is in use) and they come back
  // when that point, mapped to the model, does not satisfy it.  The heuristic measures
  // its point on the linear data only, and a reduced model's point is not yet one of the
  // host's columns, so the host's MIP callback hears of the point only after it has been
  // mapped back and checked on the model (a reduced model carries no MIP callback).
  const std::vector<double> keptX(s->padX, s->padX + model->nVars);
  const double keptObj = s->dMipObj, keptPfeas = s->dPfeas, keptIntPfeas = s->dIntPfeas;
  const int keptStatus = s->nMipStatus, keptLType = s->nLType;
  const int keptUseCutoff = mo->nUseCutoffObj;
  const double keptCutoff = mo->dCutoffObj;
  int result = 0;
  {
    const OwnIncumbentHook none(work, nullptr, work->pvMIPCbData);
    result = rnd_prerelax_main(work, iHeuLevel, heuPrint, pnStatus);
  }
  const MipSolution *ws = work->pMipSolution;
  if (ws && (ws->nMipStatus == KX_STATUS_OPTIMAL || ws->nMipStatus == KX_STATUS_FEASIBLE)) {
    int perr = 0;
    const int ltype = ws->nLType;
    if (work != model) {
      mpre_postsolve_mip(&record, model, s->padX, ws->padX, &perr);
      s->nMipStatus = ws->nMipStatus;
      s->dMipObj = ws->dMipObj;
      KXdeleteModel(reduced);
    } else {
      mpre_postsolve_mip(&record, model, s->padX, nullptr, &perr);
    }
    if (perr && !result) result = perr;
    pre_record_free(&record);
    // The heuristic ranks its points by the linear part of the objective only: on a
    // model with quadratic or nonlinear terms its point, valued on the whole model,
    // may be no better than the point known before (a start point, a previous
    // solution) or the cutoff, and then that point and cutoff stay.
    const bool fits = stored_point_fits(model);
    if (fits && improves_kept(model, keptStatus, keptObj, keptUseCutoff, keptCutoff)) {
      // The check has set the objective of the point on the whole model.
      mo->nUseCutoffObj = 2;
      mo->dCutoffObj = s->dMipObj;
      s->nLType = ltype;
      log_infeasibilities(model, r, true);
      if (model->pfMIPCallback) {
        HostCallScope scope(model);
        // A stop asked here ends the solve with this point as its incumbent.
        if (mdl_call_incumbent_hook(model, s->dMipObj, s->padX) != 0 &&
            result == 0)
          result = KXERR_USER_INTERRUPT;
      }
    } else {
      std::copy(keptX.begin(), keptX.end(), s->padX);
      s->dMipObj = keptObj;
      s->nMipStatus = keptStatus;
      s->dPfeas = keptPfeas;
      s->dIntPfeas = keptIntPfeas;
      s->nLType = keptLType;
      mo->nUseCutoffObj = keptUseCutoff;
      mo->dCutoffObj = keptCutoff;
      mip_log(r, fits ? "\nThe point of the PRERELAX HEU does not improve the known point; it is not taken.\n\n"
                      : "\nThe point of the PRERELAX HEU violates the model; it is not taken.\n\n");
    }
  } else {
    if (work == model && iPreLevel != 0) {
      int perr = 0;
      mpre_postsolve_mip(&record, model, nullptr, nullptr, &perr);
    }
    pre_record_free(&record);
    if (*reduced) KXdeleteModel(reduced);
  }
  return result;
}

// `settle`: an open verdict of presolve is decided here (a host's call); inside a MIP
// solve the solve's own presolve and verdict follow.
int pre_relax(KXmodel model, int iHeuLevel, int iPreLevel, int iPrintLevel, int *pnStatus, bool settle) {
  const TimeStamp callStart = tim_now();
  const Sizes z = sizes_of(model);
  const unsigned nip =
      static_cast<unsigned>(prop_count_integers(model) + std::max(model->nSets, 0) + std::max(model->nSCVars, 0));
  set_feasibility_tolerance(model, z);
  // Inside a MIP solve the model already carries the solve's reformulation, which the
  // solve itself removes again.
  const bool ownReform = !model->nSetsReformulated && !model->nSCReformulated;
  int rc = ownReform ? mip_reform_sets_sc(model, nullptr) : 0;
  if (rc == 0 && !model->pMipSolution) rc = mdl_init_mip_solution(model);
  KXmodel reduced = nullptr;
  ConflictGraph *graph = nullptr;
  bool open = false;
  if (rc == 0) {
    try {
      rc = prerelax(model, iHeuLevel, iPreLevel, iPrintLevel, pnStatus, z, nip, callStart, &reduced, &graph,
                    &open);
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (ownReform) mip_undo_reformulation(model);
  cgraph_free(&graph);
  if (reduced) KXdeleteModel(&reduced);
  // An improving column without limit makes the model unbounded once it has a feasible
  // point and says nothing when it has none: the search for one point decides between
  // unbounded and infeasible, on the model as the host gave it.  The search's copy takes
  // the sets and semicontinuous columns over as well, so KXsolveMIP settles models with
  // them; here such a model still keeps the open verdict, which is a sound answer.
  const bool linearOnly = model->nSets <= 0 && model->nSCVars <= 0;
  if (rc == 0 && open && settle && linearOnly) rc = mip_judge_unbounded_verdict(model, callStart);
  return rc;
}

int pre_relax_entry(KXmodel pModel, int iHeuLevel, int iPreLevel, int iPrintLevel, int *pnStatus, bool settle) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_MODEL_DATA_NOT_LOADED;
  if (!pModel->pLpOptions || !pModel->pMipOptions || !pModel->pNlpOptions) return KXERR_INTERNAL_ERROR;
  // A level the heuristic refuses is refused before presolve, which may decide the
  // model and leave the heuristic out.
  if (iHeuLevel != -1 && (iHeuLevel < 1 || iHeuLevel > 3)) return rnd_prerelax_main(pModel, iHeuLevel, 0, pnStatus);
  return run_model_change(pModel,
                          [&] { return pre_relax(pModel, iHeuLevel, iPreLevel, iPrintLevel, pnStatus, settle); });
}

}  // namespace

KXAPI int KXPreRelaxMIP(KXmodel pModel, int iHeuLevel, int iPreLevel, int iPrintLevel, int *pnStatus) {
  return pre_relax_entry(pModel, iHeuLevel, iPreLevel, iPrintLevel, pnStatus, true);
}

int mip_prerelax_take_point(KXmodel model, const double *x, bool known) {
  MipSolution *s = model->pMipSolution;
  const int n = model->nVars;
  if (!s || !s->padX || s->nXLen < n) return 0;
  const std::vector<double> keptX(s->padX, s->padX + n);
  const double keptObj = s->dMipObj;
  std::copy(x, x + n, s->padX);
  if (!stored_point_fits(model)) {
    std::copy(keptX.begin(), keptX.end(), s->padX);
    s->dMipObj = keptObj;
    return 0;
  }
  double obj = 0.0;
  (void)KXcalcObjFunc(model, x, &obj);
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  const MipOptions *mo = model->pMipOptions;
  if (!known && mo->nUseCutoffObj != 0 && sense * obj > sense * mo->dCutoffObj) {
    // The model's only point misses the cutoff: there is no solution to store here.
    std::copy(keptX.begin(), keptX.end(), s->padX);
    s->dMipObj = keptObj;
    return -1;
  }
  if (known && sense * keptObj < sense * obj) {
    // The point known before is better: it stays.
    std::copy(keptX.begin(), keptX.end(), s->padX);
    s->dMipObj = keptObj;
  } else {
    s->dMipObj = obj;
  }
  return 1;
}

int mip_prerelax_in_solve(KXmodel model, int level, int preLevel, int printLevel) {
  int status = 0;
  return pre_relax_entry(model, level, preLevel, printLevel, &status, false);
}
