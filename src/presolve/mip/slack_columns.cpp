// Slack columns between the pass rounds.  No column is added yet: the passes that
// profit from slack columns are not part of the loop.
#include "presolve/mip/mip_presolve.h"

int mpre_add_slack_columns(MipPresolveCtx *, MipPresolveCounts *, int) { return 0; }
