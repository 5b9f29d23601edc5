// The two presolve rounding searches are later work: until then they leave no point.
#include "mip/heur/presolve_round/presolve_round.h"

int rnd_round_search(BbLpData *, BbIpData *, double *, double *, double *, double *, MipOptions *, double *, int *,
                     int, int, int *, int *, double *) {
  return 0;
}

int rnd_round_search2(BbLpData *, BbIpData *, double *, double *, double *, double *, MipOptions *, double *,
                      int *, int, int, int *, int *, double *) {
  return 0;
}
