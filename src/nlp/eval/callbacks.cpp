// The evaluation callbacks that a load installs in the model's function, gradient and
// Hessian slots, where the local nonlinear solvers call them as they would call a
// host's routines.  Each polls the callback dispatcher first, counts its evaluations in
// the instruction list, and turns its arguments into calls of KXexecuteInstruct.
#include <cmath>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "runtime/callback.h"

namespace {

// Bounds on the magnitude of what the solvers receive: gradient entries are clamped to the first,
// Hessian products to the second.
constexpr double kGradLimit = 9.99999000001e29;
constexpr double kHessLimit = 1e20;

// A negative answer of the dispatcher stops the evaluation with 2023.
int interrupted(KXmodel m) {
  if (env_callback_dispatch(m, m->pInstructList->tsLoadStart, -1.0, KX_LOC_NLP_EVAL, 0) >= 0)
    return 0;
  // The code is also stored in the model, so the interrupt stays visible there as well as in the
  // return value.
  m->nLastError = KXERR_USER_INTERRUPT;
  return KXERR_USER_INTERRUPT;
}

// Must pass before anything else, since interrupted() and the evaluation counters read
// pInstructList without a test of their own.
bool ready(KXmodel m) { return m && m->pInstructList && m->nInstructLoaded; }

// Fixed variables (equal bounds; a NaN bound counts as different) are never evaluated.
bool fixed(const double *lower, const double *upper, int j) {
  // With either bound array missing, no variable counts as fixed.
  return lower && upper && lower[j] == upper[j];
}

}  // namespace

int ev_funcalc_callback(KXmodel model, void *, int row, double *x, int, double, double *value,
                        void *) {
  if (!ready(model)) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  if (!value) return KXERR_ILLEGAL_NULL_POINTER;
  if (int rc = interrupted(model)) return rc;
  ++model->pInstructList->nFunEvals;
  // With 3 rows, row -1 evaluates the objective, rows 0 to 2 evaluate constraints, and row 3 or
  // above yields 0. The evaluation has been counted by then in every case.
  if (row >= model->nCons) {
    *value = 0.0;
    return 0;
  }
  const int set = row < 0 ? 0 : 1, index = row < 0 ? 0 : row;
  // The result goes to a local first, so a failed evaluation leaves the caller's value untouched.
  double v = 0.0;
  const int rc = KXexecuteInstruct(model, 1, set, index, 0, 0, 0, x, nullptr, nullptr, &v,
                                   nullptr, nullptr, nullptr);
  if (rc) return rc;
  *value = v;
  return 0;
}

// Fills out[k] with the partial by vars[k]. The model's derivative parameter picks the route: 1
// runs the interpreter once per variable, 2 and 3 run it once for a whole gradient, which is then
// picked apart.
int ev_gradcalc_callback(KXmodel model, void *, int row, double *x, double *lower,
                         double *upper, int, int count, int *vars, double *out) {
  if (!ready(model)) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  if (count > 0 && (!vars || !out)) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  int rc = interrupted(model);
  int method = 0;
  if (!rc) {
    // Counts requested partials, including those skipped below because the variable is fixed or
    // out of range.
    il->nDevEvals += count;
    rc = KXgetModelIntParameter(model, KX_IPARAM_NLP_AUTODERIV, &method);
    if (!rc && (method < 1 || method > 3)) rc = KXERR_INTERNAL_ERROR;
  }
  if (!rc) {
    // Zeroed up front, so skipped entries need no further handling.
    for (int k = 0; k < count; ++k) out[k] = 0.0;
    int set = 0, index = 0;
    bool evaluate = true;
    if (row >= 0 && row < model->nCons) {
      set = 1;
      index = row;
    } else if (row >= model->nCons) {
      // A row at or above the row count has no function: its entries stay 0.
      evaluate = false;
    }
    // The range test has to come before fixed(), which indexes the bound arrays with the variable
    // number.
    auto listed = [&](int k) { return vars[k] >= 0 && vars[k] < nVars && !fixed(lower, upper, vars[k]); };
    if (evaluate && method == 1) {
      for (int k = 0; k < count && !rc; ++k) {
        if (!listed(k)) continue;
        double d = 0.0;
        rc = KXexecuteInstruct(model, 2, set, index, vars[k], 0, 0, x, nullptr, nullptr, nullptr,
                               &d, nullptr, nullptr);
        if (!rc) out[k] = d;
      }
    } else if (evaluate) {
      EvalWorkspace *ws = ev_workspace(il);
      // The gradient is dense, one slot per variable of the instruction list, and at least one
      // slot is requested even when there are no variables.
      if (!ws || ev_grow_doubles(&ws->evGradWork, nVars > 0 ? nVars : 1)) {
        rc = KXERR_NOT_ENOUGH_MEMORY;
      } else {
        double *g = ws->evGradWork.pData;
        rc = method == 2 ? KXexecuteInstruct(model, -2, set, index, 0, 0, 0, x, nullptr, nullptr,
                                             nullptr, g, nullptr, nullptr)
                         : KXexecuteInstruct(model, 4, set, index, 1, 0, 0, x, nullptr, nullptr,
                                             nullptr, g, nullptr, nullptr);
        // Gathers from variable order into the caller's order: for vars = {4, 1}, out[0] takes
        // g[4] and out[1] takes g[1].
        for (int k = 0; k < count && !rc; ++k)
          if (listed(k)) out[k] = g[vars[k]];
      }
    }
  }
  for (int k = 0; k < count && out; ++k) {
    if (out[k] > kGradLimit) out[k] = kGradLimit;
    if (out[k] < -kGradLimit) out[k] = -kGradLimit;
  }
  return rc;
}

// Computes a Hessian-vector product: out[k] is the sum over l of the second derivative by vars[k]
// and vars[l] times direction[vars[l]]. direction is indexed by variable number, not by position
// in vars.
int ev_hessian_callback(KXmodel model, void *, int row, double *x, double *direction, double *,
                        double *, int, int count, int *vars, double *out) {
  if (!ready(model)) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  if (count > 0 && (!vars || !out || !direction)) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  const int set = row >= 0 && row < model->nCons ? 1 : 0, index = set ? row : 0;
  if (int rc = interrupted(model)) return rc;
  // Counts the entries of one triangle, diagonal included: 3 variables add 6. The product is
  // formed in long long because count * (count + 1) can exceed an int before it is halved.
  il->nHesEvals += count > 0 ? static_cast<int>(static_cast<long long>(count) * (count + 1) / 2) : 0;
  auto valid = [&](int k) { return vars[k] >= 0 && vars[k] < nVars; };
  // A direction that is zero on all listed variables gives a zero product, so the interpreter run
  // is skipped.
  bool any = false;
  for (int k = 0; k < count; ++k) any = any || (valid(k) && direction[vars[k]] != 0.0);
  if (!any) {
    for (int k = 0; k < count; ++k) out[k] = 0.0;
    return 0;
  }
  int rc = KXexecuteInstruct(model, 4, set, index, 2, 0, 0, x, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
  if (rc) return rc;
  // Read only after the run, which leaves the pattern and the coefficients used below. The map
  // turns a variable number into its position in the function's pattern; a negative position means
  // the variable contributes no second derivative.
  const EvalWorkspace *ws = il->pEvalWork;
  const int n = ws->nPatternCount;
  const int *map = ws->evPatternMap.pData;
  const double *t = ws->evTaylorOut.padData;
  for (int k = 0; k < count; ++k) {
    double sum = 0.0;
    const int pk = valid(k) ? map[vars[k]] : -1;
    for (int l = 0; pk >= 0 && l < count; ++l) {
      if (!valid(l) || direction[vars[l]] == 0.0) continue;
      const int pl = map[vars[l]];
      if (pl < 0) continue;
      // Only one triangle is stored, so the larger position always goes first: positions 0 and 2
      // read der_index2(n, 2, 0) whichever of them is k.
      const int a = pk < pl ? pk : pl, b = pk < pl ? pl : pk;
      sum += direction[vars[l]] * t[der_index2(n, b, a)];
    }
    // Only a NaN differs from itself. It becomes 0 here because the clamp's comparisons would let
    // it through.
    if (sum != sum) sum = 0.0;
    out[k] = sum > kHessLimit ? kHessLimit : (sum < -kHessLimit ? -kHessLimit : sum);
  }
  return 0;
}
