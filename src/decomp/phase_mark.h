// The phase mark of the working model's MIP record, set for the length of a scope and
// put back when it ends.
#pragma once

#include "model/model.h"
#include "model/solution.h"

class DecPhaseMark {
 public:
  DecPhaseMark(KXmodel w, int phase) : ms_(w ? w->pMipSolution : nullptr) {
    if (!ms_) return;
    saved_ = ms_->nPhaseMark;
    ms_->nPhaseMark = phase;
  }
  ~DecPhaseMark() {
    if (ms_) ms_->nPhaseMark = saved_;
  }
  DecPhaseMark(const DecPhaseMark &) = delete;
  DecPhaseMark &operator=(const DecPhaseMark &) = delete;

 private:
  MipSolution *ms_;
  int saved_ = 0;
};
