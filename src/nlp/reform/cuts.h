// Cut builders of the convex relaxation: tangent, secant, gradient and plane rows of
// nonlinear terms written as instruction-list rows (and, for some, as LP rows of the
// model), envelopes of univariate terms, and tangents at several points and secants of
// terms of an integer argument.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// Float and box tolerances of the cut builders, from the model's global options
// (defaults when the model has none).
struct CutTols {
  double flt, box;
};
CutTols cut_tols(KXmodel m);

// --- Row emitters -------------------------------------------------------------------
// Each appends one row to the block (numbers to the table) and closes it with the side
// character; rows beyond the magnitude limits are skipped with status 0.

// w - f - g·(x - x0).
int lin_emit_tangent_row(CodeBlock *block, NumberTable *table, int w, int x, double x0, double f,
                         double g, char side);
// w - s·x - c through (l, fl) and (u, fu).
int lin_emit_secant_row(CodeBlock *block, NumberTable *table, double widthTol, int w, int x,
                        double l, double fl, double u, double fu, char side);
// w - f - sum g_i·(x_i - point[x_i]).
int lin_emit_multivar_tangent_row(CodeBlock *block, NumberTable *table, int w, int n,
                                  const int *vars, const double *point, double f, const double *g,
                                  char side);
// Two planes through corners of the bilinear interpolant of a two-argument term.
int lin_emit_linear_pieces(CodeBlock *block, NumberTable *table, const double *xs,
                           const double *ys, const double *F, int w, int x, int y, int upper);

// --- Cut adders (evaluate, then emit; side code 1 'G', other 'L') --------------------

int lin_add_tangent_cut(KXmodel target, KXmodel evalModel, int set, int begin, int end,
                        double *point, int w, int x, double lower, double upper, int side);
int lin_add_tangent_cuts_at_integers(KXmodel target, KXmodel evalModel, int set, int begin,
                                     int end, double *point, int w, int x, double lower,
                                     double upper, int side);
int lin_add_multivar_tangent_cut(KXmodel target, KXmodel evalModel, int set, int begin, int end,
                                 double *point, int w, int n, const int *vars,
                                 const double *lower, const double *upper, int side);
int lin_add_multivar_tangent_row(KXmodel model, int set, int begin, int end, double *point, int w,
                                 int n, const int *vars, const double *lower, const double *upper,
                                 int side);

// --- Envelopes of univariate terms (the model evaluates and receives the rows; the
// evaluation point is its variables' start values, restored on every path) -------------

int lin_add_univariate_cuts(KXmodel model, int w, int set, int x, double l, double u, double s,
                            int begin, int end, int curvature, int sides);
int lin_find_envelope_tangent(KXmodel model, int set, int x, double s, double l, double u,
                              int begin, int end, int direction, int curvature, double *touch,
                              double *anchor, double *anchorValue, double *slope);
int lin_add_envelope_cuts(KXmodel model, int w, int set, double tol, int x, double l, double u,
                          int begin, int end, int secant, int convex, int depth);
int lin_add_split_envelope(KXmodel model, int w, int set, int x, double l, double u, double x0,
                           double f0, int begin, int end);
int lin_find_tangent_from_point(KXmodel model, int set, int x, double x0, double f0, double l,
                                double u, int begin, int end, int *kind, double *touch,
                                double *slope);

// --- Multipoint tangents and integer-argument secants -------------------------------

int lin_add_multipoint_tangent_cuts(KXmodel model, KXmodel second, int w, double left,
                                    double middle, double right, int set, int x, int begin,
                                    int end, char side, int depth, int mode);
int lin_add_secant_cuts_integer_arg(KXmodel model, int w, int set, double tol, int x, double l,
                                    double u, int begin, int end, int secant, int convex,
                                    int depth);
int lin_add_piecewise_secants(KXmodel model, int w, double left, double middle, double right,
                              int set, int x, int begin, int end, char side, int depth, int mode);
int lin_compare_doubles(const void *a, const void *b);

// --- Shared by the cut files ----------------------------------------------------------

// The term f of variable x given by code [begin, end) of the set, evaluated with the
// model's start values as the point.
struct LinTerm {
  KXmodel model;
  int set, begin, end, x;
};
// f and, when g is given, f' at x = at; the point's entry is put back.  The evaluator's
// status (11 for an argument outside a domain).
int lin_term_eval(const LinTerm &t, double at, double *f, double *g);
// True when v is a variable of the model's instruction lists.
bool lin_is_variable(KXmodel model, int v);
// Near-integer rounding: the integer part toward zero, plus one when the fractional
// part is at least 1 - tol.
double lin_round_near(double v, double tol);
// Adds the LP row w - g·x (side) rhs to the model and records rhs as the per-function
// value of the block's last function.
int lin_add_lp_cut_row(KXmodel target, CodeBlock *block, char side, int n, const int *cols,
                       const double *coefs, double rhs);
