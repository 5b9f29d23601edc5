// The parts of a model that the big-M cap of the set reformulation hides, each solved in
// a copy of its own: a semicontinuous column of infinite upper level on beyond any cap,
// or a set member nonzero beyond it with its set's other members as the set then allows.
#pragma once

#include <vector>

#include "kavor.h"
#include "runtime/timestamp.h"

// A semicontinuous column with a positive lower level and an infinite upper one.
struct MipCapColumn {
  int pos;  // position in the semicontinuous list
  int col;
  double level;
};

// One part of the model the capped search did not see, solved in a copy: a
// semicontinuous column on from its level upward (set < 0), or the members free[0..1]
// of set `set` left as they are while its other members are 0 and the set is dropped
// (free[1] < 0 for a single member).  For a cardinality set of bound K, the member
// free[0] is left out of the set instead, whose bound becomes K - 1 for the others
// (all 0 when K is 1).
struct MipCapBranch {
  int set = -1;
  int free[2] = {-1, -1};
  MipCapColumn sc{};
};

struct MipCopyResult {
  int status = KX_STATUS_UNKNOWN;
  double obj = 0.0;
  std::vector<double> x;
};

// What a copy leaves out of the model's structure: the sets listed, the semicontinuous
// entries listed (by position), and the columns held at 0; and what it adds: column
// pastCol held beyond the cap on side pastSide (1: at 1e8 or above, -1: at -1e8 or
// below), and an objective cutoff.
struct MipCapDropped {
  std::vector<int> sets, sc, zero;
  // A cardinality set that keeps all but one member, with its bound one less.
  int reducedSet = -1, reducedWithout = -1;
  int pastCol = -1, pastSide = 0;
  bool useCutoff = false;
  double cutoff = 0.0;
};

// The semicontinuous columns of positive lower level and infinite upper one.
std::vector<MipCapColumn> mip_cap_columns(KXmodel m);
// The bounds propagated over the rows as the reformulation reads them (the columns' own
// bounds when propagation fails), one value per column.  Returns an error code (2001).
int mip_cap_reach(KXmodel m, std::vector<double> *lo, std::vector<double> *up);
// The capped sets: those whose members get a big-M row in the reformulation and one of
// which may reach past the cap on either side, by the bounds propagated over the rows
// as the reformulation reads them.  An SOS1 or a cardinality set gets a branch per such
// member, an SOS2 one per pair of neighbours holding one.  Returns an error code (2001).
int mip_cap_sets(KXmodel m, std::vector<int> *sets, std::vector<MipCapBranch> *branches);
// A copy of the model (KXcopyModel) that tells the host nothing: no callbacks, no log
// lines; the host hears of the caller's solve only.  Null when it cannot be built, with
// *rc 2001 when memory ran out (else 0).
KXmodel mip_cap_quiet_copy(KXmodel model, int *rc);
// Loads into `copy` (which holds the linear data only) the sets and the semicontinuous
// columns of `model` with their levels, all but those `drop` lists.  A semicontinuous
// column held at 0 needs its condition no longer.
int mip_cap_load_structure(KXmodel model, KXmodel copy, const MipCapDropped &drop);
// Removes the branches that have no point by the relaxation of the model (its rows and
// bounds, no integrality, sets or semicontinuous conditions) with the branch's zero
// members at 0, its semicontinuous column on, and its member beyond the cap when that
// is the only side it can pass it on (every point the capped search did not see has a
// member or column beyond the cap).  Returns an error code (2001).
int mip_cap_prune_branches(KXmodel m, std::vector<MipCapBranch> *branches);
// What the copy of a branch leaves out, and holds at 0: none when a member to be held
// there cannot be 0, which leaves the branch without a point (false).
bool mip_cap_branch_drops(KXmodel m, const MipCapBranch &b, MipCapDropped *d);
// Solves a copy of the model without the structure `drop` lists; with `on` set, the
// semicontinuous column of `on` is held at its level or above.  Returns an error code
// (2001); a copy that cannot be built or solved leaves out->status at 12.
int mip_cap_solve_copy(KXmodel model, const MipCapDropped &drop, const MipCapColumn *on, double timeLeft,
                       MipCopyResult *out);
// Stores a copy's point x (objective obj) as the model's MIP solution: optimal with its
// objective as the bound when proven, else feasible with an open bound (sense 1 for a
// minimum, -1 for a maximum), and measures its violations.  False, and nothing stored,
// when the solution has no room for the point.
bool mip_cap_store_point(KXmodel model, const std::vector<double> &x, double obj, bool proven, double sense);
// The seconds left of the MIP time limit in *left (-1: no limit); false when none is.
bool mip_cap_time_left(KXmodel model, TimeStamp start, double *left);
