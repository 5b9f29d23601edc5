// Steps that the load and the append share around the analysis: linearisation and
// relaxation with their report counts, the closing steps (start point, last progress
// poll, the evaluator's callbacks), the operator-code list, and the undoing of a failed
// call.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mip/cut_pool.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/pending.h"
#include "runtime/mem.h"

namespace {

// Sizes one per-function list of the model to n entries, keeping what it holds.
int size_list(int **list, int *cap, int *count, int n) {
  // The list never shrinks: a request within the present capacity changes nothing.
  if (n <= *cap && *list) return 0;
  int *fresh = nullptr;
  // The old list is released only after the new one exists, so a failed allocation leaves it
  // intact. Elements beyond the copied ones are zero.
  if (mem_calloc_ints(&fresh, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (*list && *count > 0)
    std::memcpy(fresh, *list, sizeof(int) * static_cast<size_t>(std::min(*count, n)));
  mem_free(list);
  *list = fresh;
  *cap = n;
  *count = std::min(*count, n);
  return 0;
}

// Reads the function counts afresh on every call, so it is repeated between passes that may have
// changed the number of functions. The extra element keeps the size above zero for an empty block.
int size_lists(KXmodel m) {
  const InstructionList *il = m->pInstructList;
  if (size_list(&m->paiLnzObjList, &m->nLnzObjCap, &m->nLnzObjCount, il->pObjectives->nFuncs + 1) ||
      size_list(&m->paiLnzRowList, &m->nLnzRowCap, &m->nLnzRowCount, il->pRows->nFuncs + 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Counts taken before a pass, from which record_after works out what the pass added.
struct Before {
  int rows, vars, ints, rowsAddedBase, varsAddedBase;
};

// The model's before fields are overwritten by each pass, so after a linearisation and a
// relaxation they describe the state before the relaxation.
Before record_before(KXmodel m) {
  const InstructionList *il = m->pInstructList;
  Before b{il->pRows->nFuncs, il->pVars->nCount, il->pVars->nIntCount, il->pRows->nAdded,
           il->pVars->nAdded};
  m->nLnzRowsBefore = b.rows;
  m->nLnzVarsBefore = b.vars;
  m->nLnzIntsBefore = b.ints;
  return b;
}

// Adds differences, so the passes of one call sum up: if nAdded goes from 3 to 8 in the
// linearisation and to 10 in the relaxation, the report shows 5 + 2 = 7 rows.
void record_after(KXmodel m, const Before &b) {
  const InstructionList *il = m->pInstructList;
  m->nLnzRowsAdded += il->pRows->nAdded - b.rowsAddedBase;
  m->nLnzVarsAdded += il->pVars->nAdded - b.varsAddedBase;
  m->nLnzIntsAfter = il->pVars->nIntCount;
  m->nLnzIntsAdded += il->pVars->nIntCount - b.ints;
}

// Trims a block's owned code array to the words in use.
int shrink_code(CodeBlock *b) {
  // A borrowed array belongs to someone else and must be neither replaced nor freed here.
  if (b->nCodeBorrowed || b->nCodeCap == b->nCodeUsed) return 0;
  int *fresh = nullptr;
  // With no words in use the block ends up with a null code pointer and capacity 0.
  if (b->nCodeUsed > 0) {
    if (mem_malloc_ints(&fresh, b->nCodeUsed, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    std::memcpy(fresh, b->paiCode, sizeof(int) * static_cast<size_t>(b->nCodeUsed));
  }
  mem_free(&b->paiCode);
  b->paiCode = fresh;
  b->nCodeCap = b->nCodeUsed;
  return 0;
}

}  // namespace

int inl_linearise_and_relax(KXmodel m, int cls, int linearz, int relax, bool append) {
  InstructionList *il = m->pInstructList;
  m->nLnzRowsAdded = m->nLnzVarsAdded = m->nLnzIntsAdded = 0;
  int rc = 0;
  if (cls == 1) {
    // Setting 0 chooses by size: level 2 up to 12 variables, none above. Other settings are one
    // higher than the level, so 1 means no linearisation and 3 means level 2.
    const int level = linearz == 0 ? (il->pVars->nCount <= 12 ? 2 : 0) : linearz - 1;
    if (level > 0) {
      const Before b = record_before(m);
      rc = size_lists(m);
      rc = rc ? rc : KXlinearizeModel(m, level);
      if (rc) return rc;
      record_after(m, b);
    }
  }
  const GopOptions *gop = m->pGopOptions;
  const bool subout = gop && gop->nSuboutMode != 0;
  const bool inGop = gop && gop->flg_in_gop != 0;
  if (relax != 0) {
    const Before b = record_before(m);
    rc = size_lists(m);
    if (rc) return rc;
    // On an append, a setting of 2 or more takes two passes: 3 runs mode 1 and then mode 3. A
    // negative setting runs once with its own value.
    if (append) {
      if (relax < 0) rc = KXconvexrelaxModel(m, relax);
      if (relax >= 1) rc = KXconvexrelaxModel(m, 1);
      if (!rc && relax >= 2) rc = KXconvexrelaxModel(m, relax);
    } else {
      // On a load, a nonzero nGopFuncCount suppresses the negative modes and replaces the mode 1
      // pass by mode 0, which itself runs only with subout.
      if (relax < 0 && m->nGopFuncCount == 0) rc = KXconvexrelaxModel(m, relax);
      rc = rc ? rc : size_lists(m);
      if (!rc && relax > 0) {
        if (m->nGopFuncCount != 0) {
          if (subout) rc = KXconvexrelaxModel(m, 0);
        } else {
          rc = KXconvexrelaxModel(m, 1);
        }
        rc = rc ? rc : size_lists(m);
        if (!rc && relax >= 2) rc = KXconvexrelaxModel(m, relax);
      }
    }
    if (rc) return rc;
    // Trimmed only after the last pass above, when the code has stopped growing.
    if (shrink_code(il->pObjectives) || shrink_code(il->pRows)) return KXERR_NOT_ENOUGH_MEMORY;
    record_after(m, b);
  }
  if (!append) {
    if (relax == 0 && subout && inGop) rc = KXconvexrelaxModel(m, 0);
    if (!rc && inGop && (m->nSCVars > 0 || m->nSets > 0)) rc = rlx2_reform_semicont(m);
  }
  return rc;
}

// Each bit of *callbacks is set only after its routine was installed, so after a failure
// inl_undo_load removes just those. The work arrays are released here only on success; on an error
// inl_undo_load frees the ones of the linear part.
int inl_finish_load(KXmodel m, bool startGiven, int *callbacks) {
  InstructionList *il = m->pInstructList;
  int startPoint = 0, autoDeriv = 0, autoHess = 0;
  int rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_STARTPOINT, &startPoint);
  rc = rc ? rc : KXgetModelIntParameter(m, KX_IPARAM_NLP_AUTODERIV, &autoDeriv);
  rc = rc ? rc : KXgetModelIntParameter(m, KX_IPARAM_NLP_AUTOHESS, &autoHess);
  if (rc) return rc;
  if (startPoint != 0 && startGiven) {
    rc = KXloadVarStartPoint(m, il->pVars->padStart);
    if (rc) return rc;
  }
  if (m->pfCallback && m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_INSTR_LOAD_END, 1))
    return KXERR_USER_INTERRUPT;
  // The evaluator becomes the model's function routine, and its derivative routines
  // when automatic derivatives are asked for.
  rc = KXsetFuncalc(m, ev_funcalc_callback, nullptr);
  if (rc) return rc;
  *callbacks |= 1;
  if (autoDeriv != 0) {
    rc = KXsetGradcalc(m, ev_gradcalc_callback, nullptr, -1, nullptr);
    if (rc) return rc;
    *callbacks |= 2;
  }
  if (autoHess != 0) {
    rc = KXsetHessdccalc(m, ev_hessian_callback, nullptr);
    if (rc) return rc;
    *callbacks |= 4;
  }
  inl_free_nlp_pattern(il);
  inl_free_lp_part_work(m);
  return 0;
}

// Trims the list to its length and sorts it ascending; duplicates stay. An empty list is freed
// altogether.
void inl_close_opcode_list(KXmodel m) {
  if (!m->paiOpCodes) return;
  if (m->nOpCodeCount <= 0) {
    mem_free(&m->paiOpCodes);
    m->nOpCodeCount = m->nOpCodeCap = 0;
    return;
  }
  int *fresh = nullptr;
  // A failed allocation is no error here: the larger array simply stays in use and is sorted all
  // the same.
  if (mem_malloc_ints(&fresh, m->nOpCodeCount, MEM_HERE) == 0) {
    std::memcpy(fresh, m->paiOpCodes, sizeof(int) * static_cast<size_t>(m->nOpCodeCount));
    mem_free(&m->paiOpCodes);
    m->paiOpCodes = fresh;
    m->nOpCodeCap = m->nOpCodeCount;
  }
  std::qsort(m->paiOpCodes, static_cast<size_t>(m->nOpCodeCount), sizeof(int), inl_cmp_int_asc);
}

void inl_drop_record(KXmodel m) {
  inl_free_nlp_record(&m->pInstructList);
  m->nStringListState = 0;
  m->nInstructFromSolve = 0;
}

// Reverts a failed load. callbacks holds the bits set by inl_finish_load, and opList tells whether
// the operator-code list is to go as well. Results of the reset calls are ignored, so the clean-up
// runs to its end.
void inl_undo_load(KXmodel m, int callbacks, bool opList) {
  if (callbacks & 1) (void)KXsetFuncalc(m, nullptr, nullptr);
  if (callbacks & 2) (void)KXsetGradcalc(m, nullptr, nullptr, -1, nullptr);
  if (callbacks & 4) (void)KXsetHessdccalc(m, nullptr, nullptr);
  if (m->nCons > 0 || m->nVars > 0) {
    // Data that the failed call loaded goes again.
    const int depth = m->nDeriveDepth;
    // The nesting depth is saved around the release so that it has the same value afterwards.
    inl_release_model_form(m);
    m->nDeriveDepth = depth;
    // The model is left with a cut pool, so a new one is allocated if the release took it away.
    if (!m->pCutPool) m->pCutPool = pool_alloc();
  }
  if (opList) {
    mem_free(&m->paiOpCodes);
    m->nOpCodeCount = m->nOpCodeCap = 0;
  }
  // Must come before inl_drop_record, because it reaches the work arrays through the record.
  inl_free_lp_part_work(m);
  inl_drop_record(m);
  m->nInstructLoaded = 0;
  m->nInstructAnalysed = 0;
}
