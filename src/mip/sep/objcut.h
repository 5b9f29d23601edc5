// Objective cuts of branch and bound: the objective row kept in the cut pool, whose
// right-hand side follows the best bound on the objective grid, and the lattice cuts of
// an objective whose coefficients take two magnitudes.
#pragma once

struct BnbContext;

// Every bit of a cut-level mask.
constexpr unsigned SEP_ALL_CUT_BITS = 0xffffffffu;

// Keeps the objective row "OBJCUT" (sum s c_j x_j >= R, R the best bound in minimisation
// form less s times the constant, raised onto the objective grid).  mode 0 normal, any
// nonzero value always rounds on the grid and rewrites the row, 2 or more also creates
// the row without a re-solve; score re-scores the branching candidates after a
// re-solve; resolve re-solves the node after a change; *budget (may be null: no new
// row) and *added the caller's cut budget and count; *lpStatus the re-solve's status;
// *lpIntegral (may be null) 1 when the re-solved point is integral; keepInactive leaves
// the row inactive; cutMask bit 0x800 allows creating the row; boundFromLp takes the new
// best bound from the re-solved relaxation; *action (may be null) 0 nothing changed,
// 1 the row was updated, 2 it was created.  0; 2001 when the work areas cannot grow
// after a change; 2017 or 2023 from the re-solve.
int sep_objective_cut(BnbContext *ctx, int mode, int score, int resolve, int *budget, int *added,
                      int *lpStatus, int *lpIntegral, int keepInactive, unsigned cutMask, int boundFromLp,
                      int *action);

// The refresh of the tree search: mode 0, no re-solve, no budget, every mask bit.
int sep_objective_cut_follow(BnbContext *ctx);

// Lattice cuts "OBJCUT2" of an objective whose coefficients take two magnitudes a and b:
// a facet of the integer hull of {a P + b Q <= U'} or a bound on P or Q alone, added or
// rewritten in place (at most five such rows) and followed by a re-solve.  flag is not
// read; budget the cuts the caller may still add; *added raised per new row; *lpStatus
// the re-solve's status; *lpIntegral set to 1 when the re-solved point is integral.
// 0 when no row was added or rewritten; after a row 2001, 2017, 2023 or the incumbent
// routine's status.
int sep_objective_cut2(BnbContext *ctx, int flag, int budget, int *added, int *lpStatus, int *lpIntegral,
                       unsigned cutMask);

// The two objective cuts in the order of the node cut entries: "OBJCUT" first unless
// skipKept is set or a sub-MIP keeps no cutoff objective, "OBJCUT2" when it added
// nothing.  The cuts go to *totalAdded and leave *budget; *anyAdded 1 when some were
// added; *nodeFlag 1 when the re-solved point is integral, -1 when the node is to be
// pruned.  spare is not read.  The status of "OBJCUT" (0 when it did not run).
int sep_objective_cut_entry(BnbContext *ctx, int *totalAdded, int *budget, void *spare, int *nodeFlag,
                            int *anyAdded, int *lpStatus, int cutMask, int skipKept);
