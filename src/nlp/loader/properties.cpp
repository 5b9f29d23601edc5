// KXsetConstraintProperty records what is known of the shape of the objective or of a
// row (linear, convex, concave, quasi-convex, quasi-concave) with a snapshot of the
// function's columns; KXgetLnzInfo reports what the load's linearisation did to the
// model: the sizes before, what it added, and which functions it rewrote.
#include <algorithm>
#include <cstring>
#include <new>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

constexpr int kFirstChangeRoom = 20;

// The columns of function `index` (-1 the objective) in the model's row-wise copy of
// the matrix; none when the copy does not cover it.
void pattern_of(KXmodel m, int index, int *count, const int **cols) {
  *count = 0;
  *cols = nullptr;
  // build_row_copy stores the objective as one more row after the constraints, so index -1 maps to
  // nInstRowCopyRows. The last test below keeps a constraint index from reaching that row by
  // mistake.
  const int row = index < 0 ? m->nInstRowCopyRows : index;
  if (!m->paiInstRowBeg || !m->paiInstRowCols || row < 0 || row > m->nInstRowCopyRows ||
      (index >= 0 && index >= m->nInstRowCopyRows))
    return;
  // Reading row + 1 is valid for the objective too, because the copy stores its end as an
  // additional start.
  const int b = m->paiInstRowBeg[row], e = m->paiInstRowBeg[row + 1];
  // The result points into the model's own array. The caller must copy it and not free it, since a
  // rebuild of the row copy releases that array.
  if (e > b) {
    *count = e - b;
    *cols = m->paiInstRowCols + b;
  }
}

// Room for one more change: 20 entries at first, then twice the capacity.
int room_for_change(PropertyChangeList *p) {
  if (p->nCap == 0) {
    int rc = mem_calloc_ints(&p->paiFunc, kFirstChangeRoom, MEM_HERE);
    rc = rc ? rc : mem_calloc_ints(&p->panProperty, kFirstChangeRoom, MEM_HERE);
    rc = rc ? rc
            : mem_calloc_chars(reinterpret_cast<char **>(&p->paPattern),
                               sizeof(PropertyPattern) * kFirstChangeRoom, MEM_HERE);
    // nCap is still 0 here, so the next call starts again with the first allocation.
    if (rc) {
      mem_free(&p->paiFunc);
      mem_free(&p->panProperty);
      mem_free(&p->paPattern);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    p->nCap = kFirstChangeRoom;
    return 0;
  }
  if (p->nCap > p->nCount) return 0;
  // Keeps the doubled capacity within an int.
  if (p->nCap > 0x3ffffff0) return KXERR_NOT_ENOUGH_MEMORY;
  const int cap = 2 * p->nCap;
  if (mem_realloc_ints(&p->paiFunc, cap, MEM_HERE) ||
      mem_realloc_ints(&p->panProperty, cap, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  // The patterns grow through a zeroed copy because unused entries must have a null column list:
  // set_property frees the list of an entry before filling it, and the release walks the whole
  // capacity.
  PropertyPattern *grown = nullptr;
  if (mem_calloc_chars(reinterpret_cast<char **>(&grown), sizeof(PropertyPattern) * cap, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  // Copies the entries with their list pointers, so the lists change owner and the old array is
  // freed alone.
  std::memcpy(grown, p->paPattern, sizeof(PropertyPattern) * static_cast<size_t>(p->nCap));
  mem_free(&p->paPattern);
  p->paPattern = grown;
  // Raised last, once all three arrays have the room.
  p->nCap = cap;
  return 0;
}

// Index -1 is the objective, which sits at position 0 of its own block; rows use their index
// directly. The property goes into the block and, with the columns known at that time, into the
// change list.
int set_property(KXmodel m, int index, int property) {
  if (!m || !m->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  if (index < -1 || index >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  if (property < 0 || property > 5) return KXERR_PARAMETER_OUT_OF_RANGE;
  InstructionList *il = m->pInstructList;
  CodeBlock *block = index < 0 ? il->pObjectives : il->pRows;
  const int k = index < 0 ? 0 : index;
  if (!block || !block->panProperty || k >= std::max(block->nFuncs, block->nCap))
    return KXERR_ILLEGAL_NULL_POINTER;
  const int old = block->panProperty[k];
  block->panProperty[k] = property;
  // Going from 1 to 3 is an update of an existing record; going from 0 to 3 is a first setting and
  // adds one.
  const bool update = old != 0 && old != property;

  if (!il->pPropertyChanges &&
      mem_calloc_chars(reinterpret_cast<char **>(&il->pPropertyChanges), sizeof(PropertyChangeList),
                       MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  PropertyChangeList *p = il->pPropertyChanges;
  if (update) {
    // An update replaces the property and keeps the column snapshot taken when the entry was made.
    for (int c = 0; c < p->nCount; ++c)
      if (p->paiFunc[c] == index) {
        p->panProperty[c] = property;
        return 0;
      }
    // A property set before the list existed (by the loader itself): recorded anew.
  }
  if (room_for_change(p)) return KXERR_NOT_ENOUGH_MEMORY;
  int count = 0;
  const int *cols = nullptr;
  pattern_of(m, index, &count, &cols);
  PropertyPattern &pat = p->paPattern[p->nCount];
  mem_free(&pat.paiCols);
  // The extra element gives a function without columns a real, empty list.
  if (mem_malloc_ints(&pat.paiCols, static_cast<mem_count_t>(count) + 1, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  if (count > 0) std::memcpy(pat.paiCols, cols, sizeof(int) * static_cast<size_t>(count));
  pat.nCols = count;
  p->paiFunc[p->nCount] = index;
  p->panProperty[p->nCount] = property;
  // Counted only after the entry is complete, so a failed allocation above leaves the list at its
  // old length.
  ++p->nCount;
  return 0;
}

}  // namespace

static int set_constraint_property(KXmodel pModel, int iCon, int nProperty) {
  try {
    // Exceptions are turned into a return code before control goes back to run_model_change.
    return set_property(pModel, iCon, nProperty);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXsetConstraintProperty(KXmodel pModel, int iCon, int nProperty) {
  return run_model_change(pModel, [&] { return set_constraint_property(pModel, iCon, nProperty); });
}

// Each output may be null. The two lists are filled without a size check, so a caller asks for the
// counts first and then passes arrays with at least that many elements.
KXAPI int KXgetLnzInfo(KXmodel pModel, int *pnConsBefore, int *pnVarsBefore, int *pnIntsBefore,
                       int *pnConsAdded, int *pnVarsAdded, int *pnIntsAdded, int *pnObjList,
                       int *pnConList, int *paiObjList, int *paiConList) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const KXmodel m = pModel;
  // A model whose recorded sizes before linearisation are both zero counts as having no
  // information.
  if (m->nLoadState == KX_STATUS_UNLOADED || !m->nInstructLoaded ||
      (m->nLnzRowsBefore == 0 && m->nLnzVarsBefore == 0))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  if (pnConsBefore) *pnConsBefore = m->nLnzRowsBefore;
  if (pnVarsBefore) *pnVarsBefore = m->nLnzVarsBefore;
  if (pnIntsBefore) *pnIntsBefore = m->nLnzIntsBefore;
  if (pnConsAdded) *pnConsAdded = m->nLnzRowsAdded;
  if (pnVarsAdded) *pnVarsAdded = m->nLnzVarsAdded;
  if (pnIntsAdded) *pnIntsAdded = m->nLnzIntsAdded;
  if (pnObjList) *pnObjList = m->nLnzObjCount;
  if (pnConList) *pnConList = m->nLnzRowCount;
  if (paiObjList && m->paiLnzObjList)
    for (int i = 0; i < m->nLnzObjCount; ++i) paiObjList[i] = m->paiLnzObjList[i];
  if (paiConList && m->paiLnzRowList)
    for (int i = 0; i < m->nLnzRowCount; ++i) paiConList[i] = m->paiLnzRowList[i];
  return 0;
}
