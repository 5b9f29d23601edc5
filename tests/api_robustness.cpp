// A hostile host: every exported function called with null handles, null outputs,
// negative counts, indices out of range, on a model without data and on a model after
// a failed read.  Each call must fail with a nonzero code, write nothing into the
// caller's buffers and leave the model as it was.  The few calls that succeed on such
// input by their own contract are listed with the reason.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api_model_snapshot.h"
#include "api_robustness_table.h"
#include "api_support.h"

namespace {

using kxrobust::Entry;
using kxrobust::Probe;

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

enum class Fixture { kNone, kEmpty, kFailedRead, kAfiro, kAfiroSolved };

struct Mode {
  const char *name;
  Fixture fixture;
  bool nullPointers;
  int i;
  double d;
  // Calls that succeed here by their contract, with the reason.
  std::map<std::string, const char *> succeed;
};

// Answers of functions that need no model or environment (version text, path split,
// and the distributions): their outputs are the point of the call.
bool needs_no_handle(const std::string &name) {
  const bool distribution = name.rfind("KXcalc", 0) == 0 &&
                            name.find("Obj") == std::string::npos &&
                            name.find("Con") == std::string::npos;
  return distribution || name == "KXgetVersionInfo" || name == "KXbreakPathName" ||
         name.rfind("KXI_", 0) == 0 || name == "KXinitializeCdfArray";
}

// Calls that preset an output before they check their input, by their contract.
const std::map<std::string, const char *> kPresetOutputs = {
    {"KXgetErrorMessage", "an unknown code gives the text \"Unknown error.\" with 2051"},
    {"KXgetVariableNamej", "the name buffer's first byte is cleared first"},
    {"KXgetConstraintNamei", "the name buffer's first byte is cleared first"},
    {"KXgetConeNamei", "the name buffer's first byte is cleared first"},
    {"KXgetVariableIndex", "the index is set to -1 first"},
    {"KXgetConstraintIndex", "the index is set to -1 first"},
    {"KXgetConeIndex", "the index is set to -1 first"},
    {"KXgetScenarioIndex", "the index is set to -1 first"},
    {"KXgetStageIndex", "the index is set to -1 first"},
    {"KXgetStocParIndex", "the index is set to -1 first"},
    {"KXoptimize", "the status receives 12 at the start"},
    {"KXsolveLSQ", "the status receives 12 at the start"},
    {"KXoptimizeQP", "a model without a convex or cone sub-model goes to KXoptimize, which sets the status to 12 at the start"},
    {"KXgetNLPRanges", "the status is cleared first"},
    {"KXcalcConFunc", "the output's first value is cleared first"},
    {"KXcalinfeasMIPsolution", "both measures are cleared first"},
    {"KXcopyModel", "the error code output receives the failure code"},
    {"KXcopyPermutedModel", "the error code output receives the failure code"},
    {"KXsolveFileLP", "the error line receives -1 first"},
    {"KXbioNewFile", "the error code output receives the failure code"},
    {"KXbioOpenFile", "the error code output receives the failure code"},
};

struct Outcome {
  int rc = 0;
  bool buffersUntouched = true;
  bool modelUnchanged = true;
};

struct World {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  explicit World(Fixture f) {
    if (f == Fixture::kNone) return;
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    if (f == Fixture::kAfiro || f == Fixture::kAfiroSolved) {
      EXPECT_EQ(KXreadMPSFile(model, data_path("afiro.mps").c_str(), 1), 0);
      int st = 0;
      if (f == Fixture::kAfiroSolved) {
        EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
      }
    } else if (f == Fixture::kFailedRead) {
      EXPECT_NE(KXreadMPSFile(model, data_path("host/truncated.mps").c_str(), 1), 0);
    }
  }
  ~World() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  World(const World &) = delete;
  World &operator=(const World &) = delete;
};

Outcome run(const Entry &e, const Mode &mode) {
  World w(mode.fixture);
  Probe p;
  p.model = w.model;
  p.env = w.env;
  p.i = mode.i;
  p.d = mode.d;
  p.nullPointers = mode.nullPointers;
  const kxtest::ModelSnapshot before = w.model ? kxtest::snapshot(w.model) : kxtest::ModelSnapshot();
  Outcome o;
  o.rc = e.call(p);
  o.buffersUntouched = p.buffers_untouched();
  if (w.model) o.modelUnchanged = kxtest::snapshot(w.model) == before;
  return o;
}

// A failed call writes nothing (unless its contract presets an output) and leaves the
// model as it was.  In the sweeps over null handles, null outputs and models without
// data every call fails unless listed; on a model without data a listed success leaves
// the model's data as it was too.  With one value for every int argument many calls
// have valid input in the sweeps over negative counts and indices out of range (a
// count of 1 where an index is -1, calls without an int), so there success is
// allowed; the cases of bad input with their codes are in the table further down.
void check_mode(const Mode &mode, bool mustFail) {
  std::string unexpected;
  for (const Entry &e : kxrobust::entries()) {
    if (std::string(e.name) == "KXcreateEnv") continue;  // needs nothing, makes one
    if (needs_no_handle(e.name) && mode.fixture != Fixture::kNone) continue;
    const Outcome o = run(e, mode);
    const bool mayWrite = kPresetOutputs.count(e.name) > 0;
    const bool maySucceed = mode.succeed.count(e.name) > 0 || e.isVoid || !mustFail;
    std::string fault;
    if (o.rc == 0 && !maySucceed) fault += " answers 0;";
    if (o.rc != 0 && !o.buffersUntouched && !mayWrite) fault += " writes;";
    const bool mustKeepData = o.rc != 0 || e.isVoid || (mustFail && mode.fixture != Fixture::kAfiro);
    if (mustKeepData && !o.modelUnchanged) fault += " changes the model;";
    if (!fault.empty()) unexpected += std::string(e.name) + ":" + fault + "\n";
  }
  EXPECT_EQ(unexpected, "") << "mode " << mode.name;
}

// Every function that kavor.h exports has a row in the sweep's table, and every row
// names an exported function: a function added to the header shows up here by name
// until its row is written (api_robustness_table.h).
std::set<std::string> exported_functions() {
  const std::string header = std::string(KAVOR_SOURCE_DIR) + "/include/kavor.h";
  std::ifstream in(header);
  EXPECT_TRUE(in.good()) << header;
  std::stringstream text;
  text << in.rdbuf();
  // A declaration: KXAPI, the return type, the name and its opening parenthesis.
  std::set<std::string> names;
  const std::string s = text.str();
  const std::string marker = "KXAPI ";
  for (size_t at = s.find(marker); at != std::string::npos; at = s.find(marker, at + 1)) {
    const size_t paren = s.find('(', at);
    if (paren == std::string::npos) break;
    size_t end = paren;
    while (end > at && s[end - 1] == ' ') --end;
    size_t begin = end;
    while (begin > at && (std::isalnum(static_cast<unsigned char>(s[begin - 1])) || s[begin - 1] == '_'))
      --begin;
    const std::string name = s.substr(begin, end - begin);
    if (name.rfind("KX", 0) == 0) names.insert(name);
  }
  return names;
}

TEST(Robustness, SweepCoversEveryExportedFunction) {
  const std::set<std::string> exported = exported_functions();
  ASSERT_GT(exported.size(), 300u);
  std::set<std::string> swept;
  for (const Entry &e : kxrobust::entries()) {
    EXPECT_TRUE(swept.insert(e.name).second) << "two rows for " << e.name;
  }
  std::string missing, unknown;
  for (const std::string &name : exported)
    if (!swept.count(name)) missing += name + "\n";
  for (const std::string &name : swept)
    if (!exported.count(name)) unknown += name + "\n";
  EXPECT_EQ(missing, "") << "exported functions without a row in api_robustness_table.h";
  EXPECT_EQ(unknown, "") << "rows of api_robustness_table.h that kavor.h does not export";
}

TEST(Robustness, NullHandles) {
  Mode m{"null handles", Fixture::kNone, true, 1, 1.0, {}};
  m.succeed = {
      {"KXdeleteModel", "a null model handle is nothing to delete"},
      {"KXfreeNameData", "a null model has no names to release"},
      {"KXgetIntParameterRange", "an unknown identifier answers 0 before the handle is tested"},
      {"KXgetDouParameterRange", "an unknown identifier answers 0 before the handle is tested"},
      {"KXgetFileError", "answers 0 always: no model reads as no recorded line"},
      {"KXcreateRG", "a generator needs no environment until it is given a distribution"},
      {"KXsampCreate", "a sample keeps its environment only for its generator"},
      {"KXsampDelete", "a null handle is nothing to delete"},
      {"KXfreeStocMemory", "a null model holds no stochastic data to release"},
      {"KXcreateSPV", "a sparse vector needs no environment"},
      {"KXdeleteSPV", "a cleared handle is nothing to delete"},
  };
  check_mode(m, true);
}

// Every pointer null on a loaded model: a call whose output or input array is required
// fails.  These succeed by their contracts: their arrays are optional (a null one is
// not written, or stands for a default), a null array releases what was loaded, or
// they take no array that matters here.
std::map<std::string, const char *> null_output_successes() {
  const char *optional = "every output is optional: a null one is not written";
  const char *release = "a null array releases what was loaded";
  const char *defaults = "null arrays stand for their defaults";
  const char *env = "acts on the environment or the handle, not on an output";
  const char *setter = "a null host function removes the one installed";
  return {
      {"KXcreateModel", "the error code output is optional"},
      {"KXdeleteModel", "a null model handle is nothing to delete"},
      {"KXgetIntParameterRange", "an unknown identifier answers 0 before the outputs are tested"},
      {"KXgetDouParameterRange", "an unknown identifier answers 0 before the outputs are tested"},
      {"KXsetModelLogfunc", setter},
      {"KXsetEnvLogfunc", setter},
      {"KXgetJavaHandle", "a null result answers 0 with nothing done"},
      {"KXsetJavaHandle", env},
      {"KXsetModelJavaHandles", env},
      {"KXgetModelEnv", env},
      {"KXgetEnvModelList", env},
      {"KXsetEnvExitFunc", setter},
      {"KXdeleteExternalSolver", "the environment has no external solver to delete"},
      {"KXcreateRG", env},
      {"KXsampCreate", "the error code output is optional"},
      {"KXsampDelete", "a null handle is nothing to delete"},
      {"KXcreateSPV", env},
      {"KXdeleteSPV", "a cleared handle is nothing to delete"},
      {"KXsetCallback", setter},
      {"KXsetMIPCallback", setter},
      {"KXsetGOPCallback", setter},
      {"KXsetFuncalc", setter},
      {"KXsetGradcalc", setter},
      {"KXsetGradcalcFullPartial", setter},
      {"KXsetHessdccalc", setter},
      {"KXsetFDECallback", setter},
      {"KXsetUsercalc", setter},
      {"KXgetDimensions", optional},
      {"KXgetLPData", optional},
      {"KXgetBestBounds", "with both outputs null it does nothing and answers 0"},
      {"KXgetConstraintDatai", optional},
      {"KXgetLPConstraintDatai", optional},
      {"KXgetLPVariableDataj", optional},
      {"KXgetVarType", optional},
      {"KXgetNameData", optional},
      {"KXgetSETSData", optional},
      {"KXgetSemiContData", optional},
      {"KXgetQCData", optional},
      {"KXgetQCDatai", optional},
      {"KXgetNLPData", optional},
      {"KXgetNLPConstraintDatai", optional},
      {"KXgetRangeData", "nothing is copied for a null array"},
      {"KXgetFormattedInfo", "a null output buffer is left alone; no file: a built-in template"},
      {"KXgetFileError", "answers 0 always: the line of the last failed read, or none"},
      {"KXfreeNameData", "releases the names: no array is read"},
      {"KXloadBasis", "null statuses withdraw the basis"},
      {"KXloadVarPriorities", release},
      {"KXloadVarStartPoint", release},
      {"KXloadMIPVarStartPoint", release},
      {"KXloadVarType", "a null array makes every column continuous"},
      {"KXloadNameData", "missing names are not loaded"},
      {"KXloadSolutionInfo", "each address may be null"},
      {"KXwriteBRAXEFile", "a null file name writes nothing and answers 0"},
      {"KXoptimize", "the status output is optional"},
      {"KXsolveMIP", "the status output is optional"},
      {"KXsolveGOP", "the status output is optional"},
      {"KXgetNextBestMIPSol", "without a MIP solution it solves once; the status output is optional"},
      {"KXPreRelaxMIP", "the heuristic's status output is optional"},
      {"KXcheckConvexity", "takes no array"},
      {"KXcopyModel", "the error code output is optional"},
      {"KXloadData2Inst", "takes no array"},
      {"KXmodifyObjConstant", "takes no array"},
      {"KXaddConstraints", defaults},
      {"KXaddVariables", defaults},
      {"KXsetProbAllocSizes", "takes no array"},
      {"KXsetProbNameAllocSizes", "takes no array"},
      {"KXsetNumStages", "takes no array"},
      {"KXfreeStocMemory", "takes no array"},
      {"KXloadStocParNames", "a null name array loads nothing (the stochastic data is created)"},
  };
}

TEST(Robustness, NullOutputs) {
  Mode m{"null outputs", Fixture::kAfiro, true, 1, 1.0, null_output_successes()};
  check_mode(m, true);
}

TEST(Robustness, NegativeCounts) {
  Mode m{"negative counts", Fixture::kAfiro, false, -1, -1.0, {}};
  check_mode(m, false);
}

TEST(Robustness, IndicesOutOfRange) {
  Mode m{"indices out of range", Fixture::kAfiro, false, 4000, 1e300, {}};
  check_mode(m, false);
}

// A model that holds no data (never loaded, or cleared by a failed read): every call
// that needs its data fails.  These succeed by their contracts: they act on the
// environment, the handle or the settings, or they load or reserve data of their own.
std::map<std::string, const char *> no_data_successes() {
  const char *env = "acts on the environment or the handle, not on the model's data";
  const char *setter = "stores a host function in the model: no data is read";
  const char *nothing = "indices out of range are skipped: with no data there is nothing to delete";
  const char *capacity = "reserves room ahead of incremental loading";
  return {
      {"KXmodelReduction", "a model without instruction lists gets status 13: nothing made"},
      {"KXcreateModel", env},
      {"KXdeleteModel", env},
      {"KXgetErrorMessage", "code 1 has a message text"},
      {"KXgetIntParameterRange", "an unknown identifier answers 0 before the handle is tested"},
      {"KXgetDouParameterRange", "an unknown identifier answers 0 before the handle is tested"},
      {"KXreadEnvParameter", "a file that does not exist answers 0"},
      {"KXreadModelParameter", "a file that does not exist answers 0"},
      {"KXsetModelLogfunc", setter},
      {"KXsetEnvLogfunc", env},
      {"KXsetJavaHandle", env},
      {"KXsetModelJavaHandles", env},
      {"KXgetModelEnv", env},
      {"KXgetEnvModelList", env},
      {"KXgetEnvModelCount", env},
      {"KXsetEnvExitFunc", env},
      {"KXdeleteExternalSolver", "the environment has no external solver to delete"},
      {"KXcreateRG", env},
      {"KXsampCreate", env},
      {"KXsampDelete", "a null handle is nothing to delete"},
      {"KXcreateSPV", env},
      {"KXdeleteSPV", "a cleared handle is nothing to delete"},
      {"KXsetCallback", setter},
      {"KXsetMIPCallback", setter},
      {"KXsetGOPCallback", setter},
      {"KXsetFuncalc", setter},
      {"KXsetGradcalc", setter},
      {"KXsetGradcalcFullPartial", setter},
      {"KXsetHessdccalc", setter},
      {"KXsetFDECallback", setter},
      {"KXsetUsercalc", setter},
      {"KXgetFileError", "answers 0 always: the line of the last failed read, or none"},
      {"KXfreeNameData", "a model without names has none to release"},
      {"KXgetSETSData", "the counts of a model without sets are 0"},
      {"KXgetSemiContData", "the count of a model without semicontinuous columns is 0"},
      {"KXcalcObjFunc", "with no columns the objective is its constant"},
      {"KXloadSolutionInfo", "the solution record is made when absent; values are not checked"},
      {"KXmodifyObjConstant", "the constant is stored on any model"},
      {"KXaddEmptySpacesAcolumns", "a model without columns has no room to make: 0"},
      {"KXaddEmptySpacesNLPAcolumns", "a model without columns has no room to make: 0"},
      {"KXsetProbAllocSizes", capacity},
      {"KXsetProbNameAllocSizes", capacity},
      {"KXdeleteConstraints", "a model without rows answers 0"},
      {"KXdeleteVariables", nothing},
      {"KXdeleteQCterms", nothing},
      {"KXdeleteSemiContVars", nothing},
      {"KXdeleteCones", nothing},
      {"KXdeleteSETS", nothing},
      {"KXloadLPInstRowWise", "starts a row-wise load into the empty model"},
      {"KXbuildStringData", "numbers the (empty) string list"},
      {"KXsetNumStages", "creates the stochastic data when absent"},
      {"KXloadStocParNames", "creates the stochastic data when absent; a null name array loads nothing"},
      {"KXloadStageData", "creates the stochastic data when absent"},
      {"KXfreeStocMemory", "a model without stochastic data is accepted"},
  };
}

TEST(Robustness, ModelWithoutData) {
  Mode m{"model without data", Fixture::kEmpty, false, 1, 1.0, no_data_successes()};
  check_mode(m, true);
}

TEST(Robustness, ModelAfterAFailedRead) {
  Mode m{"model after a failed read", Fixture::kFailedRead, false, 1, 1.0, no_data_successes()};
  check_mode(m, true);
}

}  // namespace

namespace {

// Bad input with the code that answers it.  Calls whose contract accepts the input
// expect 0 and say why.
struct BadInput {
  const char *name;
  Fixture fixture;
  int expected;
  const char *acceptedBecause;  // null unless the call succeeds by its contract
  std::function<int(KXmodel, KXenv)> call;
};

int gradcalc(KXmodel, void *, int, double *, double *, double *, int, int, int *, double *) {
  return 0;
}

std::vector<BadInput> bad_inputs() {
  static const int r0[] = {0, 0, 0, 0};
  static const double one[] = {1.0, 1.0}, five[] = {5.0, 5.0};
  static std::vector<int> rows(64, 0);
  static const std::string afiro = data_path("afiro.mps");
  const int e2010 = KXERR_ILLEGAL_NULL_POINTER;
  std::vector<BadInput> v = {
      {"KXreadMPSFileFR, objective ordinal 1", Fixture::kEmpty, KXERR_ERROR_IN_MPS_FILE, nullptr,
       [](KXmodel m, KXenv) { return KXreadMPSFileFR(m, afiro.c_str(), 1, 1, 0); }},
      {"KXreadMPSFileFR, objective ordinal 5", Fixture::kEmpty, KXERR_ERROR_IN_MPS_FILE, nullptr,
       [](KXmodel m, KXenv) { return KXreadMPSFileFR(m, afiro.c_str(), 1, 5, 0); }},
      {"KXreadMPSFileFR, objective ordinal -1", Fixture::kEmpty, KXERR_ERROR_IN_MPS_FILE, nullptr,
       [](KXmodel m, KXenv) { return KXreadMPSFileFR(m, afiro.c_str(), 1, -1, 1); }},
      {"KXreadMPSFileFR, objective ordinal INT_MAX", Fixture::kEmpty, KXERR_ERROR_IN_MPS_FILE,
       nullptr, [](KXmodel m, KXenv) { return KXreadMPSFileFR(m, afiro.c_str(), 1, INT_MAX, 0); }},
      {"KXgetDualModel, target of another environment", Fixture::kAfiro, KXERR_ERROR_IN_INPUT,
       nullptr,
       [](KXmodel m, KXenv) {
         EnvModel other;
         const kxtest::ModelSnapshot empty = kxtest::snapshot(other.model);
         const int rc = KXgetDualModel(m, other.model);
         return kxtest::snapshot(other.model) == empty ? rc : -1;
       }},
      {"KXgetDualModel, quadratic terms", Fixture::kAfiro, KXERR_MODEL_NOT_LINEAR, nullptr,
       [](KXmodel m, KXenv e) {
         const int c[] = {0}, r[] = {-1};
         const double q[] = {2.0};
         if (KXloadQCData(m, 1, r, c, c, q) != 0) return -1;
         int err = 0;
         KXmodel d = KXcreateModel(e, &err);
         const int rc = KXgetDualModel(m, d);
         KXdeleteModel(&d);
         // The terms go again, so that the model compares as it was.
         return KXdeleteQCterms(m, 1, r) == 0 ? rc : -1;
       }},
      {"KXgetQuickbackInfo, unknown item", Fixture::kAfiro, KXERR_INFORMATION_NOT_AVAILABLE,
       nullptr,
       [](KXmodel m, KXenv) {
         double v = 0.0;
         return KXgetQuickbackInfo(m, KX_LOC_PRIMAL, 99, &v);
       }},
      {"KXmodifyAj, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXmodifyAj(m, 0, -1, r0, one); }},
      {"KXaddConstraints, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXaddConstraints(m, -1, "L", nullptr, r0, one, r0, one); }},
      {"KXaddNLPAj, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXaddNLPAj(m, 0, -1, r0, one); }},
      {"KXaddNLPobj, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXaddNLPobj(m, -1, r0, one); }},
      {"KXdeleteVariables, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXdeleteVariables(m, -1, r0); }},
      {"KXdeleteQCterms, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXdeleteQCterms(m, -1, r0); }},
      {"KXdeleteSemiContVars, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXdeleteSemiContVars(m, -1, r0); }},
      {"KXdeleteCones, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXdeleteCones(m, -1, r0); }},
      {"KXdeleteSETS, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXdeleteSETS(m, -1, r0); }},
      {"KXcheckQterms, count -1", Fixture::kAfiro, e2010, nullptr,
       [](KXmodel m, KXenv) { return KXcheckQterms(m, -1, r0, rows.data()); }},
      {"KXloadTemporalBlockStructure, row start beyond the rows", Fixture::kAfiro,
       KXERR_INDEX_OUT_OF_RANGE, nullptr,
       [](KXmodel m, KXenv) {
         const int rb[] = {0, 100}, cb[] = {0, 32};
         return KXloadTemporalBlockStructure(m, 1, rb, cb, 0);
       }},
      {"KXloadTemporalBlockStructure, descending starts", Fixture::kAfiro,
       KXERR_INDEX_OUT_OF_RANGE, nullptr,
       [](KXmodel m, KXenv) {
         const int rb[] = {0, 27, 10}, cb[] = {0, 16, 32};
         return KXloadTemporalBlockStructure(m, 2, rb, cb, 0);
       }},
      {"KXloadSemiContData, lower bound above the upper", Fixture::kAfiro,
       KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, nullptr,
       [](KXmodel m, KXenv) { return KXloadSemiContData(m, 1, r0, five, one); }},
      {"KXloadData2Inst without columns", Fixture::kEmpty, KXERR_MODEL_DATA_NOT_LOADED, nullptr,
       [](KXmodel m, KXenv) { return KXloadData2Inst(m); }},
      // Accepted by their contracts.
      {"KXgetSolution, unknown code", Fixture::kAfiroSolved, 0,
       "any code outside the table writes nothing and answers 0",
       [](KXmodel m, KXenv) {
         std::vector<double> out(64, 7.0);
         const int rc = KXgetSolution(m, 99, out.data());
         return out == std::vector<double>(64, 7.0) ? rc : -1;
       }},
      {"KXgetSolution, code -1", Fixture::kAfiroSolved, 0,
       "any code outside the table writes nothing and answers 0",
       [](KXmodel m, KXenv) {
         std::vector<double> out(64, 7.0);
         const int rc = KXgetSolution(m, -1, out.data());
         return out == std::vector<double>(64, 7.0) ? rc : -1;
       }},
      {"KXgetQCDatai, row out of range", Fixture::kAfiro, 0,
       "the row is not range checked: a row without terms has count 0",
       [](KXmodel m, KXenv) {
         int n = -1;
         const int rc = KXgetQCDatai(m, 1000, &n, nullptr, nullptr, nullptr);
         return n == 0 ? rc : -1;
       }},
      {"KXgetParamDescription, identifier -1", Fixture::kAfiro, 0,
       "an unknown identifier gives the text \"NULL\"",
       [](KXmodel m, KXenv) {
         char text[512] = {0};
         const int rc = KXgetParamDescription(m, -1, text);
         return std::string(text) == "NULL" ? rc : -1;
       }},
      {"KXmodifyLowerBounds, count -1", Fixture::kAfiro, 0, "a count below 1 changes nothing",
       [](KXmodel m, KXenv) { return KXmodifyLowerBounds(m, -1, r0, one); }},
      {"KXmodifyUpperBounds, count -1", Fixture::kAfiro, 0, "a count below 1 changes nothing",
       [](KXmodel m, KXenv) { return KXmodifyUpperBounds(m, -1, r0, one); }},
      {"KXdeleteAj, count -1", Fixture::kAfiro, 0, "a count below 1 deletes nothing",
       [](KXmodel m, KXenv) { return KXdeleteAj(m, 0, -1, r0); }},
      {"KXaddVariables, count -1", Fixture::kAfiro, 0, "a count below 1 adds nothing",
       [](KXmodel m, KXenv) {
         return KXaddVariables(m, -1, nullptr, nullptr, r0, nullptr, one, r0, one, one, one);
       }},
      {"KXaddEmptySpacesAcolumns, negative requests", Fixture::kAfiro, 0,
       "only positive requests make room",
       [](KXmodel m, KXenv) {
         std::vector<int> req(32, -5);
         return KXaddEmptySpacesAcolumns(m, req.data());
       }},
      {"KXaddEmptySpacesNLPAcolumns, negative requests", Fixture::kAfiro, 0,
       "only positive requests make room",
       [](KXmodel m, KXenv) {
         std::vector<int> req(32, -5);
         return KXaddEmptySpacesNLPAcolumns(m, req.data());
       }},
      {"KXdeleteConstraints on a model without rows", Fixture::kEmpty, 0,
       "a model without rows has nothing to delete",
       [](KXmodel m, KXenv) { return KXdeleteConstraints(m, 1, r0); }},
      {"KXloadSolutionInfo, unknown method and status", Fixture::kAfiro, 0,
       "the values are stored without range checks",
       [](KXmodel m, KXenv) {
         int method = 99, st = 99;
         const int rc = KXloadSolutionInfo(m, &method, nullptr, nullptr, nullptr, nullptr, &st,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         KXfreeSolutionMemory(m);
         return rc;
       }},
      {"KXsetGradcalc, rows out of range", Fixture::kAfiro, 0,
       "entries outside -1 .. rows-1 are skipped",
       [](KXmodel m, KXenv) {
         int bad[] = {1000, -7};
         const int rc = KXsetGradcalc(m, gradcalc, nullptr, 2, bad);
         return rc == 0 && bad[0] == 1000 ? KXsetGradcalc(m, nullptr, nullptr, 0, nullptr) : -1;
       }},
      {"KXsetGradcalcFullPartial, rows out of range", Fixture::kAfiro, 0,
       "entries outside -1 .. rows-1 are skipped",
       [](KXmodel m, KXenv) {
         int bad[] = {1000, -7};
         const int rc = KXsetGradcalcFullPartial(m, gradcalc, nullptr, 2, bad);
         return rc ? rc : KXsetGradcalcFullPartial(m, nullptr, nullptr, 0, nullptr);
       }},
  };
  // Loaders of per-column and per-row data refuse a model without data.
  const int none = KXERR_INFORMATION_NOT_AVAILABLE;
  v.push_back({"KXloadBasis without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadBasis(m, r0, r0); }});
  v.push_back({"KXreadBasis of an MPS file without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXreadBasis(m, afiro.c_str(), 1); }});
  v.push_back({"KXloadVarPriorities without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadVarPriorities(m, r0); }});
  v.push_back({"KXreadVarPriorities without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXreadVarPriorities(m, afiro.c_str()); }});
  v.push_back({"KXloadVarType without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadVarType(m, "C"); }});
  v.push_back({"KXloadNameData without data", Fixture::kEmpty, none, nullptr, [](KXmodel m, KXenv) {
                 return KXloadNameData(m, "t", "o", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
               }});
  v.push_back({"KXloadVarStartPoint without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadVarStartPoint(m, one); }});
  v.push_back({"KXreadVarStartPoint without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXreadVarStartPoint(m, afiro.c_str()); }});
  v.push_back({"KXloadMIPVarStartPoint without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadMIPVarStartPoint(m, one); }});
  v.push_back({"KXloadBlockStructure without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadBlockStructure(m, 1, r0, r0, 0); }});
  v.push_back({"KXloadTemporalBlockStructure without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadTemporalBlockStructure(m, 1, r0, r0, 0); }});
  v.push_back({"KXloadBasis after a failed read", Fixture::kFailedRead, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadBasis(m, r0, r0); }});
  // With data, a file that is no basis file is refused.
  v.push_back({"KXreadBasis of an MPS file", Fixture::kAfiro, -1, nullptr,
               [](KXmodel m, KXenv) { return KXreadBasis(m, afiro.c_str(), 1); }});
  return v;
}

TEST(Robustness, BadInputGetsItsCode) {
  std::string report;
  for (const BadInput &b : bad_inputs()) {
    World w(b.fixture);
    const kxtest::ModelSnapshot before = kxtest::snapshot(w.model);
    const int rc = b.call(w.model, w.env);
    const bool same = kxtest::snapshot(w.model) == before;
    const bool codeOk = b.expected < 0 ? rc != 0 : rc == b.expected;
    if (!codeOk || !same) {
      report += std::string(b.name) + ": " + std::to_string(rc) + (same ? "" : ", model changed") +
                "\n";
    }
  }
  EXPECT_EQ(report, "");
}

}  // namespace
