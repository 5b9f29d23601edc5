// The kept simplex context's side of loading a basis.
#pragma once

#include "kavor.h"

struct SimplexWork;

// 1 when the context cannot take patches (a basis load then releases it instead of
// installing the basis into it), else 0.
int spx_work_cannot_patch(const SimplexWork *work);

// Installs column statuses cs (nVars entries) and row statuses rs (m entries) into
// the context: basis header and list (basic codes take the next position below m),
// nonbasic positions by code (-1 lower, -2 upper, swapped for flipped columns; -3 and
// -4 free), the preferred nonbasic positions, and the changed flags.  Returns 0;
// 2043 for an invalid column code or 2045 for an invalid row code (the basis-invalid
// flag is then set); 2044 when the number of basic codes differs from m.
int spx_work_load_basis(SimplexWork *work, int nVars, int m, const int *cs, const int *rs);

// The checks of spx_work_load_basis alone: 0 when the context would take the
// statuses, else the code it would return (2043, 2045 or 2044).  Changes nothing.
int spx_work_check_basis(const SimplexWork *work, int nVars, int m, const int *cs, const int *rs);

// Preferred nonbasic position of structural column j from its bounds in the context:
// free for a free column, else the bound of smaller magnitude (upper on a tie).
int spx_work_preferred_position(const SimplexWork *work, int j);

// spx_work_preferred_position for every structural column; each row's logical keeps
// its row.  Nothing when the context has no such array.
void spx_work_set_preferred_positions(SimplexWork *work);

// Marks the context's basis as invalid, so that the next solve starts afresh.
void spx_work_mark_basis_invalid(SimplexWork *work);
