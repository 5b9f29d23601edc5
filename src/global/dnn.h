// The doubly-nonnegative relaxation bound of nonconvex quadratic programs with linear
// rows, binary columns and complementarity pairs over a box, and the branch and bound
// on it.  All coordinates are shifted: every column's box starts at 0 or above.
#pragma once

#include <vector>

#include "kavor.h"
#include "runtime/timestamp.h"

// A node of the branch and bound with its warm-start multiplier.
struct DnnNode {
  int n = 0;          // columns
  int p = 0;          // inequality rows
  int k = 0;          // order of the stored multiplier (0 before the first bound)
  std::vector<double> lo, up;  // node box (shifted)
  std::vector<double> Y;       // k x k, column-major
  double sigma = 0.0;
  double bound = -1e30;
};

// The model data the bound reads, in shifted coordinates.
struct DnnData {
  int n = 0, m = 0;
  std::vector<double> c;                 // shifted linear costs
  std::vector<int> qi, qj;               // objective terms (a diagonal term is 0.5*q*x^2)
  std::vector<double> qv;
  std::vector<int> colBeg, colLen, rowIdx;  // column-wise matrix
  std::vector<double> val;
  std::vector<double> b;                 // shifted right-hand sides
  std::vector<char> rowType;
  std::vector<int> binaries;
  std::vector<int> pairI, pairJ;         // complementarity pairs
  double bndLim = 1e10, fltTol = 1e-10, widTol = 1e-5;
  // The run's time limit (seconds of wall time since wallStart; negative: none).  A
  // bound computation that reaches it stops with the bound it has, which is valid.
  TimeStamp wallStart{};
  double timeLimit = -1.0;
};

// Bound of one node.  *hasBound 1 with *bound, point (n values) and *branchCol (-1 when
// none) filled; 0 when the node is infeasible, its face empty or its bound above ub.
// Returns 0, 2001, 2015 (decomposition failed) or 2029 (a node lower value below 0).
// *iterations receives the iterations of the run.
int dnn_node_bound(KXmodel model, const DnnData &d, double ub, DnnNode &node, double *bound,
                   std::vector<double> &point, int *branchCol, int *hasBound, int *iterations);

// The minimiser X of <W, X> + sigma/2*||X||^2 over the entry-wise set and its value
// (matrices of order N1, column-major).  lo, up: bounds of the N = N1 - 1 lifted
// variables; bin: binary flag per lifted variable; comp: N x N complementarity flags.
double dnn_project_box(int N1, const double *W, const double *lo, const double *up, double sigma,
                       const char *bin, const char *comp, double *X);
// Z = V' Pi(V W V') V with V the r x N1 face basis (rows, row-major); 0 or the error of
// the eigen decomposition.
int dnn_project_psd_face(int N1, int r, const double *W, const double *V, double *Z);
// P = the projection of the symmetric n x n matrix W (column-major, upper triangle read)
// onto the positive semidefinite matrices: its eigen decomposition with the negative
// eigenvalues set to 0.  0 or the error of the eigen decomposition.
int dnn_project_psd(int n, const double *W, double *P);

struct GopSolution;
struct LpNlpSolution;
struct MipSolution;
// A sub-solve's counters added to the global record: iterations and factorisations,
// and for a MIP solve its LP count and branches.
void gop_add_sub_counters(GopSolution *g, const LpNlpSolution *lp);
void gop_add_sub_counters(GopSolution *g, const MipSolution *mip);

// Branch and bound on the doubly-nonnegative bound (model: a sub-model of the
// quadratic classification).  0, 2001, 2015, 2029 (the model does not fit) or an error
// of a model operation.
int dnn_bnb_solve(KXmodel model, int *unused);
