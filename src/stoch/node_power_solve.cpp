// The power solve of a node model: when a solve reports numerical trouble, up to 144
// combinations of method, scaling, presolve, optimality and pivot tolerance are tried
// until one settles the model.
#include "stoch/nbd.h"
#include "stoch/node_solve.h"
#include "stoch/sbd_records.h"
#include "stoch/stoc_data.h"

int node_status_code(int status) {
  switch (status) {
    case 1: case 2: return 0;
    case 3: case 7: return 3;
    case 4: return 4;
    case 6: return 6;
    default: return 12;
  }
}

namespace {

// Runs the attempts in order; attempt(settings) returns the code of one attempt and
// true when the loop is to stop.
template <typename Attempt>
int for_each_setting(int firstMethod, bool lpClass, Attempt attempt) {
  const int methods[4] = {firstMethod, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER};
  const int scales[2] = {-1, 0}, pres[2] = {-1, 0};
  const double opts[3] = {-1.0, 1e-6, 1e-5}, pivs[3] = {-1.0, 1e-8, 1e-7};
  const int nm = lpClass ? 4 : 1;
  for (int a = 0; a < nm; ++a)
    for (int sc : scales)
      for (int pr : pres)
        for (double o : opts)
          for (double p : pivs)
            if (attempt(NodeSettings{methods[a], pr, sc, o, p})) return 1;
  return 0;
}

}  // namespace

int nbd_power_solve(StocData *s, NbdNode *node, int *outcome) {
  int last = 12, n3 = 0, n12 = 0, err = 0;
  const bool lp = s->results.model_class == 10;
  const bool stopped = for_each_setting(s->opt.reopt, lp, [&](const NodeSettings &w) {
    // The host's stop request, and a limit the host set, end the attempts (and the
    // run) at once.
    const int rc = nbd_solve_node(s, node, w.method, w.prelevel, w.scale, w.opttol, w.pivtol);
    if (rc == KXERR_USER_INTERRUPT || root_limit_reached(rc)) {
      err = rc;
      return true;
    }
    int st = 0;
    err = node_model_status(node->sm->model, s->results.model_class != 10 && node->et_node == 0, &st, nullptr);
    if (err) return true;
    if (st == KX_STATUS_UNBOUNDED) {
      last = 4;
      return true;
    }
    last = node_status_code(st);
    if (last == 0) return true;
    if (last == 3) ++n3;
    if (last == 12) ++n12;
    return false;
  });
  if (err) return err;
  if (stopped) {
    *outcome = last == 4 ? KX_STATUS_INFORUNB : 0;
    return 0;
  }
  if (last == 6) {
    *outcome = KX_STATUS_INFORUNB;
    return 0;
  }
  *outcome = n12 > 0 || n3 > 1 ? KX_STATUS_UNKNOWN : KX_STATUS_INFORUNB;
  return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
}

int sbd_power_solve(StocData *s, SbdNode *node) {
  int last = 12, err = 0;
  const bool lp = s->results.model_class == 10;
  for_each_setting(s->opt.reopt, lp, [&](const NodeSettings &w) {
    // The host's stop request ends the attempts (and the run) at once.
    if (sbd_solve_node(s, node, w.method, w.prelevel, w.scale, w.opttol, w.pivtol) == KXERR_USER_INTERRUPT) {
      err = KXERR_USER_INTERRUPT;
      return true;
    }
    int st = 0;
    err = sbd_get_status(s, node, &st, nullptr, nullptr);
    if (err) return true;
    last = node_status_code(st);
    return last == 0 || last == 3 || last == 4;
  });
  if (err) return err;
  return last == 12 ? KXERR_NODE_MODEL_NUMERICAL_PROBLEMS : 0;
}
