// Stand-ins of the bound propagation passes that the global optimiser calls before the
// propagation code exists: each leaves its box or model as it is.
#include "global/interval/ia_pending.h"

int ia_cons_prop_lp(KXmodel, KXmodel, GopBox *, const double *, const double *, double,
                    double *, int *infeasible, double, TimeStamp, int) {
  if (infeasible) *infeasible = 0;
  return 0;
}

int ia_infer_int_columns(KXmodel) { return 0; }
