// Solution and result records that a model owns: the LP/NLP solution, the integer
// solution, the global-optimiser result, the block structure and the results of the
// infeasibility and unboundedness analyses, with the routines that make, re-size and
// free them.  Every record is allocated zeroed and owns its arrays.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// LP/NLP solution (model field pSolution), written by the continuous solvers.
//
// Storage: the row arrays padS/padY are the two halves of one block of 2 * nConsCap
// doubles that starts at padS; the column arrays padDj/padX the two halves of one
// block of 2 * nVarsCap doubles that starts at padDj.  The interior-point arrays are
// laid out the same way (padIpmS/padIpmY from padIpmS, padIpmDj/padIpmX from
// padIpmDj).  Only the first array of each pair is ever freed or re-allocated.
struct LpNlpSolution {
  double dPobj;
  double dPinfeas;
  double dDinfeas;
  double dDobj;
  double dIpmPobj;
  double dIpmPinfeas;
  double dIpmDinfeas;
  double dIpmDobj;
  int *panCstatus;     // KX_BASTYPE_* of each column, nVarsCap entries
  int *panRstatus;     // KX_BASTYPE_* of each row, nConsCap entries
  double *padX;        // primal values (second half of the padDj block)
  double *padY;        // duals (second half of the padS block)
  double *padS;        // slacks
  double *padDj;       // reduced costs
  double *padDjCone;   // reduced costs with respect to the cones; only with cones
  double *padIpmX;
  double *padIpmY;
  double *padIpmS;
  double *padIpmDj;
  double *pRowWork;    // dropped whenever the row count changes
  int nVarsCap;
  int nConsCap;
  int nModelStatus;    // KX_STATUS_*
  int nBasisStatus;    // 13: no basis
  int nIpmStatus;
  int nPrimalStatus;   // 13: no solution
  int nDualStatus;
  double dBarIter;
  double dSimIter;
  double dNlpIter;
  double dNlpIterSum;
  double dBarIterSum;
  double dSimIterSum;
  int nConcurrentWinner;
  int nConsHeld;       // row count the row arrays were last sized for
  int nVarsHeld;       // column count the column arrays were last sized for
  int nRdCons;
  int nRdVars;
  int nRdNonz;
  int nErrorRow;       // row at which evaluating the model failed (status 11)
  int nMethodPlus1;    // KX_METHOD_* + 1; 0 when no solve ran since the last change
  TimeStamp tsElapsed;
  TimeStamp tsSolveStart;
  int nFinalCallback;
  int nMswGlobalEst;
  int nMswPass;
  double dMswPobj;
  int nMswNsol;
  int nNlpStatus;
  double dMswBarIter;
  double dMswSimIter;
  double dMswNlpIter;
  int anSpxCount[3];
  int anSpxCountSum[3];
  // Progress of a nonlinear solve: objective, violated rows and sum of violations at the
  // last iterate.
  double dProgressObj;
  int nProgressInfeasRows;
  double dProgressInfeas;
};

// Integer solution (model field pMipSolution), written by the MIP solve.
struct MipSolution {
  double dMipObjSaved;
  double dMipObj;
  double dBestBound;
  int *panRstatus;     // made on demand with padY and padDj (nCons / nVars entries)
  int *panCstatus;
  double *padX;        // incumbent, nXLen (= nVars when sized) entries
  double *padY;
  double *padDj;
  double dIntPfeas;
  double dPfeas;
  double dIntPfeasSaved;
  double dPfeasSaved;
  int nSavedFlag;
  int nSavedStatus;
  int nMipStatus;      // a solution exists for 1, 2, 5 and 8
  int nLpCount;
  int nBranchCount;
  int nActiveNodes;
  double dSimIter;
  double dBarIter;
  double dNlpIter;
  TimeStamp tsStart;
  TimeStamp tsTotTime;
  TimeStamp tsOptTime;
  TimeStamp tsHeuTime;
  int nNewIpSol;
  int nLType;
  int nHeuLevel;
  int nLastBranchStatus;
  double dLastBranchObj;
  int nSolCount;       // incumbents found; more than 1 makes a solution valid
  int nRdCons;
  int nRdVars;
  int nRdNonz;
  double dTimeToStop;
  // Counters of the MIP code.
  int nXLen;                 // entries of padX
  int nValuesCons;           // row and column counts the values at the incumbent
  int nValuesVars;           // (padY, padDj, panRstatus, panCstatus) were made for
  int nRdInt;
  MipSolution *pOuterMip;    // record of the outermost MIP solve; null on that one
  int nNestDepth;            // nesting depth of sub-MIP solves: 0 for the top-level solve
  int nNestDepthLimit;       // nesting depth from which nested searches run with heuristic
                             // level 1; 0: no limit
  int anCutCount[14];
  int anConClassCount[9];    // GUB, GLB, plant-location, disaggregation, SB,
                             // integer-knapsack, knapsack, nonlinear, continuous rows
  int nCutPassCount;
  int nFpMark;
  int nKnapSubMark;
  int nPresolveMark;
  int nFpIter;
  double dFpDist;
  int nFpStage;              // 12 while the pump polls the dispatcher, else 0
  TimeStamp tsRoot;
  TimeStamp tsPre;
  TimeStamp tsHeu;
  int nRootInfo;
  int nRelaxSwitch;
  int anRefactor[3];
  // Kept by the MIP driver and branch and bound.
  int nPrintLevel;           // MIP print level of the solve
  int nHeuLevel2;            // twice KX_IPARAM_MIP_HEULEVEL of the working model
  int nLocalOpt;             // the relaxations were solved to local optimality only
  double dRelaxBound;        // relaxation bound that goes with nLocalOpt
  int nRootLpStatus;         // status of the root relaxation solve
  int nUnproven;             // a relaxation was accepted without proven optimality
  double dUnprovenGap;       // largest relative primal-dual gap among those
  int nNonConvexRoot;        // the root relaxation was found not convex
  int nLogLineCount;         // progress-log calls (the header is repeated every 25)
  // Column counts of the root set-up: variable-bound (semicontinuous-like) columns
  // and big-coefficient binaries
  int nSemicontVars;
  int nBigMVars;
  // What the MIP solve is doing: 0 normally, 1 while small integer sets are
  // enumerated, 2 during the component decomposition at the root, 5 during the
  // enumerated sub-MIPs.
  int nPhaseMark;
};

// Global-optimiser result (model field pGopSolution).
struct GopSolution {
  double *padX;        // primal values, nXLen (= nVars when sized) entries
  int nXLen;
  int nGopStatus;
  double dObj;
  double dBestBound;
  double dSimIter;
  double dBarIter;
  double dNlpIter;
  double dLpCount;
  double dNlpCount;
  double dMipCount;
  int nNewSol;
  int nBoxes;
  double dBbIter;
  double dMipBranch;
  int nActiveBoxes;
  int nTotTime;
  int nMaxDepth;
  double dPfeas;
  double dIntPfeas;
  double dFirstTime;
  double dBestTime;
  int anRefactor[3];   // LU factorisations counted ok, stable, in all
  double opt_gap;      // optimality gap of the run (at most 1e30)
  int nsol_found;      // incumbents counted by the box loop
  int nsol_total;      // incumbents left at the end of the run
  double best_iter;    // box iteration at which the best solution was found
};

// Block structure (model field pBlockStructure).  Block 0 holds the linking rows and
// columns.  A block model made from another keeps its maps back to that model in
// panColMap / panRowMap.
struct BlockStructure {
  int nRows;             // row and column count the record was made for
  int nCols;
  int *panColBlock;      // block of each column
  int *panRowBlock;      // block of each row
  int nBlocks;
  int *panRowColBlock;   // nRows + nCols entries
  int *panColMap;        // nCols entries (column stage, or map to the source model)
  int *panRowMap;        // nRows entries (row stage, or map to the source model)
  int *paiBlockFirstRow; // nBlocks + 1 entries, implicit form only
  int *paiBlockFirstCol;
  int *panBlockRows;     // rows, columns and nonzeros of each block
  int *panBlockCols;
  int *panBlockNnz;
  int **ppaiBlockRows;   // per block: its row list
  int **ppaiBlockCols;   // per block: its column list
  int nLinkType;
  char *pszPath;         // 255 bytes each
  char *pszFileName;
  char *pszTitle;
};

// Result of the last IIS search (model field pIisResult).  The search keeps the
// members found so far when it fails.
struct IisResult {
  int nStatus;         // error code of the last search, 0 for success
  int nAnalysisLevel;  // analysis level of the last successful search
  int nDone;           // set while the search runs
  int nSufRows;
  int nIisRows;
  int *paiRows;        // nRowsCap entries, sufficient rows first
  int nSufBnds;
  int nIisBnds;
  int *paiCols;        // nColsCap entries: column of each IIS bound
  int *panBndTypes;    // nColsCap entries: -1 lower bound, +1 upper bound
  int nDroppedRows;    // rows the filters dropped from consideration
  int nDroppedBnds;    // bounds the filters dropped from consideration
  double dSimIter;
  double dBarIter;
  double dNlpIter;
  TimeStamp tsStart;
  TimeStamp tsElapsed; // duration of the search
  void *pFilterState;  // the running filter's working state, null otherwise
  int nLpCount;
  int nNlpCount;
  int nMipCount;
  int nActiveNodes;    // members still under test
  int nIsLp;           // model kind at the start of the search
  int nHasInt;
  int nHasQuad;
  int nHasNonlinear;
  int nHasCone;
  int nRowsCap;
  int nColsCap;
};

// Result of the last IUS search (model field pIusResult).
struct IusResult {
  int nStatus;         // error code of the last search, 0 for success
  int nAnalysisLevel;  // 551 when the record is made; the IUS level of a successful search
  int nDone;           // set while the search runs
  int nSufCols;
  int nIusCols;
  int *paiCols;        // nColsCap entries, sufficient columns first
  double dSimIter;
  double dBarIter;
  double dNlpIter;
  TimeStamp tsStart;
  TimeStamp tsElapsed; // duration of the search
  void *pWorkState;    // never set
  int nLpCount;
  int nNlpCount;
  int nMipCount;
  int nActiveNodes;
  int nIsLp;           // model kind at the start of the search
  int nHasInt;
  int nHasQuad;
  int nHasNonlinear;
  int nHasCone;
  int nColsCap;
};

// A MIP status that comes with a point: optimal, feasible or a local optimum.
inline bool mdl_mip_status_has_point(int s) {
  return s == KX_STATUS_OPTIMAL || s == KX_STATUS_FEASIBLE || s == KX_STATUS_LOCAL_OPTIMAL;
}

// Rows covered by the LP solution: nCons, plus the cut pool's rows while they are
// part of the model's LP.
int mdl_lp_row_count(KXmodel model);

// After a deletion: the kept rows' (columns') values of the LP/NLP solution move to
// their new indices; map gives each old index its new one, -1 for a deleted one.
void mdl_compact_lp_solution_rows(KXmodel model, const int *map, int oldRows);
void mdl_compact_lp_solution_cols(KXmodel model, const int *map, int oldCols);

// Gives the basic statuses of n column statuses cs and m row statuses rs distinct
// basis positions 0 .. m-1: a position claimed once stays, of several claimants the
// first keeps it, the others (and out-of-range ones) take the free positions in
// ascending order.  Nonbasic statuses are left alone; with more than m basic statuses
// nothing is changed.  Returns the number of basic statuses, or -1 (nothing changed)
// when memory runs out.
int mdl_number_basis_positions(int *cs, int n, int *rs, int m);

// Make or re-size; each returns 0 or KXERR_NOT_ENOUGH_MEMORY, in which case the record
// is freed whole and its pointer cleared.
int mdl_init_lp_solution(KXmodel model);
int mdl_resize_lp_solution(KXmodel model);
int mdl_alloc_ipm_solution_arrays(KXmodel model);
int mdl_init_mip_solution(KXmodel model);
int mdl_resize_mip_solution(KXmodel model);
int mdl_alloc_gop_solution(KXmodel model);
int mdl_resize_gop_solution(KXmodel model);

// Room made before the model takes on more columns, so that the re-sizing after the
// change cannot fail: a failure then leaves the records as they were.
// mdl_reserve_lp_solution: the LP/NLP record's arrays hold cols columns and the model's
// rows and newRows more (values and statuses kept, held counts unchanged; 0 without a
// record, else 0 or KXERR_NOT_ENOUGH_MEMORY).
int mdl_reserve_lp_solution(KXmodel model, int cols, int newRows = 0);
// The global record's primal array (and the integer record's with withMip) for n
// columns, made aside (old values copied, new ones 0); the re-sizes below install them.
// On failure nothing is made.
struct PrimalGrowth {
  double *mip = nullptr;
  double *gop = nullptr;
};
int mdl_prepare_primal_growth(KXmodel model, int n, bool withMip, PrimalGrowth *growth);
void mdl_discard_primal_growth(PrimalGrowth *growth);
// The re-sizes to the model's column count with a prepared array (taken over and
// cleared; none prepared: as above).
int mdl_resize_mip_solution(KXmodel model, double **prepared);
int mdl_resize_gop_solution(KXmodel model, double **prepared);
// Replaces *pRecord by a fresh structure for nRows rows and nCols columns.
int mdl_alloc_block_structure(BlockStructure **pRecord, int nRows, int nCols);
int mdl_alloc_iis_record(KXmodel model);
int mdl_alloc_ius_record(KXmodel model);
// The zeroed block of twelve binding handles, replacing any old one.
int mdl_alloc_java_handles(KXmodel model);

// Free routines: accept a null record, clear the pointer, return 0.
int mdl_free_lp_solution(LpNlpSolution **pRecord);
int mdl_free_mip_solution(MipSolution **pRecord);
int mdl_free_gop_solution(GopSolution **pRecord);
int mdl_free_block_structure(BlockStructure **pRecord);
int mdl_free_iis_record(IisResult **pRecord);
int mdl_free_ius_record(IusResult **pRecord);

// 1 when a basis is at hand for solves with it: the external engine's, when the model
// uses one that offers sparse solves, else a kept simplex work whose last run ended
// optimal, infeasible or unbounded.  0 otherwise.
int mdl_simplex_basis_available(KXmodel model);

// Frees the block *pBlock names (obtained through the allocation helpers) and clears
// the pointer; returns 0.
int mdl_free_and_null(void **pBlock);
