// Sub-solves of derived models: the run's result record is lent to the derived model
// for the length of the solve so that its counters land in the run's record, and given
// back on every path.  Also the poll of the callback dispatcher.
#include "env/options/gop_options.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/callback.h"

namespace {

// Follows a single link: a lender that records a top model yields that model, and a lender without
// one counts as the top itself.
KXmodel top_of(KXmodel lender) {
  if (!lender) return nullptr;
  return lender->gop_top_model ? lender->gop_top_model : lender;
}

void lend(KXmodel sub, KXmodel owner) {
  // A record the sub-model already shares with the owner must not be freed here, since the owner
  // would be left with a dangling pointer. With a null owner, whatever the sub-model holds is
  // freed and it ends up with none.
  if (sub->pGopSolution && sub->pGopSolution != (owner ? owner->pGopSolution : nullptr))
    mdl_free_gop_solution(&sub->pGopSolution);
  sub->pGopSolution = owner ? owner->pGopSolution : nullptr;
}

void give_back(KXmodel sub, KXmodel owner) {
  if (owner && owner != sub) {
    // The pointer is read back from the sub-model instead of being assumed unchanged, so a record
    // replaced during the solve still reaches the owner. Clearing the sub-model's pointer keeps
    // the record from having two owners.
    owner->pGopSolution = sub->pGopSolution;
    sub->pGopSolution = nullptr;
  }
}

}  // namespace

// Raises a negative callback stage to 0 for the lifetime of the scope; the destructor puts the
// saved value back. A stage of -1 reads 0 during the solve and -1 afterwards, while a stage of 2
// is left as it is.
GopSolveScope::GopSolveScope(KXmodel m) : m_(m), stage_(m ? m->nCbLocation : 0) {
  if (m_ && stage_ < 0) m_->nCbLocation = 0;
}

GopSolveScope::~GopSolveScope() {
  if (m_) m_->nCbLocation = stage_;
}

int gop_derive(KXmodel *out, KXmodel parent, int kind) {
  const int rc = rlx_create_derived_model(out, parent, kind);
  if (!rc && *out && (*out)->nCbLocation < 0) (*out)->nCbLocation = 0;
  return rc;
}

int gop_count_integers(KXmodel m) {
  if (!m || !m->pachVarTypes) return 0;
  int count = 0;
  // Every type other than 'C' counts, so the types C, B, I, C give 2.
  for (int j = 0; j < m->nVars; ++j) count += m->pachVarTypes[j] != 'C';
  return count;
}

int gopsub_kxoptimize(KXmodel sub, int method, int *pnStatus, KXmodel lender) {
  if (!sub) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel owner = top_of(lender);
  if (owner == sub) owner = nullptr;
  if (sub->pGopSolution) mdl_free_gop_solution(&sub->pGopSolution);
  lend(sub, owner);
  int rc = 0;
  {
    GopSolveScope scope(sub);
    rc = KXoptimize(sub, method, pnStatus);
  }
  give_back(sub, owner);
  if (!owner) sub->pGopSolution = nullptr;
  LpNlpSolution *s = sub->pSolution;
  // A model status that promises a point gives way to a primal status that denies one, so callers
  // testing only the model status do not use a missing point.
  if (s && lin_status_has_solution(s->nModelStatus) && !lin_status_has_solution(s->nPrimalStatus))
    s->nModelStatus = s->nPrimalStatus;
  return rc;
}

int gopsub_kxsolvemip(KXmodel sub, int *pnStatus, KXmodel lender) {
  if (!sub) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel owner = top_of(lender);
  if (owner == sub) owner = nullptr;
  if (sub->pGopSolution) mdl_free_gop_solution(&sub->pGopSolution);
  lend(sub, owner);
  if (MipSolution *m = sub->pMipSolution) {
    m->dSimIter = m->dBarIter = m->dNlpIter = 0.0;
    m->anRefactor[0] = m->anRefactor[1] = m->anRefactor[2] = 0;
  }
  int rc = 0;
  {
    GopSolveScope scope(sub);
    rc = KXsolveMIP(sub, pnStatus);
  }
  // The record goes back to the model it was lent from, so that it keeps one owner.
  give_back(sub, owner);
  if (!owner) sub->pGopSolution = nullptr;
  // An interrupt of a nonlinear sub-model is checked by polling the top model's callback again:
  // only a negative answer keeps the error, while zero or a positive one turns it into 0.
  if (rc == KXERR_USER_INTERRUPT && sub->nNLPnnz + sub->nNLPobj > 0) {
    KXmodel top = sub->gop_top_model ? sub->gop_top_model : sub;
    const TimeStamp start = sub->pMipSolution ? sub->pMipSolution->tsStart : tim_now();
    if (env_callback_dispatch(top, start, -1.0, KX_LOC_GOP, 0) >= 0) rc = 0;
  }
  return rc;
}

int gopsub_kxsolvegop(KXmodel sub, int *pnStatus, KXmodel lender) {
  if (!sub) return KXERR_ILLEGAL_NULL_POINTER;
  // Unlike the two wrappers above, this one borrows from the lender itself, not from its top
  // model.
  if (sub->pGopSolution && (!lender || sub->pGopSolution != lender->pGopSolution))
    mdl_free_gop_solution(&sub->pGopSolution);
  if (lender && lender != sub) sub->pGopSolution = lender->pGopSolution;
  int rc = 0;
  {
    GopSolveScope scope(sub);
    rc = KXsolveGOP_main(sub, pnStatus);
  }
  if (lender && lender != sub) {
    lender->pGopSolution = sub->pGopSolution;
    sub->pGopSolution = nullptr;
  }
  return rc;
}

int gop_poll_callback(KXmodel model, TimeStamp start, double timeLimit) {
  if (!model) return 0;
  const int r = env_callback_dispatch(model, start, timeLimit, KX_LOC_GOP, 0);
  // The dispatcher's sign selects the code: negative means a user interrupt, positive the time
  // limit, and zero lets the run continue.
  if (r < 0) return KXERR_USER_INTERRUPT;
  if (r > 0) return KXERR_TIME_LIMIT_REACHED;
  return 0;
}
