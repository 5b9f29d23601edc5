// The simplex work context: the complete state of the simplex solve of one model.
//
// The LP is held in the solver's internal form: columns 0 .. n-1 are the model's
// columns, column n + i is the logical (slack) column of row i.  Row i reads
//   (row i of A) x + e_i s_i = b_i,  e_i = -1 for 'G' rows, +1 otherwise,
// with the logical's bounds [0, inf] ('L', 'G'), [0, 0] ('E') or free ('N', and an 'L'
// or 'G' row whose right-hand side lies at the infinity on its open side).  The
// solver always minimises (costs of a maximisation model are negated) and works on
// scaled data (a'_ij = R_i a_ij S_j, c'_j = costScale S_j c_j, b'_i = R_i b_i,
// bounds divided by S_j; a logical keeps its coefficient and s'_i = R_i s_i).  A
// structural column with an infinite lower and a finite upper bound is held negated
// ("flipped") so that every column with a finite bound has a finite lower bound.
//
// The model keeps the context after the solve (KXmodel::pSimplexWork) so that a
// re-optimisation can start from its basis and factor; edits of bounds, right-hand
// sides, row types and costs patch it, other edits release it (spx_free_work).
//
// All arrays are owned by the context and allocated with the standard allocator
// (std::malloc / std::calloc; the scale arrays come from opt_scale_lp through the
// allocation helpers, which are malloc-compatible); spx_free_work frees them.
#pragma once

#include "factor/lu.h"
#include "kavor.h"
#include "runtime/timestamp.h"

// Internal status of a solve ("stat").
enum {
  SPX_STAT_RUNNING = 1,
  SPX_STAT_OPTIMAL = 2,
  SPX_STAT_INFEASIBLE = 3,
  SPX_STAT_INF_OR_UNB = 4,
  SPX_STAT_UNBOUNDED = 5,
  SPX_STAT_ITERLIMIT = 6,
  SPX_STAT_NUMERIC = 7,   // numerical trouble, or a hand-over to the other method
  SPX_STAT_TIMELIMIT = 8,
  SPX_STAT_INTERRUPT = 9,
  SPX_STAT_CUTOFF = 10
};

// Return codes of the two main methods (besides the status they leave behind).
enum { SPX_RC_OK = 0, SPX_RC_NOMEM = 2, SPX_RC_NUMERIC = 3, SPX_RC_INTERRUPT = 9 };

// Column statuses (basis header): >= 0 basis position, else nonbasic.
enum {
  SPX_ATLO = -1,   // at lower bound
  SPX_ATUP = -2,   // at upper bound
  SPX_FREE = -3,   // free, at zero
  SPX_FIXED = -4,  // fixed (lower == upper)
  SPX_FREE2 = -5   // free, at zero (second form)
};

// A sparse work vector: an LuVector (count < 0: held dense over its capacity;
// otherwise values[k] belongs to indices[k]) followed by the numbers of dense and
// sparse solves performed into it.
struct SpxVector : LuVector {
  int nDenseSolves;
  int nSparseSolves;
  int capacity;  // entries of indices / values
};

// One breakpoint of the dual long-step ratio test: a position in the sparse pivot
// row (or a column of the dense one) and its ratio.
struct SpxBreakpoint {
  int index;
  double ratio;
};

struct SimplexWork {
  // ---- Limits and trace settings ---------------------------------------------------
  int nIterLimit;        // KX_IPARAM_LP_ITRLMT / KX_DPARAM_LP_ITRLMT; negative or
                         // 2147483647: none
  int nTrace;            // KX_IPARAM_LP_PRTFG
  int nOprFree;          // KX_IPARAM_LP_OPRFREE (copied only)
  int nPAlloc;           // KX_IPARAM_LP_PALLOC (copied only)
  int nScaleMode;        // KX_IPARAM_LP_SCALE
  int nBadNum;           // stalling counter "badnum"

  // ---- Size ---------------------------------------------------------------------
  int nSense;            // 1 minimise, -1 maximise (the model's sense)
  int m;                 // rows
  int n;                 // structural columns; the slack of row r is column n + r

  // ---- Column-wise matrix, n + m columns, flat -------------------------------------
  // Column j has panColCount[j] entries at paiColStart[j] .. + count - 1 of the pools
  // paiColIndex (rows), padColValue (values) and paiColCross (position of the entry
  // in the row-wise copy; null until the row copy is cross-linked).  The logical of
  // row i sits at pool position nNonzStruct + i.  Pool size nNonzStruct + m.
  int *paiColStart;
  int *panColCount;
  int *paiColIndex;
  int *paiColCross;
  double *padColValue;
  int nNonzStruct;       // stored structural nonzeros (zeros dropped)
  int nColPoolCap;       // entries of the three column pools

  double *padCost;       // n + m, scaled, sign-adjusted; logicals 0
  double *padRhs;        // m, scaled
  double *padLower;      // n + m, scaled, clipped to +-dInf
  double *padUpper;      // n + m
  char *pachRowType;     // m, the row types the context was built from

  // ---- Status and running figures ----------------------------------------------------
  int nStat;             // SPX_STAT_*
  double dCostMax;       // largest absolute structural cost (scaled)
  double dObjValue;      // objective value (model's sense) at the end of a run
  double dObjConst;      // objective constant, sign-adjusted
  double dPrimalProgress;  // progress record of the primal stall control (1e30)
  double dPertObj;       // perturbed objective ("PERT-OBJ")
  double dMaxPinf;       // largest primal infeasibility ("||Ax-b||"), 1e30 at set-up;
                         // after the write-back: of the descaled solution
  double dRelPinf;       // relative primal infeasibility
  double dMaxDinf;       // largest dual infeasibility ("||yA-c||"); after the
                         // write-back: of the descaled solution
  double dRelDinf;       // relative dual infeasibility
  double dMaxDinfPastRounding;  // after the write-back: the largest dual infeasibility
                                // of a column that is more than rounding of the terms of
                                // its reduced cost (rows: every one)
  double dPinf;          // primal infeasibility sum ("Prim inf", "pinf")
  double dDinf;          // dual infeasibility sum ("Dual inf", "dinf")

  // ---- Basis -----------------------------------------------------------------------------
  int *panStatus;        // n + m basis header: position >= 0, or SPX_ATLO ... SPX_FREE2
  double *padX;          // n + m primal values (filled by spx_compute_primal_values)
  double *padDj;         // n + m dual values = reduced costs; the row duals are the
                         // entries n .. n+m-1
  // Row-wise copy, m rows, flat, built by the main loops (null until then).  Row i has
  // panRowCount[i] entries at paiRowStart[i] of paiRowIndex (columns, logicals
  // included), padRowValue and paiRowCross (position in the column's record);
  // panRowActive[i] leading entries belong to nonbasic, non-fixed columns (dual).
  int *paiRowStart;
  int *panRowCount;
  int *paiRowIndex;
  int *paiRowCross;
  double *padRowValue;
  int *panRowActive;
  int nRowPoolUsed;
  int nRowPoolCap;
  int *paiRowWork;       // m ints, work array
  int *paiHead;          // m: basis heading (column at each position; the basis list)

  int nPsize;            // candidate-list size "psize_" (also the refactor-test limit)

  // ---- Scaling ---------------------------------------------------------------------------
  double *padRowScale;   // m, null when rows are unscaled (all 1)
  double *padColScale;   // n, null when columns are unscaled
  double dCostScale;     // 1.0 when costs are unscaled
  double dUnscaledRatio; // max/min |a_ij| before scaling (0 when not measured)

  // ---- Basic values and position codes ----------------------------------------------
  double *padXB;         // m + 1 basic values
  double *padBasBounds;  // 2 m: lower (2 i) and upper (2 i + 1) bound of the column basic
                         // at position i, for the dual's loops over rows (see
                         // spx_dual_position_bounds)
  char *pachCode;        // m position codes; 'N' at set-up.  Primal: 'F','B','X','L',
                         // 'N','U','A'.  Dual: row pricing state '0'..'3'.

  // ---- The nine sparse work vectors ----------------------------------------------------
  SpxVector vecPivRow;   // "pivrow", n + m + 1: tableau row over all columns
  SpxVector vecPivCol;   // "pivcol", m + 1: B^-1 a_q (also the FTRAN result of
                         // spx_ftran_current callers)
  SpxVector vecBinvi;    // "binvi", m + 1: e_i^T B^-1 (also the BTRAN result)
  SpxVector vecWork;     // flip list / work vector, n + m + 1 (also the solve input)
  SpxVector vecRow1;     // three row work vectors, m + 1 each
  SpxVector vecRow2;
  SpxVector vecRow3;
  SpxVector vecCol1;     // three column work vectors, n + 1 each; the dual uses the
  SpxVector vecCol2;     // first two as its phase-1 change lists and the third
  SpxVector vecCol3;     // (indices only) as the rejected-row list
  int *paiMark;          // n + m ints, zero between uses
  double *padAccum;      // n + m doubles, zero between uses
  int *paiWork2;         // 2 (n + m) + 2 ints

  // ---- Requests, flips ---------------------------------------------------------------------
  int nWfact;            // refactorisation request (0 none; reason code)
  int nColdStart;        // 1 while pricing weights stay 1.0 (slack basis)
  int nFlip;             // number of flipped columns
  int *paiFlip;          // n: the flipped columns
  int nSpare13;

  // ---- Iteration counts ------------------------------------------------------------------
  double dPivots;        // "#Iter"/"#pivot": pivots of the last run (all passes)
  double dSpare14;
  double dIterOffset;    // running iteration total counted before this run (from the
                         // model's LpNlpSolution); the live count is dPivots + this

  int nFct;              // "#Fct" factorisations
  int nDinfCount;        // "#Dinf" / ndinf
  int nPinfCount;        // "npinf", -1 at set-up
  int nLastNdinf;        // progress records of the dual / primal stall controls
  int nLastNpinf;
  double dPivCoeMax;     // "PIVCOE(smax)": pivot element of the dual ratio test

  int nDegit;            // "#Degit" degenerate iterations
  int nCount16a;
  int nCount16b;
  int nPert;             // "Pert": perturbation in force
  double dPtval;         // primal perturbation size, 0.0002 at set-up

  int nMethod;           // 1 dual simplex running, 0 primal
  int nSwitch;           // switch counter, from KX_IPARAM_LP_DPSWITCH

  double dInf;           // KX_DPARAM_LP_INFINITY
  double dBndInf;        // KX_DPARAM_LP_BNDINF, truncation bound
  int nWorse;            // "#nw"
  int nNoImp;            // "#ni"
  int nRefacFreq;        // work copy of KX_IPARAM_SPLEX_REFACFRQ
  int nMinUpdates;       // 50

  // ---- Tolerances -------------------------------------------------------------------------
  double dFeasTol;       // "Reps", KX_DPARAM_SOLVER_FEASTOL
  double dOptTol;        // "Ceps", KX_DPARAM_SOLVER_OPTTOL
  double dMinOptTol;
  double dPhase1RowTol;  // below Ceps: the tolerance on phase-1 values after a blocked verdict
  int nUnprovenDualInf;  // dual phase 1 handed over a dual infeasibility it could not prove
  double dMaxOptTol;
  double dMinFeasTol;
  double dMaxFeasTol;
  double dPivTol;        // "pvteps", KX_DPARAM_LP_PIV_ZEROTOL
  double dPertThreshold; // 1e-10 from the option block
  double dPivBigTol;     // KX_DPARAM_LP_PIV_BIGTOL
  double dAijZeroTol;    // KX_DPARAM_LP_AIJ_ZEROTOL
  int nRatioType;        // KX_IPARAM_LP_RATRANGE (min-ratio type)
  int nPsizeNominal;     // nominal candidate-list size
  int nPsizeCap;         // its cap
  int nNonzAll;          // nonzeros including the logicals
  int nPrimalPricing;    // KX_IPARAM_SPLEX_PPRICING (work copy)
  int nDualPricing;      // KX_IPARAM_SPLEX_DPRICING (work copy)

  // ---- Main-loop state ------------------------------------------------------------------
  double *padPertAmount; // n + m perturbation amounts (dual; one call)
  double *padDualWeight; // m dual pricing weights (dual; one call)
  int *paiCandRows;      // m candidate-row list (dual; one call)
  int nCandCursor;
  int nCandCounter;      // candidate-list counter
  int nCandBudget;       // pass budget
  int nCandCount;        // entries of the candidate-row list
  int nDpickrow;         // dual row-selection mode
  double dPcolal;        // running mean of the pivot column's entry count
  double dBigM;          // penalty weight M (KX_DPARAM_LP_BIGM, adjusted by scaling)
  int nPricingSwitch;    // primal pricing-switch state (1, 2 after a switch)
  int nDphase;           // KX_IPARAM_SPLEX_DUAL_PHASE; dual mode 0..3
  int nPartialMode;      // KX_IPARAM_LP_PPARTIAL (0 replaced by 2 at primal start)

  // ---- Owner, objectives, flags ------------------------------------------------------
  KXmodel pModel;
  double dPrimalObj;     // primal objective ("TRUE-OBJ" of the primal method)
  double dDualObj;       // dual objective
  int *paiFlipped;       // n + m flags: nonzero when the column is held negated
  int nDataChanged;      // set by edits and by basis repair
  int nXBRelative;       // padXB holds values measured from the lower bound
  int nIuSol;            // KX_IPARAM_SOLVER_IUSOL
  double dTimeLimit;     // seconds; negative: none
  int nUseCutoff;        // KX_IPARAM_SOLVER_USECUTOFFVAL
  double dCutoff;        // KX_DPARAM_SOLVER_CUTOFFVAL
  double dDualObjDual;   // dual objective of the dual method (internal sense)
  TimeStamp tsStart;
  double dCepsScaled;    // scaled optimality tolerance (reference value of Ceps)
  double dDstep;         // "DSTEP(MRAT)"
  int nSwing;            // "SWING"
  int nSwaps;            // "Swaps"
  int nGinf2;            // "Ginf2"
  LuFactor *pLu;         // the basis factor
  int anLuCounted[3];    // the factor's counts (items 21500 to 21502) last taken into
                         // the solution record; its counters run over the work's whole
                         // life, warm re-solves included

  // ---- Fields read and patched by the model interface and the LP driver ----------
  int *paiPrefPos;       // n + m preferred nonbasic position (-1, -2, -3; a slack:
                         // its row number)
  int nBoundsChanged;    // bounds or costs changed since the last solve
  int nRhsChanged;       // right-hand sides changed
  int nCannotPatch;      // edits release the context instead of patching it
  int nBasisInvalid;     // a basis load failed
  int nBasisFlag;        // further flag cleared by a basis load
  int nWarmFlag1;        // warm-start flags and counters of a basis load
  int nWarmFlag2;
  int nWarmCount1;
  int nWarmCount2;
  int nInfeasFlags1;     // bit 2: a column violates a bound, bit 4: a row its sense
  int nInfeasFlags2;     // bit 2: a continuous column violates a bound by 10 Reps

  // ---- Basis factor bookkeeping --------------------------------------------------
  int nUpdSinceFactor;   // basis updates since the last factorisation
  int nFactorStale;      // 0: the factor fits the basis matrix; 1: a basis load or an
                         // edit that negated a basic column changed the matrix since
                         // (paiFactorHead holds the list the factor fits); 2: no
                         // factor yet, or the last factorisation failed
  int *paiFactorHead;    // m, the basis list the factor fits while nFactorStale is 1
  int nFactorMismatch;   // positions where the list differs from it (see factor_fit.h)
  int nPivSinceFactor;   // pivots since the last factorisation
  int nRefactorCode;     // refactorisation code of the factor (10)
  int pivi;              // leaving basis position (-1 bound flip, -2 no pivot)
  int pivj;              // entering column (-1 none)
  int nEnterDir;         // entering direction flag (handed to the LU update)
  double dPivot;         // pivot element of the iteration (handed to the LU update)
  int nDevexReset;       // devex weight state: nonzero after a reset request

  // ---- Primal method (arrays of one run, allocated by plpini) ---------------------
  double *padY;          // m + 1 duals (composite costs)
  int *paiCand;          // n + m candidate list / bucket links
  double *padRange;      // m + 1 range per basis position
  double *padShift;      // m + 1 perturbation shift vector
  double *padDevex;      // n + m devex weights
  double *padThresh;     // 60 devex thresholds
  int nDualState;        // 0 stale, 1 current, 2 update pending
  int nWinStart;         // candidate window start
  int nWinEnd;           // candidate window end
  int nPartialPass;      // partial pass counter
  int aiBucketHead[101];
  int aiBucketTail[101];
  int nScanLimit;        // 10
  int nPricingInForce;   // 0 partial, 2 devex
  int nDevexLevel;       // index into the threshold table
  int nBandCount;        // devex candidate band size (in paiCand)
  int nDevexPreset;      // preset entering column, -1 none
  int nChangeCount;      // devex change list size (list in paiWork2)
  int nDevexWork;        // work counter since the last weight reset
  int nDevexCheck;       // devex-to-partial check: 1, then 2
  int nFullPass;         // a full pricing pass was made in this iteration
  double dEnterRc;       // entering reduced cost in the sign of its move
  double dStep;          // step of the ratio test (infinity: nothing blocks)
  int nLeaving;          // the column that left the basis
  int nRayColumn;        // entering column of the last ray the ratio test found (-1 none)
  int nEnterPrevStatus;  // previous status of the entering column
  int nRandomTie;        // random tie-break flag of the ratio tests
  double dDelta;         // ratio-test tolerance
  double dDeltaFeasible;  // primal: ratio-test tolerance from a feasible point (the run's own)
  int nRestartCount;     // primal perturbation restarts
  int nRestarts;         // primal restarts from plpini
  int nLossEvents;       // losses of feasibility
  int nFarGainAdmits;    // primal: columns admitted for their gain over a long step
  double dFarGainTol;    // primal: the optimality tolerance before the admission
  int nEditedCostAdmits;  // primal: columns admitted whose reduced cost misses unscaled
  int nCostsEdited;      // costs were edited on this work after its cost scale was set
  int nRefacFreqEntry;   // refactorisation frequency at entry of the run
  int nStartBasis;       // the run started from a given basis
  double dLastObj;       // stall-control records
  double dLastP;
  double dLastD;
  double dBestObj;
  double dBestP;
  double dLeastP;        // -1: none yet
  int nLeastNpinf;
  double dIterCheck;     // iteration checkpoint
  int nDegCheck;         // degenerate checkpoint
  int nCycPos;           // cycling bookkeeping: leaving position of the run
  int nCycLen;
  int nCycRep;
  int aiCycSlot[2];
  int nCycRef;
  double dCycPinf;
  int nPrimalRuns;       // runs of the primal method on this context (log only)
  double dBtranDensity;  // running share of nonzeros in BTRAN results (solve choice)

  // ---- Dual method ------------------------------------------------------------------
  int nDualRuleInUse;    // dual pricing rule in use (0, 1, 3, 4)
  double *padDualWeight2;// m, second weight array (persists)
  double *padPhase1;     // m phase-1 values v
  int nSlackBasis;       // 1 while the basis was made from logicals
  int nOptRefactor;      // optimal-with-refactor-pending flag
  int nLeaveDir;         // leaving direction: 1 to upper, 0 to lower, -1 undecided
  int nRetainedRow;      // retained pivot row, -1 none
  int nDegMarker;        // degenerate marker
  double dBetaR;         // squared norm of the pivot row of the inverse
  double dColPivot;      // pivot element of the pivot column
  int nPivColCount;      // pivot-column count
  SpxBreakpoint *pHeap;  // n + m breakpoints
  int nBreakCount;
  double dLastPertObj;   // dual progress records
  double dLastPinf;
  double dLastDinf;
  double dBestPinf;
  double dBestDinf;
  double dBestDualObj;
  int nLeastNpinfD;
  int nLeastNdinf;
  double dIterCheckD;    // iteration checkpoint of the dual
  int nDegCheckD;        // degenerate checkpoint of the dual
  int nErr;              // basic columns with |d| > Ceps
  double dErr;           // the largest such |d|
  double dNdual;         // Euclidean norm of y
  int nBasicPert;        // basic perturbation count
  int nDualNpinf;        // the dual's own primal-infeasibility count
  int nDualRuns;         // dual entries on this context ("LP=%d", log only)
  int nDualPivots;       // completed dual pivots (log only)
  int nFlipsSolved;      // 1 while vecRow2 holds B^-1 times the bound-flip column of
                         // the pending long step (solved with the pivot column)
};

// Frees the work and everything it owns; a null work does nothing.  The caller clears
// the model's pointer.
void spx_free_work(SimplexWork *work);

// Internal status of the work (SPX_STAT_*); 0 for a null work.  Statuses 2 to 5 leave
// a usable basis and factor.
int spx_work_status(const SimplexWork *work);

// A run whose dual phase 1 handed over a dual infeasibility that it could neither
// prove (the direction is blocked) nor remove (the blocking row offered no
// breakpoint) takes only an optimum from the later passes.  An infeasible or
// unbounded end of theirs, or none, leaves "infeasible or unbounded": on such badly
// scaled models the primal method once ran along a false ray from there.
inline void spx_settle_unproven_dual_inf(SimplexWork *w) {
  if (w->nUnprovenDualInf && (w->nStat == SPX_STAT_INFEASIBLE || w->nStat == SPX_STAT_UNBOUNDED ||
                              w->nStat == SPX_STAT_NUMERIC))
    w->nStat = SPX_STAT_INF_OR_UNB;
}
