// The caller's integer result across an analysis.  The sub-solves of an IIS or IUS run
// write their own results into the model's MIP record, and editing the model (column
// types, added and deleted columns, bounds) resets or frees it, so after a run the model
// would report the status and point of its last sub-solve, or no MIP result at all.
// The caller's record is kept aside for the run; a stand-in with its status and
// counts takes its place, and the caller's record comes back at the end.
#pragma once

#include "kavor.h"

struct MipSolution;

class CallerMipResult {
 public:
  explicit CallerMipResult(KXmodel model) : model_(model) {}
  ~CallerMipResult() { put_back(); }
  CallerMipResult(const CallerMipResult &) = delete;
  CallerMipResult &operator=(const CallerMipResult &) = delete;

  // Keeps the model's MIP record aside, when it has one.  0, or 2001 with the model as
  // it was.
  int keep();
  // The kept record replaces whatever record the run left; it is dropped instead when
  // the model no longer has the columns it was made for.
  void put_back();

 private:
  KXmodel model_;
  MipSolution *kept_ = nullptr;
  int cols_ = 0;
};
