// KXloadData2Inst: the model's linear and quadratic data written as instruction lists,
// one objective and one function per row (its activity minus its right-hand side), in
// a fresh record.  The linear form stays as it is.  Coefficients that are not 1 or -1 go
// to the number table, one entry per occurrence.
#include <algorithm>
#include <new>
#include <vector>

#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/transpose.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Writes the terms of one function, counting them.
class TermWriter {
 public:
  TermWriter(CodeBlock *block, NumberTable *numbers) : b_(block), numbers_(numbers) {}

  // A variable is pushed first, then its factor, then the operator that joins it to the sum so
  // far. With k_ raised beforehand, coefficient() can tell the first term from later ones: 3x - y
  // becomes push x, push 3, multiply, push y, minus. A zero coefficient writes nothing and is not
  // counted.
  int linear(int j, double a) {
    if (a == 0.0) return 0;
    ++k_;
    const int rc = lin_emit(b_, EP_PUSH_VAR, j);
    return rc ? rc : coefficient(a);
  }
  int quadratic(int i, int j, double q) {
    if (q == 0.0) return 0;
    // A diagonal entry counts half, an off-diagonal one in full: q = 4 on (x, x) is written as
    // 2*x*x, and q = 4 on (x, y) as 4*x*y. inl_apply_quadratic_form doubles its coefficients to
    // get back to this convention.
    if (i == j) q *= 0.5;
    ++k_;
    int rc = lin_emit(b_, EP_PUSH_VAR, i);
    rc = rc ? rc : lin_emit(b_, EP_PUSH_VAR, j);
    rc = rc ? rc : lin_emit(b_, EP_MULTIPLY, 0);
    return rc ? rc : coefficient(q);
  }
  // The objective's constant is added, a row's right-hand side subtracted.
  int constant(double v, bool subtract) {
    if (v == 0.0) return 0;
    ++k_;
    int index = 0;
    int rc = lin_add_number(numbers_, v, &index);
    rc = rc ? rc : lin_emit(b_, EP_PUSH_NUM, index);
    if (rc) return rc;
    // k_ already includes the constant, so 2 or more means there is a sum below it to combine
    // with. A row without terms and with right-hand side 5 becomes push 5, negate, that is -5.
    if (k_ >= 2) return lin_emit(b_, subtract ? EP_MINUS : EP_PLUS, 0);
    return subtract ? lin_emit(b_, EP_NEGATE, 0) : 0;
  }
  int close(char type) {
    // A function without any term still needs a value on the stack, so it pushes the built-in 0.0.
    // Resetting k_ afterwards lets the same writer start the next row.
    if (k_ == 0) {
      const int rc = lin_emit(b_, EP_PUSH_NUM, -8);
      if (rc) return rc;
    }
    k_ = 0;
    return lin_add_function(b_, type);
  }

 private:
  // The caller must have pushed the variable part and counted the term. Factors 1 and -1 need no
  // number: a later term with -1 is joined by minus, a first one is negated in place.
  int coefficient(double a) {
    if (a == 1.0) return k_ >= 2 ? lin_emit(b_, EP_PLUS, 0) : 0;
    if (a == -1.0) return lin_emit(b_, k_ == 1 ? EP_NEGATE : EP_MINUS, 0);
    int index = 0;
    int rc = lin_add_number(numbers_, a, &index);
    rc = rc ? rc : lin_emit(b_, EP_PUSH_NUM, index);
    rc = rc ? rc : lin_emit(b_, EP_MULTIPLY, 0);
    if (rc) return rc;
    return k_ >= 2 ? lin_emit(b_, EP_PLUS, 0) : 0;
  }

  CodeBlock *b_;
  NumberTable *numbers_;
  int k_ = 0;
};

// The quadratic terms of one function (row -1 the objective) in their stored order.
int write_quadratic(KXmodel m, int row, TermWriter &w) {
  // Blocks are scanned in full for each function, and several blocks of the same row are all
  // written. Without the block-row array no quadratic term is found.
  for (int blk = 0; blk < m->nQCRows; ++blk) {
    if (!m->paiQCBlockRow || m->paiQCBlockRow[blk] != row) continue;
    const int beg = m->paiQCBlockBeg[blk];
    for (int t = beg; t < beg + m->panQCBlockLen[blk]; ++t) {
      const int rc = w.quadratic(m->paiQCcols1[t], m->paiQCcols2[t], m->padQCcoef[t]);
      if (rc) return rc;
    }
  }
  return 0;
}

// Needs a freshly created record, because the function and variable arrays are allocated without
// releasing earlier ones. Capacities are at least 1, so an empty model still gets arrays.
int size_records(KXmodel m, InstructionList *il) {
  const int nRows = m->nCons, nVars = m->nVars;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  obj->nFuncs = rows->nFuncs = 0;
  obj->nCap = 1;
  rows->nCap = std::max(nRows, 1);
  for (CodeBlock *b : {obj, rows}) {
    b->nCodeUsed = b->nAdded = 0;
    b->nCodeCap = 2;
    int rc = inl_alloc_function_arrays(b);
    rc = rc ? rc : inl_alloc_function_flags(b);
    rc = rc ? rc : mem_calloc_ints(&b->paiCode, static_cast<mem_count_t>(b->nCodeCap), MEM_HERE);
    if (rc) return KXERR_NOT_ENOUGH_MEMORY;
  }
  NlpVarData *v = il->pVars;
  v->nCount = nVars;
  v->nCap = std::max(nVars, 1);
  v->nIntCount = v->nAdded = 0;
  int rc = inl_alloc_var_arrays(v);
  NumberTable *t = il->pNumbers;
  t->nCount = t->nAdded = 0;
  t->nCap = 2;
  rc = rc ? rc : mem_calloc_doubles(&t->padValues, 2, MEM_HERE);
  rc = rc ? rc : inl_alloc_eval_stacks(il);
  rc = rc ? rc : inl_grow_var_occurrence_table(il->pOccurrences, 0, 0);
  if (rc) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int load_data_to_inst(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  inl_drop_record(m);
  // Cleared first and set again as the last step, so a load that fails halfway does not leave the
  // model marked as loaded.
  m->nInstructLoaded = 0;
  int rc = inl_create_nlp_record(m);
  if (rc) return rc;
  InstructionList *il = m->pInstructList;
  rc = size_records(m, il);
  if (rc) return rc;
  rc = inl_set_builtin_constants(m);
  if (rc) return rc;

  const int nRows = m->nCons, nVars = m->nVars;
  NlpVarData *v = il->pVars;
  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  for (int j = 0; j < nVars; ++j) {
    v->paiMap[j] = j;
    v->padLower[j] = m->padL ? m->padL[j] : -inf;
    v->padUpper[j] = m->padU ? m->padU[j] : inf;
    v->padStart[j] = m->padVarStartPoint ? m->padVarStartPoint[j] : 0.0;
    if (v->padLower[j] > v->padUpper[j]) return KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS;
    const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
    v->pachType[j] = t;
    if (t == 'I' || t == 'B') ++v->nIntCount;
  }

  TermWriter obj(il->pObjectives, il->pNumbers);
  for (int j = 0; j < nVars && !rc; ++j) rc = obj.linear(j, m->padC ? m->padC[j] : 0.0);
  rc = rc ? rc : write_quadratic(m, -1, obj);
  rc = rc ? rc : obj.constant(m->dObjConst, false);
  if (rc) return rc;
  if (m->nObjSense != KX_MIN && m->nObjSense != KX_MAX) return KXERR_INVALID_OBJECTIVE_SENSE;
  // The function type carries the sense, 'G' for maximise and 'L' for minimise;
  // inl_load_model_form reads it back the same way.
  rc = obj.close(m->nObjSense == KX_MAX ? 'G' : 'L');
  if (rc) return rc;

  // Rows from the row-wise view of the column-wise matrix.
  std::vector<int> rowStart(static_cast<size_t>(nRows) + 1, 0);
  long long nnz = 0;
  for (int j = 0; j < nVars; ++j) nnz += m->panAcols ? m->panAcols[j] : 0;
  // One spare element keeps both vectors non-empty when the matrix has no entries.
  std::vector<int> colOf(static_cast<size_t>(nnz) + 1), posOf(static_cast<size_t>(nnz) + 1);
  // When this is skipped, rowStart stays all zero and the loop below finds no linear terms,
  // leaving the quadratic terms and the right-hand side.
  if (nRows > 0 && nVars > 0 && m->paiAcols && m->panAcols) {
    rc = lin_row_index_of_columns(nRows, nVars, m->paiAcols, m->panAcols, m->paiArows,
                                  rowStart.data(), colOf.data(), posOf.data());
    if (rc) return rc;
  }
  TermWriter row(il->pRows, il->pNumbers);
  for (int i = 0; i < nRows; ++i) {
    for (int e = rowStart[i]; e < rowStart[i + 1] && !rc; ++e)
      rc = row.linear(colOf[e], m->padAcoef[posOf[e]]);
    rc = rc ? rc : write_quadratic(m, i, row);
    rc = rc ? rc : row.constant(m->padB ? m->padB[i] : 0.0, true);
    rc = rc ? rc : row.close(m->pachConTypes ? m->pachConTypes[i] : 'E');
    if (rc) return rc;
  }
  // The block counts the rows as loaded, not as added.
  il->pRows->nAdded = 0;
  il->pObjectives->nAdded = 0;
  m->nInstructLoaded = 1;
  return 0;
}

}  // namespace

static int load_data2_inst(KXmodel pModel) {
  // Without columns there is nothing to rewrite, and the model would be marked as an
  // instruction-list model.
  if (pModel && pModel->nVars < 1) return KXERR_MODEL_DATA_NOT_LOADED;
  try {
    // A null model passes the column test above and gets its error code from here.
    return load_data_to_inst(pModel);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadData2Inst(KXmodel pModel) {
  return run_model_change(pModel, [&] { return load_data2_inst(pModel); });
}
