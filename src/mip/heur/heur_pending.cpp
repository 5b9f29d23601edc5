// Tree heuristics that the scheduler runs but the library does not provide yet: each
// finds nothing, adds nothing and reports no error.
#include <initializer_list>

#include "mip/heur/tree_heur.h"

int heu_marked_binary_submip(BnbContext *, int *, double *, int *, int, int, int *, int, int, int, int *status,
                             int *nodeFlag, double, int) {
  (void)status;
  (void)nodeFlag;
  return 0;
}
