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
#include "api_robustness_world.h"
#include "api_support.h"

namespace {

using kxrobust::Entry;
using kxrobust::Fixture;
using kxrobust::Probe;
using kxrobust::World;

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
    {"KXgetNextBestMIPSol", "the status receives 12 before the model is checked"},
    {"KXoptimizeQP", "the status receives 12 at the start"},
    {"KXsolveGOP", "the status receives 12 at the start"},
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
      {"KXoptimizeQP", "the status output is optional (the LP is solved as KXoptimize solves it)"},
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
