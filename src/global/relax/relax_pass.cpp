// KXconvexrelaxModel: one relaxation pass over a model's instruction lists — the
// objective rewrites of re-optimisation and feasibility models, the atomic pass (each
// column-dependent operator application becomes a column with an atomic row), the
// relaxation passes over the atomic rows, and the compaction of the code.
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/reldiff.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "model/reduced_chain.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/factor.h"
#include "nlp/reform/hessian_products.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/rewrite.h"
#include "nlp/reform/terms.h"
#include "runtime/callback.h"
#include "runtime/mem.h"

namespace {

// Runs one relaxation pass over a model's instruction lists, the mode choosing between objective
// rewrites and a walk over the functions. KXconvexrelaxModel calls relax_pass, which either
// changes the objective through set_objective_push and objective_pass or prepares an operand stack
// and lets walk hand functions to rlx_relax_instruction. The model carries state between passes:
// relax_row_base and nGopFuncCount mark the rows a later walk visits, and nAppendedRowBoundary
// tells whether the algebraic reformulation has run. A pass without error ends in compaction,
// after which a model that is not being loaded has its linear form refreshed.
int poll(KXmodel m) {
  const double limit = m->pdTimeLimit ? *m->pdTimeLimit : -1.0;
  const int r = env_callback_dispatch(m, m->tsBuild, limit, KX_LOC_GOP, 0);
  if (r < 0) return KXERR_USER_INTERRUPT;
  if (r > 0) return KXERR_TIME_LIMIT_REACHED;
  return 0;
}

// Keeps the list free of duplicates; with no list, or once cap entries are in, j is dropped
// without an error.
void note_function(int *list, int cap, int *count, int j) {
  if (!list || *count >= cap) return;
  for (int i = 0; i < *count; ++i)
    if (list[i] == j) return;
  list[(*count)++] = j;
}

// Objective 0 becomes the single push (code, operand).
int set_objective_push(CodeBlock *obj, int code, int operand) {
  if (obj->nFuncs > 0 && obj->paiEnd[0] - obj->paiBegin[0] >= 2) {
    const int b = obj->paiBegin[0];
    obj->paiCode[b] = code;
    obj->paiCode[b + 1] = operand;
    // The remaining words are blanked, not removed, so the offsets of other functions in the block
    // still hold.
    rlx_blank(obj, b + 2, obj->paiEnd[0]);
    return 0;
  }
  const char type = obj->nFuncs > 0 ? obj->pachType[0] : 'L';
  obj->nCodeUsed = 0;
  obj->nFuncs = 0;
  int rc = lin_emit(obj, code, operand);
  rc = rc ? rc : lin_add_function(obj, type);
  if (!rc) --obj->nAdded;
  return rc;
}

// The elastic feasibility model: min s with f_i - s <= 0 and f_i + s >= 0 for the
// nonlinear equality rows.
int elastic_model(KXmodel m, KXmodel ref) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  obj->pachType[0] = 'L';
  m->nObjSense = KX_MIN;
  double big = 0.0;
  for (int i = 0; ref->padB && i < ref->nCons; ++i) big = std::fmax(big, std::fabs(ref->padB[i]));
  // The bound on s follows the largest right-hand side magnitude: 5 gives 50, 200000 is capped at
  // 1e6, and 0 gives 10.
  const double u = 10.0 * big > 1e6 ? 1e6 : big == 0.0 ? 10.0 : big == 1.0 ? 2e-5 : big < 1.0 ? 1e30 : 10.0 * big;
  int s = -1;
  int rc = lin_add_variable(il->pVars, 0.0, u, 'C', &s);
  if (rc) return rc;
  obj->nCodeUsed = 0;
  if ((rc = lin_emit(obj, EP_PUSH_VAR, s))) return rc;
  obj->paiBegin[0] = 0;
  obj->paiEnd[0] = 2;
  obj->panLength[0] = 2;
  obj->nBlanked = 0;
  const int n = rows->nFuncs;
  for (int i = 0; i < n; ++i) {
    const int b = rows->paiBegin[i], e = rows->paiEnd[i];
    if (rows->pachType[i] != 'E' || !rows->panNonlinear || rows->panNonlinear[i] == 0 || e <= b)
      continue;
    // The words are copied out first because they are needed twice, and row i is blanked before
    // the second use.
    const std::vector<int> words(rows->paiCode + b, rows->paiCode + e);
    const int len = static_cast<int>(words.size());
    rc = lin_copy_code_range(words.data(), rows, 0, len);
    rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, s);
    rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
    rc = rc ? rc : lin_add_function(rows, 'L');
    if (rc) return rc;
    lin_blank_code_range(rows, rows->paiBegin[i], rows->paiEnd[i]);
    rc = lin_copy_code_range(words.data(), rows, 0, len);
    rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, s);
    rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
    rc = rc ? rc : lin_add_function(rows, 'G');
    if (rc) return rc;
  }
  return 0;
}

// Evaluates the objective over the column bounds. A range that is practically zero marks a
// feasibility problem and leads to elastic_model; otherwise the objective f moves into a row f - t
// = 0 and a free column t takes its place.
int objective_pass(KXmodel m, KXmodel ref) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  NlpVarData *v = il->pVars;
  if (obj->nFuncs < 1) return 0;
  double val = 0.0, lo = 0.0, hi = 0.0;
  int rc = KXexecuteInstruct(m, 3, 0, 0, 0, 0, 0, v->padStart, v->padLower, v->padUpper, &val,
                             nullptr, &lo, &hi);
  if (rc && rc != 11) return rc;
  lin_clamp_infinity(&lo);
  lin_clamp_infinity(&hi);
  const GopOptions *g = m->pGopOptions;
  const double flt = g ? g->dFltTol : 1e-10, box = g ? g->dBoxTol : 1e-6;
  // Both tests are needed: with the default tolerances lo = hi = 5 is flat, yet 5 exceeds 1e-6, so
  // this constant objective does not count as zero.
  if (gop_reldiff(2, hi, lo, flt) <= flt && std::fmax(std::fabs(lo), std::fabs(hi)) <= box) {
    if (!ref->pInstructList) return 0;
    return elastic_model(m, ref);
  }
  const int b = obj->paiBegin[0], e = obj->paiEnd[0];
  // An objective that is already a single column needs no row; without this exit a repeated pass
  // would add another column and row.
  if (obj->nCodeUsed <= 2 && obj->paiCode[b] == EP_PUSH_VAR) return 0;
  int t = -1;
  if ((rc = lin_add_variable(v, -1e30, 1e30, 'C', &t))) return rc;
  // The copy has to precede set_objective_push, which overwrites this code.
  rc = lin_copy_instructions(obj, rows, b, e);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, t);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'E');
  return rc ? rc : set_objective_push(obj, EP_PUSH_VAR, t);
}

// Flags of a function from the product scan: 16 for a single operand over other
// types, 8 while it has a product to distribute.
int scan_flags(KXmodel m, CodeBlock *b, int i, LinOperandStack *stack) {
  int f = 0;
  int rc = lin_scan_function_stack(i, 0, b->paiCode, b, m->pInstructList->pVars, stack, &f);
  if (rc) return rc;
  if (!b->panMark) return 0;
  if (f & 64) b->panMark[i] |= 16;
  else if (f == 0 && (b->panMark[i] & 8)) b->panMark[i] &= ~8;
  else if (f != 0) b->panMark[i] |= 8;
  return 0;
}

// The algebraic reformulation step before the first walk over a model.
int reformulation_step(KXmodel m) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  LinOperandStack stack{};
  LinWordBuffer scratch{};
  int rc = lin_stack_create(&stack, 100);
  rc = rc ? rc : lin_buffer_create(&scratch, 100);
  rc = rc ? rc : lin_reform_model_internal(m, nullptr);
  for (int j = 0; !rc && j < obj->nFuncs; ++j)
    if (obj->panNonlinear && obj->panNonlinear[j]) rc = scan_flags(m, obj, j, &stack);
  rc = rc ? rc : lin_parent_hessian_patterns(m);
  const int n = rows->nFuncs;
  int added = 0;
  for (int i = 0; !rc && i < n; ++i) {
    if (!rows->panNonlinear || !rows->panNonlinear[i]) continue;
    if ((rc = scan_flags(m, rows, i, &stack))) break;
    const int f = rows->panMark ? rows->panMark[i] : 0;
    // A mark of 8 goes on to a linearized copy, while 24 (8 + 16) is passed over.
    if ((f & (16 | 64)) || !(f & (4 | 8))) continue;
    const std::vector<int> words(rows->paiCode + rows->paiBegin[i], rows->paiCode + rows->paiEnd[i]);
    if ((rc = lin_add_function(rows, rows->pachType[i]))) break;
    const int k = rows->nFuncs - 1;
    rows->panNonlinear[k] = 1;
    if (rows->panMark) rows->panMark[k] = f + 2;
    // The link stores the source row shifted by 2, so row 5 is recorded as 7.
    if (rows->panLink) rows->panLink[k] = i + 2;
    ++added;
    rc = lin_linearize_function(m, k, 1, words.data(), 0, static_cast<int>(words.size()), &stack,
                                &scratch);
  }
  // Both outcomes are nonzero, since a row can be added only when n > 0; relax_pass tests for 0,
  // so the step is not repeated. With 12 rows and 3 added the value is -12.
  if (!rc) m->nAppendedRowBoundary = added == 0 ? 1 : -n;
  rc = rc ? rc : KXReformModel(m);
  lin_stack_free(&stack);
  lin_buffer_free(&scratch);
  return rc;
}

int walk(KXmodel m, int mode, RlxOperandStack *stack) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  const int rowsAtEntry = rows->nFuncs;
  int objEnd = obj->nFuncs, rowBegin = 0, rowEnd = rows->nFuncs;
  // Once both marks are set, only rows from relax_row_base up to nGopFuncCount are walked, and no
  // objective. A first pass in mode 1 that starts with 10 rows and ends with 25, relax_convex_mark
  // being clear, leads the next walk through rows 10 to 24.
  if (m->relax_row_base != 0 && m->nGopFuncCount != 0) {
    objEnd = 0;
    rowBegin = m->relax_row_base;
    rowEnd = m->nGopFuncCount;
  } else if (m->relax_row_base == 0 && m->nGopFuncCount == 0) {
    m->relax_row_base = rows->nFuncs;
  }
  const GopOptions *g = m->pGopOptions;
  if (g && g->nQuadMd != 0 && mode == 1) return lin_reform_quadratic_mode(m);
  int rc = 0;
  for (int j = 0; j < objEnd; ++j) {
    if ((rc = poll(m))) return rc;
    const int before = rows->nFuncs;
    if ((rc = rlx_relax_instruction(m, 0, j, 0, 0, stack, -1, mode))) return rc;
    if (rows->nFuncs > before) note_function(m->paiLnzObjList, m->nLnzObjCap, &m->nLnzObjCount, j);
  }
  // rowEnd was fixed at entry, so rows appended in this loop wait for a later sweep.
  for (int i = rowBegin; i < rowEnd; ++i) {
    if ((rc = poll(m))) return rc;
    const int before = rows->nFuncs;
    const int md = mode >= 2 && rows->panMark && rows->panMark[i] == 2 ? 3 : mode;
    if ((rc = rlx_relax_instruction(m, 1, i, 0, 0, stack, -1, md))) return rc;
    if (i < rowsAtEntry && rows->nFuncs > before)
      note_function(m->paiLnzRowList, m->nLnzRowCap, &m->nLnzRowCount, i);
  }
  // nGopFuncCount is set only after the walk, so the first pass in mode 1 gets this second sweep
  // with mode -1, which also covers the rows just appended.
  if (m->nGopFuncCount == 0 && mode == 1) {
    for (int j = 0; j < obj->nFuncs; ++j) {
      if ((rc = poll(m))) return rc;
      if ((rc = rlx_relax_instruction(m, 0, j, 0, 0, stack, -1, -1))) return rc;
    }
    const int n = rows->nFuncs;
    for (int i = 0; i < n; ++i) {
      if ((rc = poll(m))) return rc;
      if ((rc = rlx_relax_instruction(m, 1, i, 0, 0, stack, -1, -1))) return rc;
    }
  }
  return 0;
}

int relax_pass(KXmodel m, int mode) {
  InstructionList *il = m->pInstructList;
  if (!il || !m->nInstructLoaded || !il->pObjectives || !il->pRows || !il->pVars)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  KXmodel ref = m->pUnreducedModel ? m->pUnreducedModel : m;
  CodeBlock *obj = il->pObjectives;
  int rc = 0;
  bool walkPass = false;
  switch (mode) {
    case 0: break;
    case -3:
      // Operand -8 is the number index for 0, so objective_pass sees a zero range and turns to
      // elastic_model when the reference model has an instruction list.
      rc = set_objective_push(obj, EP_PUSH_NUM, -8);
      rc = rc ? rc : objective_pass(m, ref);
      break;
    case -1: rc = objective_pass(m, ref); break;
    case -2:
      if (obj->nCodeUsed < 2) walkPass = true;
      else rc = set_objective_push(obj, EP_PUSH_NUM, -8);
      break;
    case -4: rc = set_objective_push(obj, EP_PUSH_NUM, -8); break;
    case -5: {
      int t = -1;
      rc = lin_add_variable(il->pVars, 0.0, 1e30, 'C', &t);
      rc = rc ? rc : set_objective_push(obj, EP_PUSH_VAR, t);
      break;
    }
    default: walkPass = true; break;
  }
  // Zeroed because rlx_stack_free below also runs on the paths that do not create the stack.
  RlxOperandStack stack{};
  if (!rc && walkPass) {
    if (!m->paiRelaxedOps) {
      if (mem_malloc_ints(&m->paiRelaxedOps, 100, MEM_HERE)) rc = KXERR_NOT_ENOUGH_MEMORY;
      m->nRelaxedOpCount = 0;
    } else if (mem_realloc_ints(&m->paiRelaxedOps, 100, MEM_HERE)) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (!rc) m->nRelaxedOpCap = 100;
    rc = rc ? rc : rlx_stack_create(&stack, 100);
    rc = rc ? rc : gop_fix_start_point(m);
    const int reform = m->pNlpOptions ? m->pNlpOptions->nCrAlgReform : 0;
    if (!rc && m->nAppendedRowBoundary == 0 && reform > 0 && (reform & 32))
      rc = reformulation_step(m);
    rc = rc ? rc : walk(m, mode, &stack);
    // Moving the base past the present rows takes them out of later walks: a base of 25 with
    // nGopFuncCount 25 is an empty window.
    if (!rc && m->relax_convex_mark) m->relax_row_base = il->pRows->nFuncs;
  }
  if (!rc) {
    // Compaction follows each successful mode, 0 included, since the rewrites leave blanked words
    // behind.
    rc = lin_compact_code_blocks(m, 3);
    if (!rc && m->nGopFuncCount == 0 && mode == 1) m->nGopFuncCount = il->pRows->nFuncs;
  }
  // The relaxed-operator list: freed when empty, else shrunk and sorted.
  if (m->paiRelaxedOps) {
    if (m->nRelaxedOpCount == 0) {
      mem_free(&m->paiRelaxedOps);
      m->nRelaxedOpCap = 0;
    } else {
      // A failed shrink is not an error: the capacity keeps its old value and the sort goes ahead.
      if (mem_realloc_ints(&m->paiRelaxedOps, m->nRelaxedOpCount, MEM_HERE) == 0)
        m->nRelaxedOpCap = m->nRelaxedOpCount;
      std::qsort(m->paiRelaxedOps, static_cast<size_t>(m->nRelaxedOpCount), sizeof(int),
                 rlx_cmp_int);
    }
  }
  rlx_stack_free(&stack);
  return rc;
}

}  // namespace

KXAPI int KXconvexrelaxModel(KXmodel pModel, int nMode) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);  // the passes read the parent's instruction list
  try {
    int rc = relax_pass(pModel, nMode);
    // A load derives the model's linear form after its passes; a pass on a model
    // already loaded does that itself, so that the rows and columns it added are solved.
    if (!rc && !pModel->nInstructLoading) rc = inl_refresh_model_form(pModel);
    return rc;
  } catch (const std::bad_alloc &) {
    // The std::vector copies in elastic_model and reformulation_step can throw; the failure leaves
    // here as a return code, not as an exception through the API.
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
