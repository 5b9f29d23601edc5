// Stand-ins for the bound, row-type and column-append edits (see edits_pending.h).
#include "model/edits_pending.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "driver/host_level.h"
#include "driver/model_stats.h"
#include "model/load_common.h"
#include "model/queries.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/mem.h"

namespace {

// Bounds at or beyond this magnitude count as infinite.
constexpr double kInf = 1e30;

// Integer status of a working copy belongs to its solve and is left alone.
void mip_status_unknown(KXmodel m) {
  if (!mdl_is_working_copy(m) && m->pMipSolution) m->pMipSolution->nMipStatus = KX_STATUS_UNKNOWN;
}

void drop_mip_solution(KXmodel m) {
  if (!mdl_is_working_copy(m)) mdl_free_mip_solution(&m->pMipSolution);
}

void stats_stale(KXmodel m) {
  if (m->pModelStats && opt_is_host_level(m)) m->pModelStats->nStatsValid = 0;
}

// Basis status of a nonbasic column after one of its bounds changed (old bounds lo, up).
int adjust_status(int st, bool lower, double lo, double up, double v) {
  // Codes of 0 and above are not nonbasic statuses and pass through unchanged.
  if (st >= 0) return st;
  if (lower) {
    // A column that was fixed moves to the bound that is not being edited, so its value holds:
    // fixed at 5 with the lower bound now 2, it sits at its upper bound and is still 5.
    if (lo == up) return KX_BASTYPE_ATUP;
    if (st == KX_BASTYPE_FNUL && v > -kInf) return KX_BASTYPE_ATLO;
    // A column cannot rest on a bound that has become infinite. With old bounds 0 and 10 and a new
    // lower bound of -1e30 it goes to the upper bound; with no finite upper bound either, it
    // becomes nonbasic free.
    if (st == KX_BASTYPE_ATLO && v <= -kInf) return up >= kInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATUP;
    return st;
  }
  // The upper side mirrors the lower one: a fixed column stays at its unmoved lower bound, and one
  // whose upper bound becomes infinite falls back to a finite lower bound or to free.
  if (up == lo) return KX_BASTYPE_ATLO;
  if (st == KX_BASTYPE_FNUL && v < kInf) return KX_BASTYPE_ATUP;
  if (st == KX_BASTYPE_ATUP && v >= kInf) return lo <= -kInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATLO;
  return st;
}

// Serves both bound functions, with lower choosing the array. It checks the whole list first, then
// adapts the basis, then stores the bounds, so an error return changes nothing.
int modify_bounds(KXmodel m, int n, const int *cols, const double *vals, bool lower) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  double *bnd = lower ? m->padL : m->padU;
  if (!bnd) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 1) return 0;
  if (!cols || !vals) return KXERR_ILLEGAL_NULL_POINTER;
  int changed = 0;
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
    // Columns with a positive paiSCpos entry are refused unless nSCLoading is set, which lets the
    // loading step itself change their bounds.
    if (!m->nSCLoading && m->nSCVars > 0 && m->paiSCpos && m->paiSCpos[j] > 0)
      return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
    // Counting real changes lets a call that only repeats the current bounds return early, keeping
    // the solution statuses and solver memory.
    if (vals[k] != bnd[j]) ++changed;
  }
  if (!changed) return 0;

  m->nLoadState = KX_STATUS_LOADED;
  LpNlpSolution *s = m->pSolution;
  if (s) {
    s->nModelStatus = KX_STATUS_LOADED;
    if (s->nBasisStatus != KX_STATUS_UNLOADED) {
      s->nBasisStatus = KX_STATUS_LOADED;
      // This must run before the new bounds are stored, because adjust_status compares the new
      // value with the old bounds in padL and padU.
      if (s->panCstatus)
        for (int k = 0; k < n; ++k) {
          const int j = cols[k];
          if (j >= s->nVarsCap || vals[k] == bnd[j]) continue;
          s->panCstatus[j] = adjust_status(s->panCstatus[j], lower, m->padL[j], m->padU[j], vals[k]);
        }
    }
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    s->nMethodPlus1 = 0;
  }
  // Only the infinite side is clamped: a lower bound of -1e40 is stored as -1e30, an upper bound
  // of 1e40 as 1e30. When a column is listed twice, the last value stays.
  for (int k = 0; k < n; ++k)
    bnd[cols[k]] = lower ? std::max(vals[k], -kInf) : std::min(vals[k], kInf);
  mip_status_unknown(m);
  opt_discard_presolved_model(m);
  KXfreeSolverMemory(m);
  return 0;
}

bool valid_row_type(char t) { return t == 'E' || t == 'L' || t == 'G' || t == 'N'; }
bool valid_col_type(char t) { return t == 'C' || t == 'I' || t == 'B'; }

// Moves *p (oldBytes in use, or null) into a zeroed block of newBytes; the old block
// is released only once the new one exists.
int regrow_bytes(void **p, mem_count_t oldBytes, mem_count_t newBytes, bool makeWhenAbsent) {
  // An optional array the model does not have stays null unless the caller asks for it to be made.
  if (!*p && !makeWhenAbsent) return 0;
  char *q = nullptr;
  if (mem_calloc_chars(&q, newBytes, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (*p && oldBytes > 0) std::memcpy(q, *p, std::min(oldBytes, newBytes));
  mem_free(reinterpret_cast<char **>(p));
  *p = q;
  return 0;
}

// Takes element counts and turns them into bytes. Entries beyond the old count come out as zero,
// which callers rely on for new columns.
template <typename T>
int regrow(T **p, mem_count_t oldCount, mem_count_t newCount, bool make = false) {
  return regrow_bytes(reinterpret_cast<void **>(p), oldCount * sizeof(T), newCount * sizeof(T),
                      make);
}

// Column capacity c (> the current one) for every per-column array that exists; the
// five arrays of the linear model are made when absent.
int grow_column_capacity(KXmodel m, int c) {
  // Taking the larger of the two makes sure every column in use is copied, even where the recorded
  // capacity is below nVars.
  const mem_count_t old = static_cast<mem_count_t>(std::max(m->nVarsAlloc, m->nVars));
  const mem_count_t cc = static_cast<mem_count_t>(c);
  int rc = 0;
  // After the first failure the remaining calls are skipped. Arrays already grown stay larger,
  // while nVarsAlloc keeps its old value, which is still a valid size for all of them.
  rc = rc ? rc : regrow(&m->padC, old, cc, true);
  // Start arrays need one entry more than there are columns, since the entry after the last column
  // marks its end.
  rc = rc ? rc : regrow(&m->paiAcols, old + 1, cc + 1, true);
  rc = rc ? rc : regrow(&m->padL, old, cc, true);
  rc = rc ? rc : regrow(&m->padU, old, cc, true);
  rc = rc ? rc : regrow(&m->panAcols, old, cc, true);
  rc = rc ? rc : regrow(&m->pachVarTypes, old, cc);
  rc = rc ? rc : regrow(&m->panPriority, old, cc);
  rc = rc ? rc : regrow(&m->padVarStartPoint, old, cc);
  rc = rc ? rc : regrow(&m->padMIPStartPoint, old, cc);
  rc = rc ? rc : regrow(&m->panNLPcols, old, cc);
  rc = rc ? rc : regrow(&m->paiNLPcols, old + 1, cc + 1);
  rc = rc ? rc : regrow(&m->paiNLPobj, old, cc);
  rc = rc ? rc : regrow(&m->paiNLPobjPos, old, cc);
  rc = rc ? rc : regrow(&m->paiVarNameOfs, old, cc);
  rc = rc ? rc : regrow(&m->pachVarConeCount, old, cc);
  rc = rc ? rc : regrow(&m->padQCdiag, 2 * old, 2 * cc);
  if (rc) return rc;
  m->nVarsAlloc = c;
  return 0;
}

// Appends n columns in three stages: check the input, grow every array, then write the columns and
// reset what depended on the old column count. nVars is raised only after the column data is in
// place, so a failure while growing leaves the model with its old columns. Null starts means that
// all new columns are empty.
int add_variables(KXmodel m, int n, const char *types, char **names, const int *starts,
                  const int *lengths, const double *values, const int *rows, const double *costs,
                  const double *lower, const double *upper) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 1) return 0;
  if (m->nInstructLoaded && m->pInstructList) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  std::vector<int> count(static_cast<size_t>(n), 0);
  long long t = 0;
  if (starts) {
    if (!values || !rows) {
      // Missing values or rows are acceptable only when every new column is empty.
      for (int i = 0; i < n; ++i)
        if ((lengths ? lengths[i] : starts[i + 1] - starts[i]) > 0) return KXERR_ILLEGAL_NULL_POINTER;
    }
    for (int i = 0; i < n; ++i) {
      // Without lengths, each column ends where the next one starts, so starts needs n + 1
      // entries: {0, 2, 5} gives lengths 2 and 3.
      const int c = lengths ? lengths[i] : starts[i + 1] - starts[i];
      if (c < 0 || starts[i] < 0) return KXERR_INVALID_COLUMN_NONZEROES;
      count[i] = c;
      t += c;
      for (int k = starts[i]; k < starts[i] + c; ++k)
        if (rows[k] < 0 || rows[k] >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
    }
  }
  if (types)
    for (int i = 0; i < n; ++i)
      if (!valid_col_type(types[i])) return KXERR_PARAMETER_OUT_OF_RANGE;

  const int nOld = m->nVars;
  int rc = 0;
  // The 100 spare columns keep a series of small additions from reallocating each time: 50 columns
  // plus 10 gives room for 160.
  if (nOld + n > m->nVarsAlloc || !m->paiAcols) rc = grow_column_capacity(m, nOld + n + 100);
  if (rc) return rc;
  const int cap = std::max(m->nVarsAlloc, nOld + n);
  if (types && !m->pachVarTypes) {
    rc = mem_calloc_chars(&m->pachVarTypes, cap, MEM_HERE);
    if (rc) return rc;
    // Existing columns had no stored type until now, so the whole array starts as continuous; the
    // types of the new columns are written further down.
    std::memset(m->pachVarTypes, 'C', static_cast<size_t>(cap));
  }
  // New entries go after the start that closes the last column, not after nNonz, because the two
  // can differ when columns have gaps behind them.
  const long long usedEnd = nOld > 0 ? m->paiAcols[nOld] : 0;
  if (m->nNonzAlloc == 0 || usedEnd + t > m->nNonzAlloc) {
    // With 900 entries used, 200 to add and room for 1000, the new size is 1100 + 1000 + 100 =
    // 2200. The sum is formed in long long so that the limit test below comes before the narrowing
    // to int.
    const long long z = std::max<long long>(usedEnd + t, m->nNonzAlloc) + std::max<long long>(t, 1000) + 100;
    if (z >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
    const mem_count_t old = static_cast<mem_count_t>(m->nNonzAlloc) + 1;
    rc = regrow(&m->paiArows, old, static_cast<mem_count_t>(z) + 1, true);
    if (!rc) rc = regrow(&m->padAcoef, old, static_cast<mem_count_t>(z) + 1, true);
    if (rc) return rc;
    m->nNonzAlloc = static_cast<int>(z);
  }

  // Names: offsets for every new column whenever the model keeps column names.
  if (names || m->paiVarNameOfs) {
    long long T = 0;
    // Each name takes its length plus a terminator, and a null name just the terminator: "ab" and
    // null need 3 + 1 = 4 characters.
    if (names)
      for (int i = 0; i < n; ++i) T += (names[i] ? std::strlen(names[i]) : 0) + 1;
    const long long X = T > 0 ? T : n + 1;
    if (!m->paiVarNameOfs) {
      rc = mem_calloc_ints(&m->paiVarNameOfs, cap, MEM_HERE);
      if (rc) return rc;
    }
    const int used = mdl_name_text_size(m->paiVarNameOfs, m->pachVarNames, nOld);
    if (m->pachVarNames) {
      const long long need = used + X;
      if (need >= m->nVarNamesAlloc) {
        if (need >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
        rc = regrow(&m->pachVarNames, static_cast<mem_count_t>(used),
                    static_cast<mem_count_t>(need) + 1);
        if (rc) return rc;
        m->nVarNamesAlloc = static_cast<int>(need);
      }
    } else {
      const long long size = std::max<long long>(m->nVarNamesAlloc, X + 1);
      if (size >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
      rc = mem_calloc_chars(&m->pachVarNames, static_cast<mem_count_t>(size) + 1, MEM_HERE);
      if (rc) return rc;
      m->nVarNamesAlloc = static_cast<int>(size);
      // Columns that had no name text get the empty name at offset 0.
      for (int j = 0; j < nOld; ++j) m->paiVarNameOfs[j] = 0;
    }
    // The end of the text is computed again, since the branch above may have made a new text block
    // and set the old offsets to 0.
    int pos = nOld > 0 ? mdl_name_text_size(m->paiVarNameOfs, m->pachVarNames, nOld) : 0;
    for (int i = 0; i < n; ++i) {
      // A column without a name still gets its own empty string, so offsets keep increasing by at
      // least one per new column.
      const char *name = (names && names[i]) ? names[i] : "";
      const size_t len = std::strlen(name);
      m->paiVarNameOfs[nOld + i] = pos;
      std::memcpy(m->pachVarNames + pos, name, len + 1);
      pos += static_cast<int>(len) + 1;
    }
  }

  if (nOld == 0) m->paiAcols[0] = 0;
  for (int i = 0; i < n; ++i) {
    const int j = nOld + i;
    if (m->paiNLPobjPos) m->paiNLPobjPos[j] = 0;
    if (m->panNLPcols) m->panNLPcols[j] = 0;
    // Repeating the previous start gives the new column an empty range.
    if (m->paiNLPcols) m->paiNLPcols[j + 1] = m->paiNLPcols[j];
    if (m->pachVarConeCount) m->pachVarConeCount[j] = 0;
    m->padC[j] = costs ? costs[i] : 0.0;
    m->padL[j] = lower ? std::max(lower[i], -kInf) : 0.0;
    m->padU[j] = upper ? std::min(upper[i], kInf) : kInf;
    if (m->pachVarTypes) m->pachVarTypes[j] = types ? types[i] : 'C';
    if (m->panPriority) m->panPriority[j] = 0;
    if (m->padVarStartPoint) m->padVarStartPoint[j] = 0.0;
    if (m->padMIPStartPoint) m->padMIPStartPoint[j] = 0.0;
    // Each column begins where the one before it ended, so the columns must be written in order:
    // from start 10, counts 2 and 3 give the next starts 12 and 15.
    const int beg = m->paiAcols[j];
    for (int k = 0; k < count[i]; ++k) {
      m->paiArows[beg + k] = rows[starts[i] + k];
      m->padAcoef[beg + k] = values[starts[i] + k];
    }
    m->panAcols[j] = count[i];
    m->paiAcols[j + 1] = beg + count[i];
    m->nNonz += count[i];
  }
  // grow_column_capacity does not cover this array, so it is extended here to exactly the new
  // column count. The zeroed entries leave the new columns open to bound changes in modify_bounds.
  if (m->paiSCpos && !m->nSCLoading && m->nSCVars > 0) {
    rc = regrow(&m->paiSCpos, static_cast<mem_count_t>(nOld), static_cast<mem_count_t>(nOld) + n);
    if (rc) return rc;
  }

  // The order of the incoming row indices is not checked, so the sorted mark has to go; until it
  // is set again, mdl_find_duplicate_columns returns 0 without searching.
  m->nSortedCols = 0;
  m->nVars = nOld + n;
  rc = 0;
  LpNlpSolution *s = m->pSolution;
  if (s) {
    s->nModelStatus = KX_STATUS_LOADED;
    rc = mdl_resize_lp_solution(m);
    s = m->pSolution;
  }
  if (m->pMipSolution && !mdl_is_working_copy(m)) {
    // A failed resize does not stop the remaining steps, because the columns already belong to the
    // model; the first error is kept and returned at the end.
    const int r2 = mdl_resize_mip_solution(m);
    if (!rc) rc = r2;
  }
  if (!mdl_is_working_copy(m)) mem_free(&m->padMIPStartPoint);
  if (m->pGopSolution) {
    const int r3 = mdl_resize_gop_solution(m);
    if (!rc) rc = r3;
  }
  mem_free(&m->padVarStartPoint);
  opt_free_matrix_copies(m);
  if (s) {
    // A usable basis is kept by making every new column nonbasic, at the finite bound nearer to
    // zero. Bounds 0 and 1e30 give the lower bound, -50 and 3 the upper bound, and two infinite
    // bounds give nonbasic free.
    if ((s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL || s->nBasisStatus == KX_STATUS_LOADED) &&
        s->panCstatus) {
      s->nBasisStatus = KX_STATUS_LOADED;
      for (int j = nOld; j < m->nVars; ++j) {
        const double lo = m->padL[j], up = m->padU[j];
        s->panCstatus[j] = (lo > -kInf && std::abs(lo) <= std::abs(up)) ? KX_BASTYPE_ATLO
                           : up >= kInf                                  ? KX_BASTYPE_FNUL
                                                                         : KX_BASTYPE_ATUP;
      }
    }
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    s->nModelStatus = KX_STATUS_UNKNOWN;
  }
  m->nQCConeRows = 0;
  opt_free_col_name_hash(m);
  opt_free_row_names(m);
  drop_mip_solution(m);
  opt_discard_presolved_model(m);
  KXfreeSolverMemory(m);
  mdl_free_block_structure(&m->pBlockStructure);
  m->nCutPoolMergeCurrent = 0;
  stats_stale(m);
  return rc;
}

}  // namespace

int KXmodifyLowerBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padL) {
  return modify_bounds(pModel, nVars, paiVars, padL, true);
}

int KXmodifyUpperBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padU) {
  return modify_bounds(pModel, nVars, paiVars, padU, false);
}

int KXmodifyConstraintType(KXmodel m, int n, const int *rows, const char *types) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n == 0) return 0;
  if (!m->pachConTypes || !rows || !types) return KXERR_ILLEGAL_NULL_POINTER;
  // Rows and types are all checked before the first one is written, so an error leaves every type
  // as it was. Unlike the bound functions, this one resets the statuses even when no type differs.
  for (int k = 0; k < n; ++k) {
    if (rows[k] < 0 || rows[k] >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
    if (!valid_row_type(types[k])) return KXERR_PARAMETER_OUT_OF_RANGE;
  }
  for (int k = 0; k < n; ++k) m->pachConTypes[rows[k]] = types[k];
  opt_discard_presolved_model(m);
  KXfreeSolverMemory(m);
  m->nLoadState = KX_STATUS_LOADED;
  if (LpNlpSolution *s = m->pSolution) {
    s->nModelStatus = KX_STATUS_LOADED;
    if (s->nBasisStatus != KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_LOADED;
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_LOADED;
  }
  mip_status_unknown(m);
  return 0;
}

int KXaddVariables(KXmodel pModel, int nVars, const char *pszVarTypes, char **paszVarNames,
                   const int *paiAcols, const int *panAcols, const double *padAcoef,
                   const int *paiArows, const double *padC, const double *padL,
                   const double *padU) {
  // The count vector in add_variables reports lack of memory by throwing; it is turned into an
  // error code here so that the exception does not reach the caller.
  try {
    return add_variables(pModel, nVars, pszVarTypes, paszVarNames, paiAcols, panAcols, padAcoef,
                         paiArows, padC, padL, padU);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
