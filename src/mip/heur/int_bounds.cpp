// Integer-bound operations shared by the tree heuristics, node management and the
// decomposition: the context's integer bounds pushed into the working model, and
// listed columns fixed in the context's bounds.
#include "mip/heur/heur.h"

#include "mip/bb_context.h"
#include "mip/tree/node.h"

// Lower bounds of -2147483646 and below become -1e30, so -2147483645 is the smallest one passed on
// as a number.
double heu_int_lower_value(int v) { return v <= -2147483646 ? -1e30 : static_cast<double>(v); }

double heu_int_upper_value(int v) { return v >= 2147483645 ? 1e30 : static_cast<double>(v); }

// The four bound arrays are indexed by position among the integer columns, not by column. Only
// positions where new and reference differ reach the model, so the reference has to match what the
// model holds.
void heu_reset_int_bounds(BnbContext *ctx, const int *refLower, const int *refUpper,
                          const int *newLower, const int *newUpper, int *indexWork,
                          double *valueWork) {
  const BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols;
  if (!indexWork || !valueWork) {
    for (int i = 0; i < nInt; ++i) {
      const int j = ip.intCols[i];
      if (newLower[i] != refLower[i]) {
        const double v = heu_int_lower_value(newLower[i]);
        (void)node_modify_lower_bounds(ctx, 1, &j, &v);
      }
      if (newUpper[i] != refUpper[i]) {
        const double v = heu_int_upper_value(newUpper[i]);
        (void)node_modify_upper_bounds(ctx, 1, &j, &v);
      }
    }
    return;
  }
  // Both work arrays need room for nIntCols entries. The lower bounds go out before the buffers
  // are refilled with the upper ones.
  int cnt = 0;
  for (int i = 0; i < nInt; ++i)
    if (newLower[i] != refLower[i]) {
      indexWork[cnt] = ip.intCols[i];
      valueWork[cnt++] = heu_int_lower_value(newLower[i]);
    }
  (void)node_modify_lower_bounds(ctx, cnt, indexWork, valueWork);
  cnt = 0;
  for (int i = 0; i < nInt; ++i)
    if (newUpper[i] != refUpper[i]) {
      indexWork[cnt] = ip.intCols[i];
      valueWork[cnt++] = heu_int_upper_value(newUpper[i]);
    }
  (void)node_modify_upper_bounds(ctx, cnt, indexWork, valueWork);
}

void heu_fix_listed_at_bounds(BnbContext *ctx, int count, const int *list) {
  BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < count; ++k) {
    const int e = list[k];
    // An entry e >= 0 names column e at its upper bound, a negative one column -1 - e at its lower
    // bound: -1 is column 0 and -4 is column 3.
    const int j = e >= 0 ? e : -1 - e;
    const int i = ip.colToInt[j];
    if (i < 0) continue;
    const int v = e >= 0 ? ip.intUpper[i] : ip.intLower[i];
    // These calls get the old value from the arrays, so they come before the writes below.
    if (ip.intLower[i] != v) prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[i], v);
    if (ip.intUpper[i] != v) prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[i], v);
    ip.intLower[i] = v;
    ip.intUpper[i] = v;
  }
}
