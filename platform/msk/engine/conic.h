// Internal conic form of the barrier engine:
//
//   minimise 1/2 x'Px + q'x   subject to  Gx + s = h,  s in K = {0}^nz x R+^nl x SOC...
//
// with x free.  Rows are grouped: the zero-cone rows (equalities) first, then the
// orthant rows, then the second-order cone blocks (first member the cone's axis).
// Every row keeps where it came from so the solution maps back to the user's problem.
#pragma once

#include <cmath>
#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

enum RowOrigin : int {
  kRowLower,    // -a_i'x + s = -blc_i
  kRowUpper,    //  a_i'x + s =  buc_i
  kRowFix,      //  a_i'x + s =  b_i, s = 0
  kColLower,    // -x_j + s = -blx_j
  kColUpper,    //  x_j + s =  bux_j
  kColFix,      //  x_j + s =  blx_j, s = 0
  kConeMember,  // member `aux` of cone `index`
  kQRowPart     // member `aux` of the rotated cone built for quadratic row `index`
};

struct ConicRow {
  RowOrigin origin;
  int index;  // user row, column, cone or quadratic row
  int aux;    // position inside the cone
};

// Adds multiplier zi of a conic row that comes from a row or column bound to the bound
// duals of res (slc, suc, slx, sux; a fixed row or column by the sign of zi); false for
// the rows of cones and quadratic rows, which the caller maps.
inline bool add_bound_multiplier(const ConicRow &o, double zi, Result &res) {
  const double a = std::fabs(zi);
  switch (o.origin) {
    case kRowLower: res.slc[o.index] += zi; return true;
    case kRowUpper: res.suc[o.index] += zi; return true;
    case kRowFix: (zi > 0.0 ? res.suc[o.index] : res.slc[o.index]) += a; return true;
    case kColLower: res.slx[o.index] += zi; return true;
    case kColUpper: res.sux[o.index] += zi; return true;
    case kColFix: (zi > 0.0 ? res.sux[o.index] : res.slx[o.index]) += a; return true;
    default: return false;
  }
}

struct ConicForm {
  int n = 0, rows = 0;
  int nzero = 0, nlin = 0;          // rows [0, nzero) zero cone, [nzero, nzero+nlin) orthant
  std::vector<int> socStart;        // start row of every SOC block, plus the end (rows)
  CscMatrix G;                      // rows x n
  CscMatrix P;                      // n x n lower triangle
  std::vector<double> q, h;
  double cfix = 0.0;
  std::vector<ConicRow> origin;     // per row
  std::vector<int> qrowBlock;       // per quadratic row: its SOC block
  std::vector<double> qrowLift;     // per quadratic row: the lift L of its cone (t2 = L)
  std::vector<int> coneBlock;       // per user cone: its SOC block
  std::vector<double> coneLift;     // per user cone: a of a rotated one's (a t1, t2 / a)
};

// Builds the conic form; returns 0, kInvalidInput (with *why), or 2001.  coneLifts, when
// given, holds the lift of every cone of prob (see cone_lift.h; 1 keeps a cone as is);
// qrowLifts, when given, the lift L of every quadratic row of prob (see qrow_lift.h), in
// place of the one the row's bound and boxes give.
int build_conic(const Problem &prob, ConicForm &cf, const char **why,
                const std::vector<double> *coneLifts = nullptr,
                const std::vector<double> *qrowLifts = nullptr);

// Scaling of the conic data: x = D xs, rows scaled by E (uniform in each SOC block),
// objective by cscale.
struct Scaling {
  std::vector<double> D, E;
  double cscale = 1.0;
};
void scale_conic(ConicForm &cf, Scaling &sc, bool enabled);

// Result of the homogeneous algorithm on the (scaled) conic form, unscaled back.
struct ConicResult {
  Status status = kNumericalFailure;
  std::vector<double> x, s, z;  // x/tau etc. for solutions, raw rays for certificates
  int iterations = 0;
};

// reg0: starting regularisation of the linear systems.
int hsd_solve(const ConicForm &cf, const Scaling &sc, const Options &opt, double t0,
              ConicResult &out, Result &res, double reg0 = 1e-8);

double now_seconds();

// Certificates hold when their residual is at most this share of their gain (both on the
// unscaled conic form, the ray of max-norm 1); see verify.cpp.
constexpr double kCertTol = 1e-8;
// Linear problems also hold their rays to the misses weighed by the size of the model's
// terms, at this share of the gain.
constexpr double kWeighedCertTol = 1e-6;
// Termwise measure of a linear ray (verify.cpp): a row (for a primal ray, a column)
// missed by more than kTermwiseCertTol of the terms the ray puts in it is missed by no
// cancellation; terms of a primal ray's multipliers below kRayNoise are left out.
constexpr double kRayNoise = 1e-10;
constexpr double kTermwiseCertTol = 0.5;

struct CertificateCheck {
  double residual = 0.0;  // ||G'z|| and cone violation, or ||Px|| and recession violation
  double weighed = 0.0;   // linear problems: the misses weighed (see verify.cpp)
  double termwise = 0.0;  // linear rays: the largest row (column) miss against its terms
  double gain = 0.0;      // -h'z or -q'x
  bool holds = false;
};

// Sets the multipliers of the column-bound rows of a primal ray z from its other rows:
// each column's bound rows carry what of that column's combination their signs allow,
// bounds of magnitude `far` and more excepted; what they cannot carry stays in G'z.  The
// bound multipliers a ray brings along need not match its row part: a miss left on a
// column bounded at 5.7e15 is room for points out there, while carried by the bound it
// costs the ray its gain.
void carry_column_misses(const ConicForm &cf, std::vector<double> &z, double far);

// Checks the ray of a primal (z) or dual (x) infeasibility verdict on the unscaled cf.
bool verify_certificate(const ConicForm &cf, Status status, const std::vector<double> &x,
                        const std::vector<double> &z, CertificateCheck *out);

// What follows the iterations: the certificate check, the map back to the user's
// variables, the crossover of an LP, and the hand-over of an LP without a verified
// answer to the simplex.  cf is the unscaled conic form of prob.  Returns 0 or 2001.
int conclude(const Problem &prob, const ConicForm &cf, const Options &opt, ConicResult &cr,
             Result &res, double t0);

// The solve itself, every bound taken as given (solve() may first try a relaxation
// without the far column bounds of a nonlinear problem; see far_bounds.cpp).
int solve_as_given(const Problem &prob, const Options &opt, Result &res);

}  // namespace ipm
