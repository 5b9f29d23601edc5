// The split of every function into a constant term, a linear part, the terms of a
// degree-two polynomial and the variables that occur nonlinearly, as the symbolic pass
// of the evaluator delivers them, into the loader's work arrays; the order of the
// objective entries by variable; the turn of the row entries into columns; and the
// nonlinear pattern built from them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/transpose.h"
#include "runtime/callback.h"
#include "runtime/mem.h"

namespace {

// Largest fractional part at which extract_function still takes a row constant or a coefficient
// for a whole number in its implied-integer test.
constexpr double kIntTol = 5e-15;

// The sign is dropped before the floor, so 2.25 and -2.25 both give 0.25. For finite input the
// result lies in [0, 1).
double frac_abs(double v) {
  const double a = std::fabs(v);
  return a - std::floor(a);
}

// Doubles the three arrays of an entry list when count + 1 reaches their room.
int room_for_entry(WorkArray<int> *var, WorkArray<int> *mark, WorkArray<double> *coef, int count) {
  // Each array is tested against its own capacity, because a growth that failed halfway can leave
  // them unequal. With capacities of 100 the test still passes at count 98; at 99 all three grow
  // to 200.
  if (count + 1 < var->nCap && count + 1 < mark->nCap && count + 1 < coef->nCap) return 0;
  // Computed in 64 bits so that the doubling cannot overflow before the limit is tested.
  const long long cap = 2LL * std::max({var->nCap, mark->nCap, coef->nCap, 50});
  if (cap > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  const int n = static_cast<int>(cap);
  if (inl_grow_work(var, n) || inl_grow_work(mark, n) || inl_grow_work(coef, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Same growth rule as room_for_entry, for the four parallel term arrays. The callers' element
// pointers can go stale here, so pData has to be read again after the call.
int room_for_term(InstructionList *il) {
  const int count = il->nQuadTerms;
  if (count + 1 < il->quadRows.nCap && count + 1 < il->quadFirst.nCap &&
      count + 1 < il->quadSecond.nCap && count + 1 < il->quadCoef.nCap)
    return 0;
  const long long cap = 2LL * std::max({il->quadRows.nCap, il->quadCoef.nCap, 50});
  if (cap > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  const int n = static_cast<int>(cap);
  if (inl_grow_work(&il->quadRows, n) || inl_grow_work(&il->quadFirst, n) ||
      inl_grow_work(&il->quadSecond, n) || inl_grow_work(&il->quadCoef, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Keeps the smallest and largest magnitude seen and where each occurred. Zeros are left out, since
// one of them would pin the minimum at 0. The comparisons are strict, so the first of several
// equal magnitudes keeps its place. A col of -1 stands for the constant of a row.
void note_coefficient(KXmodel m, double value, int col, int row) {
  const double a = std::fabs(value);
  if (a == 0.0) return;
  if (a < m->dInstMinCoef) {
    m->dInstMinCoef = a;
    m->nInstMinCoefVar = col;
    m->nInstMinCoefCon = row;
  }
  if (a > m->dInstMaxCoef) {
    m->dInstMaxCoef = a;
    m->nInstMaxCoefVar = col;
    m->nInstMaxCoefCon = row;
  }
}

// Total code length of a block, the basis of the progress percentage; a negative length counts as
// zero.
long long function_words(const CodeBlock *b) {
  long long words = 0;
  for (int i = 0; i < b->nFuncs; ++i) words += std::max(b->panLength[i], 0);
  return words;
}

// Walks the quadratic-term list of level 0 into the record's term arrays.
int take_quadratic_terms(InstructionList *il, int row) {
  // Stands in for a factor that has no variable, that is, whose node holds a negative index.
  const int marker = il->nLinearMarker;
  for (int r = il->evLevelLink.pData[0]; r >= 0; r = il->evNodeNext.pData[r]) {
    const int rv = il->evNodeVar.pData[r];
    // The lists are nested: each outer node carries one factor, and its evNodeAux heads the list
    // of second factors with their coefficients.
    for (int q = il->evNodeAux.pData[r]; q >= 0; q = il->evNodeNext.pData[q]) {
      if (room_for_term(il)) return KXERR_NOT_ENOUGH_MEMORY;
      const int qv = il->evNodeVar.pData[q];
      const int a = rv >= 0 ? rv : marker, b = qv >= 0 ? qv : marker;
      const double c = il->evNodeCoef.pData[q];
      const int t = il->nQuadTerms++;
      il->quadRows.pData[t] = row;
      // The larger index goes first, so the pairs (2, 4) and (4, 2) are stored alike.
      il->quadFirst.pData[t] = std::max(a, b);
      il->quadSecond.pData[t] = std::min(a, b);
      // Coefficient 6 on variables 4 and 2 is stored as 3, while 6 on variable 4 squared stays 6.
      // A variable paired with the marker is halved too, as the two indices differ.
      il->quadCoef.pData[t] = a != b ? 0.5 * c : c;
    }
  }
  return 0;
}

}  // namespace

// Turns a negative answer of the callback into an interrupt code. Before a record exists there is
// no load start to report, so the current time is passed instead.
int inl_poll(KXmodel m, int location, int force) {
  const TimeStamp start = m->pInstructList ? m->pInstructList->tsLoadStart : tim_clock_now();
  return env_callback_dispatch(m, start, -1.0, location, force) < 0 ? KXERR_USER_INTERRUPT : 0;
}

int inl_alloc_lp_part_work(InstructionList *il, int nVars) {
  const int objCap = std::max({il->pObjectives->nCap, il->pObjectives->nFuncs, 1});
  // One element more than there are rows, because inl_lp_part_to_columns writes the total behind
  // the last row start.
  const int rowCap = std::max(il->pRows->nCap, il->pRows->nFuncs) + 1;
  const int v1 = nVars + 1;
  // After the first failure the chain skips the remaining allocations. Arrays obtained by then are
  // not released here; inl_free_lp_part_work does that for the caller.
  int rc = inl_alloc_work(&il->objEntryCount, objCap);
  rc = rc ? rc : inl_alloc_work(&il->rowEntryCount, rowCap);
  rc = rc ? rc : inl_alloc_work(&il->varCursor, v1);
  rc = rc ? rc : inl_alloc_work(&il->objVarStarts, v1);
  // The entry and term arrays start with 100 elements, whatever the size of the model, and grow on
  // demand through room_for_entry and room_for_term.
  rc = rc ? rc : inl_alloc_work(&il->objPartVar, 100);
  rc = rc ? rc : inl_alloc_work(&il->objPartMark, 100);
  rc = rc ? rc : inl_alloc_work(&il->objPartCoef, 100);
  rc = rc ? rc : inl_alloc_work(&il->objCosts, v1);
  rc = rc ? rc : inl_alloc_work(&il->colStarts, v1);
  rc = rc ? rc : inl_alloc_work(&il->rowPartVar, 100);
  rc = rc ? rc : inl_alloc_work(&il->rowPartMark, 100);
  rc = rc ? rc : inl_alloc_work(&il->rowPartCoef, 100);
  rc = rc ? rc : inl_alloc_work(&il->rowConstants, rowCap);
  rc = rc ? rc : inl_alloc_work(&il->objConstants, objCap);
  rc = rc ? rc : inl_alloc_work(&il->quadRows, 100);
  rc = rc ? rc : inl_alloc_work(&il->quadFirst, 100);
  rc = rc ? rc : inl_alloc_work(&il->quadSecond, 100);
  rc = rc ? rc : inl_alloc_work(&il->quadCoef, 100);
  rc = rc ? rc : ev_size_work_lists(il->pVars, &il->evNodeCoef, &il->evNodeAux, &il->evNodeVar,
                                    &il->evNodeNext);
  rc = rc ? rc : inl_alloc_work(&il->varNonlinear, v1);
  if (rc) return KXERR_NOT_ENOUGH_MEMORY;
  // The pool of list nodes starts with node 0 as its first free one; extract_function hands nodes
  // back by pushing them onto this head.
  il->nFreeHead = 0;
  il->nQuadTerms = 0;
  il->nObjNlOcc = il->nRowNlOcc = 0;
  il->nObjEntries = il->nRowEntries = 0;
  return 0;
}

// Does nothing without a record. The evaluator's node lists and varNonlinear, although sized along
// with these arrays, stay allocated.
void inl_free_lp_part_work(KXmodel m) {
  InstructionList *il = m->pInstructList;
  if (!il) return;
  inl_free_work(&il->objEntryCount);
  inl_free_work(&il->rowEntryCount);
  inl_free_work(&il->varCursor);
  inl_free_work(&il->colStarts);
  inl_free_work(&il->objVarStarts);
  inl_free_work(&il->objPartVar);
  inl_free_work(&il->objPartMark);
  inl_free_work(&il->objPartCoef);
  inl_free_work(&il->rowPartVar);
  inl_free_work(&il->rowPartMark);
  inl_free_work(&il->rowPartCoef);
  inl_free_work(&il->objCosts);
  inl_free_work(&il->rowConstants);
  inl_free_work(&il->objConstants);
  inl_free_work(&il->quadRows);
  inl_free_work(&il->quadFirst);
  inl_free_work(&il->quadSecond);
  inl_free_work(&il->quadCoef);
  inl_free_work(&il->quadRowMarks);
}

namespace {

// The split of function i of the set; *done counts the words analysed so far of the
// `total` words of both blocks, for the progress percentage.
int extract_function(KXmodel m, int set, int i, long long *done, long long total) {
  InstructionList *il = m->pInstructList;
  CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  NlpVarData *vars = il->pVars;
  // Set 0 writes to the objective arrays and any other value to the row arrays; the code below is
  // shared by both through these pointers. The counters are only incremented here, so they must be
  // zero before the first function of a set is analysed.
  WorkArray<int> *entryVar = set == 0 ? &il->objPartVar : &il->rowPartVar;
  WorkArray<int> *entryMark = set == 0 ? &il->objPartMark : &il->rowPartMark;
  WorkArray<double> *entryCoef = set == 0 ? &il->objPartCoef : &il->rowPartCoef;
  int *funcCount = set == 0 ? il->objEntryCount.pData : il->rowEntryCount.pData;
  // During the analysis these arrays hold entry counts per variable, not starts. For the
  // objectives, inl_sort_var_occurrences turns them into starts afterwards.
  int *varCount = set == 0 ? il->objVarStarts.pData : il->colStarts.pData;
  int *setEntries = set == 0 ? &il->nObjEntries : &il->nRowEntries;
  int *setNl = set == 0 ? &il->nObjNlOcc : &il->nRowNlOcc;
  double *constants = set == 0 ? il->objConstants.pData : il->rowConstants.pData;
  const bool impliedIntegers = m->pNlpOptions && m->pNlpOptions->nConvexRelax == -1;
  const long long slots = static_cast<long long>(il->pObjectives->nCap) + il->pRows->nCap;

  {
    if (inl_poll(m, KX_LOC_LRW_BUILD, 0)) return KXERR_USER_INTERRUPT;
    double c = 0.0;
    // The symbolic run leaves its result in the lists of level 0: evVarListHead heads the
    // variables and evLevelLink the quadratic terms. The constant comes back in c.
    int rc = KXexecuteInstruct(m, EV_MODE_SYMBOLIC, set, i, 0, 0, 0, vars->padStart, nullptr,
                               nullptr, &c, nullptr, nullptr, nullptr);
    if (rc) {
      // Only these codes record which function failed, with -1 for an objective; other errors
      // leave nFailingFunc as it was.
      if (rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR || rc == KXERR_ILLEGAL_STRING_OPERATION ||
          rc == EV_DOMAIN_FAULT)
        il->nFailingFunc = set == 0 ? -1 : i;
      return rc;
    }
    // The constant changes sign, as if moved to the other side: a function x + 5 stores -5.
    constants[i] = -c;
    if (set == 1) note_coefficient(m, c, -1, i);

    // An equality row of integer columns with one continuous column of coefficient
    // +-1 makes that column integral.
    bool candidate = impliedIntegers && set == 1 && b->pachType[i] == 'E' &&
                     b->panNonlinear && b->panNonlinear[i] == 0 && vars->nIntCount > 0 &&
                     frac_abs(c) <= kIntTol;
    int continuous = -1;

    int entries = 0, nlEntries = 0;
    bool nonlinearPart = false;
    for (int node = il->evVarListHead.pData[0]; node >= 0;) {
      // The successor is read now because evNodeNext of this node is overwritten when the node is
      // pushed onto the free list.
      const int next = il->evNodeNext.pData[node];
      if (room_for_entry(entryVar, entryMark, entryCoef, *setEntries))
        return KXERR_NOT_ENOUGH_MEMORY;
      const int e = *setEntries;
      const int v = il->evNodeVar.pData[node];
      const int mark = il->evNodeAux.pData[node] ? 1 : 0;
      const double coef = il->evNodeCoef.pData[node];
      entryMark->pData[e] = mark;
      if (!mark) {
        entryCoef->pData[e] = coef;
        if (set == 1) note_coefficient(m, coef, v, i);
      } else {
        // A variable that occurs nonlinearly gets coefficient 0.0, whatever its linear share, and
        // stays out of the coefficient range. inl_lp_part_to_columns relies on that zero to carry
        // the mark through the transpose.
        entryCoef->pData[e] = 0.0;
        ++*setNl;
        ++nlEntries;
        nonlinearPart = true;
        // The flags are shared by objectives and rows, so a variable that is nonlinear in several
        // functions is counted once in nNLPVars.
        if (!il->varNonlinear.pData[v]) {
          il->varNonlinear.pData[v] = 1;
          ++m->nNLPVars;
        }
      }
      if (candidate) {
        const char t = vars->pachType[v];
        const bool integer = t == 'I' || t == 'B';
        if (mark) {
          candidate = false;
        } else if (!integer && continuous < 0 && std::fabs(coef) == 1.0) {
          // Takes the first continuous column with coefficient +-1. A second one falls through to
          // the next branch and ends the candidacy, because two continuous columns could balance
          // each other's fractions.
          continuous = v;
        } else if (!(integer && std::fabs(coef) <= 1.0 && frac_abs(coef) <= kIntTol)) {
          candidate = false;
        }
      }
      entryVar->pData[e] = v;
      ++funcCount[i];
      ++varCount[v];
      ++*setEntries;
      ++entries;
      // The node goes back to the pool.
      il->evNodeNext.pData[node] = il->nFreeHead;
      il->nFreeHead = node;
      node = next;
    }
    // All nodes of the list are back in the pool, so the head must not lead to them when the next
    // function is analysed.
    il->evVarListHead.pData[0] = -1;
    if (candidate && continuous >= 0) {
      // Takes effect at once, so later rows see this column as an integer. In x - y = 3 with y
      // integer, x becomes integer, and a following row x - z = 0 can then do the same for z.
      vars->pachType[continuous] = 'I';
      ++vars->nIntCount;
    }

    if (il->evLevelLink.pData[0] < 0) {
      // A nonlinear function without a quadratic-term list clears nQuadSoFar, and a later
      // quadratic one does not set it again here.
      if (nonlinearPart) il->nQuadSoFar = 0;
    } else {
      rc = take_quadratic_terms(il, set == 0 ? -1 : i);
      // Runs before rc is tested, so the nodes return to the pool even when the term arrays could
      // not grow.
      ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
      if (rc) return rc;
    }

    m->nGenNonzTotal += entries;
    m->nGenNonzNl += nlEntries;
    // Nonlinear objectives are counted here as well as rows.
    if (nonlinearPart) ++m->nNLPCons;

    *done += std::max(b->panLength[i], 0);
    // With 40 words of objectives and 160 of rows, a first row of 20 words brings the figure to
    // 100 * 60 / 200 = 30 percent. Without a word total, the position of the function among the
    // available slots is used.
    m->dGenPercent = total >= 1 ? 100.0 * static_cast<double>(*done) / static_cast<double>(total)
                                : 100.0 * (set == 0 ? 1.0 : i + 1.0) / static_cast<double>(slots);
    if (m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_LRW_BUILD, 1)) return KXERR_USER_INTERRUPT;
  }
  return 0;
}

}  // namespace

// Entries are appended function by function, so the entries of one function lie together, in
// function order; both later reorderings depend on this. The first error stops the loop and leaves
// the entries gathered so far in place.
int inl_extract_lp_part(KXmodel m, int set) {
  InstructionList *il = m->pInstructList;
  const CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  const long long total = function_words(il->pObjectives) + function_words(il->pRows);
  // Progress for the rows starts behind the objectives, whose words count as already done.
  long long done = set == 0 ? 0 : function_words(il->pObjectives);
  for (int i = 0; i < b->nFuncs; ++i) {
    const int rc = extract_function(m, set, i, &done, total);
    if (rc) return rc;
  }
  if (m->nDeriveDepth == 0 && inl_poll(m, KX_LOC_LRW_BUILD, 1)) return KXERR_USER_INTERRUPT;
  return 0;
}

// Analyses a single function and appends its entries behind those already there. The total of 0
// makes the percentage follow the function's position instead of code words.
int inl_extract_lp_function(KXmodel m, int set, int index) {
  long long done = 0;
  return extract_function(m, set, index, &done, 0);
}

// Groups the objective entries by variable in place. On return varStarts holds the starts,
// entryVar the objective of each entry instead of its variable, and objCounts the index of each
// objective's last entry before the move. Within one variable the objectives need not be in
// ascending order.
int inl_sort_var_occurrences(int nVars, int nObjs, int *objCounts, int *varStarts, int *entryVar,
                             int *entryMark, double *entryCoef, int *cursor) {
  // Per-variable counts become starts; per-objective counts the last entry of each.
  int sum = 0;
  for (int j = 0; j < nVars; ++j) {
    const int c = varStarts[j];
    varStarts[j] = sum;
    sum += c;
  }
  varStarts[nVars] = sum;
  int last = -1;
  for (int i = 0; i < nObjs; ++i) {
    // Counts 2, 0, 3 become 1, 1, 4. An empty objective repeats the value before it, so the
    // tagging loop below gives it no entry.
    last += objCounts[i];
    objCounts[i] = last;
  }
  // The objective of each entry rides in the upper bits of its mark while the entries
  // move, so that no further array is needed.
  for (int i = 0, e = 0; i < nObjs; ++i)
    for (; e <= objCounts[i] && e < sum; ++e) entryMark[e] = (entryMark[e] & 1) | (i << 1);
  for (int j = 0; j < nVars; ++j) cursor[j] = varStarts[j];
  for (int j = 0; j < nVars; ++j) {
    // The slots of variable v before cursor[v] already hold entries of v. Each pass either accepts
    // the entry at the cursor or swaps it into the next open slot of its own variable, so some
    // cursor advances every time and the loop ends after at most one pass per entry.
    while (cursor[j] < varStarts[j + 1]) {
      const int e = cursor[j];
      const int v = entryVar[e];
      if (v == j) {
        ++cursor[j];
        continue;
      }
      const int to = cursor[v]++;
      std::swap(entryVar[e], entryVar[to]);
      std::swap(entryMark[e], entryMark[to]);
      std::swap(entryCoef[e], entryCoef[to]);
    }
  }
  for (int e = 0; e < sum; ++e) {
    // Undoes the packing: a marked entry of objective 3 travelled as 7, which gives 3 here and the
    // mark 1 on the next line.
    entryVar[e] = entryMark[e] >> 1;
    entryMark[e] &= 1;
  }
  return 0;
}

// Turns entries stored row by row into columns. On return rowCounts holds row starts, with the
// total at index nRows, and entryVar holds row indices. The entries must be in row order on entry,
// as inl_extract_lp_part leaves them.
int inl_lp_part_to_columns(int nVars, int nRows, int *rowCounts, int *entryMark, int *colStarts,
                           int *entryVar, double *entryCoef) {
  int sum = 0;
  for (int i = 0; i < nRows; ++i) {
    const int c = rowCounts[i];
    rowCounts[i] = sum;
    sum += c;
  }
  rowCounts[nRows] = sum;
  if (sum == 0) {
    std::memset(colStarts, 0, sizeof(int) * (static_cast<size_t>(nVars) + 1));
    return 0;
  }
  // The transpose writes its result into entryVar and entryCoef, so its input has to be a copy.
  std::vector<int> cols(entryVar, entryVar + sum);
  std::vector<double> vals(static_cast<size_t>(sum));
  for (int e = 0; e < sum; ++e) vals[e] = entryMark[e] ? 0.0 : entryCoef[e];
  const int rc = lin_sparse_transpose(nVars, nRows, rowCounts, cols.data(), vals.data(), colStarts,
                                      entryVar, entryCoef);
  if (rc) return rc;
  // The marks are not moved by the transpose; they are rebuilt from the zero values that the
  // marked entries were given above.
  for (int e = 0; e < sum; ++e) entryMark[e] = entryCoef[e] == 0.0 ? 1 : 0;
  return 0;
}

void inl_merge_quadratic_terms(int *count, int *rows, int *first, int *second, double *coef) {
  const int n = *count;
  if (n < 2) return;
  // Terms keyed by row and unordered pair; the earliest term of each key takes the
  // coefficients of the later ones, which are removed.
  auto key = [&](int t) {
    // The pair is ordered for comparison only. With row 2, the terms (5, 3) of 1.0 and (3, 5) of
    // 0.5 share a key and become one term (5, 3) of 1.5.
    return std::make_tuple(rows[t], std::min(first[t], second[t]), std::max(first[t], second[t]));
  };
  std::vector<int> order(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) order[t] = t;
  // Stability makes the lowest index come first among equal keys, and that term is the one kept.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  std::vector<char> removed(static_cast<size_t>(n), 0);
  int keep = order[0];
  for (int k = 1; k < n; ++k) {
    const int t = order[k];
    if (key(t) == key(keep)) {
      coef[keep] += coef[t];
      removed[t] = 1;
    } else {
      keep = t;
    }
  }
  int out = 0;
  // Closes the gaps in the original order. Since out never passes t, no term is overwritten before
  // it has been copied.
  for (int t = 0; t < n; ++t) {
    if (removed[t]) continue;
    rows[out] = rows[t];
    first[out] = first[t];
    second[out] = second[t];
    coef[out] = coef[t];
    ++out;
  }
  *count = out;
}

// Takes its sizes from the occurrence counts of the analysis, so it has to run before
// inl_build_nlp_pattern replaces nObjNlOcc. At least one element is requested even when nothing is
// nonlinear.
int inl_alloc_nlp_pattern(InstructionList *il, int nVars) {
  int rc = inl_alloc_work(&il->nlpColStarts, nVars + 1);
  rc = rc ? rc : inl_alloc_work(&il->nlpColCounts, nVars + 1);
  rc = rc ? rc : inl_alloc_work(&il->nlpRows, std::max(il->nRowNlOcc, 1));
  rc = rc ? rc : inl_alloc_work(&il->nlpObjCols, std::max(il->nObjNlOcc, 1));
  return rc ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

// Needs the objective entries sorted by variable and the row entries turned into columns, since it
// reads objVarStarts and colStarts as starts and rowPartVar as row indices.
void inl_build_nlp_pattern(InstructionList *il, int nVars) {
  int nObj = 0;
  for (int j = 0; j < nVars; ++j) {
    const int s = il->objVarStarts.pData[j];
    // Lists only columns with exactly one objective entry, and only if that entry is marked.
    if (il->objVarStarts.pData[j + 1] - s == 1 && il->objPartMark.pData[s] &&
        nObj < il->nlpObjCols.nCap)
      il->nlpObjCols.pData[nObj++] = j;
  }
  il->nObjNlOcc = nObj;
  int used = 0;
  int start = -1;
  bool seen = false;
  int prevCount = 0;
  for (int j = 0; j < nVars; ++j) {
    int count = 0;
    for (int e = il->colStarts.pData[j]; e < il->colStarts.pData[j + 1]; ++e) {
      if (!il->rowPartMark.pData[e] || used >= il->nlpRows.nCap) continue;
      il->nlpRows.pData[used++] = il->rowPartVar.pData[e];
      ++count;
    }
    // Columns before the first nonlinear one get start -1; an empty column after it gets the
    // position where the next one begins. Counts 0, 2, 0, 1 give starts -1, 0, 2, 2 and a closing
    // 3.
    if (seen) {
      start += prevCount;
    } else if (count > 0) {
      start = 0;
      seen = true;
    }
    il->nlpColStarts.pData[j] = seen ? start : -1;
    il->nlpColCounts.pData[j] = count;
    prevCount = count;
  }
  il->nlpColStarts.pData[nVars] = used;
}

void inl_free_nlp_pattern(InstructionList *il) {
  inl_free_work(&il->nlpColStarts);
  inl_free_work(&il->nlpRows);
  inl_free_work(&il->nlpColCounts);
  inl_free_work(&il->nlpObjCols);
}
