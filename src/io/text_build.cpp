// Model building for the text readers: row appends with merging of repeated columns,
// bound and type setters, and the step that turns the collected rows into the model's
// column-wise arrays and hands them to the model.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "driver/host_level.h"
#include "driver/info/model_stats.h"
#include "io/read_handover.h"
#include "io/text_read.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "env/options/nlp_options.h"
#include "runtime/mem.h"

// Model fields that a text read sets.
#define TEXT_MODEL_ARRAYS(X)                                                             \
  X(pszTitle) X(paiConNameOfs) X(pachConNames) X(paiVarNameOfs) X(pachVarNames)           \
  X(padAcoef) X(paiAcols) X(panAcols) X(paiArows) X(padB) X(padR) X(padC) X(padL) X(padU) \
  X(pachConTypes) X(pachVarTypes)

// These are swapped with the model like the arrays but own no memory, so they stay out of the list
// the destructor frees. A new pointer field belongs in the array list, or its memory leaks.
#define TEXT_MODEL_SCALARS(X)                                                            \
  X(nCons) X(nVars) X(nNonz) X(nNonzAlloc) X(nConsAlloc) X(nVarsAlloc) X(nConNamesAlloc) \
  X(nVarNamesAlloc) X(nObjSense) X(dObjConst) X(nSortedCols) X(nLoadState) X(nVarsRead)

struct TextModelArrays {
#define TEXT_DECLARE(f) decltype(KXmodelRec::f) f{};
  TEXT_MODEL_ARRAYS(TEXT_DECLARE)
  TEXT_MODEL_SCALARS(TEXT_DECLARE)
#undef TEXT_DECLARE
  int nlpLinearity = 1;

  // Swapping makes the exchange its own inverse: the first call puts the new contents into the
  // model and leaves the old ones here, a second call with the same model puts them back. Nothing
  // is allocated, so it cannot fail halfway.
  void exchange(KXmodel m) {
#define TEXT_SWAP(f) std::swap(m->f, f);
    TEXT_MODEL_ARRAYS(TEXT_SWAP)
    TEXT_MODEL_SCALARS(TEXT_SWAP)
#undef TEXT_SWAP
    if (m->pNlpOptions) std::swap(m->pNlpOptions->nLinearity, nlpLinearity);
  }
  // Frees whatever the record holds at that moment: the unused new arrays before an exchange, the
  // model's former arrays after it.
  ~TextModelArrays() {
#define TEXT_FREE(f) mem_free(&f);
    TEXT_MODEL_ARRAYS(TEXT_FREE)
#undef TEXT_FREE
  }
};

namespace {

// Rows, entries and name texts are addressed by int in the model.
constexpr std::size_t kMaxCount = static_cast<std::size_t>(INT_MAX) - 16;

// Sums the coefficients of a column repeated among the collected terms into its first
// term, keeping the order of first appearance.
void merge_terms(TextReadContext &ctx) {
  // Between calls every entry of termPos is -1, and the loop relies on that. For terms (0, 3) (1,
  // 2) (0, 4) the third finds position 0 for column 0, and the result is (0, 7) (1, 2).
  auto &terms = ctx.terms;
  if (ctx.termPos.size() < static_cast<std::size_t>(ctx.columnCount()))
    ctx.termPos.resize(static_cast<std::size_t>(ctx.columnCount()), -1);
  std::size_t kept = 0;
  for (std::size_t t = 0; t < terms.size(); ++t) {
    const int col = terms[t].first;
    int &at = ctx.termPos[col];
    if (at >= 0) {
      // A sum that cancels to 0 keeps its entry, so x - x still counts as a nonzero.
      terms[at].second += terms[t].second;
    } else {
      at = static_cast<int>(kept);
      // kept never exceeds t, so compacting in place overwrites no term that is still to be read.
      terms[kept++] = terms[t];
    }
  }
  terms.resize(kept);
  // Only the columns of this row are reset, which keeps the cost tied to the row's length and not
  // to the number of columns.
  for (const auto &t : terms) ctx.termPos[t.first] = -1;
}

int append_row(TextReadContext &ctx) {
  merge_terms(ctx);
  // Checked before anything is appended, since the row starts and later the nonzero count are
  // narrowed to int.
  if (ctx.entryCol.size() + ctx.terms.size() > kMaxCount || ctx.rowStart.size() > kMaxCount)
    return KXERR_NOT_ENOUGH_MEMORY;
  for (const auto &t : ctx.terms) {
    ctx.entryCol.push_back(t.first);
    ctx.entryValue.push_back(t.second);
  }
  // rowStart begins with a single 0, so each append closes its row: row r covers the entries from
  // rowStart[r] up to, not including, rowStart[r + 1].
  ctx.rowStart.push_back(static_cast<int>(ctx.entryCol.size()));
  ctx.terms.clear();
  return 0;
}

// Name text and offsets of a list of names.
void build_names(const std::vector<const char *> &names, int **offsets, char **text, int *size) {
  std::size_t total = 0;
  for (const char *s : names) total += std::strlen(s) + 1;
  if (total > kMaxCount) throw std::bad_alloc();
  *offsets = read_alloc_zeroed<int>(names.size() + 1);
  *text = read_alloc_zeroed<char>(total + 1);
  std::size_t at = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    (*offsets)[k] = static_cast<int>(at);
    const std::size_t len = std::strlen(names[k]);
    // The terminator is copied too. Names "ab" and "xyz" get offsets 0 and 3, and the size is 7.
    std::memcpy(*text + at, names[k], len + 1);
    at += len + 1;
  }
  *size = static_cast<int>(total);
}

// Builds every array; 0 or 2003 (anything else throws).
int build(TextReadContext &ctx, TextModelArrays &a) {
  const int m = ctx.constraintCount();
  const int n = ctx.columnCount();
  const std::size_t nArr = static_cast<std::size_t>(n);

  // Row names must be distinct.
  {
    MpsNameTable seen;
    if (seen.create(static_cast<std::uint32_t>(m > 0 ? m : 1))) throw std::bad_alloc();
    for (int i = 0; i < m; ++i) {
      const int got = seen.insert(ctx.rowName[i].c_str());
      // Generated names take part as well: a first row labelled R0000001 clashes with an
      // unlabelled second row, which kxi_rowTokens names R0000001.
      if (got == -1) return KXERR_ERROR_IN_MPS_FILE;
      if (got < -1) throw std::bad_alloc();
    }
  }

  // Column-wise matrix from the rows 1 .. m (row 0 is the objective).
  const int objEnd = ctx.rowStart[1];
  // The objective's entries come first and go to padC, so they are not counted here. rowStart[1]
  // exists only after kxi_closeObjective has run.
  const std::size_t nnz = ctx.entryCol.size() - static_cast<std::size_t>(objEnd);
  a.padC = read_alloc_zeroed<double>(nArr);
  // Plain assignment is enough because merge_terms left each column at most once in the row.
  for (int p = 0; p < objEnd; ++p) a.padC[ctx.entryCol[p]] = ctx.entryValue[p];
  a.paiAcols = read_alloc_zeroed<int>(nArr + 1);
  a.panAcols = read_alloc_zeroed<int>(nArr);
  a.paiArows = read_alloc_zeroed<int>(nnz + 1);
  a.padAcoef = read_alloc_zeroed<double>(nnz + 1);
  for (std::size_t p = static_cast<std::size_t>(objEnd); p < ctx.entryCol.size(); ++p)
    ++a.panAcols[ctx.entryCol[p]];
  // Running sums turn counts into starts: counts 2, 0, 1 give 0, 2, 2, 3, where the last value is
  // the number of nonzeros.
  for (int j = 0; j < n; ++j) a.paiAcols[j + 1] = a.paiAcols[j] + a.panAcols[j];
  // The next free slot of each column is tracked in a copy, because advancing paiAcols itself
  // would destroy the starts.
  std::vector<int> fill(a.paiAcols, a.paiAcols + nArr);
  // Going through the rows in ascending order leaves the row indices ascending within each column.
  for (int i = 0; i < m; ++i)
    for (int p = ctx.rowStart[i + 1]; p < ctx.rowStart[i + 2]; ++p) {
      const int at = fill[ctx.entryCol[p]]++;
      a.paiArows[at] = i;
      a.padAcoef[at] = ctx.entryValue[p];
    }

  a.padL = read_alloc_zeroed<double>(nArr);
  a.padU = read_alloc_zeroed<double>(nArr);
  a.pachVarTypes = read_alloc_zeroed<char>(nArr);
  for (int j = 0; j < n; ++j) {
    a.padL[j] = ctx.lower[j];
    a.padU[j] = ctx.upper[j];
    a.pachVarTypes[j] = ctx.colType[j];
  }
  const std::size_t mArr = static_cast<std::size_t>(m) + 1;
  a.padB = read_alloc_zeroed<double>(mArr);
  a.padR = read_alloc_zeroed<double>(mArr);
  a.pachConTypes = read_alloc_zeroed<char>(mArr);
  for (int i = 0; i < m; ++i) {
    a.padB[i] = ctx.rhs[i];
    a.pachConTypes[i] = ctx.rowType[i];
  }

  // The pointers borrow the text held in ctx, which must not change until build_names has copied
  // it.
  std::vector<const char *> names;
  names.reserve(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) names.push_back(ctx.rowName[i].c_str());
  if (m > 0) build_names(names, &a.paiConNameOfs, &a.pachConNames, &a.nConNamesAlloc);
  names.clear();
  for (int j = 0; j < n; ++j) names.push_back(ctx.cols.name(j));
  if (n > 0) build_names(names, &a.paiVarNameOfs, &a.pachVarNames, &a.nVarNamesAlloc);

  // A nonempty title already in the model wins over the one collected in ctx. With neither, a null
  // title stays null and an empty one becomes a fresh empty string.
  const char *title = ctx.model->pszTitle;
  std::string ownTitle;
  if (title && title[0]) ownTitle = title;
  else if (ctx.hasTitle) ownTitle = ctx.title;
  if (!ownTitle.empty() || title) {
    a.pszTitle = read_alloc_zeroed<char>(ownTitle.size() + 1);
    std::memcpy(a.pszTitle, ownTitle.c_str(), ownTitle.size() + 1);
  }

  a.nCons = a.nConsAlloc = m;
  a.nVars = a.nVarsAlloc = a.nVarsRead = n;
  a.nNonz = a.nNonzAlloc = static_cast<int>(nnz);
  a.nObjSense = ctx.sense;
  a.dObjConst = ctx.objConst;
  a.nSortedCols = 0;
  a.nLoadState = KX_STATUS_LOADED;
  a.nlpLinearity = 1;  // the text formats hold no nonlinear rows
  return 0;
}

}  // namespace

// kxi_readText also accepts explicitly on success, so accepting has to tolerate a second call and
// a read that never reached the hand-over. Undoing must happen before the context goes away.
TextReadContext::~TextReadContext() { kxi_acceptModel(*this); }

// merge_terms uses col as an index without a check, so it must be an existing column, as returned
// by kxi_readColname.
int kxi_addTerm(TextReadContext &ctx, int col, double value) {
  try {
    ctx.terms.emplace_back(col, value);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int kxi_addRow(TextReadContext &ctx, char type, double rhs, const std::string &name) {
  try {
    // append_row also empties ctx.terms, so the next row starts clean. The three lists below grow
    // together, and constraintCount() reads rowType.
    const int rc = append_row(ctx);
    if (rc) return rc;
    ctx.rhs.push_back(rhs);
    ctx.rowType.push_back(type);
    ctx.rowName.push_back(name);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int kxi_closeObjective(TextReadContext &ctx, int sense) {
  try {
    ctx.sense = sense;
    // Restarting the rows makes the objective row 0, so this has to come before the first
    // kxi_addRow. The collected terms are kept, as append_row stores them.
    ctx.rowStart.assign(1, 0);
    ctx.entryCol.clear();
    ctx.entryValue.clear();
    const int rc = append_row(ctx);
    if (rc) return rc;
    ctx.objectiveClosed = true;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Kinds 0 and 1 leave the other bound as it was, initially 0 below and 1e30 above. Kind 3 with
// value 5 gives -5 to 5.
int kxi_setBound(TextReadContext &ctx, int col, double value, int kind) {
  if (col < 0 || col >= ctx.columnCount()) return KXERR_VARIABLE_NOT_FOUND;
  switch (kind) {
    case 0: ctx.lower[col] = value; break;
    case 1: ctx.upper[col] = value; break;
    case 3:
      ctx.upper[col] = value;
      ctx.lower[col] = -value;
      break;
    case 4: ctx.lower[col] = ctx.upper[col] = value; break;
    default: return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

int kxi_setVarType(TextReadContext &ctx, int col, char type) {
  if (col < 0 || col >= ctx.columnCount()) return KXERR_VARIABLE_NOT_FOUND;
  ctx.colType[col] = type;
  return 0;
}

int kxi_finishModel(TextReadContext &ctx) {
  // build takes an existing title from ctx.model, so the model must still hold its old contents
  // while the callback runs.
  return read_install_model(ctx.model, ctx.previous,
                            [&ctx](TextModelArrays &fresh) { return build(ctx, fresh); });
}

// Needed when a step after a successful hand-over fails, as when kxi_readText cannot report the
// statistics.
void kxi_rollbackModel(TextReadContext &ctx) { read_rollback_model(ctx.model, ctx.previous); }

void kxi_acceptModel(TextReadContext &ctx) { read_accept_model(ctx.model, ctx.previous); }
