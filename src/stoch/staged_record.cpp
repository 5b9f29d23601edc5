// The fresh stochastic record of a staged solve, and the host's program set aside
// meanwhile.
#include "stoch/staged_record.h"

#include "model/model.h"

namespace {

// A record that the option setters made holds options only: no stages, no parameters,
// no chance constraints.  It is no program of the host's to keep aside; the staged
// record takes its options and stays with the model, as the run's results do.
bool holds_program(const StocData *s) {
  const StocStruct &st = s->stoc;
  return st.nstages > 0 || st.row_stage || st.col_stage || (s->spars && s->spars->count > 0) || s->tree.nevents > 0 ||
         s->chance.count > 0 || s->sampled;
}

}  // namespace

StagedRecord::StagedRecord(KXmodel model) : model_(model) {
  StocData *s = model->pStocData;
  bool carry = false;
  StocOptions opt{};
  if (s && model->chOrigin != 'C' && model->chOrigin != 'K') {
    opt = s->opt;
    carry = true;
  }
  if (s && carry && !(s->flags & SP_F_STAGED) && holds_program(s)) {
    kept_ = s;
    stages_ = model->nStages;
    textLen_ = model->nStocParTextLen;
    model->pStocData = nullptr;
  } else if (s) {
    error_ = KXfreeStocMemory(model);
    if (error_) return;
  }
  error_ = sp_stoc_create(model);
  if (error_) return;
  model->pStocData->flags |= SP_F_STAGED;
  if (carry) model->pStocData->opt = opt;
}

StagedRecord::~StagedRecord() {
  if (!kept_) return;
  if (model_->pStocData) sp_stoc_free(&model_->pStocData);
  model_->pStocData = kept_;
  model_->nStages = stages_;
  model_->nStocParTextLen = textLen_;
}
