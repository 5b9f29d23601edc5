// Model reduction of instruction-list models with nonlinear parts: columns fixed by
// their bounds or by singleton equality rows, bounds tightened by singleton inequality
// rows, fixings propagated through the rows, and free singleton columns eliminated with
// their rows.  The reduced model has the same rows and columns: fixed columns become
// numbers in the code and removed rows the constant 0.  The source keeps a record of
// what was done, from which KXrestoreSolution maps the reduced solution back.
#include "nlp/reform/reduction.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "mip/prop/bb_ipdata.h"
#include "model/model.h"
#include "model/model_life.h"
#include "model/reduced_chain.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/reform_records.h"
#include "nlp/reform/transpose.h"

void lin_copy_code_with_fixings(std::vector<int> *out, const int *code, int from, int to,
                                const std::vector<int> &sub) {
  for (int p = from; p < to;) {
    const int c = code[p];
    if (c == EP_NO_OP) {
      ++p;
      continue;
    }
    if (c == EP_PUSH_VAR && p + 1 < to) {
      const int v = code[p + 1];
      const bool fixed = v >= 0 && v < static_cast<int>(sub.size()) && sub[v] != kNoSubstitution;
      out->push_back(fixed ? EP_PUSH_NUM : EP_PUSH_VAR);
      out->push_back(fixed ? sub[v] : v);
      p += 2;
      continue;
    }
    const int len = std::max(1, std::min(lin_instruction_length(code, p), to - p));
    out->insert(out->end(), code + p, code + p + len);
    p += len;
  }
}

namespace {

constexpr double kInf = 1e30;

struct Reducer {
  KXmodel m;
  int nr = 0, nc = 0;
  double tol = 1e-10, inttol = 1e-6;
  std::vector<double> lo, up, rhs, val, x;
  std::vector<int> cs, cl, ri;
  std::vector<double> cv;
  std::vector<int> rs, rc, ralen;
  std::vector<double> rv;
  std::vector<int> colFix, rowState;
  // The singleton inequality row that last tightened each column's lower and upper
  // bound (-1: the bound is the column's own).
  std::vector<int> loRow, upRow;
  std::vector<char> taken;
  std::vector<int> fixStack, rowStack;
  ReductionRecord rec;
  std::vector<int> iis;
  bool infeasible = false;

  char row_type(int i) const { return m->pachConTypes ? m->pachConTypes[i] : 'N'; }
  char col_type(int j) const { return m->pachVarTypes ? m->pachVarTypes[j] : 'C'; }
  bool integral(double v) const {
    const double f = std::fabs(v - std::trunc(v));
    return !(inttol < f && f < 1.0 - inttol);
  }
  bool row_nonlinear(int i) const {
    const CodeBlock *b = m->pInstructList->pRows;
    return b && b->panNonlinear && i < b->nFuncs && b->panNonlinear[i] != 0;
  }

  void fix(int j, double v, int row, double a) {
    colFix[j] = static_cast<int>(rec.fixCols.size());
    rec.fixCols.push_back(j);
    rec.fixRows.push_back(row);
    rec.fixCoef.push_back(a);
    val[j] = x[j] = v;
    if (row >= 0) lo[j] = up[j] = v;
    fixStack.push_back(j);
  }
  void fail(std::vector<int> rows) {
    infeasible = true;
    iis.clear();
    for (int r : rows)
      if (r >= 0 && std::find(iis.begin(), iis.end(), r) == iis.end()) iis.push_back(r);
  }
  // A conflict with a tightened bound of column j needs the row that tightened it in
  // the infeasible set: without it the listed rows can be met.
  void add_bound_rows(int j, std::vector<int> *rows, bool lower = true, bool upper = true) const {
    if (lower && loRow[j] >= 0) rows->push_back(loRow[j]);
    if (upper && upRow[j] >= 0) rows->push_back(upRow[j]);
  }
  // A column fixed by a singleton inequality row sits where the tightened bounds met:
  // both rows that tightened them are behind its value.
  void add_fixing_bound_rows(int j, std::vector<int> *rows) const {
    const int row = rec.fixRows[colFix[j]];
    if (row >= 0 && row_type(row) != 'E') add_bound_rows(j, rows);
  }
  // The rows of a value v of column j that falls outside its working bounds.
  void add_violated_bound_rows(int j, double v, std::vector<int> *rows) const {
    add_bound_rows(j, rows, v < lo[j] - tol, v > up[j] + tol);
  }
  // The rows behind the fixings of row r: r, then the rows that fixed its columns (with
  // the rows that tightened their bounds), and theirs in turn; extra rows are listed too.
  void trace(int r, const std::vector<int> &extra = {}) {
    std::vector<int> rows{r}, stack;
    for (int q : extra)
      if (q >= 0 && std::find(rows.begin(), rows.end(), q) == rows.end()) rows.push_back(q);
    std::vector<char> seen(static_cast<size_t>(nc), 0);
    auto push_cols = [&](int row) {
      for (int k = rs[row]; k < rs[row + 1]; ++k) {
        const int j = rc[k];
        if (colFix[j] >= 0 && !seen[j]) {
          seen[j] = 1;
          stack.push_back(j);
        }
      }
    };
    push_cols(r);
    while (!stack.empty()) {
      const int j = stack.back();
      stack.pop_back();
      const int row = rec.fixRows[colFix[j]];
      if (row < 0) continue;
      std::vector<int> behind;
      add_fixing_bound_rows(j, &behind);
      for (int q : behind)
        if (std::find(rows.begin(), rows.end(), q) == rows.end()) rows.push_back(q);
      if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
      push_cols(row);
    }
    fail(rows);
  }

  int eval_row(int r, double *value) {
    return KXexecuteInstruct(m, 1, 1, r, 0, 0, 0, x.data(), nullptr, nullptr, value, nullptr,
                             nullptr, nullptr);
  }

  int singleton_rows() {
    for (int i = 0; i < nr && !infeasible; ++i) {
      if (ralen[i] != 1 || rowState[i] != 0) continue;
      const int j = rc[rs[i]];
      const double a = rv[rs[i]];
      if (a == 0.0) continue;
      const double v = rhs[i] / a;
      const char t = row_type(i);
      if (t == 'L' || t == 'G') {
        const bool upper = (t == 'L') == (a > 0);
        if (upper ? v < up[j] : v > lo[j]) {
          (upper ? up[j] : lo[j]) = v;
          (upper ? upRow[j] : loRow[j]) = i;
          // The reduced model holds the row's limit as a bound; the multiplier it gets
          // there belongs to the row when the solution is carried back.
          rec.tgCols.push_back(j);
          rec.tgRows.push_back(i);
          rec.tgCoef.push_back(a);
          rec.tgBound.push_back(v);
          rec.tgUpper.push_back(upper ? 1 : 0);
        }
        if (up[j] - lo[j] <= tol) {
          std::vector<int> rows{i};
          add_bound_rows(j, &rows);
          if (up[j] - lo[j] < -tol) {
            trace(i, rows);  // with the row that fixed j, when one did
          } else if (colFix[j] < 0) {
            double w = v;
            if (col_type(j) != 'C') {
              w = 0.5 * (lo[j] + up[j]);
              if (!integral(w)) {
                fail(rows);
                continue;
              }
            }
            rowState[i] = 1;
            fix(j, w, i, a);
          }
        }
      } else if (t == 'E') {
        if (colFix[j] >= 0) {
          if (std::fabs(val[j] - v) > tol) {
            std::vector<int> rows{rec.fixRows[colFix[j]], i};
            add_fixing_bound_rows(j, &rows);
            fail(rows);
          } else {
            rowState[i] = 1;
            ralen[i] = 0;
          }
        } else if (v < lo[j] - tol || v > up[j] + tol || (col_type(j) != 'C' && !integral(v))) {
          std::vector<int> rows{i};
          add_violated_bound_rows(j, v, &rows);
          fail(rows);
        } else {
          rowState[i] = 1;
          fix(j, v, i, a);
        }
      }
    }
    return 0;
  }

  int propagate() {
    while (!fixStack.empty() && !infeasible) {
      const int j = fixStack.back();
      fixStack.pop_back();
      for (int e = cs[j]; e < cs[j] + cl[j] && !infeasible; ++e) {
        const int r = ri[e];
        int p = rs[r];
        const int end = rs[r] + ralen[r];
        while (p < end && rc[p] != j) ++p;
        if (p == end) continue;  // already taken out
        rhs[r] -= val[j] * rv[p];
        const int keepC = rc[p];
        const double keepV = rv[p];
        for (int q = p; q + 1 < end; ++q) {
          rc[q] = rc[q + 1];
          rv[q] = rv[q + 1];
        }
        rc[end - 1] = keepC;
        rv[end - 1] = keepV;
        --ralen[r];
        if (ralen[r] != 1 || rowState[r] != 0 || row_type(r) != 'E') continue;
        const int k = rc[rs[r]];
        const double a = rv[rs[r]];
        if (a == 0.0) continue;
        double v = rhs[r] / a;
        if (row_nonlinear(r)) {
          const double keep = x[k];
          x[k] = 0.0;
          double value = 0.0;
          const int ec = eval_row(r, &value);
          x[k] = keep;
          if (ec == 11) {
            // No value makes the row computable: the rows of the fixings so far.
            std::vector<int> rows;
            for (int q : rec.fixRows) rows.push_back(q);
            fail(rows);
            break;
          }
          if (ec) return ec;
          v = -value / a;
        }
        if (colFix[k] < 0) {
          if (v >= lo[k] - tol && v <= up[k] + tol && (col_type(k) == 'C' || integral(v))) {
            rowState[r] = 1;
            fix(k, v, r, a);
          } else {
            std::vector<int> rows;
            add_violated_bound_rows(k, v, &rows);
            trace(r, rows);
          }
        } else if (std::fabs(val[k] - v) <= tol) {
          rowState[r] = 1;
        } else {
          trace(r);
        }
      }
    }
    return 0;
  }

  bool nonlinear_objective_column(int j) const {
    for (int k = 0; k < m->nNLPobj && m->paiNLPobj; ++k)
      if (m->paiNLPobj[k] == j) return true;
    return false;
  }
  bool nonlinear_row_column(int j) const { return m->panNLPcols && m->panNLPcols[j] > 0; }

  // Row r can always be met by a value of column j (coefficient a).
  bool eliminable(int j, int r, double a) {
    const char t = row_type(r);
    const bool loInf = lo[j] <= -kInf, upInf = up[j] >= kInf;
    if (loInf && upInf) return true;
    if (t == 'L' && ((a < 0 && upInf) || (a > 0 && loInf))) return true;
    if (t == 'G' && ((a < 0 && loInf) || (a > 0 && upInf))) return true;
    if (t != 'L' && t != 'G' && t != 'E') return false;
    const double kl = lo[j], ku = up[j];
    lo[j] = up[j] = 0.0;
    double value = 0.0, elo = 0.0, ehi = 0.0;
    const double *start = m->pInstructList->pVars->padStart;
    const int ec = KXexecuteInstruct(m, 1, 1, r, 0, 0, 0, start, lo.data(), up.data(), &value,
                                     nullptr, &elo, &ehi);
    lo[j] = kl;
    up[j] = ku;
    if (ec) return false;
    if (t == 'L') return (a > 0 && a * kl + ehi <= 0) || (a < 0 && a * ku + ehi <= 0);
    if (t == 'G') return (a > 0 && a * ku + elo >= 0) || (a < 0 && a * kl + elo >= 0);
    if (a > 0) return (upInf || a * ku + elo >= 0) && (loInf || a * kl + ehi <= 0);
    return (loInf || a * kl + elo >= 0) && (upInf || a * ku + ehi <= 0);
  }

  void try_singleton(int j) {
    if (taken[j] || colFix[j] >= 0 || cl[j] != 1) return;
    // Only continuous columns: the restoration solves the row for the column's value,
    // which an integer column could not take.  A column that also occurs nonlinearly
    // could not be solved for from its linear coefficient.
    if (col_type(j) != 'C' || (m->padC && m->padC[j] != 0.0)) return;
    if (nonlinear_objective_column(j) || nonlinear_row_column(j)) return;
    const int r = ri[cs[j]];
    const double a = cv[cs[j]];
    if (a == 0.0 || rowState[r] != 0) return;
    if (!eliminable(j, r, a)) return;
    rec.sgCols.push_back(j);
    rec.sgRows.push_back(r);
    rec.sgCoef.push_back(a);
    rowState[r] = 2;
    taken[j] = 1;
    rowStack.push_back(r);
  }

  void singletons() {
    for (int j = 0; j < nc; ++j) try_singleton(j);
    while (!rowStack.empty()) {
      const int r = rowStack.back();
      rowStack.pop_back();
      for (int k = rs[r]; k < rs[r] + ralen[r]; ++k) {
        const int j = rc[k];
        for (int e = cs[j]; e < cs[j] + cl[j]; ++e) {
          if (ri[e] != r) continue;
          const int last = cs[j] + cl[j] - 1;
          std::swap(ri[e], ri[last]);
          std::swap(cv[e], cv[last]);
          --cl[j];
          break;
        }
        if (cl[j] == 1) try_singleton(j);
      }
    }
  }
};

void copy_links(KXmodel d, KXmodel s) {
  // The reduced model is handed to the caller, who solves and queries it through the
  // public calls; the negative callback stage of the library's internal sub-models would
  // make those calls refuse it (2015 from the solvers, 2009 from the getters).
  d->nCbLocation = 0;
  d->pfCallback = s->pfCallback;
  d->pvCbData = s->pvCbData;
  d->pfMIPCallback = s->pfMIPCallback;
  d->pvMIPCbData = s->pvMIPCbData;
  d->pfLogRelay = s->pfLogRelay;
  d->pfLogFunc = s->pfLogFunc;
  d->pvLogData = s->pvLogData;
  d->pfUsercalc = s->pfUsercalc;
  d->pvUsercalcData = s->pvUsercalcData;
  d->pfGOPCallback = s->pfGOPCallback;
  d->pvGOPCbData = s->pvGOPCbData;
  d->dObjPrintMul = s->dObjPrintMul;
  d->nAppendedRowBoundary = s->nAppendedRowBoundary;
  d->relax_row_base = s->relax_row_base;
  d->nDeriveDepth = s->nDeriveDepth + 1;
  d->nSolverLocation = 0;
  d->pUnreducedModel = s->pUnreducedModel;
  d->pParentModel = s;
  d->pTopParent = s->pTopParent ? s->pTopParent : s;
  mdl_link_reduced(d, s);
  d->chOrigin = 'C';
  if (d->pdTimeLimit && s->pdTimeLimit) *d->pdTimeLimit = *s->pdTimeLimit;
  if (d->pLpOptions && s->pLpOptions) *d->pLpOptions = *s->pLpOptions;
  if (d->pMipOptions && s->pMipOptions) *d->pMipOptions = *s->pMipOptions;
  if (d->pNlpOptions && s->pNlpOptions) *d->pNlpOptions = *s->pNlpOptions;
  if (d->pGopOptions && s->pGopOptions) *d->pGopOptions = *s->pGopOptions;
}

int report_infeasible(KXmodel m, const std::vector<int> &rows) {
  const bool mip = prop_count_integers(m) > 0 || m->nSets > 0 || m->nSCVars > 0;
  int rc = 0;
  if (mip) {
    mdl_free_mip_solution(&m->pMipSolution);
    rc = mdl_init_mip_solution(m);
    if (!rc && m->pMipSolution) m->pMipSolution->nMipStatus = KX_STATUS_INFEASIBLE;
  } else {
    mdl_free_lp_solution(&m->pSolution);
    rc = mdl_init_lp_solution(m);
    if (!rc && m->pSolution) m->pSolution->nModelStatus = KX_STATUS_INFEASIBLE;
  }
  if (rc) return rc;
  if ((rc = mdl_alloc_iis_record(m))) return rc;
  IisResult *r = m->pIisResult;
  int k = 0;
  for (int row : rows)
    if (row >= 0 && row < r->nRowsCap) r->paiRows[k++] = row;
  r->nIisRows = k;
  r->nSufRows = 0;
  return 0;
}

int reduce(KXmodel *reduced, KXmodel m, int *status) {
  const InstructionList *il = m->pInstructList;
  if (!il || !m->nInstructLoaded || !il->pObjectives || !il->pRows || !il->pVars ||
      m->nNLPnnz + m->nNLPobj < 1 || m->nQCnnz > 0) {
    *status = KX_STATUS_UNLOADED;
    return 0;
  }
  *status = KX_STATUS_LOADED;
  Reducer R;
  R.m = m;
  const int nr = R.nr = m->nCons, nc = R.nc = m->nVars;
  if (m->pGopOptions) R.tol = m->pGopOptions->dFltTol;
  if (m->pMipOptions) R.inttol = m->pMipOptions->dIntTol;
  R.lo.assign(m->padL, m->padL + nc);
  R.up.assign(m->padU, m->padU + nc);
  R.rhs.assign(static_cast<size_t>(nr), 0.0);
  for (int i = 0; i < nr && m->padB; ++i) R.rhs[i] = m->padB[i];
  R.cs.assign(static_cast<size_t>(nc), 0);
  R.cl.assign(static_cast<size_t>(nc), 0);
  int nnz = 0;
  for (int j = 0; j < nc; ++j) {
    R.cs[j] = nnz;
    const int len = m->panAcols ? m->panAcols[j] : 0;
    for (int k = 0; k < len; ++k) {
      R.ri.push_back(m->paiArows[m->paiAcols[j] + k]);
      R.cv.push_back(m->padAcoef[m->paiAcols[j] + k]);
    }
    R.cl[j] = len;
    nnz += len;
  }
  R.ri.push_back(0);
  R.cv.push_back(0.0);
  R.rs.assign(static_cast<size_t>(nr) + 1, 0);
  R.rc.assign(static_cast<size_t>(nnz) + 1, 0);
  R.rv.assign(static_cast<size_t>(nnz) + 1, 0.0);
  int rc = lin_sparse_transpose_beglen(nr, nc, R.cs.data(), R.cl.data(), R.ri.data(), R.cv.data(),
                                       R.rs.data(), R.rc.data(), R.rv.data());
  if (rc) return rc;
  R.ralen.assign(static_cast<size_t>(nr), 0);
  for (int i = 0; i < nr; ++i) R.ralen[i] = R.rs[i + 1] - R.rs[i];
  R.colFix.assign(static_cast<size_t>(nc), -1);
  R.loRow.assign(static_cast<size_t>(nc), -1);
  R.upRow.assign(static_cast<size_t>(nc), -1);
  R.val.assign(static_cast<size_t>(nc), 0.0);
  R.x.assign(static_cast<size_t>(std::max(nc, il->pVars->nCount)), 0.0);
  R.rowState.assign(static_cast<size_t>(nr), 0);
  R.taken.assign(static_cast<size_t>(nc), 0);

  for (int j = 0; j < nc; ++j)
    if (R.up[j] - R.lo[j] <= R.tol) R.fix(j, R.lo[j], -1, 0.0);
  if ((rc = R.singleton_rows())) return rc;
  if (!R.infeasible && (rc = R.propagate())) return rc;
  if (!R.infeasible) R.singletons();
  if (R.infeasible) {
    *status = KX_STATUS_INFEASIBLE;
    return report_infeasible(m, R.iis);
  }

  // Numbers for the fixed columns, then the code with them substituted.
  NumberTable *nums = il->pNumbers;
  std::vector<int> sub(static_cast<size_t>(std::max(nc, il->pVars->nCount)), kNoSubstitution);
  for (int j : R.rec.fixCols) {
    int k = -1;
    if (lin_add_number(nums, R.val[j], &k)) return KXERR_NOT_ENOUGH_MEMORY;
    sub[j] = k;
  }
  const CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  std::vector<int> code, objBeg, objLen, conBeg, conLen, senses;
  for (int k = 0; k < obj->nFuncs; ++k) {
    objBeg.push_back(static_cast<int>(code.size()));
    lin_copy_code_with_fixings(&code, obj->paiCode, obj->paiBegin[k], obj->paiEnd[k], sub);
    objLen.push_back(static_cast<int>(code.size()) - objBeg.back());
    senses.push_back(obj->pachType && obj->pachType[k] == 'G' ? KX_MAX : KX_MIN);
  }
  if (senses.empty()) senses.push_back(m->nObjSense);
  for (int i = 0; i < rows->nFuncs; ++i) {
    conBeg.push_back(static_cast<int>(code.size()));
    if (i < nr && R.rowState[i] != 0) {
      code.push_back(EP_PUSH_NUM);
      code.push_back(-8);
    } else {
      lin_copy_code_with_fixings(&code, rows->paiCode, rows->paiBegin[i], rows->paiEnd[i], sub);
    }
    conLen.push_back(static_cast<int>(code.size()) - conBeg.back());
  }
  int err = 0;
  KXmodel d = KXcreateModel(m->pEnv, &err);
  if (err || !d) {
    if (d) KXdeleteModel(&d);
    *reduced = nullptr;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  copy_links(d, m);
  *reduced = d;
  const NlpVarData *vars = il->pVars;
  bool mapOk = vars->paiMap != nullptr;
  for (int j = 0; j < vars->nCount && mapOk; ++j) mapOk = vars->paiMap[j] >= 0;
  std::string conTypes(rows->pachType ? rows->pachType : "", static_cast<size_t>(rows->nFuncs));
  std::string varTypes(vars->pachType, static_cast<size_t>(vars->nCount));
  std::vector<double> lower(vars->padLower, vars->padLower + vars->nCount);
  std::vector<double> upper(vars->padUpper, vars->padUpper + vars->nCount);
  for (int j = 0; j < nc && j < vars->nCount; ++j) {
    lower[j] = R.lo[j];
    upper[j] = R.up[j];
  }
  (void)KXsetModelIntParameter(d, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  rc = KXloadNLPCode(d, rows->nFuncs, std::max(obj->nFuncs, 1), vars->nCount,
                     nums ? nums->nCount : 0, senses.data(), conTypes.c_str(), varTypes.c_str(),
                     code.data(), static_cast<int>(code.size()), mapOk ? vars->paiMap : nullptr,
                     nums && nums->nCount > 0 ? nums->padValues : nullptr, vars->padStart,
                     objBeg.data(), objLen.data(), conBeg.empty() ? nullptr : conBeg.data(),
                     conLen.empty() ? nullptr : conLen.data(), lower.data(), upper.data());
  if (rc) return rc;
  // The declared shapes of the objective and of the rows that stay (rows and columns
  // keep their indices).
  if (const PropertyChangeList *p = il->pPropertyChanges) {
    for (int k = 0; k < p->nCount && !rc; ++k) {
      const int f = p->paiFunc[k];
      if (f >= nr || (f >= 0 && R.rowState[f] != 0)) continue;
      rc = KXsetConstraintProperty(d, f, p->panProperty[k]);
    }
    if (rc) return rc;
  }
  ReductionRecord *keep = new ReductionRecord(std::move(R.rec));
  lin_free_reduction_record(&m->pReductionRecord);
  m->pReductionRecord = keep;
  return 0;
}

}  // namespace

KXAPI int KXmodelReduction(KXmodel *ppReduced, KXmodel pModel, int *pnStatus) {
  if (!ppReduced || !pModel || !pnStatus) return KXERR_ILLEGAL_NULL_POINTER;
  *ppReduced = nullptr;
  ReducedChainHold hold(pModel);  // a reduced model passes its own links on
  try {
    const int rc = reduce(ppReduced, pModel, pnStatus);
    if (rc && *ppReduced && *pnStatus != KX_STATUS_LOADED) KXdeleteModel(ppReduced);
    return rc;
  } catch (const std::bad_alloc &) {
    if (*ppReduced) KXdeleteModel(ppReduced);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
