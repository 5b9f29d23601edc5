// The state of one run of the MIP driver (mip_solve.cpp) and the steps that set up, run
// and close the branch and bound on it or close a run without one (mip_solve_bnb.cpp).
#pragma once

#include "mip/bnb.h"
#include "mip/mip_report.h"
#include "model/model.h"
#include "presolve/presolve_record.h"
#include "runtime/timestamp.h"

struct ConflictGraph;

namespace mip_drive {

// The state of one driver run.
struct Drive {
  KXmodel model;                 // the caller's model
  KXmodel current = nullptr;     // the model branch and bound works on
  KXmodel full = nullptr;        // the caller's model while a reduced model is current
  BnbContext *ctx = nullptr;
  PresolveRecord record{};
  ConflictGraph *graph = nullptr;
  int known = 0;                 // known-incumbent state
  double knownObj = 0.0;
  int outcome = 0;
  bool provenByCutoff = false;   // presolve found the rest infeasible under the cutoff
  bool infeasibleUnproven = false;  // a local solver's verdict closed a general nonlinear run
  int printLevel = 0;
  bool stats = false;
  bool ranBnb = false;
  int nIntAfter = 0;
  TimeStamp callerStart;
  TimeStamp start;
  TimeStamp presolveSpent{0, 0};  // time the presolve took (zero without one)
  char buf[256];
  MipReport report() { return MipReport{model, buf, printLevel}; }
};


// The statistics of one MIP record copied to another.
void copy_stats(const MipSolution *from, MipSolution *to);
// Frees the presolve record of the run.
void free_record(Drive &d);
// Deletes the reduced model; the context forgets it first, so that its release does
// not restore bounds on a model that is gone.
void delete_reduced(Drive &d);
// Step 15 to 18: set-up, branch and bound, results.  Returns an error code.
int run_bnb(Drive &d);
// Step 19: no branch and bound.  Returns an error code.
int without_bnb(Drive &d);

}  // namespace mip_drive
