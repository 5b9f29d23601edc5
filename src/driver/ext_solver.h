// The external LP-solver record: a table of operations that the library calls instead
// of its own simplex code when a model asks for it.  The environment owns the record,
// the record owns solverData, each model owns its pExtSolverData.
#pragma once

#include "kavor.h"

// Describes a replaceable LP solver as a table of function pointers with two levels of state. The
// solver-wide solverData comes with the installation, and createTask derives from it one task per
// model, which the other model operations receive as their data argument. A task is created first,
// then loaded, given parameters and a basis, optimised and queried. Tasks are released before
// solverData. The fields have to match the public typedefs, which the installing source asserts at
// compile time.
struct ExtSolverRecord;

// These three are functions that the library hands to the solver, through setExitFunc, setCallback
// and setLogFunc; each comes with a pointer that the solver passes back.
typedef void (*KXextExitFn)(void *userData, const char *file, int line, const char *message);
typedef int (*KXextProgressFn)(KXmodel model, int location, void *data, void *solverTask);
typedef void (*KXextStreamFn)(void *handle, const char *text);

struct ExtSolverRecord {
  // Takes the address of the pointer, so the solver can clear it; may be null.
  void (*releaseSolver)(void **solverData);
  // Can signal failure through *error or by returning null; opt_ext_task treats both as failure.
  void *(*createTask)(KXmodel model, void *solverData, int *error);
  // Receives the whole record, so solverData is still reachable while a task is being released.
  void (*releaseTask)(void **data, ExtSolverRecord *record);
  // The row count comes before the column count. The matrix is stored by columns with separate
  // starts and lengths, so gaps are possible: a start of 4 and a length of 3 mean entries 4 to 6,
  // wherever the next column begins.
  int (*loadData)(KXmodel model, void *data, int nCons, int nVars, int objSense, double objConst,
                  const double *c, const double *rhs, const char *rowTypes, int nNonz,
                  const int *colBeg, const int *colLen, const double *values,
                  const int *rowIndex, const double *lower, const double *upper);
  int (*setLowerBounds)(KXmodel model, void *data, int n, const int *columns, const double *values);
  int (*setUpperBounds)(KXmodel model, void *data, int n, const int *columns, const double *values);
  int (*setRhs)(KXmodel model, void *data, int n, const int *rows, const double *values);
  int (*setColumnCoefs)(KXmodel model, void *data, int column, int n, const int *rows,
                        const double *values);
  int (*deleteColumnCoefs)(KXmodel model, void *data, int column, int n, const int *rows);
  int (*setCosts)(KXmodel model, void *data, int n, const int *columns, const double *values);
  int (*setObjConst)(KXmodel model, void *data, double value);
  int (*setRowTypes)(KXmodel model, void *data, int n, const int *rows, const char *types);
  // Has no length array, unlike addColumns, so the extent of a row has to follow from rowBeg.
  int (*addRows)(KXmodel model, void *data, int n, const char *rowTypes, const int *rowBeg,
                 const double *values, const int *columns, const double *rhs);
  int (*addColumns)(KXmodel model, void *data, int n, const int *colBeg, const int *colLen,
                    const double *values, const int *rows, const double *costs,
                    const double *lower, const double *upper);
  int (*deleteRows)(KXmodel model, void *data, int n, const int *rows);
  int (*deleteColumns)(KXmodel model, void *data, int n, const int *columns);
  int (*loadBasis)(KXmodel model, void *data, const int *colStatus, const int *rowStatus);
  int (*setIntParam)(KXmodel model, void *data, int id, int value);
  int (*setDouParam)(KXmodel model, void *data, int id, double value);
  int (*optimize)(KXmodel model, void *data, int method, int *flag);
  // This and the three solves after it may be null.
  int (*btranSparse)(KXmodel model, void *data, int *inCount, const int *inIndex,
                     const double *inValue, int *outCount, int *outIndex, double *outValue);
  int (*btranDense)(KXmodel model, void *data, const double *in, double *out);
  int (*ftranSparse)(KXmodel model, void *data, int *inCount, const int *inIndex,
                     const double *inValue, int *outCount, int *outIndex, double *outValue);
  int (*ftranDense)(KXmodel model, void *data, const double *in, double *out);
  void *spare5;
  void *spare6;
  // Works on the environment and solverData instead of a model's task, so it can be called before
  // any task exists.
  int (*setExitFunc)(KXenv env, void *solverData, KXextExitFn exitFunc, void *exitData);
  int (*setCallback)(KXmodel model, void *data, KXextProgressFn progress, void *progressData);
  int (*setLogFunc)(KXmodel model, void *data, KXextStreamFn func, void *handle);
  int (*getSolution)(KXmodel model, void *data, int which, int *modelStatus, int *primalStatus,
                     int *dualStatus, int *basisStatus, int *colStatus, int *rowStatus,
                     double *x, double *slacks, double *duals, double *reducedCosts,
                     double *pobj, double *dobj, double *pinf, double *dinf);
  // The result is untyped: the caller has to supply storage of the type that belongs to the item.
  int (*getInfo)(KXmodel model, void *data, int item, void *result);
  // Never null in an installed record, and shared by the tasks of all models in the environment.
  void *solverData;
};

// Installs the interior-point layer's simplex engine as the environment's external
// solver.
int opt_install_mosek_simplex(KXenv env);
