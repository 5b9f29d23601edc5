// Replacing the members of one cone or one set, and extending or updating the list of
// semicontinuous columns.  The member arrays are rebuilt in fresh blocks, so that a
// refused or failed edit leaves the model as it was; the kept simplex context is left
// alone (the semicontinuous edit patches it through its bound edits).
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "model/edit_steps.h"
#include "model/load_common.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

namespace {

// Member array with the members of object k replaced by cols[0..n): the new array
// (capacity cap), its starts and the new total.  0 or 2001.
int replace_members(int count, const int *beg, const int *len, const int *members, int k, int n,
                    const int *cols, int cap, int **outMembers, std::vector<int> &starts,
                    int *total) {
  // The sum is 64 bits wide so that the limit test sees the true total before it is narrowed to
  // int.
  long long t = 0;
  for (int i = 0; i < count; ++i) t += i == k ? n : len[i];
  if (t >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  // The capacity does not fall below the old one, and at least one element is requested even when
  // all objects are empty.
  cap = std::max(cap, static_cast<int>(t));
  int *out = nullptr;
  if (mem_calloc_ints(&out, std::max(cap, 1), MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  starts.assign(static_cast<size_t>(count) + 1, 0);
  int w = 0;
  for (int i = 0; i < count; ++i) {
    // Objects are packed without gaps in index order. Lengths 2, 3, 1 with object 1 cut to one
    // member give starts 0, 2, 3 and a total of 4.
    starts[i] = w;
    if (i == k) {
      std::memcpy(out + w, cols, sizeof(int) * static_cast<size_t>(n));
      w += n;
    } else {
      std::memcpy(out + w, members + beg[i], sizeof(int) * static_cast<size_t>(len[i]));
      w += len[i];
    }
  }
  // The extra last start holds the total, so the caller's start array needs room for count + 1
  // values.
  starts[count] = w;
  *outMembers = out;
  *total = w;
  return 0;
}

// Replaces the member list of cone k. All checks and the allocation come before the first write to
// the model, so an error return leaves the cone untouched.
int modify_cone(KXmodel m, char type, int k, int n, const int *cols) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (k < 0 || k >= m->nCones) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  // An unknown type passes this length test and is refused by the next line.
  if ((type == 'Q' && n < 1) || (type == 'R' && n < 2)) return KXERR_INVALID_COLUMN_NONZEROES;
  if (type != 'Q' && type != 'R') return KXERR_INVALID_CONSTRAINT_TYPE;
  if (!cols) return KXERR_ILLEGAL_NULL_POINTER;
  // A new member must be free of every other cone and listed once.
  std::vector<char> mine(static_cast<size_t>(m->nVars), 0), seen(static_cast<size_t>(m->nVars), 0);
  // Marking the present members lets the new list name them again, although their cone count is
  // already nonzero.
  for (int t = m->paiConebegcone[k]; t < m->paiConebegcone[k] + m->panConeLen[k]; ++t)
    mine[m->paiConecols[t]] = 1;
  for (int q = 0; q < n; ++q) {
    const int c = cols[q];
    // A repeated column gets the same code as one out of range.
    if (c < 0 || c >= m->nVars || seen[c]) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (!mine[c] && m->pachVarConeCount && m->pachVarConeCount[c] != 0)
      return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    seen[c] = 1;
  }
  int *members = nullptr, total = 0;
  std::vector<int> starts;
  int rc = replace_members(m->nCones, m->paiConebegcone, m->panConeLen, m->paiConecols, k, n, cols,
                           m->nConennzAlloc, &members, starts, &total);
  if (rc) return rc;
  // The old members are read from paiConecols, so their counts must be cleared before that array
  // is freed. Clearing first and setting afterwards also leaves a column that stays in the cone at
  // 1: going from 0, 1, 2 to 1, 4 ends with 1 and 4 marked.
  for (int t = m->paiConebegcone[k]; t < m->paiConebegcone[k] + m->panConeLen[k]; ++t)
    if (m->pachVarConeCount) m->pachVarConeCount[m->paiConecols[t]] = 0;
  mem_free(&m->paiConecols);
  m->paiConecols = members;
  // This repeats the size rule of replace_members, so the recorded capacity matches the new block.
  m->nConennzAlloc = std::max(m->nConennzAlloc, total);
  // Starts of the later cones shift when the length changes, so all nCones + 1 values are
  // rewritten.
  std::copy(starts.begin(), starts.end(), m->paiConebegcone);
  m->panConeLen[k] = n;
  m->nConennz = total;
  if (m->pachVarConeCount)
    for (int q = 0; q < n; ++q) m->pachVarConeCount[cols[q]] = 1;
  m->nLoadState = KX_STATUS_LOADED;
  mdl_reset_solution_partial(m);
  mdl_mip_status_unknown(m);
  mdl_drop_presolve(m);
  opt_free_cone_name_hash(m);
  return 0;
}

// Replaces the member list of set k. Unlike cones, sets may share columns, so there is no test
// against the other sets.
int modify_set(KXmodel m, char type, int k, int n, const int *cols) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (k < 0 || k >= m->nSets) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  // Types 1 and 3 need one member and type 2 needs two; type 4 may be empty, and a negative count
  // for it is caught further down.
  if (((type == 1 || type == 3) && n < 1) || (type == 2 && n < 2)) return KXERR_INVALID_COLUMN_NONZEROES;
  if (type < 1 || type > 4) return KXERR_INVALID_CONSTRAINT_TYPE;
  if (n > 0 && !cols) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_INVALID_COLUMN_NONZEROES;
  std::vector<char> seen(static_cast<size_t>(m->nVars), 0);
  for (int q = 0; q < n; ++q) {
    const int c = cols[q];
    if (c < 0 || c >= m->nVars) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (seen[c]) return KXERR_INDEX_HAS_DUPLICATES;
    seen[c] = 1;
  }
  int *members = nullptr, total = 0;
  std::vector<int> starts;
  int rc = replace_members(m->nSets, m->paiSETbegcol, m->panSETlen, m->paiSETvarndx, k, n, cols,
                           m->nSETnnzAlloc, &members, starts, &total);
  if (rc) return rc;
  mem_free(&m->paiSETvarndx);
  m->paiSETvarndx = members;
  m->nSETnnzAlloc = std::max(m->nSETnnzAlloc, total);
  std::copy(starts.begin(), starts.end(), m->paiSETbegcol);
  m->panSETlen[k] = n;
  m->nSETnnz = total;
  m->nLoadState = KX_STATUS_LOADED;
  mdl_reset_solution_partial(m);
  mdl_drop_mip_solution(m);
  mdl_drop_presolve(m);
  // The edit is complete by now; the return value is that of the statistics report.
  return opt_report_sets_stats(m);
}

// Updates the limits of columns that are already semicontinuous and appends the others to the
// list.
int modify_sc(KXmodel m, int n, const int *cols, const double *lo, const double *up) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n == 0) return 0;
  // The list can be extended but not started here: the model must already have a semicontinuous
  // column and its position array.
  if (m->nSCVars < 1 || !m->paiSCpos) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  if (n < 0 || !cols || !lo || !up) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<char> seen(static_cast<size_t>(m->nVars), 0);
  int fresh = 0;
  for (int q = 0; q < n; ++q) {
    const int c = cols[q];
    if (c < 0 || c >= m->nVars) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (lo[q] < 0.0 || lo[q] > up[q]) return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
    if (seen[c]) return KXERR_INDEX_HAS_DUPLICATES;
    seen[c] = 1;
    // paiSCpos holds the list position plus one, so 0 marks a column that is not in the list. The
    // count of such columns fixes the size of the new blocks.
    if (m->paiSCpos[c] <= 0) ++fresh;
  }
  const int total = m->nSCVars + fresh;
  int *ndx = nullptr;
  double *low = nullptr;
  if (mem_calloc_ints(&ndx, total, MEM_HERE) || mem_calloc_doubles(&low, total, MEM_HERE)) {
    mem_free(&ndx);
    mem_free(&low);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Old entries keep their places, so the positions stored in paiSCpos stay valid.
  std::memcpy(ndx, m->paiSCvarndx, sizeof(int) * static_cast<size_t>(m->nSCVars));
  std::memcpy(low, m->padSClower, sizeof(double) * static_cast<size_t>(m->nSCVars));
  mem_free(&m->paiSCvarndx);
  mem_free(&m->padSClower);
  m->paiSCvarndx = ndx;
  m->padSClower = low;
  for (int q = 0; q < n; ++q) {
    const int c = cols[q];
    if (m->paiSCpos[c] > 0) {
      m->padSClower[m->paiSCpos[c] - 1] = lo[q];
    } else {
      m->paiSCvarndx[m->nSCVars] = c;
      m->padSClower[m->nSCVars] = lo[q];
      // With three columns in the list, a new one goes to index 3 and gets position 4, the count
      // after the increment.
      m->paiSCpos[c] = ++m->nSCVars;
    }
  }
  // The blocks were sized to the exact total, so capacity and count agree.
  m->nSCVarsAlloc = m->nSCVars;
  // The flag is up only around the bound edits and is lowered whether or not they succeed.
  m->nSCLoading = 1;
  int rc = KXmodifyUpperBounds(m, n, cols, up);
  const double zero = 0.0;
  for (int q = 0; q < n && !rc; ++q)
    if (m->padL[cols[q]] != 0.0) rc = KXmodifyLowerBounds(m, 1, &cols[q], &zero);
  m->nSCLoading = 0;
  m->nLoadState = KX_STATUS_LOADED;
  mdl_reset_solution_partial(m);
  mdl_drop_mip_solution(m);
  mdl_drop_presolve(m);
  const int report = opt_report_semicont_stats(m);
  // An error from the bound edits takes precedence over one from the report.
  return rc ? rc : report;
}

}  // namespace

KXAPI int KXmodifyCone(KXmodel pModel, char cConeType, int iCone, int nConeNz,
                       const int *paiConeCols) {
  return run_model_change(pModel, [&] {
    return modify_cone(pModel, cConeType, iCone, nConeNz, paiConeCols);
  });
}

KXAPI int KXmodifySET(KXmodel pModel, char cSETtype, int iSET, int nSETnnz, const int *paiSETcols) {
  return run_model_change(pModel, [&] {
    return modify_set(pModel, cSETtype, iSET, nSETnnz, paiSETcols);
  });
}

// The values in padL go to the list's own lower limits, while padU becomes the ordinary upper
// bounds of the columns.
KXAPI int KXmodifySemiContVars(KXmodel pModel, int nSCVars, const int *paiVars, const double *padL,
                               const double *padU) {
  return run_model_change(pModel, [&] { return modify_sc(pModel, nSCVars, paiVars, padL, padU); });
}
