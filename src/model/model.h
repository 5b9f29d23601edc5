// The model record: owner, callbacks, column-wise model data, names, quadratic, cone,
// set, semicontinuous and nonlinear data, the model's copies of the option blocks, and
// every record that solvers and analyses leave behind.
#pragma once

#include "env/env.h"
#include "io/name_hash.h"
#include "kavor.h"
#include "runtime/timestamp.h"

struct LpNlpSolution;
struct MipSolution;
struct GopSolution;
struct BlockStructure;
struct IisResult;
struct IusResult;
struct ModelStats;
struct CutPool;
struct InstructionList;
struct StocData;
struct SimplexWork;
struct PresolveRecord;
struct LMatrix;
struct MskTask;
struct ReductionRecord;

struct ModelListNode {
  KXmodel pModel;
  ModelListNode *pNext;
};

// Host callbacks as the model stores them; the public typedefs live in kavor.h.
typedef int (*KXmdlCallbackFn)(KXmodel model, int loc, void *data);
typedef void (*KXmdlLogFn)(KXmodel model, const char *line, void *data);
typedef void (*KXmdlAnyFn)(void);

struct KXmodelRec {
  // Owner and callbacks
  KXenv pEnv;
  KXmdlCallbackFn pfCallback;
  void *pvCbData;
  KXmdlAnyFn pfFuncEval;
  void *pvFuncEvalData;
  KXmdlAnyFn pfGradcalc;
  KXmdlAnyFn pfGradcalcFP;
  void *pvGradData;
  KXmdlAnyFn pfFuncalc;
  void *pvFuncalcData;
  KXmdlAnyFn pfHessdc;
  void *pvHessData;
  KXmdlAnyFn pfUsercalc;
  void *pvUsercalcData;
  KXmdlLogFn pfLogRelay;
  KXmdlLogFn pfLogFunc;
  void *pvLogData;
  KXmdlAnyFn pfMIPCallback;
  void *pvMIPCbData;
  KXmdlAnyFn pfGOPCallback;
  void *pvGOPCbData;
  // Internal progress slot: an analysis fills it for the length of its run, and the
  // callback dispatcher calls it after the host's progress callback.
  KXmdlCallbackFn pfProgressSlot;
  // On a derived model: the model whose progress callback (log function) it forwards,
  // read at each call (model/hook_forward.h); null when its own fields count.
  KXmodel pProgressFrom;
  KXmodel pLogFrom;
  KXmodel pIncumbentFrom;  // the same for the MIP callback
  KXmodel pGopFrom;        // the same for the global solver's new-point callback
  int nLastError;
  int nLoadState;

  // Owned records, option copies and solver state
  LpNlpSolution *pSolution;
  MipSolution *pMipSolution;
  GopSolution *pGopSolution;
  double *pdTimeLimit;
  LpOptions *pLpOptions;
  MipOptions *pMipOptions;
  NlpOptions *pNlpOptions;
  GopOptions *pGopOptions;
  IisOptions *pIisOptions;
  KXmodel pPresolvedModel;
  PresolveRecord *pPresolveRecord;
  // On a reduced model: the model whose presolve made it (borrowed; that model owns
  // this one).  Its parent link names the top model of a derivation chain instead.
  KXmodel pFullModel;
  SimplexWork *pSimplexWork;
  MskTask *pIpmTask;
  void *pExtSolverData;

  // Dimensions, capacities and scalar settings
  char *pszTitle;
  int nCons;
  int nVars;
  int nStages;
  int nNonzAlloc;
  int nConsAlloc;
  int nVarsAlloc;
  int nConNamesAlloc;
  int nVarNamesAlloc;
  int nQCRowsAlloc;
  int nQCnnzAlloc;
  int nNLPnnzAlloc;
  int nObjSense;

  // Names
  char *pszObjName;
  char *pszRhsName;
  char *pszRngName;
  char *pszBndName;
  int *paiConNameOfs;
  char *pachConNames;
  int *paiVarNameOfs;
  char *pachVarNames;
  int *paiConeNameOfs;
  char *pachConeNames;
  NameHash varHash;
  NameHash conHash;
  NameHash coneHash;
  int nVarHashBuilt;   // 1 once the table above has been filled by an index lookup
  int nConHashBuilt;
  int nConeHashBuilt;
  char *pachStageNames;
  int *paiStageNameOfs;
  int *paiStageNameCode;
  NameHash stageHash;  // stage name -> stage, filled by the first stage lookup
  int nStageHashBuilt;

  // Sets and semicontinuous columns
  int nSets;
  int nSetsAlloc;
  char *pachSETtype;
  int *paiCardnum;
  int *paiSETbegcol;
  int *paiSETvarndx;
  int *panSETlen;
  int nSETnnz;
  int nSETnnzAlloc;
  int nSCLoading;
  int nSCVars;
  int nSCVarsAlloc;
  int *paiSCvarndx;
  int *paiSCpos;
  double *padSClower;

  // Matrix, vectors and types
  int nSortedCols;
  int nNonz;
  double *padAcoef;
  int *paiAcols;
  int *panAcols;
  int *paiArows;
  int *paiColScanPos;  // nVars scan positions followed by nCons row counts
  int *panRowNnz;      // points into paiColScanPos after its column part
  double *padB;
  double *padR;
  double *padC;
  double dObjConst;
  double *padL;
  double *padU;
  char *pachConTypes;
  int *panPriority;
  char *pachVarTypes;
  int *paiWork3;
  int nWork3Alloc;
  CutPool *pCutPool;
  int nCutPoolMerged;
  int nCutPoolMergeCurrent;
  int nFileErrLine;
  char *pszFileErrText;

  // Cones
  int nCones;
  int nConennzAlloc;
  int nConennz;
  char *pachConeTypes;
  int *paiConebegcone;
  int *paiConecols;
  int *panConeLen;
  unsigned char *pachVarConeCount;

  // Quadratic data
  int nQCRowCursor;
  int nQCRows;
  int nQCCompactPending;
  int *panQCBlockLen;
  int *paiQCBlockRow;
  int *paiQCRowBlock;
  int *paiQCBlockBeg;
  int *panQCConeClass;
  int nQCConeRows;
  int nQCnnz;
  int *paiQCrows;
  int *paiQCcols1;
  int *paiQCcols2;
  double *padQCcoef;
  double *padQCdiag;

  // Nonlinear data
  int nNLPnnz;
  int nNLPobj;
  int *paiNLPobj;
  int *paiNLPobjPos;
  int *paiNLPcols;
  int *panNLPcols;
  int *paiNLPpos;
  int *panNLPRowLen;
  unsigned char *pachGradRows;
  int nNLPVars;
  int nNLPCons;
  int nGradWorkLen;
  int *paiGradWork;
  double *padGradWork;

  // Instruction list and settings
  InstructionList *pInstructList;
  int nInstructLoaded;
  int nInstructAnalysed;
  int nInstructLoading;
  int nStringLenLimit;
  int nUseNameData;
  double dInstMinCoef;
  int nInstMinCoefVar;
  int nInstMinCoefCon;
  double dInstMaxCoef;
  int nInstMaxCoefVar;
  int nInstMaxCoefCon;
  // Marks and bookkeeping of the instruction-list loads.  nInstructLoaded is set while
  // the record is the master copy of the model's functions; nInstructAnalysed marks a
  // model built from instruction lists (its coefficient statistics are valid).
  int nInstructRowWise;   // between KXloadLPInstRowWise and KXbuildLRWModel (2: start values given)
  int nInstructFromSolve; // 1 while the lists are a global solve's own translation of the model's data
  int nDeriveDepth;       // 0 for a host's model, the parent's depth + 1 for a derived one
  int nStringListState;   // 0 no list, -1 pending, 1 built
  int nOpCodeCount;       // distinct operator codes met while evaluating
  int nOpCodeCap;
  int *paiOpCodes;
  int nLnzRowsBefore;     // linearisation report: counts before and added
  int nLnzVarsBefore;
  int nLnzIntsBefore;
  int nLnzRowsAdded;
  int nLnzVarsAdded;
  int nLnzIntsAdded;
  int nLnzIntsAfter;
  int nLnzObjCount;       // objectives and rows whose linearisation added something
  int nLnzObjCap;
  int *paiLnzObjList;
  int nLnzRowCount;
  int nLnzRowCap;
  int *paiLnzRowList;
  int nGopFuncCount;      // functions of the global optimiser's model (0 for others)
  double dGenPercent;     // load progress: percent done, entries and nonlinear entries
  int nGenNonzTotal;
  int nGenNonzNl;
  // Row-wise copy of the matrix made by an instruction-list load, the objective as one
  // more row: nCons + 2 starts, columns and values, and the length of each row.
  int *paiInstRowBeg;
  int *paiInstRowCols;
  double *padInstRowCoef;
  int *panInstRowLen;
  int nInstRowCopyRows;  // rows of the model when the copy was made (the objective after them)

  // Time stamps, start points, links and results
  TimeStamp tsStart;
  TimeStamp tsLastCallback;
  double dObjPrintMul;
  double *padVarStartPoint;
  double *padMIPStartPoint;
  LMatrix *pNlpMat1;
  LMatrix *pNlpMat2;
  LMatrix *pNlpMat3;
  int nIpmState;
  int nCbLocation;
  int nSolverLocation;
  int nInMultistart;
  int nBlockOfParent;
  BlockStructure *pBlockStructure;
  IisResult *pIisResult;
  IusResult *pIusResult;
  void **pBindingHandles;
  void **pBindingTable;
  double *pIterCounters;
  ModelStats *pModelStats;
  int nSolReportStyle;
  int nInstructLoadType;
  KXmodel pParentModel;
  // Rows appended to a derived model by the relaxation builder: -(rows before the
  // appended ones), or 1 when none were appended.
  int nAppendedRowBoundary;
  char szModelFileName[255];
  char szModelPath[255];
  char aszNumText[4][32];
  StocData *pStocData;
  int nStocParTextLen;  // length of the stochastic parameter name text
  StocData *pStocServed;  // the record a stochastic sub-model (work model) serves
  int nStocSubModel;      // 1 on a model that serves a stochastic solve
  char chOrigin;          // 'C' on models the library creates for its own solves, 'K' on those a record keeps
  int nGopInfoCache;

  // Ratios of the optimize dispatch, 1.0 at creation
  double adDispatchRatio[3];
  // Work fields of other subsystems that start at -1
  int nInstructWorkStart;
  int nSetWorkStart;

  // Columns as a model file gave them, before the slack columns of its ranged rows
  int nVarsRead;
  // Set while the sets, or the semicontinuous columns, are reformulated into ordinary
  // rows and columns (the MPS writer then writes no set markers or SC bounds)
  int nSetsReformulated;
  int nSCReformulated;
  // Rows and columns the reformulation appended (removed again by its undo), and start
  // points it could not resize, kept aside as loaded until the undo
  int nReformRowsAdded;
  int nReformColsAdded;
  double *padReformKeptStart;
  double *padReformKeptMIPStart;

  // Presolve progress, answered by the callback information query while nPreActive
  // is 1: passes completed, code of the last pass, rows, columns, nonzeros and
  // integer columns after it
  int nPreActive;
  int anPreProgress[6];

  // The model whose MIP solution record also receives the semicontinuous and big-M
  // column counts of a MIP solve on this one (borrowed; null when absent)
  KXmodel pLinkedModel;

  // Derived models of the global optimiser and their relaxation state.  The links are
  // borrowed: the top parent is the first model of the chain of derivations, the
  // unreduced model the one before model reduction.
  KXmodel pTopParent;
  KXmodel pUnreducedModel;
  // Root model of a global run, whose result record collects the run's statistics: the
  // outermost run points its input model here at itself, derived models copy it.
  KXmodel gop_top_model;
  int relax_row_base;     // first atomic row; 0 = none yet
  int relax_atomic_mark;  // 1 on an atomic relaxation model
  int relax_convex_mark;  // 1 on a convex relaxation model
  // Rows of a convex relaxation model whose duals and slacks come from its last solve
  // (rows added later have none; 0 after a deletion of rows)
  int relax_rows_solved;
  int *paiRelaxedOps;     // operator codes relaxed in passes of mode 2 and up, sorted
  int nRelaxedOpCount;
  int nRelaxedOpCap;
  // Branching hint of a relaxation routine: branch on this column at this point when
  // the kind is positive (-1, 0 and 0 when unset).
  int branchHintCol;
  int branchHintKind;
  double branchHintPoint;
  TimeStamp tsBuild;      // creation time of a derived model with a time limit

  // Model reduction: the fixings and singleton eliminations of the last reduction of
  // this model, read by the restoration of a reduced model's solution (owned).
  ReductionRecord *pReductionRecord;
  // The reduced models made from this model that are still alive, newest first, chained
  // through their pReducedSibling (borrowed; null when none).  A reduced model belongs
  // to its caller and may outlive this model: the deletion of this model clears the
  // links the chained models hold to it.  pReducedSource is the model whose chain
  // holds this one (borrowed; null when none).
  KXmodel pReducedChild;
  KXmodel pReducedSibling;
  KXmodel pReducedSource;
  // The calls running on the reduced models below this one in the chains (a call on a
  // reduced model reads its source through the links): while there are any, a deletion
  // of this model by the host unlinks it from the environment's list and leaves it to
  // the last of those calls to free (pPendingNode is then its list node, pPendingNext
  // links the models such a call frees).  Guarded by the environment's model-list lock.
  int nChainCalls;
  ModelListNode *pPendingNode;
  KXmodel pPendingNext;

  // Quadratic sub-models: the columns the classification eliminated through equality
  // rows of this model (equality row and column of each record, in creation order; a
  // row of -1 marks an entry to skip), and on a cone sub-model the cone heads whose
  // lower bound is negative (head column and its cone).  All owned.
  int nQsubElim;
  int *paiQsubElimRow;
  int *paiQsubElimCol;
  int nQsubFreeHeads;
  int *paiQsubHeadCol;
  int *paiQsubHeadCone;
};
