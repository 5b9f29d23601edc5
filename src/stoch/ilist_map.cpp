#include "stoch/ilist_core.h"
int spc_copy_loader_table(StocStruct *, const VarOccurrenceTable *) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
int spc_setup_core_mpi(StocStruct *, KXmodel) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
