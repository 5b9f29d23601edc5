// Calls a host makes from inside a callback of a running solve.  Every entry point that
// changes, loads or reads into a model, releases its memory or solves it is refused
// with 2015 while a host callback of that model runs (the solver still works on that
// data), through the model the callback gets and through the host's own handle; the
// solve then ends at its optimum with the model as it was.  Queries stay allowed, and
// so do calls on other models.  The work models of a stochastic solve hold the model
// whose program they serve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "api_model_snapshot.h"
#include "api_support.h"

namespace {

// Objective value that the primal simplex, dual simplex and barrier runs on afiro have to reach,
// compared within 1e-6. The second model solved from inside the progress callback is held to it as
// well.
const double kAfiroOpt = -464.7531428571;
// The one code that counts as a refusal here. A return of 0, a file error or an argument error
// from a table entry is recorded as an accepted call and makes the test fail.
constexpr int kRefused = KXERR_INTERNAL_ERROR;

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

// Stand as non-null function pointers of the right signature for the table entries that register
// evaluation callbacks. They leave their output arguments untouched and return 0.
int no_funcalc(KXmodel, void *, int, double *, int, double, double *, void *) { return 0; }
int no_gradcalc(KXmodel, void *, int, double *, double *, double *, int, int, int *, double *) {
  return 0;
}

// Calls that change a model; each gets the model to act on and its environment.
struct Edit {
  // Goes into the failure text, so that a call which got through can be told from the others.
  const char *name;
  // Returns the code of the API call. Entries that act on the environment ignore the model
  // argument, and the rest ignore the environment.
  std::function<int(KXmodel, KXenv)> call;
};

// Builds the table of calls to try. The lambdas capture nothing: the arrays they share are static
// locals, which a captureless lambda may name and which outlive this function. Many arguments are
// placeholders, such as files that do not exist or null arrays, so an entry gives the expected
// code only if the refusal comes before the arguments are judged. A lookup of "no_such.lp" that
// came first would return some file error and be recorded.
std::vector<Edit> model_edits() {
  // Shared as an index list, so the entries that use it with a count of 1 name row, column or item
  // 0. The cone and set modifications pass a count of 2 and read index 0 twice.
  static const int zero[] = {0, 0, 0, 0};
  static const int one[] = {1, 1};
  static const double d0[] = {0.0, 0.0};
  static const double d1[] = {1.0, 1.0};
  // The 64 entries cover afiro's 27 rows and 32 columns, so a call that reads one label per row or
  // column stays inside the vectors. The pair {0, 1} in starts describes a single column, row,
  // cone or set holding one entry.
  static std::vector<int> cs(64, 0), rs(64, 0), starts{0, 1};
  static std::vector<double> vals(64, 0.0);
  static const char *afiro = nullptr;
  static std::string afiroPath = data_path("afiro.mps");
  // The pointer refers to the buffer of the static string above. That string is not changed after
  // its initialisation, so the address stays valid for the lambdas, which run after this function
  // has returned.
  afiro = afiroPath.c_str();
  static const char *strings[] = {"a"};
  return {
      {"KXdeleteVariables", [](KXmodel m, KXenv) { return KXdeleteVariables(m, 1, zero); }},
      {"KXdeleteConstraints", [](KXmodel m, KXenv) { return KXdeleteConstraints(m, 1, zero); }},
      {"KXaddConstraints",
       [](KXmodel m, KXenv) {
         return KXaddConstraints(m, 1, "L", nullptr, starts.data(), d1, zero, d1);
       }},
      {"KXaddVariables",
       [](KXmodel m, KXenv) {
         return KXaddVariables(m, 1, "C", nullptr, starts.data(), nullptr, d1, zero, d0, d0, d1);
       }},
      {"KXmodifyAj", [](KXmodel m, KXenv) { return KXmodifyAj(m, 0, 1, zero, d1); }},
      {"KXdeleteAj", [](KXmodel m, KXenv) { return KXdeleteAj(m, 0, 1, zero); }},
      {"KXmodifyLowerBounds", [](KXmodel m, KXenv) { return KXmodifyLowerBounds(m, 1, zero, d1); }},
      {"KXmodifyUpperBounds", [](KXmodel m, KXenv) { return KXmodifyUpperBounds(m, 1, zero, d0); }},
      {"KXmodifyRHS", [](KXmodel m, KXenv) { return KXmodifyRHS(m, 1, zero, d1); }},
      {"KXmodifyConstraintType",
       [](KXmodel m, KXenv) { return KXmodifyConstraintType(m, 1, zero, "G"); }},
      {"KXmodifyObjective", [](KXmodel m, KXenv) { return KXmodifyObjective(m, 1, zero, d1); }},
      {"KXmodifyObjConstant", [](KXmodel m, KXenv) { return KXmodifyObjConstant(m, 5.0); }},
      {"KXsetModelIntParameter (objective sense)",
       [](KXmodel m, KXenv) { return KXsetModelIntParameter(m, KX_IPARAM_OBJSENSE, KX_MAX); }},
      {"KXmodifyVariableType", [](KXmodel m, KXenv) { return KXmodifyVariableType(m, 1, zero, "I"); }},
      {"KXmodifyCone", [](KXmodel m, KXenv) { return KXmodifyCone(m, 'Q', 0, 2, zero); }},
      {"KXmodifySET", [](KXmodel m, KXenv) { return KXmodifySET(m, '1', 0, 2, zero); }},
      {"KXmodifySemiContVars",
       [](KXmodel m, KXenv) { return KXmodifySemiContVars(m, 1, zero, d0, d1); }},
      {"KXdeleteQCterms", [](KXmodel m, KXenv) { return KXdeleteQCterms(m, 1, zero); }},
      {"KXdeleteSemiContVars", [](KXmodel m, KXenv) { return KXdeleteSemiContVars(m, 1, zero); }},
      {"KXdeleteCones", [](KXmodel m, KXenv) { return KXdeleteCones(m, 1, zero); }},
      {"KXdeleteSETS", [](KXmodel m, KXenv) { return KXdeleteSETS(m, 1, zero); }},
      {"KXdeleteNLPobj", [](KXmodel m, KXenv) { return KXdeleteNLPobj(m, 1, zero); }},
      {"KXaddNLPAj", [](KXmodel m, KXenv) { return KXaddNLPAj(m, 0, 1, zero, d1); }},
      {"KXaddNLPobj", [](KXmodel m, KXenv) { return KXaddNLPobj(m, 1, zero, d1); }},
      {"KXaddEmptySpacesAcolumns",
       [](KXmodel m, KXenv) { return KXaddEmptySpacesAcolumns(m, cs.data()); }},
      {"KXaddEmptySpacesNLPAcolumns",
       [](KXmodel m, KXenv) { return KXaddEmptySpacesNLPAcolumns(m, cs.data()); }},
      {"KXsetProbAllocSizes",
       [](KXmodel m, KXenv) { return KXsetProbAllocSizes(m, 100, 100, 0, 500, 0, 0); }},
      {"KXsetProbNameAllocSizes",
       [](KXmodel m, KXenv) { return KXsetProbNameAllocSizes(m, 1000, 1000); }},
      {"KXaddQCterms", [](KXmodel m, KXenv) { return KXaddQCterms(m, 1, zero, zero, zero, d1); }},
      {"KXaddCones",
       [](KXmodel m, KXenv) { return KXaddCones(m, 1, "Q", nullptr, starts.data(), zero); }},
      {"KXaddSETS",
       [](KXmodel m, KXenv) { return KXaddSETS(m, 1, "1", one, starts.data(), zero); }},
      {"KXloadLPData",
       [](KXmodel m, KXenv) {
         // If this were accepted it would replace the running model by one with a single row and a
         // single column, which the later comparison of snapshots would show too.
         return KXloadLPData(m, 1, 1, KX_MIN, 0.0, d1, d1, "L", 1, starts.data(), nullptr, d1,
                             zero, d0, d1);
       }},
      {"KXloadQCData", [](KXmodel m, KXenv) { return KXloadQCData(m, 1, zero, zero, zero, d1); }},
      {"KXloadConeData",
       [](KXmodel m, KXenv) { return KXloadConeData(m, 1, "Q", starts.data(), zero); }},
      {"KXloadSETSData",
       [](KXmodel m, KXenv) { return KXloadSETSData(m, 1, "1", one, starts.data(), zero); }},
      {"KXloadSemiContData",
       [](KXmodel m, KXenv) { return KXloadSemiContData(m, 1, zero, d0, d1); }},
      {"KXloadNLPData",
       [](KXmodel m, KXenv) {
         return KXloadNLPData(m, cs.data(), cs.data(), nullptr, nullptr, 0, nullptr, nullptr);
       }},
      {"KXloadVarType",
       [](KXmodel m, KXenv) { return KXloadVarType(m, std::string(32, 'I').c_str()); }},
      {"KXloadNameData",
       [](KXmodel m, KXenv) {
         return KXloadNameData(m, "t", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       }},
      {"KXfreeNameData", [](KXmodel m, KXenv) { return KXfreeNameData(m); }},
      {"KXloadBasis", [](KXmodel m, KXenv) { return KXloadBasis(m, cs.data(), rs.data()); }},
      {"KXreadBasis", [](KXmodel m, KXenv) { return KXreadBasis(m, "no_such.bas", 1); }},
      {"KXloadVarPriorities", [](KXmodel m, KXenv) { return KXloadVarPriorities(m, cs.data()); }},
      {"KXreadVarPriorities", [](KXmodel m, KXenv) { return KXreadVarPriorities(m, "no.ord"); }},
      {"KXloadVarStartPoint",
       [](KXmodel m, KXenv) { return KXloadVarStartPoint(m, vals.data()); }},
      {"KXreadVarStartPoint", [](KXmodel m, KXenv) { return KXreadVarStartPoint(m, "no.sol"); }},
      {"KXloadMIPVarStartPoint",
       [](KXmodel m, KXenv) { return KXloadMIPVarStartPoint(m, vals.data()); }},
      {"KXloadModelStatus",
       [](KXmodel m, KXenv) {
         int st = KX_STATUS_OPTIMAL, err = 0;
         return KXloadModelStatus(m, &st, &err);
       }},
      {"KXloadPrimalSolution",
       [](KXmodel m, KXenv) {
         int st = KX_STATUS_FEASIBLE;
         return KXloadPrimalSolution(m, &st, nullptr, vals.data(), nullptr, nullptr);
       }},
      {"KXloadDualSolution",
       [](KXmodel m, KXenv) {
         int st = KX_STATUS_FEASIBLE;
         return KXloadDualSolution(m, &st, nullptr, vals.data(), nullptr, nullptr);
       }},
      {"KXloadSolutionInfo",
       [](KXmodel m, KXenv) {
         int it = 7;
         return KXloadSolutionInfo(m, nullptr, nullptr, &it, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"KXloadBlockStructure",
       [](KXmodel m, KXenv) { return KXloadBlockStructure(m, 1, rs.data(), cs.data(), 0); }},
      {"KXloadTemporalBlockStructure",
       [](KXmodel m, KXenv) {
         // The second entries, 27 and 32, are afiro's row and column counts. The table also runs
         // on other models, where the refusal has to come regardless of these sizes.
         static const int rb[] = {0, 27}, cb[] = {0, 32};
         return KXloadTemporalBlockStructure(m, 1, rb, cb, 0);
       }},
      {"KXdoPivotij", [](KXmodel m, KXenv) { return KXdoPivotij(m, 0, 0, KX_BASTYPE_ATLO); }},
      {"KXdoPivotIn", [](KXmodel m, KXenv) { return KXdoPivotIn(m, zero, 1); }},
      {"KXdoPivotOut", [](KXmodel m, KXenv) { return KXdoPivotOut(m, zero, 1); }},
      {"KXsetFuncalc", [](KXmodel m, KXenv) { return KXsetFuncalc(m, no_funcalc, nullptr); }},
      {"KXsetGradcalc",
       [](KXmodel m, KXenv) {
         // Static storage keeps the list in place after the lambda returns, whatever the callee
         // does with the pointer.
         static int row[] = {0};
         return KXsetGradcalc(m, no_gradcalc, nullptr, 1, row);
       }},
      {"KXsetGradcalcFullPartial",
       [](KXmodel m, KXenv) {
         return KXsetGradcalcFullPartial(m, no_gradcalc, nullptr, 0, nullptr);
       }},
      {"KXsetHessdccalc", [](KXmodel m, KXenv) { return KXsetHessdccalc(m, nullptr, nullptr); }},
      {"KXsetUsercalc", [](KXmodel m, KXenv) { return KXsetUsercalc(m, nullptr, nullptr); }},
      {"KXsetFDECallback", [](KXmodel m, KXenv) { return KXsetFDECallback(m, nullptr, nullptr); }},
      {"KXreadMPSFile", [](KXmodel m, KXenv) { return KXreadMPSFile(m, afiro, 1); }},
      {"KXreadMPSFileFR", [](KXmodel m, KXenv) { return KXreadMPSFileFR(m, afiro, 1, 0, 0); }},
      {"KXreadLPFile", [](KXmodel m, KXenv) { return KXreadLPFile(m, "no_such.lp"); }},
      {"KXreadLPStream",
       [](KXmodel m, KXenv) {
         // The length passed is sizeof minus one, which leaves out the terminating zero: the text
         // has 20 characters and the array 21.
         static const char lp[] = "min x\nst\nx >= 1\nend\n";
         return KXreadLPStream(m, lp, static_cast<int>(sizeof lp - 1));
       }},
      {"KXreadKAVORFile", [](KXmodel m, KXenv) { return KXreadKAVORFile(m, "no_such.kvr"); }},
      {"KXreadKAVORStream", [](KXmodel m, KXenv) { return KXreadKAVORStream(m, "x", 1); }},
      {"KXloadStringData", [](KXmodel m, KXenv) { return KXloadStringData(m, 1, strings); }},
      {"KXloadString", [](KXmodel m, KXenv) { return KXloadString(m, "a"); }},
      {"KXbuildStringData", [](KXmodel m, KXenv) { return KXbuildStringData(m); }},
      {"KXdeleteStringData", [](KXmodel m, KXenv) { return KXdeleteStringData(m); }},
      {"KXdeleteString", [](KXmodel m, KXenv) { return KXdeleteString(m); }},
      {"KXloadData2Inst", [](KXmodel m, KXenv) { return KXloadData2Inst(m); }},
      {"KXsetConstraintProperty", [](KXmodel m, KXenv) { return KXsetConstraintProperty(m, 0, 1); }},
      {"KXreadMPIFile", [](KXmodel m, KXenv) { return KXreadMPIFile(m, "no_such.mpi"); }},
      {"KXloadLPInstRowWise",
       [](KXmodel m, KXenv) {
         return KXloadLPInstRowWise(m, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"KXaddLRWNumbers", [](KXmodel m, KXenv) { return KXaddLRWNumbers(m, 1, d1, nullptr); }},
      {"KXaddLRWobjective",
       [](KXmodel m, KXenv) { return KXaddLRWobjective(m, KX_MIN, 1, zero, nullptr); }},
      {"KXaddLRWconstraint",
       [](KXmodel m, KXenv) { return KXaddLRWconstraint(m, 'L', 1, zero, nullptr); }},
      {"KXbuildLRWModel", [](KXmodel m, KXenv) { return KXbuildLRWModel(m); }},
      {"KXloadInstruct",
       [](KXmodel m, KXenv) {
         return KXloadInstruct(m, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       }},
      {"KXloadNLPCode",
       [](KXmodel m, KXenv) {
         return KXloadNLPCode(m, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
       }},
      {"KXaddInstruct",
       [](KXmodel m, KXenv) {
         return KXaddInstruct(m, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
       }},
      {"KXoptimize",
       [](KXmodel m, KXenv) {
         // Starts a second solve of a model that is already being solved. The status goes to a
         // local, so nothing the outer solve reports through its own status argument is touched
         // here.
         int st = 0;
         return KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &st);
       }},
      {"KXsolveMIP",
       [](KXmodel m, KXenv) {
         int st = 0;
         return KXsolveMIP(m, &st);
       }},
      {"KXcheckConvexity", [](KXmodel m, KXenv) { return KXcheckConvexity(m); }},
      {"KXfindIIS", [](KXmodel m, KXenv) { return KXfindIIS(m, 1); }},
      {"KXgetDualModel", [](KXmodel m, KXenv) { return KXgetDualModel(m, m); }},
      {"KXfindIUS", [](KXmodel m, KXenv) { return KXfindIUS(m, 1); }},
      {"KXsetNumStages", [](KXmodel m, KXenv) { return KXsetNumStages(m, 2); }},
      {"KXloadConstraintStages",
       [](KXmodel m, KXenv) { return KXloadConstraintStages(m, rs.data()); }},
      {"KXloadVariableStages", [](KXmodel m, KXenv) { return KXloadVariableStages(m, cs.data()); }},
      {"KXloadStageData",
       [](KXmodel m, KXenv) { return KXloadStageData(m, 1, rs.data(), cs.data()); }},
      {"KXloadStocParData",
       [](KXmodel m, KXenv) { return KXloadStocParData(m, nullptr, nullptr); }},
      {"KXaddDiscreteIndep",
       [](KXmodel m, KXenv) {
         return KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 1, d1, d1, KX_REPLACE);
       }},
      {"KXaddParamDistIndep",
       [](KXmodel m, KXenv) {
         return KXaddParamDistIndep(m, 0, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, d1, KX_REPLACE);
       }},
      {"KXaddDiscreteBlocks",
       [](KXmodel m, KXenv) {
         return KXaddDiscreteBlocks(m, 1, 1, d1, starts.data(), zero, zero, nullptr, d1,
                                    KX_REPLACE);
       }},
      {"KXaddScenario",
       [](KXmodel m, KXenv) {
         return KXaddScenario(m, 0, -1, 1, 1.0, 1, zero, zero, nullptr, d1, KX_REPLACE);
       }},
      {"KXaddChanceConstraint",
       [](KXmodel m, KXenv) { return KXaddChanceConstraint(m, 'L', 1, zero, 0.5, 0); }},
      {"KXfreeStocMemory", [](KXmodel m, KXenv) { return KXfreeStocMemory(m); }},
      {"KXdeleteModel",
       [](KXmodel m, KXenv) {
         // The call takes the address of a handle, so it gets a local copy and the probe's own
         // handle stays usable for the entries that follow. A refusal must also leave the copy as
         // it was: if the code were 2015 but the handle had been cleared, the lambda returns -1,
         // which differs from the refusal code and is recorded as "KXdeleteModel -> -1".
         KXmodel handle = m;
         const int rc = KXdeleteModel(&handle);
         return handle == m ? rc : -1;
       }},
      {"KXdeleteEnv",
       [](KXmodel, KXenv e) {
         // Same check as for the model: a refused deletion has to leave the local handle
         // unchanged, and a changed one turns into -1. The environment is the one given to the
         // probe, also when the target is a work model.
         KXenv handle = e;
         const int rc = KXdeleteEnv(&handle);
         return handle == e ? rc : -1;
       }},
      {"KXdeleteExternalSolver", [](KXmodel, KXenv e) { return KXdeleteExternalSolver(e); }},
      {"KXinstalExternalSolver",
       [](KXmodel, KXenv e) {
         // Gives the call a non-null data pointer, while the remaining arguments are null.
         static int solverData = 0;
         return KXinstalExternalSolver(
             e, &solverData, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
  };
}

// Releases that answer nothing: they must leave the running solve's data alone.
void release_everything(KXmodel m) {
  // There is no code to compare for these calls, so their effect is judged afterwards, by the
  // optimum the solve reaches and by the snapshot of the model's data.
  KXfreeSolverMemory(m);
  KXfreeHashMemory(m);
  KXfreeSolutionMemory(m);
  KXfreeMIPSolutionMemory(m);
  KXfreeGOPSolutionMemory(m);
  KXfreeStocHashMemory(m);
  KXcompressModel(m);
}

// State shared between a test and its callback, which receives it through the user data pointer.
// The test fills in the handles before the solve, the callback records results during it, and the
// test reads them once the solve has returned. The object therefore has to live as long as the
// callback may be called.
struct Probe {
  KXmodel host = nullptr;
  KXenv env = nullptr;
  // Limits the table to one run per probe; later callbacks add to the count and return. The tests
  // also assert it, because an empty list of accepted calls says nothing if the table was not run.
  bool done = false;
  int calls = 0;
  std::vector<std::string> accepted;  // calls that were not refused, with their code
  // Starts at -1, so the later comparison with 0 fails if the query was not made.
  int queryRc = -1;
  // Optional: left null, the nested solve is skipped. The progress test is the one that sets it.
  KXmodel other = nullptr;  // solved from inside the callback
  int otherRc = -1;
  double otherObj = 0.0;

  // Runs inside a callback: first a query that must succeed, then the full table and the releases
  // on both handles, and last the solve of the other model. Results are stored and not asserted
  // here, so the test reports them together after the solve.
  void run_table(KXmodel given) {
    if (done) return;
    // Set before the calls are made, so that a callback raised by one of them returns at once and
    // does not enter the table again.
    done = true;
    int n = 0;
    queryRc = KXgetDimensions(given, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr);
    // The handle passed to the callback may differ from the one the host holds, and a refusal
    // through one does not prove a refusal through the other. If both are the same handle, the
    // table simply runs twice and both passes carry the "(host)" mark.
    for (KXmodel target : {given, host}) {
      for (const Edit &e : model_edits()) {
        const int rc = e.call(target, env);
        // Collects every unexpected code and goes on, so one run shows all entries that got
        // through. A modification that was accepted would appear as "KXmodifyRHS (host) -> 0".
        if (rc != kRefused)
          accepted.push_back(std::string(e.name) + (target == host ? " (host)" : "") + " -> " +
                             std::to_string(rc));
      }
      // Comes after the table, so the edits have been tried on this handle while its solver data
      // was still untouched by the releases.
      release_everything(target);
    }
    if (other) {
      int st = 0;
      // This solve is nested in the outer one and must be allowed, since the refusal belongs to
      // the model being solved and not to the library as a whole. Its code and objective are
      // checked by the test later.
      otherRc = KXoptimize(other, KX_METHOD_PRIMAL_SIMPLEX, &st);
      (void)KXgetObjective(other, &otherObj);
    }
  }
};

// Returns 0 so that the solve carries on; the test expects it to reach the optimum afterwards.
int probe_progress(KXmodel model, int, void *data) {
  auto *p = static_cast<Probe *>(data);
  ++p->calls;
  p->run_table(model);
  return 0;
}

// Fires on log lines instead of progress reports and has no return value. The text of the line is
// ignored.
void probe_log(KXmodel model, const char *, void *data) {
  auto *p = static_cast<Probe *>(data);
  ++p->calls;
  p->run_table(model);
}

// Takes the user data as its second argument, unlike the progress and log callbacks, where it
// comes last. The objective and the point passed along are not used.
int probe_incumbent(KXmodel model, void *data, double, double *) {
  auto *p = static_cast<Probe *>(data);
  ++p->calls;
  p->run_table(model);
  return 0;
}

// Loading sits in a void method and not in a constructor because the fatal assertions of
// GoogleTest return from the function they are in, which a constructor does not permit. Such a
// return does not stop the caller, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
struct Afiro : EnvModel {
  void load(int preLevel) {
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(model, data_path("afiro.mps").c_str(), 1));
    ASSERT_EQ(0, KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, preLevel));
  }
};

// Expects a basic optimal status for the barrier method too, not just for the two simplex methods.
void expect_optimum(KXmodel m, int rc, int status) {
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  EXPECT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, kAfiroOpt, 1e-6);
}

// The model's data is as in `before`: the solve itself may have written the solution.
void expect_data_unchanged(KXmodel m, const kxtest::ModelSnapshot &before) {
  // The solution fields are overwritten with the earlier ones before comparing, which takes them
  // out of the test. A difference that remains lies in the rest of the snapshot and means that an
  // edit or a release reached the model.
  kxtest::ModelSnapshot after = kxtest::snapshot(m);
  after.solRc = before.solRc;
  after.obj = before.obj;
  after.x = before.x;
  EXPECT_TRUE(after == before);
}

// Puts one call on each line. Comparing the result with the empty string makes a failure print the
// whole list of accepted calls, where a check of the size would print a number.
std::string joined(const std::vector<std::string> &v) {
  std::string s;
  for (const std::string &x : v) s += x + "\n";
  return s;
}

// Covers six runs, three methods by two presolve levels, each with fresh models and a fresh probe,
// so that a run cannot profit from what an earlier one left behind.
TEST(CallbackGuard, ProgressCallbackCannotChangeTheRunningModel) {
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER};
  for (int method : methods)
    for (int preLevel : {0, 510}) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(preLevel));
      Afiro t;
      ASSERT_NO_FATAL_FAILURE(t.load(preLevel));
      Afiro other;
      ASSERT_NO_FATAL_FAILURE(other.load(0));
      // Taken after the load and before the solve, so it describes the data that the refused calls
      // must leave alone.
      const kxtest::ModelSnapshot before = kxtest::snapshot(t.model);
      Probe probe;
      probe.host = t.model;
      probe.env = t.env;
      probe.other = other.model;
      // The test needs at least one progress call during the solve, and afiro is small enough that
      // reports spaced out in time might not come at all.
      ASSERT_EQ(0, KXsetModelDouParameter(t.model, KX_DPARAM_CALLBACKFREQ, 0.0));
      ASSERT_EQ(0, KXsetCallback(t.model, probe_progress, &probe));
      int status = -1;
      const int rc = KXoptimize(t.model, method, &status);
      // Checked first and fatally: without a callback the list of accepted calls would be empty
      // and the next check would pass for no reason.
      ASSERT_TRUE(probe.done);
      EXPECT_EQ(joined(probe.accepted), "");
      EXPECT_EQ(probe.queryRc, 0);
      // Another model, of the same environment, solves from inside the callback.
      EXPECT_EQ(probe.otherRc, 0);
      EXPECT_NEAR(probe.otherObj, kAfiroOpt, 1e-6);
      expect_optimum(t.model, rc, status);
      expect_data_unchanged(t.model, before);
      // Once the solve is over the same calls are accepted again.
      EXPECT_EQ(KXmodifyObjConstant(t.model, 0.0), 0);
      // The same release was made during the solve, where the solution had to survive. Now it must
      // take effect, and since it gives no code, the objective query below shows that the solution
      // is gone.
      KXfreeSolutionMemory(t.model);
      double obj = 0.0;
      EXPECT_EQ(KXgetObjective(t.model, &obj), KXERR_INFORMATION_NOT_AVAILABLE);
    }
}

TEST(CallbackGuard, LogCallbackCannotChangeTheRunningModel) {
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER};
  for (int method : methods)
    for (int preLevel : {0, 510}) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(preLevel));
      Afiro t;
      ASSERT_NO_FATAL_FAILURE(t.load(preLevel));
      const kxtest::ModelSnapshot before = kxtest::snapshot(t.model);
      Probe probe;
      probe.host = t.model;
      probe.env = t.env;
      // The probe hangs on log output, so the print level is set for the solve to write lines; the
      // assertion on probe.done confirms that one arrived.
      ASSERT_EQ(0, KXsetModelIntParameter(t.model, KX_IPARAM_LP_PRINTLEVEL, 2));
      ASSERT_EQ(0, KXsetModelLogfunc(t.model, probe_log, &probe));
      int status = -1;
      const int rc = KXoptimize(t.model, method, &status);
      ASSERT_TRUE(probe.done);
      EXPECT_EQ(joined(probe.accepted), "");
      expect_optimum(t.model, rc, status);
      expect_data_unchanged(t.model, before);
    }
}

// The incumbent callback of branch and bound: min x + y, x + y >= 2, x, y integer in
// [0, 3]; the optimum is 2.
TEST(CallbackGuard, IncumbentCallbackCannotChangeTheRunningModel) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.a = {{1, 1}};
  lp.b = {2.0};
  lp.types = "G";
  lp.l = {0, 0};
  lp.u = {3, 3};
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  // Makes both columns integer before the snapshot is taken, so the variable types belong to the
  // data compared at the end.
  ASSERT_EQ(KXloadVarType(em.model, "II"), 0);
  const kxtest::ModelSnapshot before = kxtest::snapshot(em.model);
  Probe probe;
  probe.host = em.model;
  probe.env = em.env;
  ASSERT_EQ(KXsetMIPCallback(em.model, probe_incumbent, &probe), 0);
  int status = -1;
  EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
  double obj = 0.0;
  EXPECT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  // Several points reach the value, for instance (2, 0) and (1, 1), so the objective is checked
  // and not the point.
  EXPECT_NEAR(obj, 2.0, 1e-9);
  // Proves that the incumbent callback ran, without which the empty list below would mean nothing.
  EXPECT_GT(probe.calls, 0);
  EXPECT_EQ(joined(probe.accepted), "");
  expect_data_unchanged(em.model, before);
}

// A stochastic solve runs the host's progress callback on its work models (the
// deterministic equivalent, the node models of nested Benders), whose solves serve the
// host's model.  That model is held as well: every change made to it from there is
// refused and the solve ends at the sample set's optimum.  Deleting the model, or its
// stochastic data, from there used to free them under the running solve.
int probe_work_model(KXmodel model, int, void *data) {
  auto *p = static_cast<Probe *>(data);
  ++p->calls;
  // Calls made for the host's own model are counted but do not start the table. It waits for a
  // work model, so probe.done also shows that the callback was reached with a handle other than
  // the host's, and entries without the "(host)" mark belong to the work model.
  if (model != p->host) p->run_table(model);
  return 0;
}

TEST(CallbackGuard, WorkModelCallbackCannotChangeTheStochasticModel) {
  const std::string stem = data_path("stoch/app0110");
  // Both solution methods have to pass, since each builds work models of its own; model,
  // environment and probe are new in each round.
  for (int method : {0, 1}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(KXreadSMPSFile(em.model, (stem + ".cor").c_str(), (stem + ".time").c_str(),
                             (stem + ".stoch").c_str(), 0),
              0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
    Probe probe;
    probe.host = em.model;
    probe.env = em.env;
    // Registered on the host's model alone. That it fires for work models is part of what the test
    // relies on.
    ASSERT_EQ(KXsetCallback(em.model, probe_work_model, &probe), 0);
    int status = -1;
    EXPECT_EQ(KXsolveSP(em.model, &status), 0);
    ASSERT_TRUE(probe.done);
    EXPECT_EQ(joined(probe.accepted), "");
    double obj = 0.0;
    EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, 44.666666667, 1e-6);  // app0110: known optimum of the sample set
  }
}

// The environment's log function, called while a parameter file is read into the
// environment, cannot delete the environment under the reader's feet.
struct EnvProbe {
  // Counts the log calls and also marks the first one, the only one that attempts the deletion.
  int lines = 0;
  // The initial -1 differs from the refusal code, so an attempt that was not made cannot pass for
  // a refused one.
  int deleteRc = -1;
};

void env_probe_log(KXenv env, const char *, void *data) {
  auto *p = static_cast<EnvProbe *>(data);
  // The increment happens before the deletion is tried, so a log line written by the refused call
  // itself would not lead to another attempt.
  if (p->lines++ == 0) {
    // Deletes through a copy of the handle, leaving the test's own variable for the deletion at
    // the end.
    KXenv handle = env;
    p->deleteRc = KXdeleteEnv(&handle);
  }
}

TEST(CallbackGuard, EnvironmentLogCannotDeleteItsEnvironment) {
  const std::string file = testing::TempDir() + "kavor_guard_env.par";
  std::FILE *f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("KX_IPARAM_LP_SCALE = 1\n", f);
  // Closing flushes the buffered line to disk, which must happen before the environment reads the
  // file.
  std::fclose(f);
  int err = 0;
  // Created directly and not through EnvModel, because the test deletes the environment itself and
  // checks the code of that call.
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  EnvProbe probe;
  // Has to be in place before the parameter file is read, as the probe acts on the lines logged
  // during that read.
  ASSERT_EQ(KXsetEnvLogfunc(env, env_probe_log, &probe), 0);
  EXPECT_EQ(KXreadEnvParameter(env, file.c_str()), 0);
  EXPECT_GT(probe.lines, 0);
  EXPECT_EQ(probe.deleteRc, kRefused);
  // Outside the log call the environment goes as usual.
  EXPECT_EQ(KXdeleteEnv(&env), 0);
  std::remove(file.c_str());
}

}  // namespace
