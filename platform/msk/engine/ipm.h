// Barrier engine behind the interior-point call layer: a homogeneous self-dual
// primal-dual interior-point method (Nesterov-Todd scaling, Mehrotra predictor-corrector)
// over the nonnegative orthant and second-order cones, with an optional crossover to an
// optimal basis for linear problems.
//
// Problem (always a minimisation; the caller negates c and Q for a maximisation):
//
//   minimise    c'x + 1/2 x'Qx + cfix
//   subject to  blc_i <= a_i'x + 1/2 x'Q_i x <= buc_i    (row i; Q_i only for quadratic rows)
//               blx_j <= x_j <= bux_j
//               x_K in cone K for every cone listed
//
// Bounds carry a type so infinite values need no sentinel; values of the absent side are
// not read.  Q and Q_i must be positive semidefinite (a quadratic row is convex when it
// only has an upper bound: type up).  A quadratic row is reformulated internally as a
// rotated cone through a factor of Q_i.
//
// Dual sign conventions (minimisation):
//   c + Qx - A'y - slx + sux - snx = 0          (stationarity; for quadratic rows A'y
//                                                holds their gradient at x times y_i)
//   y = slc - suc,  slc, suc, slx, sux >= 0,  snx in the dual cone (self-dual: the cone),
//   slc_i > 0 only where row i is at its lower bound, and so on (complementarity).
//   Dual objective  = blc'slc - buc'suc + blx'slx - bux'sux + cfix  (- 1/2 x'Qx for QPs).
//
// Certificates (status primal_infeasible / dual_infeasible):
//   primal infeasible: y, slc, suc, slx, sux, snx with  A'y + slx - sux + snx = 0 and
//     blc'slc - buc'suc + blx'slx - bux'sux > 0 (only finite bounds contribute; the
//     duals of infinite bounds are 0); stored in the dual vectors of the result.
//   dual infeasible (unbounded): x with c'x < 0, Qx = 0, A x within the recession cone of
//     the rows (a_i'x >= 0 for rows with lower bound only, <= 0 upper only, = 0 for
//     two-sided), x_j likewise for column bounds, x_K in the cone; stored in x and xc.
#pragma once

#include <cstdint>
#include <vector>

namespace ipm {

enum BoundType : int {
  kFree = 0,    // -inf < v < +inf
  kLower = 1,   // lo <= v
  kUpper = 2,   // v <= up
  kRanged = 3,  // lo <= v <= up  (lo < up)
  kFixed = 4    // v == lo (== up)
};

// Whether a bound type has a finite lower (upper) bound.
inline bool finite_lower(BoundType t) { return t == kLower || t == kRanged || t == kFixed; }
inline bool finite_upper(BoundType t) { return t == kUpper || t == kRanged || t == kFixed; }

// Sparse matrix stored by columns (compressed sparse column).
struct CscMatrix {
  int rows = 0, cols = 0;
  std::vector<int> colStart;  // size cols + 1
  std::vector<int> rowIndex;  // size colStart[cols]
  std::vector<double> value;
};

enum ConeType : int {
  kQuadraticCone = 0,  // x1 >= ||(x2, ..., xk)||
  kRotatedCone = 1     // 2 x1 x2 >= ||(x3, ..., xk)||^2,  x1, x2 >= 0
};

struct Cone {
  ConeType type = kQuadraticCone;
  std::vector<int> members;  // column indices, in cone order; a column in at most one cone
};

// A convex quadratic row: adds 1/2 x'Q_i x to row `row` (lower triangle, order n).
struct QuadRow {
  int row = 0;
  CscMatrix q;
};

struct Problem {
  int n = 0;  // columns
  int m = 0;  // rows
  CscMatrix a;                    // m x n
  std::vector<double> c;          // size n
  double cfix = 0.0;              // objective constant
  CscMatrix q;                    // objective quadratic, lower triangle, n x n (empty: LP)
  std::vector<BoundType> rowType; // size m
  std::vector<double> blc, buc;   // size m
  std::vector<BoundType> colType; // size n
  std::vector<double> blx, bux;   // size n
  std::vector<QuadRow> qrows;
  std::vector<Cone> cones;
  // No quadratic objective, quadratic rows or cones: a linear program.
  bool linear() const { return q.rowIndex.empty() && qrows.empty() && cones.empty(); }
};

// Progress at the end of an iteration; returning nonzero stops the solve (status kStopped).
struct Progress {
  int iteration = 0;
  double primalObj = 0.0, dualObj = 0.0;
  double primalInf = 0.0, dualInf = 0.0;  // relative residual norms
  double mu = 0.0;                         // complementarity measure
  double tau = 1.0, kappa = 1.0;           // homogeneous variables
  double elapsed = 0.0;                    // seconds since the solve began
};
typedef int (*ProgressFn)(const Progress &p, void *user);
typedef void (*LogFn)(const char *line, void *user);  // one line, no trailing newline

struct Options {
  double tolPfeas = 1e-8;   // relative primal feasibility
  double tolDfeas = 1e-8;   // relative dual feasibility
  double tolRelGap = 1e-8;  // relative gap
  double tolInfeas = 1e-10; // certificate acceptance (relative)
  double tolNearRel = 1e3;  // stall: accept as near optimal within tol * tolNearRel
  int maxIterations = 400;
  double maxTime = -1.0;    // seconds; < 0: no limit
  bool scale = true;        // geometric + equilibration scaling of the data
  bool crossover = false;   // LP only: run the crossover to a basis after optimality
  int verbosity = 0;        // 0 silent, 1 summary, 2 iteration log
  LogFn log = nullptr;
  void *logUser = nullptr;
  ProgressFn progress = nullptr;
  void *progressUser = nullptr;
};

enum Status : int {
  kOptimal = 0,
  kPrimalInfeasible = 1,  // certificate in the dual vectors
  kDualInfeasible = 2,    // certificate in x / xc
  kNearOptimal = 3,       // stalled close to optimality
  kIterationLimit = 4,
  kTimeLimit = 5,
  kStopped = 6,           // progress callback asked to stop
  kNumericalFailure = 7,
  kInvalidInput = 8       // malformed problem (sizes, indices, bound order, cone members)
};

// Basis status of a column or row after crossover; a row's status refers to its activity.
enum BasisStatus : int {
  kBasic = 0,
  kAtLower = 1,
  kAtUpper = 2,
  kFixedAt = 3,      // fixed (lower == upper), nonbasic
  kSuperbasic = 4    // nonbasic between bounds (free at zero)
};

struct Result {
  Status status = kNumericalFailure;
  bool certificate = false;  // the vectors hold an infeasibility certificate, not a solution
  // With kDualInfeasible: a solve of the constraints alone (the simplex for an LP, the
  // barrier with a zero objective otherwise) found no feasible point either, so the
  // model is primal and dual infeasible (not unbounded).
  bool primalInfeasibleToo = false;
  std::vector<double> x;     // size n
  std::vector<double> xc;    // row activities, size m
  std::vector<double> y;     // row duals, size m
  std::vector<double> slc, suc;  // size m
  std::vector<double> slx, sux;  // size n
  std::vector<double> snx;       // cone duals, size n (0 off cones)
  double primalObj = 0.0, dualObj = 0.0;
  double primalInf = 0.0, dualInf = 0.0;  // max absolute residuals of the returned point
  int iterations = 0;
  double time = 0.0;         // seconds in the barrier
  double factorTime = 0.0;   // of which in numeric factorizations
  // Crossover (LP, options.crossover): filled when hasBasis.
  bool hasBasis = false;
  std::vector<BasisStatus> colStatus;  // size n
  std::vector<BasisStatus> rowStatus;  // size m; exactly m entries kBasic over both lists
  int crossoverIterations = 0;
  double crossoverTime = 0.0;
  double primalPushTime = 0.0, dualPushTime = 0.0;  // phases of the crossover
};

// Solves the problem.  Never throws: returns 0 (the outcome is in res.status), or 2001
// when memory ran out (res.status is then kNumericalFailure).
int solve(const Problem &prob, const Options &opt, Result &res);

// Checks sizes, indices, bound order and cone membership; returns 0 or kInvalidInput.
int validate(const Problem &prob, const char **why);

}  // namespace ipm
