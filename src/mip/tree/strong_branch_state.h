// The working state of one strong-branching call and the small tests its steps share:
// the three candidate leaders, the node's reference values and saved basis, the
// pseudo-cost estimates of a candidate and whether a candidate still straddles its floor.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/propagate.h"
#include "mip/tree/strong_branch.h"

namespace sb_detail {

struct Leader {
  int pos = -1;
  double m = 0.0, score = 0.0, moved = 0.0;
  int nfMin = 0, key = 0;
  bool both = false;
  SbChildResult res[2];
};

struct Sb {
  BnbContext *ctx;
  int n0 = 0;                 // candidates at entry
  int *column, *floor;
  double *fraction;
  int node;                   // -1 at the root
  int origin;                 // the node strong branching was called for
  int depth = 0;
  double z, zbest, bstar, s, r, nb, tau, Delta, a1, a2, p0;
  bool hasRef, hasInc;
  std::vector<int> basisCol, basisRow;
  int basisRows = -1;
};

inline double pc_down(const BnbContext *ctx, int k) { return ctx->ipdata.costScoreB ? ctx->ipdata.costScoreB[k] : 0.0; }
inline double pc_up(const BnbContext *ctx, int k) { return ctx->ipdata.costScoreA ? ctx->ipdata.costScoreA[k] : 0.0; }

inline void est_pair(const BnbContext *ctx, int j, double fr, double *mn, double *mx) {
  const int k = ctx->ipdata.colToInt[j];
  const double f = std::fabs(fr), g = 1.0 - f;
  const double D = pc_down(ctx, k) * f, U = pc_up(ctx, k) * g;
  *mn = std::min(D, U);
  *mx = std::max(D, U);
}

// Whether both children of a candidate (stored floor fl) still lie in the integer
// bounds [lo, up].
inline bool branchable(int lo, int up, int fl, double fraction) {
  if (lo == up) return false;
  const int d = prop_candidate_floor(fl, fraction, lo);
  return lo <= d && d + 1 <= up;
}

inline bool straddles(const BnbContext *ctx, int j, int fl, double fraction) {
  const int k = ctx->ipdata.colToInt[j];
  return branchable(ctx->ipdata.intLower[k], ctx->ipdata.intUpper[k], fl, fraction);
}

// The pre-choice before any child is probed: the reliable pseudo-cost leader moved to the
// front (*P of the list's head is taken by pre-chosen candidates, *u unreliable ones at its
// end) and, at the first round, the dual-penalty pre-pass, which may drop candidates whose
// range no longer straddles their floor.  Returns true when the call ends here with *ret:
// a decided candidate's position, or -1 (with *outcome 1 when the node must be solved
// again first).  *n, *count and S.n0 follow dropped candidates; *movedAtEntry is the
// distance the dropped candidates' values moved.
bool sb_prechoice(Sb &S, int *n, int *count, int mode, int firstRound, unsigned *penaltyErr, int *allowFlag,
                  int *outcome, int *P, int *u, double *movedAtEntry, int *ret);

}  // namespace sb_detail
