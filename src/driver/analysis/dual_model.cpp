// KXgetDualModel: the explicit dual of a loaded linear model, written into a second,
// empty model of the same environment.
//
// For the primal  min c'x  s.t.  A x (<=, >=, =) b,  l <= x <= u  the dual is
//   max b'y + sum l_j yl_j + sum u_j yu_j  s.t.  A'y + yl + yu (?) c,
// with one column per primal row (y_i <= 0 for 'L', >= 0 for 'G', free for 'E', 0
// for a free row 'N'),
// one column per finite nonzero bound (yl_j >= 0, yu_j <= 0) and one row per primal
// column, whose type absorbs the bounds at 0 and the infinite ones.  A maximising
// primal gives a minimising dual with 'L' and 'G' exchanged and every column's bounds
// mirrored.  Only the linear part is dualised.
#include "driver/analysis/dual_model.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/info/model_stats.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "nlp/loader/loader.h"
#include "env/options/nlp_options.h"
#include "runtime/lmatrix.h"
#include "env/options/iis_options.h"
#include "env/options/lp_options.h"
#include "runtime/guard.h"

namespace {

constexpr double kInf = 1e30;

void log_text(KXmodel m, const char *text) {
  if (m->pLpOptions && m->pLpOptions->nPrintLevel > 0 && m->pfLogRelay)
    m->pfLogRelay(m, text, m->pvLogData);
}

// A name of the model's name storage; empty when the model has none.
std::string stored_name(const int *offsets, const char *names, int k) {
  if (!offsets || !names) return std::string();
  return std::string(names + offsets[k]);
}

std::string column_name(KXmodel p, int j) {
  if (p->paiVarNameOfs && p->pachVarNames) {
    std::string s = stored_name(p->paiVarNameOfs, p->pachVarNames, j);
    if (!s.empty()) return s;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "X%07d", j);
  return buf;
}

// The parts of the dual that follow its linear data: names (when the primal has them),
// column types and, when the primal has a basis, a starting basis.
int complete_dual(KXmodel P, KXmodel D, bool named, std::vector<char *> &cp,
                  std::vector<char *> &vp, const std::string &types) {
  // Other refusals leave the dual without names; a dual whose names could not be
  // stored for want of memory is no dual of the named primal (its files would carry
  // made-up names), so that one is reported.
  if (named &&
      KXloadNameData(D, P->pszTitle, nullptr, nullptr, nullptr, nullptr,
                     P->paiVarNameOfs && P->pachVarNames ? cp.data() : nullptr, vp.data(),
                     nullptr) == KXERR_NOT_ENOUGH_MEMORY)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (!types.empty() && KXloadVarType(D, types.c_str()) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  const int rc = opt_dual_basis_from_primal(P, D);
  return rc == KXERR_INFORMATION_NOT_AVAILABLE ? 0 : rc;
}

// Takes a dual whose completion failed back to an empty model: no half-built dual is
// handed to the caller, and the model can take the dual on a later call.
void discard_dual(KXmodel D) {
  const int depth = D->nDeriveDepth;
  inl_release_model_form(D);
  D->nDeriveDepth = depth;
  (void)KXfreeNameData(D);
  D->nConNamesAlloc = D->nVarNamesAlloc = 0;
  if (D->pModelStats) D->pModelStats->nStatsValid = 0;
}

int build(KXmodel P, KXmodel D) {
  const int m = P->nCons, n = P->nVars;
  log_text(P, "\nConstructing the explicit dual model...");

  // Matrix and vectors for the worst case of 2n bound columns.
  const int nnz = (n > 0 && P->paiAcols) ? P->paiAcols[n] : 0;
  std::vector<int> start(static_cast<std::size_t>(m) + 2 * n + 1, 0);
  std::vector<int> rowIdx(static_cast<std::size_t>(nnz) + 2 * n + 1, 0);
  std::vector<double> val(static_cast<std::size_t>(nnz) + 2 * n + 1, 0.0);
  std::vector<double> cost(static_cast<std::size_t>(m) + 2 * n + 1, 0.0);
  std::vector<double> lo(cost.size(), 0.0), up(cost.size(), 0.0);
  std::vector<double> rhs(static_cast<std::size_t>(n) + 1, 0.0);
  std::string rowTypes(static_cast<std::size_t>(n), 'E');

  // The primal's matrix packed contiguously (its columns may leave free room).
  std::vector<int> pStart(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> pRow;
  std::vector<double> pVal;
  pRow.reserve(static_cast<std::size_t>(nnz) + 1);
  pVal.reserve(static_cast<std::size_t>(nnz) + 1);
  for (int j = 0; j < n; ++j) {
    const int b = P->paiAcols[j];
    const int len = mdl_col_length(P, j);
    for (int q = b; q < b + len; ++q) {
      pRow.push_back(P->paiArows[q]);
      pVal.push_back(P->padAcoef[q]);
    }
    pStart[j + 1] = static_cast<int>(pRow.size());
  }
  pRow.push_back(0);
  pVal.push_back(0.0);

  for (int i = 0; i < m; ++i) cost[i] = P->padB[i];
  for (int j = 0; j < n; ++j) rhs[j] = P->padC[j];

  // First m columns: the rows of the primal matrix.
  const LMatrix primalCols{n, n, static_cast<int>(pRow.size()), pStart.data(), pRow.data(),
                           pVal.data()};
  LMatrix dualRows{m, m, static_cast<int>(rowIdx.size()), start.data(), rowIdx.data(),
                   val.data()};
  int rc = util_lmat_transpose(&primalCols, &dualRows);
  if (rc) return rc;

  // Bound columns and the types of the dual rows.
  int col = m;
  int pos = start[m];
  std::vector<std::string> boundNames;
  const bool named = (P->paiConNameOfs && P->pachConNames) || (P->paiVarNameOfs && P->pachVarNames);
  for (int j = 0; j < n; ++j) {
    const double l = P->padL[j], u = P->padU[j];
    const DualColumnPlan plan = opt_dual_column_plan(l, u);
    rowTypes[j] = plan.rowType;
    if (plan.lower) {
      cost[col] = l;
      lo[col] = 0.0;
      up[col] = kInf;
      rowIdx[pos] = j;
      val[pos] = 1.0;
      ++pos;
      start[++col] = pos;
      if (named) boundNames.push_back("YL_" + column_name(P, j));
    }
    if (plan.upper) {
      cost[col] = u;
      lo[col] = -kInf;
      up[col] = 0.0;
      rowIdx[pos] = j;
      val[pos] = 1.0;
      ++pos;
      start[++col] = pos;
      if (named) boundNames.push_back("YU_" + column_name(P, j));
    }
  }
  const int cols = col;

  // Bounds of the row columns by primal row type.
  for (int i = 0; i < m; ++i) {
    switch (P->pachConTypes[i]) {
      case 'L': lo[i] = -kInf; up[i] = 0.0; break;
      case 'G': lo[i] = 0.0; up[i] = kInf; break;
      // A free row constrains nothing: its multiplier is 0.
      case 'N': lo[i] = 0.0; up[i] = 0.0; break;
      default: lo[i] = -kInf; up[i] = kInf; break;
    }
  }
  if (P->nObjSense == KX_MAX) {
    for (char &t : rowTypes) t = t == 'L' ? 'G' : t == 'G' ? 'L' : t;
    for (int k = 0; k < cols; ++k) {
      const double a = lo[k];
      lo[k] = -up[k];
      up[k] = -a;
    }
  }

  // What the dual's names and column types need is made before the dual is loaded;
  // a failure after the load empties the dual again.
  std::vector<std::string> conNames, varNames;
  std::vector<char *> cp, vp;
  if (named) {
    for (int j = 0; j < n; ++j) conNames.push_back(stored_name(P->paiVarNameOfs, P->pachVarNames, j));
    for (int i = 0; i < m; ++i) varNames.push_back(stored_name(P->paiConNameOfs, P->pachConNames, i));
    for (std::string &s : boundNames) varNames.push_back(std::move(s));
    for (std::string &s : conNames) cp.push_back(&s[0]);
    for (std::string &s : varNames) vp.push_back(&s[0]);
    cp.push_back(nullptr);
    vp.push_back(nullptr);
  }
  const std::string types(static_cast<std::size_t>(cols), 'C');

  // Only the linear part is dualised: the dual's objective constant is 0, so its
  // optimum is the primal's optimum less the primal's objective constant.
  rc = KXloadLPData(D, n, cols, -P->nObjSense, 0.0, cost.data(), rhs.data(),
                    rowTypes.c_str(), pos, start.data(), nullptr, val.data(), rowIdx.data(),
                    lo.data(), up.data());
  if (rc) return rc;
  rc = complete_dual(P, D, named, cp, vp, types);
  if (rc) {
    discard_dual(D);
    return rc;
  }

  // Settings taken over from the primal, once the dual is complete.
  if (P->pfLogFunc) (void)KXsetModelLogfunc(D, P->pfLogFunc, P->pvLogData);
  if (P->pfCallback)
    (void)KXsetCallback(D, reinterpret_cast<KXcallbackFunc_t>(P->pfCallback), P->pvCbData);
  if (P->pLpOptions && D->pLpOptions) std::memcpy(D->pLpOptions, P->pLpOptions, sizeof(LpOptions));
  if (P->pNlpOptions && D->pNlpOptions)
    std::memcpy(D->pNlpOptions, P->pNlpOptions, sizeof(NlpOptions));
  if (P->pIisOptions && D->pIisOptions)
    std::memcpy(D->pIisOptions, P->pIisOptions, sizeof(IisOptions));
  (void)KXsetModelIntParameter(D, KX_IPARAM_PROB_TO_SOLVE, 1);
  return 0;
}

}  // namespace

DualColumnPlan opt_dual_column_plan(double l, double u) {
  const bool lInf = l <= -kInf, uInf = u >= kInf;
  const bool l0 = !lInf && l == 0.0, u0 = !uInf && u == 0.0;
  DualColumnPlan p{false, false, 'E'};
  if (l0) {
    if (uInf) {
      p.rowType = 'L';
    } else if (u0) {
      p.lower = p.upper = true;
    } else {
      p.rowType = 'L';
      p.upper = true;
    }
  } else if (lInf) {
    if (uInf) {
    } else if (u0) {
      p.rowType = 'G';
    } else {
      p.upper = true;
    }
  } else {
    p.lower = true;
    if (uInf) {
    } else if (u0) {
      p.rowType = 'G';
    } else {
      p.upper = true;
    }
  }
  return p;
}

std::vector<DualBoundColumns> opt_dual_bound_columns(KXmodel P) {
  std::vector<DualBoundColumns> cols(static_cast<std::size_t>(P->nVars));
  int col = P->nCons;
  for (int j = 0; j < P->nVars; ++j) {
    const DualColumnPlan plan = opt_dual_column_plan(P->padL[j], P->padU[j]);
    cols[j].lower = plan.lower ? col++ : -1;
    cols[j].upper = plan.upper ? col++ : -1;
  }
  return cols;
}

int opt_dual_basis_from_primal(KXmodel P, KXmodel D) {
  if (!P || !D) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *ps = P->pSolution;
  const int bs = ps ? ps->nBasisStatus : KX_STATUS_UNLOADED;
  if (!ps || !ps->panCstatus || !ps->panRstatus ||
      !(bs == 2 || bs == 3 || bs == 4 || bs == 5 || bs == KX_STATUS_LOADED))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  int rc = 0;
  try {
    const int m = P->nCons, n = P->nVars;
    if (D->nVars < m || D->nCons != n) return KXERR_INTERNAL_ERROR;
    std::vector<int> dc(static_cast<std::size_t>(D->nVars) + 1, -5);
    std::vector<int> dr(static_cast<std::size_t>(n) + 1, -5);
    const double tol = (P->pLpOptions ? P->pLpOptions->dOptTol : 1e-7) / 10.0;
    const std::vector<DualBoundColumns> bound = opt_dual_bound_columns(P);
    for (int j = 0; j < n; ++j) {
      const double l = P->padL[j], u = P->padU[j];
      const int yl = bound[j].lower, yu = bound[j].upper;
      const int s = ps->panCstatus[j];
      const bool basic = s >= 0;
      const bool lInf = l <= -kInf, uInf = u >= kInf;
      const bool l0 = !lInf && l == 0.0, u0 = !uInf && u == 0.0;
      int &row = dr[j];
      auto set = [&dc](int k, int v) {
        if (k >= 0) dc[k] = v;
      };
      if (l0 && uInf) {
        if (s == -1 || s == -4) row = 0;
        else if (basic) row = -1;
      } else if (l0 && u0) {
        if (s == -1 || s == -2 || s == -4) {
          row = -1;
          // The reduced cost says which bound of the fixed column is the active one;
          // its sign means the opposite for a maximising primal.
          const double dj = (ps->padDj ? ps->padDj[j] : 0.0) * (P->nObjSense == KX_MAX ? -1.0 : 1.0);
          if (dj > -tol) {
            set(yl, 0);
            set(yu, -2);
          } else {
            set(yl, -1);
            set(yu, 0);
          }
        } else if (basic) {
          row = -1;
          set(yl, -1);
          set(yu, -2);
        }
      } else if (l0) {  // u finite, nonzero
        if (s == -1) {
          row = 0;
          set(yu, -2);
        } else if (s == -2) {
          row = -1;
          set(yu, 0);
        } else if (basic) {
          row = -1;
          set(yu, -2);
        }
      } else if (lInf && uInf) {
        row = basic ? -1 : 0;
      } else if (lInf && u0) {
        if (s == -2) row = 0;
        else if (basic) row = -1;
      } else if (lInf) {
        if (s == -2) {
          row = -1;
          set(yu, 0);
        } else if (basic) {
          row = -1;
          set(yu, -2);
        }
      } else if (uInf) {  // l finite, nonzero
        if (s == -1) {
          row = -1;
          set(yl, 0);
        } else if (basic) {
          row = -1;
          set(yl, -1);
        }
      } else if (u0) {
        if (s == -2) {
          row = 0;
          set(yl, -1);
        } else if (s == -1) {
          row = -1;
          set(yl, 0);
        } else if (basic) {
          row = -1;
          set(yl, -1);
        }
      } else {  // both finite, nonzero
        if (s == -1) {
          row = -1;
          set(yl, 0);
          set(yu, -2);
        } else if (s == -2) {
          row = -1;
          set(yl, -1);
          set(yu, 0);
        } else if (basic) {
          row = -1;
          set(yl, -1);
          set(yu, -2);
        }
      }
    }
    for (int i = 0; i < m; ++i) {
      const int s = ps->panRstatus[i];
      switch (P->pachConTypes[i]) {
        case 'G': dc[i] = s == -1 ? 0 : -1; break;
        case 'L': dc[i] = s == -1 ? 0 : -2; break;
        case 'E': dc[i] = s == -1 ? 0 : -3; break;
        default: dc[i] = -1; break;  // the fixed multiplier of a free row
      }
    }
    // The dual of a maximising primal holds every column mirrored: a status at one
    // bound moves to the other.
    if (P->nObjSense == KX_MAX)
      for (int k = 0; k < D->nVars; ++k) dc[k] = dc[k] == -1 ? -2 : dc[k] == -2 ? -1 : dc[k];
    if (!D->pSolution) rc = mdl_init_lp_solution(D);
    if (!rc) {
      LpNlpSolution *s = D->pSolution;
      if (s->nVarsCap < D->nVars || s->nConsCap < D->nCons) {
        rc = mdl_resize_lp_solution(D);
        s = D->pSolution;
      }
      if (!rc) {
        if (D->nVars > 0) std::memcpy(s->panCstatus, dc.data(), sizeof(int) * D->nVars);
        if (D->nCons > 0) std::memcpy(s->panRstatus, dr.data(), sizeof(int) * D->nCons);
        s->nBasisStatus = KX_STATUS_LOADED;
      }
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc == 0) {
    log_text(P, "\nComputed a dual basis from the primal basis...\n");
  } else {
    char line[96];
    std::snprintf(line, sizeof line,
                  "\nComputing of a dual basis from the primal basis failed (error=%d)...\n", rc);
    log_text(P, line);
  }
  return rc;
}

static int get_dual_model(KXmodel pModel, KXmodel pDualModel) {
  if (!pModel || !pDualModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || pModel->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  // The dual is built from the linear data alone: of a model with quadratic, conic or
  // nonlinear terms it would be the dual of another model.
  if (pModel->nQCnnz > 0 || pModel->nConennz > 0 || pModel->nNLPnnz + pModel->nNLPobj > 0)
    return KXERR_MODEL_NOT_LINEAR;
  // The dual model takes over the primal's settings and shares its environment.
  if (pDualModel->pEnv != pModel->pEnv) return KXERR_ERROR_IN_INPUT;
  try {
    return build(pModel, pDualModel);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXgetDualModel(KXmodel pModel, KXmodel pDualModel) {
  return run_model_change(pDualModel, [&] { return get_dual_model(pModel, pDualModel); });
}
