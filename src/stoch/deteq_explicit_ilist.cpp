// The explicit deterministic equivalent of an instruction-list core: scenario j's copy
// is the core's working code with every column operand moved by n j and the operand of
// the objective's closing multiplication pointed at the scenario's probability.  The
// copies go into the model one by one (KXloadInstruct, then KXaddInstruct), or into
// one assembly record that is loaded once at the end.
#include <algorithm>
#include <string>
#include <vector>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "stoch/deteq.h"
#include "stoch/deteq_ilist.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// Adds delta to every column operand of the objective and row programs.
void shift_columns(StocStruct *st, int delta) {
  int *code = st->icode;
  auto walk = [&](int beg, int len) {
    // Steps from instruction to instruction, so an operand that happens to equal EP_PUSH_VAR is
    // not taken for an opcode. With delta = 10, the operand 3 after a real EP_PUSH_VAR becomes 13.
    for (int p = beg; p < beg + len;) {
      if (code[p] == EP_PUSH_VAR && p + 1 < beg + len) code[p + 1] += delta;
      // At least one word is stepped each time, so the loop ends whatever length is returned.
      p += std::max(1, lin_instruction_length(code, p));
    }
  };
  for (int k = 0; k < st->nprogs; ++k) walk(st->iprog_a[k], st->iprog_len[k]);
  // For the rows, iprog_b holds the lengths that go with the starts in iprog_beg.
  for (int i = 0; i < st->nrows; ++i) walk(st->iprog_beg[i], st->iprog_b[i]);
}

// For the length of one copy: the columns shifted and the objective multiplied by the
// scenario's probability; the core's code is as before afterwards.
class CopyFrame {
 public:
  CopyFrame(StocStruct *st, int delta) : st_(st), delta_(delta) {}
  // The pool index is obtained first: if that fails, the code is still untouched and entered_
  // stays false, so the destructor does nothing. The objective code must end with an operand word
  // followed by one last word, since the index goes into icode_len - 2.
  int enter(double prob) {
    int index = -1;
    const int rc = spc_pool_index(st_, prob, &index);
    if (rc) return rc;
    saved_ = st_->icode[st_->icode_len - 2];
    st_->icode[st_->icode_len - 2] = index;
    shift_columns(st_, delta_);
    entered_ = true;
    return 0;
  }
  // Undoes both changes on every way out of the scope, including a failed load. Without it the
  // next copy's shift would add to this one.
  ~CopyFrame() {
    if (!entered_) return;
    shift_columns(st_, -delta_);
    st_->icode[st_->icode_len - 2] = saved_;
  }
  // A copied frame would undo the shift twice, hence no copying.
  CopyFrame(const CopyFrame &) = delete;
  CopyFrame &operator=(const CopyFrame &) = delete;

 private:
  StocStruct *st_;
  int delta_;
  int saved_ = 0;
  bool entered_ = false;
};

// Prefers the list of s->model and falls back to the core's; the result can be null, which the two
// type readers below allow for.
const InstructionList *core_list(const StocData *s) {
  const KXmodel m = s->model && s->model->pInstructList ? s->model : s->stoc.core;
  return m ? m->pInstructList : nullptr;
}

// Copies exactly nrows characters, so it does not rely on a terminator in the source; without
// stored types each row counts as 'G'.
std::string row_types(const StocData *s) {
  const InstructionList *il = core_list(s);
  const int m = s->stoc.nrows;
  if (il && il->pRows && il->pRows->pachType) return std::string(il->pRows->pachType, static_cast<size_t>(m));
  return std::string(static_cast<size_t>(m), 'G');
}

std::string var_types(const StocData *s) {
  const InstructionList *il = core_list(s);
  const int n = s->stoc.ncols;
  if (il && il->pVars && il->pVars->pachType) return std::string(il->pVars->pachType, static_cast<size_t>(n));
  return std::string(static_cast<size_t>(n), 'C');
}

// Does nothing once the model exists, so the parameter is set just once, before any instructions
// are loaded.
int ensure_model(StocData *s) {
  if (s->tree.deteqe_model) return 0;
  int rc = spc_deteqe_create(s, s->model);
  if (!rc) rc = KXsetModelIntParameter(s->tree.deteqe_model, KX_IPARAM_NLP_LINEARZ, 1);
  return rc;
}

// Feeds only the log line; if the query fails, the count stays 0 and the build goes on.
int core_nnz(const StocData *s) {
  int nnz = 0;
  (void)KXgetInfo(s->model, KX_IINFO_NUM_NONZ, &nnz);
  return nnz;
}

}  // namespace

// Adds scenario j straight to the model. Copies must come in scenario order from j = 0, since the
// shifted operands of copy j refer to columns n j and up, which have to be the ones this call
// adds.
int spc_build_deteqe_ilist(StocData *s, int j, DeteqNames *names) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  if (!st->icode) return KXERR_INTERNAL_ERROR;
  double p = 1.0;
  int rc = spc_deteqe_prepare(s, j, names, &p);
  if (rc) return rc;
  // Must be read before ensure_model, which makes the pointer non-null.
  const bool first = s->tree.deteqe_model == nullptr;
  rc = ensure_model(s);
  if (rc) return rc;
  KXmodel e = s->tree.deteqe_model;
  const std::string rt = row_types(s), vt = var_types(s);
  std::vector<int> senses(static_cast<size_t>(std::max(st->nprogs, 1)), st->objsense);
  {
    // The shifted code lives only in this block; the core is restored before the result is checked
    // and the closing steps run.
    CopyFrame frame(st, st->ncols * j);
    rc = frame.enter(p);
    if (rc) return rc;
    // The word count covers the objective code and the row code behind it. Both counts are taken
    // after enter has put the probability's index in place.
    const int words = st->icode_len + st->icode_extra, numbers = st->npool + st->nxpool;
    const int *rowBeg = st->nrows > 0 ? st->iprog_beg : nullptr, *rowLen = st->nrows > 0 ? st->iprog_b : nullptr;
    // The same arguments serve both calls. The last two arrays are the lower bounds (core_vals2)
    // and the upper bounds (core_vals).
    if (first)
      rc = KXloadInstruct(e, st->nrows, st->nprogs, st->ncols, numbers, senses.data(), rt.c_str(), vt.c_str(),
                          st->icode, words, nullptr, st->pool, nullptr, st->iprog_a, st->iprog_len, rowBeg, rowLen,
                          st->core_vals2, st->core_vals);
    else
      rc = KXaddInstruct(e, st->nrows, st->nprogs, st->ncols, numbers, senses.data(), rt.c_str(), vt.c_str(),
                         st->icode, words, nullptr, st->pool, nullptr, st->iprog_a, st->iprog_len, rowBeg, rowLen,
                         st->core_vals2, st->core_vals);
  }
  if (rc) return rc;
  return spc_deteqe_finish(s, j, s->model, core_nnz(s), names);
}

// Makes the same shifted copy but appends it to the record d instead of loading it; the model is
// created here, yet its instructions are not loaded by this function.
int spc_build_deteqe_master(StocData *s, int j, DeteqIlist *d, DeteqNames *names) {
  if (!s || !d) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  if (!st->icode) return KXERR_INTERNAL_ERROR;
  double p = 1.0;
  int rc = spc_deteqe_prepare(s, j, names, &p);
  if (!rc) rc = ensure_model(s);
  if (rc) return rc;
  {
    CopyFrame frame(st, st->ncols * j);
    rc = frame.enter(p);
    if (!rc) rc = spc_ilist_append_copy(s, d);
  }
  if (rc) return rc;
  return spc_deteqe_finish(s, j, s->model, core_nnz(s), names);
}

// Reads the code as it stands, so the caller must have a CopyFrame entered for the scenario.
// Objective code grows from the front of d->code and row code from rowCodeStart.
int spc_ilist_append_copy(StocData *s, DeteqIlist *d) {
  if (!s || !d) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct *st = &s->stoc;
  const int m = st->nrows, n = st->ncols;
  // Both counts are still 0 only before the first append, because they are raised at the very end.
  const bool firstCopy = d->nVars == 0 && d->nCons == 0;
  if (d->nCons + m > d->conCapacity || d->nVars + n > d->varCapacity) return KXERR_INTERNAL_ERROR;
  if (firstCopy) {
    if (st->nprogs > 1) return KXERR_INTERNAL_ERROR;
    d->objBegin[0] = 0;
    d->objLength[0] = 0;
    d->objSense[0] = st->objsense;
    const int P = st->npool + st->nxpool;
    if (P > d->numberCapacity) return KXERR_INTERNAL_ERROR;
    std::copy(st->pool, st->pool + P, d->numbers);
    d->nNumbers = P;
  }
  for (int k = 0; k < st->nprogs; ++k) {
    const int len = st->iprog_len[k];
    if (d->objCodeEnd + len + 1 > d->codeCapacity) return KXERR_INTERNAL_ERROR;
    std::copy(st->icode + st->iprog_a[k], st->icode + st->iprog_a[k] + len, d->code + d->objCodeEnd);
    d->objCodeEnd += len;
    // In postfix order the plus follows each copy after the first: A, then B +, then C +. A 6-word
    // objective thus reaches lengths 6, 13 and 20 over three scenarios.
    if (!firstCopy) d->code[d->objCodeEnd++] = EP_PLUS;
    // The end position equals the length because the single objective begins at word 0.
    d->objLength[k] = d->objCodeEnd;
  }
  const std::string rt = row_types(s), vt = var_types(s);
  for (int i = 0; i < m; ++i) {
    const int len = st->iprog_b[i];
    if (d->rowCodeStart + len > d->codeCapacity) return KXERR_INTERNAL_ERROR;
    d->conType[d->nCons + i] = rt[static_cast<size_t>(i)];
    d->conLength[d->nCons + i] = len;
    // Row starts are absolute positions in d->code, not offsets within the copy.
    d->conBegin[d->nCons + i] = d->rowCodeStart;
    std::copy(st->icode + st->iprog_beg[i], st->icode + st->iprog_beg[i] + len, d->code + d->rowCodeStart);
    d->rowCodeStart += len;
  }
  for (int c = 0; c < n; ++c) {
    d->varType[d->nVars + c] = vt[static_cast<size_t>(c)];
    d->lower[d->nVars + c] = st->core_vals2 ? st->core_vals2[c] : 0.0;
    d->upper[d->nVars + c] = st->core_vals ? st->core_vals[c] : 1e30;
  }
  // Raised last, since the loops above use the old counts as the base of this copy.
  d->nCons += m;
  d->nVars += n;
  // Counts from word 0, so any unused words between the objective code and the rows are included.
  d->codeLength = d->rowCodeStart;
  return 0;
}
