// The optimum of a run whose tolerated shortfall failed the cost check, kept while the
// dual steps and recovery passes try to better it.
#pragma once

#include <vector>

#include "kavor.h"

struct SpxKeptOptimum {
  bool held = false;      // an optimum is kept
  bool disproved = false; // a later run reached an optimum higher by more than the allowance
  bool confirmed = false; // a later run came back to an optimum within the allowance of it
  double minObj = 0.0;    // its objective as minimised
  double allowed = 0.0;   // the rise that disproves it
  double pobj = 0.0, dobj = 0.0, pinf = 0.0, dinf = 0.0;
  int modelStatus = 0, primalStatus = 0, dualStatus = 0, basisStatus = 0;
  std::vector<double> x, y, slack, dj;
  std::vector<int> cstat, rstat;
};

// Keeps the record's optimal solution and basis (once: a held optimum stays); allowed
// is the rise of the minimised objective that a later run must pass to disprove it.
void opt_lp_keep_optimum(KXmodel model, SpxKeptOptimum *kept, double allowed);

// Marks the kept optimum disproved when the last run (result r) ended at an optimum
// whose minimised objective lies above it by more than its allowance, and confirmed
// when that optimum lies within the allowance of it.
void opt_lp_watch_optimum(KXmodel model, int r, SpxKeptOptimum *kept);

// Puts the kept optimum back into the record and releases the simplex work, whose basis
// is another one now; returns 0, or r when nothing is kept, or the optimum was disproved
// or never confirmed by another run.
int opt_lp_restore_optimum(KXmodel model, int r, const SpxKeptOptimum &kept);

// Puts the kept optimum back into the record and releases the simplex work, whatever
// the later runs found; false when nothing is kept or the record has no room for it.
bool opt_lp_put_back_optimum(KXmodel model, const SpxKeptOptimum &kept);
