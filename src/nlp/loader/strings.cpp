// The string table of string operands.  Strings are loaded before the model has rows
// or columns, all at once (numbered at once) or one by one (pending until numbered);
// numbering sorts the texts in byte order and gives the distinct texts the values
// 1, 2, 3, ..., equal texts sharing one value.  A refused or failed call leaves the
// table and the list state as they were.
#include <cstdlib>
#include <cstring>

#include "model/model.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// States of the model's string list. load_string moves it to pending, inl_number_strings to built
// and delete_string back to none. Loading all at once needs the state none, loading one by one
// accepts none or pending, and values can be read only when it is built.
constexpr int kNoList = 0, kPending = -1, kBuilt = 1;

template <typename T>
int calloc_array(T **p, long long n) {
  *p = nullptr;
  // Asking for nothing succeeds and leaves a null pointer, so an empty string list needs no
  // special case in the callers.
  if (n < 1) return 0;
  char *raw = nullptr;
  // The memory is only zeroed and no constructor runs, so T must be a type for which zero bytes
  // are a usable start.
  if (mem_calloc_chars(&raw, sizeof(T) * static_cast<mem_count_t>(n), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *p = reinterpret_cast<T *>(raw);
  return 0;
}

// Empties the table but keeps the StringTable itself. The texts are freed up to nCap and not
// nCount, because load_string_data sets nCap first and a load that stops halfway has texts while
// nCount is still 0.
void release_contents(StringTable *s) {
  if (s->paEntries)
    for (int i = 0; i < s->nCap; ++i) mem_free(&s->paEntries[i].pszText);
  mem_free(&s->paEntries);
  mem_free(&s->padValues);
  mem_free(&s->paiPositions);
  s->nCount = s->nCap = 0;
}

// The model's table, created (with the record) when missing.
int table_of(KXmodel m, StringTable **out) {
  // Strings live in the nonlinear record, so loading one creates that record even though the model
  // has no functions yet.
  if (inl_create_nlp_record(m)) return KXERR_NOT_ENOUGH_MEMORY;
  InstructionList *il = m->pInstructList;
  if (!il->pStrings && calloc_array(&il->pStrings, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  *out = il->pStrings;
  return 0;
}

bool model_has_data(KXmodel m) { return m->nCons > 0 || m->nVars > 0; }

int copy_text(const char *src, int limit, char **out) {
  const size_t len = std::strlen(src);
  // A text exactly as long as the limit is accepted: with a limit of 20, 20 characters fit and 21
  // are refused.
  if (len > static_cast<size_t>(limit)) return 2061;
  // The buffer has the full limit plus one byte and starts zeroed, so the copied text is
  // terminated without writing the end mark.
  if (mem_calloc_chars(out, static_cast<mem_count_t>(limit) + 1, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(*out, src, len);
  return 0;
}

// A limit of 0 or less counts as not set and gives 20 characters.
int limit_of(KXmodel m) { return m->nStringLenLimit > 0 ? m->nStringLenLimit : 20; }

}  // namespace

int inl_string_entry_cmp(const void *a, const void *b) {
  const char *x = static_cast<const StringEntry *>(a)->pszText;
  const char *y = static_cast<const StringEntry *>(b)->pszText;
  // Entries without a text sort ahead of all others and equal each other, which keeps the order
  // consistent for qsort.
  if (!x || !y) return x ? 1 : (y ? -1 : 0);
  const int c = std::strcmp(x, y);  // compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Sorts the entries and writes the results back by load index. Loading "b", "a", "b" sorts to a,
// b, b; a gets 1 and both b get 2, so the values in load order are 2, 1, 2. Without a table it
// succeeds and leaves the state alone.
int inl_number_strings(KXmodel m) {
  StringTable *s = m->pInstructList ? m->pInstructList->pStrings : nullptr;
  if (!s) return 0;
  if (s->nCount > 0 && s->paEntries) {
    std::qsort(s->paEntries, static_cast<size_t>(s->nCount), sizeof(StringEntry),
               inl_string_entry_cmp);
    double value = 0.0;
    for (int p = 0; p < s->nCount; ++p) {
      // The value rises only when a text differs from its predecessor, so equal texts, which are
      // neighbours after the sort, share one.
      if (p == 0 || inl_string_entry_cmp(&s->paEntries[p], &s->paEntries[p - 1]) > 0)
        value += 1.0;
      // nIndex still holds the load position after the sort. It is what links a sorted entry to
      // the slot its caller knows.
      const int k = s->paEntries[p].nIndex;
      if (k < 0 || k >= s->nCount) continue;
      s->padValues[k] = value;
      s->paiPositions[k] = p;
    }
  }
  m->nStringListState = kBuilt;
  return 0;
}

// Two operands of kind 1 pass only for codes from EP_EQUAL to EP_GTHAN, which relies on the
// comparison codes being numbered without others in between. Two of kind 0 pass for every code,
// and mixed kinds never do.
int inl_string_operands_ok(int kind1, int kind2, int code) {
  if (kind1 == 1) return kind2 == 1 && code >= EP_EQUAL && code <= EP_GTHAN ? 0 : -1;
  if (kind1 == 0) return kind2 == 0 ? 0 : -1;
  return -1;
}

// Fills the table with values alone, without texts, and marks it as built. A null array is
// accepted and changes nothing.
int inl_copy_string_values(KXmodel m, int n, const double *values) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!values) return 0;
  if (n < 0) n = 0;
  StringTable *s = nullptr;
  if (table_of(m, &s)) return KXERR_NOT_ENOUGH_MEMORY;
  double *copy = nullptr;
  if (calloc_array(&copy, n)) return KXERR_NOT_ENOUGH_MEMORY;
  if (n > 0) std::memcpy(copy, values, sizeof(double) * static_cast<size_t>(n));
  // The old contents go only after the copy is complete, so a failed allocation leaves them
  // untouched and values may even point into the old table.
  release_contents(s);
  s->padValues = copy;
  s->nCount = s->nCap = n;
  m->nStringListState = kBuilt;
  return 0;
}

static int load_string_data(KXmodel pModel, int nStrings, const char *const *paszStrings) {
  if (!pModel || !paszStrings) return KXERR_ILLEGAL_NULL_POINTER;
  if (model_has_data(pModel)) return KXERR_MODEL_ALREADY_LOADED;
  if (pModel->nStringListState != kNoList) return KXERR_STRING_LIST_ALREADY_LOADED;
  if (nStrings < 0) return KXERR_ERROR_IN_INPUT;
  const int limit = limit_of(pModel);
  // Every text is checked before the table is touched, so after this loop only an allocation can
  // fail.
  for (int k = 0; k < nStrings; ++k) {
    if (!paszStrings[k]) return KXERR_ILLEGAL_NULL_POINTER;
    if (std::strlen(paszStrings[k]) > static_cast<size_t>(limit)) return 2061;
  }
  StringTable *s = nullptr;
  if (table_of(pModel, &s)) return KXERR_NOT_ENOUGH_MEMORY;
  release_contents(s);
  int rc = calloc_array(&s->paEntries, nStrings);
  rc = rc ? rc : calloc_array(&s->padValues, nStrings);
  rc = rc ? rc : calloc_array(&s->paiPositions, nStrings);
  // Set before the texts are copied, so that release_contents finds those already stored if a
  // later copy fails.
  s->nCap = nStrings;
  for (int k = 0; !rc && k < nStrings; ++k) {
    rc = copy_text(paszStrings[k], limit, &s->paEntries[k].pszText);
    s->paEntries[k].nIndex = k;
  }
  if (rc) {
    release_contents(s);
    return rc;
  }
  // The count is raised only when every text is in place; numbering then moves the state to built,
  // also for an empty list.
  s->nCount = nStrings;
  return inl_number_strings(pModel);
}

KXAPI int KXloadStringData(KXmodel pModel, int nStrings, const char *const *paszStrings) {
  return run_model_change(pModel, [&] { return load_string_data(pModel, nStrings, paszStrings); });
}

static int load_string(KXmodel pModel, const char *pszString) {
  if (!pModel || !pszString) return KXERR_ILLEGAL_NULL_POINTER;
  if (model_has_data(pModel)) return KXERR_MODEL_ALREADY_LOADED;
  if (pModel->nStringListState == kBuilt) return KXERR_STRING_LIST_ALREADY_LOADED;
  const int limit = limit_of(pModel);
  char *text = nullptr;
  // The text is copied before the table is looked up or grown, so a refused text changes nothing.
  int rc = copy_text(pszString, limit, &text);
  if (rc) return rc;
  StringTable *s = nullptr;
  if (table_of(pModel, &s)) {
    mem_free(&text);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Growth starts while up to two slots are still free. Capacities run 1, 2, 4, 8 for the first
  // four strings; the fifth and sixth fit into 8, and the seventh moves to 16.
  if (s->nCap < 1 || !s->paEntries || s->nCap <= s->nCount + 2) {
    // Room grows 1, 2, 4, 8, ...; the arrays are rebuilt so that a failure keeps them.
    const long long cap = s->nCap < 1 || !s->paEntries ? 1 : 2LL * s->nCap;
    if (s->nCap < 1 || !s->paEntries) release_contents(s);
    StringEntry *entries = nullptr;
    double *values = nullptr;
    int *positions = nullptr;
    rc = calloc_array(&entries, cap);
    rc = rc ? rc : calloc_array(&values, cap);
    rc = rc ? rc : calloc_array(&positions, cap);
    if (rc || cap > 0x3fffffffLL) {
      mem_free(&entries);
      mem_free(&values);
      mem_free(&positions);
      mem_free(&text);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    if (s->nCount > 0) {
      // Only the pointers to the texts are copied. The new entries take over the texts, which is
      // why the old array is freed below without freeing them.
      std::memcpy(static_cast<void *>(entries), s->paEntries, sizeof(StringEntry) * s->nCount);
      std::memcpy(values, s->padValues, sizeof(double) * s->nCount);
      std::memcpy(positions, s->paiPositions, sizeof(int) * s->nCount);
    }
    mem_free(&s->paEntries);
    mem_free(&s->padValues);
    mem_free(&s->paiPositions);
    s->paEntries = entries;
    s->padValues = values;
    s->paiPositions = positions;
    s->nCap = static_cast<int>(cap);
  }
  // The load position is kept as the index by which KXgetStringValue is asked later.
  s->paEntries[s->nCount].nIndex = s->nCount;
  s->paEntries[s->nCount].pszText = text;
  ++s->nCount;
  // Pending strings have no value yet; KXbuildStringData must run before one can be read.
  pModel->nStringListState = kPending;
  return 0;
}

KXAPI int KXloadString(KXmodel pModel, const char *pszString) {
  return run_model_change(pModel, [&] { return load_string(pModel, pszString); });
}

static int build_string_data(KXmodel pModel) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (model_has_data(pModel)) return KXERR_MODEL_ALREADY_LOADED;
  if (pModel->nStringListState == kBuilt) return KXERR_STRING_LIST_ALREADY_LOADED;
  InstructionList *il = pModel->pInstructList;
  // With no strings there is nothing to number, and the call succeeds without moving the state to
  // built.
  if (!il || !il->pStrings || il->pStrings->nCount < 1) return 0;
  il->pStrings->nCap = il->pStrings->nCount;
  return inl_number_strings(pModel);
}

KXAPI int KXbuildStringData(KXmodel pModel) {
  return run_model_change(pModel, [&] { return build_string_data(pModel); });
}

// Looks a value up by load position, not by sorted position. Equal texts loaded at different
// positions return the same value.
KXAPI int KXgetStringValue(KXmodel pModel, int iString, double *pdValue) {
  if (!pModel || !pdValue) return KXERR_ILLEGAL_NULL_POINTER;
  const InstructionList *il = pModel->pInstructList;
  if (pModel->nStringListState != kBuilt || !il || !il->pStrings)
    return KXERR_STRING_LIST_NOT_LOADED;
  const StringTable *s = il->pStrings;
  if (iString < 0 || iString >= s->nCount || !s->padValues) return KXERR_INFORMATION_NOT_AVAILABLE;
  *pdValue = s->padValues[iString];
  return 0;
}

static int delete_string_data(KXmodel pModel) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = pModel->pInstructList;
  if (pModel->nStringListState != kBuilt || !il || !il->pStrings)
    return KXERR_STRING_LIST_NOT_LOADED;
  StringTable *s = il->pStrings;
  // Only the texts are released. The values, the count and the built state stay, so
  // KXgetStringValue goes on answering.
  if (s->paEntries)
    for (int i = 0; i < s->nCap; ++i) mem_free(&s->paEntries[i].pszText);
  return 0;
}

KXAPI int KXdeleteStringData(KXmodel pModel) {
  return run_model_change(pModel, [&] { return delete_string_data(pModel); });
}

static int delete_string(KXmodel pModel) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = pModel->pInstructList;
  if (pModel->nStringListState != kBuilt || !il || !il->pStrings)
    return KXERR_STRING_LIST_NOT_LOADED;
  // Here the whole table goes and the state returns to none, after which strings may be loaded
  // anew. The record that held the table remains.
  release_contents(il->pStrings);
  mem_free(&il->pStrings);
  pModel->nStringListState = kNoList;
  return 0;
}

KXAPI int KXdeleteString(KXmodel pModel) {
  return run_model_change(pModel, [&] { return delete_string(pModel); });
}
