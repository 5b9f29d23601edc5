// KXaddInstruct: variables, numbers, an objective term, terms of existing rows and new
// rows, all in the instruction-list format, appended to a loaded model.  A model in
// linear form is rewritten as instruction lists first; the merged lists are analysed
// and the model's linear, quadratic and nonlinear form rebuilt from them.
//
// Every argument is checked, and every appended function is checked and analysed as it
// will stand after the merge, before the model's loaded form is released: a refused
// call leaves the model, its data and its instruction lists as they were.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/queries.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/rewrite.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Follows EP_USRCOD at the start of every appended piece. append_piece, merge_row_extensions and
// merge must write the same pair, so that the words checked beforehand equal the words stored.
constexpr int kAppendMarker = 49152;

// The arguments of one KXaddInstruct call. The pointers are the caller's arrays, neither copied
// nor owned. The record is filled by position in add_instruct_call, so the order of the fields
// must match the initialiser there.
struct AddArgs {
  KXmodel model;
  int nCons, nObjs, nVars, nNumbers;
  const int *objSense;
  const char *conType, *varType;
  const int *code;
  int nCode;
  const int *conRows;
  const double *numbers, *start;
  const int *objBeg, *objLen, *conBeg, *conLen;
  const double *lower, *upper;

  // Without conRows every entry is a new row; with it, -1 means a new row and any other value
  // names the existing row to extend.
  bool is_new_row(int k) const { return !conRows || conRows[k] < 0; }
};

bool valid_row_type(char t) { return t == 'E' || t == 'L' || t == 'G' || t == 'N'; }
bool valid_col_type(char t) { return t == 'C' || t == 'I' || t == 'B'; }

// The sum is taken in long long, so a large beg cannot wrap past the test. With 10 words, beg 8
// and len 3 is refused because 11 > 10.
bool range_fits(int beg, int len, int nCode) {
  return beg >= 0 && len >= 0 && static_cast<long long>(beg) + len <= nCode;
}

// Every check of the arguments, before anything changes.  -1: nothing to do.
int check_args(const AddArgs &a) {
  KXmodel m = a.model;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nVars < 1 || m->nCons < 1) return KXERR_MODEL_DATA_NOT_LOADED;
  if (m->nCones > 0) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  // Tested before the pointers, so a call that adds nothing succeeds whatever arrays it passes.
  if (a.nObjs < 1 && a.nCons < 1 && a.nVars < 1 && a.nCode < 1) return -1;
  if (a.nObjs < 0 || a.nObjs > 1 || a.nCons < 0 || a.nVars < 0 || a.nNumbers < 0)
    return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  if (a.nNumbers > 0 && !a.numbers) return KXERR_ILLEGAL_NULL_POINTER;
  if (a.nObjs > 0 && (!a.objBeg || !a.objLen)) return KXERR_ILLEGAL_NULL_POINTER;
  if (a.nObjs > 0 && a.objSense && a.objSense[0] != KX_MIN && a.objSense[0] != KX_MAX)
    return KXERR_INVALID_OBJECTIVE_SENSE;
  if (a.nCons > 0 && (!a.conBeg || !a.conLen)) return KXERR_ILLEGAL_NULL_POINTER;
  // Row types are required only if at least one entry makes a new row; an extension keeps the
  // row's type when none is given.
  bool newRows = false;
  for (int k = 0; k < a.nCons; ++k) {
    if (a.conRows && (a.conRows[k] < -1 || a.conRows[k] >= m->nCons))
      return KXERR_INDEX_OUT_OF_RANGE;
    newRows = newRows || a.is_new_row(k);
  }
  if (newRows && !a.conType) return KXERR_ILLEGAL_NULL_POINTER;
  if ((a.nObjs > 0 || a.nCons > 0) && !a.code) return KXERR_ILLEGAL_NULL_POINTER;
  // The lengths together must fit in the code, even if ranges overlap: 4 + 5 + 6 words need nCode
  // of at least 15. Negative lengths are caught by the range tests that follow.
  long long words = a.nObjs > 0 ? a.objLen[0] : 0;
  for (int k = 0; k < a.nCons; ++k) words += a.conLen[k];
  if (words > a.nCode) return KXERR_INSTRUCTION_LIST_TOO_SHORT;
  if (a.nObjs > 0 && !range_fits(a.objBeg[0], a.objLen[0], a.nCode))
    return KXERR_INSTRUCTION_LIST_TOO_SHORT;
  for (int k = 0; k < a.nCons; ++k)
    if (!range_fits(a.conBeg[k], a.conLen[k], a.nCode)) return KXERR_INSTRUCTION_LIST_TOO_SHORT;
  // Types that the rebuilt linear form would refuse.
  if (a.conType)
    for (int k = 0; k < a.nCons; ++k)
      if (!valid_row_type(a.conType[k])) return KXERR_INVALID_CONSTRAINT_TYPE;
  // A null varType is allowed; the new variables are then continuous ('C').
  if (a.varType)
    for (int k = 0; k < a.nVars; ++k)
      if (!valid_col_type(a.varType[k])) return KXERR_INVALID_VARIABLE_TYPE;
  return 0;
}

// Appends one marked piece to out. The range must have passed range_fits, as nothing is checked
// here.
void append_piece(std::vector<int> &out, const AddArgs &a, int beg, int len) {
  out.push_back(EP_USRCOD);
  out.push_back(kAppendMarker);
  out.insert(out.end(), a.code + beg, a.code + beg + len);
}

// The words of an existing function of block b with every extension given for it.
std::vector<int> extended(const CodeBlock *b, int f, const AddArgs &a, bool objective) {
  // The code is postfix, so a piece followed by EP_PLUS adds its value to what stands before it:
  // words A with pieces B and C become A, mark B, plus, mark C, plus. The order matches
  // merge_row_extensions, and the block itself is only read.
  std::vector<int> w(b->paiCode + b->paiBegin[f], b->paiCode + b->paiEnd[f]);
  if (objective) {
    append_piece(w, a, a.objBeg[0], a.objLen[0]);
    w.push_back(EP_PLUS);
    return w;
  }
  for (int k = 0; k < a.nCons; ++k) {
    if (a.is_new_row(k) || a.conRows[k] != f) continue;
    append_piece(w, a, a.conBeg[k], a.conLen[k]);
    w.push_back(EP_PLUS);
  }
  return w;
}

// Checks one function as it will stand and runs the symbolic pass over it; the words
// are placed behind the row block's code for the pass and taken away again.
int check_piece(KXmodel m, std::vector<int> &w, int offset, InlCheckStack *st) {
  // The words in w are the caller's own copy, handed to the check as both of its word arguments,
  // so nothing done to them reaches the user's code.
  InstructionList *il = m->pInstructList;
  const int nWords = static_cast<int>(w.size());
  if (nWords == 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  int cls = 0;
  int rc = inl_check_function(w.data(), w.data(), 0, nWords, il->pVars->nCount,
                              il->pNumbers->nCount, st, offset, &cls);
  if (rc) return rc;
  CodeBlock *rows = il->pRows;
  // Remembered so that the trial words can be cut off again, whether or not the pass succeeds;
  // otherwise the next function would be stored behind them.
  const int used = rows->nCodeUsed;
  rc = lin_copy_code_range(w.data(), rows, 0, nWords);
  if (!rc) {
    // Set 1 with index -1 runs the interpreter over a stretch of the row block's code instead of a
    // numbered row, as the function need not exist yet.
    rc = KXexecuteInstruct(m, EV_MODE_SYMBOLIC, 1, -1, 0, used, used + nWords,
                           il->pVars->padStart, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    // The pass leaves its result's lists at level 0. They go back to the node pool here, or each
    // checked function would use up nodes. The capacity test covers a pass that ended before the
    // stack was allocated.
    if (il->evVarListHead.nCap > 0) {
      ev_free_node_list(il->evVarListHead.pData[0], &il->nFreeHead, il->evNodeNext.pData);
      il->evVarListHead.pData[0] = -1;
    }
    ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
  }
  rows->nCodeUsed = used;
  return rc;
}

// Every appended function checked before the release; *failing receives the function
// that failed (-1 the objective).
int precheck(KXmodel m, const AddArgs &a, int offset, int *failing) {
  // Functions are checked in the order objective, then the entries of the call, stopping at the
  // first failure. Nothing is merged here: each function is assembled in a vector of its own.
  InstructionList *il = m->pInstructList;
  InlCheckStack st{};
  if (inl_alloc_check_stack(&st, 100)) return KXERR_NOT_ENOUGH_MEMORY;
  int rc = 0;
  if (a.nObjs > 0) {
    std::vector<int> w = extended(il->pObjectives, 0, a, true);
    rc = check_piece(m, w, offset, &st);
    if (rc) *failing = -1;
  }
  // An existing row is checked once, with all its extensions together. With 5 rows and conRows {2,
  // -1, 2, -1}, row 2 is checked at k = 0 and skipped at k = 2, while the new rows get the numbers
  // 5 and 6.
  std::vector<char> done(static_cast<size_t>(il->pRows->nFuncs), 0);
  int newRow = il->pRows->nFuncs;
  for (int k = 0; !rc && k < a.nCons; ++k) {
    std::vector<int> w;
    int f = 0;
    if (a.is_new_row(k)) {
      // New rows are numbered behind the existing ones in call order, the order in which merge
      // adds them, so a reported number fits the merged model.
      f = newRow++;
      append_piece(w, a, a.conBeg[k], a.conLen[k]);
    } else {
      f = a.conRows[k];
      if (done[f]) continue;
      done[f] = 1;
      w = extended(il->pRows, f, a, false);
    }
    rc = check_piece(m, w, offset, &st);
    if (rc) *failing = f;
  }
  inl_free_check_stack(&st);
  return rc;
}

// Rewrites the row block with the extensions of existing rows behind their code: one new
// array, every word moved once.
int merge_row_extensions(InstructionList *il, const AddArgs &a) {
  CodeBlock *rows = il->pRows;
  long long total = 0;
  std::vector<long long> room(static_cast<size_t>(rows->nFuncs), 0);
  for (int k = 0; k < a.nCons; ++k)
    if (!a.is_new_row(k)) {
      // Each extension costs its own words plus three: EP_USRCOD, the marker and EP_PLUS. A row of
      // 7 words with a 4-word extension grows to 14.
      room[a.conRows[k]] += a.conLen[k] + 3;
      total += a.conLen[k] + 3;
    }
  // Only new rows, or none: the block stays as it is and merge appends to it.
  if (total == 0) return 0;
  long long words = total;
  for (int i = 0; i < rows->nFuncs; ++i) words += rows->paiEnd[i] - rows->paiBegin[i];
  // Keeps the total, with the 4 spare words, within an int.
  if (words > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  int *code = nullptr;
  // Allocated before any begin or end changes, so a failure here leaves the block consistent.
  if (mem_malloc_ints(&code, static_cast<mem_count_t>(words) + 4, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  int at = 0;
  for (int i = 0; i < rows->nFuncs; ++i) {
    // Begin and length are read before paiBegin is overwritten; they still refer to the old array.
    const int beg = rows->paiBegin[i], len = rows->paiEnd[i] - beg;
    if (len > 0) std::memcpy(code + at, rows->paiCode + beg, sizeof(int) * len);
    rows->paiBegin[i] = at;
    at += len;
    // The room test spares rows without extensions the scan over the arguments.
    for (int k = 0; k < a.nCons && room[i] > 0; ++k) {
      if (a.is_new_row(k) || a.conRows[k] != i) continue;
      code[at++] = EP_USRCOD;
      code[at++] = kAppendMarker;
      if (a.conLen[k] > 0) std::memcpy(code + at, a.code + a.conBeg[k], sizeof(int) * a.conLen[k]);
      at += a.conLen[k];
      code[at++] = EP_PLUS;
      // With several extensions of one row, the type given last wins.
      if (a.conType) rows->pachType[i] = a.conType[k];
    }
    rows->paiEnd[i] = at;
    rows->panLength[i] = at - rows->paiBegin[i];
  }
  // Borrowed code belongs to someone else and is only let go of; the block owns the new array from
  // here on.
  if (rows->nCodeBorrowed)
    rows->paiCode = nullptr;
  else
    mem_free(&rows->paiCode);
  rows->nCodeBorrowed = 0;
  rows->paiCode = code;
  rows->nCodeUsed = at;
  rows->nCodeCap = static_cast<int>(words) + 4;
  // The entry behind the last row marks where the next one starts.
  rows->paiBegin[rows->nFuncs] = at;
  return 0;
}

// Writes the additions into the lists for good: the objective, then extensions of existing rows,
// then new rows. Extensions go first because they rewrite the whole row block. A failure may leave
// the lists half merged, so the caller has to undo the load.
int merge(KXmodel m, const AddArgs &a) {
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  if (a.nObjs > 0) {
    // The copy must be complete before nCodeUsed is reset, because the new words are written over
    // the old ones.
    std::vector<int> w = extended(obj, 0, a, true);
    // The objective's code is rebuilt as its single function.
    obj->nCodeUsed = 0;
    obj->paiBegin[0] = 0;
    int rc = lin_copy_code_range(w.data(), obj, 0, static_cast<int>(w.size()));
    if (rc) return rc;
    obj->paiEnd[0] = obj->nCodeUsed;
    obj->panLength[0] = obj->nCodeUsed;
    // The begins behind function 0 move to the new end, where the next word would go.
    for (int i = 1; i <= obj->nFuncs && i <= obj->nCap; ++i) obj->paiBegin[i] = obj->nCodeUsed;
    // 'G' marks maximisation. Without objSense the sense stays as loaded.
    if (a.objSense) obj->pachType[0] = a.objSense[0] == KX_MAX ? 'G' : 'L';
  }
  int rc = merge_row_extensions(il, a);
  if (rc) return rc;
  rows->paiBegin[rows->nFuncs] = rows->nCodeUsed;
  for (int k = 0; k < a.nCons; ++k) {
    if (!a.is_new_row(k)) continue;
    // Any failure skips the remaining steps, and lin_add_function turns the emitted words into a
    // row only when they are complete. conType cannot be null here, as check_args demands it for
    // new rows.
    rc = lin_emit_word(rows, EP_USRCOD);
    rc = rc ? rc : lin_emit_word(rows, kAppendMarker);
    rc = rc ? rc : lin_copy_code_range(a.code, rows, a.conBeg[k], a.conBeg[k] + a.conLen[k]);
    rc = rc ? rc : lin_add_function(rows, a.conType[k]);
    if (rc) return rc;
  }
  return 0;
}

// Every function of both blocks once more through the function loading (copied or
// rewritten as the parameters ask), then the words left behind compacted away.
int store_functions(KXmodel m) {
  InstructionList *il = m->pInstructList;
  LinOperandStack stack{};
  LinWordBuffer scratch{};
  if (lin_stack_create(&stack, 100) || lin_buffer_create(&scratch, 100)) {
    lin_stack_free(&stack);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int rc = 0;
  for (int set = 0; set < 2 && !rc; ++set) {
    CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
    for (int i = 0; i < b->nFuncs && !rc; ++i) {
      // A copy, since the function loading writes to the same block and may move the array that
      // these words come from.
      const std::vector<int> w(b->paiCode + b->paiBegin[i], b->paiCode + b->paiEnd[i]);
      rc = lin_linearize_function(m, i, set, w.data(), 0, static_cast<int>(w.size()), &stack,
                                  &scratch);
      // These codes point to a particular function, so its number is kept for the report: -1 for
      // the objective, otherwise the row.
      if (rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR || rc == KXERR_ILLEGAL_STRING_OPERATION ||
          rc == 11)
        il->nFailingFunc = set == 0 ? -1 : i;
    }
    if (!rc) b->paiBegin[b->nFuncs] = b->nCodeUsed;
  }
  lin_stack_free(&stack);
  lin_buffer_free(&scratch);
  // Compaction runs only when every function was stored; until then old and new words stand in the
  // block together.
  return rc ? rc : lin_compact_code_blocks(m, 0);
}

// The rebuild after the release: merged lists checked in place, compacted, passed
// through the function loading, analysed and loaded as the model's form.
int rebuild(KXmodel m, const AddArgs &a, int offset, int *callbacks) {
  // Runs after the old form is gone, so an error returned here costs the model its loaded state.
  // Each step needs the one before: merged lists are validated, compacted and stored before they
  // are analysed.
  InstructionList *il = m->pInstructList;
  int rc = merge(m, a);
  if (rc) return rc;
  m->nInstructLoaded = 1;
  // -2 stands for no particular function; a later step may replace it by -1 or a row number.
  il->nFailingFunc = -2;
  int linearz = 0, relax = 0;
  rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, &linearz);
  rc = rc ? rc : KXgetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, &relax);
  if (rc) return rc;
  int cls = 0;
  rc = inl_validate_functions(m, nullptr, nullptr, nullptr, nullptr, nullptr, offset, &cls);
  if (rc) return rc;
  if (cls == 2) cls = 0;
  rc = lin_compact_code_blocks(m, 0);
  rc = rc ? rc : store_functions(m);
  if (rc) return rc;
  // The list must exist before the analysis, because ev_note_opcode records nothing while the
  // pointer is null.
  if (mem_calloc_ints(&m->paiOpCodes, EV_OPCODE_ROOM, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  m->nOpCodeCount = 0;
  m->nOpCodeCap = EV_OPCODE_ROOM;
  rc = inl_linearise_and_relax(m, cls, linearz, relax, true);
  if (rc) return rc;
  const char sense = il->pObjectives->nFuncs > 0 ? il->pObjectives->pachType[0] : ' ';
  if (sense != 'L' && sense != 'G') return KXERR_INVALID_OBJECTIVE_SENSE;
  return inl_derive_model_form(m, true, a.start != nullptr, callbacks);
}

// Works in two phases. Up to inl_release_model_form every failure goes through refuse, which puts
// the record back as it was; after it the old form no longer exists, and a failure unloads the
// model.
int add_instruct(const AddArgs &a) {
  int rc = check_args(a);
  if (rc == -1) return 0;
  if (rc) return rc;
  KXmodel m = a.model;
  // Remembers that the lists were made only for this call, so that a refusal can drop them again.
  const bool converted = !m->nInstructLoaded || !m->pInstructList;
  if (converted) {
    rc = KXloadData2Inst(m);
    if (rc) {
      inl_drop_record(m);
      m->nInstructLoaded = 0;
      return rc;
    }
  }
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  NumberTable *nums = il->pNumbers;
  // Appending only adds entries at the end, so resetting these counts is enough to take them back;
  // capacity gained meanwhile may stay.
  const int varsBefore = vars->nCount, intsBefore = vars->nIntCount, addedBefore = vars->nAdded;
  const int numsBefore = nums->nCount, numsAddedBefore = nums->nAdded;
  // The single way out before the release: restores the counts, drops a converted record, clears
  // the loading flag and translates the interpreter's domain fault into an error code of the
  // library. Errors tied to a function are also reported, with failing as -1 for the objective or
  // the row number.
  auto refuse = [&](int code, int failing) {
    vars->nCount = varsBefore;
    vars->nIntCount = intsBefore;
    vars->nAdded = addedBefore;
    nums->nCount = numsBefore;
    nums->nAdded = numsAddedBefore;
    if (converted) {
      inl_drop_record(m);
      m->nInstructLoaded = 0;
    }
    m->nInstructLoading = 0;
    if (code == EV_DOMAIN_FAULT) code = KXERR_NUMERICAL_INSTABILITY;
    if (code == KXERR_NUMERICAL_INSTABILITY || code == KXERR_ILLEGAL_STRING_OPERATION ||
        code == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR)
      inl_report_failing_function(m, failing);
    return code;
  };

  il->tsLoadStart = tim_clock_now();
  m->dGenPercent = 0.0;
  m->nGenNonzTotal = m->nGenNonzNl = 0;
  if (inl_poll(m, KX_LOC_INSTR_LOAD_BEGIN, 1)) return refuse(KXERR_USER_INTERRUPT, -2);
  m->nInstructLoading = 1;

  // Variables and numbers go to the record first: the checks below read them.
  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  // A missing array gives free bounds, from minus to plus infinity, and type 'C'. The index j
  // comes from the record, as new variables follow those already there.
  for (int k = 0; k < a.nVars; ++k) {
    int j = 0;
    const double lo = a.lower ? a.lower[k] : -inf, up = a.upper ? a.upper[k] : inf;
    if (lin_add_variable(vars, lo, up, a.varType ? a.varType[k] : 'C', &j))
      return refuse(KXERR_NOT_ENOUGH_MEMORY, -2);
    if (a.start) vars->padStart[j] = a.start[k];
  }
  for (int k = 0; k < a.nNumbers; ++k)
    if (lin_add_number(nums, a.numbers[k], nullptr)) return refuse(KXERR_NOT_ENOUGH_MEMORY, -2);
  // Index of the first appended number, or 0 when the call brings none: with 40 numbers loaded and
  // 3 added it is 40. The check beforehand and the validation in rebuild must get the same value.
  const int offset = a.nNumbers > 0 ? numsBefore : 0;
  if (m->nStringListState == -1) inl_number_strings(m);

  int failing = -2;
  // Running out of memory in the vectors is turned into a code here, so that refuse still restores
  // the record.
  try {
    rc = precheck(m, a, offset, &failing);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) return refuse(rc, failing);

  // From here on the model's linear form is rebuilt from the lists.
  const int nConsOld = m->nCons, nVarsOld = m->nVars;
  // The point of no return. The old sizes were read just above, because the rebuild sets new ones
  // and inl_extend_model_arrays needs both.
  inl_release_model_form(m);
  m->nInstructLoading = 1;
  int callbacks = 0;
  try {
    rc = rebuild(m, a, offset, &callbacks);
    if (!rc) rc = inl_extend_model_arrays(m, nConsOld, nVarsOld);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    if (rc == EV_DOMAIN_FAULT) rc = KXERR_NUMERICAL_INSTABILITY;
    // Read before inl_undo_load, which may take the instruction list and its failing function with
    // it.
    failing = m->pInstructList ? m->pInstructList->nFailingFunc : -2;
    inl_undo_load(m, callbacks, true);
    // Unlike a refused call, a failed rebuild leaves no model to solve; the data has to be loaded
    // again.
    m->nLoadState = KX_STATUS_UNLOADED;
    if (rc == KXERR_NUMERICAL_INSTABILITY || rc == KXERR_ILLEGAL_STRING_OPERATION ||
        rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR)
      inl_report_failing_function(m, failing);
    m->nInstructLoading = 0;
    return rc;
  }
  m->nLoadState = KX_STATUS_LOADED;
  m->nInstructAnalysed = 1;
  inl_close_opcode_list(m);
  m->nInstructLoading = 0;
  return 0;
}

}  // namespace

// Last barrier for memory exceptions raised outside the inner handlers, so that none crosses the C
// interface. The loading flag is cleared, or the model would look as if a load were still running.
static int add_instruct_call(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                             const int *panObjSense, const char *pszConType, const char *pszVarType,
                             const int *panInstruct, int nInstruct, const int *paiConRows,
                             const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                             const int *panObjLen, const int *paiConBeg, const int *panConLen,
                             const double *padLB, const double *padUB) {
  const AddArgs a{pModel,      nCons,     nObjs,      nVars,     nNumbers,  panObjSense,
                  pszConType,  pszVarType, panInstruct, nInstruct, paiConRows, padNumVal,
                  padVarVal,   paiObjBeg, panObjLen,  paiConBeg, panConLen, padLB,
                  padUB};
  try {
    return add_instruct(a);
  } catch (const std::bad_alloc &) {
    if (pModel) pModel->nInstructLoading = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// Adds at most one objective term, and rows that are either new or extensions of existing ones, as
// paiConRows tells. A new objective piece is added to the loaded objective, not put in its place.
// The arrays are only read during the call and stay the caller's.
KXAPI int KXaddInstruct(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                        const int *panObjSense, const char *pszConType, const char *pszVarType,
                        const int *panInstruct, int nInstruct, const int *paiConRows,
                        const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                        const int *panObjLen, const int *paiConBeg, const int *panConLen,
                        const double *padLB, const double *padUB) {
  return run_model_change(pModel, [&] {
    return add_instruct_call(pModel, nCons, nObjs, nVars, nNumbers, panObjSense, pszConType,
                             pszVarType, panInstruct, nInstruct, paiConRows, padNumVal, padVarVal,
                             paiObjBeg, panObjLen, paiConBeg, panConLen, padLB, padUB);
  });
}
