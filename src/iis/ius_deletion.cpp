// The column deletion filter of the IUS finder, its sub-solve and its trace table.
//
// Each column in turn is fixed at zero and the model solved again: when the model is
// then no longer unbounded (bounded, or infeasible without the column) the column
// belongs to the IUS and gets its bounds back;
// when it stays unbounded the column stays fixed for the rest of the search.  When the
// search ends, whatever ended it, every column has its bounds back.
#include <cmath>
#include <new>
#include <vector>

#include "iis/iis_solve_params.h"
#include "iis/ius_find.h"
#include "model/solution.h"
#include "runtime/timestamp.h"

namespace {

constexpr double kTraceInterval = 0.85;
constexpr int kHeaderEvery = 25;

// The bounds of every column at the start, put back by the destructor.
class BoundsGuard {
 public:
  explicit BoundsGuard(KXmodel model) : model_(model) {}
  ~BoundsGuard() { (void)put_back(); }
  BoundsGuard(const BoundsGuard &) = delete;
  BoundsGuard &operator=(const BoundsGuard &) = delete;

  int save(int n) {
    lower_.assign(static_cast<size_t>(n) + 1, 0.0);
    upper_.assign(static_cast<size_t>(n) + 1, 0.0);
    index_.resize(static_cast<size_t>(n) + 1);
    for (int j = 0; j < n; ++j) index_[j] = j;
    n_ = n;
    const int rc = KXgetLPData(model_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, lower_.data(), upper_.data());
    saved_ = rc == 0;
    return rc;
  }
  int put_back() {
    if (!saved_ || n_ <= 0) return 0;
    saved_ = false;
    const int a = KXmodifyLowerBounds(model_, n_, index_.data(), lower_.data());
    const int b = KXmodifyUpperBounds(model_, n_, index_.data(), upper_.data());
    return a || b ? KXERR_INTERNAL_ERROR : 0;
  }
  int restore_column(int j) {
    if (KXmodifyLowerBounds(model_, 1, &j, &lower_[j]) || KXmodifyUpperBounds(model_, 1, &j, &upper_[j]))
      return KXERR_INTERNAL_ERROR;
    return 0;
  }
  // Fixing column j at zero restricts it only when 0 lies within its bounds.
  bool zero_inside(int j) const { return lower_[j] <= 0.0 && upper_[j] >= 0.0; }

 private:
  KXmodel model_;
  std::vector<double> lower_, upper_;
  std::vector<int> index_;
  int n_ = 0;
  bool saved_ = false;
};

struct Candidate {
  int col;
  int nnz;
  int state;  // -1 untested, 1 kept, 0 eliminated
};

// The statuses after which the column belongs to the set.  Bounded without the column:
// it is needed.  Infeasible without it (or possibly so): the column cannot be fixed, or
// every later solve would be infeasible too and the set would come out empty; it stays
// in the model and in the set.  Only a column without which the model is still
// unbounded is fixed.
bool keeps_column(int status) {
  switch (status) {
    case KX_STATUS_OPTIMAL:
    case KX_STATUS_BASIC_OPTIMAL:
    case KX_STATUS_FEASIBLE:
    case KX_STATUS_LOCAL_OPTIMAL:
    case KX_STATUS_INFEASIBLE:
    case KX_STATUS_LOCAL_INFEASIBLE:
    case KX_STATUS_INFORUNB:
      return true;
    default:
      return false;
  }
}

int filter(KXmodel model, IisWork *w, int *n_suf_cols, int *n_ius_cols, int *cols) {
  const int n = w->n_cols;
  *n_suf_cols = *n_ius_cols = 0;
  std::vector<Candidate> cand(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    int nnz = 0;
    (void)KXgetLPVariableDataj(model, j, nullptr, nullptr, nullptr, nullptr, &nnz, nullptr, nullptr);
    cand[j] = Candidate{j, nnz, -1};
  }
  BoundsGuard bounds(model);
  if (bounds.save(n)) return KXERR_INTERNAL_ERROR;
  int code = 0;
  bool relaxed = false;
  for (int j = 0; j < n; ++j) {
    ius_trace_line(model, w, -1, n_ius_cols, n_suf_cols, n - j, "", 0);
    int col = j;
    const double zero = 0.0;
    if (KXmodifyLowerBounds(model, 1, &col, &zero) || KXmodifyUpperBounds(model, 1, &col, &zero))
      return KXERR_INTERNAL_ERROR;
    code = ius_solve_subproblem(model, w);
    if (keeps_column(w->last_status)) {
      cols[*n_ius_cols] = j;
      ++*n_ius_cols;
      cand[j].state = 1;
      if (bounds.restore_column(j)) return KXERR_INTERNAL_ERROR;
    } else if (w->last_status == KX_STATUS_UNBOUNDED) {
      cand[j].state = 0;
      relaxed = relaxed || !bounds.zero_inside(j);
    } else {
      // No verdict: what was found stays, and the search reports its failure.
      return code ? code : KXERR_INTERNAL_ERROR;
    }
  }
  // Fixing a column at zero outside its bounds widens the model, so a column kept
  // before such a column was fixed may no longer be needed.  Test the kept columns
  // again against the final fixings until none can go: then fixing any one of them
  // leaves the model no longer unbounded.
  for (bool again = relaxed; again;) {
    again = false;
    for (int k = 0; k < *n_ius_cols;) {
      int col = cols[k];
      const double zero = 0.0;
      if (KXmodifyLowerBounds(model, 1, &col, &zero) || KXmodifyUpperBounds(model, 1, &col, &zero))
        return KXERR_INTERNAL_ERROR;
      code = ius_solve_subproblem(model, w);
      if (w->last_status == KX_STATUS_UNBOUNDED) {
        cand[col].state = 0;
        for (int q = k + 1; q < *n_ius_cols; ++q) cols[q - 1] = cols[q];
        --*n_ius_cols;
        again = true;
        continue;
      }
      if (bounds.restore_column(col)) return KXERR_INTERNAL_ERROR;
      if (!keeps_column(w->last_status)) return code ? code : KXERR_INTERNAL_ERROR;
      ++k;
    }
  }
  ius_trace_line(model, w, -1, n_ius_cols, n_suf_cols, 0, "", 1);
  const int back = bounds.put_back();
  return back ? back : code;
}

}  // namespace

int ius_deletion_filter(KXmodel model, IisWork *w, int *n_suf_cols, int *n_ius_cols, int *cols) {
  if (!model || !w || !n_suf_cols || !n_ius_cols || !cols) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return filter(model, w, n_suf_cols, n_ius_cols, cols);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int ius_solve_subproblem(KXmodel model, IisWork *w) {
  IusResult *r = model->pIusResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  int method = w->reopt_method;
  if (w->first_solve) {
    method = w->top_method;
    w->first_solve = 0;
  }
  IisSavedParamInt mipPre, cutoff;
  mipPre.save(model, KX_IPARAM_MIP_PRELEVEL);
  cutoff.save(model, KX_IPARAM_SOLVER_USECUTOFFVAL);
  IisKindLimits limits;
  limits.save(model, w);
  IisKindTolerances tols;
  tols.save(model, w);
  int status = 0;
  int code = KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 0);
  if (!code)
    code = iis_apply_budget(model, w, r->dSimIter + r->dBarIter, r->dNlpIter, r->tsStart, limits);
  if (!code) {
    if (w->has_integers) {
      const bool ownLimit = iis_mip_runs_unbounded(model, w, limits);
      if (ownLimit) (void)KXsetModelDouParameter(model, KX_DPARAM_MIP_ITRLIM, kOwnMipIterLimit);
      code = KXsolveMIP(model, &status);
      iis_add_iterations(r, model->pMipSolution);
      ++r->nMipCount;
      // A stop at the sub-solve's own limit, not the host's, is no failure of the run:
      // the status it leaves decides, and an undecided one ends the filter.
      if (ownLimit && code == KXERR_ITERATION_LIMIT_REACHED) code = 0;
    } else {
      if (LpNlpSolution *s = model->pSolution) s->dSimIterSum = s->dBarIterSum = s->dNlpIterSum = 0.0;
      code = KXoptimize(model, method, &status);
      iis_add_iterations(r, model->pSolution);
      if (w->has_nonlinear)
        ++r->nNlpCount;
      else
        ++r->nLpCount;
    }
  }
  const int limitRc = limits.restore(model);
  if (limitRc) code = limitRc;
  (void)mipPre.restore(model);
  (void)cutoff.restore(model);
  tols.restore(model);
  ++w->n_solves;
  w->last_status = status;
  return code;
}

void ius_trace_line(KXmodel model, IisWork *w, int, const int *n_ius_cols, const int *n_suf_cols,
                    int to_test, const char *tag, int force) {
  IusResult *r = model->pIusResult;
  if (!r) return;
  r->tsElapsed = tim_diff(tim_now(), r->tsStart);
  if (w->print_level < 1 || !model->pfLogRelay) return;
  const double now = tim_clock_seconds();
  if (!force && now - w->trace_clock < kTraceInterval) return;
  w->trace_clock = now;
  const char *solves = w->has_integers ? "#MIPs" : "#LPs";
  const int level = w->print_level;
  if (w->trace_rows % kHeaderEvery == 0) {
    if (level == 1)
      iis_log(model, "\n\n%8s %6s %6s %6s %6s\n", "ITER", solves, "IIS_C", "SUFF_C", "ACTV_C");
    else if (level == 2)
      iis_log(model, "\n\n%8s %6s %6s %12s %6s %6s %6s %4s\n", "ITER", "TIME", solves, "INFEAS",
              "IUS_C", "SUFF_C", "ACTV_C", "STAT");
    else
      iis_log(model, "\n\n%-18s %8s %6s %6s %6s %6s %6s\n", "KEEP/DELE(COL)", "ITER", "TIME",
              solves, "IUS_C", "SUFF_C", "ACTV_C");
    w->trace_rows = 0;
  }
  ++w->trace_rows;
  const double iters = r->dSimIter + r->dBarIter;
  const int ius = n_ius_cols ? *n_ius_cols : 0, suf = n_suf_cols ? *n_suf_cols : 0;
  const int secs = tim_seconds(r->tsElapsed);
  const char *t = tag ? tag : "";
  if (level == 1) {
    iis_log(model, "\n%8g %6d %6d %6d %6d", iters, w->n_solves, ius, suf, to_test);
  } else if (level == 2) {
    double infeas = 0.0;
    (void)KXgetInfo(model, w->has_integers ? KX_DINFO_MIP_PFEAS : KX_DINFO_DINFEAS, &infeas);
    iis_log(model, "\n%8g %6d %6d %12.3e %6d %6d %6d %4s", iters, secs, w->n_solves, infeas, ius,
            suf, to_test, t);
  } else {
    iis_log(model, "\n%18s %8g %6d %6d %6d %6d %6d", t, iters, secs, w->n_solves, ius, suf,
            to_test);
  }
}
