// The initial search of a global run: its state across passes, the re-optimisation
// variants of its point and the acceptance of the point as the first incumbent.
#pragma once

#include "global/run_state.h"

struct InitSearch {
  double objval = 1e30, pfeas = 1e30;  // the point at hand: internal objective, infeasibility
  int optstat = 0;                     // status of the last local solve
  int point_seen = 0;
  double init_mip_bound = 1e30;
  double objcut = 1e30;  // cut-off of the MINLP retry
  int autodev_pass = 0, autodev_retry_done = 0, nlppres_pass = 0, mippres_retry_done = 0;
  int saved_ad_I = 0, saved_ad_O = 0, saved_np_I = 0, saved_np_O = 0, saved_mp_I = 0, saved_mp_O = 0;
  double saved_ft_I = 0, saved_ft_O = 0;
  int old_flg_nonc_sol = 0;
  double old_objval = 0, old_pfeas = 0;
  int inf_row = -1;
  double infeas = 0;
  int obj_range_narrow = 0;
};

// Where a re-optimised point stands against the one it may replace.
struct PointPair {
  int had_old;       // a point was at hand before
  double old_objval, old_pfeas;
  int has_new;       // the re-optimisation gave a point
  double new_objval, new_pfeas;
};

// The better-point rule: 1 when the new point replaces the old one.  With an incumbent
// a new point without an old one is not taken.
int gop_better_point(const GopRun &r, const PointPair &p);

// The re-optimisation model: a fresh derived model of src of the kind, with the
// operation model's time limit and option blocks when src is the input model, what is
// left of the LP iteration limit (or the input model's limit when inheritLimit is 1, no
// limit when it is -1), and the sub-solve limits.  0 or an error (r.done set on the
// time limit).
int gop_reopt_prepare(GopRun &r, KXmodel src, int kind, int inheritLimit);

// The Rmodel's point into the operation model's record: the point is at hand, the
// solution times move, and the host's new-solution callback sees it.  0 or an error.
int gop_take_reopt_point(GopRun &r, int mip);
// Hands a point of the initial search to the host's new-solution callback with the
// input model's objective at it (obj when that cannot be evaluated).
void gop_incumbent_callback(GopRun &r, double obj, const double *x);

// Infeasibility of the Rmodel's point (MIP record: the presolve's violation measure).
double gop_reopt_pfeas(const GopRun &r, int mip);

// The feasible-point variant, tried first in an equation system without incumbent.
int gop_init_feasible_variant(GopRun &r, InitSearch &s);
// The re-optimisation variants and the re-evaluation after the first solve of a pass.
int gop_init_reopt(GopRun &r, InitSearch &s);
// The point at hand becomes the incumbent when it passes.  0 or an error.
int gop_init_accept(GopRun &r, InitSearch &s);
