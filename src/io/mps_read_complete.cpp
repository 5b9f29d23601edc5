// MPS reader, completion at ENDATA: the collected data becomes the model's arrays.
//
// In this order: the column-wise matrix (a row named twice in a column keeps its
// first entry), cones with the per-column cone marks, column types (an integer-marked
// column read with the binary default becomes binary when its bounds are exactly
// [0, 1]), sets, semicontinuous columns, quadratic terms grouped into one block per
// row, the name texts with their offsets, and last the ranged rows, each of which
// becomes an equality with a bounded slack column "slk%05d".  Every array is built
// first; the model takes all of them in one exchange, so a failure at any step leaves
// it untouched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver/host_level.h"
#include "driver/info/model_stats.h"
#include "io/mps_read.h"
#include "io/read_handover.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "env/options/nlp_options.h"
#include "runtime/mem.h"

// Model fields that a read sets: arrays (owned, freed with the helpers) and scalars.
#define MPS_MODEL_ARRAYS(X)                                                              \
  X(pszTitle) X(pszObjName) X(pszRhsName) X(pszRngName) X(pszBndName) X(paiConNameOfs)   \
  X(pachConNames) X(paiVarNameOfs) X(pachVarNames) X(paiConeNameOfs) X(pachConeNames)    \
  X(pachSETtype) X(paiCardnum) X(paiSETbegcol) X(paiSETvarndx) X(panSETlen)             \
  X(paiSCvarndx) X(paiSCpos) X(padSClower) X(padAcoef) X(paiAcols) X(panAcols)          \
  X(paiArows) X(padB) X(padR) X(padC) X(padL) X(padU) X(pachConTypes) X(pachVarTypes)    \
  X(panPriority) X(padVarStartPoint) X(padMIPStartPoint) X(pachConeTypes)                \
  X(paiConebegcone) X(paiConecols) X(panConeLen) X(pachVarConeCount) X(panQCBlockLen)   \
  X(paiQCBlockRow) X(paiQCRowBlock) X(paiQCBlockBeg) X(panQCConeClass) X(paiQCrows)     \
  X(paiQCcols1) X(paiQCcols2) X(padQCcoef) X(padQCdiag)

// These values are swapped along with the arrays but own no memory, so release() leaves them out.
#define MPS_MODEL_SCALARS(X)                                                             \
  X(nCons) X(nVars) X(nNonz) X(nNonzAlloc) X(nConsAlloc) X(nVarsAlloc) X(nConNamesAlloc) \
  X(nVarNamesAlloc) X(nQCRowsAlloc) X(nQCnnzAlloc) X(nObjSense) X(dObjConst)             \
  X(nSortedCols) X(nLoadState) X(nSets) X(nSetsAlloc) X(nSETnnz) X(nSETnnzAlloc)        \
  X(nSCVars) X(nSCVarsAlloc) X(nCones) X(nConennz) X(nConennzAlloc) X(nQCRows)          \
  X(nQCnnz) X(nQCRowCursor) X(nQCCompactPending) X(nQCConeRows) X(nNLPVars)             \
  X(nVarsRead) X(nSetsReformulated) X(nSCReformulated)

// Each field takes its type from the model record and starts as null or zero, so whatever build()
// does not fill reaches the model as null or zero in the exchange. After the exchange the object
// holds the model's former values instead.
struct MpsModelArrays {
// A field named in one of the two lists is declared, swapped and, for an array, freed from that
// one entry. A model field that a read sets has to be in a list, or it would keep its value from
// before the read.
#define MPS_DECLARE(f) decltype(KXmodelRec::f) f{};
  MPS_MODEL_ARRAYS(MPS_DECLARE)
  MPS_MODEL_SCALARS(MPS_DECLARE)
#undef MPS_DECLARE
  // Option and statistics values that a read sets.
  int nlpLinearity = 0;
  int nlpConvex = 0;
  int consRanged = 0;

  // Swapping makes the exchange its own inverse: a second call with the same object puts the
  // former values back. It allocates nothing.
  void exchange(KXmodel m) {
#define MPS_SWAP(f) std::swap(m->f, f);
    MPS_MODEL_ARRAYS(MPS_SWAP)
    MPS_MODEL_SCALARS(MPS_SWAP)
#undef MPS_SWAP
    if (m->pNlpOptions) std::swap(m->pNlpOptions->nLinearity, nlpLinearity);
    // The option and statistics records may be absent; then the value simply stays in this object.
    if (m->pMipOptions) std::swap(m->pMipOptions->nNlpConvex, nlpConvex);
    if (m->pModelStats) std::swap(m->pModelStats->nConsR, consRanged);
  }
  void release() {
#define MPS_FREE(f) mem_free(&f);
    MPS_MODEL_ARRAYS(MPS_FREE)
#undef MPS_FREE
  }
  // Frees whichever set of arrays the object holds at that moment: the new ones when the build
  // stopped early, the model's former ones after an exchange.
  ~MpsModelArrays() { release(); }
};

namespace {

unsigned char *alloc_bytes(std::size_t n) {
  return reinterpret_cast<unsigned char *>(read_alloc_zeroed<char>(n));
}

// The copy leaves out the terminator; the one extra byte, zero from the allocation, ends the
// string.
char *copy_string(const std::string &s) {
  char *p = read_alloc_zeroed<char>(s.size() + 1);
  std::memcpy(p, s.data(), s.size());
  return p;
}

// Name text and offsets of a table, with extra names appended.
void build_names(const MpsNameTable &t, const std::vector<std::string> &extra, int **offsets,
                 char **text, int *textSize) {
  // The offset array gets one slot more than there are names. That last slot stays 0 and is not an
  // end position.
  const int n = t.count() + static_cast<int>(extra.size());
  std::size_t size = t.hash.text_used;
  for (const std::string &e : extra) size += e.size() + 1;
  *offsets = read_alloc_zeroed<int>(static_cast<std::size_t>(n) + 1);
  *text = read_alloc_zeroed<char>(size + 1);
  // An empty table may have no text block at all, so its pointer is not handed to memcpy.
  if (t.count() > 0) std::memcpy(*text, t.text, t.hash.text_used);
  // The table points into its own text block; the difference turns each pointer into a position
  // that also holds in the copy.
  for (int i = 0; i < t.count(); ++i) (*offsets)[i] = static_cast<int>(t.names[i] - t.text);
  // Extra names continue where the table's text ends. With 20 bytes used, "slk00000" goes to
  // offset 20, "slk00001" to 29, and the text size becomes 38.
  std::size_t at = t.hash.text_used;
  for (std::size_t k = 0; k < extra.size(); ++k) {
    (*offsets)[t.count() + static_cast<int>(k)] = static_cast<int>(at);
    std::memcpy(*text + at, extra[k].c_str(), extra[k].size() + 1);
    at += extra[k].size() + 1;
  }
  *textSize = static_cast<int>(size);
}

// Quadratic terms in the model's layout: one block per row that has terms (the
// objective, row -1, first), the smaller column index first in every term, terms of
// one row naming the same pair of columns merged into one holding their average.
void build_quadratic(MpsReader &r, MpsModelArrays &a, int nCols) {
  const int m = static_cast<int>(r.rowType.size());
  std::vector<int> perRow(static_cast<std::size_t>(m) + 1, 0);  // index row + 1
  // The flag falls to 0 as soon as a nonzero term sits in a row read as an equality. It stays 1
  // for a file without quadratic terms.
  a.nlpConvex = 1;
  std::size_t nonzero = 0;
  for (std::size_t t = 0; t < r.qRow.size(); ++t) {
    const int row = r.qRow[t];
    // Row -2 marks terms of a dropped free row. The filling pass below repeats this same test; if
    // the two differed, the counts would no longer match the positions filled.
    if (row == -2 || r.qValue[t] == 0.0) continue;
    if (row >= 0 && r.rowType[row] == 'E') a.nlpConvex = 0;
    // The shift by one gives the objective, row -1, slot 0.
    ++perRow[row + 1];
    ++nonzero;
  }
  // Without terms the quadratic arrays stay null and their counts 0.
  if (nonzero == 0) return;

  std::vector<int> blockOf(perRow.size(), -1), blockRow, blockBeg, blockLen;
  // Going up through the slots puts the objective first and the rows after it in index order. With
  // perRow {2, 0, 3} the blocks belong to rows -1 and 1, begin at 0 and 2 and have lengths 2 and
  // 3.
  for (int i = 0; i <= m; ++i) {
    if (!perRow[i]) continue;
    blockOf[i] = static_cast<int>(blockRow.size());
    blockRow.push_back(i - 1);
    blockBeg.push_back(blockBeg.empty() ? 0 : blockBeg.back() + blockLen.back());
    blockLen.push_back(perRow[i]);
  }
  const std::size_t nb = blockRow.size();
  // fill begins as a copy of the block starts and moves on with each term, so terms of a block
  // keep the order of the file.
  std::vector<int> c1(nonzero), c2(nonzero), fill(blockBeg);
  std::vector<double> val(nonzero);
  for (std::size_t t = 0; t < r.qRow.size(); ++t) {
    const int row = r.qRow[t];
    if (row == -2 || r.qValue[t] == 0.0) continue;
    const int p = fill[blockOf[row + 1]]++;
    // term_line stores the larger index first; min and max turn the pair round, and they also make
    // (1,2) and (2,1) the same pair for the merge below.
    c1[p] = std::min(r.qCol1[t], r.qCol2[t]);
    c2[p] = std::max(r.qCol1[t], r.qCol2[t]);
    val[p] = r.qValue[t];
  }

  // Within each block: group by first column in the order of first appearance,
  // stable inside a group; then merge equal pairs of a group into their average.
  std::vector<int> groupOf(static_cast<std::size_t>(nCols), -1), lastPos(static_cast<std::size_t>(nCols), -1);
  // The two column-sized scratch arrays above must be all -1 before each block, and lastPos before
  // each group too. The loops below reset just the entries they touched, which spares a sweep over
  // all columns per block.
  std::vector<int> g1, g2, order;
  std::vector<double> gv, sum;
  std::vector<int> cnt;
  bool merged = false;
  for (std::size_t b = 0; b < nb; ++b) {
    const int beg = blockBeg[b], len = blockLen[b];
    std::vector<int> firstCols;
    // Groups are numbered by first appearance. First columns 5, 2, 5, 2 give group 0 for column 5
    // and group 1 for column 2.
    for (int p = beg; p < beg + len; ++p)
      if (groupOf[c1[p]] < 0) {
        groupOf[c1[p]] = static_cast<int>(firstCols.size());
        firstCols.push_back(c1[p]);
      }
    std::vector<int> groupStart(firstCols.size() + 1, 0);
    // Counting one slot higher lets the running sum turn the counts into group starts: in the
    // example of columns 5, 2, 5, 2 that is {0, 2, 4}.
    for (int p = beg; p < beg + len; ++p) ++groupStart[groupOf[c1[p]] + 1];
    for (std::size_t g = 1; g < groupStart.size(); ++g) groupStart[g] += groupStart[g - 1];
    order.assign(static_cast<std::size_t>(len), 0);
    // The cursors are a copy because the merge below still needs the group starts.
    std::vector<int> at(groupStart.begin(), groupStart.end() - 1);
    // order holds positions in the whole term list, whereas g1, g2 and gv are indexed from 0
    // within the block. The example gives the order 0, 2, 1, 3, counted from the block's start.
    for (int p = beg; p < beg + len; ++p) order[at[groupOf[c1[p]]]++] = p;
    g1.resize(len);
    g2.resize(len);
    gv.resize(len);
    for (int k = 0; k < len; ++k) {
      g1[k] = c1[order[k]];
      g2[k] = c2[order[k]];
      gv[k] = val[order[k]];
    }
    for (std::size_t g = 0; g + 1 < groupStart.size(); ++g) {
      const int gb = groupStart[g], ge = groupStart[g + 1];
      sum.assign(static_cast<std::size_t>(ge - gb), 0.0);
      cnt.assign(static_cast<std::size_t>(ge - gb), 0);
      for (int k = gb; k < ge; ++k) {
        // Despite its name, lastPos holds the position of the first term in this group with the
        // same second column. Later ones add their value there.
        int &first = lastPos[g2[k]];
        if (first < 0) first = k;
        sum[first - gb] += gv[k];
        ++cnt[first - gb];
        // A repeated term is set to 0, which marks it for removal in the filter pass. The pair
        // (1,2) given as 4 and again as 6 leaves one term of 5 at the first position.
        if (first != k) {
          gv[k] = 0.0;
          merged = true;
        }
      }
      for (int k = gb; k < ge; ++k) {
        // Values 3 and -3 for one pair average to 0, so such a pair disappears completely.
        if (cnt[k - gb] > 1) gv[k] = sum[k - gb] / cnt[k - gb];
        lastPos[g2[k]] = -1;
      }
    }
    for (int k = 0; k < len; ++k) {
      c1[beg + k] = g1[k];
      c2[beg + k] = g2[k];
      val[beg + k] = gv[k];
    }
    // Has to run after the last use of groupOf in this block, or the next block would take over
    // group numbers that are not its own.
    for (int col : firstCols) groupOf[col] = -1;
  }

  // Terms whose merged value is 0 go; a block left without terms goes with them.
  std::vector<int> keepRow, keep1, keep2, outBlockRow, outBeg, outLen;
  std::vector<double> keepVal;
  for (std::size_t b = 0; b < nb; ++b) {
    const int before = static_cast<int>(keep1.size());
    for (int p = blockBeg[b]; p < blockBeg[b] + blockLen[b]; ++p) {
      // Zero values were skipped on input, so a 0 here comes from merging.
      if (merged && val[p] == 0.0) continue;
      keepRow.push_back(blockRow[b]);
      keep1.push_back(c1[p]);
      keep2.push_back(c2[p]);
      keepVal.push_back(val[p]);
    }
    const int len = static_cast<int>(keep1.size()) - before;
    // A block whose terms all cancelled gets no entry; the block numbers and starts are therefore
    // built anew rather than taken from the first pass.
    if (len == 0) continue;
    outBlockRow.push_back(blockRow[b]);
    outBeg.push_back(before);
    outLen.push_back(len);
  }
  const int blocks = static_cast<int>(outBlockRow.size());
  const int terms = static_cast<int>(keep1.size());
  // When everything cancelled, the result is the same as for a file without terms: null arrays and
  // zero counts.
  if (terms == 0) return;
  a.panQCBlockLen = read_alloc_zeroed<int>(blocks);
  a.paiQCBlockRow = read_alloc_zeroed<int>(blocks);
  a.paiQCBlockBeg = read_alloc_zeroed<int>(blocks);
  a.panQCConeClass = read_alloc_zeroed<int>(blocks);
  // Indexed by row + 1 and holding block + 1, so 0 means that the row has no quadratic block. A
  // first block for the objective puts 1 in slot 0.
  a.paiQCRowBlock = read_alloc_zeroed<int>(static_cast<std::size_t>(m) + 1);
  for (int b = 0; b < blocks; ++b) {
    a.panQCBlockLen[b] = outLen[b];
    a.paiQCBlockRow[b] = outBlockRow[b];
    a.paiQCBlockBeg[b] = outBeg[b];
    a.paiQCRowBlock[outBlockRow[b] + 1] = b + 1;
  }
  a.paiQCrows = read_alloc_zeroed<int>(terms);
  a.paiQCcols1 = read_alloc_zeroed<int>(terms);
  a.paiQCcols2 = read_alloc_zeroed<int>(terms);
  a.padQCcoef = read_alloc_zeroed<double>(terms);
  std::copy(keepRow.begin(), keepRow.end(), a.paiQCrows);
  std::copy(keep1.begin(), keep1.end(), a.paiQCcols1);
  std::copy(keep2.begin(), keep2.end(), a.paiQCcols2);
  std::copy(keepVal.begin(), keepVal.end(), a.padQCcoef);
  // Two values per column, left at zero here.
  a.padQCdiag = read_alloc_zeroed<double>(2 * static_cast<std::size_t>(nCols));
  a.nQCRows = a.nQCRowsAlloc = blocks;
  a.nQCnnz = a.nQCnnzAlloc = terms;
  // Counts the columns that occur in at least one kept term, each once: terms (0,0) and (0,3) give
  // 2. Columns whose terms all cancelled do not count.
  std::vector<char> seen(static_cast<std::size_t>(nCols), 0);
  int distinct = 0;
  for (int t = 0; t < terms; ++t) {
    for (int c : {keep1[t], keep2[t]})
      if (!seen[c]) {
        seen[c] = 1;
        ++distinct;
      }
  }
  a.nNLPVars = distinct;
}

// Builds every array; returns 0, 2003 or 2030 (anything else throws).
int build(MpsReader &r, MpsModelArrays &a) {
  const int m = static_cast<int>(r.rowType.size());
  const int nRead = r.cols.count();
  const int nCones = static_cast<int>(r.coneType.size());

  // Cones: a column belongs to at most one.
  std::vector<unsigned char> coneMark(static_cast<std::size_t>(nRead), 0);
  for (int j : r.coneMember) {
    // The mark is shared by all cones, so a column repeated inside one cone is refused as well as
    // one listed in two.
    if (coneMark[j]) {
      r.log(5, "\nMPS Reader: Invalid cone mark.");
      return MPS_FILE_FAULT;
    }
    coneMark[j] = 1;
  }
  // A model holds quadratic terms or cones, not both.
  bool hasTerms = false;
  // Terms of value 0 count for this test, although build_quadratic later skips them; terms of
  // dropped rows do not.
  for (int row : r.qRow)
    if (row != -2) hasTerms = true;
  if (hasTerms && !r.coneMember.empty()) return KXERR_MODEL_ALREADY_LOADED;

  // Ranged rows and their slack columns.
  struct Slack {
    // coef is the slack's entry in the row and upper its upper bound; the lower bound is 0.
    int row;
    double coef, upper;
  };
  std::vector<Slack> slacks;
  // Works on a copy: the change of ranged rows to 'E' must not reach the reader's types, which
  // build_quadratic still reads.
  std::vector<char> rowType(r.rowType);
  for (int i = 0; i < m; ++i) {
    const double R = r.range[i];
    const char t = rowType[i];
    // A range of 0 given for an L or G row also gets a slack, bounded to [0, 0], which makes the
    // row an equality. On an E row a range of 0 changes nothing, and rangeCount tells a given 0
    // from no range at all.
    if (!(R != 0.0 || (r.rangeCount[i] > 0 && t != 'E'))) continue;
    // With right-hand side 10 and range 4, an L row becomes row + s = 10 and covers [6, 10]; a G
    // row becomes row - s = 10 and covers [10, 14]. On an E row the sign of the range picks the
    // side: 4 gives [10, 14], -4 gives [6, 10].
    Slack s{i, 0.0, std::fabs(R)};
    if (t == 'L')
      s.coef = 1.0;
    else if (t == 'G')
      s.coef = -1.0;
    else if (t == 'E')
      s.coef = R > 0 ? -1.0 : 1.0;
    else
      continue;  // a free row stays free
    slacks.push_back(s);
  }
  const int k = static_cast<int>(slacks.size());
  const int n = nRead + k;
  const std::size_t nArr = static_cast<std::size_t>(n);

  // Matrix: a row named twice in one column keeps the first entry.
  std::vector<int> mark(static_cast<std::size_t>(m) + 1, -1);
  // mark holds the last column that used each row, so it needs no clearing between columns.
  std::size_t kept = 0;
  std::vector<int> start(nArr + 1, 0);
  std::vector<int> rowsOut;
  std::vector<double> valsOut;
  rowsOut.reserve(r.entryRow.size() + slacks.size());
  valsOut.reserve(r.entryRow.size() + slacks.size());
  for (int j = 0; j < nRead; ++j) {
    start[j] = static_cast<int>(kept);
    const std::size_t beg = static_cast<std::size_t>(r.colStart[j]);
    // colStart has no closing entry, so the last column ends at the total count. Columns first
    // named after COLUMNS start at that total and come out empty.
    const std::size_t end =
        j + 1 < nRead ? static_cast<std::size_t>(r.colStart[j + 1]) : r.entryRow.size();
    for (std::size_t p = beg; p < end; ++p) {
      const int i = r.entryRow[p];
      if (mark[i] == j) continue;
      mark[i] = j;
      rowsOut.push_back(i);
      valsOut.push_back(r.entryValue[p]);
      ++kept;
    }
  }
  // Slack columns follow all read columns with one entry each, so the indices of the read columns
  // stay as they are.
  for (int s = 0; s < k; ++s) {
    start[nRead + s] = static_cast<int>(kept);
    rowsOut.push_back(slacks[s].row);
    valsOut.push_back(slacks[s].coef);
    ++kept;
  }
  start[n] = static_cast<int>(kept);
  // Must follow the choice of coefficients above, which depends on the original type.
  for (const Slack &s : slacks) rowType[s.row] = 'E';

  a.nCons = a.nConsAlloc = m;
  a.nVars = a.nVarsAlloc = n;
  a.nNonz = a.nNonzAlloc = static_cast<int>(kept);
  a.nVarsRead = nRead;
  a.paiAcols = read_alloc_zeroed<int>(nArr + 1);
  a.panAcols = read_alloc_zeroed<int>(nArr);
  a.paiArows = read_alloc_zeroed<int>(kept + 1);
  a.padAcoef = read_alloc_zeroed<double>(kept + 1);
  std::copy(start.begin(), start.end(), a.paiAcols);
  // Lengths come from neighbouring starts, which is why start needs its closing entry at n.
  for (int j = 0; j < n; ++j) a.panAcols[j] = start[j + 1] - start[j];
  std::copy(rowsOut.begin(), rowsOut.end(), a.paiArows);
  std::copy(valsOut.begin(), valsOut.end(), a.padAcoef);

  // Columns.
  a.padC = read_alloc_zeroed<double>(nArr);
  a.padL = read_alloc_zeroed<double>(nArr);
  a.padU = read_alloc_zeroed<double>(nArr);
  a.pachVarTypes = read_alloc_zeroed<char>(nArr);
  for (int j = 0; j < nRead; ++j) {
    a.padC[j] = r.cost[j];
    a.padL[j] = r.lower[j];
    a.padU[j] = r.upper[j];
    char t = r.colType[j];
    // Of the bound lines, SC alone changes the bounds and leaves a 'Z' type standing. Such a
    // column with SC 5 has bounds [0, 5] and becomes 'I'; with SC 1 it becomes 'B'.
    if (t == 'Z') t = (r.lower[j] == 0.0 && r.upper[j] == 1.0) ? 'B' : 'I';
    a.pachVarTypes[j] = t;
  }
  // Cost and lower bound of a slack stay at the 0 from the allocation.
  for (int s = 0; s < k; ++s) {
    a.padU[nRead + s] = slacks[s].upper;
    a.pachVarTypes[nRead + s] = 'C';
  }

  // Rows.
  a.padB = read_alloc_zeroed<double>(static_cast<std::size_t>(m) + 1);
  a.padR = read_alloc_zeroed<double>(static_cast<std::size_t>(m) + 1);
  a.pachConTypes = read_alloc_zeroed<char>(static_cast<std::size_t>(m) + 1);
  // padR keeps the signed range as read, even though the slack column now carries its effect.
  for (int i = 0; i < m; ++i) {
    a.padB[i] = r.rhs[i];
    a.padR[i] = r.range[i];
    a.pachConTypes[i] = rowType[i];
  }
  a.consRanged = k;
  a.nObjSense = r.objSense;
  a.dObjConst = r.objConst;
  a.nSortedCols = 0;
  a.nLoadState = KX_STATUS_LOADED;
  a.nlpLinearity = 1;  // an MPS file holds no nonlinear rows

  // Cones.
  if (nCones > 0) {
    const int members = static_cast<int>(r.coneMember.size());
    a.nCones = nCones;
    a.nConennz = a.nConennzAlloc = members;
    a.pachConeTypes = read_alloc_zeroed<char>(nCones);
    a.paiConebegcone = read_alloc_zeroed<int>(static_cast<std::size_t>(nCones) + 1);
    a.panConeLen = read_alloc_zeroed<int>(nCones);
    a.paiConecols = read_alloc_zeroed<int>(members);
    for (int c = 0; c < nCones; ++c) {
      a.pachConeTypes[c] = r.coneType[c];
      a.paiConebegcone[c] = r.coneStart[c];
      // A cone ends where the next begins, the last one at the member total.
      const int next = c + 1 < nCones ? r.coneStart[c + 1] : members;
      a.panConeLen[c] = next - r.coneStart[c];
    }
    a.paiConebegcone[nCones] = members;
    std::copy(r.coneMember.begin(), r.coneMember.end(), a.paiConecols);
    a.pachVarConeCount = alloc_bytes(nArr);
    // Slack columns lie beyond nRead and keep the mark 0.
    for (int j = 0; j < nRead; ++j) a.pachVarConeCount[j] = coneMark[j];
    int textSize = 0;
    build_names(r.cones, {}, &a.paiConeNameOfs, &a.pachConeNames, &textSize);
  }

  // Sets, members in the order read.
  const int nSets = static_cast<int>(r.setType.size());
  if (nSets > 0) {
    const int members = static_cast<int>(r.memberCol.size());
    a.nSets = a.nSetsAlloc = nSets;
    a.nSETnnz = a.nSETnnzAlloc = members;
    a.pachSETtype = read_alloc_zeroed<char>(nSets);
    a.paiSETbegcol = read_alloc_zeroed<int>(static_cast<std::size_t>(nSets) + 1);
    a.panSETlen = read_alloc_zeroed<int>(nSets);
    a.paiSETvarndx = read_alloc_zeroed<int>(members);
    for (int s = 0; s < nSets; ++s) a.pachSETtype[s] = static_cast<char>(r.setType[s]);
    // Counts the members, turns the counts into starts, then fills through cursors. Members 4, 5,
    // 7 in sets 0, 0, 1 give lengths {2, 1} and starts {0, 2, 3}. A set without members keeps its
    // place with length 0.
    for (int s : r.memberSet) ++a.panSETlen[s];
    for (int s = 0; s < nSets; ++s) a.paiSETbegcol[s + 1] = a.paiSETbegcol[s] + a.panSETlen[s];
    std::vector<int> at(a.paiSETbegcol, a.paiSETbegcol + nSets);
    for (int p = 0; p < members; ++p) a.paiSETvarndx[at[r.memberSet[p]]++] = r.memberCol[p];
  }

  // Semicontinuous columns, in the order of their first SC line.
  std::vector<std::pair<long long, int>> sc;
  // scOrder is 0 for a column that is not semicontinuous, including one whose last SC line gave 0.
  // The order numbers are distinct, so the column index in the pair never decides the sort.
  for (int j = 0; j < nRead; ++j)
    if (r.scOrder[j] > 0) sc.emplace_back(r.scOrder[j], j);
  if (!sc.empty()) {
    std::sort(sc.begin(), sc.end());
    const int nSC = static_cast<int>(sc.size());
    a.nSCVars = a.nSCVarsAlloc = nSC;
    a.paiSCvarndx = read_alloc_zeroed<int>(nSC);
    a.padSClower = read_alloc_zeroed<double>(nSC);
    a.paiSCpos = read_alloc_zeroed<int>(nArr);
    for (int p = 0; p < nSC; ++p) {
      const int j = sc[p].second;
      a.paiSCvarndx[p] = j;
      a.padSClower[p] = r.scLower[j];
      // Positions count from 1, so 0 says that the column is not semicontinuous.
      a.paiSCpos[j] = p + 1;
    }
  }

  // n includes the slack columns, so the per-column arrays cover them as well.
  build_quadratic(r, a, n);

  // Names.
  if (r.hasTitle) a.pszTitle = copy_string(r.title);
  // A name the file did not give stays a null pointer, which differs from an empty string.
  if (r.hasObj) a.pszObjName = copy_string(r.objName);
  if (r.hasRhsName) a.pszRhsName = copy_string(r.rhsName);
  if (r.hasRngName) a.pszRngName = copy_string(r.rngName);
  if (r.hasBndName) a.pszBndName = copy_string(r.bndName);
  if (m > 0) build_names(r.rows, {}, &a.paiConNameOfs, &a.pachConNames, &a.nConNamesAlloc);
  if (n > 0) {
    std::vector<std::string> slackNames;
    slackNames.reserve(slacks.size());
    char buf[32];
    for (int s = 0; s < k; ++s) {
      // The number is the slack's position among the ranged rows, not its row index: ranged rows 3
      // and 7 give slk00000 and slk00001. The names must be appended in slack order to match the
      // columns after nRead.
      std::snprintf(buf, sizeof buf, "slk%05d", s);
      slackNames.emplace_back(buf);
    }
    build_names(r.cols, slackNames, &a.paiVarNameOfs, &a.pachVarNames, &a.nVarNamesAlloc);
  }
  return 0;
}

}  // namespace

// Destruction takes the accept path, so a rollback has to be asked for while the reader still
// exists. The call is made whether or not the model was accepted or rolled back before.
MpsReader::~MpsReader() { mps_accept_model(*this); }

// The build runs as a callback inside the install step, and r.previous is the record that a later
// rollback or accept works with.
int mps_complete_model(MpsReader &r) {
  return read_install_model(r.model, r.previous,
                            [&r](MpsModelArrays &fresh) { return build(r, fresh); });
}

void mps_rollback_model(MpsReader &r) { read_rollback_model(r.model, r.previous); }

void mps_accept_model(MpsReader &r) { read_accept_model(r.model, r.previous); }
