// The status a run of the box search leaves when it ends: a run that an error or a limit
// stopped before it held any point must not report a verdict that a nested run on a
// derived model (which borrows the run's result record) left in the record for its own
// small box, while the statuses that the run itself earned stay as they are.
#include <gtest/gtest.h>

#include "global/run_state.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

struct EndCase {
  const char *name;
  int stored;      // status in the record when the run ends
  int errorcode;   // the run's error code at its end
  int timeExpired;
  int finished;    // flg_gopbandb_fin
  int omFeas;      // the run holds a point
  int status;      // expected final status
};

TEST(GopFinalStatus, VerdictOfAStoppedRun) {
  const EndCase cases[] = {
      // a nested equation-solving run found its re-optimisation box empty; then the
      // run's time limit ended it with no point: nothing is proven infeasible
      {"box verdict infeasible, time limit", KX_STATUS_INFEASIBLE, KXERR_TIME_LIMIT_REACHED, 1, 1, 0,
       KX_STATUS_UNKNOWN},
      // the same with the nested run's optimum of its box, and a stop request that
      // came before the search finished
      {"box verdict optimal, stop request", KX_STATUS_OPTIMAL, KXERR_USER_INTERRUPT, 0, 0, 0, KX_STATUS_UNKNOWN},
      // a point of the run keeps the status stored with it
      {"local optimum held, time limit", KX_STATUS_LOCAL_OPTIMAL, KXERR_TIME_LIMIT_REACHED, 1, 1, 1,
       KX_STATUS_LOCAL_OPTIMAL},
      {"unknown stays unknown", KX_STATUS_UNKNOWN, KXERR_TIME_LIMIT_REACHED, 1, 1, 0, KX_STATUS_UNKNOWN},
      // a search that emptied its pool without a point and without a limit proves the
      // model infeasible
      {"finished search without a point", KX_STATUS_UNKNOWN, 0, 0, 1, 0, KX_STATUS_INFEASIBLE},
  };
  for (const EndCase &c : cases) {
    SCOPED_TRACE(c.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(mdl_alloc_gop_solution(m), 0);
    m->pGopSolution->nGopStatus = c.stored;
    int status = -1;
    {
      GopRun r;
      r.Imodel = r.logModel = m;
      r.pnStatus = &status;
      r.errorcode = c.errorcode;
      r.time_expired = c.timeExpired;
      r.flg_gopbandb_fin = c.finished;
      r.om_feas = c.omFeas;
      if (c.omFeas) r.glob_objval = r.glob_floorval = 2.0;
      EXPECT_EQ(gop_terminate(r), c.errorcode);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(m->pGopSolution->nGopStatus, c.status);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
