// KXsolveFileLP: an LP read column by column from an MPS file, solved by Phase I and
// Phase II passes over priced baskets of columns, with the result in a binary
// solution file.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "model/model.h"
#include "runtime/mem.h"
#include "sprint/sprint_baskets.h"
#include "sprint/sprint_phases.h"
#include "runtime/util.h"

namespace {

// Cost of an artificial column per unit of the largest absolute cost.
constexpr double kArtificialCostFactor = 100.0;
// Weight of the structural costs in the first three Phase I passes.
constexpr double kWeightedPhase1 = 0.125;

// What set-up reads besides the run's own fields, and everything the run holds open.
struct RunResources {
  SprintRun *run;
  std::FILE *file = nullptr;
  SprintReader *reader = nullptr;
  bool hashCreated = false;
  char **rowNames = nullptr;
  char *rowTypes = nullptr;
  double *rhs = nullptr;
  double objConst = 0.0;
  explicit RunResources(SprintRun *r) : run(r) { io_hash_clear(&r->rows); }
  ~RunResources() {
    close_reader();
    sprint_free_names(&rowNames, run->rowCount);
    mem_free(&rowTypes);
    mem_free(&rhs);
    if (hashCreated) io_hash_free(&run->rows);
    mem_free(&run->rowTableNames);
    mem_free(&run->rowTableText);
    sprint_solution_free(&run->record);
    sprint_set_free(&run->work);
  }
  void close_reader() {
    sprint_reader_free(reader);
    reader = nullptr;
    if (file) std::fclose(file);
    file = nullptr;
  }
  RunResources(const RunResources &) = delete;
  RunResources &operator=(const RunResources &) = delete;
};

double elapsed(std::time_t start) { return std::difftime(std::time(nullptr), start); }

// Set-up: tags, ROWS, the counting scan, RHS and the basket sizes.
int read_setup(SprintRun *run, RunResources *res, int basketSize, int selectCount,
               std::time_t start) {
  KXmodel model = run->model;
  int rc = sprint_check_tags(model, run->path);
  if (rc) return rc;
  res->file = util_fopen(run->path, "r", &rc);
  if (!res->file) return rc;
  res->reader = sprint_reader_open(res->file, &rc);
  if (rc) return rc;
  int eqCount = 0;
  rc = sprint_read_rows(res->reader, run->objName, &run->rowCount, &res->rowNames, &res->rowTypes,
                        &eqCount, run->errorLine);
  if (rc) return rc;
  const int m = run->rowCount;
  rc = io_hash_create(&run->rows, &run->rowTableNames, &run->rowTableText,
                      static_cast<std::uint32_t>(m > 0 ? 2 * m : 2));
  // A table that ran out of memory part-way holds what it got until it is freed.
  res->hashCreated = true;
  if (rc) return rc;
  for (int i = 0; i < m; ++i) {
    const int k =
        io_hash_insert(&run->rows, res->rowNames[i], i, &run->rowTableNames, &run->rowTableText);
    if (k == IO_HASH_NO_MEMORY) return KXERR_NOT_ENOUGH_MEMORY;
    if (k == IO_HASH_BAD_CALL) return KXERR_INTERNAL_ERROR;
  }
  sprint_print(model, "Successfully read the constraint info.\n");
  rc = sprint_count_columns(res->reader, &run->rows, run->objName, &run->columnCount,
                            &run->nonzeroCount, &run->costMax, run->errorLine);
  sprint_print(model, "\nNo of nonzeros: %lld\n", static_cast<long long>(run->nonzeroCount));
  sprint_print(model, "\nNo of columns: %lld\n", static_cast<long long>(run->columnCount));
  if (rc) return rc;
  // The column map indexes columns by int.
  if (run->columnCount > INT_MAX) return KXERR_ERROR_IN_INPUT;
  if ((rc = mem_malloc_doubles(&res->rhs, m, MEM_HERE)) != 0) return rc;
  rc = sprint_read_rhs(res->reader, &run->rows, m, run->objName, res->rhs, &res->objConst,
                       &run->boundsFlag, run->errorLine);
  if (rc) return rc;
  sprint_print(model, "\nSuccessfully read the RHS.\n");
  res->close_reader();
  if (basketSize == 0 && (m == 0 || run->nonzeroCount == 0)) {
    // No row or no entry: the sizing by entries per row has nothing to divide.  A
    // column without entries is priced by its cost alone and costs no room, so one
    // basket takes them all.
    const std::int64_t all = std::max<std::int64_t>(1, run->columnCount);
    run->basketSize = run->selectCount = static_cast<int>(all);
  } else if (basketSize == 0) {
    rc = sprint_basket_size(run->columnCount, run->nonzeroCount, m, &run->basketSize,
                            &run->selectCount);
    if (rc) return rc;
  } else {
    run->basketSize = basketSize;
    run->selectCount = selectCount;
  }
  sprint_print(model, "\nSelecting a set of %d columns from each basket of %d columns\n",
               run->selectCount, run->basketSize);
  sprint_print(model, "\nElapsed time : %.2lf seconds\n\n", elapsed(start));
  return 0;
}

// The working model with its artificial columns, row by row: -1 for an 'L' row, +1
// for a 'G' row, +1 and -1 for any other, each at cost M.
int load_artificial_model(SprintRun *run, RunResources *res) {
  const int m = run->rowCount;
  std::vector<int> starts, rows;
  std::vector<double> coef;
  for (int i = 0; i < m; ++i) {
    const char t = res->rowTypes[i];
    if (t == 'L' || t == 'G') {
      rows.push_back(i);
      coef.push_back(t == 'L' ? -1.0 : 1.0);
    } else {
      rows.push_back(i);
      coef.push_back(1.0);
      rows.push_back(i);
      coef.push_back(-1.0);
    }
  }
  const int A = static_cast<int>(rows.size());
  run->artificialCount = A;
  for (int k = 0; k <= A; ++k) starts.push_back(k);
  // The cost stays at most the library's infinity, which is the largest cost a model
  // takes: above it the load refused the file (2047) although every one of its numbers
  // was in range.  From costs above 1e28 on, the artificial cost is then less than 100
  // times theirs, still above their weighted Phase I costs.
  const double M =
      run->costMax > 0.0 ? std::min(kArtificialCostFactor * run->costMax, SPRINT_INF) : 1.0;
  std::vector<double> cost(A, M), lower(A, 0.0);
  std::string types(res->rowTypes, res->rowTypes + m);
  int rc = KXloadLPData(run->model, m, A, KX_MIN, res->objConst, cost.data(), res->rhs,
                        types.c_str(), A, starts.data(), nullptr, coef.data(), rows.data(),
                        lower.data(), nullptr);
  if (rc) return rc;
  std::vector<std::string> names(A);
  std::vector<char *> namePtrs(A);
  for (int k = 0; k < A; ++k) {
    names[k] = "W" + std::to_string(k);
    namePtrs[k] = &names[k][0];
  }
  return KXloadNameData(run->model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        namePtrs.data(), nullptr);
}

// The artificial-only solve by the primal simplex method; *status receives its status.
int first_solve(SprintRun *run, int *status) {
  int rc = KXoptimize(run->model, KX_METHOD_PRIMAL_SIMPLEX, status);
  if (rc) return rc;
  if (*status != KX_STATUS_OPTIMAL && *status != KX_STATUS_BASIC_OPTIMAL)
    return KXERR_COULD_NOT_SOLVE_SUBPROBLEM;
  if ((rc = sprint_solution_create(&run->record)) != 0) return rc;
  return sprint_collect_solution(run->model, nullptr, run->record, run->artificialCount, *status);
}

void print_pass(SprintRun *run) {
  sprint_print(run->model, "%sMaking pass %d through the mps file\n", "\n", run->pass);
}

// Phase I passes: three weighted ones, the third re-solving with zero structural
// costs, then unweighted ones until the artificial columns are zero or a pass finds
// no new column.  A weighted pass that finds no column ends the weighted ones.
int run_phase1(SprintRun *run) {
  int rc = 0;
  for (int k = 1; k <= 3 && !rc && run->proceed && !run->phase1Over && !run->weightsDropped;
       ++k) {
    ++run->pass;
    print_pass(run);
    rc = sprint_phase1(run, kWeightedPhase1, k == 3 ? 1 : 0);
  }
  while (!rc && run->proceed && !run->phase1Over) {
    ++run->pass;
    print_pass(run);
    rc = sprint_phase1(run, 0.0, 0);
  }
  return rc;
}

int solve_file_lp(SprintRun *run, const char *solFile, int basketSize, int selectCount,
                  int *pnStatus, int *pnCons, int64_t *pnVars) {
  const std::time_t start = std::time(nullptr);
  KXmodel model = run->model;
  RunResources res(run);
  int rc = 0;
  if (model->nVars > 0 || model->nCons > 0)
    rc = KXERR_MODEL_ALREADY_LOADED;
  else if (basketSize < 0 || (basketSize > 0 && selectCount < 1))
    // A selection count of 0 would let a pass take only the columns that their
    // bounds force in, and Phase I would then call a feasible model infeasible.
    rc = KXERR_PARAMETER_OUT_OF_RANGE;
  // From here on the call is a run: whatever ends it, the solution path afterwards
  // holds this run's file or none.
  const bool started = rc == 0;
  if (!rc) rc = read_setup(run, &res, basketSize, selectCount, start);
  if (!rc) rc = load_artificial_model(run, &res);
  int s0 = KX_STATUS_UNKNOWN;
  if (!rc) rc = first_solve(run, &s0);
  if (!rc) rc = sprint_set_create(&run->work);
  bool infeasible = false, wroteFile = false;
  if (!rc) {
    sprint_print(model, "\nStarting Phase I\n");
    rc = run_phase1(run);
    if (!rc && !run->proceed && !run->phase1Over) {
      sprint_print(model, "Model infeasible\n");
      infeasible = true;
    }
  }
  if (!rc && !infeasible) {
    sprint_print(model, "%sStarting Phase II\n\n\n", "\n");
    while (!rc && run->proceed) {
      ++run->pass;
      print_pass(run);
      rc = sprint_phase2(run);
    }
    if (!rc && (run->record->status == KX_STATUS_OPTIMAL ||
                run->record->status == KX_STATUS_BASIC_OPTIMAL)) {
      run->record->passes = run->pass;
      run->record->seconds = elapsed(start);
      rc = sprint_write_solution(solFile, 0, run->columnCount, run->record);
      wroteFile = true;
    }
  }
  // A run that ends without a solution file, infeasible or on an error (an unbounded
  // working model, a bad line, a short write), must not leave the file of an earlier
  // run under its name: the host would read that run's point as this run's result.
  if (started && (!wroteFile || rc)) {
    const int removed = sprint_remove_old_solution(solFile, run->path);
    if (!rc) rc = removed;
  }
  if (!rc) {
    if (pnStatus) *pnStatus = infeasible ? KX_STATUS_INFEASIBLE : s0;
    if (pnCons) *pnCons = run->rowCount;
    if (pnVars) *pnVars = run->columnCount;
  }
  sprint_print(model, "\nTotal elapsed time : %.2lf seconds\n\n", elapsed(start));
  if (rc) {
    char text[1024] = "";
    if (model->pEnv && KXgetErrorMessage(model->pEnv, rc, text) == 0)
      sprint_print(model, "Errorcode = %d:  %s\n", rc, text);
    else if (!model->pEnv)
      sprint_print(model, "Fatal Error\n");
    else
      sprint_print(model, "Errorcode = %d:  %s\n", rc, "");
  }
  return rc;
}

}  // namespace

KXAPI int KXsolveFileLP(KXmodel pModel, const char *pszMpsFile, const char *pszSolFile,
                        int nBasketSize, int nSelectCount, int, int *pnStatus, int *pnCons,
                        int64_t *pnVars, int64_t *pnErrorLine) {
  if (pnErrorLine) *pnErrorLine = -1;
  if (!pModel || !pszMpsFile || !pszSolFile) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    SprintRun run;
    run.model = pModel;
    run.path = pszMpsFile;
    std::int64_t errorLine = -1;
    run.errorLine = &errorLine;
    const int rc = solve_file_lp(&run, pszSolFile, nBasketSize, nSelectCount, pnStatus, pnCons,
                                 pnVars);
    if (pnErrorLine) *pnErrorLine = errorLine;
    return rc;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}
