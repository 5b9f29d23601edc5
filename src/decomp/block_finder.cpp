// Block structure finder: independent blocks as connected components of the matrix,
// or block-angular and dual-angular forms from a balanced hypergraph partition.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "decomp/block.h"
#include "decomp/hypergraph.h"
#include "model/load_common.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"

namespace {

struct Log {
  KXmodel m;
  int level;
  void line(int minLevel, const char *fmt, ...) const __attribute__((format(printf, 3, 4)));
};

void Log::line(int minLevel, const char *fmt, ...) const {
  if (level <= minLevel || !m->pfLogRelay) return;
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

// The finder's work on a model whose structure was reset; labels end in rowLabel and
// colLabel, the block count in *nb.
int find(KXmodel m, int nBlock, int nType, const Log &log, std::vector<int> &rowLabel,
         std::vector<int> &colLabel, int *nb, int *storedType) {
  const int n = m->nVars, mr = m->nCons;
  // Column-wise matrix and its row-wise copy.
  std::vector<int> cs(static_cast<size_t>(n) + 1, 0), ci;
  ci.reserve(static_cast<size_t>(m->nNonz));
  for (int j = 0; j < n; ++j) {
    const int b = m->paiAcols[j], len = mdl_col_length(m, j);
    for (int p = b; p < b + len; ++p) ci.push_back(m->paiArows[p]);
    cs[j + 1] = static_cast<int>(ci.size());
  }
  std::vector<int> rs(static_cast<size_t>(mr) + 1, 0), ri(ci.size());
  for (int r : ci) ++rs[r + 1];
  for (int i = 0; i < mr; ++i) rs[i + 1] += rs[i];
  {
    std::vector<int> fill(rs.begin(), rs.end() - 1);
    for (int j = 0; j < n; ++j)
      for (int p = cs[j]; p < cs[j + 1]; ++p) ri[fill[ci[p]]++] = j;
  }
  rowLabel.assign(static_cast<size_t>(mr), 0);
  colLabel.assign(static_cast<size_t>(n), 0);
  *storedType = nType;
  if (nType == 1) {
    *nb = 0;
    return 0;
  }
  if (nType == 5) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (nType == 0 || nType == 2) {
    log.line(0, nType == 2 ? "\nTrying total decomposition..." : "\nChoosing the best form of decomposition...");
    int count = 0;
    int rc = dec_find_components(mr, n, cs.data(), ci.data(), rs.data(), ri.data(), rowLabel.data(),
                                 colLabel.data(), &count);
    if (rc) {
      if (nType == 2) log.line(0, "\nTotal decomposition failed (error: %d)...", rc);
      return rc;
    }
    if (nType == 2 || count >= 2) {
      log.line(0, "\nModel is decomposable into %d independent subproblems", count);
      if (count >= 2) {
        for (int &v : rowLabel) v += 1;
        for (int &v : colLabel) v += 1;
        *nb = count + 1;
      } else if (count == 1) {
        for (int &v : rowLabel) v = 0;
        for (int &v : colLabel) v = 0;
        *nb = 1;
      } else {
        *nb = 0;
      }
      return 0;
    }
    // 5. The automatic choice of an angular form.
    const double L = std::min(std::log(static_cast<double>(std::max(mr, 1))),
                              std::log(static_cast<double>(std::max(n, 1))));
    nBlock = static_cast<int>(L) < 6 ? 2 : static_cast<int>(L) - 3;
  }
  // 6. Angular forms: rows are cells for the dual-angular form, columns otherwise.
  const bool blockAngular = nType == 4 || (nType == 0 && n < mr);
  log.line(0, blockAngular ? "\nDecomposition is block angular type ..." : "\nDecomposition is dual angular type ...");
  log.line(0, "\nDecomposing model into %d blocks ...", nBlock);
  HgGraph g;
  g.nCells = blockAngular ? n : mr;
  g.nEdges = blockAngular ? mr : n;
  g.edgeStart = blockAngular ? rs : cs;
  g.edgeCells = blockAngular ? ri : ci;
  hg_build_cell_lists(&g);
  int maxEdge = 0, maxCell = 0;
  for (int e = 0; e < g.nEdges; ++e) maxEdge = std::max(maxEdge, g.edgeStart[e + 1] - g.edgeStart[e]);
  for (int c = 0; c < g.nCells; ++c) maxCell = std::max(maxCell, g.cellStart[c + 1] - g.cellStart[c]);
  log.line(2, "\nHypergraph max. cell density is %d ...", maxCell);
  log.line(2, "\nHypergraph max. edge density is %d ...", maxEdge);
  log.line(2, "\nConstructing the hypergraph ...");
  if (static_cast<int>(g.edgeCells.size()) != static_cast<int>(ci.size())) return KXERR_INDEX_OUT_OF_RANGE;
  HgPartition part;
  // A fixed seed: the same model gives the same blocks on every call.
  const int rc = hg_partition(g, nBlock, 0.1, 20231u, &part);
  if (rc) return rc;
  // 7. Labels: cells by their part, edges by the part holding all their pins.
  std::vector<int> &cellLabel = blockAngular ? colLabel : rowLabel;
  std::vector<int> &edgeLabel = blockAngular ? rowLabel : colLabel;
  for (int c = 0; c < g.nCells; ++c) cellLabel[c] = part.part[c] + 1;
  for (int e = 0; e < g.nEdges; ++e) {
    const int sz = g.edgeStart[e + 1] - g.edgeStart[e];
    edgeLabel[e] = 0;
    for (int p = 0; p < nBlock; ++p)
      if (part.edgeCount[static_cast<size_t>(e) * nBlock + p] == sz) {
        edgeLabel[e] = p + 1;
        break;
      }
  }
  *nb = nBlock + 1;
  if (nType == 6) {
    for (int &v : rowLabel) v = v > 0 ? v - 1 : 0;
    for (int &v : colLabel) v = v > 0 ? v - 1 : 0;
    *nb = nBlock;
  }
  *storedType = nType;
  return 0;
}

int find_block_structure(KXmodel m, int nBlock, int nType) {
  int level = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &level);
  const Log log{m, level};
  int rc = 0;
  if (mdl_has_no_data(m)) rc = KXERR_MODEL_DATA_NOT_LOADED;
  else if (nType < 0 || nType > 6) rc = KXERR_INVALID_DECOMPOSITION_TYPE;
  else if (nBlock < 2 && nType != 2) rc = KXERR_ERROR_IN_INPUT;
  else if (m->nBlockOfParent > 0) rc = KXERR_MODEL_ALREADY_A_BLOCK;
  // The structure the model held is set aside while the search runs on a fresh empty
  // one, and put back when the search fails: a failed call leaves the model as it was.
  BlockStructure *previous = nullptr;
  const bool searched = !rc;
  if (!rc) {
    previous = m->pBlockStructure;
    m->pBlockStructure = nullptr;
    rc = mdl_alloc_block_structure(&m->pBlockStructure, m->nCons, m->nVars);
  }
  std::vector<int> rowLabel, colLabel;
  int nb = 0, storedType = nType;
  if (!rc) {
    try {
      rc = find(m, nBlock, nType, log, rowLabel, colLabel, &nb, &storedType);
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (!rc && nType != 1) {
    // A model without rows (or without columns) has an empty label array, whose data
    // pointer may be null; the loader refuses null arrays, so such an array is handed
    // over as a pointer to one unused int.
    int none = 0;
    rc = KXloadBlockStructure(m, nb, rowLabel.empty() ? &none : rowLabel.data(),
                              colLabel.empty() ? &none : colLabel.data(), storedType);
    if (rc == KXERR_INDEX_OUT_OF_RANGE && nb == 0) rc = KXERR_ERROR_IN_INPUT;
    if (!rc) {
      const BlockStructure *b = m->pBlockStructure;
      long long rows = 0, cols = 0;
      for (int k = 0; k < b->nBlocks; ++k) {
        log.line(0, "\nBlock %d has %d rows, %d columns", k, b->panBlockRows[k], b->panBlockCols[k]);
        rows += b->panBlockRows[k];
        cols += b->panBlockCols[k];
      }
      log.line(0, "\nDecomposed model has %lld rows, %lld columns in total", rows, cols);
    }
  }
  if (rc) {
    if (searched) {
      mdl_free_block_structure(&m->pBlockStructure);
      m->pBlockStructure = previous;
    }
    log.line(0, "\nDecomposition failed. Error code: %d\n", rc);
    return rc;
  }
  mdl_free_block_structure(&previous);
  log.line(0, "\nDecomposition completed...\n");
  return 0;
}

}  // namespace

int dec_find_components(int m, int n, const int *colStart, const int *colRows, const int *rowStart,
                        const int *rowCols, int *rowLabel, int *colLabel, int *count) {
  *count = 0;
  try {
    for (int i = 0; i < m; ++i) rowLabel[i] = -1;
    for (int j = 0; j < n; ++j) colLabel[j] = -1;
    std::vector<int> colStack, rowStack;
    colStack.reserve(5000);
    rowStack.reserve(2500);
    int c = 0;
    for (int j0 = 0; j0 < n; ++j0) {
      if (colLabel[j0] >= 0 || colStart[j0 + 1] == colStart[j0]) continue;
      colLabel[j0] = c;
      colStack.push_back(j0);
      while (!colStack.empty() || !rowStack.empty()) {
        if (!colStack.empty()) {
          const int j = colStack.back();
          colStack.pop_back();
          for (int p = colStart[j]; p < colStart[j + 1]; ++p) {
            const int r = colRows[p];
            if (rowLabel[r] >= 0) continue;
            rowLabel[r] = c;
            rowStack.push_back(r);
          }
        } else {
          const int r = rowStack.back();
          rowStack.pop_back();
          for (int p = rowStart[r]; p < rowStart[r + 1]; ++p) {
            const int j = rowCols[p];
            if (colLabel[j] >= 0) continue;
            colLabel[j] = c;
            colStack.push_back(j);
          }
        }
      }
      ++c;
    }
    *count = c;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXfindBlockStructure(KXmodel pModel, int nBlock, int nType) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return find_block_structure(pModel, nBlock, nType);
}
