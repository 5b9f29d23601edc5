// Fixing a model at a point and re-solving what is left continuous: shared by the
// duals at the MIP solution and by the re-solve of a rounded point.
#pragma once

#include <vector>

#include "kavor.h"
#include "model/model.h"

// The bound edits refuse semicontinuous columns outside their own loader; fixing such
// a column at a point (and putting it back) is an edit of exactly that kind, so it runs
// while this scope holds the loader's flag.
class MipScBoundEdits {
 public:
  explicit MipScBoundEdits(KXmodel m) : m_(m), saved_(m->nSCLoading) { m->nSCLoading = 1; }
  ~MipScBoundEdits() { m_->nSCLoading = saved_; }
  MipScBoundEdits(const MipScBoundEdits &) = delete;
  MipScBoundEdits &operator=(const MipScBoundEdits &) = delete;

 private:
  KXmodel m_;
  int saved_;
};

// The model's own bounds and the new bounds of the integer columns fixed at a point.
struct IntFixing {
  std::vector<double> lb, ub;        // the model's bounds as read (n entries)
  std::vector<int> cols;             // columns whose bounds are changed
  std::vector<double> lower, upper;  // their new bounds (one per entry of cols)
};

// True when the model has no quadratic, cone or nonlinear terms.
bool mip_model_is_linear(KXmodel model);
// True when the model has sets or semicontinuous entries.
bool mip_model_has_sets(KXmodel model);
// The MIP feasibility tolerance of the model's option block (1e-7 without one).
double mip_feas_tol(KXmodel model);

// Reads the model's bounds into fix->lb and fix->ub: 0, 2001 or 2015.
int mip_read_bounds(KXmodel model, IntFixing *fix);
// Computes the fixing of the first nCols columns (those whose type is not 'C') at x:
// exact fixing for a linear model, a band around the truncated value otherwise;
// clamped into the model's bounds.
void mip_compute_int_fixing(KXmodel model, const double *x, int nCols, bool linear, double tolInt,
                            double eps, IntFixing *fix);
// Applies the new bounds (apply) or puts the read ones back (!apply): an error code.
int mip_apply_int_fixing(KXmodel model, const IntFixing &fix, bool apply);

// Fixes (restore 0) the structure of the sets and semicontinuous columns at x by
// bounds, counting the changes in *count; with restore 1 puts lb and ub back on every
// entry the fixing may touch.  Returns 0.
int mip_fix_sets_at_point(KXmodel model, const double *x, const double *lb, const double *ub,
                          int *count, int restore);

// The five solver parameters that the re-solves change, kept and put back.
class ResolveParams {
 public:
  explicit ResolveParams(KXmodel model);
  ~ResolveParams() { restore(); }
  ResolveParams(const ResolveParams &) = delete;
  ResolveParams &operator=(const ResolveParams &) = delete;
  void restore();
  double feasTol() const { return feasTol_; }
  double nlpFeasTol() const { return nlpFeasTol_; }
  int lpScale() const { return lpScale_; }

 private:
  KXmodel model_;
  bool kept_ = false;
  double feasTol_ = 1e-7, nlpFeasTol_ = 1e-6;
  int lpPreLevel_ = 0, lpScale_ = 0, nlpPreLevel_ = 0;
};

// Solves the continuous linear model by KX_IPARAM_MIP_TOPOPT with the retries for
// infeasible, unbounded or numerically troubled outcomes; *status gets the final
// model status.  The parameters it changes are kept in params by the caller.
void mip_resolve_linear(KXmodel model, const ResolveParams &params, int *status);
