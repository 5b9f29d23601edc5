// The evaluator's records: the workspace that a model's instruction list owns beside
// the per-level stacks and the node pool (Taylor vectors, the function pattern, the
// load-time derivative lists, the quadratic cache, the linearity classes), and the state
// of one call of the interpreter that every operator works on.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// What a call computes, derived from the mode and the outputs given.
constexpr int EV_WORK_NONE = -1;
constexpr int EV_WORK_SYMBOLIC = 0;
constexpr int EV_WORK_VALUE = 1;
constexpr int EV_WORK_DERIVATIVE = 2;
constexpr int EV_WORK_TAYLOR = 3;

constexpr int EV_DERIV_FORWARD = 0;
constexpr int EV_DERIV_REVERSE = 1;

// Linearity class of a function, written by a symbolic pass over it.
constexpr int EV_CLASS_LINEAR = 0;
constexpr int EV_CLASS_NONLINEAR = 1;
constexpr int EV_CLASS_QUADRATIC = 2;
constexpr int EV_CLASS_NOT_QUADRATIC = 3;

// Kinds of a Taylor vector (entry 0); k >= 2 is the single pattern variable k - 2.
constexpr int TV_KIND_CONSTANT = 0;
constexpr int TV_KIND_GENERAL = 1;

// Tape references of a level.
constexpr int EV_REF_NODE = -1;
constexpr int EV_REF_CONSTANT = -2;

// The zero threshold and the library's infinity of the operators.
constexpr double EV_ZERO = 5e-15;
constexpr double EV_HUGE = 1e30;

// One Taylor coefficient vector per stack level.
struct TaylorWork {
  int nRows;
  int nCols;
  double **ppRows;
};

// The vector delivered by the last Taylor call.
struct TaylorOut {
  int nLen;
  double *padData;
};

// Constant second-order vectors of the functions found quadratic: slot 0 the objective,
// slot i + 1 row i.
struct QuadCache {
  int nSlots;
  int nWidth;  // longest vector stored
  double **ppSlots;
};

struct EvalWorkspace {
  TaylorWork evTaylorWork;
  TaylorOut evTaylorOut;
  // The pattern of the last function whose Taylor work ran: model variable -> position
  // (-1 absent), the variables by position, their count and the owner's key (-2 none).
  WorkArray<int> evPatternMap;
  WorkArray<int> evPatternVars;
  int nPatternCount;
  int nPatternOwner;
  // The nonlinear variables of every function: the objective's are entries
  // 0 .. start[0] - 1, row r's start[r] .. start[r + 1] - 1.
  WorkArray<int> derNlVarStart;
  WorkArray<int> derNlVars;
  int nNlVarsBuilt;  // 1 once the lists hold the current load
  // The linear lists: head per function (slot 0 objective, i + 1 row i; entry numbers,
  // 0 empty); entry j + 1 is the cost of column j, entry nCols + e + 1 matrix element e.
  WorkArray<int> derLinHead;
  WorkArray<int> derLinNext;
  WorkArray<int> derLinCol;
  int nLinCols;  // the column count the lists were built for
  QuadCache derQuadCache;
  // The full gradient of the callbacks (one entry per variable).
  WorkArray<double> evGradWork;
  // Linearity class per function of the objective and row blocks.
  WorkArray<int> evObjClass;
  WorkArray<int> evRowClass;
};

// The state of one KXexecuteInstruct call.
struct EvalCall {
  KXmodel m;
  InstructionList *il;
  EvalWorkspace *ws;
  const CodeBlock *block;
  const int *code;
  int set, index;
  int rawMode;  // the mode as the caller gave it (-3 is otherwise read as 3)
  int pos, begin, end;
  int work;      // EV_WORK_*
  int method;    // EV_DERIV_*
  int interval;  // 1 when bounds and an interval output are given
  int dvar;      // the forward derivative's variable
  int order;     // Taylor order
  int L;         // Taylor vector length of the order
  int quadCheck;
  int nVars;
  const double *x, *lo, *up;
  int top;
  int nl, quad, opflag;  // the pass flags
  int tape;              // index of the last tape entry, -1 empty
  int status;            // a status an operator recorded; stops the loop

  double *val() const { return il->evValueStack.pData; }
  double *der() const { return il->evDerivStack.pData; }
  double *lower() const { return il->evLowerStack.pData; }
  double *upper() const { return il->evUpperStack.pData; }
  int *fault() const { return il->evFaultCount.pData; }
  int *kind() const { return il->evOperandKind.pData; }
  int *vlist() const { return il->evVarListHead.pData; }
  int *link() const { return il->evLevelLink.pData; }
  double *tv(int level) const { return ws->evTaylorWork.ppRows[level]; }
  bool symbolic() const { return work == EV_WORK_SYMBOLIC; }
  bool forward() const { return work == EV_WORK_DERIVATIVE && method == EV_DERIV_FORWARD; }
  bool reverse() const { return work == EV_WORK_DERIVATIVE && method == EV_DERIV_REVERSE; }
  bool taylor() const { return work == EV_WORK_TAYLOR; }
  // Value, derivative and Taylor work compute the value at the point.
  bool point() const { return work >= EV_WORK_VALUE; }
};

// The model's workspace, created on first use; null when it cannot be allocated.
EvalWorkspace *ev_workspace(InstructionList *il);
void ev_free_workspace(EvalWorkspace **pWork);
