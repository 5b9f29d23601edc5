// KXloadInstruct and KXloadNLPCode: a whole model given as instruction lists goes into
// an empty model.  Every function is checked before anything else uses it, the code is
// kept in the model's record (or, for a linear model, dropped once its linear form is
// loaded), the linear, quadratic and nonlinear parts become the model's ordinary data,
// and the evaluator is installed as the model's callbacks.  The caller's arrays are only
// read, and a failed load leaves the model without data, as it was.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/model.h"
#include "model/solution.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/pending.h"
#include "nlp/reform/rewrite.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Carries one call's arguments through the load unchanged. load_nlp_code_call fills it by position
// with a brace initialiser, so the field order here must match the order there; swapping two
// fields of one type, such as lower and upper, would still compile. varType, varIndex, start,
// lower and upper may be null, and set_vars then supplies defaults. numbers may be null only when
// nNumbers is 0, and the con pointers only when nCons is 0.
struct LoadArgs {
  KXmodel model;
  int nCons, nObjs, nVars, nNumbers;
  const int *objSense;
  const char *conType, *varType;
  const int *code;
  int nCode;
  const int *varIndex;
  const double *numbers, *start;
  const int *objBeg, *objLen, *conBeg, *conLen;
  const double *lower, *upper;
};

// The range [begin, begin + length) of every function must lie inside the code.
bool ranges_fit(const int *beg, const int *len, int n, int nCode) {
  for (int i = 0; i < n; ++i) {
    if (beg[i] < 0) return false;
    // The sum is formed in 64 bits because both values come from the caller: a begin of 2147483000
    // with a length of 1000 would overflow an int and could pass as a negative end. A negative
    // length counts as 0, as in sum_lengths.
    if (static_cast<long long>(beg[i]) + std::max(len[i], 0) > nCode) return false;
  }
  return true;
}

// Adds up the words of n functions in 64 bits, with negative lengths as 0. With n = 0 the array is
// not read, so a null pointer is accepted for a model without rows.
long long sum_lengths(const int *len, int n) {
  long long s = 0;
  for (int i = 0; i < n; ++i) s += std::max(len[i], 0);
  return s;
}

// Tests the arguments without changing the model, so a failure here needs no undo. The order
// matters: the model is dereferenced only after its null test, and the begin and length arrays are
// read only after theirs. Exactly one objective and at least one variable are required, while zero
// rows are allowed.
int check_args(const LoadArgs &a) {
  KXmodel m = a.model;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons > 0 || m->nVars > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (a.nObjs != 1 || a.nCons < 0 || a.nVars < 1 || a.nCode < 1 || a.nNumbers < 0)
    return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  if ((a.nCons != 0 && (!a.conType || !a.conBeg || !a.conLen)) || !a.objSense || !a.code ||
      (a.nNumbers != 0 && !a.numbers) || !a.objBeg || !a.objLen)
    return KXERR_ILLEGAL_NULL_POINTER;
  const long long words = sum_lengths(a.objLen, a.nObjs) + sum_lengths(a.conLen, a.nCons);
  // The total is tested as well as each range. Two functions of 6 words that overlap in a code of
  // 10 words each fit on their own, but 12 > 10 rejects them. The bound also means that the sums
  // fit an int when load_steps narrows them to nCodeCap.
  if (words > a.nCode || !ranges_fit(a.objBeg, a.objLen, a.nObjs, a.nCode) ||
      !ranges_fit(a.conBeg, a.conLen, a.nCons, a.nCode))
    return KXERR_INSTRUCTION_LIST_TOO_SHORT;
  return 0;
}

// The evaluator's stacks and the per-function flags of both blocks.
int alloc_load_arrays(InstructionList *il) {
  int rc = inl_alloc_eval_stacks(il);
  // Once rc is nonzero the remaining allocations are skipped, and whatever code stopped the chain
  // is reported as out of memory. alloc_function_arrays uses the same pattern.
  for (CodeBlock *b : {il->pObjectives, il->pRows}) rc = rc ? rc : inl_alloc_function_flags(b);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// Begin, end, length, type, property and constant of both blocks, the code when the
// load keeps its own, the variables' arrays and the numbers.
int alloc_function_arrays(InstructionList *il, bool keep) {
  int rc = 0;
  for (CodeBlock *b : {il->pObjectives, il->pRows}) {
    rc = rc ? rc : inl_alloc_function_arrays(b);
    // Four words beyond the capacity are allocated, and nCodeCap is raised to include them only
    // afterwards, because the request is computed from the old value. Without keep no code array
    // is made here, since install_code points the blocks at the caller's.
    if (keep) rc = rc ? rc : mem_calloc_ints(&b->paiCode, static_cast<mem_count_t>(b->nCodeCap) + 4, MEM_HERE);
    if (keep) b->nCodeCap += 4;
  }
  rc = rc ? rc : inl_alloc_var_arrays(il->pVars);
  rc = rc ? rc : mem_calloc_doubles(&il->pNumbers->padValues, il->pNumbers->nCap, MEM_HERE);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// Places the code in the blocks: copied function by function (keep), or read from the
// caller's array in place.
int install_code(KXmodel m, bool keep, const LoadArgs &a, LinOperandStack *stack,
                 LinWordBuffer *scratch) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  if (!keep) {
    // Both blocks read the caller's array at the callers' begins; it is never written.
    for (CodeBlock *b : {obj, rows}) {
      // The const is cast away only to fit the field's type. nCodeBorrowed records that the block
      // does not own the array: drop_code must not free it, and take_own_code must replace it
      // before the call returns if the code is to stay.
      b->paiCode = const_cast<int *>(a.code);
      b->nCodeBorrowed = 1;
      b->nCodeUsed = a.nCode;
    }
  }
  for (int i = 0; i < a.nObjs; ++i) {
    const int s = a.objSense[i];
    if (s != KX_MIN && s != KX_MAX) return KXERR_INVALID_OBJECTIVE_SENSE;
    // The objective's sense is held as a type character, 'G' for KX_MAX and 'L' for KX_MIN.
    // load_steps tests for these two again after the linearisation.
    obj->pachType[i] = s == KX_MAX ? 'G' : 'L';
    if (keep) {
      const int rc = lin_linearize_function(m, i, 0, a.code, a.objBeg[i], a.objBeg[i] + a.objLen[i],
                                            stack, scratch);
      if (rc) {
        // These three codes are blamed on a single function, so its number is noted for
        // load_nlp_code to report: -1 for the objective here, the row index in the loop below.
        // Other failures, such as lack of memory, leave nFailingFunc alone.
        if (rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR || rc == KXERR_ILLEGAL_STRING_OPERATION ||
            rc == EV_DOMAIN_FAULT)
          il->nFailingFunc = -1;
        return rc;
      }
    } else {
      obj->paiBegin[i] = a.objBeg[i];
      obj->panLength[i] = a.objLen[i];
      obj->paiEnd[i] = a.objBeg[i] + a.objLen[i];
    }
  }
  for (int j = 0; j < a.nCons; ++j) {
    rows->pachType[j] = a.conType[j];
    if (keep) {
      const int rc = lin_linearize_function(m, j, 1, a.code, a.conBeg[j], a.conBeg[j] + a.conLen[j],
                                            stack, scratch);
      if (rc) {
        if (rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR || rc == KXERR_ILLEGAL_STRING_OPERATION ||
            rc == EV_DOMAIN_FAULT)
          il->nFailingFunc = j;
        return rc;
      }
    } else {
      rows->paiBegin[j] = a.conBeg[j];
      rows->panLength[j] = a.conLen[j];
      rows->paiEnd[j] = a.conBeg[j] + a.conLen[j];
    }
  }
  // Closes the list of begins with one entry past the last row. In borrowed mode nCodeUsed is the
  // caller's whole code length, not the sum of the row lengths; take_own_code later writes the
  // packed total here instead.
  rows->paiBegin[a.nCons] = rows->nCodeUsed;
  return 0;
}

// Append markers that came with the caller's code are blanked in the kept copy, so that
// a later append does not take them for its own.
void blank_markers(CodeBlock *b) {
  for (int i = 0; i < b->nFuncs; ++i)
    for (int p = b->paiBegin[i]; p < b->paiEnd[i];) {
      // The marker takes two words, so the second is read only if it still lies inside this
      // function. Both words are overwritten in place, which leaves every begin, end and length
      // valid.
      if (b->paiCode[p] == EP_USRCOD && p + 1 < b->paiEnd[i] && b->paiCode[p + 1] == 49152) {
        b->paiCode[p] = b->paiCode[p + 1] = EP_NO_OP;
        p += 2;
        continue;
      }
      // The step is held between 1 and the words left in the function: a reported length of 0
      // still moves on, and one that is too long stops at the function's end.
      p += std::max(1, std::min(lin_instruction_length(b->paiCode, p), b->paiEnd[i] - p));
    }
}

// Copies the functions that the blocks still read from the caller's array into arrays
// of their own, packed in function order.
int take_own_code(CodeBlock *b) {
  if (!b->nCodeBorrowed) return 0;
  long long words = 0;
  for (int i = 0; i < b->nFuncs; ++i) words += std::max(b->panLength[i], 0);
  int *own = nullptr;
  // The limit keeps the total and the offsets in at within an int. The extra word avoids a request
  // for zero words when every function is empty.
  if (words > 0x7ffffff0LL ||
      mem_malloc_ints(&own, static_cast<mem_count_t>(words) + 1, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  int at = 0;
  for (int i = 0; i < b->nFuncs; ++i) {
    const int len = std::max(b->panLength[i], 0);
    // The copy has to come before the next line, because paiBegin[i] still gives the place in the
    // caller's array here and is then overwritten with the place in the new one.
    if (len > 0) std::memcpy(own + at, b->paiCode + b->paiBegin[i], sizeof(int) * len);
    b->paiBegin[i] = at;
    at += len;
    b->paiEnd[i] = at;
  }
  b->paiBegin[b->nFuncs] = at;
  b->paiCode = own;
  b->nCodeBorrowed = 0;
  b->nCodeUsed = b->nCodeCap = at;
  return 0;
}

// The code is no longer held: the blocks keep their functions' metadata only.
void drop_code(CodeBlock *b) {
  // A borrowed array belongs to the caller, so the pointer is only forgotten; an array of the
  // block's own is freed.
  if (b->nCodeBorrowed)
    b->paiCode = nullptr;
  else
    mem_free(&b->paiCode);
  b->nCodeBorrowed = 0;
  b->nCodeUsed = b->nCodeCap = 0;
}

// Fills the variable arrays, using defaults for null arguments: index j, bounds of minus and plus
// infinity, start 0 and type 'C'. All bounds are compared before any type is looked at, so crossed
// bounds on a late variable are reported ahead of a binary range fault on an early one. Equal
// bounds are accepted. A failure leaves the arrays partly filled, and load_nlp_code undoes the
// load.
int set_vars(KXmodel m, const LoadArgs &a) {
  NlpVarData *v = m->pInstructList->pVars;
  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  for (int j = 0; j < a.nVars; ++j) {
    v->paiMap[j] = a.varIndex ? a.varIndex[j] : j;
    v->padLower[j] = a.lower ? a.lower[j] : -inf;
    v->padUpper[j] = a.upper ? a.upper[j] : inf;
    v->padStart[j] = a.start ? a.start[j] : 0.0;
    if (v->padLower[j] > v->padUpper[j]) return KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS;
  }
  for (int j = 0; j < a.nVars; ++j) {
    const char t = a.varType ? a.varType[j] : 'C';
    v->pachType[j] = t;
    if (t != 'I' && t != 'B') continue;
    // Binary variables count as integers too. The counter is only incremented here and relies on
    // load_steps having set it to 0.
    ++v->nIntCount;
    if (t == 'B') {
      // A binary keeps the part of its range inside [0, 1]: bounds of -5 and 0.5 become 0 and 0.5,
      // while 2 and 3 have no such part and are refused.
      if (v->padUpper[j] < 0.0 || v->padLower[j] > 1.0) return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
      v->padLower[j] = std::max(v->padLower[j], 0.0);
      v->padUpper[j] = std::min(v->padUpper[j], 1.0);
    }
  }
  return 0;
}

// Load statistics of the model that a failed load puts back.
struct Stats {
  double minCoef, maxCoef;
  int minVar, minCon, maxVar, maxCon, nlVars, nlCons, total, totalNl, loadState;
  double percent;
  explicit Stats(KXmodel m)
      : minCoef(m->dInstMinCoef), maxCoef(m->dInstMaxCoef), minVar(m->nInstMinCoefVar),
        minCon(m->nInstMinCoefCon), maxVar(m->nInstMaxCoefVar), maxCon(m->nInstMaxCoefCon),
        nlVars(m->nNLPVars), nlCons(m->nNLPCons), total(m->nGenNonzTotal),
        totalNl(m->nGenNonzNl), loadState(m->nLoadState), percent(m->dGenPercent) {}
  void restore(KXmodel m) const {
    m->dInstMinCoef = minCoef;
    m->dInstMaxCoef = maxCoef;
    m->nInstMinCoefVar = minVar;
    m->nInstMinCoefCon = minCon;
    m->nInstMaxCoefVar = maxVar;
    m->nInstMaxCoefCon = maxCon;
    m->nNLPVars = nlVars;
    m->nNLPCons = nlCons;
    m->nGenNonzTotal = total;
    m->nGenNonzNl = totalNl;
    m->dGenPercent = percent;
  }
};

// Filled in while load_steps runs, so that after a failure halfway the undo knows which callbacks
// were installed and whether the operator-code list was made by this load.
struct LoadState {
  bool keep = false;
  int callbacks = 0;    // the evaluator routines installed
  bool opList = false;  // the load made the operator-code list
};

// Runs the load in an order where each stage needs the one before: counts, then validation, then
// the arrays whose size depends on it, then the code, then linearisation, then the analysis and
// the model's data, with the callbacks last. It returns at the first error without cleaning up the
// model; load_nlp_code does that from *st.
int load_steps(const LoadArgs &a, LoadState *st) {
  KXmodel m = a.model;
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  obj->nFuncs = obj->nCap = a.nObjs;
  obj->nCodeUsed = obj->nAdded = 0;
  obj->nCodeCap = static_cast<int>(sum_lengths(a.objLen, a.nObjs));
  rows->nFuncs = a.nCons;
  rows->nCap = a.nCons + 1;
  rows->nCodeUsed = rows->nAdded = 0;
  rows->nCodeCap = static_cast<int>(sum_lengths(a.conLen, a.nCons));
  NlpVarData *vars = il->pVars;
  vars->nCount = vars->nCap = a.nVars;
  vars->nIntCount = vars->nAdded = 0;
  il->pNumbers->nCount = a.nNumbers;
  il->pNumbers->nCap = std::max(a.nNumbers, 1);
  il->pNumbers->nAdded = 0;

  int rc = inl_set_builtin_constants(m);
  if (rc) return rc;
  int linearz = 0, relax = 0, loadType = 0;
  rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, &linearz);
  rc = rc ? rc : KXgetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, &relax);
  if (rc) return rc;

  if (alloc_load_arrays(il)) return KXERR_NOT_ENOUGH_MEMORY;
  // Per-function lists that an earlier linearisation left in the model.
  if (m->paiLnzObjList && obj->panMark)
    for (int i = 0; i < std::min(obj->nFuncs, m->nLnzObjCap); ++i) obj->panMark[i] = m->paiLnzObjList[i];
  if (m->paiLnzRowList && rows->panMark)
    for (int i = 0; i < std::min(rows->nFuncs, m->nLnzRowCap); ++i) rows->panMark[i] = m->paiLnzRowList[i];
  // The marks have been copied into the blocks by now, so the lists are released and their counts
  // cleared; this load uses them up. The copies above stop at the shorter of the list and the
  // function count.
  mem_free(&m->paiLnzObjList);
  mem_free(&m->paiLnzRowList);
  m->nLnzObjCount = m->nLnzObjCap = m->nLnzRowCount = m->nLnzRowCap = 0;

  // The begins and lengths are needed by the check; they are the caller's.
  int cls = 0;
  // The class found here decides whether the code is kept, so the check comes before
  // alloc_function_arrays. The blocks have no begins of their own at this point, which is why the
  // caller's are passed.
  rc = inl_validate_functions(m, a.code, a.objBeg, a.objLen, a.conBeg, a.conLen, 0, &cls);
  if (rc) return rc;

  rc = KXgetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, &loadType);
  if (rc) return rc;
  // The code is read in place only if the load type, the relaxation setting and the class are all
  // 0. One nonzero value is enough for a copy.
  st->keep = loadType != 0 || relax != 0 || cls != 0;
  // A stochastic model (class 2) needs its code kept but goes through the linearisation as class
  // 0. The reset must therefore follow the line that sets keep.
  if (cls == 2) cls = 0;

  if (alloc_function_arrays(il, st->keep)) return KXERR_NOT_ENOUGH_MEMORY;
  if (inl_grow_var_occurrence_table(il->pOccurrences, 0, 0)) return KXERR_NOT_ENOUGH_MEMORY;

  // Room for every operator code the evaluator can note.
  if (!m->paiOpCodes) {
    if (mem_calloc_ints(&m->paiOpCodes, EV_OPCODE_ROOM, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
    m->nOpCodeCount = 0;
    st->opList = true;
  } else if (m->nOpCodeCap < EV_OPCODE_ROOM) {
    if (mem_realloc_ints(&m->paiOpCodes, EV_OPCODE_ROOM, MEM_HERE)) {
      m->nOpCodeCount = m->nOpCodeCap = 0;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  m->nOpCodeCap = EV_OPCODE_ROOM;
  m->nOpCodeCount = std::min(m->nOpCodeCount, EV_OPCODE_ROOM);

  rc = set_vars(m, a);
  if (rc) return rc;
  // numbers may be null when there are none, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (a.nNumbers > 0)
    std::memcpy(il->pNumbers->padValues, a.numbers, sizeof(double) * static_cast<size_t>(a.nNumbers));
  if (m->nStringListState == -1) {
    rc = KXbuildStringData(m);
    if (rc) return rc;
  }

  // One operand stack and one word buffer serve every function of the load.
  LinOperandStack stack{};
  LinWordBuffer scratch{};
  if (st->keep && (lin_stack_create(&stack, 100) || lin_buffer_create(&scratch, 100))) {
    lin_stack_free(&stack);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  rc = install_code(m, st->keep, a, &stack, &scratch);
  lin_stack_free(&stack);
  lin_buffer_free(&scratch);
  if (rc) return rc;
  if (st->keep) {
    blank_markers(obj);
    blank_markers(rows);
  }
  m->nInstructLoaded = 1;
  // Clears the failing function: -2 is neither the objective (-1) nor a row (0 and up).
  il->nFailingFunc = -2;

  rc = inl_linearise_and_relax(m, cls, linearz, relax, false);
  if (rc) return rc;
  if (st->keep && mem_calloc_doubles(&vars->padWork, std::max(vars->nCount, 1), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;

  const char sense = obj->nFuncs > 0 ? obj->pachType[0] : ' ';
  if (sense != 'L' && sense != 'G') return KXERR_INVALID_OBJECTIVE_SENSE;
  int quadCheck = 0;
  rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_QUADCHK, &quadCheck);
  if (rc) return rc;
  if (quadCheck) {
    il->nQuadForm = 1;
    // The marker is one past the last variable index: with 5 variables, numbered 0 to 4, it is 5
    // and cannot be mistaken for one of them. It is set after the linearisation, which can add
    // variables and so move it.
    il->nLinearMarker = vars->nCount;
  }

  if (inl_alloc_lp_part_work(il, vars->nCount)) return KXERR_NOT_ENOUGH_MEMORY;
  rc = inl_analyse_functions(m);
  rc = rc ? rc : inl_load_model_form(m, InlLoadKind{false});
  if (rc) return rc;
  return inl_finish_load(m, a.start != nullptr, &st->callbacks);
}

// Wraps load_steps with what must happen on either outcome. Before it come the argument check, the
// snapshot of the statistics and the new record; after a failure the load is undone and the
// snapshot put back, and after a success the fate of borrowed code is settled and the state flags
// are set.
int load_nlp_code(const LoadArgs &a) {
  int rc = check_args(a);
  if (rc) return rc;
  KXmodel m = a.model;
  const Stats before(m);
  if (inl_create_nlp_record(m)) return KXERR_NOT_ENOUGH_MEMORY;
  InstructionList *il = m->pInstructList;
  il->tsLoadStart = tim_clock_now();
  // Only a load at depth 0 resets the statistics and polls the callback at the start; a nested one
  // leaves the outer figures standing.
  if (m->nDeriveDepth == 0) {
    m->dGenPercent = 0.0;
    m->nGenNonzTotal = m->nGenNonzNl = m->nNLPCons = m->nNLPVars = 0;
    if (inl_poll(m, KX_LOC_INSTR_LOAD_BEGIN, 1)) return KXERR_USER_INTERRUPT;
  }
  m->nInstructLoading = 1;
  LoadState st;
  rc = load_steps(a, &st);
  if (rc) {
    // EV_DOMAIN_FAULT is the evaluator's own code, so it is translated before the tests below and
    // before it can reach the caller.
    if (rc == EV_DOMAIN_FAULT) rc = KXERR_NUMERICAL_INSTABILITY;
    // The number has to be read before the undo, which releases the record that holds it.
    const int failing = m->pInstructList ? m->pInstructList->nFailingFunc : -2;
    inl_undo_load(m, st.callbacks, st.opList);
    before.restore(m);
    // Faults of the arguments, a stop and the load's own memory leave the load state.
    const bool keepState = rc == KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS ||
                           rc == KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE || rc == KXERR_USER_INTERRUPT ||
                           rc == KXERR_NOT_ENOUGH_MEMORY;
    m->nLoadState = keepState ? before.loadState : KX_STATUS_UNLOADED;
    // The same faults for which install_code notes a function, with the domain fault under its
    // translated code.
    if (rc == KXERR_NUMERICAL_INSTABILITY || rc == KXERR_ILLEGAL_STRING_OPERATION ||
        rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR)
      inl_report_failing_function(m, failing);
    m->nInstructLoading = 0;
    return rc;
  }
  // The code stays in the record, is copied out of the caller's array, or (for a linear
  // model that linearisation did not grow) is dropped.
  InstructionList *done = m->pInstructList;
  // Borrowed code must not outlive this call, since the caller may free or reuse the array
  // afterwards. From here the blocks either own a copy or hold no code at all.
  if (!st.keep) {
    int linearity = 0;
    (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_LINEARITY, &linearity);
    // Dropping the code needs a linear model and no rows or variables added by the linearisation.
    // nInstructLoaded then goes back to 0, because no instruction lists are held any more.
    if (linearity == 1 && m->nLnzRowsAdded == 0 && m->nLnzVarsAdded == 0) {
      drop_code(done->pObjectives);
      drop_code(done->pRows);
      m->nInstructLoaded = 0;
    } else if (take_own_code(done->pObjectives) || take_own_code(done->pRows)) {
      inl_undo_load(m, st.callbacks, st.opList);
      before.restore(m);
      m->nInstructLoading = 0;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  m->nInstructAnalysed = 1;
  m->nLoadState = KX_STATUS_LOADED;
  // The list was given room for EV_OPCODE_ROOM codes at the start, so it is trimmed only now that
  // the load has noted its codes.
  inl_close_opcode_list(m);
  VarOccurrenceTable *occ = done->pOccurrences;
  if (occ && occ->paEntries && occ->nCount > 1)
    std::qsort(occ->paEntries, static_cast<size_t>(occ->nCount), sizeof(VarOccurrence),
               inl_cmp_var_occurrence);
  m->nInstructLoading = 0;
  return 0;
}

}  // namespace

static int load_nlp_code_call(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                              const int *panObjSense, const char *pszConType, const char *pszVarType,
                              const int *panInstruct, int nInstruct, const int *paiVars,
                              const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                              const int *panObjLen, const int *paiConBeg, const int *panConLen,
                              const double *padLB, const double *padUB) {
  const LoadArgs a{pModel,    nCons,     nObjs,     nVars,     nNumbers,   panObjSense, pszConType,
                   pszVarType, panInstruct, nInstruct, paiVars, padNumVal, padVarVal,   paiObjBeg,
                   panObjLen, paiConBeg, panConLen, padLB,     padUB};
  try {
    // A std::bad_alloc thrown anywhere in the load becomes an ordinary return code here.
    // nInstructLoading is cleared as well, since the exception skipped the exits of load_nlp_code
    // that do so.
    return load_nlp_code(a);
  } catch (const std::bad_alloc &) {
    if (pModel) {
      inl_undo_load(pModel, 0, false);
      pModel->nInstructLoading = 0;
    }
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadNLPCode(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                        const int *panObjSense, const char *pszConType, const char *pszVarType,
                        const int *panInstruct, int nInstruct, const int *paiVars,
                        const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                        const int *panObjLen, const int *paiConBeg, const int *panConLen,
                        const double *padLB, const double *padUB) {
  return run_model_change(pModel, [&] {
    return load_nlp_code_call(pModel, nCons, nObjs, nVars, nNumbers, panObjSense, pszConType,
                              pszVarType, panInstruct, nInstruct, paiVars, padNumVal, padVarVal,
                              paiObjBeg, panObjLen, paiConBeg, panConLen, padLB, padUB);
  });
}

static int load_instruct(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                         const int *panObjSense, const char *pszConType, const char *pszVarType,
                         const int *panInstruct, int nInstruct, const int *paiVars,
                         const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                         const int *panObjLen, const int *paiConBeg, const int *panConLen,
                         const double *padLB, const double *padUB) {
  return KXloadNLPCode(pModel, nCons, nObjs, nVars, nNumbers, panObjSense, pszConType, pszVarType,
                       panInstruct, nInstruct, paiVars, padNumVal, padVarVal, paiObjBeg, panObjLen,
                       paiConBeg, panConLen, padLB, padUB);
}

// Takes the same arguments as KXloadNLPCode and gives the same result, since load_instruct passes
// them straight on. That path enters run_model_change a second time inside the first, so the guard
// has to allow nesting on one model.
KXAPI int KXloadInstruct(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                         const int *panObjSense, const char *pszConType, const char *pszVarType,
                         const int *panInstruct, int nInstruct, const int *paiVars,
                         const double *padNumVal, const double *padVarVal,
                         const int *paiObjBeg, const int *panObjLen, const int *paiConBeg,
                         const int *panConLen, const double *padLB, const double *padUB) {
  return run_model_change(pModel, [&] {
    return load_instruct(pModel, nCons, nObjs, nVars, nNumbers, panObjSense, pszConType, pszVarType,
                         panInstruct, nInstruct, paiVars, padNumVal, padVarVal, paiObjBeg,
                         panObjLen, paiConBeg, panConLen, padLB, padUB);
  });
}
