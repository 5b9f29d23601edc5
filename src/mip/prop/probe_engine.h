// The state that the probing engine's steps share while it works through one candidate
// list: the driver's arrays, the slack-row and cost-test settings and the running
// counters.  Internal to the probing engine and its general-integer steps.
#pragma once

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"

struct ProbeEngine {
  BnbContext *ctx;
  int *queue;
  int queueLength;
  int *rowMark;
  int *rowRecordIndex;
  int *colMark;
  int *literals;
  ChangeRecord *records;
  int *nRecords;
  int recordCapacity;
  double *probeLower;          // probe bounds of continuous columns, or null
  double *probeUpper;
  double *actLower;            // the bounds row activities are taken against
  double *actUpper;
  int *savedLower;             // the node's integer bounds, kept up to date
  int *savedUpper;
  int *changed;
  int *mergeList;
  double *mergeSaved;
  int nSaved;
  int repeat;
  int costTest;
  double gap, costFactor, costSlack, slackTol;
  int *setRowMarks;
  int *error;
  double *valueBuffer;
  const double *x;             // the relaxation point
  int lambda;                  // column-length limit of the tightening inside a probe
  int count;                   // permanent changes
  long long work;              // sum of the saved outcome sizes
};

// Records a refused working-model change (2015) once; true when the engine must stop.
inline bool probe_refused(ProbeEngine &E, int rc) {
  if (rc && *E.error == 0) *E.error = KXERR_INTERNAL_ERROR;
  return *E.error != 0;
}

// The general-integer branch of the engine for candidate column j (integer slot k).
// Returns 0, or stops the engine with *E.error set.
int prop_probe_general_int(ProbeEngine &E, int j, int k);
// Continuous tightening rounds inside a probe (probe bounds present); `lengthLimit` is
// the column-length limit.  With `smallStop` a round that changes few columns ends the
// series (binary probes); with `propagateMember` column c is propagated again after a
// changing round (set-row members); with `alwaysFinal` the closing propagation runs
// after every series.  Adds to *t; false when the probe proved infeasible.
bool prop_probe_cont_rounds(ProbeEngine &E, int c, int lengthLimit, bool smallStop,
                            bool propagateMember, bool alwaysFinal, int *t);
