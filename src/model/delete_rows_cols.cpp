// Deleting rows, columns, semicontinuous columns, cones and sets, with the functions
// of an instruction-list model.  Each deletion builds a map from old to new
// indices (-1 for a deleted object), moves the kept objects' data down and rewrites
// every stored reference through the map: matrix, names, quadratic blocks, cone and
// set members, semicontinuous list, nonlinear lists and the stored basis.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "driver/ipm/qc_compact.h"
#include "model/edit_steps.h"
#include "model/instruct_edits.h"
#include "model/load_common.h"
#include "model/qc_build.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

namespace {

// Marks the listed indices in a map of count entries (-1 deleted, else the new index).
// strict: an index outside [0, count) gives 2012, a repeated one 2032; otherwise such
// entries are skipped.  *marked receives the number of distinct deleted objects.
int build_map(int n, const int *idx, int count, bool strict, std::vector<int> &map, int *marked) {
  map.assign(static_cast<size_t>(std::max(count, 0)), 0);
  *marked = 0;
  for (int k = 0; k < n; ++k) {
    const int i = idx[k];
    if (i < 0 || i >= count) {
      if (strict) return KXERR_INDEX_OUT_OF_RANGE;
      continue;
    }
    if (map[i] == -1) {
      if (strict) return KXERR_INDEX_HAS_DUPLICATES;
      continue;
    }
    map[i] = -1;
    ++*marked;
  }
  int next = 0;
  for (int i = 0; i < count; ++i)
    if (map[i] != -1) map[i] = next++;
  return 0;
}

template <typename T>
void compact(T *a, const std::vector<int> &map) {
  if (!a) return;
  for (size_t i = 0; i < map.size(); ++i)
    if (map[i] >= 0) a[map[i]] = a[i];
}

// Names of kept objects move to the running end of their text.
void compact_names(int *ofs, char *text, const std::vector<int> &map) {
  if (!ofs || !text) return;
  int end = 0;
  for (size_t i = 0; i < map.size(); ++i) {
    if (map[i] < 0) continue;
    const char *name = text + ofs[i];
    const size_t len = std::strlen(name);
    std::memmove(text + end, name, len + 1);
    ofs[map[i]] = end;
    end += static_cast<int>(len) + 1;
  }
}

void release_cone_arrays(KXmodel m) {
  mem_free(&m->pachConeTypes);
  mem_free(&m->paiConebegcone);
  mem_free(&m->paiConecols);
  mem_free(&m->panConeLen);
  mem_free(&m->pachVarConeCount);
  m->nConennz = 0;
  m->nConennzAlloc = 0;
  if (m->pSolution) mem_free(&m->pSolution->padDjCone);
}

// Removes the cones whose map entry is -1.
void remove_cones(KXmodel m, const std::vector<int> &map) {
  int w = 0;
  for (int k = 0; k < m->nCones; ++k) {
    const int beg = m->paiConebegcone[k], len = m->panConeLen[k];
    if (map[k] < 0) {
      if (m->pachVarConeCount)
        for (int t = beg; t < beg + len; ++t) m->pachVarConeCount[m->paiConecols[t]] = 0;
      continue;
    }
    const int nk = map[k];
    std::memmove(m->paiConecols + w, m->paiConecols + beg, sizeof(int) * static_cast<size_t>(len));
    m->paiConebegcone[nk] = w;
    m->panConeLen[nk] = len;
    m->pachConeTypes[nk] = m->pachConeTypes[k];
    w += len;
  }
  compact_names(m->paiConeNameOfs, m->pachConeNames, map);
  int kept = 0;
  for (int v : map) kept += v >= 0;
  m->nCones = kept;
  if (kept == 0) {
    release_cone_arrays(m);
    return;
  }
  m->paiConebegcone[kept] = w;
  m->nConennz = w;
}

void release_set_arrays(KXmodel m) {
  mem_free(&m->pachSETtype);
  mem_free(&m->paiCardnum);
  mem_free(&m->paiSETbegcol);
  mem_free(&m->paiSETvarndx);
  mem_free(&m->panSETlen);
  m->nSETnnz = 0;
}

void remove_sets(KXmodel m, const std::vector<int> &map) {
  int w = 0;
  for (int k = 0; k < m->nSets; ++k) {
    if (map[k] < 0) continue;
    const int beg = m->paiSETbegcol[k], len = m->panSETlen[k], nk = map[k];
    std::memmove(m->paiSETvarndx + w, m->paiSETvarndx + beg, sizeof(int) * static_cast<size_t>(len));
    m->paiSETbegcol[nk] = w;
    m->panSETlen[nk] = len;
    m->pachSETtype[nk] = m->pachSETtype[k];
    if (m->paiCardnum) m->paiCardnum[nk] = m->paiCardnum[k];
    w += len;
  }
  int kept = 0;
  for (int v : map) kept += v >= 0;
  m->nSets = kept;
  if (kept == 0) {
    release_set_arrays(m);
    return;
  }
  m->paiSETbegcol[kept] = w;
  m->nSETnnz = w;
}

// Quadratic terms after rows (rowMap) or columns (colMap) were deleted; either map
// may be null.  0 or 2001 (the quadratic data then stays as it was).
int renumber_quadratic(KXmodel m, const std::vector<int> *rowMap, const std::vector<int> *colMap) {
  if (m->nQCnnz == 0 && m->nQCRows == 0) return 0;
  std::vector<QcBlock> blocks, keptBlocks;
  std::vector<QcTerm> terms, keptTerms;
  qc_read_model(m, blocks, terms);
  for (const QcBlock &b : blocks) {
    int row = b.row;
    if (rowMap && row >= 0) {
      row = (*rowMap)[row];
      if (row < 0) continue;
    }
    QcBlock nb{row, static_cast<int>(keptTerms.size()), 0, b.coneClass};
    for (int t = b.beg; t < b.beg + b.len; ++t) {
      QcTerm q = terms[t];
      q.row = row;
      if (colMap) {
        q.c1 = (*colMap)[q.c1];
        q.c2 = (*colMap)[q.c2];
        if (q.c1 < 0 || q.c2 < 0) continue;
      }
      keptTerms.push_back(q);
      ++nb.len;
    }
    if (nb.len > 0) keptBlocks.push_back(nb);
  }
  const int rc = qc_store(m, keptBlocks, keptTerms, std::max(m->nQCRowsAlloc, 1),
                          std::max(m->nQCnnzAlloc, 1), false);
  if (!rc) {
    m->nQCConeRows = 0;
    m->nQCCompactPending = 0;
  }
  return rc;
}

int delete_cones(KXmodel m, int n, const int *idx) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0 || (n > 0 && !idx)) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> map;
  int marked = 0;
  build_map(n, idx, m->nCones, false, map, &marked);
  if (marked > 0) {
    remove_cones(m, map);
    m->nLoadState = KX_STATUS_LOADED;
    mdl_reset_solution_partial(m);
    mdl_drop_mip_solution(m);
    mdl_drop_presolve(m);
  }
  opt_free_cone_name_hash(m);
  return opt_report_qc_stats(m);
}

int delete_sets(KXmodel m, int n, const int *idx) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0 || (n > 0 && !idx)) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> map;
  int marked = 0;
  build_map(n, idx, m->nSets, false, map, &marked);
  if (marked > 0) {
    remove_sets(m, map);
    m->nLoadState = KX_STATUS_LOADED;
    mdl_drop_mip_solution(m);
    mdl_drop_presolve(m);
  }
  return opt_report_sets_stats(m);
}

int delete_constraints(KXmodel m, int n, const int *rows) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons == 0) return 0;
  if (!rows || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> map;
  int marked = 0;
  int rc = build_map(n, rows, m->nCons, true, map, &marked);
  if (rc) return rc;
  // The quadratic storage is rebuilt first: its failure leaves the model unchanged.
  if ((rc = renumber_quadratic(m, &map, nullptr)) != 0) return rc;

  const int oldRows = m->nCons;
  // Deleted rows that had nonlinear entries leave the count of nonlinear rows.
  if (m->panNLPRowLen)
    for (int i = 0; i < oldRows; ++i)
      if (map[i] < 0 && m->panNLPRowLen[i] > 0) --m->nNLPCons;
  compact(m->padB, map);
  compact(m->pachConTypes, map);
  compact(m->padR, map);
  compact(m->panNLPRowLen, map);
  compact_names(m->paiConNameOfs, m->pachConNames, map);
  mdl_inst_delete_rows(m, map);

  int nlpKept = 0;
  for (int j = 0; j < m->nVars; ++j) {
    const int beg = m->paiAcols[j], len = m->panAcols[j];
    const bool nlp = m->panNLPcols && m->paiNLPcols && m->paiNLPpos && m->panNLPcols[j] > 0;
    std::vector<int> newPos;
    if (nlp) newPos.assign(static_cast<size_t>(len), -1);
    int w = 0;
    for (int t = 0; t < len; ++t) {
      const int r = map[m->paiArows[beg + t]];
      if (r < 0) continue;
      if (nlp) newPos[t] = w;
      m->paiArows[beg + w] = r;
      m->padAcoef[beg + w] = m->padAcoef[beg + t];
      ++w;
    }
    m->nNonz -= len - w;
    m->panAcols[j] = w;
    if (nlp) {
      const int nb = m->paiNLPcols[j];
      int kept = 0;
      for (int q = nb; q < nb + m->panNLPcols[j]; ++q)
        if (newPos[m->paiNLPpos[q]] >= 0) m->paiNLPpos[nb + kept++] = newPos[m->paiNLPpos[q]];
      m->panNLPcols[j] = kept;
      nlpKept += kept;
    }
  }
  if (m->panNLPcols) m->nNLPnnz = nlpKept;
  m->nCons = oldRows - marked;

  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rx = mdl_release_keep_task(m, ext && ext->deleteRows, [&](ExtSolverRecord *e) {
    return e->deleteRows(m, m->pExtSolverData, n, rows);
  });
  mdl_release_solver(m);

  if (LpNlpSolution *s = m->pSolution) {
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    s->nMethodPlus1 = 0;
    mdl_compact_lp_solution_rows(m, map.data(), oldRows);
    if ((s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL || s->nBasisStatus == KX_STATUS_LOADED) &&
        s->panRstatus) {
      s->nBasisStatus = KX_STATUS_LOADED;
      for (int i = 0; i < oldRows; ++i) {
        if (map[i] >= 0) {
          s->panRstatus[map[i]] = s->panRstatus[i];
        } else if (s->panRstatus[i] < 0) {
          // The deleted row's slack was nonbasic: the rest no longer forms a basis.
          s->nBasisStatus = KX_STATUS_UNLOADED;
          s->nIpmStatus = KX_STATUS_UNLOADED;
          break;
        }
      }
      // The deleted rows' basic slacks leave their positions empty while others may
      // sit beyond the new row count: the kept basis is renumbered into 0 .. nCons-1.
      if (s->nBasisStatus == KX_STATUS_LOADED && (s->panCstatus || m->nVars == 0))
        (void)mdl_number_basis_positions(s->panCstatus, m->nVars, s->panRstatus, m->nCons);
    }
  }
  opt_free_matrix_copies(m);
  if (marked > 0 && !mdl_is_working_copy(m) && m->pMipSolution &&
      (m->pMipSolution->nMipStatus == 1 || m->pMipSolution->nMipStatus == 2))
    m->pMipSolution->nMipStatus = KX_STATUS_FEASIBLE;
  mdl_drop_presolve(m);
  opt_free_row_names(m);
  mdl_release_analyses(m);
  m->nCutPoolMergeCurrent = 0;
  mdl_stats_stale(m);
  return rx;
}

int delete_variables(KXmodel m, int n, const int *cols) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0 || (n > 0 && !cols)) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> map;
  int marked = 0;
  build_map(n, cols, m->nVars, false, map, &marked);
  // A model without data has no column to delete: it stays as it is (unloaded).
  if (marked == 0 && mdl_has_no_data(m)) return 0;
  // Columns that an instruction-list model keeps are not passed on as deleted.
  const int requested = marked;
  mdl_inst_protect_columns(m, map, &marked);
  std::vector<int> gone;
  if (marked != requested)
    for (int j = 0; j < static_cast<int>(map.size()); ++j)
      if (map[j] < 0) gone.push_back(j);
  if (marked != requested) {
    n = static_cast<int>(gone.size());
    cols = gone.data();
  }
  const int oldCols = m->nVars;
  int rc = renumber_quadratic(m, nullptr, &map);
  if (rc) return rc;

  auto nonlinear = [&](int j) {
    return (m->panNLPcols && m->panNLPcols[j] > 0) || (m->paiNLPobjPos && m->paiNLPobjPos[j] > 0);
  };
  for (int j = 0; j < oldCols; ++j)
    if (map[j] < 0 && nonlinear(j)) --m->nNLPVars;
  // The nonlinear entries of the deleted columns leave their rows' counts, so that a
  // row whose only nonlinear entries went is linear again.
  if (m->panNLPRowLen && m->panNLPcols && m->paiNLPcols && m->paiNLPpos && m->paiAcols) {
    for (int j = 0; j < oldCols; ++j) {
      if (map[j] >= 0) continue;
      const int nb = m->paiNLPcols[j], beg = m->paiAcols[j];
      for (int q = nb; q < nb + m->panNLPcols[j]; ++q) {
        const int row = m->paiArows[beg + m->paiNLPpos[q]];
        if (row >= 0 && row < m->nCons && m->panNLPRowLen[row] > 0 && --m->panNLPRowLen[row] == 0)
          --m->nNLPCons;
      }
    }
  }

  // Cones: a cone whose leading member goes ('Q': the first, 'R': the first two) is
  // deleted; others lose the deleted members.
  if (m->nCones > 0 && m->paiConebegcone) {
    std::vector<int> coneMap(static_cast<size_t>(m->nCones), 0);
    bool anyGone = false;
    for (int k = 0; k < m->nCones; ++k) {
      const int beg = m->paiConebegcone[k], len = m->panConeLen[k];
      const int lead = m->pachConeTypes[k] == 'R' ? 2 : 1;
      bool gone = false;
      for (int t = 0; t < std::min(lead, len); ++t) gone = gone || map[m->paiConecols[beg + t]] < 0;
      if (gone) {
        coneMap[k] = -1;
        anyGone = true;
        continue;
      }
      int w = beg;
      for (int t = beg; t < beg + len; ++t) {
        const int c = m->paiConecols[t];
        if (map[c] < 0) {
          if (m->pachVarConeCount) m->pachVarConeCount[c] = 0;
          continue;
        }
        m->paiConecols[w++] = c;
      }
      m->panConeLen[k] = w - beg;
    }
    if (anyGone) {
      int next = 0;
      for (int &v : coneMap) v = v < 0 ? -1 : next++;
      remove_cones(m, coneMap);
      opt_free_cone_name_hash(m);
    } else {
      // Members are packed after the shortened cones.
      std::vector<int> same(static_cast<size_t>(m->nCones));
      for (int k = 0; k < m->nCones; ++k) same[k] = k;
      remove_cones(m, same);
    }
  }

  // Semicontinuous list.
  const bool scRenumber = m->nSCVars > 0 && !m->nSCLoading && m->paiSCvarndx;
  if (scRenumber) {
    int w = 0;
    for (int k = 0; k < m->nSCVars; ++k) {
      const int c = m->paiSCvarndx[k];
      if (m->paiSCpos) m->paiSCpos[c] = 0;
      if (map[c] < 0) continue;
      m->paiSCvarndx[w] = map[c];
      if (m->padSClower) m->padSClower[w] = m->padSClower[k];
      ++w;
    }
    m->nSCVars = w;
  }

  // Sets lose deleted members; a set that lost members and is left too small for its
  // type goes.  A set whose members all stay is kept as it is, however small: it was
  // accepted when it was loaded, and dropping it would lose the host's data whenever
  // some other column goes (the MIP solve deletes the binaries it appended this way).
  if (m->nSets > 0 && m->paiSETbegcol) {
    std::vector<int> setMap(static_cast<size_t>(m->nSets), 0);
    int w = 0;
    bool anyGone = false;
    for (int k = 0; k < m->nSets; ++k) {
      const int beg = m->paiSETbegcol[k], len = m->panSETlen[k];
      m->paiSETbegcol[k] = w;
      for (int t = beg; t < beg + len; ++t)
        if (map[m->paiSETvarndx[t]] >= 0) m->paiSETvarndx[w++] = map[m->paiSETvarndx[t]];
      const int nl = w - m->paiSETbegcol[k];
      m->panSETlen[k] = nl;
      const char ty = m->pachSETtype[k];
      bool drop = false;
      if (nl < len && nl <= 2) drop = (ty == 2) || (ty == 1 && nl <= 1) || ((ty == 3 || ty == 4) && nl == 0);
      if (drop) {
        setMap[k] = -1;
        anyGone = true;
      }
    }
    m->paiSETbegcol[m->nSets] = w;
    m->nSETnnz = w;
    if (anyGone) {
      int next = 0;
      for (int &v : setMap) v = v < 0 ? -1 : next++;
      remove_sets(m, setMap);
    }
  }

  // Column arrays move down; the matrix is packed.
  int end = 0, nlpTotal = 0;
  for (int j = 0; j < oldCols; ++j) {
    const int nj = map[j];
    if (nj < 0) continue;
    const int beg = m->paiAcols[j], len = m->panAcols[j];
    std::memmove(m->paiArows + end, m->paiArows + beg, sizeof(int) * static_cast<size_t>(len));
    std::memmove(m->padAcoef + end, m->padAcoef + beg, sizeof(double) * static_cast<size_t>(len));
    m->paiAcols[nj] = end;
    m->panAcols[nj] = len;
    end += len;
    m->padC[nj] = m->padC[j];
    m->padL[nj] = m->padL[j];
    m->padU[nj] = m->padU[j];
    if (m->pachVarTypes) m->pachVarTypes[nj] = m->pachVarTypes[j];
    if (m->panPriority) m->panPriority[nj] = m->panPriority[j];
    if (m->padMIPStartPoint) m->padMIPStartPoint[nj] = m->padMIPStartPoint[j];
    if (m->pachVarConeCount) m->pachVarConeCount[nj] = m->pachVarConeCount[j];
    if (m->panNLPcols && m->paiNLPcols) {
      m->paiNLPcols[nj] = m->paiNLPcols[j];
      m->panNLPcols[nj] = m->panNLPcols[j];
      nlpTotal += m->panNLPcols[j];
    }
  }
  compact_names(m->paiVarNameOfs, m->pachVarNames, map);
  const int newCols = oldCols - marked;
  if (m->nCones > 0 && m->paiConecols) {
    if (m->pachVarConeCount) std::memset(m->pachVarConeCount, 0, static_cast<size_t>(newCols));
    for (int t = 0; t < m->nConennz; ++t) {
      const int c = map[m->paiConecols[t]];
      m->paiConecols[t] = c;
      if (m->pachVarConeCount) m->pachVarConeCount[c] = 1;
    }
  }
  if (m->paiAcols) m->paiAcols[newCols] = end;
  m->nNonz = end;
  if (m->panNLPcols && m->paiNLPcols) {
    // The last list's end stays where the old lists ended.
    m->paiNLPcols[newCols] = m->paiNLPcols[oldCols];
    m->nNLPnnz = nlpTotal;
  }
  if (m->paiNLPobj && m->paiNLPobjPos) {
    for (int j = 0; j < oldCols; ++j) m->paiNLPobjPos[j] = 0;
    int w = 0;
    for (int k = 0; k < m->nNLPobj; ++k) {
      const int c = map[m->paiNLPobj[k]];
      if (c < 0) continue;
      m->paiNLPobj[w++] = c;
      m->paiNLPobjPos[c] = w;
    }
    // An objective left without nonlinear columns is no longer a nonlinear row.
    if (m->nNLPobj > 0 && w == 0) --m->nNLPCons;
    m->nNLPobj = w;
  }
  if (scRenumber && m->paiSCpos)
    for (int k = 0; k < m->nSCVars; ++k) m->paiSCpos[m->paiSCvarndx[k]] = k + 1;
  m->nVars = newCols;

  int rx = 0;
  if (m->pSimplexWork || m->pExtSolverData) {
    ExtSolverRecord *ext = mdl_ext_record(m);
    rx = mdl_release_keep_task(m, ext && ext->deleteColumns, [&](ExtSolverRecord *e) {
      return e->deleteColumns(m, m->pExtSolverData, n, cols);
    });
    mdl_release_solver(m);
  }
  m->nLoadState = KX_STATUS_LOADED;
  if (LpNlpSolution *s = m->pSolution) {
    s->nModelStatus = KX_STATUS_UNKNOWN;
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    s->nMethodPlus1 = 0;
    mdl_compact_lp_solution_cols(m, map.data(), oldCols);
    if ((s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL || s->nBasisStatus == KX_STATUS_LOADED) &&
        s->panCstatus) {
      s->nBasisStatus = KX_STATUS_LOADED;
      bool broken = false;
      for (int j = 0; j < oldCols; ++j) {
        if (map[j] >= 0)
          s->panCstatus[map[j]] = s->panCstatus[j];
        else if (s->panCstatus[j] >= 0)
          broken = true;
      }
      if (broken) s->nBasisStatus = s->nIpmStatus = KX_STATUS_UNLOADED;
    }
  }
  if (marked > 0) {
    mem_free(&m->padVarStartPoint);
    opt_free_matrix_copies(m);
    if (!mdl_is_working_copy(m)) {
      mdl_drop_mip_solution(m);
      mem_free(&m->padMIPStartPoint);
    }
  }
  opt_free_row_names(m);
  opt_free_col_name_hash(m);
  mdl_free_block_structure(&m->pBlockStructure);
  mdl_drop_presolve(m);
  const int ri = mdl_inst_delete_columns(m, map);
  m->nCutPoolMergeCurrent = 0;
  mdl_stats_stale(m);
  return rx ? rx : ri;
}

int delete_sc_vars(KXmodel m, int n, const int *pos) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0 || (n > 0 && !pos)) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> map;
  int marked = 0;
  build_map(n, pos, m->nSCVars, false, map, &marked);
  if (marked == 0) return opt_report_semicont_stats(m);
  for (int k = 0; k < m->nSCVars; ++k)
    if (m->paiSCpos) m->paiSCpos[m->paiSCvarndx[k]] = 0;
  compact(m->paiSCvarndx, map);
  compact(m->padSClower, map);
  m->nSCVars -= marked;
  if (m->nSCVars == 0) {
    mem_free(&m->paiSCvarndx);
    mem_free(&m->paiSCpos);
    mem_free(&m->padSClower);
    m->nSCVarsAlloc = 0;
  } else if (m->paiSCpos) {
    for (int k = 0; k < m->nSCVars; ++k) m->paiSCpos[m->paiSCvarndx[k]] = k + 1;
  }
  m->nLoadState = KX_STATUS_LOADED;
  mdl_drop_mip_solution(m);
  mdl_drop_presolve(m);
  return opt_report_semicont_stats(m);
}

}  // namespace

KXAPI int KXdeleteConstraints(KXmodel pModel, int nCons, const int *paiCons) {
  return run_model_change(pModel, [&] { return delete_constraints(pModel, nCons, paiCons); });
}
KXAPI int KXdeleteVariables(KXmodel pModel, int nVars, const int *paiVars) {
  return run_model_change(pModel, [&] { return delete_variables(pModel, nVars, paiVars); });
}
KXAPI int KXdeleteSemiContVars(KXmodel pModel, int nSCVars, const int *paiSCpos) {
  return run_model_change(pModel, [&] { return delete_sc_vars(pModel, nSCVars, paiSCpos); });
}
KXAPI int KXdeleteCones(KXmodel pModel, int nCones, const int *paiCones) {
  return run_model_change(pModel, [&] { return delete_cones(pModel, nCones, paiCones); });
}
KXAPI int KXdeleteSETS(KXmodel pModel, int nSETS, const int *paiSETS) {
  return run_model_change(pModel, [&] { return delete_sets(pModel, nSETS, paiSETS); });
}
