// Working settings of an IIS filter run: the model's counts, the method, norm,
// tolerance and sensitivity filter settled by model kind, and the solve methods of the
// sub-solves.
#include <cstring>

#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

int get_int(KXmodel model, int id, int *v) { return KXgetModelIntParameter(model, id, v); }

}  // namespace

// A norm outside the four listed, such as 0, gets the name in the default branch. Settling
// replaces 0 before the norm is logged.
const char *iis_norm_name(int norm) {
  switch (norm) {
    case IIS_NORM_ONE_OBJ: return "L-one (obj)";
    case IIS_NORM_INF_OBJ: return "L-inf (obj)";
    case IIS_NORM_ONE_ORG: return "L-one (org)";
    case IIS_NORM_ONE_BND: return "L-one (bnd)";
    default: return "IIS_NORM_FREE";
  }
}

const char *iis_method_name(int method) {
  switch (method) {
    case IIS_METHOD_DELETION: return "Deletion Filter";
    case IIS_METHOD_ADDITIVE: return "Additive Filter";
    case IIS_METHOD_GEN_BINARY: return "Generalized Binary Search Filter";
    case IIS_METHOD_DFS_BINARY: return "Depth First Binary Search Filter";
    case IIS_METHOD_FAST_SCAN: return "Fast Scan Filter";
    case IIS_METHOD_ELASTIC: return "Elastic Filter";
    default: return "";
  }
}

// Stops at the first count that cannot be read and returns its code; the counts before it are
// already written to w.
int iis_read_sizes(KXmodel model, IisWork *w) {
  const struct {
    int item;
    int *to;
  } counts[] = {{KX_IINFO_NUM_VARS, &w->n_cols},        {KX_IINFO_NUM_CONS, &w->n_rows},
                {KX_IINFO_NUM_NONZ, &w->nnz},           {KX_IINFO_NUM_QC_NONZ, &w->qc_nnz},
                {KX_IINFO_NUM_NLP_NONZ, &w->nlp_nnz},   {KX_IINFO_NUM_BIN, &w->n_bin},
                {KX_IINFO_NUM_INT, &w->n_int},          {KX_IINFO_NUM_NLPOBJ_NONZ, &w->nlpobj_nnz},
                {KX_IINFO_NUM_CONE_NONZ, &w->cone_nnz}};
  for (const auto &c : counts) {
    const int rc = KXgetInfo(model, c.item, c.to);
    if (rc) return rc;
  }
  return 0;
}

int iis_work_init(KXmodel model, IisWork *w) {
  *w = IisWork();
  int rc = iis_read_sizes(model, w);
  if (rc) return rc;
  rc = get_int(model, KX_IPARAM_IIS_ANALYZE_LEVEL, &w->level);
  if (rc) return rc;
  rc = KXgetLPData(model, nullptr, &w->objconst0, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr);
  if (rc) return rc;
  // Holds the callback and its data as they stand at this moment; one set on the model later is
  // not reflected here.
  w->saved_callback = model->pfCallback;
  w->saved_cb_data = model->pvCbData;
  w->first_solve = 1;
  // Bit 16 wins over bit 32: level 48 has both and gives 2, level 32 gives 1, and a level with
  // neither gives 0.
  w->rank_mode = (w->level & 16) ? 2 : ((w->level & 32) ? 1 : 0);
  std::strcpy(w->tag, "-");
  return 0;
}

namespace {

// Method, norm and elastic weight by the method table; 0 or 2029.
int settle_method_and_norm(IisWork *w) {
  // Replaced before the switch, so an unset method follows the deletion filter's rules in the
  // default branch.
  if (w->method == IIS_METHOD_DEFAULT) w->method = IIS_METHOD_DELETION;
  const int norm = w->norm;
  switch (w->method) {
    // Norm 0 means that the method picks for itself, here 4 with weight 0. Norms 2 and 3 are
    // refused, while the depth-first search below also takes 3.
    case IIS_METHOD_GEN_BINARY:
      if (norm == 1) {
        w->elastic_weight = 1.0;
      } else if (norm == 0 || norm == 4) {
        w->norm = 4;
        w->elastic_weight = 0.0;
      } else {
        return KXERR_FEATURE_NOT_YET_SUPPORTED;
      }
      return 0;
    case IIS_METHOD_DFS_BINARY:
      if (norm == 1) {
        w->elastic_weight = 1.0;
      } else if (norm == 3) {
        w->elastic_weight = 0.0;
      } else if (norm == 0 || norm == 4) {
        w->norm = 4;
        w->elastic_weight = 0.0;
      } else {
        return KXERR_FEATURE_NOT_YET_SUPPORTED;
      }
      return 0;
    case IIS_METHOD_ELASTIC:
      // Only the unset norm and norm 1 are accepted, and both end as norm 1 with weight 1.
      if (norm != 0 && norm != 1) return KXERR_FEATURE_NOT_YET_SUPPORTED;
      w->norm = 1;
      w->elastic_weight = 1.0;
      return 0;
    default:
      // The remaining methods refuse no norm: a nonzero one is kept as given. An unset one depends
      // on has_integers, which must therefore be filled in before this call.
      if (norm == 0) w->norm = w->has_integers ? IIS_NORM_ONE_ORG : IIS_NORM_ONE_OBJ;
      w->elastic_weight = 1.0;
      return 0;
  }
}

int settle(KXmodel model, IisWork *w, int *basisRc) {
  // The kind flags come from the result record, so it must exist and hold them before settling
  // starts.
  const IisResult *r = model->pIisResult;
  if (!r) return KXERR_INTERNAL_ERROR;
  w->is_pure_lp = r->nIsLp;
  w->has_integers = r->nHasInt;
  w->has_quadratic = r->nHasQuad;
  w->has_nonlinear = r->nHasNonlinear;
  w->has_cones = r->nHasCone;
  const struct {
    int id;
    int *to;
  } reads[] = {{KX_IPARAM_IIS_METHOD, &w->method},       {KX_IPARAM_IIS_USE_SFILTER, &w->use_sfilter},
               {KX_IPARAM_IIS_USE_EFILTER, &w->use_efilter}, {KX_IPARAM_IIS_USE_GOP, &w->use_gop},
               {KX_IPARAM_IIS_INFEAS_NORM, &w->norm},    {KX_IPARAM_IIS_PRINT_LEVEL, &w->print_level}};
  for (const auto &p : reads)
    if (get_int(model, p.id, p.to) != 0) return KXERR_INTERNAL_ERROR;

  // Needs the method and norm just read as well as the kind flags, and may change both w->method
  // and w->norm; the code below works with the settled values.
  int rc = settle_method_and_norm(w);
  if (rc) return rc;

  double tol = 0.0;
  const int tolId = w->has_nonlinear ? KX_DPARAM_NLP_FEASTOL : KX_DPARAM_SOLVER_FEASTOL;
  if (KXgetModelDouParameter(model, tolId, &tol) != 0) return KXERR_INTERNAL_ERROR;
  w->feas_tol = tol;

  // The first matching kind names the model in the log, so one with both nonlinear terms and
  // integers is reported as NLP. A null kind afterwards means that none of the four flags is set,
  // and only a pure LP is then accepted.
  const char *kind = nullptr;
  if (w->has_nonlinear)
    kind = "\nDefaulted to %s for NLP...\n";
  else if (w->has_quadratic)
    kind = "\nDefaulted to %s for QCP...\n";
  else if (w->has_cones)
    kind = "\nDefaulted to %s for SOCP...\n";
  else if (w->has_integers)
    kind = "\nDefaulted to %s for MIP...\n";
  if (kind) {
    if (iis_logs_at(model, w, 2)) iis_log(model, kind, iis_norm_name(w->norm));
  } else if (w->is_pure_lp) {
    *basisRc = KXgetBasis(model, w->col_status, w->row_status);
  } else {
    if (iis_logs_at(model, w, 2)) iis_log(model, "%s", "\nUnknown model type.\n");
    return KXERR_INTERNAL_ERROR;
  }

  // This comes after the method table because it overrides it: the deletion filter with the bound
  // norm on an integer model gets weight 1.0 there and 0.0 here, while a pure LP keeps 1.0.
  if (w->has_nonlinear || w->has_integers) {
    w->use_sfilter = 0;
    if (iis_logs_at(model, w, 2)) iis_log(model, "%s", "\nDisabled sensitivity filter...\n");
    if (w->norm == IIS_NORM_ONE_BND) w->elastic_weight = 0.0;
  }
  return 0;
}

// Solve method and fallback for one option value; first tells the first sub-solve of
// a run from the later ones.
void pick_methods(const IisWork *w, int value, bool first, int *method, int *fallback) {
  // Values 1 to 4 force a method whatever the model kind; any other value falls through to the
  // choice by kind.
  switch (value) {
    case 4: *method = KX_METHOD_NLP; *fallback = KX_METHOD_NLP; return;
    case 3: *method = KX_METHOD_BARRIER; *fallback = KX_METHOD_PRIMAL_SIMPLEX; return;
    case 1: *method = KX_METHOD_PRIMAL_SIMPLEX; *fallback = KX_METHOD_BARRIER; return;
    case 2: *method = KX_METHOD_DUAL_SIMPLEX; *fallback = KX_METHOD_BARRIER; return;
    default: break;
  }
  if (w->is_pure_lp) {
    // With no forced method and an objective norm, the first sub-solve of a pure LP uses the dual
    // simplex and the later ones the primal. Under the other norms both use the primal.
    const bool objNorm = w->norm == IIS_NORM_ONE_OBJ || w->norm == IIS_NORM_INF_OBJ;
    *method = first && objNorm ? KX_METHOD_DUAL_SIMPLEX : KX_METHOD_PRIMAL_SIMPLEX;
    *fallback = KX_METHOD_BARRIER;
  } else if (w->has_nonlinear) {
    *method = *fallback = KX_METHOD_AUTO;
  } else if (w->has_quadratic) {
    *method = KX_METHOD_BARRIER;
    *fallback = KX_METHOD_NLP;
  } else if (w->has_cones) {
    *method = *fallback = KX_METHOD_BARRIER;
  } else {
    *method = *fallback = KX_METHOD_AUTO;
  }
}

}  // namespace

int iis_apply_kind_defaults(KXmodel model, IisWork *w, int *basisRc) {
  *basisRc = 0;
  // The code of the basis read travels in basisRc and does not end the settling; it stays 0 for
  // models that are not pure LPs. The model keeps the pointer w, not a copy, so w must outlive
  // every read through pFilterState.
  const int rc = settle(model, w, basisRc);
  // The progress relay reads the state from here on, also after a refusal.
  if (model->pIisResult) model->pIisResult->pFilterState = w;
  return rc;
}

// Must run after the kind defaults are applied, since the choice reads the kind flags and the
// settled norm from w.
int iis_choose_solve_methods(KXmodel model, IisWork *w) {
  int top = 0, reopt = 0, norm = 0;
  if (get_int(model, KX_IPARAM_IIS_TOPOPT, &top) || get_int(model, KX_IPARAM_IIS_REOPT, &reopt) ||
      get_int(model, KX_IPARAM_IIS_INFEAS_NORM, &norm)) {
    if (iis_logs_at(model, w, 2)) iis_log(model, "%s", "\nUnable to get default parameter value...\n");
    return KXERR_INTERNAL_ERROR;
  }
  w->first_solve = 1;
  // The two options are independent: top set to 3 and reopt to 1 gives barrier with primal simplex
  // as fallback for the first sub-solve, and the reverse pair for the later ones.
  pick_methods(w, top, true, &w->top_method, &w->top_fallback);
  pick_methods(w, reopt, false, &w->reopt_method, &w->reopt_fallback);
  return 0;
}
