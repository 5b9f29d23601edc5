// Release of a postsolve record's contents.  LP presolve does not fill records yet,
// so a record owns nothing.
#include "presolve/presolve_record.h"

void pre_record_free(PresolveRecord *) {}
