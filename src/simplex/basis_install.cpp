// The kept simplex context's side of basis loads.  Until the simplex solver installs
// a basis into its context itself, every context counts as one that cannot be
// patched, so that a basis load releases it and the next solve starts from the basis
// in the solution record.
#include "simplex/basis_install.h"

int spx_work_cannot_patch(const SimplexWork *) { return 1; }

int spx_work_load_basis(SimplexWork *, int, int, const int *, const int *) { return 0; }

void spx_work_mark_basis_invalid(SimplexWork *) {}
