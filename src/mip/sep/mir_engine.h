// The pieces of the mixed-integer rounding routine: the view of one base row in bound
// form, the complementing modes, the divisor choice with the mixed and pure-integer
// rounding searches, and the improvement and alternative-cut steps.  Every piece works
// on the '>=' row sum a_i z_i >= beta with z_i in [0, u_i]; a complemented term (its
// variable replaced by u_i - z_i) carries the index ~j while the routine works.
#pragma once

struct BnbContext;
struct CutWorkspace;

namespace mir {

constexpr double kInf = 1e30;

// One base row and its cut, by position.
struct Row {
  BnbContext *ctx = nullptr;
  CutWorkspace *vb = nullptr;  // variable-bound links, or null
  int count = 0;
  double *a = nullptr;         // base coefficients (signs change while the routine works)
  double *c = nullptr;         // provisional, then cut coefficients
  const double *u = nullptr;   // ranges
  int *idx = nullptr;          // indices, ~j while complemented
  const double *x = nullptr;   // LP values by column
  const double *slack = nullptr;
  const double *lb = nullptr;  // lower bounds by column
  int n = 0;                   // columns of the working model
  int m = 0;                   // rows of the working model
  double zt = 1e-10, ft = 1e-7;
  double tol = 1e-6;           // rounding tolerance
  double t = 1e-4;             // max(tol, 1e-4)
  double eps0 = 1e-10;         // min(tol, zero tolerance, feasibility tolerance)
  bool needsRound = false;     // some coefficient is not integral
  bool callerFlag = false;
  // By position, when set: base(i) and integer(i) read once on entry.  Neither changes
  // while the routine works (complementing toggles only the index's sign), and both are
  // asked for every term in every complementing mode and divisor trial.
  const double *baseValue = nullptr;
  const unsigned char *integral = nullptr;

  int col(int i) const { return idx[i] < 0 ? ~idx[i] : idx[i]; }
  bool complemented(int i) const { return idx[i] < 0; }
  bool column(int i) const { return col(i) < n; }
  // The value of the uncomplemented variable and of the variable as it stands.
  double base(int i) const { return baseValue ? baseValue[i] : read_base(i); }
  double w(int i) const { return complemented(i) ? u[i] - base(i) : base(i); }
  // Integer map entry (columns, then slacks) or a column known to be integral.
  bool integer(int i) const { return integral ? integral[i] != 0 : read_integer(i); }
  double read_base(int i) const;
  bool read_integer(int i) const;
  // Complements term i: a := -a, beta += u a (with the new a), index toggled.
  void complement(int i, double *beta) const;
  // Variable-bound data of a column term: eligible when it is an uncomplemented column
  // at lower bound 0 there; usable with the lower link m on the literal that also bounds
  // it from above; the context's group size of an integer column.
  bool link_eligible(int i) const;
  double link_ub(int i) const;
  bool link_usable(int i, double *m) const;
  double group_size(int i) const;
};

// ceil(v - e) for |v| < 1e8, v itself beyond.
double ceil_t(double v, double e);
// min(max(1, M/delta) tol, 0.0009).
double eps_r(double M, double delta, double tol);
// The fractionality margin of a divisor.
double round_slack(bool flag, double t, double M, double delta);

struct Division {
  double f, F, gap, f0;
};
Division divide(double beta, double delta, double epsr);
// gap above the rounding slack, |f0| at least the margin, F below 1e8.
bool usable(const Division &d, double epsr, double margin);

// Rounding efficacy of the cut (coefs, rhs, sense: +1 '<=', -1 '>=') at the row's point.
double cut_efficacy(const Row &r, int sense, const double *coefs, double rhs);

// Finishes the '>=' cut sum r.c_i z_i >= *rhs (sense -1): every complemented term is
// uncomplemented, the continuous terms go when the integer part alone still cuts off
// the point, and an all-integer cut is divided by the common divisor of its
// coefficients (the right-hand side rounded up); a right-hand side within the rounding
// tolerance above 0 becomes 0.
void finish_cut(Row &r, double *rhs, int *sense);

// ---- Complementing (one mode) --------------------------------------------------------
struct ModeState {
  double M = 0.0;       // largest |a|
  double d = kInf;      // smallest integer |a| with a positive value
  bool hasCont = false;
  bool on[4] = {false, true, true, true};
};
void complement_by_mode(Row &r, int mode, double *beta, ModeState *st);
void shift_zero_rhs(Row &r, int mode, double *beta, const ModeState &st, double *scratch, int scratchLength);

// ---- Divisor choice and the searches -----------------------------------------------
struct Search {
  bool found = false;
  double rhs = 0.0;
  double delta = 0.0;
  double eff = 0.0;
};
struct CoefOut {
  double up, down;      // divisor candidates
  double ratioMax, ratioMin;
};
// Cut coefficients for divisor delta into r.c (over the coefficients r.a).  flagB: 1 the
// negative continuous terms take part, 2 continuous terms get 0.
void cut_coefs(const Row &r, double delta, double B, double f0, bool flagA, int flagB, bool ratios,
               CoefOut *out);
// The gain test of a new divisor: 1 better, with *gain.
bool divisor_gain(const Row &r, double B, double delta, double dRhs, double *gain);

struct DivisorCut {
  int sense = 0;        // -1: a '>=' cut in r.c
  double rhs = 0.0;
  double delta = 0.0;
  bool improve = false;
  bool alternative = false;
};
// keep: the multiplier record is the starting point of a fast-forwarded integer search
// (trial rows of the improvement pass); otherwise it is reset to 1.
DivisorCut divisor_cut(const Row &r, double beta, double M, double *scratch, int scratchLength, bool keep,
                       int *kRecord, bool allowAlternative);
// The divisor of steps 3 to 6 of the choice: false when there is none.
struct DivisorChoice {
  double delta = 0.0;
  int side = 0;
  bool tieUsable = false;
  bool hasPositiveCont = false;
  double Sc = 0.0;
  bool alternative = false;
};
bool choose_divisor(const Row &r, double beta, double M, double R, double B, DivisorChoice *ch);
Search mixed_search(const Row &r, double delta, int side, double beta, double B, double M, double Sc,
                    bool useNegative, double *work);

// ---- Pure-integer rounding ---------------------------------------------------------
double divisor_up(double beta, double delta, double M, double t, int side, bool flag);
double divisor_down(double beta, double delta, double M, double t, int side, bool flag);
Search integer_search(const Row &r, double delta, double beta, double B, double M, bool fastForward, int *kRecord,
                      double *work, int *senseOut);
// One-step lowering of the divisor of the cut in r.c; true when it replaced the cut.
bool integer_try(const Row &r, double beta, double B, double M, double *rhs, double *delta);

// ---- Improvement and alternative cut --------------------------------------------------
// The cut in r.c with *rhs and divisor *delta; true when it changed.
bool improve_cut(Row &r, double *beta, int *kRecord, double M, double *rhs, double *delta, double *scratch,
                 int scratchLength, double minEff);
// The alternative cut into scratch[0, count); sense -1 with *rhs, or 0.
int alt_cut(const Row &r, double beta, double M, double *scratch, int scratchLength, double *rhs);

}  // namespace mir
