// The MIP solve that a running search makes for a model of its own (a heuristic's
// neighbourhood, a restart, a block of a decomposition): presolve, branch and bound
// and postsolve without the top-level work of the MIP driver.
#pragma once

#include "kavor.h"

struct ConflictGraph;
struct MipSolution;

// What the caller sets for one sub-MIP solve; use_cutoff and cutoff_value are also
// written back.
struct SubMipSettings {
  int limits_mode;          // 2: the five limits below replace the search's own
  int heuristic_kind;       // feasibility-pump setting of the sub-search
  double iter_limit;
  double iter_limit_sim;
  double iter_limit_nlp;
  double iter_limit_ipm;
  int branch_limit;
  double time_limit;        // seconds; -1 none
  double time_limit_orig;
  int print_level;
  int use_cutoff;           // as KX_IPARAM_MIP_USECUTOFFOBJ; in and out
  double cutoff_value;      // model sense; in and out
  double incumbent_cap;     // upper limit of the search's internal incumbent value
  int parent_open_nodes;
  int submip_mode;          // 0 own search; 1 starts from the caller's counters; 2 also reports back
  int nodesel_switch;
  KXmipCallbackFunc_t mip_callback;
  int submip_tag;           // the caller's root-round flag, inherited by the sub-search
  int submip_limit;
  double aopt_time_limit;
  double gap_time_limit;
  double aopt_aux;
  int presolve_level;       // 0: no presolve
  int incumbent_mode;       // 0 none; 1 parent view; 2 or more the parent's incumbent is feasible
  double parent_incumbent;  // model sense
  long long restart_open_ref;  // a restart: open integer columns of the restarting search plus one; else 0
  // Out: the least bound (internal sense) of the nodes the sub-search closed within the
  // gap tolerances, 1e30 when none; the caller's reported bound must not pass it.
  double gap_drop_bound = 1e30;
};

// Copies the search counters of a MIP solution record (relaxations, branches,
// iterations of each method, refactorizations) into another.
void mip_copy_counters(const MipSolution *from, MipSolution *to);

// Solves model (which has a MIP solution record) as a sub-search; counters (lpCount to
// statC) and the best bound (internal minimising sense) pass in and out.  optTolMet
// receives 1 when the search ended on the optimality tolerance, solvedInPresolve 1 when
// presolve solved the model; traceIndex and traceAux (two values) are exchanged with the
// search.  The caller's settings on the model are as before when it returns.  An error
// code.
int mip_solve_submip(KXmodel model, SubMipSettings *set, int *lpCount, int *branchCount, double *simIters,
                     double *barIters, double *nlpIters, int *statA, int *statB, int *statC, double *bound,
                     int *optTolMet, int *solvedInPresolve, int *traceIndex, int *traceAux,
                     ConflictGraph *callerGraph, void *cbData, char *logBuffer);
