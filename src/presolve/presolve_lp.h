// LP presolve as the continuous solve roads use it: presolve a model into a reduced
// model with a postsolve record, map the reduced model's solution back, and the few
// record fields the roads read.
#pragma once

#include "kavor.h"

struct PresolveRecord;

// Presolve status written by pre_presolve_lp.
enum {
  PRE_STATUS_INFEASIBLE = -1,  // other negative values: unbounded
  PRE_STATUS_NO_REDUCTION = 0,
  PRE_STATUS_REDUCED = 1,
  PRE_STATUS_SOLVED = 2
};

// Presolves model into a new reduced model (*pReduced) and fills the record.
// Returns 0 or an error code (on an error the caller deletes a reduced model that was
// made).  *pStatus: -1 infeasible, other negative values unbounded, 0 nothing
// removed (no reduced model to keep), 1 reduced model made, 2 solved in presolve.
// restartFlag is 2 when KX_IPARAM_SOLVER_RESTART is set, else 0; iuSol is the value of
// KX_IPARAM_SOLVER_IUSOL; lpRoad is 1 from the LP road, 0 from the quadratic path.
int pre_presolve_lp(KXmodel model, KXmodel *pReduced, PresolveRecord *record, int level,
                    int elimFill, int printLevel, double timeLimit, int *pStatus,
                    int restartFlag, int flagA, int flagB, int iuSol, int lpRoad);

// Maps the reduced model's solution (reduced may be null when presolve solved the whole
// model) back into model's LP solution record.  Returns 0, the reduced solve's result
// unchanged when it is nonzero and nothing can be mapped back, or 2015 when the
// mapping fails.
int pre_postsolve_lp(KXmodel reduced, KXmodel model, PresolveRecord *record, int reducedResult);

// A zeroed record made through the allocation helpers (freed with pre_record_free and
// mem_free); 0 or 2001.
int pre_record_alloc(PresolveRecord **pRecord);
// The presolve level the record was made with.
int pre_record_level(const PresolveRecord *record);
// 0 for records of the LP road, 1 for those of the quadratic and nonlinear path.
int pre_record_path(const PresolveRecord *record);
void pre_record_set_path(PresolveRecord *record, int path);
// Nonzero when the postsolve restores a basis.
int pre_record_basis_flag(const PresolveRecord *record);
