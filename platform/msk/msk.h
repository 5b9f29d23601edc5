// Our interior-point layer: the calls the library makes of an interior-point engine,
// with our own declarations.  The engine behind them is built in this folder.
#pragma once

typedef int MSKrescodee;   // response code: 0 is success
typedef int MSKstreamtypee;

struct MskEnv;
struct MskTask;
typedef MskEnv *MSKenv_t;
typedef MskTask *MSKtask_t;

typedef void (*MSKexitfunc)(void *handle, const char *file, int line, const char *msg);
typedef void (*MSKstreamfunc)(void *handle, const char *text);

constexpr MSKrescodee MSK_RES_OK = 0;
constexpr MSKrescodee MSK_RES_ERR_SPACE = 1051;
constexpr MSKrescodee MSK_RES_ERR_PARAM_NAME = 1205;
constexpr MSKrescodee MSK_RES_ERR_NULL_ENV = 1060;
constexpr MSKrescodee MSK_RES_ERR_NULL_TASK = 1061;
enum { MSK_STREAM_LOG = 0, MSK_STREAM_MSG = 1, MSK_STREAM_ERR = 2, MSK_STREAM_WRN = 3 };

MSKrescodee MSK_makeenv(MSKenv_t *env, void *usrptr, void *mallocfunc, void *freefunc,
                        const char *dbgfile);
MSKrescodee MSK_initenv(MSKenv_t env);
MSKrescodee MSK_deleteenv(MSKenv_t *env);
MSKrescodee MSK_putexitfunc(MSKenv_t env, MSKexitfunc exitfunc, void *handle);
// The exit function of one task: a fatal error inside that task's work reaches it in
// place of the environment's, so that tasks of one environment on several threads each
// report to their own model.
MSKrescodee MSK_puttaskexitfunc(MSKtask_t task, MSKexitfunc exitfunc, void *handle);
MSKrescodee MSK_linkfunctoenvstream(MSKenv_t env, MSKstreamtypee whichstream, void *handle,
                                    MSKstreamfunc func);
MSKrescodee MSK_maketask(MSKenv_t env, int maxnumcon, int maxnumvar, MSKtask_t *task);
MSKrescodee MSK_deletetask(MSKtask_t *task);
MSKrescodee MSK_getnadouparam(MSKtask_t task, const char *paramname, double *parvalue);
MSKrescodee MSK_getversion(int *major, int *minor, int *build, int *revision);

// ---- Tasks: problem data, parameters, optimisation, solutions and basis solves --------
// Codes passed as plain integers:
//   bound keys        0 lower only, 1 upper only, 2 fixed, 3 free, 4 ranged
//   status keys       1 basic, 2 superbasic, 3 at lower, 4 at upper, 5 fixed
//   which solution    0 interior point, 1 basic
//   accumulation mode 0 columns (variables), 1 rows (constraints)
//   objective sense   1 minimise, 2 maximise
//   cone types        0 quadratic cone, 1 rotated quadratic cone
//   optimizer         0 free, 1 interior point, 2 conic, 3 nonconvex, 4 primal simplex,
//                     5 dual simplex, 7 free simplex, 10 concurrent
//   solution status   0 unknown, 1 optimal, 2 primal feasible, 3 dual feasible,
//                     5 primal infeasibility certificate, 6 dual infeasibility
//                     certificate, 8 near optimal, 13 unusable
//   problem status    0 unknown, 4 primal infeasible, 5 dual infeasible, 6 both
// Objective values, duals and certificates are given in the task's own sense: the row
// duals y and the bound duals slx, sux satisfy c + Qx = A'y + slx - sux (+ snx) at an
// optimum, so that for a minimisation slx, sux >= 0 and for a maximisation <= 0.
constexpr MSKrescodee MSK_RES_ERR_INDEX = 1200;
constexpr MSKrescodee MSK_RES_ERR_INF_NAME = 1230;
constexpr MSKrescodee MSK_RES_ERR_BASIS_SINGULAR = 1266;
constexpr MSKrescodee MSK_RES_ERR_QOBJ_NOT_CONVEX = 1295; // objective quadratic not convex in its sense
constexpr MSKrescodee MSK_RES_ERR_QCON_NOT_CONVEX = 1293; // a quadratic row not convex for its bounds
constexpr MSKrescodee MSK_RES_ERR_QCON_TWO_SIDED = 1292; // a quadratic row with two finite bounds
constexpr MSKrescodee MSK_RES_ERR_NO_SOLUTION = 1265; // the solution asked for is not defined
constexpr MSKrescodee MSK_RES_ERR_NO_BASIS_SOL = 1600; // basis solves without an optimal basis
constexpr MSKrescodee MSK_RES_ERR_INTERNAL = 3000;
constexpr MSKrescodee MSK_RES_ERR_CONE_OVERLAP = 1302;
constexpr MSKrescodee MSK_RES_TRM_MAX_ITERATIONS = 4000;
constexpr MSKrescodee MSK_RES_TRM_MAX_TIME = 4001;
constexpr MSKrescodee MSK_RES_TRM_OBJECTIVE_RANGE = 4002;
constexpr MSKrescodee MSK_RES_TRM_STALL = 4006;
constexpr MSKrescodee MSK_RES_TRM_USER_CALLBACK = 4007;
constexpr MSKrescodee MSK_RES_TRM_NUMERICAL = 4025;

typedef int (*MSKcallbackfunc)(MSKtask_t task, void *handle, int caller);

MSKrescodee MSK_puttaskname(MSKtask_t task, const char *name);
MSKrescodee MSK_putnaintparam(MSKtask_t task, const char *name, int value);
MSKrescodee MSK_putnadouparam(MSKtask_t task, const char *name, double value);
MSKrescodee MSK_getnaintparam(MSKtask_t task, const char *name, int *value);
MSKrescodee MSK_putcallbackfunc(MSKtask_t task, MSKcallbackfunc func, void *handle);
MSKrescodee MSK_linkfunctotaskstream(MSKtask_t task, MSKstreamtypee whichstream, void *handle,
                                     MSKstreamfunc func);
// Replaces the task's linear data.  Column j's entries are asub/aval[aptrb[j] ..
// aptre[j]-1]; bkc/blc/buc and bkx/blx/bux are the row and column bounds.
MSKrescodee MSK_inputdata(MSKtask_t task, int maxnumcon, int maxnumvar, int numcon, int numvar,
                          const double *c, double cfix, const int *aptrb, const int *aptre,
                          const int *asub, const double *aval, const int *bkc,
                          const double *blc, const double *buc, const int *bkx,
                          const double *blx, const double *bux);
MSKrescodee MSK_putmaxnumcone(MSKtask_t task, int maxnumcone);
MSKrescodee MSK_appendcone(MSKtask_t task, int conetype, double conepar, int nummem,
                           const int *submem);
MSKrescodee MSK_putmaxnumqnz(MSKtask_t task, int maxnumqnz);
// Objective terms: entry (qosubi[k], qosubj[k]) of Q, objective c'x + 1/2 x'Qx.  An
// off-diagonal entry stands for both Q(i,j) and Q(j,i); repeated entries add up.
MSKrescodee MSK_putqobj(MSKtask_t task, int numqonz, const int *qosubi, const int *qosubj,
                        const double *qoval);
// Row terms: row qcsubk[k] becomes a'x + 1/2 x'Q_k x, entries as for the objective.
MSKrescodee MSK_putqcon(MSKtask_t task, int numqcnz, const int *qcsubk, const int *qcsubi,
                        const int *qcsubj, const double *qcval);
MSKrescodee MSK_putobjsense(MSKtask_t task, int sense);
MSKrescodee MSK_putcfix(MSKtask_t task, double cfix);
MSKrescodee MSK_putclist(MSKtask_t task, int num, const int *subj, const double *val);
MSKrescodee MSK_putaij(MSKtask_t task, int i, int j, double aij);
MSKrescodee MSK_putaijlist(MSKtask_t task, int num, const int *subi, const int *subj,
                           const double *valij);
MSKrescodee MSK_putbound(MSKtask_t task, int accmode, int i, int bk, double bl, double bu);
MSKrescodee MSK_putboundlist(MSKtask_t task, int accmode, int num, const int *sub,
                             const int *bk, const double *bl, const double *bu);
// Changes one side of a bound: lower 1 for the lower side, 0 for the upper; finite 0
// removes that side.
MSKrescodee MSK_chgbound(MSKtask_t task, int accmode, int i, int lower, int finite,
                         double value);
MSKrescodee MSK_getbound(MSKtask_t task, int accmode, int i, int *bk, double *bl, double *bu);
MSKrescodee MSK_getnumcon(MSKtask_t task, int *numcon);
// Checks that the quadratic parts are convex in the task's sense and for the rows'
// bounds: 0, or MSK_RES_ERR_QOBJ_NOT_CONVEX, MSK_RES_ERR_QCON_NOT_CONVEX,
// MSK_RES_ERR_QCON_TWO_SIDED.
MSKrescodee MSK_checkconvexity(MSKtask_t task);
MSKrescodee MSK_optimize(MSKtask_t task);
MSKrescodee MSK_getnaintinf(MSKtask_t task, const char *name, int *value);
MSKrescodee MSK_getnadouinf(MSKtask_t task, const char *name, double *value);
MSKrescodee MSK_getlintinf(MSKtask_t task, int item, long long *value);
MSKrescodee MSK_solutiondef(MSKtask_t task, int whichsol, int *isdef);
// Every output pointer may be null.
MSKrescodee MSK_getsolution(MSKtask_t task, int whichsol, int *prosta, int *solsta, int *skc,
                            int *skx, int *skn, double *xc, double *xx, double *y,
                            double *slc, double *suc, double *slx, double *sux,
                            double *snx);
MSKrescodee MSK_getsolutioni(MSKtask_t task, int accmode, int i, int whichsol, int *sk,
                             double *x, double *sl, double *su, double *sn);
MSKrescodee MSK_getprimalobj(MSKtask_t task, int whichsol, double *value);
MSKrescodee MSK_getdualobj(MSKtask_t task, int whichsol, double *value);
// Accepts a starting point; the engine starts from its own point and does not keep it.
MSKrescodee MSK_putsolution(MSKtask_t task, int whichsol, const int *skc, const int *skx,
                            const int *skn, const double *xc, const double *xx,
                            const double *y, const double *slc, const double *suc,
                            const double *slx, const double *sux, const double *snx);
// Factors the basis of the optimal basic solution: basis[k] is i < numcon for the slack
// of row i, numcon + j for column j.  The slack of a row enters B as +e_i.
MSKrescodee MSK_initbasissolve(MSKtask_t task, int *basis);
// transp 0: B x = b, b given by row at sub[0 .. *numnz-1] of the dense val, x by basis
// position; transp 1: B' x = b with b by basis position and x by row.  On return sub and
// *numnz list the nonzeros of the result in val; sub and val hold numcon entries.
MSKrescodee MSK_solvewithbasis(MSKtask_t task, int transp, int *numnz, int *sub, double *val);

// Raises a fatal error in the engine: the installed exit function is called.  The
// library's handler reports it to the host and never ends the process.
void msk_raise_fatal(MSKenv_t env, const char *file, int line, const char *msg);
// The same inside a task's work: the task's exit function when it has one.
void msk_raise_task_fatal(MSKtask_t task, const char *file, int line, const char *msg);
