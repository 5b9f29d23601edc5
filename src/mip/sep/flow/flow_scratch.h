// Scratch of the flow cover separators, kept in the branch-and-bound context so that
// the per-row calls reuse their arrays.  Every per-column and per-row array is at rest
// between calls (positions -1, counts and sums 0); a routine that marks entries clears
// them before it returns.  The arrays are sized on first use and freed with the
// context.
#pragma once

#include <vector>

#include "mip/sep/flow/flow_records.h"
#include "mip/sep/row_sep.h"

struct FlowScratch {
  // Per column: the position of the column in a row being rewritten (bound and slack
  // substitution, cut writing), -1 at rest.
  std::vector<int> colPos;
  // Per column: the position map of the row aggregation, -1 at rest.
  std::vector<int> aggPos;
  // Per column: use counts and position marks of binaries, 0 at rest; and sums.
  std::vector<int> binUse;
  std::vector<double> binSum;
  // Per column: a dense coefficient array, 0 at rest.
  std::vector<double> dense;
  // Per row (group of mutually exclusive binaries): the head flow and its capacity.
  std::vector<int> groupHead;
  std::vector<double> groupSum;
  // The per-row separator's work arrays (at most one, sized for the longest row seen)
  // and copies of the row handed to it.
  std::vector<TabRowBuffers> rowBuffers;
  std::vector<int> rowCols;
  std::vector<double> rowCoefs;
  // By row of the working LP: the slack values of the slack terms of the row handed to
  // the per-row separator (only the entries of its terms are current).
  std::vector<double> rowSlacks;
  // The lifted flow cover separator's copy of its row (less-or-equal form), its flow
  // set and its cut; each call overwrites them in full.
  std::vector<int> flowCols;
  std::vector<double> flowCoefs;
  flowsep::FlowSet flowSet;
  flowsep::FlowCut flowCut;
  // The lifting's lists (each emptied or refilled where it is used): binaries and groups
  // whose marks are to be cleared, merged heads, the capacities above lambda with the
  // flows taken, and the corrections and partial sums of the lifting function.
  std::vector<int> liftBins, liftGroups, liftHeads;
  std::vector<char> liftTaken;
  std::vector<double> liftCaps, liftRho, liftSums;
};
