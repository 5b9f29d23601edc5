// The current box put into the operation and atomic models before it is bounded: the
// box's bounds and point become the models' bounds and start point, and the atomic
// model's auxiliary variables get their ranges from their defining rows.  Bound
// propagation over the box's rows does not run yet: the box stays as it was fetched.
#include <algorithm>

#include "global/box_loop.h"
#include "global/gop.h"
#include "model/model.h"
#include "nlp/loader/records.h"

BoxFlow gop_box_load(GopRun &r, BoxLoop &, BoxIter &b) {
  GopBox *c = r.curr_box;
  const char *types = r.itypes.empty() ? nullptr : r.itypes.data();
  int rc = gop_load_box(r.Omodel, c, types, r.n_intvar, 1);
  if (rc) return gop_box_fail(r, rc);
  rc = gop_load_box(r.Amodel, c, types, -1, 1);
  if (rc) return gop_box_fail(r, rc);
  rc = gop_eval_defined_bounds(r.Amodel, c->nvars, 1);
  if (rc == KXERR_TIME_LIMIT_REACHED) r.time_expired = 1;
  if (rc) return gop_box_fail(r, rc);
  b.bestpt_in_currbx = r.om_feas ? gop_box_contains_tol(c, r.x.data(), nullptr) : 0;
  return BoxFlow::Go;
}
