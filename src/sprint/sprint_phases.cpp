// Phase I and Phase II passes of the file-based LP method and the collect step that
// keeps the last accepted solve.
#include "sprint/sprint_phases.h"

#include <cmath>
#include <vector>

#include "runtime/mem.h"
#include "sprint/sprint_baskets.h"

namespace {

// Owns a column set for the length of a pass.
struct SetHolder {
  SprintColumnSet *set = nullptr;
  ~SetHolder() { sprint_set_free(&set); }
};

int structural_count(const SprintSolution *r) { return r->columnCount - r->artificialCount; }

// The objective line (its label ends with the colon) and the structural column count.
void print_objective(const SprintRun *run, const char *label) {
  sprint_print(run->model, "%s %f\n", label, run->record->objective);
  sprint_print(run->model, "No of non-artificial variables : %d\n\n", structural_count(run->record));
}

// Appends every working-set column with cost weight * c_j.
int append_working_set(SprintRun *run, double weight) {
  const SprintColumnSet *w = run->work;
  const int W = w->count;
  std::vector<int> starts(W + 1), rows;
  std::vector<double> coef, cost(W);
  std::vector<char> types(W + 1, 'C');
  types[W] = '\0';
  for (int k = 0; k < W; ++k) {
    starts[k] = static_cast<int>(rows.size());
    rows.insert(rows.end(), w->rows[k], w->rows[k] + w->entries[k]);
    coef.insert(coef.end(), w->coef[k], w->coef[k] + w->entries[k]);
    cost[k] = weight * w->cost[k];
  }
  starts[W] = static_cast<int>(rows.size());
  return KXaddVariables(run->model, W, types.data(), w->name, starts.data(), nullptr, coef.data(),
                        rows.data(), cost.data(), w->lower, w->upper);
}

int delete_working_set(SprintRun *run) {
  const int W = run->work->count;
  std::vector<int> cols(W);
  for (int k = 0; k < W; ++k) cols[k] = run->artificialCount + k;
  return KXdeleteVariables(run->model, W, cols.data());
}

// Costs of the working-set columns := mu * c_j.
int set_structural_costs(SprintRun *run, double mu) {
  const int W = run->work->count;
  std::vector<int> cols(W);
  std::vector<double> cost(W);
  for (int k = 0; k < W; ++k) {
    cols[k] = run->artificialCount + k;
    cost[k] = mu * run->work->cost[k];
  }
  return KXmodifyObjective(run->model, W, cols.data(), cost.data());
}

// Solves the working model with the working set (by the barrier method unless another
// is given) and keeps the solution: 2594 unless it ends optimal.
// *statusOut, when given, receives the solve's status also when it is not optimal.
int solve_and_collect(SprintRun *run, int method = KX_METHOD_BARRIER, int *statusOut = nullptr) {
  int status = KX_STATUS_UNKNOWN;
  int rc = KXoptimize(run->model, method, &status);
  if (statusOut) *statusOut = status;
  if (rc) return rc;
  if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_BASIC_OPTIMAL)
    return KXERR_COULD_NOT_SOLVE_SUBPROBLEM;
  return sprint_collect_solution(run->model, run->work->index, run->record, run->artificialCount,
                                 status);
}

// Prices the file and merges this pass's columns into the working set; *found is 0
// when the pass found none.
int price_and_merge(SprintRun *run, double w, int *found) {
  SetHolder fresh;
  int rc = sprint_set_create(&fresh.set);
  if (rc) return rc;
  SprintPricing p;
  p.log = run->model;
  p.path = run->path;
  p.rows = &run->rows;
  p.objName = run->objName;
  p.duals = run->record->dual;
  p.workCount = run->work->count;
  p.workIndex = run->work->index;
  p.basketSize = run->basketSize;
  p.selectCount = run->selectCount;
  p.boundsFlag = run->boundsFlag;
  p.bounds = &run->bounds;
  p.columnCount = run->columnCount;
  p.weight = w;
  rc = sprint_price_baskets(p, fresh.set, run->errorLine);
  if (rc) return rc;
  *found = fresh.set->count > 0;
  return *found ? sprint_merge_sets(run->work, fresh.set) : 0;
}

// Gives the artificial columns back their infinite upper bound.
int open_artificials(SprintRun *run) {
  const int A = run->artificialCount;
  std::vector<int> cols(A);
  std::vector<double> upper(A, SPRINT_INF);
  for (int k = 0; k < A; ++k) cols[k] = k;
  return KXmodifyUpperBounds(run->model, A, cols.data(), upper.data());
}

// The barrier solves of the working model can end "optimal" short of the optimum on
// badly scaled rows (a reduced cost of -4e-9 beside entries of 1e10 is taken for
// rounding), and then no column of the file prices out against their duals although
// the working set itself still holds a better point.  Before a pass that found no
// column may end a phase, the working set is solved once more by the primal simplex
// method with structural costs mu * c_j (in Phase I first with the artificial columns
// closed, below), its solution becomes the record, and the file is priced again
// against its duals; *found tells whether that pricing found columns.
// Each such check either ends the phase or grows the working set, so it cannot repeat
// without bound.
int recheck_by_simplex(SprintRun *run, double mu, double w, int *found) {
  *found = 0;
  if (run->work->count == 0) return 0;
  int rc = 0;
  if ((rc = append_working_set(run, mu)) != 0) return rc;
  if (!run->phase1Over) {
    // Where only a column value of 1e10 meets a row of coefficient 1e-10, that column
    // prices at -M * 1e-10 against the artificial of the row, below what any solve
    // tells from zero, and the artificial stays positive.  The working set is asked
    // directly whether it meets every row with the artificial columns closed; when it
    // does, its point becomes the record and the caller ends Phase I.
    int status = KX_STATUS_UNKNOWN;
    if ((rc = sprint_close_artificials(run)) != 0 ||
        (rc = KXoptimize(run->model, KX_METHOD_PRIMAL_SIMPLEX, &status)) != 0)
      return rc;
    if (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) {
      if ((rc = sprint_collect_solution(run->model, run->work->index, run->record,
                                        run->artificialCount, status)) != 0)
        return rc;
      return delete_working_set(run);
    }
    if ((rc = open_artificials(run)) != 0) return rc;
  }
  if ((rc = solve_and_collect(run, KX_METHOD_PRIMAL_SIMPLEX)) != 0 ||
      (rc = delete_working_set(run)) != 0)
    return rc;
  return price_and_merge(run, w, found);
}

bool has_crossed_bounds(const SprintColumnSet *set) {
  for (int k = 0; k < set->count; ++k)
    if (set->lower[k] > set->upper[k]) return true;
  return false;
}

// A weighted pass that finds no column has solved the weighted problem over every
// column of the file, which proves nothing about feasibility: where only large column
// values satisfy a row, the artificial columns cost less than those values do and stay
// positive on a feasible model.  Nor does a weighted solve that is unbounded: its ray
// may keep artificial columns positive.  The working set is solved once more without
// structural costs (that solve is never unbounded), and the rest of Phase I prices
// against the duals of such solves.
int phase1_without_costs(SprintRun *run, double zero) {
  run->weightsDropped = 1;
  const int method = run->work->count > 0 ? KX_METHOD_BARRIER : KX_METHOD_PRIMAL_SIMPLEX;
  int rc = 0;
  if ((rc = append_working_set(run, 0.0)) != 0 || (rc = solve_and_collect(run, method)) != 0)
    return rc;
  if (!sprint_artificials_zero(run->record, zero)) {
    sprint_print(run->model, "Phase I continued\n\n\n");
    print_objective(run, "Phase I objective (modified):");
  } else {
    run->phase1Over = 1;
    if ((rc = sprint_close_artificials(run)) != 0 || (rc = set_structural_costs(run, 1.0)) != 0 ||
        (rc = solve_and_collect(run, method)) != 0)
      return rc;
    sprint_print(run->model, "Phase I over\n\n\n");
    print_objective(run, "Actual objective :");
  }
  return delete_working_set(run);
}

}  // namespace

int sprint_collect_solution(KXmodel model, const int *map, SprintSolution *record, int A,
                            int status) {
  int rows = 0, cols = 0;
  double objective = 0.0;
  int rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &rows);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &cols);
  if (!rc) rc = KXgetInfo(model, KX_DINFO_POBJ, &objective);
  if (rc) return rc;
  double *primal = nullptr, *dual = nullptr;
  int *columnMap = nullptr;
  if (mem_malloc_doubles(&primal, cols, MEM_HERE) || mem_malloc_doubles(&dual, rows, MEM_HERE) ||
      mem_malloc_ints(&columnMap, cols, MEM_HERE)) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!rc && cols > 0) rc = KXgetPrimalSolution(model, primal);
  if (!rc && rows > 0) rc = KXgetDualSolution(model, dual);
  if (rc) {
    mem_free(&primal);
    mem_free(&dual);
    mem_free(&columnMap);
    return rc;
  }
  for (int k = 0; k < cols; ++k) columnMap[k] = k < A ? k : map[k - A];
  mem_free(&record->primal);
  mem_free(&record->dual);
  mem_free(&record->columnMap);
  record->primal = primal;
  record->dual = dual;
  record->columnMap = columnMap;
  record->rowCount = rows;
  record->artificialCount = A;
  record->columnCount = cols;
  record->objective = objective;
  record->status = status;
  return 0;
}

double sprint_artificial_zero(KXmodel model) {
  double tol = 0.0;
  if (KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tol) != 0 || !(tol > 0.0))
    tol = 0.0;
  return std::fmax(SPRINT_ARTIFICIAL_ZERO, tol);
}

bool sprint_artificials_zero(const SprintSolution *r, double zero) {
  for (int k = 0; k < r->artificialCount && k < r->columnCount; ++k)
    if (std::fabs(r->primal[k]) > zero) return false;
  return true;
}

int sprint_close_artificials(SprintRun *run) {
  const int A = run->artificialCount;
  std::vector<int> cols(A);
  std::vector<double> zero(A, 0.0);
  for (int k = 0; k < A; ++k) cols[k] = k;
  return KXmodifyUpperBounds(run->model, A, cols.data(), zero.data());
}

int sprint_phase1(SprintRun *run, double w, int resolve) {
  const double zero = sprint_artificial_zero(run->model);
  int found = 0;
  int rc = price_and_merge(run, w, &found);
  if (rc) return rc;
  if (!found && w == 0.0 && !sprint_artificials_zero(run->record, zero)) {
    // About to call the model infeasible on the duals of a barrier solve.
    if ((rc = recheck_by_simplex(run, 0.0, w, &found)) != 0) return rc;
  }
  if (!found && sprint_artificials_zero(run->record, zero)) {
    // The last solve is feasible already (the artificial-only start can be): Phase I
    // is over, and Phase II prices against the duals of that point with the true costs.
    run->phase1Over = 1;
    if ((rc = sprint_close_artificials(run)) != 0 || (rc = append_working_set(run, 1.0)) != 0 ||
        (rc = solve_and_collect(run, KX_METHOD_PRIMAL_SIMPLEX)) != 0)
      return rc;
    sprint_print(run->model, "Phase I over\n\n\n");
    print_objective(run, "Actual objective :");
    return delete_working_set(run);
  }
  if (found && has_crossed_bounds(run->work)) {
    // No point meets a lower bound above its upper bound, whatever the rows allow.  Such
    // a column is always forced in, so the first pass meets it.
    run->proceed = 0;
    return 0;
  }
  if (!found && w != 0.0) return phase1_without_costs(run, zero);
  if (!found) {
    // No column prices out against the duals of a solve without structural costs:
    // the artificial columns are at their least over every column of the file.
    run->proceed = 0;
    return 0;
  }
  int status = KX_STATUS_UNKNOWN;
  if ((rc = append_working_set(run, w)) != 0) return rc;
  rc = solve_and_collect(run, KX_METHOD_BARRIER, &status);
  if (rc == KXERR_COULD_NOT_SOLVE_SUBPROBLEM && w != 0.0 &&
      (status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB)) {
    if ((rc = delete_working_set(run)) != 0) return rc;
    return phase1_without_costs(run, zero);
  }
  if (rc) return rc;
  print_objective(run, "Phase I objective :");
  double mu = 0.0;
  if (sprint_artificials_zero(run->record, zero)) {
    run->phase1Over = 1;
    if ((rc = sprint_close_artificials(run)) != 0) return rc;
    mu = 1.0;
  }
  if (run->phase1Over || resolve) {
    if ((rc = set_structural_costs(run, mu)) != 0 || (rc = solve_and_collect(run)) != 0) return rc;
    if (run->phase1Over) {
      sprint_print(run->model, "Phase I over\n\n\n");
      print_objective(run, "Actual objective :");
    } else if (!sprint_artificials_zero(run->record, zero)) {
      sprint_print(run->model, "Phase I continued\n\n\n");
      print_objective(run, "Phase I objective (modified):");
    } else {
      // The solve with zero structural costs reached a feasible point.
      run->phase1Over = 1;
      if ((rc = sprint_close_artificials(run)) != 0 || (rc = set_structural_costs(run, 1.0)) != 0 ||
          (rc = solve_and_collect(run)) != 0)
        return rc;
      sprint_print(run->model, "Phase I over\n\n\n");
      print_objective(run, "Actual objective :");
    }
  }
  return delete_working_set(run);
}

int sprint_phase2(SprintRun *run) {
  int found = 0;
  int rc = price_and_merge(run, 1.0, &found);
  if (rc) return rc;
  if (!found && (rc = recheck_by_simplex(run, 1.0, 1.0, &found)) != 0) return rc;
  if (!found) {
    sprint_print(run->model, "Could not find any more promising columns\n\n");
    print_objective(run, "Final objective :");
    run->proceed = 0;
    return 0;
  }
  if ((rc = append_working_set(run, 1.0)) != 0 || (rc = solve_and_collect(run)) != 0) return rc;
  print_objective(run, "Current objective :");
  return delete_working_set(run);
}
