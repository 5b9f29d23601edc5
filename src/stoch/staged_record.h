// The stochastic record a staged solve (KXsolveSBD) works in.
#pragma once

#include "kavor.h"
#include "stoch/stoc_data.h"

// Gives the model a fresh record for a staged solve, marked SP_F_STAGED, before the
// stages and one-outcome events are loaded:
// - a record that an earlier staged solve left is released, its options carried over.
//   Loading into it again kept the first solve's core (its blocks are final once cut),
//   so an edited model was solved as it was before the edit, and every solve added one
//   more event per stage;
// - a model the library made for its own solves starts over without options;
// - a host's own stochastic program is set aside, its options carried over, and put
//   back untouched (with the stage count and text length) when the guard ends; the
//   staged record is freed then;
// - a record that holds only options (a stochastic option set before the solve, also
//   by the two-stage integer path itself) is released, its options carried over, so
//   that the run's record, with what KXgetSBDModel and the stochastic queries read,
//   stays with the model.
class StagedRecord {
 public:
  explicit StagedRecord(KXmodel model);
  ~StagedRecord();
  StagedRecord(const StagedRecord &) = delete;
  StagedRecord &operator=(const StagedRecord &) = delete;
  // 0, or the error of releasing the old record or making the new one.
  int error() const { return error_; }

 private:
  KXmodel model_;
  StocData *kept_ = nullptr;
  int stages_ = 0, textLen_ = 0;
  int error_ = 0;
};
