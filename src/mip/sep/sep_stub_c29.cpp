// Stand-in for the cardinality cuts until their separator lands: adds no cut.
#include "mip/cuts/cut_rounds.h"

int sep_card_cuts(BnbContext *, int, int, int *counter, double) {
  if (counter) *counter = 0;
  return -1;
}
