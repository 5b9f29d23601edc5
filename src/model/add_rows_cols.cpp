// Growing a loaded model: appending rows and columns with their coefficients, names
// and bounds, reserving capacity and making room inside the column storage.  Every
// append checks all of its input before it changes anything; it keeps a stored basis
// complete (new slacks basic, new columns nonbasic at a bound) and releases the
// solver memory, handing the new data to an external solver's task when it can take
// it.
#include "kavor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "driver/host_level.h"
#include "driver/info/model_stats.h"
#include "model/column_space.h"
#include "model/edit_steps.h"
#include "model/instruct_edits.h"
#include "model/load_common.h"
#include "model/queries.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

namespace {

constexpr double kInf = MDL_INF;

bool valid_row_type(char t) { return t == 'E' || t == 'L' || t == 'G' || t == 'N'; }
bool valid_col_type(char t) { return t == 'C' || t == 'I' || t == 'B'; }

// Moves *p (oldBytes in use, or null) into a zeroed block of newBytes; the old block
// is released only once the new one exists.
int regrow_bytes(void **p, mem_count_t oldBytes, mem_count_t newBytes, bool makeWhenAbsent) {
  if (!*p && !makeWhenAbsent) return 0;
  char *q = nullptr;
  if (mem_calloc_chars(&q, newBytes, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (*p && oldBytes > 0) std::memcpy(q, *p, std::min(oldBytes, newBytes));
  mem_free(reinterpret_cast<char **>(p));
  *p = q;
  return 0;
}

template <typename T>
int regrow(T **p, mem_count_t oldCount, mem_count_t newCount, bool make = false) {
  return regrow_bytes(reinterpret_cast<void **>(p), oldCount * sizeof(T), newCount * sizeof(T),
                      make);
}

// Bytes the name texts of n new rows or columns take, each with its ending zero
// (null names: none).
long long names_text_length(int n, char **names) {
  long long T = 0;
  if (names)
    for (int i = 0; i < n; ++i) T += (names[i] ? std::strlen(names[i]) : 0) + 1;
  return T;
}

// Writes the names of n new entries (null: empty names) into text from pos on and
// points their offsets, after the nOld existing ones, at them.
void write_names(int *offsets, char *text, int nOld, int n, char **names, int pos) {
  for (int i = 0; i < n; ++i) {
    const char *name = (names && names[i]) ? names[i] : "";
    const size_t len = std::strlen(name);
    offsets[nOld + i] = pos;
    std::memcpy(text + pos, name, len + 1);
    pos += static_cast<int>(len) + 1;
  }
}

// Column capacity c (> the current one) for every per-column array that exists; the
// five arrays of the linear model are made when absent.
int grow_column_capacity(KXmodel m, int c) {
  const mem_count_t old = static_cast<mem_count_t>(std::max(m->nVarsAlloc, m->nVars));
  const mem_count_t cc = static_cast<mem_count_t>(c);
  int rc = 0;
  rc = rc ? rc : regrow(&m->padC, old, cc, true);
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

int add_variables(KXmodel m, int n, const char *types, char **names, const int *starts,
                  const int *lengths, const double *values, const int *rows, const double *costs,
                  const double *lower, const double *upper) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 1) return 0;
  std::vector<int> count(static_cast<size_t>(n), 0);
  long long t = 0;
  if (starts) {
    if (!values || !rows) {
      for (int i = 0; i < n; ++i)
        if ((lengths ? lengths[i] : starts[i + 1] - starts[i]) > 0) return KXERR_ILLEGAL_NULL_POINTER;
    }
    for (int i = 0; i < n; ++i) {
      const int c = lengths ? lengths[i] : starts[i + 1] - starts[i];
      // A length runs at most to the next start: the starts size the caller's arrays
      // and the room this call makes for the new entries.
      if (c < 0 || starts[i] < 0 || c > starts[i + 1] - starts[i])
        return KXERR_INVALID_COLUMN_NONZEROES;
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
  if (nOld + n > m->nVarsAlloc || !m->paiAcols) rc = grow_column_capacity(m, nOld + n + 100);
  if (rc) return rc;
  const int cap = std::max(m->nVarsAlloc, nOld + n);
  if (types && !m->pachVarTypes) {
    rc = mem_calloc_chars(&m->pachVarTypes, cap, MEM_HERE);
    if (rc) return rc;
    std::memset(m->pachVarTypes, 'C', static_cast<size_t>(cap));
  }
  const long long usedEnd = nOld > 0 ? m->paiAcols[nOld] : 0;
  if (m->nNonzAlloc == 0 || usedEnd + t > m->nNonzAlloc) {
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
    const long long T = names_text_length(n, names);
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
      const long long size = std::max<long long>(m->nVarNamesAlloc, nOld + X + 1);
      if (size >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
      rc = mem_calloc_chars(&m->pachVarNames, static_cast<mem_count_t>(size) + 1, MEM_HERE);
      if (rc) return rc;
      m->nVarNamesAlloc = static_cast<int>(size);
      // Columns that had no name text get an empty name each, laid end to end as
      // every name is: the deletions compact the text in place, name by name, and
      // a name shared by several columns would be copied over the names after it.
      for (int j = 0; j < nOld; ++j) m->paiVarNameOfs[j] = j;
    }
    const int pos = nOld > 0 ? mdl_name_text_size(m->paiVarNameOfs, m->pachVarNames, nOld) : 0;
    write_names(m->paiVarNameOfs, m->pachVarNames, nOld, n, names, pos);
  }

  // Entries of one new column in the same row are one entry holding their sum, as
  // in every matrix the interface takes; mark[r] is the position of row r plus one.
  int *mark = nullptr;
  if (starts && m->nCons > 0) {
    rc = mem_calloc_ints(&mark, m->nCons, MEM_HERE);
    if (rc) return rc;
  }
  if (nOld == 0) m->paiAcols[0] = 0;
  // The new entries count into nNonz only with the columns themselves (below).
  int added = 0;
  for (int i = 0; i < n; ++i) {
    const int j = nOld + i;
    if (m->paiNLPobjPos) m->paiNLPobjPos[j] = 0;
    if (m->panNLPcols) m->panNLPcols[j] = 0;
    if (m->paiNLPcols) m->paiNLPcols[j + 1] = m->paiNLPcols[j];
    if (m->pachVarConeCount) m->pachVarConeCount[j] = 0;
    m->padC[j] = costs ? costs[i] : 0.0;
    m->padL[j] = lower ? std::max(lower[i], -kInf) : 0.0;
    m->padU[j] = upper ? std::min(upper[i], kInf) : kInf;
    if (m->pachVarTypes) m->pachVarTypes[j] = types ? types[i] : 'C';
    if (m->panPriority) m->panPriority[j] = 0;
    if (m->padVarStartPoint) m->padVarStartPoint[j] = 0.0;
    if (m->padMIPStartPoint) m->padMIPStartPoint[j] = 0.0;
    const int beg = m->paiAcols[j];
    int len = 0;
    for (int k = 0; k < count[i]; ++k) {
      const int r = rows[starts[i] + k];
      if (mark[r] > 0) {
        m->padAcoef[mark[r] - 1] += values[starts[i] + k];
        continue;
      }
      m->paiArows[beg + len] = r;
      m->padAcoef[beg + len] = values[starts[i] + k];
      mark[r] = beg + len + 1;
      ++len;
    }
    for (int k = 0; k < len; ++k) mark[m->paiArows[beg + k]] = 0;
    m->panAcols[j] = len;
    m->paiAcols[j + 1] = beg + len;
    added += len;
  }
  mem_free(&mark);
  if (m->paiSCpos && !m->nSCLoading && m->nSCVars > 0) {
    rc = regrow(&m->paiSCpos, static_cast<mem_count_t>(nOld), static_cast<mem_count_t>(nOld) + n);
    if (rc) return rc;
  }

  // The solution records get their room for the new columns now, while a failure
  // still leaves the model as it was; their re-sizes below then allocate nothing.
  const bool ownMip = m->pMipSolution && !mdl_is_working_copy(m);
  PrimalGrowth growth;
  rc = mdl_reserve_lp_solution(m, nOld + n);
  if (!rc) rc = mdl_prepare_primal_growth(m, nOld + n, ownMip, &growth);
  if (rc) return rc;

  m->nSortedCols = 0;
  m->nVars = nOld + n;
  m->nNonz += added;
  LpNlpSolution *s = m->pSolution;
  if (s) {
    s->nModelStatus = KX_STATUS_LOADED;
    rc = mdl_resize_lp_solution(m);
    s = m->pSolution;
  }
  if (ownMip) {
    const int r2 = mdl_resize_mip_solution(m, &growth.mip);
    if (!rc) rc = r2;
  }
  if (!mdl_is_working_copy(m)) mem_free(&m->padMIPStartPoint);
  if (m->pGopSolution) {
    const int r3 = mdl_resize_gop_solution(m, &growth.gop);
    if (!rc) rc = r3;
  }
  mdl_discard_primal_growth(&growth);
  mem_free(&m->padVarStartPoint);
  opt_free_matrix_copies(m);
  if (s) {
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
  mdl_drop_mip_solution(m);
  mdl_drop_presolve(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rx = mdl_release_keep_task(m, ext && ext->addColumns, [&](ExtSolverRecord *e) {
    return e->addColumns(m, m->pExtSolverData, n, starts, lengths, values, rows, costs, lower,
                         upper);
  });
  if (rx) mdl_release_solver(m);
  if (!rc) rc = rx;
  mdl_free_block_structure(&m->pBlockStructure);
  const int ri = mdl_inst_add_columns(m, nOld, n, types, starts, lengths, values, rows, costs,
                                      lower, upper);
  if (ri) return ri;
  m->nCutPoolMergeCurrent = 0;
  mdl_stats_stale(m);
  return rc;
}

}  // namespace

KXAPI int KXaddVariables(KXmodel pModel, int nVars, const char *pszVarTypes, char **paszVarNames,
                   const int *paiAcols, const int *panAcols, const double *padAcoef,
                   const int *paiArows, const double *padC, const double *padL,
                   const double *padU) {
  return run_model_change(pModel, [&] {
    return add_variables(pModel, nVars, pszVarTypes, paszVarNames, paiAcols, panAcols, padAcoef,
                         paiArows, padC, padL, padU);
  });
}

namespace {

// Row capacity r (> the current one) for every per-row array that exists; the right-
// hand sides and row types are made when absent.
int grow_row_capacity(KXmodel m, int r) {
  const mem_count_t old = static_cast<mem_count_t>(std::max(m->nConsAlloc, m->nCons)) + 1;
  const mem_count_t rr = static_cast<mem_count_t>(r) + 1;
  int rc = 0;
  rc = rc ? rc : regrow(&m->padB, old, rr, true);
  rc = rc ? rc : regrow(&m->pachConTypes, old, rr, true);
  rc = rc ? rc : regrow(&m->padR, old, rr);
  rc = rc ? rc : regrow(&m->panNLPRowLen, old, rr);
  rc = rc ? rc : regrow(&m->paiConNameOfs, old, rr);
  rc = rc ? rc : regrow(&m->paiQCRowBlock, old, rr);
  if (rc) return rc;
  m->nConsAlloc = r;
  return 0;
}

// Appends the names of n new rows (null: empty names) after the nOld existing ones.
int append_row_names(KXmodel m, int nOld, int n, char **names) {
  if (!names && !m->paiConNameOfs) return 0;
  const long long T = names_text_length(n, names);
  const long long X = T > 0 ? T : n + 1;
  const int cap = std::max(m->nConsAlloc, nOld + n) + 1;
  bool fresh = false;
  if (!m->paiConNameOfs) {
    if (mem_calloc_ints(&m->paiConNameOfs, cap, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
    fresh = true;
  }
  const int used = fresh ? 0 : mdl_name_text_size(m->paiConNameOfs, m->pachConNames, nOld);
  const long long need = used + X + nOld + 1;
  if (need >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  if (!m->pachConNames || need >= m->nConNamesAlloc) {
    const bool had = m->pachConNames != nullptr;
    if (regrow(&m->pachConNames, static_cast<mem_count_t>(had ? used : 0),
               static_cast<mem_count_t>(need) + 1, true))
      return KXERR_NOT_ENOUGH_MEMORY;
    m->nConNamesAlloc = static_cast<int>(need);
    if (!had) {
      // Rows that had no name text get the empty name at offset 0... each its own.
      for (int i = 0; i < nOld; ++i) m->paiConNameOfs[i] = i;
    }
  }
  const int pos = mdl_name_text_size(m->paiConNameOfs, m->pachConNames, nOld);
  write_names(m->paiConNameOfs, m->pachConNames, nOld, n, names, pos);
  return 0;
}

int add_constraints(KXmodel m, int n, const char *types, char **names, const int *starts,
                    const double *values, const int *cols, const double *rhs) {
  if (!m || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  if (n == 0) return 0;
  const int nv = m->nVars;
  // Everything is checked before the model changes.
  if (types)
    for (int i = 0; i < n; ++i)
      if (!valid_row_type(types[i])) return KXERR_INVALID_CONSTRAINT_TYPE;
  std::vector<int> count;
  if (starts) {
    if (!values || !cols) return KXERR_ILLEGAL_NULL_POINTER;
    if (starts[0] < 0) return KXERR_INVALID_COLUMN_NONZEROES;
    count.assign(static_cast<size_t>(std::max(nv, 1)), 0);
    std::vector<int> mark(static_cast<size_t>(std::max(nv, 1)), -1);
    for (int i = 0; i < n; ++i) {
      if (starts[i + 1] < starts[i]) return KXERR_INVALID_COLUMN_NONZEROES;
      for (int k = starts[i]; k < starts[i + 1]; ++k) {
        const int c = cols[k];
        if (c < 0 || c >= nv) return KXERR_INDEX_OUT_OF_RANGE;
        if (mark[c] == i) return KXERR_INDEX_HAS_DUPLICATES;
        mark[c] = i;
        ++count[c];
      }
    }
  }
  const int nOld = m->nCons;
  int rc = 0;
  if (nOld + n > m->nConsAlloc || !m->padB || !m->pachConTypes) rc = grow_row_capacity(m, nOld + n + 100);
  if (!rc) rc = append_row_names(m, nOld, n, names);
  if (!rc && starts && nv > 0) rc = mdl_reserve_column_space(m, count.data());
  // The solution's row arrays get their room too: growing them after the rows are in
  // could only drop the record.
  if (!rc) rc = mdl_reserve_lp_solution(m, nv, n);
  if (rc) return rc;

  for (int i = 0; i < n; ++i) {
    const int r = nOld + i;
    m->padB[r] = rhs ? rhs[i] : 0.0;
    m->pachConTypes[r] = types ? types[i] : 'E';
    if (m->padR) m->padR[r] = 0.0;
    if (m->paiQCRowBlock) m->paiQCRowBlock[r + 1] = 0;
    if (m->panNLPRowLen) m->panNLPRowLen[r] = 0;
    if (!starts) continue;
    for (int k = starts[i]; k < starts[i + 1]; ++k) {
      const int c = cols[k];
      const int pos = m->paiAcols[c] + m->panAcols[c];
      m->paiArows[pos] = r;
      m->padAcoef[pos] = values[k];
      ++m->panAcols[c];
      ++m->nNonz;
    }
  }
  m->nLoadState = KX_STATUS_LOADED;
  m->nCons = nOld + n;
  opt_free_row_names(m);
  if (m->pSolution) rc = mdl_resize_lp_solution(m);
  opt_free_matrix_copies(m);
  if (LpNlpSolution *s = m->pSolution) {
    s->nModelStatus = KX_STATUS_LOADED;
    if ((s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL || s->nBasisStatus == KX_STATUS_LOADED) &&
        s->panRstatus) {
      s->nBasisStatus = KX_STATUS_LOADED;
      for (int r = nOld; r < m->nCons; ++r) s->panRstatus[r] = r;
    }
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    s->nMethodPlus1 = 0;
  }
  mdl_drop_mip_solution(m);
  mdl_drop_presolve(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rx = mdl_release_keep_task(m, ext && ext->addRows, [&](ExtSolverRecord *e) {
    return e->addRows(m, m->pExtSolverData, n, types, starts, values, cols, rhs);
  });
  if (!rc) rc = rx;
  mdl_release_analyses(m);
  m->nCutPoolMergeCurrent = 0;
  mdl_stats_stale(m);
  return rc;
}

int set_alloc_sizes(KXmodel m, int c, int r, int q, int z, int t, int w) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  // Columns and rows grow to the request, or shrink to it while the model's own
  // columns and rows still fit.
  if (c > m->nVarsAlloc) {
    if (grow_column_capacity(m, c)) return KXERR_NOT_ENOUGH_MEMORY;
  } else if (c >= 1 && std::max(m->nVars, c) < m->nVarsAlloc) {
    if (grow_column_capacity(m, std::max(m->nVars, c))) return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (r > m->nConsAlloc) {
    if (grow_row_capacity(m, r)) return KXERR_NOT_ENOUGH_MEMORY;
  } else if (r >= 1 && std::max(m->nCons, r) < m->nConsAlloc) {
    if (grow_row_capacity(m, std::max(m->nCons, r))) return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (z > m->nNonzAlloc || (z > 0 && z < m->nNonzAlloc)) {
    const int usedEnd = m->nVars > 0 && m->paiAcols ? m->paiAcols[m->nVars] : 0;
    const int target = z > m->nNonzAlloc ? z : (m->nVars > 0 ? std::max(usedEnd, z) : 0);
    const mem_count_t old = static_cast<mem_count_t>(m->nNonzAlloc) + 1;
    if (regrow(&m->paiArows, old, static_cast<mem_count_t>(target) + 1, true) ||
        regrow(&m->padAcoef, old, static_cast<mem_count_t>(target) + 1, true))
      return KXERR_NOT_ENOUGH_MEMORY;
    m->nNonzAlloc = target;
  }
  // Capacities of the quadratic and nonlinear storage are made by their own loaders
  // and additions when they need them; a request here is accepted and left to them.
  (void)q;
  (void)t;
  (void)w;
  return 0;
}

}  // namespace

KXAPI int KXaddConstraints(KXmodel pModel, int nCons, const char *pszConTypes,
                           char **paszConNames, const int *paiArows, const double *padAcoef,
                           const int *paiAcols, const double *padB) {
  return run_model_change(pModel, [&] {
    const int rc = add_constraints(pModel, nCons, pszConTypes, paszConNames, paiArows, padAcoef,
                                   paiAcols, padB);
    if (rc && pModel) mem_free(&pModel->paiWork3);
    if (rc && pModel) pModel->nWork3Alloc = 0;
    return rc;
  });
}

static int add_empty_spaces_acolumns(KXmodel pModel, const int *paiColnnz) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nVars < 1) return 0;
  return run_guarded([&] { return mdl_reserve_column_space(pModel, paiColnnz); });
}

KXAPI int KXaddEmptySpacesAcolumns(KXmodel pModel, const int *paiColnnz) {
  return run_model_change(pModel, [&] { return add_empty_spaces_acolumns(pModel, paiColnnz); });
}

static int set_prob_alloc_sizes(KXmodel pModel, int n_vars_alloc, int n_cons_alloc, int n_QC_alloc,
                                int n_Annz_alloc, int n_Qnnz_alloc, int n_NLPnnz_alloc) {
  return set_alloc_sizes(pModel, n_vars_alloc, n_cons_alloc, n_QC_alloc, n_Annz_alloc,
                         n_Qnnz_alloc, n_NLPnnz_alloc);
}

KXAPI int KXsetProbAllocSizes(KXmodel pModel, int n_vars_alloc, int n_cons_alloc,
                              int n_QC_alloc, int n_Annz_alloc, int n_Qnnz_alloc,
                              int n_NLPnnz_alloc) {
  return run_model_change(pModel, [&] {
    return set_prob_alloc_sizes(pModel, n_vars_alloc, n_cons_alloc, n_QC_alloc, n_Annz_alloc,
                                n_Qnnz_alloc, n_NLPnnz_alloc);
  });
}

static int set_prob_name_alloc_sizes(KXmodel pModel, int n_varname_alloc, int n_conname_alloc) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  struct Text {
    char **text;
    int *cap;
    int req;
  } texts[2] = {{&pModel->pachConNames, &pModel->nConNamesAlloc, n_conname_alloc},
                {&pModel->pachVarNames, &pModel->nVarNamesAlloc, n_varname_alloc}};
  for (Text &t : texts) {
    if (t.req < 0 || t.req >= 0x7fffffff) continue;
    if (*t.text ? t.req > *t.cap : t.req != 0) {
      if (regrow(t.text, static_cast<mem_count_t>(*t.text ? *t.cap + 1 : 0),
                 static_cast<mem_count_t>(t.req) + 1, true))
        return KXERR_NOT_ENOUGH_MEMORY;
      *t.cap = t.req;
    }
  }
  return 0;
}

KXAPI int KXsetProbNameAllocSizes(KXmodel pModel, int n_varname_alloc, int n_conname_alloc) {
  return run_model_change(pModel, [&] {
    return set_prob_name_alloc_sizes(pModel, n_varname_alloc, n_conname_alloc);
  });
}

int mdl_grow_row_capacity(KXmodel m, int rows) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (rows <= m->nConsAlloc && m->padB && m->pachConTypes) return 0;
  return grow_row_capacity(m, rows);
}
