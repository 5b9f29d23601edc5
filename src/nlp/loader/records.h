// The record a model keeps of its instruction lists: the postfix code of the objective
// and of every row, the numbers and strings the code refers to, the variables, the five
// built-in constants, the variable-occurrence table, the work arrays of the loader's
// analysis and of the evaluator, and the records that later stages hang on it.
#pragma once

#include "kavor.h"
#include "runtime/mem.h"
#include "runtime/timestamp.h"

// A growable array held by the record: its capacity (entries allocated, not entries in
// use) and its data, null when nothing is allocated.
template <typename T>
struct WorkArray {
  int nCap;
  T *pData;
};

// A count and that many owned pointers.
struct PointerList {
  int nCount;
  void **ppItems;
};

// One set of postfix functions: the objectives or the rows.
struct CodeBlock {
  int nFuncs;      // functions in the block
  int nCap;        // function slots; every per-function array holds at least this many
  int nAdded;      // functions added by linearisation or relaxation after the load
  int nCodeUsed;   // code words in use
  int nCodeCap;    // code words allocated
  int nBlanked;    // words overwritten with EP_NO_OP since the last compaction
  int nAuxFirst;   // first auxiliary variable of the reformulation code, -1 none
  int nAuxMark;    // its companion marker, -1 none
  int *paiBegin;   // first word of each function; for the rows begin[count] = code length
  int *paiEnd;     // one past the last word of each function
  int *paiCode;    // the code words (borrowed from the caller while nCodeBorrowed is 1)
  int *panLength;  // words of each function
  char *pachType;  // objective: 'L' minimise, 'G' maximise; row: 'E', 'L', 'G' or 'N'
  int *panNonlinear;    // 1 when the validator found the function nonlinear, else 0
  double *padConstant;  // the row constant found by the analysis
  int *panMark;         // mark word of each function (taken over from linearisation)
  int *panLink;         // origin link of each function (reformulation code)
  void *apvReform[4];   // arrays of the reformulation code, released with the block
  int *panProperty;     // property code 0-5 set by KXsetConstraintProperty
  int nCodeBorrowed;    // 1 while paiCode points into a caller's array (not owned)
};

// The numbers that number operands refer to.
struct NumberTable {
  int nCount;
  int nCap;
  int nAdded;  // numbers appended by the builders
  double *padValues;
};

// The variables of an instruction-list model.
struct NlpVarData {
  int nCount;
  int nCap;
  int nIntCount;   // variables typed 'I' or 'B'
  int nAdded;      // variables appended by lin_add_variable
  int *paiMap;     // the model's own index, or -(ordinal) for an appended variable
  double *padLower;
  double *padUpper;
  double *padStart;    // start values; the evaluator's current point
  double *padWork;     // per-variable work of a load that keeps its code
  char *pachType;      // 'C', 'I' or 'B'
  double *padLowerCopy;  // copies of the bounds kept by other stages
  double *padUpperCopy;
};

// One string of the string table: its place in load order and the table's copy of it.
struct StringEntry {
  int nIndex;
  char *pszText;
};

// The strings of string operands and their values.
struct StringTable {
  int nCount;
  int nCap;
  StringEntry *paEntries;  // sorted by text once numbered; entries past count hold no text
  double *padValues;       // per string in load order
  int *paiPositions;       // per string in load order: its place among the sorted entries
};

// Where one variable occurs in the code, as the evaluator keeps it.
struct VarOccurrence {
  int nVar;     // -1 in an entry not in use
  int nSecond;  // -1
  double dValue;
  int nObjOcc;
  int nObjCap;
  int nRowOcc;
  int nRowCap;
  int *paiObjList;
  int *paiRowList;
};

struct VarOccurrenceTable {
  int nCount;
  int nCap;
  VarOccurrence *paEntries;
};

// The columns of one function's row at the time its property changed.
struct PropertyPattern {
  int nCols;
  int *paiCols;
};

// Changes made by KXsetConstraintProperty.
struct PropertyChangeList {
  int nCap;
  int nCount;
  int *paiFunc;  // -1 the objective
  int *panProperty;
  PropertyPattern *paPattern;  // nCap entries
};

// One array of an entry of the tangent-cut samples.
struct TangentSampleEntry {
  int nLen;
  double *padValues;
};

// Data of the tangent-cut code: created there, released with the record.
struct TangentCutSamples {
  int anCounters[3];
  double *apadArrays[4];
  void *pvGenerator;  // the random generator of the sampling
  int nEntries;
  TangentSampleEntry *paEntries;
};

// One recorded cut of the global optimiser's convex model.
struct TangentCutEntry {
  int kind;      // 1 declared-convexity cut, 2 semidefinite cut of a product clique
  int source;    // kind 1: index into the global model's property list; 2: the clique
  char sense;    // 'L' or 'G'
  double rhs;
  int nCoef;
  double *coef;  // kind 1: per column of the property entry (and the objective column);
                 // kind 2: per position of the clique's lifted vector
};

// The recorded cuts of a relaxation model, kept as data so that their rows can be
// deleted from the convex model and added again.  row per entry: the index of its row
// in the convex model, 0 pending (no row yet; row 0 never holds a cut), -1 none.
struct TangentCutTable {
  int count;
  int capacity;  // 0 until the first cut, then 100, doubled as needed
  int *row;
  TangentCutEntry *entries;
};

struct EvalWorkspace;
struct ProductTable;

struct InstructionList {
  CodeBlock *pObjectives;  // exactly one function after a load
  CodeBlock *pRows;        // one function per row
  NumberTable *pNumbers;
  StringTable *pStrings;
  VarOccurrenceTable *pOccurrences;
  double *padConstants;  // [0] big-M, [1] delta, [2] 1e30, [3] 1e15, [4] 5e-15
  NlpVarData *pVars;

  // Evaluator work stacks (capacity 100 after a load).
  WorkArray<double> evValueStack;
  WorkArray<double> evDerivStack;
  WorkArray<double> evLowerStack;
  WorkArray<double> evUpperStack;
  PointerList evLevelLists;
  PointerList evTapeLists;
  WorkArray<int> evFaultCount;
  WorkArray<int> evOperandKind;
  WorkArray<int> evVarListHead;  // per level: head of its linear-term list
  WorkArray<int> evLevelLink;    // per level: head of its quadratic-term list
  // Node pool of the evaluator's term lists.
  WorkArray<double> evNodeCoef;
  WorkArray<int> evNodeAux;  // nonlinear mark, or the head of an inner list
  WorkArray<int> evNodeVar;
  WorkArray<int> evNodeNext;

  // The loader's analysis: the linear part of the objective and of the rows.
  WorkArray<int> objEntryCount;    // per objective
  WorkArray<int> rowEntryCount;    // per row; becomes the row starts
  WorkArray<int> varCursor;        // per variable, while ordering the objective entries
  WorkArray<int> varNonlinear;     // per variable: 1 once counted as occurring nonlinearly
  WorkArray<int> colStarts;        // per variable: start of its row entries
  WorkArray<int> rowPartVar;       // variable of each row entry; its row after the turn
  WorkArray<int> rowPartMark;      // 1 for a nonlinear row entry (a zero value after the turn)
  WorkArray<int> objVarStarts;     // per variable: start of its objective entries
  WorkArray<int> objPartVar;       // variable of each objective entry
  WorkArray<int> objPartMark;      // 1 for a nonlinear objective entry
  WorkArray<double> rowPartCoef;   // linear coefficient of each row entry
  WorkArray<double> objPartCoef;   // linear coefficient of each objective entry
  WorkArray<double> objCosts;      // per variable
  WorkArray<double> rowConstants;  // per row: minus the function's constant term
  WorkArray<double> objConstants;  // per objective: its constant term
  // Nonlinear pattern handed to the model.
  WorkArray<int> nlpColStarts;
  WorkArray<int> nlpRows;
  WorkArray<int> nlpColCounts;
  WorkArray<int> nlpObjCols;
  // Second-derivative work of the evaluator.
  WorkArray<int> derHessIndex;
  WorkArray<int> derHessStarts;
  WorkArray<int> derHessVars;
  WorkArray<double> derHessValues;
  // Quadratic terms found by the analysis.
  WorkArray<int> quadRows;    // -1 the objective
  WorkArray<int> quadFirst;   // the larger variable; the linear marker counts as largest
  WorkArray<int> quadSecond;  // the smaller variable
  WorkArray<int> quadRowMarks;
  WorkArray<double> quadCoef;
  WorkArray<int> evListWork;
  // Derivative-pattern work of the evaluator.
  WorkArray<int> derPatStarts;
  WorkArray<int> derPatVars;
  WorkArray<int> derPatMarks;

  PropertyChangeList *pPropertyChanges;
  TangentCutSamples *pTangentSamples;
  TangentCutTable *pTangentCuts;  // created empty with the record

  int nFreeHead;        // first free node of the pool, -1 none
  int nQuadTerms;       // entries used in the quadratic-term arrays
  int nLinearMarker;    // variable index standing for the factor 1, -1 off
  int nQuadForm;        // 1 while the model is loaded as a quadratic model
  int nQuadSoFar;       // 1 while every nonlinear part met is quadratic
  int nObjNlOcc;        // (objective, variable) pairs with a nonlinear occurrence
  int nRowNlOcc;        // the same over the rows
  int nObjEntries;      // entries of the objective's linear part
  int nRowEntries;      // entries of the rows' linear part
  int nFailingFunc;     // -2 none, -1 the objective, else the row
  int nFunEvals;
  int nDevEvals;
  int nHesEvals;
  int nReserved;
  int nEvalState;
  TimeStamp tsLoadStart;
  // The evaluator's Taylor, pattern and derivative storage (created on first use).
  EvalWorkspace *pEvalWork;

  // Quadratic lifting on the atomic relaxation model: the recorded product pairs and
  // their groups (owned; created by the first lifting).
  ProductTable *pProductTable;
};

// Creates the model's record (0 at once when it has one); 2001 leaves none.
int inl_create_nlp_record(KXmodel model);
// Sets the record's five built-in constants: the big-M and the delta of the model's
// MIP parameters, the infinity 1e30, the slope 1e15 and the zero threshold 5e-15.
// 0, or the code of a failed parameter read (the last three then stay as they were).
int inl_set_builtin_constants(KXmodel model);
// Releases the record and everything it owns and clears the pointer; null-safe.
int inl_free_nlp_record(InstructionList **pList);
// Creates (when null) and sizes a stand-alone block for n functions and 10·n words.
int inl_alloc_code_block(CodeBlock **pBlock, int n);
int inl_free_code_block(CodeBlock **pBlock);
// Grows the occurrence table (variable < 0) or one of a variable's occurrence lists
// (which 0 the objective list, 1 the row list).  0 or 2001.
int inl_grow_var_occurrence_table(VarOccurrenceTable *table, int which, int variable);
int inl_cmp_var_occurrence(const void *a, const void *b);
int inl_cmp_int_asc(const void *a, const void *b);

// Resets the counters of a block as creation and release do.
void inl_reset_code_block(CodeBlock *block);
// Sizes the per-function arrays of a block (begin, end, length, type, property and
// constant) to nCap + 1 zeroed entries; 0 or 2001.
int inl_alloc_function_arrays(CodeBlock *block);
// Sizes the per-function flags of a block (nonlinear, mark and link) to nCap + 1 zeroed
// entries, replacing what they held; 0 or 2001.
int inl_alloc_function_flags(CodeBlock *block);
// Sizes the variables' map, bounds, start values and types to nCap zeroed entries.
int inl_alloc_var_arrays(NlpVarData *vars);
// Sizes the evaluator's level stacks to 100 entries each and starts its variable-list
// head and level link at -1; 0 or 2001.
int inl_alloc_eval_stacks(InstructionList *il);
// Releases the data of a work array and clears its capacity.
template <typename T>
inline void inl_free_work(WorkArray<T> *w) {
  mem_free(&w->pData);
  w->nCap = 0;
}
// Sizes a work array to n zeroed entries (replacing what it held); 0 or 2001.
int inl_alloc_work(WorkArray<int> *w, int n);
int inl_alloc_work(WorkArray<double> *w, int n);
// Grows a work array to at least n entries, keeping its contents (new entries zero).
int inl_grow_work(WorkArray<int> *w, int n);
int inl_grow_work(WorkArray<double> *w, int n);
