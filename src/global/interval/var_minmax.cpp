// Bound tightening by optimisation over the linear relaxation of a box: each candidate
// column is maximised and minimised over the relaxation, and the box's bounds move to
// the optima.  Integer columns come first, then continuous ones, each group with all
// maximisations before all minimisations.  Between solves only one objective
// coefficient, the cut-off and at most one bound of the relaxation change, and every
// solution retires the bound problems it already answers.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "global/box_pool.h"
#include "global/gop.h"
#include "global/interval/prop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/callback.h"

namespace {

// Pointers into the caller's running sums, so work is added in place and survives an early error
// return. var_minmax fills this struct by position, so the field order must match the initialiser
// there.
struct Counters {
  double *lp, *nlp, *mip, *sim, *ipm, *nlpIt, *branch;
  int *luOk, *luStable, *luTotal;
};

// The relaxation's parameters that the routine changes and gives back on every exit.
class SavedParams {
 public:
  // Must be built before the first parameter change, since whatever it reads here is what the
  // destructor writes back. A failed read is ignored and leaves the member's default to be
  // written.
  explicit SavedParams(KXmodel C) : C_(C) {
    (void)KXgetModelIntParameter(C, KX_IPARAM_LP_SCALE, &scale_);
    (void)KXgetModelIntParameter(C, KX_IPARAM_SOLVER_RESTART, &restart_);
    (void)KXgetModelDouParameter(C, KX_DPARAM_SOLVER_FEASTOL, &feastol_);
    (void)KXgetModelIntParameter(C, KX_IPARAM_LP_ITRLMT, &itrlim_);
    (void)KXgetModelIntParameter(C, KX_IPARAM_SOLVER_TIMLMT, &timlim_);
  }
  ~SavedParams() {
    (void)KXsetModelIntParameter(C_, KX_IPARAM_LP_SCALE, scale_);
    (void)KXsetModelIntParameter(C_, KX_IPARAM_SOLVER_RESTART, restart_);
    (void)KXsetModelDouParameter(C_, KX_DPARAM_SOLVER_FEASTOL, feastol_);
    (void)KXsetModelIntParameter(C_, KX_IPARAM_LP_ITRLMT, itrlim_);
    (void)KXsetModelIntParameter(C_, KX_IPARAM_SOLVER_TIMLMT, timlim_);
  }
  SavedParams(const SavedParams &) = delete;
  SavedParams &operator=(const SavedParams &) = delete;
  int scale() const { return scale_; }
  int restart() const { return restart_; }

 private:
  KXmodel C_;
  int scale_ = 0, restart_ = 0, itrlim_ = -1, timlim_ = -1;
  double feastol_ = 1e-6;
};

// Clears the status of the previous solve. solve_bound reads the status afterwards even when the
// solver returned a tolerated error, and a stale value could pass for an answer to the new bound
// problem.
void mark_unknown(KXmodel C) {
  if (C->pSolution) C->pSolution->nModelStatus = KX_STATUS_UNKNOWN;
  if (C->pMipSolution) C->pMipSolution->nMipStatus = KX_STATUS_UNKNOWN;
}

// Adds the last solve's work to the caller's sums, then assigns those sums to the main model's
// record. Assigning instead of adding matters, because the sums already contain all earlier
// solves. Without a solution record nothing is touched.
void add_counts(KXmodel C, KXmodel mainModel, bool mip, const Counters &k) {
  if (mip && C->pMipSolution) {
    const MipSolution *s = C->pMipSolution;
    *k.sim += s->dSimIter;
    *k.ipm += s->dBarIter;
    *k.nlpIt += s->dNlpIter;
    *k.branch += s->nBranchCount;
    *k.luOk += s->anRefactor[0];
    *k.luStable += s->anRefactor[1];
    *k.luTotal += s->anRefactor[2];
  } else if (!mip && C->pSolution) {
    const LpNlpSolution *s = C->pSolution;
    *k.sim += s->dSimIter;
    *k.ipm += s->dBarIter;
    *k.nlpIt += s->dNlpIter;
    *k.luOk += s->anSpxCount[0];
    *k.luStable += s->anSpxCount[1];
    *k.luTotal += s->anSpxCount[2];
  } else {
    return;
  }
  if (GopSolution *g = mainModel->pGopSolution) {
    g->dSimIter = *k.sim;
    g->dBarIter = *k.ipm;
    g->dNlpIter = *k.nlpIt;
    if (mip) g->dMipBranch = *k.branch;
    g->anRefactor[0] = *k.luOk;
    g->anRefactor[1] = *k.luStable;
    g->anRefactor[2] = *k.luTotal;
  }
}

// State of one call, shared by all the helpers. The box, the relaxation C and C's instruction list
// each hold the column bounds; minmax updates all three together, and solve_bound and new_bound
// rely on their agreement.
struct Run {
  KXmodel C = nullptr, mainModel = nullptr;
  GopBox *box = nullptr;
  int n = 0;
  const int *nlflags = nullptr;
  const char *types = nullptr;
  int relbrndmd = 0;
  double iteration = 0;
  Counters k{};
  TimeStamp start{}, wallStart{};
  double clockStart = 0;
  int inBox = 0;
  const double *xinc = nullptr;
  int linearIntsOnce = 0;
  FILE *fp = nullptr;
  double opttol = 1e-6, flttol = 1e-10, boxtol = 1e-6, budget = 10000;
  int method = 2;
  bool mip = false;
  // One flag per column and side, where 1 means that a known point of the relaxation already
  // attains the bound, so solving for it could gain no more than opttol. Flags are set but not
  // cleared during the passes; a skipped solve merely leaves a valid bound where it was.
  std::vector<char> upAtt, loAtt;
  std::vector<int> idx;
  std::vector<double> val;
  int reached = 0;
};

// Decides whether a bound problem is worth a solve. Pass 0 takes the non-'C' columns and pass 1
// the 'C' ones; without a type array every column counts as 'C'.
bool candidate(const Run &r, int i, int pass, bool upper) {
  if (upper ? r.upAtt[i] : r.loAtt[i]) return false;
  const char t = r.types ? r.types[i] : 'C';
  if ((pass == 0) != (t != 'C')) return false;
  // Columns without a nonlinear flag are tightened only if they are integer, and with
  // linearIntsOnce set only before iteration 2. Without nlflags every column falls under this
  // rule.
  if (!r.nlflags || !r.nlflags[i]) {
    if (t == 'C') return false;
    if (r.iteration >= 2 && r.linearIntsOnce) return false;
  }
  const double l = r.box->lower[i], u = r.box->upper[i];
  if (std::fabs(gop_reldiff(2, u, l, r.flttol)) < r.boxtol) return false;
  // new_bound does not let a bound pass the incumbent, so a bound that the incumbent already sits
  // on has no room to move and its solve would be wasted.
  if (r.inBox && r.xinc) {
    const double d = upper ? gop_reldiff(2, u, r.xinc[i], r.flttol) : gop_reldiff(2, r.xinc[i], l, r.flttol);
    if (d == 0.0) return false;
  }
  return true;
}

// Solves one bound problem of column i: 0 with *ok and *value set, or an error code
// that ends the routine.
int solve_bound(Run &r, const SavedParams &saved, int i, bool upper, bool *ok, double *value) {
  KXmodel C = r.C;
  *ok = false;
  (void)KXsetModelIntParameter(C, KX_IPARAM_LP_SCALE, saved.scale());
  (void)KXsetModelIntParameter(C, KX_IPARAM_SOLVER_RESTART, saved.restart());
  if (r.mip) {
    if (const int rc = KXsetModelDouParameter(C, KX_DPARAM_MIP_TIMLIM, 100.0)) return rc;
  } else {
    (void)KXsetModelDouParameter(C, KX_DPARAM_LP_ITRLMT, r.budget);
    (void)KXsetModelIntParameter(C, KX_IPARAM_SOLVER_TIMLMT, 10);
  }
  KXfreeSolverMemory(C);
  mark_unknown(C);
  KXmodel root = r.mainModel->pTopParent ? r.mainModel->pTopParent : r.mainModel;
  if (env_callback_dispatch(root, r.start, -1.0, KX_LOC_GOP, 0) < 0) return KXERR_USER_INTERRUPT;
  // The objective sense is minimisation throughout, so an upper bound is found by minimising -x_i.
  // The value reported back is x[i] itself, not the objective, so no sign has to be undone.
  const double coef = upper ? -1.0 : 1.0;
  if (const int rc = KXmodifyObjective(C, 1, &i, &coef)) return rc;
  // The worst objective the column's own bounds allow. For a column in [2, 5], maximising
  // minimises -x with cut-off -2, and minimising x uses cut-off 5. An infinite bound gives no
  // cut-off to set.
  const double cut = upper ? -C->padL[i] : C->padU[i];
  if (std::fabs(cut) < 1e30)
    if (const int rc = KXsetModelDouParameter(C, r.mip ? KX_DPARAM_MIP_CUTOFFOBJ : KX_DPARAM_SOLVER_CUTOFFVAL, cut))
      return rc;
  const double *x = nullptr;
  if (r.mip) {
    *r.k.mip += 1;
    int rc = gopsub_kxsolvemip(C, nullptr, r.mainModel);
    // Counted before the error test, so the work of a failed solve still reaches the sums.
    add_counts(C, r.mainModel, true, r.k);
    if (rc && !lin_is_tolerated_error(rc)) return rc;
    int status = KX_STATUS_UNKNOWN;
    if ((rc = KXgetInfo(C, KX_IINFO_MIP_STATUS, &status))) return rc;
    // From here on, a return of 0 with *ok still false means no usable answer: minmax keeps the
    // bound and goes on to the next column, whereas a nonzero code ends the whole routine.
    if (status != 1 && status != 8) return 0;
    if (!gop_check_point_feasible(C, 1, nullptr, nullptr)) return 0;
    if ((r.relbrndmd & 4) && gop_check_int_point(C, 1) != 1) return 0;
    x = C->pMipSolution ? C->pMipSolution->padX : nullptr;
  } else {
    // At most two solves. Residuals above 100 on the first one discard the solution and solver
    // memory and solve again from scratch; the second is accepted up to 1000. A residual of 500
    // both times therefore passes this test, while 2000 on the second gives the bound up.
    for (int attempt = 0;; ++attempt) {
      *r.k.lp += 1;
      const int rc = gopsub_kxoptimize(C, r.method, nullptr, r.mainModel);
      add_counts(C, r.mainModel, false, r.k);
      if (rc && !lin_is_tolerated_error(rc)) return rc;
      const LpNlpSolution *s = C->pSolution;
      const int status = s ? s->nModelStatus : KX_STATUS_UNKNOWN;
      if (status != 1 && status != 2 && status != 8) return 0;
      if (attempt == 0 && (s->dPinfeas > 100 || s->dDinfeas > 100)) {
        gop_trace(r.fp, upper ? "\n fff-0 niter=%d i=%d pfeas=%20.18f dfeas=%20.18f\n"
                              : "\n fff-1 niter=%d i=%d pfeas=%20.18f dfeas=%20.18f\n",
                  static_cast<int>(r.iteration), i, s->dPinfeas, s->dDinfeas);
        KXfreeSolutionMemory(C);
        KXfreeSolverMemory(C);
        continue;
      }
      if (attempt > 0 && (s->dPinfeas > 1000 || s->dDinfeas > 1000)) {
        KXfreeSolutionMemory(C);
        KXfreeSolverMemory(C);
        return 0;
      }
      break;
    }
    if (!gop_check_point_feasible(C, 0, nullptr, nullptr)) return 0;
    if ((r.relbrndmd & 4) && gop_check_int_point(C, 0) != 1) return 0;
    x = C->pSolution ? C->pSolution->padX : nullptr;
  }
  if (!x) return 0;
  *ok = true;
  *value = x[i];
  // The solution answers the bound problems whose bounds it attains already.
  if (!r.mip) {
    // With opttol 1e-6 and an upper bound of 5, a value of 4.9999995 retires that maximisation. A
    // maximisation can retire problems of both sides, a minimisation those of lower bounds.
    for (int q = 0; q < r.n; ++q) {
      if (upper && !r.upAtt[q] && x[q] >= r.box->upper[q] - r.opttol) r.upAtt[q] = 1;
      if (!r.loAtt[q] && r.box->lower[q] + r.opttol >= x[q]) r.loAtt[q] = 1;
    }
  }
  return 0;
}

// The bound that the optimum v gives, or false when the bound stays.
bool new_bound(const Run &r, int i, bool upper, double v, double *out) {
  const char t = r.types ? r.types[i] : 'C';
  const double bl = r.box->lower[i], bu = r.box->upper[i];
  // Integer columns pass the optimum through the rounding helper together with the opposite bound,
  // and only the end on the moving side is used.
  if (t != 'C') {
    double lo = 0.0, hi = 0.0;
    if (upper) {
      (void)gop_round_int_range(bl, v, &lo, &hi, t);
      v = hi;
    } else {
      (void)gop_round_int_range(v, bu, &lo, &hi, t);
      v = lo;
    }
  }
  // Comes after the rounding, so that the rounded value cannot cut off the incumbent when it lies
  // in this box.
  if (r.inBox && r.xinc) v = upper ? std::max(v, r.xinc[i]) : std::min(v, r.xinc[i]);
  const NlpVarData *rec = r.C->pInstructList ? r.C->pInstructList->pVars : nullptr;
  const double rl = rec && i < rec->nCount ? rec->padLower[i] : bl;
  const double ru = rec && i < rec->nCount ? rec->padUpper[i] : bu;
  if (upper) {
    // An optimum at or beyond the opposite bound must not make the bounds cross, so the column is
    // fixed there instead. With bounds [0, 10], a maximum of -1e-9 gives upper bound 0, a maximum
    // of 4 gives 4, and 10 or more changes nothing.
    if (v < rl || (v == rl && t == 'C')) v = bl;
    else if (v >= ru) return false;
  } else {
    if (v > ru || (v == ru && t == 'C')) v = bu;
    else if (v <= rl) return false;
  }
  *out = v;
  return v != (upper ? bu : bl);
}

int minmax(Run &r, const SavedParams &saved) {
  KXmodel C = r.C;
  for (int pass = 0; pass < 2; ++pass) {
    for (int side = 0; side < 2; ++side) {
      const bool upper = side == 0;
      for (int i = 0; i < r.n; ++i) {
        r.reached = i;
        if (!candidate(r, i, pass, upper)) continue;
        bool ok = false;
        double v = 0.0, nb = 0.0;
        if (const int rc = solve_bound(r, saved, i, upper, &ok, &v)) return rc;
        const bool changed = ok && new_bound(r, i, upper, v, &nb);
        // The new bound goes to the relaxation first, since that call can fail; the instruction
        // list and the box follow only once it has succeeded. Later solves then work on the
        // tightened relaxation.
        if (changed) {
          if (const int rc = upper ? KXmodifyUpperBounds(C, 1, &i, &nb) : KXmodifyLowerBounds(C, 1, &i, &nb))
            return rc;
          NlpVarData *rec = C->pInstructList ? C->pInstructList->pVars : nullptr;
          if (rec && i < rec->nCount) (upper ? rec->padUpper : rec->padLower)[i] = nb;
          (upper ? r.box->upper : r.box->lower)[i] = nb;
        }
        const double timeLimit = r.mainModel->pdTimeLimit ? *r.mainModel->pdTimeLimit : -1.0;
        if (const int rc = gop_poll_callback(r.mainModel, r.wallStart, timeLimit)) return rc;
        const int simIt = C->pSolution ? static_cast<int>(C->pSolution->dSimIter) : -1;
        const double secs = tim_clock_seconds() - r.clockStart;
        if (changed)
          gop_trace(r.fp, upper ? "vmm%d vndx=%d time=%8.2f sim_iter=%d lbn=%20.15f ubn=%20.15f (*u)\n"
                                : "vmm%d vndx=%d time=%8.2f sim_iter=%d lbn=%20.15f ubn=%20.15f (*l)\n",
                    upper ? 847 : 1389, i, secs, simIt, r.box->lower[i], r.box->upper[i]);
        else
          gop_trace(r.fp, "vmm%d vndx=%d time=%8.2f sim_iter=%d lbn=%20.15f ubn=%20.15f \n", upper ? 852 : 1399, i,
                    secs, simIt, r.box->lower[i], r.box->upper[i]);
        if (upper) (void)KXsetModelIntParameter(C, KX_IPARAM_LP_PRELEVEL, 0);
        // Restores the all-zero objective that the next bound problem assumes; a coefficient left
        // behind would mix two columns into one objective. The -1 tells run to stop without
        // reporting an error.
        const double zero = 0.0;
        if (const int rc = KXmodifyObjective(C, 1, &i, &zero)) {
          gop_trace(r.fp, "*** An error at the end of vmm errorcode=%d ***\n", rc);
          return -1;
        }
      }
    }
  }
  r.reached = r.n;
  return 0;
}

int run(Run &r, int kind) {
  KXmodel C = r.C;
  const int flags = gop_print_flags(r.mainModel);
  // Tracing needs bit 0x4000 set and bit 0x10000 clear: flags 0x4000 keep the file, 0x14000 drop
  // it.
  if (!((flags & 0x4000) && !(flags & 0x10000))) r.fp = nullptr;
  if (r.mainModel->pdTimeLimit && *r.mainModel->pdTimeLimit > -1)
    gop_trace(r.fp, "total time left = %f\n", *r.mainModel->pdTimeLimit);
  // Iteration limit per LP: ten times the larger of 1000 and the main model's dimensions, so 2500
  // columns and 300 rows give 25000. A smaller nonnegative limit already set on C wins.
  r.budget = 10.0 * std::max({1000, r.mainModel->nCons, r.mainModel->nVars});
  double own = -1.0;
  if (KXgetModelDouParameter(C, KX_DPARAM_LP_ITRLMT, &own) == 0 && own >= 0) r.budget = std::min(r.budget, own);
  // Bounds are taken from linear solves, so a model that still has nonlinear entries is left with
  // its box unchanged.
  if (C->nNLPnnz + C->nNLPobj > 0) return 0;
  double cmFeas = 1e-6;
  if (KXgetModelDouParameter(C, KX_DPARAM_SOLVER_FEASTOL, &cmFeas)) cmFeas = 1e-6;
  // For kind 0 an existing solution is kept only if it is feasible within C's own tolerance,
  // because its point later retires bound problems. Kind 1 drops it unconditionally.
  if (kind == 0) {
    int row = -1;
    double viol = 0.0;
    if (!C->pSolution || !gop_check_point_feasible(C, 0, &row, &viol) || viol > cmFeas) {
      gop_trace(r.fp, "\n vmm set restart due to less feas Cm sol: pfeas=%20.18f cm_feas=%20.18f\n",
                C->pSolution ? viol : -1.0, cmFeas);
      KXfreeSolutionMemory(C);
      KXfreeSolverMemory(C);
    }
  } else if (kind == 1) {
    KXfreeSolutionMemory(C);
    KXfreeSolverMemory(C);
  }
  // Built after the early returns and before the first change below, so its destructor covers each
  // later return as well as an exception from the vectors.
  const SavedParams saved(C);
  (void)KXsetModelDouParameter(C, KX_DPARAM_LP_ITRLMT, r.budget);
  (void)KXsetModelIntParameter(C, KX_IPARAM_SOLVER_TIMLMT, 10);
  if (const GopOptions *o = C->pGopOptions) {
    r.opttol = o->dOptTol;
    r.flttol = o->dFltTol;
    r.boxtol = o->dBoxTol;
    r.method = o->lp_solver_type;
  }
  // From 2000 rows or columns on, the shape can override the chosen method: 3000 rows by 2000
  // columns has ratio 1.5 and turns method 2 into 1, while 900 by 2400 has 0.375 and turns 1 into
  // 2. Ratios from 0.5 to 1.2 keep the choice.
  if (C->nVars >= 2000 || C->nCons >= 2000) {
    const double ratio = C->nVars > 0 ? static_cast<double>(C->nCons) / C->nVars : 0.0;
    if (ratio > 1.2 && r.method == 2) {
      r.method = 1;
      gop_trace(r.fp, "\nvar_minmax lp switch to psim: nvars=%d ncons=%d lp_solver_type=%d\n\n", C->nVars, C->nCons, 1);
    } else if (ratio < 0.5 && r.method == 1) {
      r.method = 2;
      gop_trace(r.fp, "\nvar_minmax lp switch to dsim: nvars=%d ncons=%d lp_solver_type=%d\n\n", C->nVars, C->nCons, 2);
    }
  }
  NlpVarData *rec = C->pInstructList ? C->pInstructList->pVars : nullptr;
  // Drops integrality from the relaxation so that the bound problems run as LPs. candidate and
  // new_bound go by the types the caller passed, not by those loaded into C here.
  if (kind == 1 && rec && rec->nIntCount > 0) {
    rec->nIntCount = 0;
    std::vector<char> t(C->pachVarTypes ? C->pachVarTypes : nullptr,
                        C->pachVarTypes ? C->pachVarTypes + C->nVars : nullptr);
    t.resize(static_cast<size_t>(C->nVars), 'C');
    for (int j = 0; j < std::min(rec->nCount, C->nVars); ++j) t[j] = 'C';
    for (int j = 0; j < rec->nCount; ++j) rec->pachType[j] = 'C';
    if (C->nVars > 0)
      if (const int rc = KXloadVarType(C, t.data())) return rc;
    kind = 0;
  }
  r.mip = kind == 1;
  r.idx.resize(static_cast<size_t>(std::max(C->nVars, 1)));
  r.val.assign(static_cast<size_t>(std::max(C->nVars, 1)), 0.0);
  for (int j = 0; j < C->nVars; ++j) r.idx[j] = j;
  // Clearing all costs and the constant makes each later objective exactly x_i or -x_i, which is
  // what the cut-offs in solve_bound are compared with.
  if (C->nVars > 0)
    if (const int rc = KXmodifyObjective(C, C->nVars, r.idx.data(), r.val.data())) return rc;
  if (const int rc = KXmodifyObjConstant(C, 0.0)) return rc;
  if (const int rc = KXsetModelIntParameter(C, KX_IPARAM_OBJSENSE, KX_MIN)) return rc;
  r.upAtt.assign(static_cast<size_t>(r.n), 0);
  r.loAtt.assign(static_cast<size_t>(r.n), 0);
  // A solution that survived the checks above answers some problems before any solve: for a column
  // in [0, 10] with value 0, the minimisation is skipped.
  if (C->pSolution && C->pSolution->padX && C->pSolution->nVarsCap >= r.n) {
    const double *x = C->pSolution->padX;
    for (int i = 0; i < r.n; ++i) {
      r.loAtt[i] = r.box->lower[i] + r.opttol >= x[i];
      r.upAtt[i] = x[i] >= r.box->upper[i] - r.opttol;
    }
  }
  int rc = minmax(r, saved);
  // A failed objective reset ends the routine quietly: the bounds tightened so far stand and the
  // caller sees 0. Other codes are passed on, also with the earlier tightenings kept.
  if (rc == -1) return 0;
  // The bounds may have moved past the box's stored point, so it is brought back inside after a
  // complete run.
  if (rc == 0) (void)gop_pull_point_into_box(r.box);
  gop_trace(r.fp, "end of var_minmax errorcode=%d var_ndx=%d CPUtime in vmm=%8.2f\n", rc, r.reached,
            tim_clock_seconds() - r.clockStart);
  return rc;
}

}  // namespace

int var_minmax(KXmodel C, KXmodel mainModel, GopBox *box, int *infeasible, int n, int, const int *nlflags,
               const char *types, int relbrndmd, double, const void *, int kind, double iteration,
               double *lpCount, double *nlpCount, double *mipCount, double *simIter, double *ipmIter,
               double *nlpIter, double *mipBranch, int *luOk, int *luStable, int *luTotal, TimeStamp start,
               int inBox, const double *incumbent, int, int, int linearIntsOnce, FILE *fp) {
  // Written once, before the null checks. An empty range found later shows up as a fixed column,
  // not through this flag.
  if (infeasible) *infeasible = 0;
  if (!C || !mainModel || !box || !lpCount || !nlpCount || !mipCount || !simIter || !ipmIter || !nlpIter ||
      !mipBranch || !luOk || !luStable || !luTotal)
    return KXERR_ILLEGAL_NULL_POINTER;
  Run r;
  r.C = C;
  r.mainModel = mainModel;
  r.box = box;
  // Clipped to the shortest of the three sizes, as the loops index the box and the relaxation
  // alike: 12, 10 and 11 give 10. A negative count becomes 0 and no column is visited.
  r.n = std::max(0, std::min({n, box->nvars, C->nVars}));
  r.nlflags = nlflags;
  r.types = types;
  r.relbrndmd = relbrndmd;
  r.iteration = iteration;
  r.k = Counters{lpCount, nlpCount, mipCount, simIter, ipmIter, nlpIter, mipBranch, luOk, luStable, luTotal};
  r.start = start;
  r.wallStart = tim_now();
  r.clockStart = tim_clock_seconds();
  r.inBox = inBox;
  r.xinc = incumbent;
  r.linearIntsOnce = linearIntsOnce;
  r.fp = fp;
  // The vectors sized in run can throw. The saved parameters have been put back by the time the
  // handler returns its code.
  try {
    return run(r, kind);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
