// The first presolve rounding search is later work: until then it leaves no point.
#include "mip/heur/presolve_round/presolve_round.h"

int rnd_round_search(BbLpData *, BbIpData *, double *, double *, double *, double *, MipOptions *, double *, int *,
                     int, int, int *, int *, double *) {
  return 0;
}
