// The fresh stochastic record of a staged solve, and the host's program set aside
// meanwhile.
#include "stoch/staged_record.h"

#include "model/model.h"

StagedRecord::StagedRecord(KXmodel model) : model_(model) {
  StocData *s = model->pStocData;
  bool carry = false;
  StocOptions opt{};
  if (s && model->chOrigin != 'C' && model->chOrigin != 'K') {
    opt = s->opt;
    carry = true;
  }
  if (s && carry && !(s->flags & SP_F_STAGED)) {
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
