// Creation, growth and release of a model's instruction-list record, of stand-alone
// code blocks and of the variable-occurrence table.
#include "nlp/reform/reform_records.h"
#include "nlp/loader/records.h"

#include <cstring>

#include "model/model.h"
#include "nlp/eval/workspace.h"
#include "runtime/mem.h"

namespace {

// The record comes as zeroed bytes and no constructor runs, so T must be a plain structure for
// which all-zero is a valid state. Pointers then start as null, which lets a half-built record be
// released.
template <typename T>
int calloc_record(T **p) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(T), MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  *p = reinterpret_cast<T *>(raw);
  return 0;
}

// The size is computed in mem_count_t, so sizeof(T) * n is not limited to the range of an int. On
// failure the caller's pointer keeps its value.
template <typename T>
int calloc_array(T **p, int n) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(T) * static_cast<mem_count_t>(n), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *p = reinterpret_cast<T *>(raw);
  return 0;
}

// Releases the arrays and leaves the block and its counts in place. No count is read here, which
// is why callers may reset the counts before this.
void free_block_arrays(CodeBlock *b) {
  mem_free(&b->paiBegin);
  mem_free(&b->paiEnd);
  mem_free(&b->panLength);
  mem_free(&b->pachType);
  mem_free(&b->panProperty);
  // Borrowed code belongs to someone else: the pointer is dropped and the memory stays. Clearing
  // the flag afterwards matters for a block that is filled again with code of its own.
  if (b->nCodeBorrowed)
    b->paiCode = nullptr;
  else
    mem_free(&b->paiCode);
  b->nCodeBorrowed = 0;
  mem_free(&b->panNonlinear);
  mem_free(&b->padConstant);
  mem_free(&b->panMark);
  mem_free(&b->panLink);
  for (void *&p : b->apvReform) mem_free(&p);
}

void init_occurrence(VarOccurrence *e) {
  e->nVar = -1;
  e->nSecond = -1;
  e->dValue = 0.0;
  e->nObjOcc = e->nRowOcc = 0;
  // Must agree with the lists of two elements that init_occurrences allocates.
  e->nObjCap = e->nRowCap = 2;
}

// Gives entries [from, to) their first state; 2001 when a list cannot be allocated.
int init_occurrences(VarOccurrence *entries, int from, int to) {
  for (int i = from; i < to; ++i) {
    VarOccurrence *e = &entries[i];
    // The entry is cleared before its lists are allocated, so a failure halfway leaves null
    // pointers that the release can handle.
    std::memset(static_cast<void *>(e), 0, sizeof(*e));
    init_occurrence(e);
    if (mem_calloc_ints(&e->paiObjList, 2, MEM_HERE) != 0 ||
        mem_calloc_ints(&e->paiRowList, 2, MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

void free_occurrences(VarOccurrenceTable **pTable) {
  VarOccurrenceTable *t = *pTable;
  if (!t) return;
  if (t->paEntries)
    for (int i = 0; i < t->nCap; ++i) {
      mem_free(&t->paEntries[i].paiObjList);
      mem_free(&t->paEntries[i].paiRowList);
    }
  mem_free(&t->paEntries);
  mem_free(pTable);
}

void free_strings(StringTable **pTable) {
  StringTable *s = *pTable;
  if (!s) return;
  if (s->paEntries)
    for (int i = 0; i < s->nCap; ++i) mem_free(&s->paEntries[i].pszText);
  mem_free(&s->paEntries);
  mem_free(&s->padValues);
  mem_free(&s->paiPositions);
  mem_free(pTable);
}

void free_vars(NlpVarData **pVars) {
  NlpVarData *v = *pVars;
  if (!v) return;
  mem_free(&v->paiMap);
  mem_free(&v->padLower);
  mem_free(&v->padUpper);
  mem_free(&v->padStart);
  mem_free(&v->padWork);
  mem_free(&v->pachType);
  mem_free(&v->padLowerCopy);
  mem_free(&v->padUpperCopy);
  mem_free(pVars);
}

// The list structure is embedded in the record, so its items and the pointer array are freed but
// not the list itself.
void free_pointer_list(PointerList *l) {
  if (l->ppItems)
    for (int i = 0; i < l->nCount; ++i) mem_free(&l->ppItems[i]);
  mem_free(&l->ppItems);
  l->nCount = 0;
}

void free_property_changes(PropertyChangeList **pList) {
  PropertyChangeList *p = *pList;
  if (!p) return;
  mem_free(&p->paiFunc);
  mem_free(&p->panProperty);
  if (p->paPattern)
    for (int i = 0; i < p->nCap; ++i) mem_free(&p->paPattern[i].paiCols);
  mem_free(&p->paPattern);
  mem_free(pList);
}

void free_tangent_entries(TangentSampleEntry **pEntries, int n) {
  if (*pEntries)
    for (int i = 0; i < n; ++i) mem_free(&(*pEntries)[i].padValues);
  mem_free(pEntries);
}

// Both records are optional. The nested arrays go first, since their addresses are stored in the
// records freed after them.
void free_tangent_records(InstructionList *il) {
  if (TangentCutSamples *s = il->pTangentSamples) {
    for (double *&a : s->apadArrays) mem_free(&a);
    free_tangent_entries(&s->paEntries, s->nEntries);
    // The generator belongs to the sampling code, which releases it before the
    // record goes; nothing here can dispose of it.
    s->pvGenerator = nullptr;
    mem_free(&il->pTangentSamples);
  }
  if (TangentCutTable *t = il->pTangentCuts) {
    if (t->entries)
      for (int i = 0; i < t->capacity; ++i) mem_free(&t->entries[i].coef);
    mem_free(&t->entries);
    mem_free(&t->row);
    mem_free(&il->pTangentCuts);
  }
}

// Gives the record its idle state. Heads and markers use -1 because 0 is a valid index, and
// nFreeHead becomes 0 once the node lists have been sized.
void reset_scalars(InstructionList *il) {
  il->nFreeHead = -1;
  il->nQuadTerms = 0;
  il->nLinearMarker = -1;
  il->nQuadForm = 0;
  il->nQuadSoFar = 0;
  il->nObjNlOcc = il->nRowNlOcc = 0;
  il->nObjEntries = il->nRowEntries = 0;
  il->nFailingFunc = 0;
  il->nFunEvals = il->nDevEvals = il->nHesEvals = 0;
  il->nReserved = -1;
  il->nEvalState = -2;
}

// Every work array of the record, so that release and reset walk them alike.
template <typename F>
void for_each_work(InstructionList *il, F f) {
  // A work array added to the record has to be listed here as well, otherwise its memory is not
  // released with the record.
  f(il->evValueStack);
  f(il->evDerivStack);
  f(il->evLowerStack);
  f(il->evUpperStack);
  f(il->evFaultCount);
  f(il->evOperandKind);
  f(il->evVarListHead);
  f(il->evLevelLink);
  f(il->evNodeCoef);
  f(il->evNodeAux);
  f(il->evNodeVar);
  f(il->evNodeNext);
  f(il->objEntryCount);
  f(il->rowEntryCount);
  f(il->varCursor);
  f(il->varNonlinear);
  f(il->colStarts);
  f(il->rowPartVar);
  f(il->rowPartMark);
  f(il->objVarStarts);
  f(il->objPartVar);
  f(il->objPartMark);
  f(il->rowPartCoef);
  f(il->objPartCoef);
  f(il->objCosts);
  f(il->rowConstants);
  f(il->objConstants);
  f(il->nlpColStarts);
  f(il->nlpRows);
  f(il->nlpColCounts);
  f(il->nlpObjCols);
  f(il->derHessIndex);
  f(il->derHessStarts);
  f(il->derHessVars);
  f(il->derHessValues);
  f(il->quadRows);
  f(il->quadFirst);
  f(il->quadSecond);
  f(il->quadRowMarks);
  f(il->quadCoef);
  f(il->evListWork);
  f(il->derPatStarts);
  f(il->derPatVars);
  f(il->derPatMarks);
}

// A function object with a templated call, since the walk passes both int and double arrays and
// overload resolution picks the matching inl_free_work.
struct FreeWork {
  template <typename T>
  void operator()(WorkArray<T> &w) const {
    inl_free_work(&w);
  }
};

}  // namespace

// Changes counts and capacities only and leaves the arrays allocated, so their owner must still
// free them or size them anew. A null block is accepted, which the release of a partly built
// record needs.
void inl_reset_code_block(CodeBlock *b) {
  if (!b) return;
  b->nFuncs = b->nCap = b->nAdded = b->nCodeUsed = b->nCodeCap = 0;
  b->nBlanked = 0;
  b->nAuxFirst = b->nAuxMark = -1;
}

int inl_create_nlp_record(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  // An existing record is kept with its contents. A caller that wants an empty one has to drop the
  // old one first, as load_data_to_inst does.
  if (model->pInstructList) return 0;
  InstructionList *il = nullptr;
  if (calloc_record(&il)) return KXERR_NOT_ENOUGH_MEMORY;
  // Attached to the model before its parts exist, so the failure path below can release everything
  // through the model's pointer.
  model->pInstructList = il;
  int rc = calloc_record(&il->pObjectives);
  rc = rc ? rc : calloc_record(&il->pRows);
  rc = rc ? rc : calloc_record(&il->pNumbers);
  rc = rc ? rc : calloc_record(&il->pStrings);
  rc = rc ? rc : calloc_record(&il->pOccurrences);
  rc = rc ? rc : mem_calloc_doubles(&il->padConstants, 5, MEM_HERE);
  rc = rc ? rc : calloc_record(&il->pVars);
  rc = rc ? rc : calloc_record(&il->pPropertyChanges);
  rc = rc ? rc : calloc_record(&il->pTangentCuts);
  if (rc) {
    inl_free_nlp_record(&model->pInstructList);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Zeroed memory is not yet the idle state: some fields start at -1 or -2 and are set here.
  inl_reset_code_block(il->pObjectives);
  inl_reset_code_block(il->pRows);
  reset_scalars(il);
  return 0;
}

// Needs a record with its five constants allocated. The first two are copied from the model's
// parameters as they are now; a later change of a parameter does not reach them.
int inl_set_builtin_constants(KXmodel m) {
  double *k = m->pInstructList->padConstants;
  int rc = KXgetModelDouParameter(m, KX_DPARAM_MIP_LBIGM, &k[0]);
  rc = rc ? rc : KXgetModelDouParameter(m, KX_DPARAM_MIP_DELTA, &k[1]);
  if (rc) return rc;
  k[2] = 1e30;
  k[3] = 1e15;
  k[4] = 5e-15;
  return 0;
}

// Accepts a null pointer, a null record and one whose creation stopped halfway. Parts are released
// before the record that holds their addresses.
int inl_free_nlp_record(InstructionList **pList) {
  if (!pList) return 0;
  InstructionList *il = *pList;
  if (!il) return 0;
  inl_reset_code_block(il->pObjectives);
  inl_reset_code_block(il->pRows);
  // The counts of the occurrence and string tables are left alone, because their release loops
  // still need the capacities.
  if (NlpVarData *v = il->pVars) v->nCount = v->nIntCount = v->nAdded = 0;
  if (NumberTable *n = il->pNumbers) n->nCount = n->nAdded = 0;
  // The test is needed because free_block_arrays reads the block, which is missing when creation
  // failed early.
  if (il->pObjectives) free_block_arrays(il->pObjectives);
  mem_free(&il->pObjectives);
  if (il->pRows) free_block_arrays(il->pRows);
  mem_free(&il->pRows);
  if (il->pNumbers) mem_free(&il->pNumbers->padValues);
  mem_free(&il->pNumbers);
  free_strings(&il->pStrings);
  free_occurrences(&il->pOccurrences);
  free_vars(&il->pVars);
  mem_free(&il->padConstants);
  // Work arrays are members of the record, so just their data are freed, while the record still
  // exists.
  for_each_work(il, FreeWork{});
  free_pointer_list(&il->evLevelLists);
  free_pointer_list(&il->evTapeLists);
  free_property_changes(&il->pPropertyChanges);
  free_tangent_records(il);
  ev_free_workspace(&il->pEvalWork);
  lin_free_product_table(&il->pProductTable);
  reset_scalars(il);
  mem_free(pList);
  return 0;
}

// Creates the block, or empties one that exists and sizes it again; earlier contents are lost. A
// negative n counts as 0. padConstant is not allocated here, unlike in inl_alloc_function_arrays,
// so users must test it for null.
int inl_alloc_code_block(CodeBlock **pBlock, int n) {
  if (!pBlock) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) n = 0;
  if (!*pBlock && calloc_record(pBlock)) return KXERR_NOT_ENOUGH_MEMORY;
  CodeBlock *b = *pBlock;
  free_block_arrays(b);
  b->nCap = n;
  // Ten code words per function as a first guess: n = 3 gives room for 30.
  b->nCodeCap = 10 * n;
  b->nFuncs = b->nAdded = b->nCodeUsed = b->nBlanked = 0;
  // Every per-function array has one entry more than the capacity: begin[count] is the
  // start of the next function, and growth copies capacity + 1 entries.
  const mem_count_t f = static_cast<mem_count_t>(n) + 1;
  int rc = mem_calloc_ints(&b->paiCode, static_cast<mem_count_t>(10) * n, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->paiBegin, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->paiEnd, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panLength, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&b->pachType, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panProperty, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panNonlinear, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panMark, f, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panLink, f, MEM_HERE);
  if (rc) {
    // Releases the block itself too, even one the caller brought along, so the caller must not use
    // it after a failure.
    inl_free_code_block(pBlock);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int inl_free_code_block(CodeBlock **pBlock) {
  if (!pBlock || !*pBlock) return 0;
  free_block_arrays(*pBlock);
  mem_free(pBlock);
  return 0;
}

// Does one of three things. Without entries it creates ten and ignores the other arguments; with a
// negative variable it makes room for more entries; otherwise it extends one list of the given
// entry, the objective list for which = 0 or the row list for which = 1.
int inl_grow_var_occurrence_table(VarOccurrenceTable *t, int which, int variable) {
  if (!t) return KXERR_ILLEGAL_NULL_POINTER;
  if (!t->paEntries) {
    t->nCount = 0;
    t->nCap = 0;
    if (calloc_array(&t->paEntries, 10)) return KXERR_NOT_ENOUGH_MEMORY;
    t->nCap = 10;
    return init_occurrences(t->paEntries, 0, 10);
  }
  if (variable < 0) {
    // Grows while fewer than two places are free: with capacity 10 the table is left alone at 8
    // entries and doubled to 20 at 9.
    if (t->nCap >= t->nCount + 2) return 0;
    const long long grown = 2LL * (t->nCap > 0 ? t->nCap : 5);
    if (grown > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
    // Grown by copy, so that a failure leaves the table as it was.
    VarOccurrence *fresh = nullptr;
    if (calloc_array(&fresh, static_cast<int>(grown))) return KXERR_NOT_ENOUGH_MEMORY;
    // The list pointers move along with the entries, so the old array is freed without its lists.
    std::memcpy(static_cast<void *>(fresh), t->paEntries, sizeof(VarOccurrence) * t->nCap);
    mem_free(&t->paEntries);
    t->paEntries = fresh;
    const int old = t->nCap;
    t->nCap = static_cast<int>(grown);
    // Starts at the old capacity; starting lower would overwrite the list pointers of entries
    // already in use.
    return init_occurrences(t->paEntries, old, t->nCap);
  }
  // An entry outside the table has no list to extend, and this is reported as success.
  if (variable >= t->nCap) return 0;
  VarOccurrence *e = &t->paEntries[variable];
  int **pList = nullptr, *used = nullptr, *cap = nullptr;
  if (which == 0) {
    pList = &e->paiObjList;
    used = &e->nObjOcc;
    cap = &e->nObjCap;
  } else if (which == 1) {
    pList = &e->paiRowList;
    used = &e->nRowOcc;
    cap = &e->nRowCap;
  } else {
    return 0;
  }
  // The same rule of two free places holds for a list: capacity 2 with one element used grows to
  // 4.
  if (*cap >= *used + 2) return 0;
  const long long grown = 2LL * (*cap > 0 ? *cap : 1);
  if (grown > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  int *fresh = nullptr;
  if (mem_calloc_ints(&fresh, static_cast<mem_count_t>(grown), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  // Copies the used part; the remainder stays zero from the allocation.
  if (*pList && *used > 0) std::memcpy(fresh, *pList, sizeof(int) * static_cast<size_t>(*used));
  mem_free(pList);
  *pList = fresh;
  *cap = static_cast<int>(grown);
  return 0;
}

// Has the form qsort expects and orders entries by variable, so unused ones with nVar = -1 come
// first. Comparing instead of subtracting avoids overflow for values far apart.
int inl_cmp_var_occurrence(const void *a, const void *b) {
  const int x = static_cast<const VarOccurrence *>(a)->nVar;
  const int y = static_cast<const VarOccurrence *>(b)->nVar;
  return x < y ? -1 : (x > y ? 1 : 0);
}

int inl_cmp_int_asc(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Discards the old contents and returns zeroed data. A size below 1 leaves the array empty and
// still succeeds, so pData may be null after a return of 0.
int inl_alloc_work(WorkArray<int> *w, int n) {
  inl_free_work(w);
  if (n < 1) return 0;
  if (mem_calloc_ints(&w->pData, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  w->nCap = n;
  return 0;
}

int inl_alloc_work(WorkArray<double> *w, int n) {
  inl_free_work(w);
  if (n < 1) return 0;
  if (mem_calloc_doubles(&w->pData, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  w->nCap = n;
  return 0;
}

// Keeps the contents, unlike inl_alloc_work, and does not shrink. Elements within the old capacity
// hold their former values, so a caller that needs zeros must write them.
int inl_grow_work(WorkArray<int> *w, int n) {
  if (n <= w->nCap) return 0;
  if (mem_realloc_ints(&w->pData, n, MEM_HERE) != 0) {
    // With capacity 0 no element counts as usable after the failure.
    w->nCap = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Clears the new tail, since realloc leaves it undefined; nCap must still be the old value here.
  std::memset(w->pData + w->nCap, 0, sizeof(int) * static_cast<size_t>(n - w->nCap));
  w->nCap = n;
  return 0;
}

int inl_grow_work(WorkArray<double> *w, int n) {
  if (n <= w->nCap) return 0;
  if (mem_realloc_doubles(&w->pData, n, MEM_HERE) != 0) {
    w->nCap = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  std::memset(w->pData + w->nCap, 0, sizeof(double) * static_cast<size_t>(n - w->nCap));
  w->nCap = n;
  return 0;
}

// Expects nCap to be set and the pointers to be empty, as nothing is released first. The
// additional element holds the start of the function after the last one.
int inl_alloc_function_arrays(CodeBlock *b) {
  const mem_count_t n = static_cast<mem_count_t>(b->nCap) + 1;
  int rc = mem_calloc_ints(&b->paiBegin, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->paiEnd, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panLength, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&b->pachType, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panProperty, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&b->padConstant, n, MEM_HERE);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

int inl_alloc_function_flags(CodeBlock *b) {
  const mem_count_t n = static_cast<mem_count_t>(b->nCap) + 1;
  // Frees first, so the flags can be sized again after nCap has changed.
  mem_free(&b->panNonlinear);
  mem_free(&b->panMark);
  mem_free(&b->panLink);
  int rc = mem_calloc_ints(&b->panNonlinear, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panMark, n, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&b->panLink, n, MEM_HERE);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

int inl_alloc_var_arrays(NlpVarData *v) {
  // Exactly nCap elements, without the extra one of the function arrays; the caller keeps nCap at
  // 1 or more for a model without columns.
  const mem_count_t nv = static_cast<mem_count_t>(v->nCap);
  int rc = mem_calloc_ints(&v->paiMap, nv, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&v->padLower, nv, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&v->padUpper, nv, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&v->padStart, nv, MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&v->pachType, nv, MEM_HERE);
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

int inl_alloc_eval_stacks(InstructionList *il) {
  int rc = inl_alloc_work(&il->evValueStack, 100);
  rc = rc ? rc : inl_alloc_work(&il->evDerivStack, 100);
  rc = rc ? rc : inl_alloc_work(&il->evLowerStack, 100);
  rc = rc ? rc : inl_alloc_work(&il->evUpperStack, 100);
  rc = rc ? rc : inl_alloc_work(&il->evFaultCount, 100);
  rc = rc ? rc : inl_alloc_work(&il->evOperandKind, 100);
  rc = rc ? rc : inl_alloc_work(&il->evVarListHead, 100);
  rc = rc ? rc : inl_alloc_work(&il->evLevelLink, 100);
  // Level 0 starts with an empty list, for which -1 stands because 0 is a valid node. The tests
  // guard against an allocation that failed above, whose code is still returned.
  if (il->evVarListHead.pData) il->evVarListHead.pData[0] = -1;
  if (il->evLevelLink.pData) il->evLevelLink.pData[0] = -1;
  return rc;
}
