// Pieces the column rules share: the 8-byte candidate record with its larger-first
// comparator, the unfixed-integer test, a fixing followed by the implication step (a
// rejected fixing undone with its set-row partners) and the zero-side front ordering.
#pragma once

#include <vector>

struct BnbContext;
struct BbIpData;

namespace heu_dive {

struct Rec {
  int index;
  float score;
};
static_assert(sizeof(Rec) == 8, "records are 8 bytes");

// Larger score first.
int cmp_desc(const void *a, const void *b);
// Column j is an integer column whose integer bounds differ.
bool unfixed(const BbIpData &ip, int j);
// Fixes column j at its lower (toLower) or upper bound and runs the implication step;
// a rejected fixing is undone with its neighbours.  The implied count, or -1.
int fix_with_implications(BnbContext *ctx, int j, bool toLower, const int *L0, const int *U0,
                          std::vector<int> &queue);
// Records on the zero side (score within eps0 of 1) go to the front in their order;
// with pseudo-costs they are rescored by them (mark < 0: the up pseudo-cost negated)
// and sorted; the rest is sorted.
void order_front(const BnbContext *ctx, Rec *rec, int count, const int *mark);
// Gives column j back its saved pair, and its set-row partners when that pair is
// (0, 1).  The number of columns released.
int release_column(BnbContext *ctx, int j, const int *L0, const int *U0);

}  // namespace heu_dive
