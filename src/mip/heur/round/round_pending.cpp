// Rounding methods that the later heuristics bring: until then they find nothing and
// the driver goes on with its general route.  The relative row-violation measure of
// the final checks is here as well.
#include <algorithm>
#include <cmath>

#include "mip/heur/round/round.h"
#include "mip/mip_pending.h"

int rnd_set_row_pass(BnbContext *, const double *, const double *, void *, double, int, int, int,
                     const int *, int *found, int *, double *, int, int, double) {
  *found = 0;
  return 0;
}

int rnd_cover_row_pass(BnbContext *, const double *, const double *, double, int, int, int,
                       const int *, int *found, int *, double *, int, int, double) {
  *found = 0;
  return 0;
}

int rnd_set_row_groups(BnbContext *, const double *, const double *, double, int, int, int,
                       const int *, int *found, int *, double *, int, int, double, int *result) {
  *found = 0;
  *result = 0;
  return 0;
}

int rnd_candidate_rounding(BnbContext *, const double *, int, int, int *, double *) { return 0; }

double mpre_row_violation_norms(KXmodel model, const double *r, const BbLpData *lp, double *rel,
                                int) {
  double worst = 0.0, sq = 0.0, rhs = 0.0;
  for (int i = 0; i < lp->nRows; ++i) {
    double v;
    switch (lp->rowSense[i]) {
      case BB_SENSE_E: v = std::fabs(r[i]); break;
      case BB_SENSE_L: v = -r[i]; break;
      case BB_SENSE_G: v = r[i]; break;
      default: continue;
    }
    if (v > 0.0) {
      worst = std::max(worst, v);
      sq += v * v;
    }
  }
  if (model && model->padB)
    for (int i = 0; i < lp->nRows && i < model->nCons; ++i) rhs += model->padB[i] * model->padB[i];
  if (rel) *rel = std::sqrt(sq) / (1.0 + std::sqrt(rhs));
  return worst;
}
