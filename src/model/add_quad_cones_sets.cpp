// KXaddQCterms, KXaddCones and KXaddSETS: appending quadratic terms for rows that have
// none yet, second-order cones and special ordered or cardinality sets to a loaded
// model.
//
// Each call checks all of its input before it changes the model and builds the grown
// arrays aside, so a refused or failed call leaves the model as it was.  The
// quadratic blocks stay in ascending row order (the objective first) with their terms
// laid out in block order, as the quadratic getters and evaluators expect.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "driver/ipm/qc_compact.h"
#include "model/load_common.h"
#include "model/qc_build.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Steps after an addition: the model is loaded, a stored solution is out of date,
// the integer solution is dropped (unless the model is a working copy), the solver
// memory is released.  Returns the result of re-sizing the solution record.
int after_addition(KXmodel m, bool loaded) {
  if (loaded) m->nLoadState = KX_STATUS_LOADED;
  // The result is held rather than returned at once, so the integer solution and the solver memory
  // are still dropped when this step fails.
  const int rc = mdl_mark_solution_stale(m);
  if (!mdl_is_working_copy(m)) mdl_free_mip_solution(&m->pMipSolution);
  KXfreeSolverMemory(m);
  return rc;
}

// Length of entry i, taken in 64 bits so the subtraction cannot overflow. A negative start gives
// -1 and starts that run backwards, such as {5, 2}, give -3; the callers refuse both because their
// minimum length is at least zero.
long long span_of(const int *starts, int i) {
  if (starts[i] < 0) return -1;
  return static_cast<long long>(starts[i + 1]) - starts[i];
}

// Moves *p (oldCount elements in use) into a fresh block of newCount elements.
template <typename T> int grown_copy(T **out, const T *old, mem_count_t oldCount, mem_count_t newCount) {
  // The block comes zeroed, so elements beyond oldCount read as zero. The old array is only read
  // and stays with its owner, which lets a caller give up halfway without harm to the model. The
  // bytes are copied raw, so T must be a plain type.
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, newCount * sizeof(T), MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (old && oldCount > 0) std::memcpy(raw, old, oldCount * sizeof(T));
  *out = reinterpret_cast<T *>(raw);
  return 0;
}

int add_qc_terms(KXmodel m, int n, const int *rows, const int *cols1, const int *cols2,
                 const double *coef) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  // Quadratic terms cannot be added to a model that holds general nonlinear entries or cones.
  if (m->nNLPnnz > 0 || m->nNLPobj > 0 || m->nConennz > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!rows || !cols1 || !cols2 || !coef) return KXERR_ILLEGAL_NULL_POINTER;
  // With no terms stored there is nothing to merge with, so the loader does the whole job.
  if (m->nQCnnz == 0) return KXloadQCData(m, n, rows, cols1, cols2, coef);
  if (n < 0) return KXERR_ERROR_IN_INPUT;

  // This and the compaction come before the check on purpose: the check must see rows emptied by
  // deletions as free.
  opt_free_matrix_copies(m);
  // Deleted terms may have left empty blocks behind; their rows count as free again.
  if (m->nQCCompactPending) opt_compact_qc_terms(m);

  bool equalityRow = false;
  int rc = qc_check_terms(m, n, rows, cols1, cols2, coef, true, &equalityRow);
  if (rc) return rc;
  std::vector<QcBlock> fresh, blocks;
  std::vector<QcTerm> freshTerms, terms;
  qc_group_terms(m, n, rows, cols1, cols2, coef, true, fresh, freshTerms);

  if (!fresh.empty()) {
    qc_read_model(m, blocks, terms);
    // Fresh blocks count their terms from zero, but those terms now follow the stored ones. With 7
    // stored terms, a fresh block beginning at 3 has to begin at 10.
    const int offset = static_cast<int>(terms.size());
    terms.insert(terms.end(), freshTerms.begin(), freshTerms.end());
    for (QcBlock b : fresh) {
      b.beg += offset;
      blocks.push_back(b);
    }
    // Only the block records are reordered here; each still finds its terms through beg.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const QcBlock &a, const QcBlock &b) { return a.row < b.row; });
    const int nb = static_cast<int>(blocks.size());
    const int nnz = static_cast<int>(terms.size());
    // Capacity grows with slack only when it is exceeded: 12 blocks against room for 10 give 112,
    // while 10 blocks leave it at 10.
    const int rowsCap = nb > m->nQCRowsAlloc ? nb + 100 : m->nQCRowsAlloc;
    const int nnzCap = nnz > m->nQCnnzAlloc ? nnz + 1000 : m->nQCnnzAlloc;
    rc = qc_store(m, blocks, terms, rowsCap, nnzCap, false);
    if (rc) return rc;
    m->nQCRowCursor = 0;
    // Counted afresh instead of increased, since a column of the new terms may already occur in
    // the stored ones.
    m->nNLPVars = qc_distinct_columns(m);
  }
  // A quadratic equality does not in general describe a convex set, so the convexity mark is
  // cleared.
  if (equalityRow) mdl_set_nlp_convex(m, 0);
  return after_addition(m, false);
}

// Works in four stages: check the input, work out the sizes, fill grown copies of the arrays, then
// swap them into the model. starts needs n + 1 elements, because the length of the last cone is
// read from starts[n].
int add_cones(KXmodel m, int n, const char *types, char **names, const int *starts,
              const int *members) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nNLPnnz > 0 || m->nNLPobj > 0 || m->nQCnnz > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!types || !starts || !members) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_ERROR_IN_INPUT;

  const int nv = m->nVars;
  // Without cones the stored counts are ignored, and the new count array then starts from zeros.
  const unsigned char *count = m->nCones > 0 ? m->pachVarConeCount : nullptr;
  // Finds a column used twice within this call, while count finds one that already sits in a
  // stored cone. Together they keep a column in at most one cone; a breach returns the same code
  // as an index out of range.
  std::vector<unsigned char> taken(static_cast<size_t>(nv > 0 ? nv : 1), 0);
  long long total = 0;
  for (int i = 0; i < n; ++i) {
    const char t = types[i];
    if (t != 'Q' && t != 'R') return KXERR_INVALID_CONSTRAINT_TYPE;
    const long long len = span_of(starts, i);
    // A 'Q' cone needs at least one member and an 'R' cone at least two.
    if (len < (t == 'Q' ? 1 : 2)) return KXERR_INVALID_COLUMN_NONZEROES;
    for (long long k = starts[i]; k < starts[i] + len; ++k) {
      const int j = members[k];
      if (j < 0 || j >= nv || taken[j] || (count && count[j] > 0))
        return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
      taken[j] = 1;
    }
    total += len;
  }

  const int nOld = m->nCones, nNew = nOld + n;
  const int used = nOld > 0 ? m->paiConebegcone[nOld] : 0;
  // The new members are added on top of the larger of capacity and use, so existing slack
  // survives: capacity 50, 30 used and 8 new members give 58.
  const long long memberCap = static_cast<long long>(std::max(m->nConennzAlloc, used)) + total;
  // Names: offsets whenever names are kept or given; a missing name is empty.
  const bool withNames = names || m->paiConeNameOfs;
  long long textUsed = 0, textNeed = 0;
  if (withNames) {
    if (m->paiConeNameOfs && m->pachConeNames && nOld > 0) {
      // Names lie end to end, so the last one marks the end of the text. For "a" and "bc" the
      // offsets are 0 and 2, and the used length is 2 + 2 + 1 = 5.
      const int last = m->paiConeNameOfs[nOld - 1];
      textUsed = last + static_cast<long long>(std::strlen(m->pachConeNames + last)) + 1;
    } else if (nOld > 0) {
      textUsed = nOld;  // the cones without names get an empty name each
    }
    textNeed = textUsed + 1;
    // Each name needs its ending zero, so a null or empty name still takes one byte.
    for (int i = 0; i < n; ++i) textNeed += (names && names[i] ? std::strlen(names[i]) : 0) + 1;
  }
  // Must precede the allocations and the casts below, which narrow these 64-bit sizes to int.
  if (memberCap >= 0x7fffffffLL || textNeed >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;

  char *newTypes = nullptr, *newText = nullptr;
  int *newBeg = nullptr, *newLen = nullptr, *newCols = nullptr, *newOfs = nullptr;
  unsigned char *newCount = nullptr;
  const mem_count_t capV = static_cast<mem_count_t>(mdl_cap(m->nVarsAlloc, nv));
  int rc = 0;
  // Each step runs only while rc is zero, so the first failure skips the rest and leaves the later
  // pointers null for the clean-up.
  rc = rc ? rc : grown_copy(&newTypes, m->pachConeTypes, nOld, nNew);
  rc = rc ? rc : grown_copy(&newBeg, m->paiConebegcone, nOld > 0 ? nOld + 1 : 0, nNew + 1);
  rc = rc ? rc : grown_copy(&newLen, m->panConeLen, nOld, nNew);
  rc = rc ? rc : grown_copy(&newCols, m->paiConecols, used, static_cast<mem_count_t>(memberCap));
  // Indexed by column, not by cone, so it is sized by the column capacity.
  rc = rc ? rc : grown_copy(&newCount, count, count ? capV : 0, capV);
  if (withNames) {
    rc = rc ? rc : grown_copy(&newOfs, m->paiConeNameOfs, m->paiConeNameOfs ? nOld : 0, nNew);
    rc = rc ? rc : grown_copy(&newText, m->pachConeNames, m->pachConeNames ? textUsed : 0,
                              static_cast<mem_count_t>(textNeed));
  }
  if (rc) {
    mem_free(&newTypes);
    mem_free(&newBeg);
    mem_free(&newLen);
    mem_free(&newCols);
    mem_free(&newCount);
    mem_free(&newOfs);
    mem_free(&newText);
    return KXERR_NOT_ENOUGH_MEMORY;
  }

  // Cones without a name text get an empty name each, laid end to end as every name
  // is: deleting cones compacts the text in place, name by name, and a name shared
  // by several cones would be copied over the names after it.
  if (withNames && !(m->paiConeNameOfs && m->pachConeNames) && nOld > 0) {
    // The offsets are rewritten as well as the text, since either one may have been missing. Three
    // unnamed cones get offsets 0, 1 and 2, and the first new name starts at 3.
    std::memset(newText, 0, static_cast<size_t>(nOld));
    for (int c = 0; c < nOld; ++c) newOfs[c] = c;
  }
  int end = used;
  long long textPos = textUsed;
  for (int i = 0; i < n; ++i) {
    const int c = nOld + i;
    const int len = starts[i + 1] - starts[i];
    newTypes[c] = types[i];
    newBeg[c] = end;
    newLen[c] = len;
    for (int k = 0; k < len; ++k) {
      const int j = members[starts[i] + k];
      newCols[end + k] = j;
      // Marks the column as taken, which is what the check at the top of a later call reads.
      newCount[j] = 1;
    }
    end += len;
    if (withNames) {
      const char *name = names && names[i] ? names[i] : "";
      const size_t nameLen = std::strlen(name);
      newOfs[c] = static_cast<int>(textPos);
      std::memcpy(newText + textPos, name, nameLen + 1);
      textPos += static_cast<long long>(nameLen) + 1;
    }
  }
  // The closing start: the next addition takes its used member count from this element.
  newBeg[nNew] = end;

  // Everything that could fail for lack of memory in building the arrays is done, so the old ones
  // can go.
  mem_free(&m->pachConeTypes);
  mem_free(&m->paiConebegcone);
  mem_free(&m->panConeLen);
  mem_free(&m->paiConecols);
  mem_free(&m->pachVarConeCount);
  m->pachConeTypes = newTypes;
  m->paiConebegcone = newBeg;
  m->panConeLen = newLen;
  m->paiConecols = newCols;
  m->pachVarConeCount = newCount;
  if (withNames) {
    mem_free(&m->paiConeNameOfs);
    mem_free(&m->pachConeNames);
    m->paiConeNameOfs = newOfs;
    m->pachConeNames = newText;
    opt_free_cone_name_hash(m);
  }
  m->nCones = nNew;
  m->nConennzAlloc = static_cast<int>(memberCap);
  m->nConennz += static_cast<int>(total);
  return after_addition(m, true);
}

// Follows the same stages as add_cones, but a column may belong to several sets.
int add_sets(KXmodel m, int n, const char *types, const int *card, const int *starts,
             const int *members) {
  if (n == 0) return 0;
  if (!m || !types || !starts || !members) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_ERROR_IN_INPUT;

  const int nv = m->nVars;
  std::vector<int> mark(static_cast<size_t>(nv > 0 ? nv : 1), 0);  // i + 1 within set i
  long long total = 0;
  for (int i = 0; i < n; ++i) {
    // Types are the byte values 1 to 4, not digit characters: '1' is 49 and is refused. The
    // unsigned cast turns negative bytes into large values, which are refused too.
    const int t = static_cast<unsigned char>(types[i]);
    if (t < 1 || t > 4) return KXERR_INVALID_CONSTRAINT_TYPE;
    // Type 4 is the one type that needs card here; a cardinality of zero is accepted.
    if (t == 4) {
      if (!card) return KXERR_ILLEGAL_NULL_POINTER;
      if (card[i] < 0) return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
    }
    const long long len = span_of(starts, i);
    // The minimum is two members for type 2, none for type 4 and one for types 1 and 3.
    if (len < (t == 2 ? 2 : (t == 4 ? 0 : 1))) return KXERR_INVALID_COLUMN_NONZEROES;
    for (long long k = starts[i]; k < starts[i] + len; ++k) {
      const int j = members[k];
      // Stamping with i + 1 saves clearing the marks between sets. Column 4 in set 0 is stamped 1;
      // in set 1 the test looks for 2, so it passes once and fails on a repeat within that set.
      if (j < 0 || j >= nv || mark[j] == i + 1) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
      mark[j] = i + 1;
    }
    total += len;
  }

  const int nOld = m->nSets, nNew = nOld + n;
  const int used = nOld > 0 ? m->paiSETbegcol[nOld] : 0;
  const long long memberCap = static_cast<long long>(std::max(m->nSETnnzAlloc, used)) + total;
  if (memberCap >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  char *newTypes = nullptr;
  int *newCard = nullptr, *newBeg = nullptr, *newLen = nullptr, *newCols = nullptr;
  int rc = 0;
  rc = rc ? rc : grown_copy(&newTypes, m->pachSETtype, nOld, nNew);
  // If the model kept no cardinalities, the earlier sets read as zero.
  rc = rc ? rc : grown_copy(&newCard, m->paiCardnum, m->paiCardnum ? nOld : 0, nNew);
  rc = rc ? rc : grown_copy(&newBeg, m->paiSETbegcol, nOld > 0 ? nOld + 1 : 0, nNew + 1);
  rc = rc ? rc : grown_copy(&newLen, m->panSETlen, nOld, nNew);
  rc = rc ? rc : grown_copy(&newCols, m->paiSETvarndx, used, static_cast<mem_count_t>(memberCap));
  if (rc) {
    mem_free(&newTypes);
    mem_free(&newCard);
    mem_free(&newBeg);
    mem_free(&newLen);
    mem_free(&newCols);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Appends the new sets behind the nOld stored ones, with members from position used on; the
  // returned end becomes the closing start.
  const int end = mdl_copy_sets(n, nOld, used, types, card, starts, members, newTypes, newCard,
                                newBeg, newLen, newCols);
  newBeg[nNew] = end;
  // Hands the grown arrays to the model; this function must not free them afterwards.
  mdl_install_set_arrays(m, newTypes, newCard, newBeg, newLen, newCols);
  m->nSets = nNew;
  m->nSetsAlloc = std::max(m->nSetsAlloc, nNew);
  m->nSETnnzAlloc = static_cast<int>(memberCap);
  m->nSETnnz += static_cast<int>(total);
  rc = after_addition(m, true);
  // The report is made even when the clean-up failed, and the earlier error takes precedence in
  // the result.
  const int report = opt_report_sets_stats(m);
  return rc ? rc : report;
}

}  // namespace

// Turns a failed vector allocation in the worker into an error code, so that it does not leave as
// an exception.
static int add_qc_terms_call(KXmodel pModel, int nQCnnz, const int *paiQCrows, const int *paiQCcols1,
                             const int *paiQCcols2, const double *padQCcoef) {
  try {
    return add_qc_terms(pModel, nQCnnz, paiQCrows, paiQCcols1, paiQCcols2, padQCcoef);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXaddQCterms(KXmodel pModel, int nQCnnz, const int *paiQCrows, const int *paiQCcols1,
                       const int *paiQCcols2, const double *padQCcoef) {
  return run_model_change(pModel, [&] {
    return add_qc_terms_call(pModel, nQCnnz, paiQCrows, paiQCcols1, paiQCcols2, padQCcoef);
  });
}

// The vector in add_cones is made before the raw blocks, so an exception from it leaves no block
// unfreed.
static int add_cones_call(KXmodel pModel, int nCone, const char *pszConeTypes, char **paszConeNames,
                          const int *paiConebegcol, const int *paiConecols) {
  try {
    return add_cones(pModel, nCone, pszConeTypes, paszConeNames, paiConebegcol, paiConecols);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// paszConeNames may be null, and so may single names in it; once a model keeps cone names, such
// cones get an empty one.
KXAPI int KXaddCones(KXmodel pModel, int nCone, const char *pszConeTypes, char **paszConeNames,
                     const int *paiConebegcol, const int *paiConecols) {
  return run_model_change(pModel, [&] {
    return add_cones_call(pModel, nCone, pszConeTypes, paszConeNames, paiConebegcol, paiConecols);
  });
}

static int add_sets_call(KXmodel pModel, int nSETS, const char *pszSETStype, const int *paiCARDnum,
                         const int *paiSETSbegcol, const int *paiSETSvarndx) {
  try {
    return add_sets(pModel, nSETS, pszSETStype, paiCARDnum, paiSETSbegcol, paiSETSvarndx);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// paiCARDnum may be null as long as no set has type 4.
KXAPI int KXaddSETS(KXmodel pModel, int nSETS, const char *pszSETStype, const int *paiCARDnum,
                    const int *paiSETSbegcol, const int *paiSETSvarndx) {
  return run_model_change(pModel, [&] {
    return add_sets_call(pModel, nSETS, pszSETStype, paiCARDnum, paiSETSbegcol, paiSETSvarndx);
  });
}
