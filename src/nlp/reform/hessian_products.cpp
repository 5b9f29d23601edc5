// Product rows from second-derivative patterns.  The columns that share a nonzero
// second derivative in a function of the parent model are partners; a column whose
// partners meet at least twice in one linear parent row with a nonzero right-hand side
// is multiplied with that row, and the product row goes to the derived model's row code
// with a type that keeps the row's sense for the column's sign.
#include "nlp/reform/hessian_products.h"

#include <algorithm>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "model/model.h"
#include "nlp/eval/taylor.h"
#include "nlp/eval/workspace.h"
#include "nlp/reform/builders.h"

namespace {

using Partners = std::vector<std::vector<int>>;

void add_partner(std::vector<int> *list, int v) {
  if (std::find(list->begin(), list->end(), v) == list->end()) list->push_back(v);
}

// The second-order pattern of one function at the current point: partners, and whether
// the function is nonlinear (its variable pattern is not empty).
int function_pattern(KXmodel parent, int set, int index, Partners *partners, bool *nonlinear) {
  InstructionList *il = parent->pInstructList;
  const double *x = il->pVars->padStart;
  if (int rc = KXexecuteInstruct(parent, 4, set, index, 2, 0, 0, const_cast<double *>(x), nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr))
    return rc;
  const EvalWorkspace *ws = il->pEvalWork;
  const int n = ws ? ws->nPatternCount : 0;
  *nonlinear = n > 0;
  const int nVars = static_cast<int>(partners->size());
  for (int p = 0; p < n; ++p)
    for (int q = 0; q <= p; ++q) {
      if (ws->evTaylorOut.padData[der_index2(n, p, q)] == 0.0) continue;
      const int a = ws->evPatternVars.pData[p], b = ws->evPatternVars.pData[q];
      if (a < 0 || b < 0 || a >= nVars || b >= nVars) continue;
      add_partner(&(*partners)[a], b);
      if (a != b) add_partner(&(*partners)[b], a);
    }
  return 0;
}

// The (row, column) pairs: rows whose tally of c's partners reaches 2.
void find_pairs(KXmodel parent, const Partners &partners, const std::vector<char> &rowNonlinear,
                std::vector<std::pair<int, int>> *pairs) {
  const int nRows = parent->nCons;
  std::vector<int> tally(nRows), mark(nRows);
  std::set<std::pair<int, int>> seen;
  for (int c = 0; c < static_cast<int>(partners.size()); ++c) {
    if (partners[c].empty()) continue;
    std::fill(tally.begin(), tally.end(), 0);
    for (int v : partners[c]) {
      if (v >= parent->nVars || parent->panAcols[v] == 0) continue;
      std::fill(mark.begin(), mark.end(), 0);
      bool marked = false;
      for (int e = parent->paiAcols[v]; e < parent->paiAcols[v] + parent->panAcols[v]; ++e) {
        const int r = parent->paiArows[e];
        if (r < 0 || r >= nRows || rowNonlinear[r] || parent->padB[r] == 0.0) continue;
        mark[r] = 1;
        marked = true;
      }
      if (!marked) break;
      bool any = false;
      for (int r = 0; r < nRows; ++r) {
        tally[r] += mark[r];
        any = any || tally[r] != 0;
      }
      if (!any) break;
    }
    if (*std::max_element(tally.begin(), tally.end()) < 2) continue;
    for (int r = 0; r < nRows; ++r)
      if (tally[r] >= 2 && seen.insert({r, c}).second) pairs->push_back({r, c});
  }
}

// The product row's type: the row's sense for a column at or above 0, reversed for one
// at or below 0.
char product_type(char t, double lower) {
  if (t == 'L') return lower >= 0.0 ? 'L' : 'G';
  if (t == 'G') return lower >= 0.0 ? 'G' : 'L';
  return t;
}

int append_products(KXmodel derived, KXmodel parent, const std::vector<std::pair<int, int>> &pairs) {
  const CodeBlock *src = parent->pInstructList->pRows;
  CodeBlock *dst = derived->pInstructList->pRows;
  const NlpVarData *vars = parent->pInstructList->pVars;
  for (const auto &[r, c] : pairs) {
    const double l = vars->padLower[c], u = vars->padUpper[c];
    const char t = src->pachType[r];
    if (l < 0.0 && 0.0 < u && (t == 'L' || t == 'G')) continue;
    if (r >= dst->nFuncs) continue;
    const int property = dst->panProperty ? dst->panProperty[r] : 0;
    if (int rc = lin_copy_instructions(src, dst, src->paiBegin[r], src->paiEnd[r])) return rc;
    if (int rc = lin_emit(dst, EP_PUSH_VAR, c)) return rc;
    if (int rc = lin_emit(dst, EP_MULTIPLY, 0)) return rc;
    if (int rc = lin_add_function(dst, product_type(t, l))) return rc;
    const int n = dst->nFuncs - 1;
    dst->panNonlinear[n] = 1;
    if (dst->panProperty) dst->panProperty[n] = property + 64;
    if (dst->panLink) dst->panLink[n] = r + 2;
  }
  return 0;
}

}  // namespace

int lin_parent_hessian_patterns(KXmodel derived) {
  if (!derived) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel parent = derived->pParentModel;
  if (!parent || !parent->nInstructLoaded || !parent->pInstructList) return 0;
  InstructionList *il = parent->pInstructList;
  if (!il->pRows || !il->pVars || !il->pVars->padStart) return 0;
  if (!derived->pInstructList || !derived->pInstructList->pRows)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  try {
    const int nRows = std::min(parent->nCons, il->pRows->nFuncs);
    Partners partners(il->pVars->nCount);
    std::vector<char> rowNonlinear(std::max(parent->nCons, 0), 0);
    bool nonlinear = false;
    if (il->pObjectives && il->pObjectives->nFuncs > 0)
      if (int rc = function_pattern(parent, 0, 0, &partners, &nonlinear)) return rc;
    for (int r = 0; r < nRows; ++r) {
      if (int rc = function_pattern(parent, 1, r, &partners, &nonlinear)) return rc;
      rowNonlinear[r] = nonlinear ? 1 : 0;
    }
    std::vector<std::pair<int, int>> pairs;
    if (parent->paiAcols && parent->panAcols && parent->paiArows && parent->padB)
      find_pairs(parent, partners, rowNonlinear, &pairs);
    return append_products(derived, parent, pairs);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
