// Inside the nonlinear-solver layer: the layout of the control vector, the model as
// READMATRIX described it with its evaluation through the caller's callbacks, and the
// journal that turns the solver's output into MESSAGE lines.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/coi/coi.h"

// The definitions kept in the control vector.  The vector is an int array; the record
// is copied in and out with memcpy, so its alignment does not matter.
struct CoiControl {
  std::uint32_t magic;  // COI_MAGIC once COIDEF_INI ran
  int numvar, numcon, numnz, numnlnz;
  int base, optdir, objcon;
  int itlim, errlim;
  int stdoutFlag, inistat, fvforall, fvinclin;
  int emptyrow, emptycol, discont, debug2d, debugfv, maxsup, num2d;
  double reslim;
  void *usrmem;
  CoiMessageFn message;
  CoiErrMsgFn errmsg;
  CoiStatusFn status;
  CoiSolutionFn solution;
  CoiReadMatrixFn readmatrix;
  CoiFdEvalFn fdeval;
  Coi2DDirFn dir2d;
  Coi2DLagrFn lagr2d;
  CoiOptionFn option;
  CoiProgressFn progress;
};

constexpr std::uint32_t COI_MAGIC = 0x434f4933u;

// Reads the record from an initialised vector; false when the vector is null or was
// not initialised.
bool coi_load_control(const int *cntvect, CoiControl *out);

// Settings taken from the OPTION callback.
struct CoiSettings {
  bool scaling = true;          // LSSCAL
  double optTol = 1e-7;         // RTREDG
  double feasTol = 1e-6;        // RTNWMI
  double acceptFeasTol = 2e-6;  // RTNWMA
  double objChangeTol = 1e-8;   // RTOBJR
  int logFrequency = 1;         // LFILOG
  double maxDerivative = 1e20;  // RTMAXJ
  double infBound = 1e20;       // RTMAXV (and never above 1e20)
};

// Watches the solver's restoration phase.  A restoration that keeps a point within the
// feasibility tolerance and does not move the objective has nothing left to give: the
// solver's filter rejects the point it returns to, and the two phases can alternate for
// thousands of iterations (a model whose objective column is bounded just below the
// least value of its function, by less than the tolerance, does so).  After `limit` such
// iterations in a row the solve ends with that point, feasible and not proven optimal.
// A restoration that cannot lower the infeasibility of its point (by 1 % of the least
// value it reached) for `infeasibleLimit` iterations in a row has stopped gaining; when
// the bound is short of the function's least value by a little more than the tolerance,
// the solver would otherwise keep at it for thousands of iterations.  The solve then
// ends there (`infeasible` tells why) as a failed restoration: a crawl is no proof that
// the point is a local minimum of the infeasibility, since a start far off badly scaled
// equality rows gives the same picture on a feasible model.
struct CoiRestorationStall {
  int limit = 10;
  int infeasibleLimit = 30;
  int count = 0;
  double obj = 0.0;
  int stuck = 0;       // restoration iterations since the infeasibility last fell
  double least = 0.0;  // the least infeasibility of the restoration so far
  bool infeasible = false;
  // One iteration; true when the solve should end.
  bool step(bool restoration, double objective, double infPr, double feasTol);
};

// Watches the solver's ordinary iterations for a column running off towards an infinite
// bound: the current point has a column beyond the runaway magnitude of coi_solve.cpp,
// the objective (not 0) moves by no more than 1e-12 of its magnitude (below what the
// tolerances can resolve), the point stays within the feasibility tolerance and the dual
// infeasibility does not fall (by 1 % of the least value of the stretch) for `limit`
// iterations in a row.  Where a function of the column has flattened out (exp(x) as x
// falls, with the row exp(x) <= 0 and x minimised) the solver takes steps of the order of
// 1 at magnitudes of 1e14 and more, and would go on to its iteration limit; the solve then
// ends as at diverging iterates (unbounded).  A point of ordinary magnitude is never
// stopped: a large objective constant (or finite-difference noise in the gradient) also
// keeps the objective still relative to its size while the solver is still closing in on
// an optimum that it reaches later.
struct CoiStandstill {
  int limit = 50;
  int count = 0;
  double obj = 0.0;
  double leastDu = 0.0;
  bool stopped = false;
  // One iteration; `farOut` tells whether a column of the current point lies beyond the
  // runaway magnitude.  True when the solve should end.
  bool step(bool restoration, double objective, double infPr, double infDu, double feasTol,
            bool farOut);
};

// Watches the solver's ordinary iterations at a feasible point for a line search that
// has collapsed: the search cut the step size back below `kCutBack` (some forty times)
// and the step taken shrinks to `kTinyStep` of the point's magnitude, because no step
// along the direction lowers the objective.  Derivatives that do not agree with the
// function values do that (forward differences near an optimum, whose error exceeds the
// gradient there): Rosenbrock's function on differences from (-1.2, 1) took such steps
// from iteration 46 on, broken only by the solver's watchdog trials that it then took
// back, until its iteration limit of 20000.  The kink of |x| gives the same picture: the
// quasi-Newton curvature across the kink shrinks every step to nothing.  After `limit`
// tiny steps since the last real improvement, at an iterate as good as the best or at a
// stalled iterate (one reached by a tiny step) as good as the best stalled one, the solve
// ends there, feasible and not proven optimal; after `giveUpLimit` such tiny steps at any
// stalled iterate.  "As good as" allows `sameObjective` (the layer's objective-change
// tolerance) of the reference's magnitude, at least 1.
struct CoiLineSearchStall {
  static constexpr double kTinyStep = 1e-12;
  static constexpr double kCutBack = 1e-6;
  int limit = 30;
  int count = 0;
  double best = 0.0;
  bool haveBest = false;
  bool stopped = false;
  double sameObjective = 1e-8;
  int giveUpLimit = 300;
  double bestStalled = 0.0;  // best objective of the tiny steps since the count began
  bool haveStalled = false;
  // One iteration with its step size alpha and the largest entry of its direction, and
  // the current point x of n columns (null: none yet), against whose largest magnitude
  // (at least 1) the step is measured.  True when the solve should end.
  bool step(bool restoration, double objective, double infPr, double feasTol, double alpha,
            double direction, const double *x, int n);
};

// Watches the ordinary iterations of a run with a limited-memory Hessian for a crawl
// along a direction without curvature.  The quasi-Newton matrix starts as a multiple of
// the identity and learns curvature only from changes of the gradient; where the
// objective and the rows are linear along the way (min -x towards a far bound, a row
// max(x, y) <= 3e5 beyond its kink) it never learns any, and every step is the gradient
// over that multiple: full steps of one and the same length, the objective falling by
// the same amount each time, 3e5 iterations to reach the bound.  After `limit` such
// steps in a row at a feasible point the solve ends (`stopped`), to be taken up again
// from its last point with a smaller multiple (coi_solve.cpp).
struct CoiCrawl {
  int limit = 20;
  int count = 0;
  double obj = 0.0, fall = 0.0, length = 0.0, infDu = 0.0;
  bool have = false;
  bool stopped = false;
  // One iteration with its primal step size alpha and step length dNorm.  True when the
  // solve should end.
  bool step(bool restoration, double objective, double infPr, double infDu, double feasTol,
            double alpha, double dNorm);
};

// Asks OPTION for options until a blank name and applies the known ones.
void coi_read_options(const CoiControl &c, CoiSettings *s);

// Sends lines to MESSAGE; a summary line is counted in the third count too.
void coi_message_line(const CoiControl &c, const char *text, int length, bool summary);

// The model of one run.  Rows are the layer's rows 0 .. m-1 (the objective among them).
class CoiModel {
 public:
  CoiModel(const CoiControl &c, const CoiSettings &s) : c_(c), s_(s) {}

  // READMATRIX and the checks of what it gave; 0, COI_ERR_DEFINITION, or
  // COI_ERR_MEMORY_MODEL.  May throw std::bad_alloc only before READMATRIX runs.
  int read();

  int n() const { return n_; }
  int m() const { return m_; }
  int objRow() const { return c_.objcon; }
  double sense() const { return c_.optdir > 0 ? -1.0 : 1.0; }  // minimised: s * objective
  const CoiSettings &settings() const { return s_; }
  const CoiControl &control() const { return c_; }

  double lower(int j) const { return lower_[j]; }
  double upper(int j) const { return upper_[j]; }
  double start(int j) const { return curr_[j]; }
  int type(int i) const { return type_[i]; }
  double rhs(int i) const { return rhs_[i]; }
  bool infinite(double b) const { return b <= -s_.infBound || b >= s_.infBound; }

  // Jacobian in the layer's column-wise form.
  const std::vector<int> &colStart() const { return colsta_; }
  const std::vector<int> &rowOf() const { return rowno_; }
  bool entryNonlinear(int e) const { return nlflag_[e] != 0; }
  double linearValue(int e) const { return value_[e]; }
  // Columns of every nonlinear entry of row i (ascending), and the entry of each.
  int nlBegin(int i) const { return nlStart_[i]; }
  int nlEnd(int i) const { return nlStart_[i + 1]; }
  const std::vector<int> &nlCols() const { return nlCols_; }
  const std::vector<int> &nlEntry() const { return nlEntry_; }
  bool rowNonlinear(int i) const { return nlStart_[i + 1] > nlStart_[i]; }
  // Columns that occur in a nonlinear entry of some row.
  const std::vector<int> &nonlinearColumns() const { return nlColumns_; }

  // Nonlinear position (into nlCols()) of Jacobian entry e, -1 for a linear entry.
  int nlPosOfEntry(int e) const { return entryNl_[e]; }

  // Evaluation.  setPoint makes x (n values) the point of the calls that follow; each
  // of them returns false when an evaluation failed (the failure was counted and
  // reported through ERRMSG).
  void setPoint(const double *x);
  bool rowValue(int i, double *value);
  // Derivatives of the nonlinear entries of row i, in the order of nlCols() from
  // nlBegin(i); *deriv points at the first.
  bool rowDerivatives(int i, const double **deriv);

  // Second derivatives.  hessianMode(): 0 none (limited memory), 1 by 2DLAGR, 2 by
  // 2DDIR.  prepareHessian decides it at the point of setPoint and builds the pattern of
  // the lower triangle (row >= column) without repeats.
  void prepareHessian();
  int hessianMode() const { return hessMode_; }
  const std::vector<int> &hessRows() const { return hRow_; }
  const std::vector<int> &hessCols() const { return hCol_; }
  // Values of the pattern at the current point for the row multipliers u (m values);
  // false when the callback gave none.
  bool hessianValues(const double *u, double *values);

  int errorCount() const { return errors_; }
  bool tooManyErrors() const { return c_.errlim >= 0 && errors_ > c_.errlim; }
  // The point of the last evaluation call (n values); null before the first.
  const double *lastPoint() const { return haveLast_ ? last_.data() : nullptr; }

 private:
  int takeNewPointFlag();
  void evaluationError(int row, const char *text);
  bool fdeval(int i, int mode, double *value);
  bool lagrPattern();
  bool dirPattern();

  const CoiControl &c_;
  const CoiSettings &s_;
  int n_ = 0, m_ = 0, nz_ = 0;
  std::vector<double> lower_, curr_, upper_, rhs_, value_;
  std::vector<int> type_, colsta_, rowno_, nlflag_, vsta_, esta_;
  std::vector<int> nlStart_, nlCols_, nlEntry_, nlColumns_, entryNl_;
  std::vector<int> linStart_, linCols_;
  std::vector<double> linVals_;

  std::vector<double> x_, last_, jac_, deriv_, rowVal_;
  std::vector<unsigned> valStamp_, derStamp_;
  std::vector<char> valOk_, derOk_;
  unsigned stamp_ = 0;
  bool haveLast_ = false, newPoint_ = true;
  int errors_ = 0;

  int hessMode_ = 0;
  std::vector<int> hRow_, hCol_;
  // By 2DLAGR: the callback's entries and where each goes.
  std::vector<int> lRow_, lCol_, lMap_;
  std::vector<double> lVal_;
  // By 2DDIR: per row the positions of its pairs; the direction and result buffers.
  std::vector<int> dStart_, dMap_;
  std::vector<double> dir_, d2g_;
};

// Marginals of the fixed columns at the final point x (n values) from the duals ymar of
// the layer's rows: each fixed column's entry of grad f - J'y, written into xmar.
// Other columns keep their entries.
void coi_fixed_column_marginals(CoiModel &M, const std::vector<double> &x,
                                const std::vector<double> &ymar, std::vector<double> *xmar);
