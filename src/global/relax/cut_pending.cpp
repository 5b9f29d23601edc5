// Stand-ins of the tangent cuts of composite operators until they are built: no cut row
// is added, dropped or listed.
#include "global/relax/relax.h"

int add_recur_tgcuts(KXmodel, KXmodel, const double *, double *, int) { return 0; }

int rlx2_drop_slack_cuts(KXmodel, KXmodel) { return 0; }

int rlx2_list_cut_rows(KXmodel, GopBox *) { return 0; }
