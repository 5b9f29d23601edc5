// Checks of an end of the crossover's simplex (Clp) on the model as given: whether its
// rays are rays of the model, the model's own ray when they are not, and whether its
// reduced costs and row duals still let the objective fall.  cl, cu, rl, ru are the
// column and row bounds as loaded into the simplex (COIN_DBL_MAX for none).
#pragma once

#include <vector>

#include <ClpSimplex.hpp>

namespace ipm {

// Primal and dual feasibility tolerance of the crossover's simplex.
constexpr double kCrossoverTol = 1e-7;

// Bound violation of the unscaled model (relative to 1 + |bound|) past which the
// simplex's optimum is taken again without scaling.
constexpr double kUnscaledTol = 1e-6;

// Least cost decrease along a direction of the unit box, relative to the sizes of the
// cost terms it sums, that makes it a ray: far above their rounding.
constexpr double kRayGain = 1e-9;

// Whether a ray of the simplex is one of the model: no column or row moves along it
// towards a finite bound (relative to the ray's largest entry and, for a row, to the
// size of its terms).  Taking bounds of 1e20 for infinite ones, the simplex finds rays
// along columns that such a bound stops.
bool ray_meets_bounds(ClpSimplex &model, const double *ray, const std::vector<double> &cl,
                      const std::vector<double> &cu, const std::vector<double> &rl,
                      const std::vector<double> &ru);

// A ray of the model when the simplex's one runs into a bound: the cheapest direction
// within the unit box that moves only columns without a bound on that side and keeps
// each row in its bounds' recession cone.  True (and the direction in ray) when it
// lowers the costs; the simplex on those bounds has nothing of 1e20 to take for
// infinite.  The fall in cost counts relative to the terms it sums, not to the costs'
// sizes over the whole box: a ray that moves no column of large cost fell by 7e-11 of
// those, 0.2 of its own terms, and is a ray all the same.
bool recession_ray(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                   const std::vector<double> &cu, const std::vector<double> &rl,
                   const std::vector<double> &ru, std::vector<double> &ray);

// Largest reduced cost (or row dual) of the simplex's end that lets a column (or row)
// lower the objective on the unscaled model (negative with room above its value,
// positive with room below it), relative to 1 plus the size of the terms it sums.
// Clp's own test of the end runs on its scaled copy, and its status may call a vertex
// optimal where a column at its only bound lowers the objective by 360 per unit.
double reduced_cost_miss(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                         const std::vector<double> &cu, const std::vector<double> &rl,
                         const std::vector<double> &ru);

// One simplex step on the model as given: entries 0..n-1 are the columns, n..n+m-1 the
// row activities.  The entering entry moves by theta in direction dir (+1 up, -1 down);
// the basic entry leave (-1: none, the entering one meets its own other bound) meets its
// upper bound (leaveUp) or its lower one, and pivot is the size of its move per unit.
// Every basic entry moves by -dir w per unit of the step, w the entering column in the
// basis.
struct GainStep {
  int entering = -1;
  double dir = 0.0;
  int leave = -1;
  bool leaveUp = false;
  double theta = 0.0;
  double pivot = 0.0;
  double largest = 0.0;  // largest move of a basic entry per unit
  double gain = 0.0;
};

// Largest gain in the objective, in its own units, of one simplex step from the
// simplex's end on the unscaled model: a nonbasic column or row whose reduced cost (or
// dual) has the wrong sign, by more than the rounding of its terms (or by an amount
// that its two computations, from the duals and from the basis solve, agree on), moved
// until it or a basic entry meets a bound.  0 when no step gains, and for steps without
// end (rays).
// A dual of the wrong sign of 5e-11 is within every tolerance, yet with a step of
// 3.6e19 it leaves 1.8e9 of objective on the table.  The step of that gain goes into
// *step when given.
// With freeOnly, only entries without a bound on either side are priced (see
// price_free_entries).
double gaining_step(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                    const std::vector<double> &cu, const std::vector<double> &rl,
                    const std::vector<double> &ru, GainStep *step = nullptr,
                    bool freeOnly = false);

// Puts the simplex's end at the vertex that step reaches: the entering entry basic (or
// at its other bound), the leaving one nonbasic at the bound it meets, and the basic
// values moved along.  False, the model untouched, for a step whose pivot is only the
// rounding of the other entries of its column.
bool take_gaining_step(ClpSimplex &model, const GainStep &step, const std::vector<double> &cl,
                       const std::vector<double> &cu, const std::vector<double> &rl,
                       const std::vector<double> &ru);

// An optimal end of the simplex may leave a free column nonbasic with a reduced cost
// that its tolerance takes for zero: an entry of 1.3e-9 in an equality row gives it a
// reduced cost of 1.6e-11, yet moving it to where a basic entry stops it gains 9 in the
// objective, and no basis with it nonbasic proves optimality.  When end has such a
// column (or free row) with a reduced cost above the rounding of its terms, priced gets
// a copy of end, where each such entry enters the basis by the step that gains and the
// primal simplex without scaling goes on from there; again while one is left (a few
// rounds at most).  True when priced then holds an end that is optimal and whose
// reduced costs no longer miss (its rows are the caller's to check), *iterations the
// simplex's iterations; false otherwise (end is left as it was).
class ClpHold;
bool price_free_entries(ClpSimplex &end, const double *costs, const std::vector<double> &cl,
                        const std::vector<double> &cu, const std::vector<double> &rl,
                        const std::vector<double> &ru, ClpHold &priced, int *iterations);

}  // namespace ipm
