// Our nonlinear-solver layer: the calls the library makes of a nonlinear solver, with
// our own declarations.  Ipopt (with MUMPS) stands behind them.
//
// A caller sizes a control vector of COIDEF_SIZE() ints, zero-fills it, initialises it
// with COIDEF_INI, describes the model with the value calls, registers its callbacks
// and runs COI_SOLVE.  The vector holds plain data only (the definitions, the callback
// addresses and the user memory); COI_SOLVE owns everything else and frees it before
// it returns.  Every definition and registration returns 0, or nonzero when the vector
// was not initialised or the value is refused (the definition is then unchanged).
//
// The model: NUMVAR columns and NUMCON rows, one of them (OBJCON) the objective.  Row
// types are 0 equality, 1 greater-or-equal, 2 less-or-equal, 3 free.  A row's value is
// compared with its right-hand side; the objective is the value of its row less that
// row's right-hand side, minimised for OPTDIR -1 and maximised for +1.  The Jacobian is
// column-wise (NUMNZ entries, NUMNLNZ of them nonlinear); linear entries keep the value
// READMATRIX gave them, nonlinear ones come from FDEVAL.  Indices count from 0.
#pragma once

// Callbacks.  Each returns 0, except that a nonzero return of PROGRESS stops the run.
// user memory is the address registered with COIDEF_USRMEM.

// Bounds (pre-filled -1e30 and 1e30; from 1e20 on a bound is infinite), current values
// (pre-filled 0), variable statuses (unused), row types, right-hand sides, row statuses
// (unused), column starts (n + 1), row numbers, values and nonlinear flags (NUMNZ each)
// of the Jacobian, then n, m and NUMNZ.  Called once per run.
typedef int (*CoiReadMatrixFn)(double *lower, double *curr, double *upper, int *vsta, int *type,
                               double *rhs, int *esta, int *colsta, int *rowno, double *value,
                               int *nlflag, int n, int m, int nz, void *usrmem);
// Value (mode 1), derivatives of the listed columns (mode 2, written at their column
// index into jac) or both (mode 3) of one row at x.  The value includes the linear terms
// when FVINCLIN is 1.  ignerr is 0; a failed evaluation raises *errcnt.  newpt is 1 when
// x differs from the point of the previous evaluation call.  n, then the list length.
typedef int (*CoiFdEvalFn)(double *x, double *g, double *jac, int rowno, const int *jcnm,
                           int mode, int ignerr, int *errcnt, int newpt, int n, int nj,
                           void *usrmem);
// Hessian of the Lagrangian, sum over rows of u[row] times the row's Hessian: mode 1
// sets *nhess to the number of entries, mode 2 writes their row and column indices,
// mode 3 adds the values at x (the layer zeroes them first).  *nodrv = 1 tells the layer
// that no second derivatives are available.  n and m, then the entry count, the mode.
typedef int (*Coi2DLagrFn)(double *x, const double *u, int *hsrw, int *hscl, double *hsvl,
                           int *nodrv, int n, int m, int *nhess, int mode, void *usrmem);
// Hessian of one row times a direction dx at x, for the listed columns (written at their
// column index into d2g).  *nodrv = 1: no second derivatives for this call.  newpt as
// for FDEVAL; then n and the list length.
typedef int (*Coi2DDirFn)(double *x, double *dx, double *d2g, int rowno, const int *jcnm,
                          int newpt, int *nodrv, int n, int nj, void *usrmem);
// Model status and solver status of the run (pairs below), its iterations and objective.
typedef int (*CoiStatusFn)(int modsta, int solsta, int iter, double objval, void *usrmem);
// The final point: column values, marginals (reduced costs in the model's sense), basis
// codes (0 at lower, 1 at upper, 2 basic, 3 superbasic) and statuses (0), row values,
// marginals (duals with the sign of the simplex's), basis codes and statuses, n and m.
typedef int (*CoiSolutionFn)(const double *xval, const double *xmar, const int *xbas,
                             const int *xsta, const double *yval, const double *ymar,
                             const int *ybas, const int *ysta, int n, int m, void *usrmem);
// Journal lines: line k is llen[k] characters at msgv + k * linewidth.  The second count
// covers every line of the call, the third the lines that belong to the summary (the
// first count is 0).
typedef int (*CoiMessageFn)(int smsg, int dmsg, int nmsg, const int *llen, void *usrmem,
                            const char *msgv, int linewidth);
// An evaluation error of a row (colno -1) or a column (rowno -1): its text of msglen
// characters.
typedef int (*CoiErrMsgFn)(int rowno, int colno, int posno, int msglen, void *usrmem,
                           const char *msg);
// After each iteration: integer items iteration, phase (1 in the restoration phase),
// violated rows; real items sum of violations, objective in the model's sense, dual
// infeasibility; the current point.
typedef int (*CoiProgressFn)(int nint, const int *intItems, int nreal, const double *realItems,
                             const double *x, void *usrmem);
// Hands out one option per call: its name in 8 characters (blank padded; all blanks end
// the list) and its value in *rval, *ival or *lval.  ncall counts from 1.
typedef int (*CoiOptionFn)(int ncall, double *rval, int *ival, int *lval, void *usrmem,
                           char *name);

// Status pairs handed to STATUS (solver status, model status): success (1, 2), or (1, 1)
// for a model without nonlinear entries; acceptable level (1, 7); infeasibility detected
// (1, 5); diverging iterates (1, 3); iteration or time limit (2, k); stop asked by
// PROGRESS (8, k); small step, failed restoration or step error (4, k), k being 7 when
// the last point meets RTNWMI and 6 otherwise; invalid number or more evaluation errors
// than ERRLIM (5, 6); memory (3, 6).

// Options the layer knows (others are accepted and have no effect): LSSCAL scaling,
// RTREDG optimality tolerance, RTNWMI feasibility tolerance, RTNWMA acceptable
// feasibility tolerance, RTOBJR acceptable relative objective change, LFILOG journal
// frequency in iterations, RTMAXJ largest derivative (beyond it an evaluation fails),
// RTMAXV bound magnitude from which a bound counts as infinite.

// Banner lines that the layer writes to MESSAGE at the start of a run (each a substring
// of its line).
#define COI_BANNER_TITLE "C O N O P T 3"
#define COI_BANNER_MAKER "KAVOR nonlinear-solver layer"
#define COI_BANNER_PLACE "over Ipopt 3.11.9 with MUMPS"

// Length of the control vector in ints.
int COIDEF_SIZE(void);
// Initialises a zero-filled control vector with the layer's defaults.
int COIDEF_INI(int *cntvect);

int COIDEF_NUMVAR(int *cntvect, const int *value);    // columns, at least 1
int COIDEF_NUMCON(int *cntvect, const int *value);    // rows, the objective included
int COIDEF_NUMNZ(int *cntvect, const int *value);     // Jacobian entries
int COIDEF_NUMNLNZ(int *cntvect, const int *value);   // nonlinear Jacobian entries
int COIDEF_BASE(int *cntvect, const int *value);      // 0 only
int COIDEF_OPTDIR(int *cntvect, const int *value);    // -1 minimise, +1 maximise
int COIDEF_OBJCON(int *cntvect, const int *value);    // row of the objective
int COIDEF_ITLIM(int *cntvect, const int *value);     // iteration limit (0 and above)
int COIDEF_ERRLIM(int *cntvect, const int *value);    // evaluation errors allowed
int COIDEF_STDOUT(int *cntvect, const int *value);    // accepted; nothing goes to stdout
int COIDEF_INISTAT(int *cntvect, const int *value);   // accepted; statuses are not read
int COIDEF_FVFORALL(int *cntvect, const int *value);  // 1: FDEVAL also for linear rows
int COIDEF_FVINCLIN(int *cntvect, const int *value);  // 1: FDEVAL values include linear terms
int COIDEF_EMPTYROW(int *cntvect, const int *value);  // accepted
int COIDEF_EMPTYCOL(int *cntvect, const int *value);  // accepted
int COIDEF_DISCONT(int *cntvect, const int *value);   // accepted
int COIDEF_DEBUG2D(int *cntvect, const int *value);   // accepted
int COIDEF_RESLIM(int *cntvect, const double *value); // resource limit in seconds
int COIDEF_DEBUGFV(int *cntvect, const int *value);   // accepted
int COIDEF_MAXSUP(int *cntvect, const int *value);    // accepted
int COIDEF_NUM2D(int *cntvect, const int *value);     // Hessian entries of 2DLAGR

int COIDEF_USRMEM(int *cntvect, void *usrmem);
int COIDEF_MESSAGE(int *cntvect, CoiMessageFn fn);
int COIDEF_ERRMSG(int *cntvect, CoiErrMsgFn fn);
int COIDEF_STATUS(int *cntvect, CoiStatusFn fn);
int COIDEF_SOLUTION(int *cntvect, CoiSolutionFn fn);
int COIDEF_READMATRIX(int *cntvect, CoiReadMatrixFn fn);
int COIDEF_FDEVAL(int *cntvect, CoiFdEvalFn fn);
int COIDEF_2DDIR(int *cntvect, Coi2DDirFn fn);
int COIDEF_2DLAGR(int *cntvect, Coi2DLagrFn fn);
int COIDEF_OPTION(int *cntvect, CoiOptionFn fn);
int COIDEF_PROGRESS(int *cntvect, CoiProgressFn fn);

// Runs the solver on the described model: OPTION until a blank name, READMATRIX once,
// the iterations (FDEVAL, 2DLAGR or 2DDIR, PROGRESS, ERRMSG, MESSAGE), then STATUS and
// SOLUTION.  Returns 0 when it ran (whatever its outcome), 105 or 113 when memory ran
// out before the run, and another nonzero code when the vector or the model it
// describes cannot be run (no STATUS or SOLUTION then).
int COI_SOLVE(int *cntvect);

// Codes of COI_SOLVE other than 0.
#define COI_ERR_NOT_INITIALISED 1
#define COI_ERR_DEFINITION 2      // a count, a callback or the matrix is missing or wrong
#define COI_ERR_SOLVER 3          // the solver refused the problem or failed inside
#define COI_ERR_MEMORY_MODEL 105  // no memory for the model's arrays
#define COI_ERR_MEMORY_SOLVER 113 // no memory for the solver's set-up

// Version of the nonlinear solver: number and a suffix text; `len` is the room for the
// suffix.
int COI_VERSION(float *version, char *suffix, int len);
