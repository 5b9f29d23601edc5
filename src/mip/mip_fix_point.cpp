// Fixing the integer columns and the set structure of a model at a point, and the
// continuous re-solve that follows.
#include "mip/mip_fix_point.h"

#include <algorithm>
#include <cmath>

#include "env/options/mip_options.h"
#include "mip/mip_reform.h"
#include "model/model.h"

bool mip_model_is_linear(KXmodel model) {
  return model->nQCnnz <= 0 && model->nCones <= 0 && model->nNLPnnz <= 0 && model->nNLPobj <= 0;
}

bool mip_model_has_sets(KXmodel model) { return model->nSets > 0 || model->nSCVars > 0; }

double mip_feas_tol(KXmodel model) {
  const MipOptions *o = model->pMipOptions;
  return o && o->dPivotTol > 0.0 ? o->dPivotTol : 1e-7;
}

int mip_read_bounds(KXmodel model, IntFixing *fix) {
  const size_t n = static_cast<size_t>(std::max(0, model->nVars));
  fix->lb.assign(n + 1, 0.0);
  fix->ub.assign(n + 1, 0.0);
  fix->cols.clear();
  fix->lower.clear();
  fix->upper.clear();
  // A model whose bound arrays are missing has no bounds to read.
  if (n > 0 && (!model->padL || !model->padU)) return KXERR_INTERNAL_ERROR;
  if (KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, fix->lb.data(), fix->ub.data()) != 0)
    return KXERR_INTERNAL_ERROR;
  return 0;
}

void mip_compute_int_fixing(KXmodel model, const double *x, int nCols, bool linear, double tolInt,
                            double eps, IntFixing *fix) {
  fix->cols.clear();
  fix->lower.clear();
  fix->upper.clear();
  const char *types = model->pachVarTypes;
  if (!types) return;
  for (int j = 0; j < nCols; ++j) {
    if (types[j] == 'C') continue;
    const double v = x[j];
    double lo, up;
    if (linear) {
      const double r = std::trunc(tolInt + std::fabs(v));
      const double sr = v < 0.0 ? -r : r;
      if (std::fabs(std::fabs(v) - r) < eps) {
        lo = up = sr;
      } else {
        lo = std::min(v, sr);
        up = std::max(v, sr);
      }
    } else {
      // The nearest integer: truncating v + tolInt would take a negative value to the
      // next integer towards zero and free the column over a whole unit.
      const double r = std::round(v);
      lo = std::min(v, r - tolInt);
      up = std::max(v, r + tolInt);
    }
    const double l = fix->lb[static_cast<size_t>(j)], u = fix->ub[static_cast<size_t>(j)];
    fix->cols.push_back(j);
    fix->lower.push_back(std::max(l, std::min(lo, u)));
    fix->upper.push_back(std::max(l, std::min(up, u)));
  }
}

int mip_apply_int_fixing(KXmodel model, const IntFixing &fix, bool apply) {
  const int k = static_cast<int>(fix.cols.size());
  if (k == 0) return 0;
  // An integer semicontinuous column is fixed at its value like any integer column.
  const MipScBoundEdits scEdits(model);
  std::vector<double> lo(fix.lower), up(fix.upper);
  if (!apply) {
    for (int t = 0; t < k; ++t) {
      lo[static_cast<size_t>(t)] = fix.lb[static_cast<size_t>(fix.cols[static_cast<size_t>(t)])];
      up[static_cast<size_t>(t)] = fix.ub[static_cast<size_t>(fix.cols[static_cast<size_t>(t)])];
    }
  }
  // Both bounds move: lower bounds are lowered first on a restore so that a bound
  // pair never crosses on the way.
  int rc = apply ? KXmodifyLowerBounds(model, k, fix.cols.data(), lo.data())
                 : KXmodifyUpperBounds(model, k, fix.cols.data(), up.data());
  const int rc2 = apply ? KXmodifyUpperBounds(model, k, fix.cols.data(), up.data())
                        : KXmodifyLowerBounds(model, k, fix.cols.data(), lo.data());
  return rc ? rc : rc2;
}

namespace {

// The bound edits of the fixing and of its restore.  They pass the guard that lets
// bounds of semicontinuous columns move: a set member may be a semicontinuous column as
// well (of any level), and a refused edit would leave a zero member free in the
// re-solve, which then breaks its set.
void set_bound(KXmodel model, int j, double lo, double up, bool setLo, bool setUp) {
  const MipScBoundEdits scEdits(model);
  if (setUp) (void)KXmodifyUpperBounds(model, 1, &j, &up);
  if (setLo) (void)KXmodifyLowerBounds(model, 1, &j, &lo);
}

}  // namespace

int mip_fix_sets_at_point(KXmodel model, const double *x, const double *lb, const double *ub,
                          int *count, int restore) {
  if (!restore && count) *count = 0;
  if (!mip_model_has_sets(model)) return 0;
  const double eps = mip_feas_tol(model);
  const char *types = model->pachVarTypes;
  auto continuous = [&](int j) { return !types || types[j] == 'C'; };
  int changes = 0;
  for (int s = 0; s < model->nSets && model->paiSETbegcol && model->pachSETtype; ++s) {
    const MipSetSpan set = mip_set_span(model, s);
    if (!mip_set_reformulated(set)) continue;
    const int kind = set.kind, beg = set.beg, len = set.len;
    for (int t = 0; t < len; ++t) {
      const int j = model->paiSETvarndx[beg + t];
      if (j < 0 || j >= model->nVars || !continuous(j)) continue;
      if (restore) {
        set_bound(model, j, lb[j], ub[j], kind == 3 || lb[j] < 0.0, true);
      } else if (kind == 3) {
        const double v = x[j] >= 0.5 ? 1.0 : 0.0;
        set_bound(model, j, v, v, true, true);
        ++changes;
      } else if (std::fabs(x[j]) <= eps) {
        // A zero member stays zero on both sides: a member that may be negative would
        // otherwise move below 0 and count as nonzero.
        set_bound(model, j, 0.0, 0.0, lb[j] < 0.0, true);
        ++changes;
      }
    }
  }
  for (int k = 0; k < model->nSCVars && model->paiSCvarndx && model->padSClower; ++k) {
    const int j = model->paiSCvarndx[k];
    const double l = model->padSClower[k];
    if (j < 0 || j >= model->nVars || !continuous(j) || !(l > 0.0)) continue;
    if (restore) {
      set_bound(model, j, lb[j], ub[j], true, true);
    } else if (x[j] >= l - eps) {
      set_bound(model, j, l, 0.0, true, false);
      ++changes;
    } else {
      set_bound(model, j, 0.0, 0.0, true, true);
      ++changes;
    }
  }
  if (!restore && count) *count = changes;
  return 0;
}

ResolveParams::ResolveParams(KXmodel model) : model_(model) {
  (void)KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &feasTol_);
  (void)KXgetModelDouParameter(model, KX_DPARAM_NLP_FEASTOL, &nlpFeasTol_);
  (void)KXgetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, &lpPreLevel_);
  (void)KXgetModelIntParameter(model, KX_IPARAM_LP_SCALE, &lpScale_);
  (void)KXgetModelIntParameter(model, KX_IPARAM_NLP_PRELEVEL, &nlpPreLevel_);
  kept_ = true;
}

void ResolveParams::restore() {
  if (!kept_) return;
  (void)KXsetModelDouParameter(model_, KX_DPARAM_SOLVER_FEASTOL, feasTol_);
  (void)KXsetModelDouParameter(model_, KX_DPARAM_NLP_FEASTOL, nlpFeasTol_);
  (void)KXsetModelIntParameter(model_, KX_IPARAM_LP_PRELEVEL, lpPreLevel_);
  (void)KXsetModelIntParameter(model_, KX_IPARAM_LP_SCALE, lpScale_);
  (void)KXsetModelIntParameter(model_, KX_IPARAM_NLP_PRELEVEL, nlpPreLevel_);
}

void mip_resolve_linear(KXmodel model, const ResolveParams &params, int *status) {
  int method = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_MIP_TOPOPT, &method);
  // The nonlinear method is no method of a linear model's solve (the optimizer answers
  // 2006): the MIP's root choice of it leaves the choice here to the library.
  if (method == KX_METHOD_NLP) method = KX_METHOD_AUTO;
  const double looser = std::min(1e-5, 10.0 * params.feasTol());
  int st = KX_STATUS_UNKNOWN;
  (void)KXoptimize(model, method, &st);
  auto troubled = [](int s) {
    return s == KX_STATUS_INFEASIBLE || s == KX_STATUS_UNBOUNDED || s == KX_STATUS_NUMERICAL_ERROR;
  };
  if (troubled(st)) {
    (void)KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 0);
    (void)KXsetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, looser);
    (void)KXoptimize(model, method, &st);
  } else if (st == KX_STATUS_INFORUNB) {
    (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0);
    (void)KXsetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, looser);
    (void)KXoptimize(model, method, &st);
  }
  (void)KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, params.lpScale());
  // The last try is the dual simplex after the library's own choice, and the library's
  // choice after a given method.  A model with cones has no simplex (the optimizer
  // answers 2006, which would end the caller as an error rather than a fixing without
  // a point): after the library's choice it has no further try.
  const bool cones = model->nCones > 0;
  if (troubled(st) && !(cones && method == KX_METHOD_AUTO))
    (void)KXoptimize(model, method == KX_METHOD_AUTO && !cones ? KX_METHOD_DUAL_SIMPLEX : KX_METHOD_AUTO, &st);
  *status = st;
}
