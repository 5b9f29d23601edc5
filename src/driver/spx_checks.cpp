// Judging a finished run of the library's simplex and recovering from a bad one.  A
// singular starting basis, numerical instability, or a solution whose feasibility
// changes when it is descaled each call for another run with other scaling, start
// and method; at most four such runs follow the first.
#include "driver/spx_checks.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/lp_driver.h"
#include "driver/point_check.h"
#include "driver/spx_kept_optimum.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/row_infinity.h"
#include "model/solution.h"
#include "runtime/util.h"
#include "simplex/simplex.h"

namespace {

// The warning text goes into the buffer only at print level 1 and above.
template <typename... Args>
void warn(KXmodel m, char *text, const char *fmt, Args... args) {
  if (m->pLpOptions->nPrintLevel > 0)
    std::snprintf(text, SPX_CHECK_TEXT_LEN, fmt, args...);
  else
    text[0] = '\0';
}

// The remedy for numerical instability of the last run, by the run's scaling: an
// unscaled run gets one last run by another method, a scaled one goes down the ladder.
int instability_action(KXmodel m, char *text) {
  if (m->pLpOptions->nScale < 1) {
    warn(m, text, "%s",
         "\nWarning: numerical instability,\nWarning: optimizing model using another method...");
    return SPX_ACT_UNSTABLE_UNSCALED;
  }
  warn(m, text, "%s", "\nWarning: numerical instability,\nWarning: optimizing unscaled model...");
  return SPX_ACT_UNSTABLE_SCALED;
}

// Every column of the model has two finite bounds: no ray exists, and an unbounded
// (or infeasible-or-unbounded) verdict comes from a bound that the run lost (a scaled
// bound beyond the infinity).
bool all_columns_boxed(KXmodel m) {
  if (!m->padL || !m->padU) return false;
  for (int j = 0; j < m->nVars; ++j)
    if (!(mdl_col_lower(m, j) > -1e30) || !(mdl_col_upper(m, j) < 1e30)) return false;
  return true;
}

bool ray_verdict(int ps) { return ps == KX_STATUS_UNBOUNDED || ps == KX_STATUS_INFORUNB; }

// Share of 1 + |objective| above which the gain of one more step disproves an optimum,
// at the least: a looser optimality tolerance leaves ten times its own share.  The runs
// meet their tolerance on reduced costs, and the gains they leave are of that order
// times the steps' lengths; an optimum 2.6e14 off, reached through a reduced cost of
// 5e-14 on a row of 5e27, leaves the whole objective.
constexpr double kImprovingGainShare = 1e-6;

// Share of a row's (or the objective's) terms that is rounding of a direction formed
// from the factor.
constexpr double kRayRoundingShare = 1e-9;

// Whether the direction d of the structural columns (model units, largest entry 1) is a
// ray of the model as given: every row moves only the way its type allows and every
// column only away from its finite bounds, each within the rounding of its terms, and
// the objective falls along it by more than minFall and more than its rounding.
bool proven_ray(KXmodel m, const std::vector<double> &d, double minFall) {
  const int n = m->nVars, rows = m->nCons;
  if (static_cast<int>(d.size()) != n || !m->padC || !m->padL || !m->padU ||
      !m->pachConTypes || !m->paiAcols || !m->panAcols || !m->paiArows || !m->padAcoef)
    return false;
  std::vector<double> act, size;
  try {
    act.assign(static_cast<size_t>(rows), 0.0);
    size.assign(static_cast<size_t>(rows), 0.0);
  } catch (...) {
    return false;
  }
  const double tiny = kRayRoundingShare;
  double fall = 0.0, terms = 0.0;
  for (int j = 0; j < n; ++j) {
    const double v = d[j];
    if (v == 0.0) continue;
    if ((mdl_col_lower(m, j) > -1e30 && v < -tiny) || (mdl_col_upper(m, j) < 1e30 && v > tiny))
      return false;
    fall += m->padC[j] * v;
    terms += std::fabs(m->padC[j] * v);
    for (int k = m->paiAcols[j]; k < m->paiAcols[j] + m->panAcols[j]; ++k) {
      const int i = m->paiArows[k];
      if (i < 0 || i >= rows) continue;
      act[i] += m->padAcoef[k] * v;
      size[i] += std::fabs(m->padAcoef[k] * v);
    }
  }
  // A row that bounds nothing (its right-hand side at the infinity on its open side)
  // stops no direction; a row with a range is read as two-sided here.
  for (int i = 0; i < rows; ++i) {
    const double r = m->padR ? m->padR[i] : 0.0, slack = tiny * size[i];
    const char t = m->pachConTypes[i];
    if (r == 0.0 && mdl_row_at_infinity(m, i) > 0) continue;
    const bool up = t == 'L' || t == 'E' || (t == 'G' && r != 0.0);
    const bool down = t == 'G' || t == 'E' || (t == 'L' && r != 0.0);
    if ((up && act[i] > slack) || (down && act[i] < -slack)) return false;
  }
  if (m->nObjSense == KX_MAX) fall = -fall;
  return fall < -minFall && -fall > tiny * terms;
}

// The node solves of a branch and bound keep the shortfalls their tolerance gives
// while one more step gains less than a ten-thousandth of the objective.  A step that
// gains more is no such shortfall: beside a row of 2.7e11 x >= 1.8e13 a row dual of
// 7e-12 passes the tolerance and leaves 70 of an optimum of -214.5, and a reduced cost
// of -4.2e-9 on a column that may move by 1e10 ends a node LP at -232.5, one step
// gaining 0.11, where the optimum is -584.5; the tree prunes by such bounds and took
// the latter for the optimum of a MIP whose integers change nothing.  One step shows
// only a part of the shortfall (0.6 of 1400 on another such model).  Beside far data
// the plain share judges them, and so it does the top relaxation, whose optimum is the
// search's first bound and, when integral, its answer: a root ended at 174 from which
// the first step gains only 0.06 (3e-4 of it), and the steps after it reach the
// optimum -30.
bool node_solve(KXmodel m) {
  return m->pLpOptions->nBnbMode != 0 && m->pLpOptions->nTopRelax == 0;
}
constexpr double kNodeGainShare = 1e-4;

// The gain above which one more step disproves the optimum of objective obj.
double gain_allowed(KXmodel m, double obj) {
  double share = std::fmax(kImprovingGainShare, 10.0 * m->pLpOptions->dOptTol);
  if (node_solve(m) && !opt_lp_far_data(m)) share = std::fmax(share, kNodeGainShare);
  return share * (1.0 + std::fabs(obj));
}

// An optimal end from which one step of a wrong-signed reduced cost still gains more
// than that share of the objective.  Bounds and rows of 1e8 to 1e12 and columns without
// bounds give such steps too: a dual of 1.3e-13 on a row whose basic columns may move by
// 2.6e19 leaves 3.3e6 on the table against an optimum of -3.8e6.  *ray tells whether a
// step without end from the basis is a ray of the data of a model with far data.
// A cutoff met at a basis without primal infeasibilities is such an optimum too, with
// its objective beyond the cutoff: beside rows of 1.4e12 x >= 8.4e13 a reduced cost of
// -2e-12 on a column without upper bound passes the tolerance, and a branch and bound
// root cut off at 174 has its optimum at -30, below the cutoff of -3.
bool improving_step(KXmodel m, double *gain, bool *ray) {
  *gain = 0.0;
  *ray = false;
  const LpNlpSolution *s = m->pSolution;
  if (!s || !m->pSimplexWork) return false;
  const bool cutoff = s->nPrimalStatus == KX_STATUS_CUTOFF;
  if (s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL && !cutoff) return false;
  const bool far = opt_lp_far_data(m);
  SpxUnendedStep step;
  *gain = spx_improving_step_gain(m->pSimplexWork, &step);
  // A fall within the optimality tolerance (a cost of 7e-12 on a free column) leaves the
  // optimum as the tolerance accepts it.  A cutoff end takes no ray verdict here.
  *ray = !cutoff && far && step.found && proven_ray(m, step.dir, m->pLpOptions->dOptTol);
  return *gain > gain_allowed(m, s->dPobj);
}

// An unbounded (or infeasible-or-unbounded) verdict of a model with far data whose final
// basis offers no step of a wrong-signed reduced cost that is a ray of the model's data:
// every step that gains is stopped by some bound (an entry of 1e-13 beside a right-hand
// side of 51 stops a column that the run's ratio test let go for ever), or none gains
// at all.  The infeasible-or-unbounded end of the dual's first phase says the same as
// an unbounded one, that the dual has no feasible point, and only a ray proves it; on
// far data that phase stops on directions that such entries end after a long step.
bool unbacked_ray_verdict(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  if (!s || !ray_verdict(s->nPrimalStatus) || !m->pSimplexWork) return false;
  if (!opt_lp_far_data(m)) return false;
  SpxUnendedStep step;
  (void)spx_improving_step_gain(m->pSimplexWork, &step);
  return !(step.found && proven_ray(m, step.dir, 0.0));
}

// The optimum found is replaced by the verdict of the ray proven from its basis.
void take_ray_verdict(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  s->dPobj = -1e30;
  s->nPrimalStatus = KX_STATUS_UNBOUNDED;
  s->nDualStatus = KX_STATUS_INFEASIBLE;
  s->nModelStatus = KX_STATUS_UNBOUNDED;
  s->nBasisStatus = KX_STATUS_LOADED;
  m->pSimplexWork->nStat = SPX_STAT_UNBOUNDED;
}

int check(KXmodel m, int r, char *text) {
  text[0] = '\0';
  const SimplexWork *w = m->pSimplexWork;
  if (!w) return SPX_ACT_NONE;
  const LpOptions *lp = m->pLpOptions;
  const double ppfeas = w->dMaxPinf, ddfeas = w->dMaxDinf;
  const double ftol = lp->dFeasTol, otol = lp->dOptTol;
  // A dual infeasibility that is rounding of its reduced cost's terms (1e-4 beside
  // terms of 1e12, as costs of 1e12 give) says nothing of the basis: the unscaled run
  // it would call for fails on the same rounding, and the optimum found is lost.
  const bool dualMiss = ddfeas > 10.0 * otol && w->dMaxDinfPastRounding > 10.0 * otol;
  const int scale = lp->nScale;
  const int ps = m->pSolution ? m->pSolution->nPrimalStatus : KX_STATUS_UNKNOWN;

  if (w->dPivots == 0.0 && r == KXERR_NUMERICAL_INSTABILITY) {
    warn(m, text, "%s", "\nWarning: initial basis singular,\nWarning: crashing a new basis...");
    return SPX_ACT_SINGULAR_START;
  }
  if (r == KXERR_NUMERICAL_INSTABILITY) return instability_action(m, text);
  if (scale < 1) {
    if (scale == 0 && ps == KX_STATUS_BASIC_OPTIMAL && ppfeas > 10.0 * ftol) {
      warn(m, text,
           "\nSevere: descaled solution is not primal feasible (ppfeas=%12.6e),\nWarning: "
           "optimizing unscaled model with cold start...\n",
           ppfeas);
      return SPX_ACT_NOT_PRIMAL_FEAS;
    }
    if (scale == 0 && ps == KX_STATUS_BASIC_OPTIMAL && dualMiss) {
      warn(m, text,
           "\nSevere: descaled solution is not dual feasible (ddfeas=%12.6e),\nWarning: "
           "optimizing unscaled model with cold start...",
           ddfeas);
      return SPX_ACT_NOT_DUAL_FEAS;
    }
    if (scale == 0 && ray_verdict(ps) && all_columns_boxed(m)) {
      warn(m, text, "%s",
           "\nSevere: unbounded verdict on bounded columns,\nWarning: optimizing unscaled "
           "model with cold start...");
      return SPX_ACT_NOT_DUAL_FEAS;
    }
    if (scale == 0 && unbacked_ray_verdict(m)) {
      warn(m, text, "%s",
           "\nSevere: unbounded verdict without a ray of the model,\nWarning: optimizing "
           "unscaled model with cold start...");
      return SPX_ACT_NOT_DUAL_FEAS;
    }
    double gain = 0.0;
    bool ray = false;
    if (scale == 0 && improving_step(m, &gain, &ray)) {
      warn(m, text,
           "\nSevere: one more step from the optimal basis gains %12.6e,\nWarning: "
           "optimizing unscaled model with cold start...",
           gain);
      return SPX_ACT_IMPROVING_STEP;
    }
    double cost = 0.0;
    if (scale == 0 && opt_lp_costly_shortfall(m, &cost)) {
      warn(m, text,
           "\nSevere: the tolerated infeasibility of the optimal basis costs %12.6e,\nWarning: "
           "optimizing unscaled model with cold start...",
           cost);
      return SPX_ACT_COSTLY_SHORTFALL;
    }
    // A step without end that the model's data prove a ray is the verdict.
    if (ray) take_ray_verdict(m);
    return SPX_ACT_NONE;
  }
  if (ray_verdict(ps) && all_columns_boxed(m)) {
    warn(m, text, "%s",
         "\nWarning: unbounded verdict on bounded columns,\nWarning: optimizing unscaled "
         "model...");
    return SPX_ACT_NOT_DUAL_FEAS;
  }
  if (unbacked_ray_verdict(m)) {
    warn(m, text, "%s",
         "\nWarning: unbounded verdict without a ray of the model,\nWarning: optimizing "
         "unscaled model...");
    return SPX_ACT_NOT_DUAL_FEAS;
  }
  // An optimum, and a ray, stand only on a feasible point: the scaled primal ends
  // "unbounded" from a point that meets its scaled rows, but whose descaled point misses
  // a row by 3.2e-4 (entries of 9e4 beside 1), on a model that has no feasible point.
  if ((ps == KX_STATUS_BASIC_OPTIMAL || ps == KX_STATUS_UNBOUNDED) && ppfeas > 10.0 * ftol) {
    warn(m, text,
         "\nWarning: descaled %ssolution is not primal feasible (ppfeas=%12.6e),\nWarning: "
         "optimizing unscaled model...\n",
         ps == KX_STATUS_UNBOUNDED ? "unbounded " : "", ppfeas);
    return SPX_ACT_NOT_PRIMAL_FEAS;
  }
  if (ps == KX_STATUS_BASIC_OPTIMAL && dualMiss) {
    warn(m, text,
         "\nWarning: descaled solution is not dual feasible (ddfeas=%12.6e),\nWarning: "
         "optimizing unscaled model...",
         ddfeas);
    return SPX_ACT_NOT_DUAL_FEAS;
  }
  if (ps == KX_STATUS_CUTOFF && ddfeas > 10.0 * otol) {
    warn(m, text,
         "\nWarning: descaled cutoff solution is not dual feasible (ddfeas=%12.6e),\nWarning: "
         "optimizing unscaled model...",
         ddfeas);
    return SPX_ACT_CUTOFF_NOT_DUAL;
  }
  if (ps == KX_STATUS_INFEASIBLE && ppfeas < ftol) {
    warn(m, text,
         "\nWarning: descaled solution is primal feasible (ppfeas=%12.6e, ddfeas=%12.6e),\n"
         "Warning: optimizing unscaled model...\n",
         ppfeas, ddfeas);
    return SPX_ACT_FEAS_BUT_INFEAS;
  }
  if (ps == KX_STATUS_INFEASIBLE && ppfeas < std::sqrt(w->dUnscaledRatio) * ftol) {
    warn(m, text,
         "\nWarning: scaled solution is near (primal) feasible (ppfeas=%12.6e, ddfeas=%12.6e),\n"
         "Warning: optimizing unscaled model...\n",
         ppfeas, ddfeas);
    return SPX_ACT_FEAS_BUT_INFEAS;
  }
  double gain = 0.0;
  bool ray = false;
  if (improving_step(m, &gain, &ray)) {
    warn(m, text,
         "\nWarning: one more step from the optimal basis gains %12.6e,\nWarning: "
         "optimizing unscaled model...",
         gain);
    return SPX_ACT_IMPROVING_STEP;
  }
  double cost = 0.0;
  if (opt_lp_costly_shortfall(m, &cost)) {
    warn(m, text,
         "\nWarning: the tolerated infeasibility of the optimal basis costs %12.6e,\nWarning: "
         "optimizing unscaled model...",
         cost);
    return SPX_ACT_COSTLY_SHORTFALL;
  }
  if (ray) take_ray_verdict(m);
  return SPX_ACT_NONE;
}

bool column_agrees(const SimplexWork *w, int j, int s) {
  const int b = w->panStatus[j];
  const bool flipped = w->paiFlipped && w->paiFlipped[j];
  switch (s) {
    case KX_BASTYPE_ATLO: return b == (flipped ? SPX_ATUP : SPX_ATLO);
    case KX_BASTYPE_ATUP: return b == (flipped ? SPX_ATLO : SPX_ATUP);
    case KX_BASTYPE_FNUL: return b == SPX_FREE;
    case KX_BASTYPE_SBAS: {
      const double inf = w->dInf, l = w->padLower[j], u = w->padUpper[j];
      if (l <= -inf && u >= inf) return b == SPX_FREE;
      if (inf > u && std::fabs(l) > std::fabs(u)) return b == SPX_ATUP;
      return true;
    }
    default: return false;
  }
}

int agrees(KXmodel m) {
  const SimplexWork *w = m->pSimplexWork;
  if (!w) return 1;
  const LpNlpSolution *s = m->pSolution;
  const int n = m->nVars, rows = m->nCons;
  if (!s || w->n != n || w->m != rows || (n > 0 && !s->panCstatus) ||
      (rows > 0 && !s->panRstatus))
    return 0;
  int c = 0;
  for (int j = 0; j < n; ++j) {
    const int st = s->panCstatus[j];
    if (st >= 0) {
      if (c >= rows || w->panStatus[j] < 0) return 0;
      ++c;
    } else if (!column_agrees(w, j, st)) {
      return 0;
    }
  }
  for (int i = 0; i < rows; ++i) {
    const int st = s->panRstatus[i];
    const int b = w->panStatus[n + i];
    if (st >= 0) {
      if (c >= rows) return 0;
      ++c;
    } else if (st == KX_BASTYPE_ATLO) {
      const bool eq = m->pachConTypes && m->pachConTypes[i] == 'E';
      if (!(b == SPX_ATLO || b == SPX_FIXED || (b == SPX_ATUP && eq))) return 0;
    } else {
      return 0;
    }
  }
  return c == rows ? 1 : 0;
}

void log_warning(KXmodel m, const char *text) {
  if (m->pLpOptions->nPrintLevel > 0 && m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}

// The iterations and refactorisations of the kept work's last run go into the record's
// totals, once: the work's last-run count is cleared with it.
void carry_work_counts(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  SimplexWork *w = m->pSimplexWork;
  if (!s || !w) return;
  s->dSimIterSum += w->dPivots;
  w->dPivots = 0.0;
  long long added[3];
  spx_take_lu_counts(w, added);
  for (int k = 0; k < 3; ++k) {
    s->anSpxCount[k] = util_add_saturated(s->anSpxCount[k], added[k]);
    s->anSpxCountSum[k] = util_add_saturated(s->anSpxCountSum[k], added[k]);
  }
}

// Counts of a failed run go into the record's totals before the next run.
void carry_counts(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  if (!s) return;
  carry_work_counts(m);
  s->nPrimalStatus = KX_STATUS_UNKNOWN;
  s->nModelStatus = KX_STATUS_UNKNOWN;
}

// An optimal end whose point misses the model's own rows or bounds, each measured
// against the size of its terms.
bool misses_rows(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  if (!s || !s->padX) return false;
  if (s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL && s->nPrimalStatus != KX_STATUS_OPTIMAL)
    return false;
  return opt_point_relative_miss(m, s->padX) > std::fmax(m->pLpOptions->dFeasTol, kOptPointMissTol);
}

// Relative miss of a row (against 1 + the size of its terms) that the rounding of the
// basic values leaves on badly scaled data: optima of rows with terms of 1e10 and more
// miss by up to 2e-10 and are exact in their objective.
constexpr double kRoundingMissShare = 1e-9;

// The point of the last run misses a row or a bound by more than that rounding.
bool misses_beyond_rounding(KXmodel m) {
  const LpNlpSolution *s = m->pSolution;
  return s && s->padX && opt_point_relative_miss(m, s->padX) > kRoundingMissShare;
}

void set_int(KXmodel m, int id, int value) { (void)KXsetModelIntParameter(m, id, value); }

// Gaining steps taken from one optimum at most: each gains more than the share of the
// objective, and one that only chases rounding does not come back with that gain.
constexpr int kMaxGainSteps = 8;

// From an optimum of data without far bounds that one more step still improves, the
// step of the largest gain is taken on the kept basis and the primal method
// re-optimises from the basis it gives, while such a step is left.  A step through an
// entry below the pivot tolerance is one that no ratio test of the methods takes, so
// a fresh run only comes back to the same basis.  The first step may start from a
// cutoff met at a feasible basis; the primal method that follows has no cutoff.
// Returns the last run's result.
int take_gaining_steps(KXmodel m, int r) {
  for (int k = 0; k < kMaxGainSteps; ++k) {
    SimplexWork *w = m->pSimplexWork;
    const LpNlpSolution *s = m->pSolution;
    if (r != 0 || !w || !s) return r;
    if (s->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL &&
        !(k == 0 && s->nPrimalStatus == KX_STATUS_CUTOFF))
      return r;
    SpxGainStep step;
    const double gain = spx_improving_step_gain(w, nullptr, &step);
    if (step.j < 0 || !(gain > gain_allowed(m, s->dPobj))) return r;
    if (!spx_take_gain_step(w, step)) return r;
    carry_work_counts(m);
    r = opt_spx_run(m, KX_METHOD_PRIMAL_SIMPLEX);
  }
  return r;
}

int passes(KXmodel m, int r) {
  char text[SPX_CHECK_TEXT_LEN];
  int a = check(m, r, text);
  if (a == SPX_ACT_IMPROVING_STEP && !opt_lp_far_data(m)) {
    r = take_gaining_steps(m, r);
    a = check(m, r, text);
  }
  // From an optimum whose tolerated shortfall costs objective, the dual steps; a step
  // whose run comes back no higher refutes the cost and the optimum stands.
  SpxKeptOptimum kept;
  auto take_dual_steps = [&] {
    bool refuted = false;
    r = opt_lp_take_dual_steps(m, r, &refuted, &kept);
    a = check(m, r, text);
    if (refuted && a == SPX_ACT_COSTLY_SHORTFALL) a = SPX_ACT_NONE;
  };
  if (a == SPX_ACT_COSTLY_SHORTFALL) take_dual_steps();
  int k = 0;
  while (a != SPX_ACT_NONE && k < 4) {
    log_warning(m, text);
    carry_counts(m);
    set_int(m, KX_IPARAM_LP_SCALE, 1);
    set_int(m, KX_IPARAM_SOLVER_RESTART, 0);

    int scale, restart, method;
    if (a == SPX_ACT_SINGULAR_START || a == SPX_ACT_UNSTABLE_UNSCALED) {
      scale = 1, restart = 1, method = KX_METHOD_DUAL_SIMPLEX;
      if (a == SPX_ACT_UNSTABLE_UNSCALED) k = 4;
    } else if (k == 0) {
      scale = 0, restart = 0;
      method = a == SPX_ACT_CUTOFF_NOT_DUAL ? KX_METHOD_DUAL_SIMPLEX : KX_METHOD_PRIMAL_SIMPLEX;
    } else if (k == 1) {
      scale = 1, restart = 0, method = KX_METHOD_DUAL_SIMPLEX;
    } else if (k == 2) {
      scale = 1, restart = 1, method = KX_METHOD_PRIMAL_SIMPLEX;
    } else {
      scale = 0, restart = 1, method = KX_METHOD_DUAL_SIMPLEX;
    }

    double cutoff = 0.0;
    const bool keepCutoff = a == SPX_ACT_CUTOFF_NOT_DUAL && k == 0;
    if (keepCutoff) (void)KXgetModelDouParameter(m, KX_DPARAM_SOLVER_CUTOFFVAL, &cutoff);
    KXfreeSolverMemory(m);
    if (keepCutoff) (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_CUTOFFVAL, cutoff);
    set_int(m, KX_IPARAM_LP_SCALE, scale);
    set_int(m, KX_IPARAM_SOLVER_RESTART, restart);

    (void)opt_prepare_start(m, 0);
    m->pLpOptions->nRestart = 0;

    r = opt_spx_run(m, method);
    opt_lp_watch_optimum(m, r, &kept);
    bool released = false;
    if (r != 0) {
      if (m->pLpOptions->nSpxNoResult || !agrees(m)) {
        if (m->pSimplexWork) {
          // The run's iterations are kept before its work goes: the next pass starts
          // its running total from the record's sum.
          carry_work_counts(m);
          spx_free_work(m->pSimplexWork);
          m->pSimplexWork = nullptr;
          released = true;
        }
        m->pLpOptions->nSpxNoResult = 0;
      }
      if (r == KXERR_NOT_ENOUGH_MEMORY) return r;
    }
    a = check(m, r, text);
    // A pass's optimum that one more step still improves takes those steps as the first
    // run's does: the next pass of the ladder starts from elsewhere and may come back to
    // the same end (an unscaled re-solve stopped 1040 short of the optimum of a row of
    // 3.2e12 through a free column, and the passes ran out on it).
    if (a == SPX_ACT_IMPROVING_STEP && !opt_lp_far_data(m)) {
      r = take_gaining_steps(m, r);
      opt_lp_watch_optimum(m, r, &kept);
      a = check(m, r, text);
    }
    if (a == SPX_ACT_COSTLY_SHORTFALL) take_dual_steps();
    // A failed run whose simplex work was released leaves the check no figures to read,
    // but its numerical instability still calls for the next remedy, so that the
    // remaining passes run instead of ending with the failure.
    if (a == SPX_ACT_NONE && released && r == KXERR_NUMERICAL_INSTABILITY)
      a = instability_action(m, text);
    ++k;
  }
  const bool falseRay = m->pSolution && ray_verdict(m->pSolution->nPrimalStatus);
  // An optimum whose descaled point still misses a row by more than ten times the
  // feasibility tolerance after the last pass, beyond the rounding of the row's terms,
  // is no answer either: the scaled dual ended "optimal" at -196.58 with an equality row
  // missed by 2.6e-5, where the optimum is -154.37.
  const bool farMiss = a == SPX_ACT_NOT_PRIMAL_FEAS && misses_beyond_rounding(m);
  if (a != SPX_ACT_NONE && r == 0 &&
      (misses_rows(m) || farMiss || falseRay || a == SPX_ACT_IMPROVING_STEP ||
       a == SPX_ACT_COSTLY_SHORTFALL)) {
    // The passes are spent and the last run's optimum still fails its check, with a
    // point that misses the model's rows or bounds by more than their rounding (a basic
    // value of 2.6e7 on a column bounded by 86), or the last run still finds a ray
    // among bounded columns: that is no answer, and it is not reported as one.
    LpNlpSolution *s = m->pSolution;
    s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
    r = KXERR_NUMERICAL_INSTABILITY;
  }
  // Passes spent in numerical trouble return the kept optimum that no run disproved.
  if (r == KXERR_NUMERICAL_INSTABILITY) r = opt_lp_restore_optimum(m, r, kept);
  return r;
}

}  // namespace

// A right-hand side or a finite bound at or beyond the truncation bound (1e15 by
// default): only there is a step long enough that a reduced cost below the tolerance
// still moves the objective by a visible share of the plain allowance; elsewhere node
// solves are judged against the larger share of kNodeGainShare.
int opt_lp_far_data(KXmodel m) {
  if (!m || !m->pLpOptions) return 0;
  const double far = m->pLpOptions->dBoundInf;
  const auto is_far = [far](double v) { return std::fabs(v) >= far && std::fabs(v) < 1e30; };
  for (int i = 0; m->padB && i < m->nCons; ++i)
    if (is_far(m->padB[i])) return 1;
  for (int j = 0; m->padL && m->padU && j < m->nVars; ++j)
    if (is_far(m->padL[j]) || is_far(m->padU[j])) return 1;
  return 0;
}

int opt_check_lp_result(KXmodel model, int r, char *text) {
  char scratch[SPX_CHECK_TEXT_LEN];
  if (!model || !model->pLpOptions) {
    if (text) text[0] = '\0';
    return SPX_ACT_NONE;
  }
  return check(model, r, text ? text : scratch);
}

int opt_basis_agrees(KXmodel model) {
  if (!model) return 0;
  return agrees(model);
}

int opt_spx_recovery_passes(KXmodel model, int r) {
  if (!model || !model->pLpOptions) return r;
  return passes(model, r);
}

double opt_lp_gain_allowed(KXmodel model, double obj) { return gain_allowed(model, obj); }

void opt_lp_carry_work_counts(KXmodel model) { carry_work_counts(model); }
