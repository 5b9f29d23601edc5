// The solve of one decomposition node model shared by nested Benders and the
// stage-block decomposition: temporary settings, the solver by model class, and the
// running totals of the stochastic record.
#pragma once

#include <cstdarg>
#include <vector>

#include "kavor.h"

struct StocData;
struct StageBlock;

// Settings for one solve: integers apply when 0 or more, doubles when above 0.
struct NodeSettings {
  int method;
  int prelevel;
  int scale;
  double opttol;
  double pivtol;
};

// Work after a successful MIP solve (the K-best candidates of the stage-block root); a
// nonzero answer skips the iteration count.
struct NodeSolveHook {
  int (*after_mip)(StocData *s, KXmodel m, void *data);
  void *data;
  int *solves;
};

// One solve of m: by KXsolveMIP when mip, by KXoptimize with the given method for a
// continuous linear class, else by KXoptimize with method 0.  Settings are restored on
// every path.  The solve's error is returned.
int node_model_solve(StocData *s, KXmodel m, bool mip, bool lpClass, const NodeSettings &w, const NodeSolveHook *hook);
// Model status (MIP status after a MIP solve) and, when obj is given, the objective.
int node_model_status(KXmodel m, bool mip, int *status, double *obj);
// Status code of a power-solve attempt: 0 solved, 3 infeasible, 4, 6, else 12.
int node_status_code(int status);
// Formats a line and sends it to the model's log relay (nothing without one).
void node_model_vlog(KXmodel m, const char *fmt, va_list ap);
// Lowers the environment's LP, NLP and MIP print levels for the node models of a
// decomposition: to 0 at LP and NLP level for an integer class, else to the model's
// levels minus 1002 (not below 0).  The old values go into saved (read[k] once read).
int node_lower_print_levels(StocData *s, KXenv env, int saved[3], bool read[3]);
// Sizes the record's per-node primal and dual arrays for the implicit equivalent's
// columns and rows (the slack and reduced-cost segments after them).  0, 2001 or the
// error of the size query.
int node_size_solution_arrays(StocData *s);
// True when one of the first n columns of the stage block d, at values x with reduced
// costs dj, sits on a bound cut back from infinite to infbnd (a finite option value)
// with a nonzero reduced cost: the objective then moves with the cut-back bound.
bool node_leans_on_truncated_bound(const StageBlock &d, double infbnd, const double *x, const double *dj, int n);
// True when one of the first n columns of the stage block d sits at x on a bound cut
// back from infinite to infbnd, whatever its reduced cost.
bool node_at_truncated_bound(const StageBlock &d, double infbnd, const double *x, int n);
// The point x and reduced costs dj of m's continuous relaxation with its integer
// columns fixed at the rounded values of point (np entries); an integer column at
// +-infbnd keeps its range, so that its reduced cost tells whether the value would move
// on with the bound.  m is left as it is (a copy is solved).  False when that LP cannot
// be built or solved to an optimum; *error is then 2001 when memory ran out (else 0).
// With np = 0 no column is fixed: the plain continuous relaxation.
bool node_fixed_integer_lp(KXmodel m, const double *point, int np, double infbnd, std::vector<double> *x,
                           std::vector<double> *dj, int *error);
