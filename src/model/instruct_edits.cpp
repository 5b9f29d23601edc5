// Model edits written to the instruction lists of a model whose lists are the master
// copy of its functions.
#include "model/instruct_edits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "runtime/mem.h"

namespace {

// Upper bound of a new column without one, as the lists keep it.
constexpr double kListInfinity = 1e31;
constexpr int kTermWords = 6;

bool in_gop(KXmodel m) { return m->pGopOptions && m->pGopOptions->flg_in_gop; }

// Grows an optional per-variable array to n entries, keeping what it holds.
template <typename T>
int grow(T **a, int old, int n) {
  // An absent array stays absent and counts as success, so whoever fills the new entries has to
  // test for null first.
  if (!*a) return 0;
  T *fresh = nullptr;
  if (mem_calloc_chars(reinterpret_cast<char **>(&fresh), sizeof(T) * static_cast<size_t>(n), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  // The old array is freed only after this copy; a failed allocation therefore leaves the caller's
  // array as it was.
  std::memcpy(fresh, *a, sizeof(T) * static_cast<size_t>(std::min(old, n)));
  mem_free(a);
  *a = fresh;
  return 0;
}

int grow_vars(NlpVarData *v, int n, bool types) {
  const int old = v->nCount;
  // A missing type array means that the existing columns are continuous, so it is created full of
  // 'C' and the caller then overwrites the new entries. Without given types a missing array stays
  // missing. nCount is left alone throughout: until the caller raises it, the table still
  // describes the old columns, also after a failure partway.
  if (types && !v->pachType) {
    if (mem_malloc_chars(&v->pachType, static_cast<mem_count_t>(n), MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    std::memset(v->pachType, 'C', static_cast<size_t>(n));
  } else if (grow(&v->pachType, old, n)) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!v->padLower && mem_calloc_doubles(&v->padLower, n, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!v->padUpper && mem_calloc_doubles(&v->padUpper, n, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (grow(&v->padLower, old, n) || grow(&v->padUpper, old, n) || grow(&v->paiMap, old, n) ||
      grow(&v->padStart, old, n) || grow(&v->padWork, old, n) || grow(&v->padLowerCopy, old, n) ||
      grow(&v->padUpperCopy, old, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int add_number(NumberTable *t, double value, int *index) {
  if (t->nCount + 1 > t->nCap || !t->padValues) {
    // Doubling keeps repeated additions cheap, and the second operand gets an empty table started:
    // capacity 0 and count 0 give 16, a full table of 40 grows to 80. The sum is formed in 64 bits
    // so that doubling cannot overflow before the limit is tested.
    const long long cap = std::max<long long>(2LL * t->nCap, t->nCount + 16);
    if (cap > 0x3ffffff0) return KXERR_NOT_ENOUGH_MEMORY;
    if (mem_realloc_doubles(&t->padValues, static_cast<mem_count_t>(cap), MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    t->nCap = static_cast<int>(cap);
  }
  *index = t->nCount;
  // Equal values are not looked up: each call takes a new entry, so changing one term's number
  // cannot affect another term added here.
  t->padValues[t->nCount++] = value;
  ++t->nAdded;
  return 0;
}

// The code is postfix: the product of number q and variable j is formed on the stack, and the
// closing EP_PLUS adds it to the value that the function's code before it left there.
void put_term(int *at, int q, int j) {
  const int words[kTermWords] = {EP_PUSH_NUM, q, EP_PUSH_VAR, j, EP_MULTIPLY, EP_PLUS};
  std::memcpy(at, words, sizeof words);
}

// Rebuilds a block's code with extra[i] free words after function i, in function
// order; the functions' ends stay where their code ends.
int make_room(CodeBlock *b, const std::vector<long long> &extra) {
  // With lengths 5 and 3 and extra 0 and 6 the total is 14: function 0 gets words 0 to 4, function
  // 1 words 5 to 7, and words 8 to 13 are free for one term of function 1. The block is changed
  // only after the size test and the allocation have succeeded.
  long long total = 0;
  for (int i = 0; i < b->nFuncs; ++i) total += std::max(b->panLength[i], 0) + extra[i];
  if (total > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  int *fresh = nullptr;
  if (mem_calloc_ints(&fresh, static_cast<mem_count_t>(total) + 1, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  int at = 0;
  for (int i = 0; i < b->nFuncs; ++i) {
    const int len = std::max(b->panLength[i], 0);
    if (len > 0) std::memcpy(fresh + at, b->paiCode + b->paiBegin[i], sizeof(int) * len);
    b->paiBegin[i] = at;
    b->paiEnd[i] = at + len;
    at += len + static_cast<int>(extra[i]);
  }
  // Borrowed code belongs to someone else and must not be freed here; the block owns the fresh
  // array, so the flag is cleared.
  if (b->nCodeBorrowed)
    b->nCodeBorrowed = 0;
  else
    mem_free(&b->paiCode);
  b->paiCode = fresh;
  b->nCodeUsed = b->nCodeCap = at;
  // The entry after the last function marks the end of the code, but exists only when the block
  // has capacity beyond its functions.
  if (b->nCap > b->nFuncs) b->paiBegin[b->nFuncs] = at;
  return 0;
}

// Appends the term (number q) x_j at the end of function i, inside its room.
void append_term(CodeBlock *b, int i, int q, int j) {
  // Nothing here checks the room: make_room must have reserved six words for each term of function
  // i, or the term would overwrite the start of the next function.
  put_term(b->paiCode + b->paiEnd[i], q, j);
  b->paiEnd[i] += kTermWords;
  b->panLength[i] += kTermWords;
}

}  // namespace

bool mdl_inst_follows_edits(KXmodel m) {
  return m && m->nInstructLoaded && m->pInstructList && m->pInstructList->pRows &&
         m->pInstructList->pVars && !in_gop(m);
}

bool mdl_inst_follows_bounds(KXmodel m) {
  if (!mdl_inst_follows_edits(m) || m->nInMultistart) return false;
  const LpOptions *lp = m->pLpOptions;
  return !(lp && (lp->nBnbMode || lp->nNlpIterMode));
}

void mdl_inst_row_types(KXmodel m, int n, const int *rows, const char *types) {
  if (!mdl_inst_follows_edits(m)) return;
  CodeBlock *b = m->pInstructList->pRows;
  if (!b->pachType) return;
  for (int k = 0; k < n; ++k)
    if (rows[k] >= 0 && rows[k] < b->nFuncs) b->pachType[rows[k]] = types[k];
}

void mdl_inst_bounds(KXmodel m, int n, const int *cols, const double *vals, bool lower) {
  if (!mdl_inst_follows_bounds(m)) return;
  NlpVarData *v = m->pInstructList->pVars;
  double *bnd = lower ? v->padLower : v->padUpper;
  if (!bnd) return;
  for (int k = 0; k < n; ++k)
    if (cols[k] >= 0 && cols[k] < v->nCount) bnd[cols[k]] = vals[k];
}

int mdl_inst_add_columns(KXmodel m, int nOld, int n, const char *types, const int *starts,
                         const int *lengths, const double *values, const int *rows,
                         const double *costs, const double *lower, const double *upper) {
  const LpOptions *lp = m->pLpOptions;
  if (!mdl_inst_follows_edits(m) || (lp && lp->nBnbMode)) return 0;
  InstructionList *il = m->pInstructList;
  NlpVarData *v = il->pVars;
  if (v->nCount != nOld) return 0;  // the lists do not describe these columns
  // Types are checked before the first change, so a refused type leaves the lists untouched.
  for (int i = 0; i < n; ++i)
    if (types && types[i] != 'C' && types[i] != 'I' && types[i] != 'B')
      return KXERR_PARAMETER_OUT_OF_RANGE;
  const int total = nOld + n;
  if (grow_vars(v, total, types != nullptr)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < n; ++i) {
    const int j = nOld + i;
    const double lo = lower ? lower[i] : 0.0, up = upper ? upper[i] : kListInfinity;
    v->padLower[j] = lo;
    v->padUpper[j] = up;
    if (v->padLowerCopy) v->padLowerCopy[j] = lo;
    if (v->padUpperCopy) v->padUpperCopy[j] = up;
    const char t = types ? types[i] : 'C';
    if (v->pachType) v->pachType[j] = t;
    if (t == 'I' || t == 'B') ++v->nIntCount;
    if (v->paiMap) v->paiMap[j] = j;
    // The start value is the middle of the bounds, 4 for bounds 2 and 6, but 0 for a column with
    // lower bound 0 and no upper bound, where the middle would be a huge number.
    if (v->padStart) v->padStart[j] = (up >= 1e30 && lo == 0.0) ? 0.0 : 0.5 * (lo + up);
  }
  v->nCount = v->nCap = total;
  v->nAdded += n;

  // Costs: one term each at the end of the objective.
  CodeBlock *obj = il->pObjectives;
  int withCost = 0;
  for (int i = 0; i < n; ++i)
    if (costs && !(costs[i] == 0.0)) ++withCost;
  // Only objective function 0 takes the costs. With nOld 3 and costs 4 and 0, withCost is 1, six
  // words are reserved and the single term 4 x_3 is appended. A positive withCost also implies
  // that costs is not null.
  if (withCost > 0 && obj && obj->nFuncs > 0) {
    std::vector<long long> extra(static_cast<size_t>(obj->nFuncs), 0);
    extra[0] = static_cast<long long>(kTermWords) * withCost;
    if (make_room(obj, extra)) return KXERR_NOT_ENOUGH_MEMORY;
    for (int i = 0; i < n; ++i) {
      if (costs[i] == 0.0) continue;
      int q = 0;
      if (add_number(il->pNumbers, costs[i], &q)) return KXERR_NOT_ENOUGH_MEMORY;
      append_term(obj, 0, q, nOld + i);
    }
  }

  // Coefficients: one term each at the end of its row.
  CodeBlock *rb = il->pRows;
  if (!values || !starts || !rows || rb->nFuncs < 1) return 0;
  std::vector<long long> extra(static_cast<size_t>(rb->nFuncs), 0);
  long long t = 0;
  for (int i = 0; i < n; ++i) {
    // Without lengths the columns lie back to back and starts needs n + 1 entries; with lengths
    // there may be gaps between them.
    const int c = lengths ? lengths[i] : starts[i + 1] - starts[i];
    for (int k = starts[i]; k < starts[i] + c; ++k)
      if (rows[k] >= 0 && rows[k] < rb->nFuncs) {
        // This pass must skip the same entries as the appending loop below, since the room of each
        // row is exactly what is counted here. A row listed twice in a column gets two terms,
        // which add up.
        extra[rows[k]] += kTermWords;
        ++t;
      }
  }
  if (t == 0) return 0;
  if (make_room(rb, extra)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < n; ++i) {
    const int c = lengths ? lengths[i] : starts[i + 1] - starts[i];
    for (int k = starts[i]; k < starts[i] + c; ++k) {
      if (rows[k] < 0 || rows[k] >= rb->nFuncs) continue;
      int q = 0;
      if (add_number(il->pNumbers, values[k], &q)) return KXERR_NOT_ENOUGH_MEMORY;
      append_term(rb, rows[k], q, nOld + i);
    }
  }
  return 0;
}

bool mdl_inst_takes_terms(KXmodel m) {
  return mdl_inst_follows_bounds(m) && !m->nInstructLoading &&
         !(m->pLpOptions && m->pLpOptions->nDualSolveMode);
}

// Existing code is not searched for the old coefficient; the difference is added instead. A
// coefficient that goes from 3 to 5 arrives as delta 2, and the old term plus 2 x_j makes 5.
// Repeated edits therefore lengthen the function each time.
int mdl_inst_linear_terms(KXmodel m, bool objective, int n, const int *funcs, const int *cols,
                          const double *delta) {
  if (n < 1 || !mdl_inst_takes_terms(m)) return 0;
  InstructionList *il = m->pInstructList;
  CodeBlock *b = objective ? il->pObjectives : il->pRows;
  const int nVars = il->pVars->nCount;
  if (!b || b->nFuncs < 1 || !il->pNumbers) return 0;
  // Both passes use this one test, so the words reserved and the terms appended agree.
  auto wanted = [&](int k) {
    return delta[k] != 0.0 && funcs[k] >= 0 && funcs[k] < b->nFuncs && cols[k] >= 0 &&
           cols[k] < nVars;
  };
  std::vector<long long> extra(static_cast<size_t>(b->nFuncs), 0);
  long long t = 0;
  for (int k = 0; k < n; ++k)
    if (wanted(k)) {
      extra[funcs[k]] += kTermWords;
      ++t;
    }
  if (t == 0) return 0;
  if (make_room(b, extra)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < n; ++k) {
    if (!wanted(k)) continue;
    int q = 0;
    if (add_number(il->pNumbers, delta[k], &q)) return KXERR_NOT_ENOUGH_MEMORY;
    append_term(b, funcs[k], q, cols[k]);
  }
  return 0;
}

void mdl_inst_protect_columns(KXmodel m, std::vector<int> &map, int *marked) {
  if (!mdl_inst_follows_edits(m)) return;
  const int n = static_cast<int>(map.size());
  std::vector<char> keep(static_cast<size_t>(n), 0);
  if (m->nNLPnnz + m->nNLPobj > 0)
    for (int j = 0; j < n; ++j)
      if ((m->paiNLPobjPos && m->paiNLPobjPos[j] > 0) || (m->panNLPcols && m->panNLPcols[j] > 0))
        keep[j] = 1;
  // Vector and least-squares operands cannot name a deleted column.
  const InstructionList *il = m->pInstructList;
  for (const CodeBlock *b : {il->pObjectives, il->pRows}) {
    if (!b || !b->paiCode) continue;
    for (int f = 0; f < b->nFuncs; ++f)
      for (int p = b->paiBegin[f]; p < b->paiEnd[f];) {
        const int op = b->paiCode[p];
        // The length is held between 1 and the words left in the function, so the walk advances at
        // each step and does not run into the next function.
        const int len = std::max(1, std::min(lin_instruction_length(b->paiCode, p), b->paiEnd[f] - p));
        if (op == EP_VPUSH_VAR || op == EP_LSQ) {
          const int first = op == EP_LSQ ? p + 3 : p + 2;
          const int count = op == EP_LSQ ? b->paiCode[p + 1] : b->paiCode[p + 1];
          for (int e = 0; e < count && first + e < p + len; ++e) {
            const int j = b->paiCode[first + e];
            if (j >= 0 && j < n) keep[j] = 1;
          }
        }
        p += len;
      }
  }
  int next = 0;
  *marked = 0;
  for (int j = 0; j < n; ++j) {
    // Any value from 0 up unmarks the column; its real index is set below. With map 0, -1, -1, 1
    // and column 2 kept, the result is 0, -1, 1, 2 and *marked is 1.
    if (map[j] < 0 && keep[j]) map[j] = 0;
    if (map[j] < 0) {
      ++*marked;
      continue;
    }
    map[j] = next++;
  }
}

// Entries are moved in place in ascending order, which needs a map that numbers the kept columns
// upwards without gaps, as mdl_inst_protect_columns leaves it. A new index is then at most the old
// one, and no entry is overwritten before it has been read.
int mdl_inst_delete_columns(KXmodel m, const std::vector<int> &map) {
  if (!mdl_inst_follows_edits(m)) return 0;
  InstructionList *il = m->pInstructList;
  NlpVarData *v = il->pVars;
  const int n = std::min(static_cast<int>(map.size()), v->nCount);
  int kept = 0;
  for (int j = 0; j < n; ++j) {
    const int nj = map[j];
    if (nj < 0) {
      if (v->pachType && (v->pachType[j] == 'I' || v->pachType[j] == 'B')) --v->nIntCount;
      continue;
    }
    if (v->padLower) v->padLower[nj] = v->padLower[j];
    if (v->padUpper) v->padUpper[nj] = v->padUpper[j];
    if (v->padStart) v->padStart[nj] = v->padStart[j];
    if (v->pachType) v->pachType[nj] = v->pachType[j];
    // A column mapped to itself must go on doing so under its new index; other entries are copied
    // as they are.
    if (v->paiMap) v->paiMap[nj] = v->paiMap[j] == j ? nj : v->paiMap[j];
    if (v->padWork) v->padWork[nj] = v->padWork[j];
    if (v->padLowerCopy) v->padLowerCopy[nj] = v->padLowerCopy[j];
    if (v->padUpperCopy) v->padUpperCopy[nj] = v->padUpperCopy[j];
    ++kept;
  }
  const int gone = n - kept;
  v->nCount -= gone;
  v->nCap = std::max(v->nCap - gone, v->nCount);
  v->nAdded = std::max(v->nAdded - gone, 0);
  if (gone == 0) return 0;

  for (CodeBlock *b : {il->pObjectives, il->pRows}) {
    if (!b || !b->paiCode) continue;
    int *code = b->paiCode;
    for (int f = 0; f < b->nFuncs; ++f) {
      for (int p = b->paiBegin[f]; p < b->paiEnd[f];) {
        const int op = code[p];
        const int len = std::max(1, std::min(lin_instruction_length(code, p), b->paiEnd[f] - p));
        if (op == EP_PUSH_VAR && len == 2) {
          const int j = code[p + 1];
          if (j >= 0 && j < n && map[j] < 0) {
            // The replacement has the same two words as the variable push, so the begins, ends and
            // lengths of the functions still hold.
            code[p] = EP_PUSH_NUM;
            code[p + 1] = -8;
          } else if (j >= 0 && j < n) {
            code[p + 1] = map[j];
          }
        } else if (op == EP_VPUSH_VAR || op == EP_LSQ) {
          const int first = op == EP_LSQ ? p + 3 : p + 2;
          for (int e = 0; e < code[p + 1] && first + e < p + len; ++e) {
            const int j = code[first + e];
            if (j >= 0 && j < n) code[first + e] = map[j] >= 0 ? map[j] : -8;
          }
        }
        p += len;
      }
      // Terms that KXaddVariables appended for a deleted column leave the function.
      static const int kDead[kTermWords] = {EP_PUSH_NUM, 0, EP_PUSH_NUM, -8, EP_MULTIPLY, EP_PLUS};
      // Works backwards from the end and stops at the first term that is still live. The number
      // index t[1] differs from term to term and is not compared. At least one word stays: a
      // function of 13 words that ends in two dead terms shrinks to 7 and then to 1.
      while (b->paiEnd[f] - b->paiBegin[f] >= kTermWords + 1) {
        int *t = code + b->paiEnd[f] - kTermWords;
        if (t[0] != kDead[0] || t[2] != kDead[2] || t[3] != kDead[3] || t[4] != kDead[4] ||
            t[5] != kDead[5])
          break;
        std::fill(t, t + kTermWords, EP_NO_OP);
        b->paiEnd[f] -= kTermWords;
        b->panLength[f] -= kTermWords;
      }
    }
  }
  return lin_compact_code_blocks(m, 0);
}

void mdl_inst_delete_rows(KXmodel m, const std::vector<int> &map) {
  if (!mdl_inst_follows_edits(m)) return;
  CodeBlock *b = m->pInstructList->pRows;
  const int n = std::min(static_cast<int>(map.size()), b->nFuncs);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const int ni = map[i];
    if (ni < 0) continue;
    // Only the descriptors move down; the code words of a deleted row stay in the block with no
    // function pointing at them. With map 0, -1, 1 the range of row 2 is copied to slot 1. As with
    // columns, the map must number the kept rows upwards.
    b->paiBegin[ni] = b->paiBegin[i];
    b->paiEnd[ni] = b->paiEnd[i];
    b->panLength[ni] = b->panLength[i];
    if (b->pachType) b->pachType[ni] = b->pachType[i];
    if (b->panNonlinear) b->panNonlinear[ni] = b->panNonlinear[i];
    if (b->padConstant) b->padConstant[ni] = b->padConstant[i];
    if (b->panProperty) b->panProperty[ni] = b->panProperty[i];
    if (b->panMark) b->panMark[ni] = b->panMark[i];
    if (b->panLink) b->panLink[ni] = b->panLink[i];
    ++kept;
  }
  if (kept == n) return;
  // Functions past the ones that were deleted move down by the number removed.
  const int gone = n - kept;
  for (int i = n; i < b->nFuncs; ++i) {
    const int ni = i - gone;
    b->paiBegin[ni] = b->paiBegin[i];
    b->paiEnd[ni] = b->paiEnd[i];
    b->panLength[ni] = b->panLength[i];
    if (b->pachType) b->pachType[ni] = b->pachType[i];
  }
  b->nFuncs -= gone;
  b->paiBegin[b->nFuncs] = b->nCodeUsed;
  // The row-wise copy of the load names rows that are gone.
  mem_free(&m->paiInstRowBeg);
  mem_free(&m->paiInstRowCols);
  mem_free(&m->padInstRowCoef);
  mem_free(&m->panInstRowLen);
  m->nInstRowCopyRows = 0;
}
