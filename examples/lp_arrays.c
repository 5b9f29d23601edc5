/* Loads a small LP from arrays, solves it and prints the solution:
 *   maximise 3 x + 2 y  subject to  x + y <= 4,  x + 3 y <= 6,  0 <= x <= 3,  y >= 0 */
#include <stdio.h>

#include "kavor.h"

int main(void) {
  /* The matrix column by column: x has 1 in rows 0 and 1, y has 1 in row 0 and 3 in
   * row 1. */
  int colStart[] = {0, 2, 4}, rowIndex[] = {0, 1, 0, 1};
  double value[] = {1, 1, 1, 3};
  double cost[] = {3, 2}, rhs[] = {4, 6}, lower[] = {0, 0}, upper[] = {3, 1e30};
  double x[2], objective = 0;
  int err = 0, status = KX_STATUS_UNKNOWN;
  KXmodel model = NULL;

  KXenv env = KXcreateEnv(&err);
  if (env) model = KXcreateModel(env, &err);
  if (model)
    err = KXloadLPData(model, 2, 2, KX_MAX, 0.0, cost, rhs, "LL", 4, colStart, NULL, value,
                       rowIndex, lower, upper);
  if (model && !err) err = KXoptimize(model, KX_METHOD_AUTO, &status);
  if (model && !err && status == KX_STATUS_BASIC_OPTIMAL) {
    KXgetObjective(model, &objective);
    KXgetPrimalSolution(model, x);
    printf("objective %g at x = %g, y = %g\n", objective, x[0], x[1]);
  } else {
    printf("error %d, status %d\n", err, status);
  }
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
  return err != 0 || status != KX_STATUS_BASIC_OPTIMAL;
}
