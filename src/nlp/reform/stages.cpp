// Stage deduction for stochastic instruction-list models: a row takes at least the stage
// of the stochastic parameters in its code, an equality row with one column of unknown
// stage hands its stage to that column, stages spread upwards through shared nonzeros,
// and whatever stays unknown goes to the last stage.  Only the two stage arrays the
// caller passes change.
#include <algorithm>
#include <new>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/sparse_pairs.h"

// Column-wise and row-wise incidence of the model's matrix: column starts (columns + 1)
// with the rows of each column packed, row starts (rows + 1) with the columns of each
// row.  The entry arrays are sized to at least capacity entries.  0 or 2001.
int lin_stage_incidence(KXmodel model, int capacity, std::vector<int> *colStarts,
                        std::vector<int> *colEntries, std::vector<int> *rowStarts,
                        std::vector<int> *rowEntries) {
  try {
    const int m = model->nCons, n = model->nVars;
    long long need = capacity;
    if (n > 0 && model->paiAcols) need = std::max<long long>(need, model->paiAcols[n]);
    long long total = 0;
    for (int j = 0; j < n && model->panAcols; ++j) total += model->panAcols[j];
    need = std::max(need, total);
    colStarts->assign(static_cast<size_t>(n) + 1, 0);
    colEntries->assign(static_cast<size_t>(need) + 1, 0);
    int at = 0;
    for (int j = 0; j < n; ++j) {
      (*colStarts)[j] = at;
      if (model->paiAcols && model->panAcols && model->paiArows)
        for (int k = model->paiAcols[j]; k < model->paiAcols[j] + model->panAcols[j]; ++k)
          if (model->paiArows[k] >= 0 && model->paiArows[k] < m) (*colEntries)[at++] = model->paiArows[k];
    }
    (*colStarts)[n] = at;
    rowStarts->assign(static_cast<size_t>(m) + 1, 0);
    rowEntries->assign(static_cast<size_t>(need) + 1, 0);
    return lin_sparse_transpose_pattern(m, n, colStarts->data(), colEntries->data(),
                                        rowStarts->data(), rowEntries->data(), nullptr);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXdeduceStages(KXmodel pModel, int nStages, int *paiRowStages, int *paiColStages,
                         const int *paiParStages) {
  if (!pModel || !paiRowStages || !paiColStages) return KXERR_ILLEGAL_NULL_POINTER;
  if (nStages < 1) return KXERR_STAGE_NUMBER_NOT_SET;
  try {
    if (!pModel->pInstructList || !pModel->nInstructLoaded) {
      const int rc = KXloadData2Inst(pModel);
      if (rc) return rc;
    }
    const InstructionList *il = pModel->pInstructList;
    if (!il || !il->pRows) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
    const CodeBlock *rows = il->pRows;
    const int m = pModel->nCons, n = pModel->nVars;
    for (int j = 0; j < n; ++j)
      if (paiColStages[j] >= nStages) return KXERR_INVALID_STAGE_INDEX;
    for (int i = 0; i < m; ++i)
      if (paiRowStages[i] >= nStages) return KXERR_INVALID_STAGE_INDEX;
    std::vector<char> rowKnown(static_cast<size_t>(m)), colKnown(static_cast<size_t>(n));
    int knownCols = 0;
    for (int j = 0; j < n; ++j)
      if ((colKnown[j] = paiColStages[j] >= 0)) ++knownCols;
    for (int i = 0; i < m; ++i) rowKnown[i] = paiRowStages[i] >= 0;

    // A row that holds a stochastic parameter needs the parameters' stages; without
    // them the call ends before any stage is changed.
    for (int i = 0; i < m && i < rows->nFuncs && !paiParStages; ++i)
      for (int p = rows->paiBegin[i]; p < rows->paiEnd[i];
           p += std::max(1, lin_instruction_length(rows->paiCode, p)))
        if (rows->paiCode[p] == EP_PUSH_SVAR) return KXERR_ILLEGAL_NULL_POINTER;
    // Stochastic parameters raise the stage of the rows that hold them.
    for (int i = 0; i < m && i < rows->nFuncs; ++i) {
      if (rowKnown[i]) continue;
      for (int p = rows->paiBegin[i]; p < rows->paiEnd[i];) {
        if (rows->paiCode[p] == EP_PUSH_SVAR && p + 1 < rows->paiEnd[i]) {
          const int k = rows->paiCode[p + 1];
          if (k >= 0) paiRowStages[i] = std::max(paiRowStages[i], paiParStages[k]);
        }
        p += std::max(1, lin_instruction_length(rows->paiCode, p));
      }
    }

    std::vector<int> cs, ce, rs, re;
    int rc = lin_stage_incidence(pModel, std::max(5 * std::max(m, n), 100), &cs, &ce, &rs, &re);
    if (rc) return rc;

    // Equality rows with one column of unknown stage pass their stage to it.
    for (;;) {
      const int before = knownCols;
      for (int i = 0; i < m; ++i) {
        const char type = i < rows->nFuncs && rows->pachType ? rows->pachType[i]
                                                             : (pModel->pachConTypes ? pModel->pachConTypes[i] : 'N');
        if (type != 'E') continue;
        int s = std::max(paiRowStages[i], 0), open = -1, opens = 0;
        for (int k = rs[i]; k < rs[i + 1] && opens < 2; ++k) {
          const int j = re[k];
          if (colKnown[j]) {
            s = std::max(s, paiColStages[j]);
          } else {
            if (opens == 0) open = j;
            ++opens;
          }
        }
        if (opens >= 2) continue;
        if (!rowKnown[i]) {
          paiRowStages[i] = s;
          rowKnown[i] = 1;
        }
        if (opens == 1) {
          paiColStages[open] = s;
          colKnown[open] = 1;
          ++knownCols;
        }
      }
      if (knownCols <= 0 || knownCols == before) break;
    }

    // Upward propagation through shared nonzeros.
    std::vector<int> stack;
    std::vector<char> queued(static_cast<size_t>(m), 1);
    stack.reserve(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) stack.push_back(i);  // the last row on top
    while (!stack.empty()) {
      const int r = stack.back();
      stack.pop_back();
      queued[r] = 0;
      int t = paiRowStages[r];
      for (int k = rs[r]; k < rs[r + 1]; ++k) t = std::max(t, paiColStages[re[k]]);
      if (!rowKnown[r]) paiRowStages[r] = t;
      for (int k = rs[r]; k < rs[r + 1]; ++k) {
        const int j = re[k];
        if (t <= paiColStages[j] || colKnown[j]) continue;
        paiColStages[j] = t;
        for (int q = cs[j]; q < cs[j + 1]; ++q) {
          const int i = ce[q];
          if (!queued[i]) {
            queued[i] = 1;
            stack.push_back(i);
          }
        }
      }
    }
    for (int i = 0; i < m; ++i)
      if (paiRowStages[i] < 0) paiRowStages[i] = nStages - 1;
    for (int j = 0; j < n; ++j)
      if (paiColStages[j] < 0) paiColStages[j] = nStages - 1;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
