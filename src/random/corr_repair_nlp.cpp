// Repair of a correlation matrix through an auxiliary nonlinear model: the nearest
// matrix X (least squares over the lower triangle, unit diagonal) that factors as
// X = L L', built as an instruction list and solved through the library's own model
// interface.
#include <algorithm>
#include <iterator>
#include <string>

#include "random/corr.h"

namespace {

// Owns the auxiliary model.
struct AuxModel {
  KXmodel m = nullptr;
  // Runs on every early return below, so no error path has to delete the model itself.
  ~AuxModel() {
    if (m) KXdeleteModel(&m);
  }
};

}  // namespace

int corr_repair_nlp(KXenv env, CholFactor *factor, const LMatrix *input) {
  // Unlike the projection repair, this one cannot do without an environment, because the auxiliary
  // model is created in it.
  if (!env || !factor || !input) return KXERR_ILLEGAL_NULL_POINTER;
  AuxModel aux;
  int rc = 0;
  aux.m = KXcreateModel(env, &rc);
  if (!aux.m) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  double shift = 1e-6;
  KXgetEnvDouParameter(env, KX_DPARAM_CORR_DIAG_SHIFT, &shift);
  if (input->nzCapacity != LMAT_DENSE_FULL && input->nzCapacity != LMAT_DENSE_PACKED) return KXERR_ERROR_IN_INPUT;
  const int d = input->count;
  std::vector<double> a;
  if ((rc = corr_lmat_dense(input, d, a)) != 0) return rc;
  const auto A = [&](int i, int j) { return a[i + static_cast<std::size_t>(j) * d]; };
  const int m = d * (d + 1) / 2;
  // Numbers the lower triangle row by row: (0,0), (1,0), (1,1), (2,0) become 0, 1, 2, 3. With i <
  // j the result would be the number of another entry.
  const auto k = [](int i, int j) { return i * (i + 1) / 2 + j; };  // i >= j

  // Variables: x at k(i, j), l at m + k(i, j); numbers a, then 0, 1, 2.
  std::vector<double> lb(2 * m, -1e30), ub(2 * m, 1e30), start(2 * m), num(m + 3);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j) {
      // The given matrix serves three times: as start for x, as start for l, and as the constants
      // a of the objective.
      start[k(i, j)] = start[m + k(i, j)] = num[k(i, j)] = A(i, j);
      // Equal bounds fix the diagonal of X at 1, so only the entries below it can move.
      if (i == j) lb[k(i, j)] = ub[k(i, j)] = 1.0;
    }
  num[m] = 0.0;
  num[m + 1] = 1.0;
  num[m + 2] = 2.0;

  std::vector<int> code;
  // The objective is in postfix form. It starts from the constant 0, so that each term, the first
  // included, can end with EP_PLUS.
  code.push_back(EP_PUSH_NUM);
  code.push_back(m);
  for (int j = 0; j < d; ++j)
    for (int i = j; i < d; ++i) {
      // One term: push a, push x, subtract, push 2, raise to the power, add to the running sum.
      const int e[] = {EP_PUSH_NUM, k(i, j), EP_PUSH_VAR, k(i, j), EP_MINUS, EP_PUSH_NUM, m + 2, EP_POWER, EP_PLUS};
      code.insert(code.end(), std::begin(e), std::end(e));
    }
  // Objective and constraints share one instruction list, so the length is taken before the first
  // constraint is appended.
  const int objBeg = 0, objLen = static_cast<int>(code.size());
  std::vector<int> conBeg, conLen;
  for (int j = 0; j < d; ++j)
    for (int i = j; i < d; ++i) {
      conBeg.push_back(static_cast<int>(code.size()));
      code.push_back(EP_PUSH_VAR);
      code.push_back(k(i, j));
      // The constraint reads x(i,j) - sum of l(j,t) l(i,t) = 0. The sum stops at t = j because L
      // is lower triangular and j <= i. For d = 2, m = 3, entry (1,1) is x2 - x4 x4 - x5 x5.
      for (int t = 0; t <= j; ++t) {
        const int e[] = {EP_PUSH_VAR, m + k(j, t), EP_PUSH_VAR, m + k(i, t), EP_MULTIPLY, EP_MINUS};
        code.insert(code.end(), std::begin(e), std::end(e));
      }
      conLen.push_back(static_cast<int>(code.size()) - conBeg.back());
    }
  const std::string conType(m, 'E'), varType(2 * m, 'C');
  const int sense = KX_MIN;
  if ((rc = KXsetModelIntParameter(aux.m, KX_IPARAM_NLP_LINEARZ, 1)) != 0) return rc;
  rc = KXloadInstruct(aux.m, m, 1, 2 * m, m + 3, &sense, conType.c_str(), varType.c_str(), code.data(),
                      static_cast<int>(code.size()), nullptr, num.data(), start.data(), &objBeg, &objLen,
                      conBeg.data(), conLen.data(), lb.data(), ub.data());
  if (rc) return rc;
  int status = 0;
  if ((rc = KXoptimize(aux.m, 0, &status)) != 0) return rc;
  // A feasible or locally optimal point is enough; any other status ends the repair without
  // touching factor.
  if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_BASIC_OPTIMAL && status != KX_STATUS_FEASIBLE &&
      status != KX_STATUS_LOCAL_OPTIMAL)
    return KXERR_NUMERICAL_INSTABILITY;
  std::vector<double> x(2 * m);
  if ((rc = KXgetPrimalSolution(aux.m, x.data())) != 0) return rc;
  std::vector<double> repaired(static_cast<std::size_t>(d) * d);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j) {
      // X = L L' may be singular, as nothing keeps the diagonal of L away from 0. The shift raises
      // the unit diagonal to 1 + shift before the factorisation.
      const double v = x[k(i, j)] + (i == j ? shift : 0.0);
      repaired[i + static_cast<std::size_t>(j) * d] = v;
      repaired[j + static_cast<std::size_t>(i) * d] = v;
    }
  // The solver's L is not used: the x part is factored afresh, in the storage form of the input.
  return corr_factor_dense(repaired, d, input->nzCapacity, factor);
}
