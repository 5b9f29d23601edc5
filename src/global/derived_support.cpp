// Keeping derived models consistent with a box or a point: auxiliary variables from
// their defining rows (expression - y = 0), objective cut rows, clean-up of column
// bounds and repair of logical auxiliaries.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/mem.h"

namespace {

// First row that may define an auxiliary variable: after the rows the model had
// before reformulation.
int first_defining_row(KXmodel m) {
  // A negative boundary holds the row count with its sign turned: -12 makes row 12 the first one
  // scanned. Zero or a positive value means a scan from row 0.
  const int b = m->nAppendedRowBoundary;
  return b < 0 ? -b : 0;
}

// y when the row's code ends with EP_PUSH_VAR y, EP_MINUS; else -1.
int defined_var(const CodeBlock *rows, int r) {
  const int b = rows->paiBegin[r], e = rows->paiEnd[r];
  if (e - b < 3) return -1;
  const int *c = rows->paiCode;
  if (c[e - 1] != EP_MINUS || c[e - 3] != EP_PUSH_VAR) return -1;
  return c[e - 2];
}

// The smaller of the absolute and the relative difference: 1000 and 1001 are about 0.001 apart.
// When both values are below t in size the absolute difference is used, which avoids dividing by
// almost nothing.
double closeness(double p, double q, double t) {
  const double d = std::fabs(p - q), m = std::max(std::fabs(p), std::fabs(q));
  return m >= t ? std::min(d, d / m) : d;
}

}  // namespace

// Computes start value and range of the defined variables from the first known columns. Sweeps
// repeat until nothing new can be computed, so a definition may stand before the rows it depends
// on. Variables in a cycle, or without a defining row, keep their values apart from the clamp at
// the end.
int gop_eval_defined_bounds(KXmodel model, int known, int mode) {
  InstructionList *il = model ? model->pInstructList : nullptr;
  if (!il || !il->pRows || !il->pVars) return KXERR_ILLEGAL_NULL_POINTER;
  NlpVarData *v = il->pVars;
  const CodeBlock *rows = il->pRows;
  if (model->pdTimeLimit && *model->pdTimeLimit > -1) model->tsStart = tim_now();
  std::vector<char> isKnown(static_cast<size_t>(v->nCount), 0);
  for (int j = 0; j < std::min(known, v->nCount); ++j) isKnown[j] = 1;
  const int r0 = first_defining_row(model);
  const int evalMode = mode == 1 ? -3 : 3;
  int unknown = v->nCount - std::min(known, v->nCount);
  bool progress = true;
  while (unknown > 0 && progress) {
    progress = false;
    for (int r = r0; r < rows->nFuncs; ++r) {
      const int y = defined_var(rows, r);
      // Only equality rows define a variable, and the first one that can be evaluated settles it;
      // later rows with the same y are skipped.
      if (y < 0 || y >= v->nCount || rows->pachType[r] != 'E' || isKnown[y]) continue;
      const int b = rows->paiBegin[r], e = rows->paiEnd[r] - 3;
      bool ready = true;
      for (int k = b; k < e && ready; k += lin_instruction_length(rows->paiCode, k))
        if (rows->paiCode[k] == EP_PUSH_VAR) {
          const int u = rows->paiCode[k + 1];
          ready = u >= 0 && u < v->nCount && isKnown[u];
        }
      if (!ready) continue;
      double val = 0.0, lo = 0.0, hi = 0.0;
      // The code range stops before PUSH_VAR y and MINUS, so the result is the expression itself
      // and not the residual.
      int rc = KXexecuteInstruct(model, evalMode, 1, -1, 0, b, e, v->padStart, v->padLower,
                                 v->padUpper, &val, nullptr, &lo, &hi);
      // Leaves before the clamp and the copy to the model: variables computed so far are changed
      // in the variable data, while the model's columns are not.
      if (rc == KXERR_TIME_LIMIT_REACHED) return rc;
      if (rc == 0) {
        v->padStart[y] = val;
        v->padLower[y] = lo;
        v->padUpper[y] = hi;
      } else {
        // No value could be computed together with the range: the start becomes 0 and the range
        // alone is tried. If that fails too, y gets the infinite range of -1e30 to 1e30.
        v->padStart[y] = 0.0;
        rc = KXexecuteInstruct(model, 3, 1, -1, 0, b, e, v->padStart, v->padLower, v->padUpper,
                               nullptr, nullptr, &lo, &hi);
        if (rc == 0) {
          v->padLower[y] = lo;
          v->padUpper[y] = hi;
        } else {
          v->padLower[y] = -1e30;
          v->padUpper[y] = 1e30;
        }
      }
      // Set after a failure as well, so that the rows using y can go on with its wide range.
      isKnown[y] = 1;
      --unknown;
      progress = true;
    }
  }
  if (!(model->pGopOptions && model->pGopOptions->opt_model_mode == -2))
    for (int j = 0; j < v->nCount; ++j) {
      v->padLower[j] = std::max(-1e30, std::min(1e30, v->padLower[j]));
      v->padUpper[j] = std::max(-1e30, std::min(1e30, v->padUpper[j]));
    }
  // The variable data and the model's columns may differ in number, so the copy covers what both
  // have.
  const int n = std::min(v->nCount, model->nVars);
  for (int j = 0; j < n; ++j) {
    model->padL[j] = v->padLower[j];
    model->padU[j] = v->padUpper[j];
    if (model->padVarStartPoint) model->padVarStartPoint[j] = v->padStart[j];
  }
  return 0;
}

// One pass in row order, overwriting x in place: a variable must be defined above the rows that
// use it, or they see its old value. Unlike gop_eval_defined_bounds it does not look at the row
// type, and a row that fails to evaluate leaves its y unchanged.
int gop_eval_defined_points(KXmodel model, int r0, double *x) {
  const CodeBlock *rows = model && model->pInstructList ? model->pInstructList->pRows : nullptr;
  if (!rows || !x) return 0;
  const int nv = model->pInstructList->pVars ? model->pInstructList->pVars->nCount : 0;
  for (int r = std::max(r0, 0); r < rows->nFuncs; ++r) {
    const int y = defined_var(rows, r);
    if (y < 0 || y >= nv) continue;
    const double keep = x[y];
    double v = 0.0;
    if (KXexecuteInstruct(model, 1, 1, -1, 0, rows->paiBegin[r], rows->paiEnd[r] - 3, x, nullptr,
                          nullptr, &v, nullptr, nullptr, nullptr) == 0)
      x[y] = v;
    else
      x[y] = keep;
  }
  return 0;
}

// Bounds the objective by rows written twice, as instruction code and as a matrix row, which have
// to stay in step. U and L are in minimising form and are multiplied by sense: with sense = -1, U
// = -10 becomes a 'G' row with the bound 10 - tol. Nothing is added when objVar is not -1.
int gop_add_objective_cuts(KXmodel model, double sense, double U, double L, int objVar) {
  InstructionList *il = model ? model->pInstructList : nullptr;
  if (!il || !il->pObjectives || !il->pRows) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> idx;
  std::vector<double> val;
  for (int j = 0; j < model->nVars && model->padC; ++j)
    if (model->padC[j] != 0.0) {
      idx.push_back(j);
      val.push_back(model->padC[j]);
    }
  const char upType = sense > 0 ? 'L' : 'G', loType = sense > 0 ? 'G' : 'L';
  if (objVar != -1) return 0;
  const double tol = model->pNlpOptions ? model->pNlpOptions->dFeasTol : 1e-6;
  const CodeBlock *obj = il->pObjectives;
  auto add = [&](double bound, char type) -> int {
    CodeBlock *rows = il->pRows;
    int rc = lin_copy_instructions(obj, rows, obj->paiBegin[0], obj->paiEnd[0]);
    // The row reads objective - bound. Each step runs only if rc is still 0, so the first error
    // ends the chain.
    rc = rc ? rc : lin_emit_push_number(rows, il->pNumbers, bound * sense);
    rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
    rc = rc ? rc : lin_add_function(rows, type);
    if (rc) return rc;
    const int beg[2] = {0, static_cast<int>(idx.size())};
    // The matrix row holds just the coefficients of padC, so the objective's constant moves to the
    // right: a bound of 10 with a constant of 3 gives 7.
    const double rhs = bound * sense - model->dObjConst;
    return KXaddConstraints(model, 1, &type, nullptr, beg, val.empty() ? nullptr : val.data(),
                            idx.empty() ? nullptr : idx.data(), &rhs);
  };
  int rc = 0;
  // A bound of 1e30 or more in size is infinite and gives no row. The tolerance loosens both cuts,
  // so a point exactly on the bound stays feasible.
  if (U < 1e30) rc = add(U + tol, upType);
  if (!rc && L > -1e30) rc = add(L - tol, loType);
  return rc;
}

// Only narrows: a lower bound of 0.2 stays as it is. A clipped bound is written to the model's
// column too, where there is one.
int gop_clip_binary_bounds(KXmodel model) {
  NlpVarData *v = model && model->pInstructList ? model->pInstructList->pVars : nullptr;
  if (!v) return 0;
  for (int j = 0; j < v->nCount; ++j) {
    if (v->pachType[j] != 'B') continue;
    if (v->padLower[j] < 0) {
      v->padLower[j] = 0;
      if (j < model->nVars) model->padL[j] = 0;
    }
    if (v->padUpper[j] > 1) {
      v->padUpper[j] = 1;
      if (j < model->nVars) model->padU[j] = 1;
    }
  }
  return 0;
}

int gop_reset_huge_bounds(KXmodel model) {
  for (int j = 0; model && j < model->nVars; ++j) {
    double &l = model->padL[j], &u = model->padU[j];
    // The test on the other end spares ranges that lie wholly among huge values: [0, 5e20] becomes
    // [0, 1e30], but [1e15, 5e20] is kept.
    if (u >= 1e20 && l <= 1e10) u = 1e30;
    if (l <= -1e20 && u >= -1e10) l = -1e30;
  }
  return 0;
}

// Each model column gets the intersection of its own range and that of the variable data, which is
// left unchanged.
int gop_tighten_model_bounds(KXmodel model) {
  const NlpVarData *v = model && model->pInstructList ? model->pInstructList->pVars : nullptr;
  if (!v) return 0;
  for (int j = 0; j < std::min(model->nVars, v->nCount); ++j) {
    model->padL[j] = std::max(v->padLower[j], model->padL[j]);
    model->padU[j] = std::min(v->padUpper[j], model->padU[j]);
  }
  return 0;
}

namespace {

// Value of a push operand: a variable's entry of x or a number; false for other words.
bool operand(const InstructionList *il, const int *c, int k, const double *x, double *out,
             int *var) {
  *var = -1;
  if (c[k] == EP_PUSH_VAR) {
    *var = c[k + 1];
    *out = x[*var];
    return true;
  }
  if (c[k] == EP_PUSH_NUM) {
    // Words -8, -7 and -6 stand for 0, -1 and 1; -5 to -1 index padConstants from 0 to 4; words
    // from 0 up index the number table. Anything else is refused, and the calling loops then skip
    // the row.
    const int w = c[k + 1];
    if (w == -8) *out = 0.0;
    else if (w == -7) *out = -1.0;
    else if (w == -6) *out = 1.0;
    else if (w < 0 && w >= -5) *out = il->padConstants[w + 5];
    else if (w >= 0 && il->pNumbers && w < il->pNumbers->nCount) *out = il->pNumbers->padValues[w];
    else return false;
    return true;
  }
  return false;
}

}  // namespace

// Works backwards from the results y to the inputs that must have produced them. The IF rows come
// first because they set conditions that may be the y of a relation, which the second loop then
// reads. Rows are not evaluated again after a change.
int gop_adjust_logical_sol(KXmodel om, KXmodel am, double *x) {
  const InstructionList *il = am ? am->pInstructList : nullptr;
  if (!il || !il->pRows || !x || !om) return 0;
  const CodeBlock *rows = il->pRows;
  const GopOptions *o = am->pGopOptions;
  const double ft = o ? o->dFltTol : 1e-10, wt = o ? o->dWidTol : 1e-4;
  const double c5 = il->padConstants ? il->padConstants[4] : 5e-15;
  const int r0 = om->pInstructList && om->pInstructList->pRows ? om->pInstructList->pRows->nFuncs : om->nCons;
  const int *c = rows->paiCode;
  // IF(c, a, b) - y = 0.
  for (int r = r0; r < rows->nFuncs; ++r) {
    const int y = defined_var(rows, r);
    const int b = rows->paiBegin[r], e = rows->paiEnd[r] - 3;
    // Seven words are three pushes of two words and the IF, which puts a at b + 2 and the other
    // branch value at b + 4.
    if (y < 0 || e - b != 7 || c[b] != EP_PUSH_VAR || c[e - 1] != EP_IF) continue;
    double a = 0, bb = 0;
    int va = -1, vb = -1;
    if (!operand(il, c, b + 2, x, &a, &va) || !operand(il, c, b + 4, x, &bb, &vb)) continue;
    const int cv = c[b + 1];
    const bool nearA = closeness(a, x[y], ft) <= wt, nearB = closeness(bb, x[y], ft) <= wt;
    // The condition is changed only if y matches exactly one branch. When both or neither are
    // near, y does not tell which one was taken. The chosen value is also copied to y, which
    // removes the small difference.
    if (nearA && !nearB) {
      x[cv] = 1;
      x[y] = a;
    } else if (nearB && !nearA) {
      x[cv] = 0;
      x[y] = bb;
    }
  }
  // REL(a, b) - y = 0 with one variable and one number.
  for (int r = r0; r < rows->nFuncs; ++r) {
    const int y = defined_var(rows, r);
    const int b = rows->paiBegin[r], e = rows->paiEnd[r] - 3;
    if (y < 0 || e - b != 5) continue;
    const int op = c[e - 1];
    if (op < EP_EQUAL || op > EP_GTHAN) continue;
    double a = 0, bb = 0;
    int va = -1, vb = -1;
    if (!operand(il, c, b, x, &a, &va) || !operand(il, c, b + 2, x, &bb, &vb)) continue;
    // Exactly one side must be a variable: with two it would be open which to move, and with none
    // there is nothing to move.
    if ((va >= 0) == (vb >= 0)) continue;
    bool truth;
    // A y close to neither 1 nor 0 is no truth value, and the row is left alone.
    if (closeness(1.0, x[y], ft) <= wt) truth = true;
    else if (closeness(0.0, x[y], ft) <= wt) truth = false;
    else continue;
    // The relation the point must meet: 0 equal, 1 unequal, 2 a<b, 3 a>b, 4 a>=b, 5 a<=b.
    int need = 0;
    switch (op) {
      case EP_EQUAL: need = truth ? 0 : 1; break;
      case EP_NOT_EQUAL: need = truth ? 1 : 0; break;
      // A false relation asks for its complement: a < b that is false needs a >= b, code 4.
      case EP_LTHAN: need = truth ? 2 : 4; break;
      case EP_LTOREQ: need = truth ? 5 : 3; break;
      case EP_GTHAN: need = truth ? 3 : 5; break;
      case EP_GTOREQ: need = truth ? 4 : 2; break;
      default: continue;
    }
    const bool vIsA = va >= 0;
    const double n = vIsA ? bb : a;
    // The step that makes a strict relation hold grows with the number: 1e-6 for n = 0 and 5e-4
    // for n = 500.
    const double h = std::max(1.0, std::fabs(n)) * 1e-6;
    const bool eq = closeness(a, bb, c5) <= c5;
    double &var = x[vIsA ? va : vb];
    switch (need) {
      case 0: var = n; break;
      case 1: if (eq) var = n + h; break;
      // The direction depends on the variable's side: x < 5 at x = 5 moves x to 5 - 5e-6, while 5
      // < x moves it to 5 + 5e-6. A point that already meets the relation is not touched.
      case 2: if (a >= bb || eq) var = vIsA ? n - h : n + h; break;
      case 3: if (a <= bb || eq) var = vIsA ? n + h : n - h; break;
      case 4: if (a <= bb) var = n; break;
      case 5: if (a >= bb) var = n; break;
    }
  }
  return 0;
}
