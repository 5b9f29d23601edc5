// Row-wise loading of a linear model given as instruction lists: the size and the
// variables first, then numbers, the objective and the rows one function at a time, in
// any order, and a final build.  Each function is checked and analysed when it is
// handed over; only its linear part and its constant are kept, and the caller's code is
// referenced for the duration of that call only.  A function with a nonlinear part is
// refused, so the result is always a linear (or mixed-integer linear) model.
#include <algorithm>
#include <cstring>
#include <new>

#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Evaluator stacks, per-function arrays of both blocks (no code arrays), variables and
// numbers.
int alloc_records(InstructionList *il) {
  // Every step runs only while rc is still 0, so the first failure skips the rest. The capacities
  // and counts in the blocks, the variables and the number table must be set before this call,
  // because the arrays are sized from them; setup fills them in first.
  int rc = inl_alloc_eval_stacks(il);
  for (CodeBlock *b : {il->pObjectives, il->pRows}) {
    rc = rc ? rc : inl_alloc_function_arrays(b);
    rc = rc ? rc : inl_alloc_function_flags(b);
  }
  rc = rc ? rc : inl_alloc_var_arrays(il->pVars);
  rc = rc ? rc : mem_calloc_doubles(&il->pNumbers->padValues, il->pNumbers->nCap, MEM_HERE);
  if (rc) return KXERR_NOT_ENOUGH_MEMORY;
  return inl_grow_var_occurrence_table(il->pOccurrences, 0, 0) ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// Checks common to every call after the set-up.
int collecting(KXmodel m) {
  // The null test has to come first, since the next lines read the model. The last test is what
  // turns away add and build calls made before a successful set-up, because nInstructRowWise is
  // raised only at the end of that set-up.
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons > 0 || m->nVars > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!m->nInstructRowWise || !m->pInstructList) return KXERR_MODEL_DATA_NOT_LOADED;
  return 0;
}

// Gives up everything collected so far and takes the model out of row-wise mode. The code pointers
// may refer to the caller's array, so they are cleared before the record is dropped; otherwise the
// dropping calls could still reach memory that the record does not own.
void drop_rowwise(KXmodel m) {
  if (m->pInstructList) {
    m->pInstructList->pObjectives->paiCode = nullptr;
    m->pInstructList->pRows->paiCode = nullptr;
    inl_free_lp_part_work(m);
  }
  // The string table lives in the record: with it gone the model has no string list,
  // and strings may be loaded again.
  inl_drop_record(m);
  m->nInstructLoaded = 0;
  m->nInstructRowWise = 0;
}

// Prepares an empty model for the add calls. The refusals up to the size check change nothing;
// after that a failure can leave a half-filled record, which load_lp_inst_row_wise drops.
int setup(KXmodel m, int nCons, int nObjs, int nVars, const char *types, const int *map,
          const double *start, const double *lower, const double *upper) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons > 0 || m->nVars > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (nObjs != 1 || nCons < 1 || nVars < 1) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  // Keeps nCons + 1, the row capacity computed below, inside an int.
  if (nCons > 0x7ffffff0) return KXERR_NOT_ENOUGH_MEMORY;
  // A record left by an earlier set-up that was never built is replaced.
  if (m->pInstructList && m->nInstructRowWise) drop_rowwise(m);
  // The replacement above also asks for the row-wise mark, so a record that exists only because
  // strings were loaded beforehand is not dropped here.
  if (inl_create_nlp_record(m)) return KXERR_NOT_ENOUGH_MEMORY;
  InstructionList *il = m->pInstructList;
  il->tsLoadStart = tim_clock_now();
  // Progress figures and polls belong to the outermost model only; at a greater derive depth they
  // are left alone. A nonzero poll result means the user asked to stop.
  if (m->nDeriveDepth == 0) {
    m->dGenPercent = 0.0;
    m->nGenNonzTotal = m->nGenNonzNl = 0;
    if (inl_poll(m, KX_LOC_INSTR_LOAD_BEGIN, 1)) return KXERR_USER_INTERRUPT;
  }
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  obj->nFuncs = 0;
  obj->nCap = nObjs;
  rows->nFuncs = 0;
  // One slot more than the rows announced. add_function and build both subtract it again, so with
  // nCons = 3 the capacity is 4, the fourth row is still refused by an add call and build expects
  // exactly 3 rows.
  rows->nCap = nCons + 1;
  obj->nCodeUsed = obj->nCodeCap = rows->nCodeUsed = rows->nCodeCap = 0;
  NlpVarData *vars = il->pVars;
  vars->nCount = vars->nCap = nVars;
  vars->nIntCount = 0;
  il->pNumbers->nCount = 0;
  // Only the starting room; add_lrw_numbers doubles it when needed.
  il->pNumbers->nCap = 100;

  int rc = inl_set_builtin_constants(m);
  if (rc) return rc;
  rc = alloc_records(il);
  if (rc) return rc;

  // Missing bounds become minus and plus infinity as the environment defines it, with 1e30
  // standing in when the model has no environment. No variable gets an implied lower bound of 0.
  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  for (int j = 0; j < nVars; ++j) {
    vars->paiMap[j] = map ? map[j] : j;
    vars->padLower[j] = lower ? lower[j] : -inf;
    vars->padUpper[j] = upper ? upper[j] : inf;
    vars->padStart[j] = start ? start[j] : 0.0;
    // Equal bounds pass and fix the variable; only a lower bound above the upper one is refused.
    if (vars->padLower[j] > vars->padUpper[j]) return KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS;
    vars->pachType[j] = types ? types[j] : 'C';
    // The count of integer and binary variables decides in build whether the start values are
    // used.
    if (vars->pachType[j] == 'I' || vars->pachType[j] == 'B') ++vars->nIntCount;
  }

  m->nInstructLoaded = 0;
  // -2 means that no function has failed. A failing objective stores -1 and a failing row its
  // index, and build goes ahead only while the value is still -2.
  il->nFailingFunc = -2;
  il->nQuadForm = 0;
  il->nQuadSoFar = 0;
  il->nLinearMarker = -1;
  if (inl_alloc_lp_part_work(il, nVars)) {
    m->nLoadState = KX_STATUS_UNLOADED;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (m->pfCallback && m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_INSTR_LOAD_END, 1))
    return KXERR_USER_INTERRUPT;
  return 0;
}

// Analyses one function handed over by an add call: set 0 the objective, 1 a row.
int add_function(KXmodel m, int set, char type, int nInstruct, const int *code, int *outIndex) {
  // The function is checked, its linear part is extracted, and the reference to the caller's code
  // is cleared again before returning. Numbers that the code names must have been added earlier,
  // because their indices are checked against the current count.
  int rc = collecting(m);
  if (rc) return rc;
  if (nInstruct < 1) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  if (!code) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = m->pInstructList;
  CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  // For the objective the whole capacity of 1 is usable; for rows the spare slot is held back.
  const int slotLimit = set == 0 ? b->nCap : b->nCap - 1;
  if (b->nFuncs >= slotLimit) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  if (set == 0 && type != 'L' && type != 'G') return KXERR_INVALID_OBJECTIVE_SENSE;
  if (set == 1 && type != 'G' && type != 'E' && type != 'L' && type != 'N')
    return KXERR_INVALID_CONSTRAINT_TYPE;

  // The slot is taken before the code is checked. The refusals above come earlier, so a wrong type
  // or a missing code array costs no slot and the call can be repeated.
  const int slot = b->nFuncs++;
  b->pachType[slot] = type;
  b->paiBegin[slot] = 0;
  b->paiEnd[slot] = nInstruct;
  b->panLength[slot] = nInstruct;
  b->paiCode = const_cast<int *>(code);  // only read, and only during this call
  b->nCodeUsed = b->nCodeCap = 0;
  // Raised only while a function is being analysed. It is lowered again below, or in guarded when
  // an allocation throws on the way.
  m->nInstructLoaded = 1;

  // The function is checked before the evaluator sees it.
  InlCheckStack stack{};
  int cls = 0;
  rc = inl_alloc_check_stack(&stack, 100) ? KXERR_NOT_ENOUGH_MEMORY : 0;
  if (!rc) {
    // No rewrite array and offset 0 are passed, so the caller's code is never changed.
    rc = inl_check_function(code, nullptr, 0, nInstruct, il->pVars->nCount, il->pNumbers->nCount,
                            &stack, 0, &cls);
    // The class is 1 for a nonlinear function, 2 for a linear one with stochastic operands and 0
    // otherwise; only 1 marks the slot as nonlinear.
    b->panNonlinear[slot] = cls == 1 ? 1 : 0;
  }
  inl_free_check_stack(&stack);
  // The extraction receives only the model, the set and the slot, so the begin, end and code
  // pointer of the block must already describe this function.
  if (!rc) rc = inl_extract_lp_function(m, set, slot);
  if (!rc) {
    if (set == 0) {
      // The sign of the objective constant is turned once here, and build passes the stored value
      // on as it is. Row constants keep the sign they were extracted with.
      il->objConstants.pData[slot] = -il->objConstants.pData[slot];
      m->dGenPercent = 100.0 / static_cast<double>(il->pObjectives->nCap + il->pRows->nCap);
    } else {
      // With 3 rows the divisor is 1 + 4 = 5, so the first row sets 20 percent and the third 60.
      m->dGenPercent = 100.0 * (slot + 1.0) / static_cast<double>(il->pObjectives->nCap +
                                                                   il->pRows->nCap);
    }
  }
  b->paiCode = nullptr;
  m->nInstructLoaded = 0;
  if (rc) {
    // A function that failed keeps its slot and leaves the build refused.
    const int failing = set == 0 ? -1 : slot;
    il->nFailingFunc = failing;
    // The evaluator's own code for a domain fault is turned into a library error before the caller
    // sees it, and before the test below that decides on a report.
    if (rc == EV_DOMAIN_FAULT) rc = KXERR_NUMERICAL_INSTABILITY;
    // Only errors that lie in the function itself are reported with its index; running out of
    // memory, for example, is not.
    if (rc == KXERR_NUMERICAL_INSTABILITY || rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR ||
        rc == KXERR_ILLEGAL_STRING_OPERATION)
      inl_report_failing_function(m, failing);
    return rc;
  }
  // The count is not reset here and build tests it again, so a refused nonlinear function also
  // blocks the build. The index is handed out only for an accepted function.
  if ((set == 0 ? il->nObjNlOcc : il->nRowNlOcc) > 0) return KXERR_MODEL_NOT_LINEAR;
  if (outIndex) *outIndex = slot;
  return 0;
}

// Turns the collected linear parts into a loaded model. The order matters: the objective and
// matrix are arranged first, then the LP is loaded, and variable types and start values follow
// once the columns exist.
int build(KXmodel m) {
  int rc = collecting(m);
  if (rc) return rc;
  InstructionList *il = m->pInstructList;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  NlpVarData *vars = il->pVars;
  const int nVars = vars->nCount, nRows = rows->nFuncs;
  // Demands exactly one objective, every announced row, no nonlinear part and no failed function.
  // A missing row is therefore an error and is not filled in as an empty one.
  if (obj->nFuncs != 1 || nRows != rows->nCap - 1 || il->nQuadForm || il->nObjNlOcc > 0 ||
      il->nRowNlOcc > 0 || il->nFailingFunc != -2)
    return KXERR_MODEL_DATA_INCONSISTENT;

  inl_sort_var_occurrences(nVars, 1, il->objEntryCount.pData, il->objVarStarts.pData,
                           il->objPartVar.pData, il->objPartMark.pData, il->objPartCoef.pData,
                           il->varCursor.pData);
  for (int j = 0; j < nVars; ++j) {
    // Entries of variable j lie between its start and the start of j + 1. An empty range means
    // that the variable does not occur in the objective, and its cost becomes 0.
    const int s = il->objVarStarts.pData[j];
    il->objCosts.pData[j] = il->objVarStarts.pData[j + 1] > s ? il->objPartCoef.pData[s] : 0.0;
  }
  if (m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_INSTR_LOAD_END, 1)) return KXERR_USER_INTERRUPT;
  // From here on the row part is read as a matrix by columns: colStarts holds the column starts,
  // with the number of nonzeros at index nVars, and rowPartVar and rowPartCoef are handed to
  // KXloadLPData as its indices and values.
  rc = inl_lp_part_to_columns(nVars, nRows, il->rowEntryCount.pData, il->rowPartMark.pData,
                              il->colStarts.pData, il->rowPartVar.pData, il->rowPartCoef.pData);
  // A null pointer error is renamed because build_lrw_model reads that code as a null model and
  // skips the clean-up. Passed on unchanged, it would leave the collected data in place after a
  // failed build.
  if (rc) return rc == KXERR_ILLEGAL_NULL_POINTER ? KXERR_INTERNAL_ERROR : rc;
  if (m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_INSTR_LOAD_END, 1)) return KXERR_USER_INTERRUPT;
  for (int i = 0; i < nRows; ++i) rows->padConstant[i] = il->rowConstants.pData[i];
  const char sense = obj->pachType[0];
  if (sense != 'L' && sense != 'G') return KXERR_INVALID_OBJECTIVE_SENSE;

  // 'G' stands for maximise and 'L' for minimise, as add_lrw_objective wrote them. The null array
  // goes where column lengths would, as the columns follow each other without gaps.
  rc = KXloadLPData(m, nRows, nVars, sense == 'G' ? KX_MAX : KX_MIN, il->objConstants.pData[0],
                    il->objCosts.pData, il->rowConstants.pData, rows->pachType,
                    il->colStarts.pData[nVars], il->colStarts.pData, nullptr,
                    il->rowPartCoef.pData, il->rowPartVar.pData, vars->padLower, vars->padUpper);
  if (rc) return rc;
  // A binary variable with bounds other than 0 and 1 becomes a general integer, so bounds of 0 and
  // 5 are stored with type 'I'. The same happens when no bounds were given, because those default
  // to infinity.
  for (int j = 0; j < nVars; ++j)
    if (vars->pachType[j] == 'B' && (vars->padLower[j] != 0.0 || vars->padUpper[j] != 1.0))
      vars->pachType[j] = 'I';
  rc = KXloadVarType(m, vars->pachType);
  if (rc) return rc;
  // The start values become the model's start point once the model has its columns
  // (a start point loaded into the empty model would have no room for them).
  int startPoint = 0;
  rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_STARTPOINT, &startPoint);
  if (rc) return rc;
  // Start values are loaded only if the parameter asks for them, the set-up received some (mode 2)
  // and the model has no integer variables.
  if (startPoint != 0 && m->nInstructRowWise == 2 && vars->nIntCount == 0) {
    rc = KXloadVarStartPoint(m, vars->padStart);
    if (rc) return rc;
  }
  if (m->pfCallback && m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_INSTR_LOAD_END, 1))
    return KXERR_USER_INTERRUPT;
  return 0;
}

// Runs f and turns a failed C++ allocation into an error code, so that std::bad_alloc does not
// leave the library. Other exceptions pass through. The reference to the caller's code is cleared
// as well, because the normal clearing in add_function was skipped by the throw.
template <typename F>
int guarded(KXmodel m, F f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    if (m && m->pInstructList && m->pInstructList->pObjectives) {
      m->pInstructList->pObjectives->paiCode = nullptr;
      m->pInstructList->pRows->paiCode = nullptr;
      m->nInstructLoaded = 0;
    }
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

static int load_lp_inst_row_wise(KXmodel pModel, int nCons, int nObjs, int nVars,
                              const char *pszVarType, const int *paiVars, const double *padVarVal,
                              const double *padLB, const double *padUB) {
  return guarded(pModel, [&] {
    // Repeats the conditions under which setup refuses before touching anything. If they do not
    // hold, the error is returned and an existing model or a running collection stays as it was.
    const bool created = pModel && pModel->nCons == 0 && pModel->nVars == 0 && nObjs == 1 &&
                         nCons >= 1 && nVars >= 1;
    const int rc = setup(pModel, nCons, nObjs, nVars, pszVarType, paiVars, padVarVal, padLB, padUB);
    if (!created) return rc;
    pModel->nLoadState = KX_STATUS_UNLOADED;
    if (rc) {
      drop_rowwise(pModel);
      return rc;
    }
    // 2 records that start values were supplied, 1 that they were not. It is set last, so the add
    // calls are accepted only after a complete set-up.
    pModel->nInstructRowWise = padVarVal ? 2 : 1;
    return 0;
  });
}

KXAPI int KXloadLPInstRowWise(KXmodel pModel, int nCons, int nObjs, int nVars,
                              const char *pszVarType, const int *paiVars, const double *padVarVal,
                              const double *padLB, const double *padUB) {
  return run_model_change(pModel, [&] {
    return load_lp_inst_row_wise(pModel, nCons, nObjs, nVars, pszVarType, paiVars, padVarVal, padLB,
                                 padUB);
  });
}

// Appends numbers and reports the index of each, which is the operand that EP_PUSH_NUM expects.
// Calls may be repeated between functions, and indices simply continue.
static int add_lrw_numbers(KXmodel pModel, int nNumbers, const double *padNumVal, int *paiNumIndex) {
  int rc = collecting(pModel);
  if (rc) return rc;
  if (nNumbers < 1) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  if (!padNumVal) return KXERR_ILLEGAL_NULL_POINTER;
  NumberTable *t = pModel->pInstructList->pNumbers;
  for (int k = 0; k < nNumbers; ++k) {
    // Grows while one slot is still free: with room for 100 the table doubles to 200 when 99
    // numbers are stored.
    if (t->nCount + 1 >= t->nCap) {
      // The limit keeps the doubled capacity inside an int.
      if (t->nCap > 0x3ffffff0) return KXERR_NOT_ENOUGH_MEMORY;
      const int cap = 2 * std::max(t->nCap, 1);
      if (mem_realloc_doubles(&t->padValues, cap, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
      t->nCap = cap;
    }
    t->padValues[t->nCount] = padNumVal[k];
    if (paiNumIndex) paiNumIndex[k] = t->nCount;
    ++t->nCount;
  }
  return 0;
}

KXAPI int KXaddLRWNumbers(KXmodel pModel, int nNumbers, const double *padNumVal, int *paiNumIndex) {
  return run_model_change(pModel, [&] {
    return add_lrw_numbers(pModel, nNumbers, padNumVal, paiNumIndex);
  });
}

static int add_lrw_objective(KXmodel pModel, int nObjSense, int nInstruct, const int *panInstruct,
                             int *piObjIndex) {
  // An unknown sense becomes '?', which add_function refuses as an invalid sense after its checks
  // of the model and the code.
  const char type = nObjSense == KX_MAX ? 'G' : (nObjSense == KX_MIN ? 'L' : '?');
  return guarded(pModel, [&] { return add_function(pModel, 0, type, nInstruct, panInstruct, piObjIndex); });
}

KXAPI int KXaddLRWobjective(KXmodel pModel, int nObjSense, int nInstruct, const int *panInstruct,
                            int *piObjIndex) {
  return run_model_change(pModel, [&] {
    return add_lrw_objective(pModel, nObjSense, nInstruct, panInstruct, piObjIndex);
  });
}

static int add_lrw_constraint(KXmodel pModel, char cConType, int nInstruct, const int *panInstruct,
                              int *piConIndex) {
  return guarded(pModel, [&] { return add_function(pModel, 1, cConType, nInstruct, panInstruct, piConIndex); });
}

KXAPI int KXaddLRWconstraint(KXmodel pModel, char cConType, int nInstruct, const int *panInstruct,
                             int *piConIndex) {
  return run_model_change(pModel, [&] {
    return add_lrw_constraint(pModel, cConType, nInstruct, panInstruct, piConIndex);
  });
}

static int build_lrw_model(KXmodel pModel) {
  return guarded(pModel, [&] {
    const int rc = build(pModel);
    // The three error codes come from the opening check, before build has changed anything, so
    // there is nothing to undo. On success the work arrays are released and row-wise mode ends,
    // while the record itself stays with the model.
    if (rc == 0 || rc == KXERR_ILLEGAL_NULL_POINTER || rc == KXERR_MODEL_ALREADY_LOADED ||
        rc == KXERR_MODEL_DATA_NOT_LOADED) {
      if (rc == 0) {
        inl_free_lp_part_work(pModel);
        pModel->nInstructRowWise = 0;
      }
      return rc;
    }
    // A failed build leaves the model empty again; what it loaded goes with it.
    if (pModel->nCons > 0 || pModel->nVars > 0) {
      // The derive depth belongs to the surrounding call and not to the model's contents, so it is
      // carried over the release.
      const int depth = pModel->nDeriveDepth;
      inl_release_model_form(pModel);
      pModel->nDeriveDepth = depth;
    }
    // All collected functions are gone after this; the caller has to begin again with
    // KXloadLPInstRowWise.
    drop_rowwise(pModel);
    pModel->nLoadState = KX_STATUS_UNLOADED;
    return rc;
  });
}

KXAPI int KXbuildLRWModel(KXmodel pModel) {
  return run_model_change(pModel, [&] { return build_lrw_model(pModel); });
}
