// From the split of the functions to the model's ordinary data: the analysis over the
// record (objective, order of its entries, rows, turn to columns), the quadratic form
// of the matrix, and the load of the linear data, the row-wise copy, the types, the
// nonlinear pattern or the quadratic terms.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/model.h"
#include "model/solution.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/transpose.h"
#include "runtime/mem.h"

namespace {

// Reads the matrix stored in the model, so KXloadLPData must have run before. The copy of an
// earlier load is released first.
int build_row_copy(KXmodel m, InstructionList *il) {
  mem_free(&m->paiInstRowBeg);
  mem_free(&m->paiInstRowCols);
  mem_free(&m->padInstRowCoef);
  mem_free(&m->panInstRowLen);
  const int nRows = m->nCons, nVars = m->nVars;
  long long nnz = 0;
  for (int j = 0; j < nVars; ++j) nnz += m->panAcols[j];
  // The objective row adds at most one entry per column, hence nVars on top of the matrix entries.
  const long long room = nnz + nVars + 1;
  // Row starts need nRows + 2 places: one per row, one for the objective at index nRows, and one
  // for the end of the objective.
  int rc = mem_calloc_ints(&m->paiInstRowBeg, static_cast<mem_count_t>(nRows) + 2, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&m->paiInstRowCols, static_cast<mem_count_t>(room), MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&m->padInstRowCoef, static_cast<mem_count_t>(room), MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&m->panInstRowLen, static_cast<mem_count_t>(nRows) + 1, MEM_HERE);
  if (rc) return KXERR_NOT_ENOUGH_MEMORY;
  rc = lin_sparse_transpose_beglen(nRows, nVars, m->paiAcols, m->panAcols, m->paiArows,
                                   m->padAcoef, m->paiInstRowBeg, m->paiInstRowCols,
                                   m->padInstRowCoef);
  if (rc) return rc;
  // The objective as one more row.
  int at = m->paiInstRowBeg[nRows];
  for (int j = 0; j < nVars; ++j) {
    const int s = il->objVarStarts.pData[j];
    // Columns absent from the objective are skipped. One that occurs nonlinearly is kept with
    // coefficient 0, so the row still shows the full pattern.
    if (il->objVarStarts.pData[j + 1] <= s) continue;
    m->paiInstRowCols[at] = j;
    m->padInstRowCoef[at] = il->objPartCoef.pData[s];
    ++at;
  }
  m->paiInstRowBeg[nRows + 1] = at;
  m->nInstRowCopyRows = nRows;
  // The lengths cover the constraint rows; the objective's length follows from its two starts.
  for (int i = 0; i < nRows; ++i) m->panInstRowLen[i] = m->paiInstRowBeg[i + 1] - m->paiInstRowBeg[i];
  return 0;
}

}  // namespace

void inl_report_failing_function(KXmodel m, int function) {
  // Without a solution record there is nowhere to note the failure, and the function returns
  // silently.
  if (mdl_init_lp_solution(m) != 0 || !m->pSolution) return;
  m->pSolution->nErrorRow = function;
  m->pSolution->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
}

// Runs the extraction twice, pass 0 for the objective and pass 1 for the rows. nQuadSoFar is set
// to 1 before each pass and tested after it; nQuadForm can be cleared here but is not set, so it
// must hold the wanted setting on entry.
int inl_analyse_functions(KXmodel m) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  const int nVars = il->pVars->nCount;

  il->nQuadSoFar = 1;
  int rc = inl_extract_lp_part(m, 0);
  if (rc) return rc;
  if (!il->nQuadSoFar && il->nObjNlOcc > 0) il->nQuadForm = 0;
  // The extraction delivers constants with the sign of a right-hand side. Rows use them that way,
  // but the objective needs its own constant: for 3x + 5 the value -5 turns into 5.
  for (int i = 0; i < obj->nFuncs; ++i) il->objConstants.pData[i] = -il->objConstants.pData[i];

  inl_sort_var_occurrences(nVars, obj->nFuncs, il->objEntryCount.pData, il->objVarStarts.pData,
                           il->objPartVar.pData, il->objPartMark.pData, il->objPartCoef.pData,
                           il->varCursor.pData);
  // Entries marked nonlinear have no fixed linear coefficient and count as 0. This follows the
  // sort, which is given the marks together with the coefficients, and precedes the reading of the
  // costs.
  for (int e = 0; e < il->nObjEntries; ++e)
    if (il->objPartMark.pData[e]) il->objPartCoef.pData[e] = 0.0;
  for (int j = 0; j < nVars; ++j) {
    const int s = il->objVarStarts.pData[j];
    il->objCosts.pData[j] = il->objVarStarts.pData[j + 1] > s ? il->objPartCoef.pData[s] : 0.0;
  }

  il->nQuadSoFar = 1;
  rc = inl_extract_lp_part(m, 1);
  if (rc) return rc;
  // A model without nonlinear occurrences in either pass is treated as linear, so the quadratic
  // form is switched off for it too.
  if ((!il->nQuadSoFar && il->nRowNlOcc > 0) || (il->nObjNlOcc == 0 && il->nRowNlOcc == 0))
    il->nQuadForm = 0;
  rc = der_size_hessian_arrays(m);
  if (rc) return rc;

  // From here on the rowPart arrays are column-wise: colStarts bounds the entries of a column, and
  // rowPartVar holds row indices despite its name.
  rc = inl_lp_part_to_columns(nVars, rows->nFuncs, il->rowEntryCount.pData, il->rowPartMark.pData,
                              il->colStarts.pData, il->rowPartVar.pData, il->rowPartCoef.pData);
  // The arrays passed belong to the record, so a null one is reported as an internal error and not
  // as a bad argument.
  if (rc) return rc == KXERR_ILLEGAL_NULL_POINTER ? KXERR_INTERNAL_ERROR : rc;
  if (m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_INSTR_LOAD_END, 1)) return KXERR_USER_INTERRUPT;
  if (rows->padConstant)
    for (int i = 0; i < rows->nFuncs; ++i) rows->padConstant[i] = il->rowConstants.pData[i];
  return 0;
}

int inl_apply_quadratic_form(InstructionList *il, int nVars, int nRows, double *rhs,
                             double *objConst) {
  // Index nVars, one past the last column, stands for the constant 1 in a term. Thus (marker, j)
  // is linear in column j and (marker, marker) is a constant.
  const int marker = nVars;
  const int n = il->nQuadTerms;
  int *qRow = il->quadRows.pData, *qFirst = il->quadFirst.pData, *qSecond = il->quadSecond.pData;
  double *qCoef = il->quadCoef.pData;
  int *starts = il->colStarts.pData, *rowOf = il->rowPartVar.pData;
  double *value = il->rowPartCoef.pData;

  // Rows that own terms lose their matrix values; an objective that owns one its costs.
  std::vector<char> owns(static_cast<size_t>(nRows) + 1, 0);
  bool objOwns = false;
  for (int t = 0; t < n; ++t) {
    if (qRow[t] < 0)
      objOwns = true;
    else if (qRow[t] < nRows)
      owns[qRow[t]] = 1;
  }
  // The costs are rebuilt from the marker terms below; keeping the old ones would count the linear
  // part twice. The same holds for the matrix values of the rows that own terms.
  if (objOwns)
    for (int j = 0; j < nVars; ++j) il->objCosts.pData[j] = 0.0;
  for (int j = 0; j < nVars; ++j)
    for (int e = starts[j]; e < starts[j + 1]; ++e)
      if (owns[rowOf[e]]) value[e] = 0.0;

  // Terms on the linear marker are the linear part and the constant.
  struct Extra {
    int col, row;
    double value;
  };
  std::vector<Extra> extras;
  for (int t = 0; t < n; ++t) {
    if (qFirst[t] != marker) continue;
    const int r = qRow[t], j = qSecond[t];
    const double c = qCoef[t];
    if (r < 0) {
      if (j == marker)
        *objConst = c;
      else
        il->objCosts.pData[j] += 2.0 * c;
    } else if (j == marker) {
      // A constant moves to the other side of the row, so 7 in the function gives right-hand side
      // -7. Unlike the linear terms it is not doubled.
      rhs[r] = -c;
    } else {
      // Entries set to zero above are still in place, so a linear term finds its old position and
      // refills it. With c = 3 the entry becomes 6.
      int e = starts[j];
      while (e < starts[j + 1] && rowOf[e] != r) ++e;
      if (e < starts[j + 1])
        value[e] += 2.0 * c;
      else
        extras.push_back({j, r, 2.0 * c});  // the column holds no entry of the row yet
    }
    // Marks the term as used, so the compaction below drops it.
    qCoef[t] = 0.0;
  }
  int kept = 0;
  // Compacts in place, which works because kept cannot pass t. The factor 2 matches the halved
  // diagonal convention: x*x with coefficient 1 is stored as 2.
  for (int t = 0; t < n; ++t) {
    if (qCoef[t] == 0.0) continue;
    qRow[kept] = qRow[t];
    qFirst[kept] = qFirst[t];
    qSecond[kept] = qSecond[t];
    qCoef[kept] = 2.0 * qCoef[t];
    ++kept;
  }
  il->nQuadTerms = kept;

  // The matrix without its zero entries, with the added ones at their row's place.
  std::stable_sort(extras.begin(), extras.end(), [](const Extra &a, const Extra &b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  std::vector<int> newStarts(static_cast<size_t>(nVars) + 1, 0), newRows;
  std::vector<double> newValues;
  size_t x = 0;
  for (int j = 0; j < nVars; ++j) {
    newStarts[j] = static_cast<int>(newRows.size());
    for (int e = starts[j]; e < starts[j + 1]; ++e) {
      // The merge relies on row indices ascending within a column. With entries in rows 1 and 4
      // and an addition for row 3, the new order is 1, 3, 4.
      while (x < extras.size() && extras[x].col == j && extras[x].row < rowOf[e]) {
        if (extras[x].value != 0.0) {
          newRows.push_back(extras[x].row);
          newValues.push_back(extras[x].value);
        }
        ++x;
      }
      // Drops what the quadratic terms have replaced, together with zeros the matrix held before.
      if (value[e] == 0.0) continue;
      newRows.push_back(rowOf[e]);
      newValues.push_back(value[e]);
    }
    for (; x < extras.size() && extras[x].col == j; ++x)
      if (extras[x].value != 0.0) {
        newRows.push_back(extras[x].row);
        newValues.push_back(extras[x].value);
      }
  }
  const int total = static_cast<int>(newRows.size());
  newStarts[nVars] = total;
  // Growing may move the arrays, so rowOf and value must not be used after this point. The new
  // matrix was built in separate vectors, which stay valid.
  if (inl_grow_work(&il->rowPartVar, total + 1) || inl_grow_work(&il->rowPartCoef, total + 1) ||
      inl_grow_work(&il->rowPartMark, total + 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  std::copy(newStarts.begin(), newStarts.end(), il->colStarts.pData);
  std::copy(newRows.begin(), newRows.end(), il->rowPartVar.pData);
  std::copy(newValues.begin(), newValues.end(), il->rowPartCoef.pData);
  // The old marks belonged to positions that no longer exist.
  std::fill(il->rowPartMark.pData, il->rowPartMark.pData + total, 0);
  il->nRowEntries = total;

  inl_merge_quadratic_terms(&il->nQuadTerms, qRow, qFirst, qSecond, qCoef);
  return 0;
}

// Loads in a fixed order: linear data first, as the row copy and the later loads build on it, then
// types, quadratic terms or nonlinear pattern, and last the derivative arrays. An error ends the
// sequence at once and leaves the steps already done in the model.
int inl_load_model_form(KXmodel m, InlLoadKind kind) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  NlpVarData *vars = il->pVars;
  const int nVars = vars->nCount, nRows = rows->nFuncs;
  const int sense = obj->nFuncs > 0 && obj->pachType[0] == 'G' ? KX_MAX : KX_MIN;
  double objConst = obj->nFuncs > 0 ? il->objConstants.pData[0] : 0.0;
  double *rhs = il->rowConstants.pData;
  const int nlOcc = il->nObjNlOcc + il->nRowNlOcc;

  int rc = 0;
  // Outside the quadratic form, a row with a nonlinear entry gets right-hand side 0, and an
  // objective with one gets constant 0.
  if (!il->nQuadForm) {
    if (il->nObjNlOcc > 0) objConst = 0.0;
    for (int e = 0; e < il->colStarts.pData[nVars]; ++e)
      if (il->rowPartMark.pData[e]) rhs[il->rowPartVar.pData[e]] = 0.0;
  } else {
    rc = inl_apply_quadratic_form(il, nVars, nRows, rhs, &objConst);
    if (rc) return rc;
  }

  rc = KXloadLPData(m, nRows, nVars, sense, objConst, il->objCosts.pData, rhs, rows->pachType,
                    il->colStarts.pData[nVars], il->colStarts.pData, nullptr,
                    il->rowPartCoef.pData, il->rowPartVar.pData, vars->padLower, vars->padUpper);
  if (rc) return rc;
  if (!kind.append) {
    rc = build_row_copy(m, il);
    if (rc) return rc;
  } else {
    // A type 'B' stands for bounds 0 and 1 here. A column with other bounds, such as one fixed at
    // 0 to 0, becomes a general integer so that its bounds keep their meaning.
    for (int j = 0; j < nVars; ++j)
      if (vars->pachType[j] == 'B' && (vars->padLower[j] != 0.0 || vars->padUpper[j] != 1.0))
        vars->pachType[j] = 'I';
  }
  rc = KXloadVarType(m, vars->pachType);
  if (rc) return rc;

  // The pattern and the quadratic terms exclude each other: a model in quadratic form is described
  // by its terms alone.
  const bool pattern = nlOcc > 0 && !il->nQuadForm;
  if (pattern) {
    if (inl_alloc_nlp_pattern(il, nVars)) return KXERR_NOT_ENOUGH_MEMORY;
    inl_build_nlp_pattern(il, nVars);
  }
  if (il->nQuadForm) {
    rc = KXloadQCData(m, il->nQuadTerms, il->quadRows.pData, il->quadFirst.pData,
                      il->quadSecond.pData, il->quadCoef.pData);
    if (rc) return rc;
    if (kind.append && vars->nIntCount > 0) {
      rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_TOPOPT, 3);
      if (rc) return rc;
    }
  }
  // The value is 1 when the analysis met no nonlinear occurrence, so a model in quadratic form
  // gets 0.
  rc = KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARITY, nlOcc == 0 ? 1 : 0);
  if (rc) return rc;
  if (pattern) {
    rc = KXloadNLPData(m, il->nlpColStarts.pData, il->nlpColCounts.pData, nullptr,
                       il->nlpRows.pData, il->nObjNlOcc, il->nlpObjCols.pData, nullptr);
    if (rc) return rc;
  }
  return der_size_jacobian_arrays(m);
}
