// Release of the kept simplex context.  The simplex solver does not build a context
// yet, so none can exist and there is nothing to free.
#include "simplex/simplex_work.h"

void spx_free_work(SimplexWork *) {}

int spx_work_status(const SimplexWork *) { return 0; }
