// KXsolveLSQ: recognises a least-squares model on a derived copy (square columns of
// cost 1, square rows r^2 - s = 0, residual columns defined by equality rows of the
// parameters), minimises the sum of squares by Levenberg-Marquardt over the
// parameters, with every residual found by solving the defining rows one column at a
// time, and copies the solution record back into the model.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "driver/data_check.h"
#include "driver/log_relay.h"
#include "env/options/nlp_options.h"
#include "nlp/loader/records.h"
#include "nlp/local/lsq/lsq.h"
#include "nlp/reform/il_routines.h"
#include "runtime/callback.h"
#include "runtime/mem.h"

namespace {

constexpr int kNotLsq = -1;

bool printing(KXmodel m) {
  return m->pfLogFunc && m->pNlpOptions && m->pNlpOptions->nPrintLevel > 0;
}

double time_limit(KXmodel m) { return m->pdTimeLimit ? *m->pdTimeLimit : -1.0; }

int col_len(KXmodel m, int j) { return m->panAcols ? m->panAcols[j] : 0; }
int col_row(KXmodel m, int j, int k) { return m->paiArows[m->paiAcols[j] + k]; }
double col_coef(KXmodel m, int j, int k) { return m->padAcoef[m->paiAcols[j] + k]; }
bool row_nonlinear(KXmodel m, int i) { return m->panNLPRowLen && m->panNLPRowLen[i] > 0; }

// Row-wise view of the column-wise matrix: per row its columns and coefficients, and
// whether the column enters the row nonlinearly.
struct Rows {
  std::vector<int> beg, cols;
  std::vector<double> coef;
  std::vector<char> nonlinear;
  explicit Rows(KXmodel m) : beg(static_cast<size_t>(m->nCons) + 1, 0) {
    for (int j = 0; j < m->nVars; ++j)
      for (int k = 0; k < col_len(m, j); ++k) ++beg[col_row(m, j, k) + 1];
    for (int i = 0; i < m->nCons; ++i) beg[i + 1] += beg[i];
    cols.resize(beg[m->nCons]);
    coef.resize(beg[m->nCons]);
    nonlinear.assign(beg[m->nCons], 0);
    std::vector<int> pos(beg.begin(), beg.end() - 1);
    std::vector<char> nl;
    for (int j = 0; j < m->nVars; ++j) {
      nl.assign(static_cast<size_t>(col_len(m, j)), 0);
      const int cnt = m->panNLPcols && m->paiNLPcols && m->paiNLPpos ? m->panNLPcols[j] : 0;
      for (int q = 0; q < cnt; ++q) {
        const int k = m->paiNLPpos[m->paiNLPcols[j] + q];
        if (k >= 0 && k < col_len(m, j)) nl[k] = 1;
      }
      for (int k = 0; k < col_len(m, j); ++k) {
        const int p = pos[col_row(m, j, k)]++;
        cols[p] = j;
        coef[p] = col_coef(m, j, k);
        nonlinear[p] = nl[k];
      }
    }
  }
  // The one column of row i not yet known (-1 when there are none, -2 when there are
  // more), with its coefficient in *a.  A row is solved for that column by one
  // evaluation with the column at 0, which holds only when the column enters the row
  // linearly with a nonzero coefficient; *solvable tells whether it does.
  int single_unknown(int i, const std::vector<char> &known, bool *solvable, double *a) const {
    int y = -1;
    *solvable = false;
    *a = 0.0;
    for (int p = beg[i]; p < beg[i + 1]; ++p) {
      if (known[cols[p]]) continue;
      if (y >= 0) return -2;
      y = cols[p];
      *a = coef[p];
      *solvable = !nonlinear[p] && coef[p] != 0.0;
    }
    return y;
  }
};

// The row sweeps that determine every column with a matrix entry that is no parameter
// (params[0..np-1] are known from the start): each sweep passes over the rows not yet
// done, and a row whose one unknown column it can be solved for hands that column to
// solve(i, y, a) (row i, column y, its coefficient a) and makes it known.  Returns 0
// when every column is determined, solve's nonzero return when it stopped the sweeps,
// or KXERR_INTERNAL_ERROR when a sweep settles nothing (it would be repeated for ever).
// May throw std::bad_alloc.
template <class Solve>
int sweep_rows(KXmodel m, const Rows &rows, const int *params, int np, Solve solve) {
  std::vector<char> known(static_cast<size_t>(m->nVars), 0), done(m->nCons, 0);
  int remaining = -np;
  for (int j = 0; j < m->nVars; ++j) remaining += col_len(m, j) > 0;
  for (int k = 0; k < np; ++k) known[params[k]] = 1;
  while (remaining > 0) {
    bool progress = false;
    for (int i = 0; i < m->nCons && remaining > 0; ++i) {
      if (done[i]) continue;
      bool solvable = false;
      double a = 0.0;
      const int y = rows.single_unknown(i, known, &solvable, &a);
      if (y == -1) {
        done[i] = 1;
        progress = true;
      } else if (y >= 0 && solvable) {
        if (const int rc = solve(i, y, a)) return rc;
        known[y] = 1;
        done[i] = 1;
        --remaining;
        progress = true;
      }
    }
    if (!progress) return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

// Whether the residual evaluation can determine every column with a matrix entry that
// is no parameter: its row sweeps, run without solving a row.
bool columns_determinable(KXmodel m, const Rows &rows, const int *params, int np) {
  return sweep_rows(m, rows, params, np, [](int, int, double) { return 0; }) == 0;
}

// A bounded stack of column indices: a push past its room reports failure.
struct Stack {
  std::vector<int> v;
  size_t cap;
  explicit Stack(size_t c) : cap(c) { v.reserve(c); }
  bool push(int j) {
    if (v.size() >= cap) return false;
    v.push_back(j);
    return true;
  }
  bool empty() const { return v.empty(); }
  int pop() {
    const int j = v.back();
    v.pop_back();
    return j;
  }
};

// The residual column pushed first by a square row's code, or -1 when the code has
// none of the three square forms of r ending with EP_PUSH_VAR s and one operator.
int square_row_residual(KXmodel m, int row, int s) {
  const CodeBlock *b = m->pInstructList->pRows;
  if (!b || row >= b->nFuncs) return -1;
  const int *w = b->paiCode + b->paiBegin[row];
  const int len = b->panLength[row];
  if (w[0] != EP_PUSH_VAR) return -1;
  const int r = w[1];
  if (len == 6) {
    if (w[2] != EP_SQR || w[3] != EP_PUSH_VAR || w[4] != s) return -1;
  } else if (len == 8) {
    const bool power = w[2] == EP_PUSH_NUM && lin_constant_value(m, w[3]) == 2.0 &&
                       w[4] == EP_POWER;
    const bool product = w[2] == EP_PUSH_VAR && w[3] == r && w[4] == EP_MULTIPLY;
    if (!(power || product) || w[5] != EP_PUSH_VAR || w[6] != s) return -1;
  } else {
    return -1;
  }
  return r >= 0 && r < m->nVars ? r : -1;
}

// Classes: -1 unclassified, 0 square or dependent, 1 parameter, 2 residual.
int recognise(LsqRecord *rec, int *flag) {
  KXmodel m = rec->model;
  *flag = kNotLsq;
  const int n = m->nVars;
  const Rows rows(m);
  std::vector<int> cls(n, -1), used(m->nCons, 0);
  // Every column may come back a few times; four entries per column is room enough
  // for the shapes accepted, and a stack that would overflow refuses the model.
  Stack squares(4 * static_cast<size_t>(n) + 4), walk(4 * static_cast<size_t>(n) + 4);
  for (int j = 0; j < n; ++j) {
    const double c = m->padC ? m->padC[j] : 0.0;
    if (c == 1.0) {
      if (!squares.push(j)) return 0;
    } else if (c != 0.0) {
      return 0;  // also a NaN cost
    }
  }
  if (squares.empty()) return 0;
  std::vector<int> linearSeen(m->nCons, 0);
  while (!squares.empty()) {
    const int s = squares.pop();
    if (col_len(m, s) != 1) return 0;
    const int i = col_row(m, s, 0);
    const double a = col_coef(m, s, 0);
    used[i] = 1;
    cls[s] = 0;
    if (row_nonlinear(m, i)) {
      if (a != -1.0 || m->padB[i] != 0.0) return 0;
      const int r = square_row_residual(m, i, s);
      if (r < 0 || r == s || col_len(m, r) != 2) return 0;
      cls[r] = 2;
      int def = col_row(m, r, 0);
      if (def == i) def = col_row(m, r, 1);
      if (def == i) return 0;
      used[def] = 1;
      for (int p = rows.beg[def]; p < rows.beg[def + 1]; ++p)
        if (cls[rows.cols[p]] == -1 && !walk.push(rows.cols[p])) return 0;
      while (!walk.empty()) {
        const int c = walk.pop();
        if (col_len(m, c) == 2) {
          cls[c] = 0;
          int next = col_row(m, c, 0);
          if (used[next]) next = col_row(m, c, 1);
          if (used[next]) continue;
          used[next] = 1;
          for (int p = rows.beg[next]; p < rows.beg[next + 1]; ++p)
            if (cls[rows.cols[p]] == -1 && !walk.push(rows.cols[p])) return 0;
        } else {
          cls[c] = 1;
        }
      }
    } else {
      // A linear row sums squares: every other column is a square column with the
      // opposite coefficient.  Such a column must have this row as its only entry,
      // so it comes back here: the row then holds two or more columns that nothing
      // else determines (s - t = 5 leaves s and t free, and the objective without a
      // bound).  That is no least-squares model; a row that holds s alone fixes s.
      if (linearSeen[i]) return 0;
      linearSeen[i] = 1;
      for (int p = rows.beg[i]; p < rows.beg[i + 1]; ++p) {
        const int c = rows.cols[p];
        if (c == s) continue;
        if (rows.coef[p] != -a) return 0;
        if (!squares.push(c)) return 0;
      }
    }
  }
  // Side rows: a row the traversal did not reach turns its parameters dependent.
  for (int i = 0; i < m->nCons; ++i) {
    if (used[i]) continue;
    bool hasParam = false;
    for (int p = rows.beg[i]; p < rows.beg[i + 1] && !hasParam; ++p)
      hasParam = cls[rows.cols[p]] == 1;
    if (!hasParam) continue;
    for (int p = rows.beg[i]; p < rows.beg[i + 1]; ++p) {
      int &c = cls[rows.cols[p]];
      if (c == 1) c = 0;
      else if (c == -1) c = 1;
    }
  }
  int np = 0, nr = 0;
  for (int j = 0; j < n; ++j) {
    np += cls[j] == 1;
    nr += cls[j] == 2;
  }
  if (mem_calloc_ints(&rec->paiParams, np, __FILE__, __LINE__) ||
      mem_calloc_ints(&rec->paiResid, nr, __FILE__, __LINE__))
    return KXERR_NOT_ENOUGH_MEMORY;
  np = nr = 0;
  for (int j = 0; j < n; ++j) {
    if (cls[j] == 1) rec->paiParams[np++] = j;
    if (cls[j] == 2) rec->paiResid[nr++] = j;
  }
  // A residual or dependent column that enters every row left to determine it
  // nonlinearly (r^3 - (p1 + p2 t) = 0) cannot be found by the row solve, and
  // neither can columns that only rows with two of them unknown tie together.  Too
  // few parameters or residuals are left to the minimiser, which refuses them.
  if (np >= 1 && nr >= np && !columns_determinable(m, rows, rec->paiParams, np)) return 0;
  rec->n = np;
  rec->m = nr;
  rec->nRecognised = 1;
  *flag = 1;
  return 0;
}

}  // namespace

int lsq_recognize(LsqRecord *rec, int *flag) {
  if (rec->nRecognised) {
    *flag = rec->nRecognised;
    return 0;
  }
  try {
    return recognise(rec, flag);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

// Writes the parameters x into their columns and solves the rows, one column at a
// time, for every other column; fills fvec with the residual columns.  Returns 0 or
// the error that stopped it.
int determine_columns(LsqRecord *rec, const double *x, double *fvec) {
  KXmodel m = rec->model;
  try {
    NlpVarData *vars = m->pInstructList->pVars;
    double *val = vars->padStart;
    const Rows rows(m);
    for (int k = 0; k < rec->n; ++k) val[rec->paiParams[k]] = x[k];
    const int rc = sweep_rows(m, rows, rec->paiParams, rec->n, [&](int i, int y, double a) {
      val[y] = 0.0;
      double v = 0.0;
      const int e = KXexecuteInstruct(m, 1, 1, i, 0, 0, 0, val, nullptr, nullptr, &v, nullptr,
                                      nullptr, nullptr);
      if (e != 0 && e != 11) return e;
      val[y] = (0.0 - v) / a;
      return 0;
    });
    if (rc) return rc;
    for (int k = 0; k < rec->m; ++k) fvec[k] = val[rec->paiResid[k]];
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

void lsq_eval_residuals(LsqRecord *rec, const double *x, double *fvec, int *flag) {
  KXmodel m = rec->model;
  const int poll = env_callback_dispatch(m, rec->tsStart, time_limit(m), KX_LOC_LSQ, 0);
  if (poll < 0) {
    *flag = -KXERR_USER_INTERRUPT;
    return;
  }
  if (poll > 0) {
    *flag = -KXERR_TIME_LIMIT_REACHED;
    return;
  }
  *flag = -determine_columns(rec, x, fvec);
}

void lsq_print_progress(LsqRecord *rec, const double *x, const double *fvec, int event,
                        int iter) {
  (void)x;
  KXmodel m = rec->model;
  if (!printing(m)) return;
  if (event == 0) {
    opt_log_format(m, "\nstarting LSQ minimization...\n\n");
  } else if (event == 3) {
    const double f = lsq_euclid_norm(rec->m, fvec);
    opt_log_format(m, "iter = %5d, objective = %12g\n", iter, f * f);
  }
}

int lsq_minimize(LsqRecord *rec, int *status) {
  KXmodel m = rec->model;
  const int n = rec->n, mm = rec->m;
  try {
    std::vector<double> x(n > 0 ? n : 1), fvec(mm > 0 ? mm : 1), diag(x.size()), qtf(x.size()),
        fjac(static_cast<size_t>(mm > 0 ? mm : 1) * x.size()), wa1(x.size()), wa2(x.size()),
        wa3(x.size()), wa4(fvec.size());
    std::vector<int> ipvt(x.size());
    const NlpVarData *vars = m->pInstructList->pVars;
    for (int k = 0; k < n; ++k)
      x[k] = m->pNlpOptions->nStartPoint == 0 ? 1.0 : vars->padStart[rec->paiParams[k]];
    // A start that is not a number gives NaN residuals from the first evaluation on,
    // and no step ever leaves it.
    for (int k = 0; k < n; ++k)
      if (!std::isfinite(x[k])) {
        *status = KX_STATUS_UNKNOWN;
        return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
      }
    const double lim = m->pNlpOptions->dIterLimit;
    const int limit = lim >= 2147483647.0 ? 2147483647 : static_cast<int>(lim);
    int info = 0, iter = 0;
    lsq_lm_solve(rec, x.data(), fvec.data(), 30.0 * DBL_EPSILON, limit, 100.0, diag.data(),
                 fjac.data(), ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(),
                 wa4.data(), lsq_eval_residuals, lsq_print_progress, &info, &iter);
    if (printing(m))
      opt_log_format(m, "\nterminating LSQ minimization after %d iterations\n", iter);
    int result = 0;
    if (info == 0) {
      *status = KX_STATUS_UNKNOWN;
      return KXERR_ERROR_IN_INPUT;
    }
    if (info < 0) {
      *status = KX_STATUS_FEASIBLE;
      result = -info;
    } else if (info == 5) {
      *status = KX_STATUS_FEASIBLE;
      result = KXERR_ITERATION_LIMIT_REACHED;
    } else {
      *status = KX_STATUS_LOCAL_OPTIMAL;
    }
    // The minimiser's last evaluation is often not at the point it returns: a
    // difference column of the Jacobian (the gradient test ends the run right after
    // one) or a rejected trial step.  The columns are determined again at the
    // returned point so that the stored point is that point, with the residuals
    // whose sum of squares is reported.  When that fails the run stopped in the
    // evaluation of its start point: no point has residuals, so nothing is stored
    // and the status stays unknown (the stop's error is returned).
    // Residuals that are not finite there (the run stopped on the start's) are no
    // point either.
    const int again = determine_columns(rec, x.data(), wa4.data());
    const double f = again ? 0.0 : lsq_euclid_norm(mm, wa4.data());
    if (again || !std::isfinite(f * f)) {
      *status = KX_STATUS_UNKNOWN;
      return result ? result : (again ? again : KXERR_NUMERICAL_INSTABILITY);
    }
    for (int i = 0; i < mm; ++i) fvec[i] = wa4[i];
    // A square column whose row is linear (s - 5 = 0) adds no residual, but its
    // value is part of the objective all the same.
    double fixedSquares = 0.0;
    for (int j = 0; j < m->nVars; ++j) {
      const bool square = m->padC && m->padC[j] == 1.0 && col_len(m, j) == 1;
      if (square && !row_nonlinear(m, col_row(m, j, 0))) fixedSquares += vars->padStart[j];
    }
    const int rc = mdl_init_lp_solution(m);
    if (rc) return rc;
    LpNlpSolution *s = m->pSolution;
    for (int j = 0; j < m->nVars && j < s->nVarsCap; ++j) s->padX[j] = vars->padStart[j];
    // The objective is the sum of the square columns plus its constant term, which
    // the shape leaves free.
    s->dPobj = s->dDobj = f * f + fixedSquares + m->dObjConst;
    s->dPinfeas = s->dDinfeas = 0.0;
    // The minimiser does not know the column bounds: a point outside them is neither a
    // local optimum nor feasible for the model, whatever the minimiser's test said.
    double outside = 0.0;
    for (int j = 0; j < m->nVars && j < s->nVarsCap; ++j)
      outside = std::max(outside, std::max(m->padL[j] - s->padX[j], s->padX[j] - m->padU[j]));
    if (outside > m->pNlpOptions->dFeasTol) {
      s->dPinfeas = outside;
      *status = KX_STATUS_UNKNOWN;
    }
    s->nModelStatus = s->nPrimalStatus = *status;
    s->dNlpIter = iter;
    const TimeStamp now = tim_now();
    s->tsElapsed = tim_diff(now, rec->tsStart);
    return result;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXsolveLSQ(KXmodel pModel, int *pnStatus) {
  if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pModel->pInstructList || !pModel->nInstructLoaded)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  // A NaN or an overflow in the data or the instruction lists' numbers turns every
  // residual into NaN, and the minimiser's tests, all false on NaN, would end the run
  // as a local optimum with a NaN sum of squares.
  if (const int e = opt_check_data_numbers(pModel, pnStatus)) return e;
  int status = KX_STATUS_UNKNOWN, result = 0;
  const bool print = printing(pModel);
  if (print) opt_log_format(pModel, "\nLSQ problem recognition... \n");
  bool lsq = pModel->nObjSense == KX_MIN;
  for (int i = 0; i < pModel->nCons && lsq; ++i) lsq = pModel->pachConTypes[i] == 'E';
  KXmodel derived = nullptr;
  LsqRecord rec{};
  if (lsq) {
    int reform = 0;
    (void)KXgetModelIntParameter(pModel, KX_IPARAM_GOP_ALGREFORMMD, &reform);
    (void)KXsetModelIntParameter(pModel, KX_IPARAM_GOP_ALGREFORMMD, 0);
    // The recogniser reads the model's own rows (r² - s = 0 and the residual rows), so
    // it works on an operation model: the atomic relaxation would split those rows and
    // stops at products of two column terms, whose relaxation is not built.
    const int rc = rlx_create_derived_model(&derived, pModel, 0);
    (void)KXsetModelIntParameter(pModel, KX_IPARAM_GOP_ALGREFORMMD, reform);
    if (rc) return rc;
    // The copy's own solution record, if any, is not a result of this solve.
    (void)mdl_free_lp_solution(&derived->pSolution);
    rec.model = derived;
    rec.tsStart = tim_now();
    int flag = 0;
    result = lsq_recognize(&rec, &flag);
    if (result == 0 && flag == kNotLsq) lsq = false;
    if (result == 0 && lsq) {
      result = lsq_minimize(&rec, &status);
      if (derived->pSolution) {
        int rc2 = mdl_init_lp_solution(pModel);
        if (!rc2)
          rc2 = gop_copy_lpsol(derived->pSolution, &pModel->pSolution, derived->nVars,
                               pModel->nVars, derived->nCons, pModel->nCons);
        if (!rc2) {
          pModel->pSolution->dNlpIter = derived->pSolution->dNlpIter;
          pModel->pSolution->tsElapsed = derived->pSolution->tsElapsed;
          pModel->pSolution->nBasisStatus = derived->pSolution->nBasisStatus;
        }
        if (rc2 && !result) result = rc2;
      }
    }
  }
  if (result == 0 && !lsq) {
    if (print) opt_log_format(pModel, "\nThe problem is NOT LSQ \n");
    result = KXERR_NOT_LSQ;
    status = KX_STATUS_UNKNOWN;
  }
  mem_free(&rec.paiParams);
  mem_free(&rec.paiResid);
  if (derived) KXdeleteModel(&derived);
  if (pnStatus) *pnStatus = status;
  return result;
}
