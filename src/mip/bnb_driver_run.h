// The run record of the branch-and-bound main driver and the steps it shares between
// its two files: the root steps (bnb_driver.cpp) and the cut phase, improvement loop,
// tree search and final status (bnb_driver_search.cpp).
#pragma once

#include "mip/bb_context.h"
#include "model/model.h"

namespace bnb_run {

enum Flow { kGoOn, kEnd };

struct Run {
  BnbContext *ctx;
  KXmodel w;
  int err = 0;
  int nInt = 0;
  bool linear = true;
  // The search closed at its bound after the host asked to stop: the solve ends with
  // 2023 and the proven status.
  bool closedOnStop = false;
};

void set_mip_status(Run &r, int status);
void proven_optimal(Run &r);
void proven_infeasible(Run &r);
// The search space is proven empty: the bound closes at the incumbent (or the cutoff).
void close_at_incumbent(Run &r);

// Step 10: the root cut phase; removedRows receives the rows it took out.
Flow cut_phase(Run &r, int *removedRows);
Flow improvement_loop(Run &r);
Flow tree_search(Run &r, int topLevel, int removedRows);
// The final status and bound.
void ending(Run &r, int topLevel);

}  // namespace bnb_run
