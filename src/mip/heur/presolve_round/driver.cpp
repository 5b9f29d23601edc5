// Presolve rounding driver: decides which constructions and searches apply to the
// model's structure, computes a point's objective and hands the point to the
// acceptance step: installed as the model's MIP solution in presolve mode, handed
// back to the branch-and-bound root otherwise.
#include <algorithm>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"

namespace {

struct Offer {
  const PresolveRoundModel &pm;
  const PresolveRoundWork &w;
  int printLevel;
  KXmodel model;
  int *foundOut;
  double *objOut;
  double timeLimit;
  TimeStamp start;
  int notify;
  double *xOut, *objBb, *violBb;
  int *foundBb;

  int operator()(double objective) const {
    // Only points within their bounds and integral within the tolerance are offered.
    double intViol = 0.0;
    if (!rnd_point_sound(pm, w.x, &intViol)) return 0;
    if (!foundBb)
      return rnd_install_incumbent(pm.lp, pm.opts, printLevel, model, foundOut, objOut, timeLimit, start, w.x,
                                   w.row_resid, objective, notify, reinterpret_cast<double *>(w.sort_buf),
                                   intViol);
    return rnd_offer_point(pm.lp, pm.opts, w.x, w.row_resid, objective, objBb, xOut, violBb, foundBb);
  }
};

double objective_of(const PresolveRoundModel &pm, const double *x) {
  double obj = pm.lp->objConstant;
  for (int j = 0; j < pm.n; ++j) obj += pm.cost[j] * x[j];
  return obj;
}

int run(const PresolveRoundModel &pm, const PresolveRoundWork &w, const Offer &offer, int *colMark, int *rowMark,
        double *dwork, int *iwork, int ndwork, int niwork) {
  BbLpData *lp = pm.lp;
  const int n = pm.n, m = pm.m;
  bool allOneDir = true;
  for (int j = 0; j < n; ++j) {
    const int cls = lp->colClass[j];
    if (pm.lb[j] != pm.ub[j] && cls != 3 && cls != 4) {
      allOneDir = false;
      break;
    }
    w.x[j] = 0.0;
  }
  (void)rnd_extend_one_direction(pm, iwork, niwork);
  const int code = rnd_structure_code(pm, colMark, rowMark);
  bool found = false;
  bool trySearch1 = true;
  if (allOneDir) {
    double obj = 0.0;
    const int r = rnd_one_direction_start(pm, w, &obj);
    if (r == -2) return 0;
    if (r == 1) return offer(objective_of(pm, w.x));
    trySearch1 = false;
  } else {
    bool setRows = true;
    for (int i = 0; i < m && setRows; ++i) {
      if (lp->rowSense[i] == BB_SENSE_N || (lp->rowFlags[i] & BB_ROW_REMOVED)) continue;
      const int c = lp->rowClass[i];
      setRows = c == 10 || c == 11 || c == 15 || c == 3;
    }
    if (setRows) {
      double obj = 0.0;
      if (rnd_set_row_start(pm, w, &obj) == 1) {
        found = true;
        const int r = offer(objective_of(pm, w.x));
        if (r && !offer.foundBb) return r;
      }
    }
  }
  if (trySearch1 && (code == 8 || code == 9)) {
    if (rnd_round_search(lp, pm.ip, pm.lb, pm.ub, pm.rhs, pm.cost, pm.opts, w.row_resid, iwork, ndwork - n,
                         niwork, colMark, rowMark, w.x))
      return offer(objective_of(pm, w.x));
    if (found) return 0;
  }
  int covered = 0;
  for (int i = 0; i < m; ++i) {
    const unsigned f = lp->rowFlags[i];
    if ((f & BB_ROW_REMOVED) || lp->rowClass[i] == BB_ROWCLASS_REMOVED || (f & PRND_ROW_BOUND_OK) ||
        (f & PRND_ROW_ZERO_POINT))
      ++covered;
  }
  if (covered < m && 10LL * covered <= 9LL * m) return 0;
  if (!rnd_round_search2(lp, pm.ip, pm.lb, pm.ub, pm.rhs, pm.cost, pm.opts, w.row_resid, iwork, ndwork - n, niwork,
                         colMark, rowMark, w.x))
    return 0;
  (void)dwork;
  return offer(objective_of(pm, w.x));
}

}  // namespace

int rnd_presolve_rounding(BbLpData *lp, BbIpData *ip, double *lb, double *ub, double *rhs, double *cost,
                          MipOptions *opts, int *colMark, int *rowMark, double *dwork, int *iwork, int ndwork,
                          int niwork, int printLevel, KXmodel model, int *foundOut, double *objOut,
                          double timeLimit, TimeStamp startTime, int notify, double *xOut, double *objBb,
                          double *violBb, int *foundBb) {
  if (foundBb) *foundBb = 0;
  if (!lp || !ip || !opts || !lb || !ub || !rhs || !cost || !dwork || !iwork || !colMark || !rowMark) return 0;
  // Heuristic level 0 switches every primal heuristic off, this one included.
  if (ip->nIntCols == 0 || opts->nHeuLevel <= 0) return 0;
  // The constructions and the acceptance test know only the linear rows: a point built
  // for a model with cones could leave a cone and still be taken as an incumbent.
  if (lp->nCones > 0 || lp->nConeMembers > 0) return 0;
  const int n = lp->nCols, m = lp->nRows;
  if (static_cast<int>(lp->colMatrix.size()) < n || static_cast<int>(lp->rowMatrix.size()) < m ||
      static_cast<int>(lp->colClass.size()) < n || static_cast<int>(lp->rowClass.size()) < m)
    return 0;
  if (!rnd_work_fits(n, m, ndwork, niwork)) return 0;
  PresolveRoundModel pm{lp, ip, lb, ub, rhs, cost, opts, n, m, lp->objSign, opts->dZeroTol, opts->dPivotTol};
  const PresolveRoundWork w = rnd_carve_work(n, m, dwork, iwork);
  const Offer offer{pm, w, printLevel, model, foundOut, objOut, timeLimit, startTime, notify, xOut, objBb, violBb,
                    foundBb};
  // The column classes and row flags that the preparation writes are the heuristic's
  // own: the caller's passes find them as they were.
  std::vector<short> classes;
  std::vector<unsigned> flags, colFlags;
  int rc = 0;
  try {
    classes.assign(lp->colClass.begin(), lp->colClass.begin() + n);
    flags.assign(lp->rowFlags.begin(), lp->rowFlags.begin() + m);
    colFlags.assign(lp->colFlags.begin(), lp->colFlags.end());
    rc = run(pm, w, offer, colMark, rowMark, dwork, iwork, ndwork, niwork);
  } catch (const std::bad_alloc &) {
    rc = 0;
  }
  if (!classes.empty()) std::copy(classes.begin(), classes.end(), lp->colClass.begin());
  if (!flags.empty()) std::copy(flags.begin(), flags.end(), lp->rowFlags.begin());
  if (!colFlags.empty()) std::copy(colFlags.begin(), colFlags.end(), lp->colFlags.begin());
  std::fill(colMark, colMark + n, 0);
  std::fill(rowMark, rowMark + m, 0);
  return rc;
}
