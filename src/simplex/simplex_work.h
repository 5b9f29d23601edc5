// The kept simplex context of a model (pSimplexWork), used to re-optimise after
// edits.
#pragma once

struct SimplexWork;

// Frees the work and everything it owns; the caller clears the model's pointer.
void spx_free_work(SimplexWork *work);

// Internal status of the work: 1 running, 2 optimal, 3 infeasible, 4 infeasible or
// unbounded, 5 unbounded, 6 iteration limit, 7 numerical trouble, 8 time limit,
// 9 interrupt, 10 cutoff; 0 for a null work.  Statuses 2 to 5 leave a usable basis.
int spx_work_status(const SimplexWork *work);
