// The interior-point layer's simplex engine, its answers: the last solution with its
// statuses and basis, the information items it serves, and the solves with the basis
// of that solution.
#include <algorithm>

#include "driver/ipm/mosek_simplex_ops.h"

namespace msksim {

int opt_msksim_get_solution(KXmodel model, void *data, int, int *pms, int *pps, int *pds,
                            int *pbs, int *cs, int *rs, double *x, double *slacks, double *duals,
                            double *dj, double *pobj, double *dobj, double *pinf, double *dinf) {
  if (!model || !data) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  const int nc = model->nCons, nv = model->nVars;
  if (!grow_ints(t, nc + nv) || !grow_doubles(t, std::max(2 * nc, nv) + nv))
    return KXERR_NOT_ENOUGH_MEMORY;
  if (t->nNoPoint) {
    // A row that no finite point meets: infeasible, with neither a basis nor a
    // solution; the row misses its right-hand side by the infinity.
    *pms = *pps = KX_STATUS_INFEASIBLE;
    *pds = *pbs = KX_STATUS_UNLOADED;
    if (pobj) *pobj = model->dObjConst;
    if (dobj) *dobj = model->dObjConst;
    if (pinf) *pinf = 1e30;
    if (dinf) *dinf = 0.0;
    return 0;
  }
  Rule rule{model};
  int def = 0, ps = 0, ss = 0;
  (void)MSK_solutiondef(t->mskTask, 1, &def);
  int *rk = t->paiWork, *ck = t->paiWork + nc;
  if (def) {
    const int r = MSK_getsolution(t->mskTask, 1, &ps, &ss, rk, ck, nullptr, slacks, x, duals,
                                  nullptr, nullptr, t->padWork, dj, nullptr);
    if (!pobj && !dobj && !pinf && !dinf && !rule.go(r)) return rule.result;
    if (pobj && !rule.go(MSK_getprimalobj(t->mskTask, 1, pobj))) return rule.result;
    if (dobj && !rule.go(MSK_getdualobj(t->mskTask, 1, dobj))) return rule.result;
    if (pinf && !rule.go(MSK_getnadouinf(t->mskTask, "MSK_DINF_SOL_BAS_MAX_PBI", pinf)))
      return rule.result;
    if (dinf && !rule.go(MSK_getnadouinf(t->mskTask, "MSK_DINF_SOL_BAS_MAX_DBI", dinf)))
      return rule.result;
  } else {
    int r = MSK_getsolution(t->mskTask, 1, &ps, &ss, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (r == MSK_RES_ERR_NO_SOLUTION) {
      // A verdict that comes without any basis (a model that is primal and dual
      // infeasible) stands on the interior solution alone; only its problem status is
      // taken, as no solution values come with it.
      int ips = 0, iss = 0;
      if (MSK_getsolution(t->mskTask, 0, &ips, &iss, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
          iss == 0)
        ps = ips;
    }
    // Without any solution (the optimisation stopped early) the statuses stay unknown.
    if (r != MSK_RES_ERR_NO_SOLUTION && !rule.go(r)) return rule.result;
  }
  int ms, pst, dst, bst = 12, res = rule.result;
  switch (ss) {
    case 1: case 4: case 8: ms = 2, pst = 2, dst = 1, bst = 2; break;
    case 5: ms = 3, pst = 3, dst = 3; break;
    case 6: ms = 4, pst = 4, dst = 3; break;
    case 0:
      if (ps == 4 || ps == 6) { ms = 3, pst = 12, dst = 12; break; }
      if (ps == 5) { ms = 4, pst = 12, dst = 12; break; }
      ms = 12, pst = 12, dst = 12, res = KXERR_NUMERICAL_INSTABILITY;
      break;
    case 2: case 3: case 9: case 10: case 11:
      ms = 12, pst = ss == 2 ? 5 : 12, dst = ss == 3 ? 5 : 12, res = KXERR_NUMERICAL_INSTABILITY;
      break;
    default: return KXERR_INTERNAL_ERROR;
  }
  if (!def) {
    if (t->nCutoffHit == 1) ms = pst = KX_STATUS_CUTOFF;
    else if (pst == 5) pst = 13;
    *pms = ms, *pps = pst, *pds = 13, *pbs = 13;
    return res;
  }
  if (t->nCutoffHit == 1 && dst == 5) ms = pst = dst = KX_STATUS_CUTOFF;
  for (int j = 0; j < nv; ++j) dj[j] = t->padWork[j] - dj[j];
  int pos = 0;
  for (int j = 0; j < nv; ++j) {
    switch (ck[j]) {
      case 1: cs[j] = pos++; break;
      case 2: cs[j] = -4; break;
      case 3: case 5: cs[j] = -1; break;
      case 4: cs[j] = -2; break;
      default:
        if (ms == 1 || ms == 2 || ms == 5) return KXERR_INTERNAL_ERROR;
        bst = 12;
    }
  }
  for (int i = 0; i < nc; ++i) {
    slacks[i] = model->padB[i] - slacks[i];
    switch (rk[i]) {
      case 1: rs[i] = pos++; break;
      case 2: rs[i] = -4; break;
      case 3: case 4: case 5: rs[i] = -1; break;
      default:
        if (ms == 1 || ms == 2 || ms == 5) return KXERR_INTERNAL_ERROR;
        bst = 12;
    }
  }
  if (pos != nc) {
    *pms = ms, *pps = pst, *pds = dst, *pbs = 13;
    return res;
  }
  (void)MSK_putnaintparam(t->mskTask, "MSK_IPAR_SIM_HOTSTART", 2);
  *pms = ms, *pps = pst, *pbs = bst, *pds = dst;
  if (!t->paiBasisHead || t->nBasisHeadCap < nc) {
    mem_free(&t->paiBasisHead);
    t->nBasisHeadCap = 0;
    if (mem_malloc_ints(&t->paiBasisHead, nc + 1000, __FILE__, __LINE__) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    t->nBasisHeadCap = nc;
  }
  if (MSK_initbasissolve(t->mskTask, t->paiBasisHead) == 0) {
    t->nBasisStale = 0;
    for (int k = 0; k < nc; ++k) {
      const int h = t->paiBasisHead[k];
      if (h < nc) {
        if (rs[h] >= 0) rs[h] = k;
      } else if (cs[h - nc] >= 0) {
        cs[h - nc] = k;
      }
    }
  }
  return res;
}

int opt_msksim_get_info(KXmodel model, void *data, int item, void *result) {
  if (!data || !result) return KXERR_ILLEGAL_NULL_POINTER;
  MSKtask_t k = rec(data)->mskTask;
  Rule rule{model};
  const char *name = nullptr;
  switch (item) {
    case KX_DINFO_POBJ: name = "MSK_DINF_SOL_BAS_PRIMAL_OBJ"; break;
    case KX_DINFO_DOBJ: name = "MSK_DINF_SOL_BAS_DUAL_OBJ"; break;
    case KX_DINFO_PINFEAS: name = "MSK_DINF_SOL_BAS_MAX_PBI"; break;
    case KX_DINFO_DINFEAS: name = "MSK_DINF_SOL_BAS_MAX_DPI"; break;
    case KX_IINFO_SIM_ITER: case 1366: {
      int a = 0, b = 0;
      // A verdict without a solve made no iterations (the layer's count is the last solve's).
      if (rec(data)->nNoPoint) {
        if (item == KX_IINFO_SIM_ITER) *static_cast<int *>(result) = 0;
        else *static_cast<double *>(result) = 0.0;
        return 0;
      }
      if (!rule.go(MSK_getnaintinf(k, "MSK_IINF_SIM_PRIMAL_ITER", &a))) return rule.result;
      if (MSK_getnaintinf(k, "MSK_IINF_SIM_DUAL_ITER", &b) == 0) a += b;
      if (item == KX_IINFO_SIM_ITER) *static_cast<int *>(result) = a;
      else *static_cast<double *>(result) = a;
      return rule.result;
    }
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  double *out = static_cast<double *>(result);
  *out = 0.0;
  (void)rule.go(MSK_getnadouinf(k, name, out));
  return rule.result;
}

// Shared set-up of the four basis solves: m rows, work vectors of the given size.

namespace {

bool solve_setup(KXmodel model, MskSimplexTask *t, int dbl, int *m, int *err) {
  if (t->nBasisStale) {
    *err = KXERR_INVALID_BASIS;
    return false;
  }
  Rule rule{model};
  if (!rule.go(MSK_getnumcon(t->mskTask, m))) {
    *err = rule.result;
    return false;
  }
  const int nc = model->nCons, nv = model->nVars;
  if (!grow_ints(t, 2 * nc + nv) || !grow_doubles(t, dbl * nc + nv)) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return false;
  }
  return true;
}

// The slack of a 'G' row enters the model's basis with the sign opposite to the
// layer's: a BTRAN input at its position and an FTRAN output there change sign.  The
// layer's bound key 0 marks such a row, or the model's type where the row at -1e30
// went to the layer as a free row.
bool slack_of_g_row(KXmodel model, MskSimplexTask *t, int pos, int m) {
  const int h = t->paiBasisHead[pos];
  if (h >= m) return false;
  int bk = -1;
  (void)MSK_getbound(t->mskTask, 1, h, &bk, nullptr, nullptr);
  return bk == 0 || (bk == 3 && h < model->nCons && model->pachConTypes[h] == 'G');
}

int sparse_solve(KXmodel model, void *data, int *inCount, const int *inIndex,
                 const double *inValue, int *outCount, int *outIndex, double *outValue,
                 int transp) {
  if (!model || !data || !inCount || !outCount) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  int m = 0, err = 0;
  if (!solve_setup(model, t, 3, &m, &err)) return err;
  if (*inCount == 0) {
    *outCount = 0;
    return 0;
  }
  double *w = t->padWork;
  for (int i = 0; i < m; ++i) w[i] = 0.0;
  *outCount = *inCount;
  for (int k = 0; k < *inCount; ++k) {
    const int i = inIndex[k];
    outIndex[k] = i;
    w[i] = (transp && slack_of_g_row(model, t, i, m)) ? -inValue[k] : inValue[k];
  }
  Rule rule{model};
  if (!rule.go(MSK_solvewithbasis(t->mskTask, transp, outCount, outIndex, w))) return rule.result;
  for (int k = 0; k < *outCount; ++k) {
    const double v = w[outIndex[k]];
    outValue[k] = (!transp && slack_of_g_row(model, t, outIndex[k], m)) ? -v : v;
  }
  return rule.result;
}

int dense_solve(KXmodel model, void *data, const double *in, double *out, int transp) {
  if (!model || !data || !in || !out) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  int m = 0, err = 0;
  if (!solve_setup(model, t, 2, &m, &err)) return err;
  double *w = t->padWork;
  int *list = t->paiWork, count = 0;
  for (int i = 0; i < m; ++i) {
    w[i] = 0.0;
    out[i] = 0.0;
    if (in[i] != 0.0) {
      list[count++] = i;
      w[i] = (transp && slack_of_g_row(model, t, i, m)) ? -in[i] : in[i];
    }
  }
  Rule rule{model};
  if (!rule.go(MSK_solvewithbasis(t->mskTask, transp, &count, list, w))) return rule.result;
  for (int i = 0; i < model->nCons; ++i) out[i] = 0.0;
  for (int k = 0; k < count; ++k) {
    const double v = w[list[k]];
    out[list[k]] = (!transp && slack_of_g_row(model, t, list[k], m)) ? -v : v;
  }
  return rule.result;
}

}  // namespace

int opt_msksim_btran_sparse(KXmodel m, void *d, int *ic, const int *ii, const double *iv, int *oc,
                            int *oi, double *ov) {
  return sparse_solve(m, d, ic, ii, iv, oc, oi, ov, 1);
}
int opt_msksim_ftran_sparse(KXmodel m, void *d, int *ic, const int *ii, const double *iv, int *oc,
                            int *oi, double *ov) {
  return sparse_solve(m, d, ic, ii, iv, oc, oi, ov, 0);
}
int opt_msksim_btran_dense(KXmodel m, void *d, const double *in, double *out) {
  return dense_solve(m, d, in, out, 1);
}
int opt_msksim_ftran_dense(KXmodel m, void *d, const double *in, double *out) {
  return dense_solve(m, d, in, out, 0);
}

}  // namespace msksim
