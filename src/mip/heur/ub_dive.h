// Two root heuristics that the MIP driver runs before the feasibility pump: the
// upper-bound tightening dive for models of general integers whose rows hold at zero,
// and the coefficient scaling of the variable-bound rows of amount columns.  Both
// re-solve the relaxation after every change, offer integral LP points (source code
// 12), hand fractional ones to the rounding heuristic, share the pump's iteration
// limit, progress fields and running-time total, and put back the working model's
// bounds, coefficients, right-hand sides and basis before they return.
#pragma once

#include <vector>

struct BnbContext;
struct HeuKeyItem;

// The upper-bound dive.  *result stays 0; *applied is 1 when the dive started its
// iterations.  0, 2001 when its blocks cannot be allocated, or the stop code that ended
// it (2016, 2023 from a relaxation solve; 2016, 2017, 2023 from the progress report;
// the code an incumbent offer left).  timeLimit: seconds from the call for every
// relaxation solve (negative: none).
int heu_ub_dive(BnbContext *ctx, double timeLimit, int unused, int *result, int *iwork,
                double *fwork, int iworkSize, int fworkSize, int *applied);
// The next upper-bound caps of the dive: chosen from the LP point x and the adjusted
// target t (one per integer index), written into U (working integer upper bounds) and
// appended to cols / vals; marks and flags are per column.  Their number (also *count).
int heu_ub_dive_select(BnbContext *ctx, int *U, const double *x, const double *t, int *count, int *cols,
                       double *vals, const int *marks, int *flags, double tol, int iteration);

// The variable-bound coefficient scaling.  *result stays 0; *applied is 1 when the
// model passed the structural test.  Codes as for heu_ub_dive.
int heu_vub_scale(BnbContext *ctx, double timeLimit, int unused, int *result, int *iwork,
                  double *fwork, int iworkSize, int fworkSize, int *applied);
// One round of capacity changes of the scaling over the nL amount columns L: the
// capacities cap (per column) move towards the LP point x, damped by f, from the
// previous point xp; every changed capacity is written into the column's
// variable-bound rows at once (rowState: 1 coefficient, 2 coefficient and right-hand
// side rewritten; colState 1 for a binary whose coefficient was rewritten).  items:
// scratch with room for nL entries.  *changeCounter counts the fallback rounds.  1 when
// some capacity changed.
int heu_vub_scale_step(BnbContext *ctx, int nL, const int *L, double *cap, const double *x, const double *xp,
                       int *rowState, int *colState, std::vector<HeuKeyItem> &items, double f, double tol,
                       int *changeCounter);
// Row r as a variable-bound row of one binary y and one other column z in the
// orientation of an 'L' row: a_z z + a_y y <= beta (fixed columns moved into beta).
// 1 when it is one, else 0 (y and z -1 for a free row).
int heu_vub_row(int r, const BnbContext *ctx, int *y, int *z, double *ay, double *az, double *beta);

// Watches the calls of the two heuristics from the MIP driver: called with which 0 (the
// scaling) or 1 (the dive) and phase 0 before, 1 after the call (applied: the call's
// applied slot), and with which 2 before the pump that the scaling selects.  Null in
// solves; tests set it to compare the working model before and after.
extern void (*heu_root_heuristic_watch)(BnbContext *ctx, int which, int phase, int applied);

struct NodeLpSolution;
// One re-solve of the dive or the scaling after the working model changed: the
// relaxation solved up to deadline (MIP clock), its point fetched into rec, offered
// when integral (then the loop ends) or handed to the rounding heuristic, and every
// tenth iteration the pump's progress line.  1 to go on, 0 to leave the loop with *code
// set (0 for a quiet end).
int heu_dive_resolve(BnbContext *ctx, double deadline, NodeLpSolution *rec, int iteration, int *code);
