// The feasibility pump in the root heuristics of the branch-and-bound driver: the pump
// driver where the first root heuristic asks for it, and the further pump rounds.
#pragma once

struct BnbContext;

// Runs the pump driver; *found is set when it found a point.  0 or a stop code.
int mip_root_pump(BnbContext *ctx, int *found);
// The further pump rounds after the first root heuristics (flag: the first heuristic's
// flag, softLimit the pump's second time limit): run unless a solution close to the
// bound makes them unnecessary, and only while the gap is open.  *ran is 1 when the
// pump loop ran.  0 or a stop code.
int mip_root_pump_rounds(BnbContext *ctx, int nInt, int flag, double softLimit, int *ran);
