#include "mip/mip_lnz_tol.h"

#include <algorithm>
#include <cmath>

#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/loader/records.h"

void mip_hold_linearised_binaries(KXmodel model) {
  if (!model || !model->nInstructLoaded || model->nLnzIntsAdded <= 0) return;
  // The binaries of a convex relaxation (whose counts the same report carries) switch
  // pieces of an enclosure, not conditions.
  if (model->pNlpOptions && model->pNlpOptions->nConvexRelax != 0) return;
  MipOptions *mo = model->pMipOptions;
  if (!mo) return;
  // The margin the rows were written with (the parameter may have changed since).
  const InstructionList *il = model->pInstructList;
  const double delta = il && il->padConstants ? il->padConstants[1] : mo->dDelta;
  if (!(delta > 0.0)) return;
  // A binary e off its value moves the big-M term of its rows by M e: the margin holds
  // while M e stays below it (a binary 5e-6 off 0 under M = 100 bridged a margin of
  // 1e-3, and 2 <= 2 read false).
  const double bigM = il && il->padConstants ? il->padConstants[0] : mo->dLBigM;
  const double held = 0.1 * delta / std::max(1.0, std::fabs(bigM));
  if (mo->dIntTol > held) mo->dIntTol = held;
  // Some integrality tests (the split of a point over independent trees) pass a column
  // that is within either the absolute or the relative tolerance: a binary 1e-6 off
  // passed by the relative one alone.  With |x| + 1 <= 2 on a binary, half the held
  // value as relative tolerance holds those tests to the same distance.
  if (mo->dRelIntTol > 0.5 * held) mo->dRelIntTol = 0.5 * held;
}
