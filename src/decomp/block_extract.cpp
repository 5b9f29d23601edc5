// Block model extraction: one block of a model with a block structure loaded into a
// model of its own, with the maps back to the source kept in its block structure.
#include <new>
#include <vector>

#include "decomp/block.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"

namespace {

// Gives null when the model holds no names of the kind. Otherwise name i starts at offsets[i]
// within one shared text, and the pointer goes into that text, not to a copy.
const char *name_at(const int *offsets, const char *text, int i) {
  return offsets && text ? text + offsets[i] : nullptr;
}

// The columns, rows and entries of block k gathered from the source.
struct BlockData {
  // Entry i of each vector on this line but value belongs to kept column i or, for rhs, to placed
  // row i. start stays empty when the source has no start point.
  std::vector<double> cost, lower, upper, start, rhs, value;
  // colMap and rowMap give the source index behind each column and row of the block model. linkPos
  // lists where the linking columns stand in the block model, in ascending order, for their later
  // deletion.
  std::vector<int> colStart, rowIndex, priority, colMap, rowMap, linkPos;
  std::vector<char> colType, rowType;
  std::vector<char *> colName, rowName;
};

// Works out the expected sizes from the block structure, gathers the block column by column into a
// BlockData, and compares the two before the target is first written. Errors up to that comparison
// leave the target as it was; a later one can leave it partly loaded.
int extract(KXmodel source, KXmodel target, int k, int keepLinking, bool named) {
  if (!source || !target) return KXERR_ILLEGAL_NULL_POINTER;
  const BlockStructure *bs = source->pBlockStructure;
  if (!bs || !bs->panColBlock || !bs->panRowBlock) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (k < 0 || k >= bs->nBlocks || (keepLinking != 0 && keepLinking != 1))
    return KXERR_ERROR_IN_INPUT;
  int n = 0, m = 0, cones = 0, nnz = 0, qnnz = 0, conennz = 0, nlp = 0, nlpObj = 0;
  int rc = KXgetDimensions(source, &n, &m, &cones, &nnz, &qnnz, &conennz, &nlp, &nlpObj, nullptr,
                           nullptr, nullptr);
  if (rc) return rc;
  // Quadratic, conic and nonlinear parts would be lost in a block model.
  if (qnnz > 0 || conennz > 0 || nlp > 0 || nlpObj > 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  // The block labels are indexed by the source's rows and columns below, so a structure made for
  // other dimensions has to stop here.
  if (bs->nRows != m || bs->nCols != n || !bs->panBlockCols || !bs->panBlockRows || !bs->panBlockNnz)
    return KXERR_INTERNAL_ERROR;
  if (named) {
    if (!source->paiConNameOfs || !source->pachConNames || !source->paiVarNameOfs ||
        !source->pachVarNames)
      return KXERR_INFORMATION_NOT_AVAILABLE;
    // The named form takes no linking rows: a single row in block 0 refuses the whole extraction,
    // whichever block is asked for.
    for (int i = 0; i < m; ++i)
      if (bs->panRowBlock[i] == 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  const int *colBlock = bs->panColBlock, *rowBlock = bs->panRowBlock;
  // 1. Sizes.
  long long linkEntries = 0;
  for (int j = 0; j < n; ++j) {
    if (colBlock[j] != 0) continue;
    const int b = source->paiAcols[j], len = mdl_col_length(source, j);
    // Only the part of a linking column that lies in rows of block k goes along. With k = 2, a
    // linking column with entries in rows of blocks 1, 2 and 2 adds 2 to linkEntries.
    for (int p = b; p < b + len; ++p)
      if (rowBlock[source->paiArows[p]] == k) ++linkEntries;
  }
  const int rowsK = bs->panBlockRows[k];
  // For k = 0 the linking columns count twice, so a block 0 with columns is refused.
  const int colsK = bs->panBlockCols[k] + bs->panBlockCols[0];
  const long long nnzK = bs->panBlockNnz[k] + linkEntries;
  BlockData d;
  try {
    d.colStart.reserve(static_cast<size_t>(colsK) + 1);
    d.colStart.push_back(0);
    // Position of each source row in the block model, -1 until a kept column first has an entry
    // there.
    std::vector<int> placed(static_cast<size_t>(m), -1);
    int linkMet = 0;
    // Appends source column j as the next column of the block model. The order of the calls is
    // thus the column order, and each vector filled here has to grow in step with colMap.
    auto keep = [&](int j) {
      d.cost.push_back(source->padC[j]);
      d.lower.push_back(source->padL[j]);
      d.upper.push_back(source->padU[j]);
      if (source->pachVarTypes) d.colType.push_back(source->pachVarTypes[j]);
      if (source->panPriority) d.priority.push_back(source->panPriority[j]);
      if (source->padVarStartPoint) d.start.push_back(source->padVarStartPoint[j]);
      if (named) d.colName.push_back(const_cast<char *>(name_at(source->paiVarNameOfs, source->pachVarNames, j)));
      if (colBlock[j] == 0) {
        d.linkPos.push_back(static_cast<int>(d.colMap.size()));
        // The shift by one keeps linking column 0 apart from the block's own column 0: source
        // column 0 is stored as -1 and column 4 as -5, so the sign alone tells the two kinds
        // apart.
        d.colMap.push_back(-j - 1);
        ++linkMet;
      } else {
        d.colMap.push_back(j);
      }
      const int b = source->paiAcols[j], len = mdl_col_length(source, j);
      for (int p = b; p < b + len; ++p) {
        const int r = source->paiArows[p];
        if (rowBlock[r] != k) continue;
        // Rows are numbered in the order the kept columns meet them, not by source index. If the
        // first column has entries in rows 7 and 3, row 7 becomes 0, row 3 becomes 1 and rowMap
        // starts 7, 3.
        if (placed[r] < 0) {
          placed[r] = static_cast<int>(d.rowMap.size());
          d.rhs.push_back(source->padB[r]);
          d.rowType.push_back(source->pachConTypes[r]);
          d.rowMap.push_back(k == 0 ? -r - 1 : r);
          if (named) d.rowName.push_back(const_cast<char *>(name_at(source->paiConNameOfs, source->pachConNames, r)));
        }
        d.rowIndex.push_back(placed[r]);
        d.value.push_back(source->padAcoef[p]);
      }
      // Closes the column: its end is the start of the next, so a column without entries in block
      // k repeats the last start.
      d.colStart.push_back(static_cast<int>(d.value.size()));
    };
    // 3. The kept columns in source order (named: the linking columns first).
    if (named) {
      for (int j = 0; j < n; ++j)
        if (colBlock[j] == 0) keep(j);
      // For k = 0 the loop above has already taken these columns.
      if (k != 0)
        for (int j = 0; j < n; ++j)
          if (colBlock[j] == k) keep(j);
    } else {
      for (int j = 0; j < n; ++j)
        if (colBlock[j] == k || colBlock[j] == 0) keep(j);
    }
    // 4. The counts agree with the block structure.
    const int rowsPlaced = static_cast<int>(d.rowMap.size());
    // The unnamed form needs every row of the block met by some kept column, while the named form
    // may place fewer.
    if ((!named && rowsPlaced != rowsK) || static_cast<int>(d.colMap.size()) != colsK ||
        static_cast<long long>(d.value.size()) != nnzK || linkMet != bs->panBlockCols[0])
      return KXERR_INTERNAL_ERROR;
    // 5. The block model.
    rc = KXloadLPData(target, rowsPlaced, colsK, source->nObjSense, source->dObjConst, d.cost.data(),
                      d.rhs.data(), d.rowType.empty() ? "" : d.rowType.data(),
                      static_cast<int>(d.value.size()), d.colStart.data(), nullptr, d.value.data(),
                      d.rowIndex.data(), d.lower.data(), d.upper.data());
    // Types, start point and priorities go over only when the source has them; an empty vector
    // means that it does not, or that no column was kept.
    if (!rc && !d.colType.empty()) rc = KXloadVarType(target, d.colType.data());
    if (!rc && !d.start.empty()) rc = KXloadVarStartPoint(target, d.start.data());
    if (!rc && !d.priority.empty()) rc = KXloadVarPriorities(target, d.priority.data());
    if (!rc)
      rc = KXloadNameData(target, source->pszTitle, source->pszObjName, source->pszRhsName,
                          source->pszRngName, source->pszBndName,
                          named && rowsPlaced > 0 ? d.rowName.data() : nullptr,
                          named && colsK > 0 ? d.colName.data() : nullptr, nullptr);
    if (rc) return rc;
    // 6. Without the linking columns.
    if (keepLinking == 0 && !d.linkPos.empty()) {
      // The linking columns are loaded first and deleted here, so linkPos counts positions in the
      // model as loaded.
      rc = KXdeleteVariables(target, static_cast<int>(d.linkPos.size()), d.linkPos.data());
      if (rc) return rc;
    }
    // 7. The maps back to the source.
    target->nBlockOfParent = k;
    // Read after the deletion, so tn counts only the columns still there.
    const int tn = target->nVars, tm = target->nCons;
    BlockStructure *tb = target->pBlockStructure;
    if (!tb || tb->nCols < tn || tb->nRows < tm) {
      rc = mdl_alloc_block_structure(&target->pBlockStructure, tm, tn);
      if (rc) {
        mdl_free_block_structure(&target->pBlockStructure);
        return rc;
      }
      tb = target->pBlockStructure;
    }
    // With the linking columns deleted the map keeps the block's own columns.
    int t = 0;
    // Closes the gaps left by the deletion. With colMap -1, 2, -5, 6 and keepLinking 0, tn is 2
    // and the map becomes 2, 6; with keepLinking 1 all four are copied.
    for (int p = 0; p < colsK && t < tn; ++p)
      if (keepLinking == 1 || d.colMap[p] >= 0) tb->panColBlock[t++] = d.colMap[p];
    for (int i = 0; i < tm; ++i) tb->panRowBlock[i] = d.rowMap[i];
    // The two arrays now hold source indices instead of block numbers, and nBlocks is 0 beside
    // them.
    tb->nBlocks = 0;
    tb->nLinkType = 1;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

int dec_extract_block_model(KXmodel source, KXmodel target, int k, int keepLinking) {
  return extract(source, target, k, keepLinking, false);
}

// The kept columns differ in order from the unnamed form: linking columns come first here, where
// the other mixes them with the block's own by source index.
int dec_extract_named_block_model(KXmodel source, KXmodel target, int k, int keepLinking) {
  return extract(source, target, k, keepLinking, true);
}
