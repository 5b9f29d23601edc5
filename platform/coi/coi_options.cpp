// The solver options of one run of the nonlinear-solver layer, from the layer's settings
// and the control vector.
#include <IpIpoptApplication.hpp>

#include "platform/coi/coi_options.h"
#include "platform/coi/coi_push.h"

void coi_set_options(Ipopt::IpoptApplication &app, const CoiModel &M, const CoiControl &c,
                     double inf) {
  const CoiSettings &s = M.settings();
  Ipopt::SmartPtr<Ipopt::OptionsList> o = app.Options();
  o->SetStringValue("sb", "yes");
  o->SetIntegerValue("print_level", 0);
  o->SetStringValue("linear_solver", "mumps");
  // MUMPS's extra workspace (percent of its estimate): the solver's default of 1000 maps
  // and frees several megabytes per run even for tiny models; a shortage is met by the
  // solver itself, which grows the workspace and factorises again.
  o->SetIntegerValue("mumps_mem_percent", 100);
  o->SetIntegerValue("max_iter", c.itlim);
  o->SetNumericValue("max_cpu_time", c.reslim);
  // The solver's tolerance bounds its scaled optimality error, in which the
  // complementarity of every bound and row takes part; at the reduced-gradient
  // tolerance itself the products left over summed to objective gaps of 5e-6 on
  // models with a few hundred bounds (QPCBLEND, QSC205).  A hundredth of it ends
  // nearly as close to the optimum as a reduced-gradient method at that tolerance.
  // With a limited-memory Hessian the iterations seldom get that far (they end at the
  // acceptable level, reported as a feasible point, at the same optimum), so those
  // runs keep the tolerance itself.
  o->SetNumericValue("tol", M.hessianMode() ? 0.01 * s.optTol : s.optTol);
  // The scaled error divides the complementarity by the size of the multipliers: where
  // they grow to 1e8 (a row or bound whose multiplier the iterations drive up before the
  // barrier parameter falls) a product of 1e-4 (the solver's own bound on the products)
  // passes as 5e-10, and the run stopped as optimal 2e-4 short of the optimum.  The
  // products themselves must stay within ten times the reduced-gradient tolerance,
  // which ended exact-Hessian runs within 2e-8 of the optimum; at the tolerance itself
  // some runs with large multipliers never get there and end at the acceptable level
  // instead.  Limited-memory runs need the bound as much: a column scaled by 1e-4 gives
  // its bound a multiplier of 1e4, and the runs stopped as locally optimal with products
  // of 5e-5 left at three other bounds, 1e-4 of the objective short.
  o->SetNumericValue("compl_inf_tol", 10.0 * s.optTol);
  o->SetNumericValue("constr_viol_tol", s.feasTol);
  // No relaxation of bounds inside the solver: it moves each bound by a share of its
  // magnitude, so a row with a large right-hand side could end violated by more than
  // the feasibility tolerance, and the point put back within the column bounds
  // afterwards could violate rows whose values the solver had reported as met.
  o->SetNumericValue("bound_relax_factor", 0.0);
  // The start point comes already moved inside its bounds by these shares (coi_push.cpp).
  o->SetNumericValue("bound_push", kCoiBoundPush);
  o->SetNumericValue("bound_frac", kCoiBoundFrac);
  // Weight of the solver's damping of columns with a bound on one side only.  Along a
  // direction on which the objective is flat (a convex quadratic whose optimal face has
  // no end) the barrier of the lone bound pushes the iterates away from it, and only the
  // damping holds them: they settle about 1/weight from the bound.  At the solver's
  // 1e-5 that is 1e5 and more, where the objective's rounding leaves it 1e-5 off (or
  // the iterates run on to 1e27 and the objective rounds to -5e39); at 1e-3 the point
  // stays within a few thousand of the bound.  The damping fades with the barrier
  // parameter, so the optimum itself does not move.  Runs with a limited-memory Hessian
  // keep the solver's weight: their paths through kinks of ABS and MAX are another
  // matter, and the stronger damping only moves them.
  if (M.hessianMode()) o->SetNumericValue("kappa_d", 1e-3);
  o->SetNumericValue("acceptable_constr_viol_tol", s.acceptFeasTol);
  o->SetNumericValue("acceptable_obj_change_tol", s.objChangeTol);
  o->SetIntegerValue("print_frequency_iter", s.logFrequency);
  o->SetStringValue("nlp_scaling_method", s.scaling ? "gradient-based" : "none");
  o->SetNumericValue("nlp_lower_bound_inf", -inf);
  o->SetNumericValue("nlp_upper_bound_inf", inf);
  o->SetStringValue("hessian_approximation", M.hessianMode() ? "exact" : "limited-memory");
}
