// Bad input of every kind a call can meet (counts, indices, types, senses, values,
// callbacks, file contents) answered by its own error code, the model left as it was.
// Calls whose contract accepts such input expect 0 and say why.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "api_model_snapshot.h"
#include "api_robustness_world.h"
#include "api_support.h"

using kxrobust::data_path;
using kxrobust::Fixture;
using kxrobust::World;

namespace {

// Bad input with the code that answers it.  Calls whose contract accepts the input
// expect 0 and say why.
struct BadInput {
  // Names the called function and the bad argument. The report prints it in front of the code
  // received, so it should tell apart two rows that call the same function.
  const char *name;
  // Chooses the state of the model the call receives. Rows about missing data need kEmpty or
  // kFailedRead; rows about one wrong argument mostly use kAfiro, so that missing data cannot be
  // the reason for the refusal.
  Fixture fixture;
  // Zero or above must be matched exactly. A negative number means that any nonzero code will do,
  // for a refusal whose exact code is not pinned down.
  int expected;
  const char *acceptedBecause;  // null unless the call succeeds by its contract
  // Runs the call and returns its code, or -1 when a check made inside the lambda fails. Such a -1
  // differs from the exact code a row expects and so is reported. A row with a negative expected
  // value cannot use this signal, since -1 would then count as a match.
  std::function<int(KXmodel, KXenv)> call;
};

// Placeholder callback: the rows that install it need only a non-null function of the right
// signature, and they do no evaluation that would depend on its result.
int gradcalc(KXmodel, void *, int, double *, double *, double *, int, int, int *, double *) {
  return 0;
}

// Builds the whole table. The lambdas run after this function has returned and capture nothing, so
// the arrays, buffer and path they use are static. The two local error codes are only copied into
// the expected fields and may be ordinary locals.
std::vector<BadInput> bad_inputs() {
  // Serves as index list, start array and status array alike. In the rows with count -1 it is a
  // real, non-null pointer, so the count is the only thing wrong with the call.
  static const int r0[] = {0, 0, 0, 0};
  // Passed as lower bound five and upper bound one, the pair gives a semi-continuous range from 5
  // down to 1, which is the case to be refused. Elsewhere, one is just a valid array of values.
  static const double one[] = {1.0, 1.0}, five[] = {5.0, 5.0};
  // Output space for KXcheckQterms, which takes a writable array. It is not const for that reason.
  static std::vector<int> rows(64, 0);
  // Names a real MPS file, so the calls that read it do not fail for want of a file. The string is
  // static because its c_str() is taken only when the lambda runs.
  static const std::string afiro = data_path("afiro.mps");
  const int e2010 = KXERR_ILLEGAL_NULL_POINTER;
  // Each row gives name, fixture, expected code, reason for acceptance and call, in the order of
  // the struct's fields. The test builds a new World for each row, so rows do not depend on their
  // order and new ones can go anywhere.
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
         // The target comes from a second EnvModel and not from the environment of m. It is
         // compared before and after the call, because the test itself watches only m and would
         // not notice a half-filled target.
         EnvModel other;
         const kxtest::ModelSnapshot empty = kxtest::snapshot(other.model);
         const int rc = KXgetDualModel(m, other.model);
         return kxtest::snapshot(other.model) == empty ? rc : -1;
       }},
      {"KXgetDualModel, quadratic terms", Fixture::kAfiro, KXERR_MODEL_NOT_LINEAR, nullptr,
       [](KXmodel m, KXenv e) {
         // Column list c is passed for both columns of the term, so this loads a single square
         // term in column 0 with value 2.0, attached to row -1.
         const int c[] = {0}, r[] = {-1};
         const double q[] = {2.0};
         // Without the quadratic term the row would test an ordinary linear model, so a failed
         // load ends it with -1 instead of going on.
         if (KXloadQCData(m, 1, r, c, c, q) != 0) return -1;
         int err = 0;
         KXmodel d = KXcreateModel(e, &err);
         const int rc = KXgetDualModel(m, d);
         // The target is deleted before the result is judged, so it is released whichever code
         // KXgetDualModel gave.
         KXdeleteModel(&d);
         // The terms go again, so that the model compares as it was.
         return KXdeleteQCterms(m, 1, r) == 0 ? rc : -1;
       }},
      {"KXgetQuickbackInfo, unknown item", Fixture::kAfiro, KXERR_INFORMATION_NOT_AVAILABLE,
       nullptr,
       [](KXmodel m, KXenv) {
         // Receives the item if one is written. The row judges only the returned code, not this
         // value.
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
         // With one block the arrays hold a start and an end. Columns 0 to 32 fit the 32 columns
         // of afiro, while row end 100 lies beyond its 27 rows, so only the row starts can cause
         // the refusal.
         const int rb[] = {0, 100}, cb[] = {0, 32};
         return KXloadTemporalBlockStructure(m, 1, rb, cb, 0);
       }},
      {"KXloadTemporalBlockStructure, descending starts", Fixture::kAfiro,
       KXERR_INDEX_OUT_OF_RANGE, nullptr,
       [](KXmodel m, KXenv) {
         // Every row start lies within 0 to 27 and the column starts rise 0, 16, 32. Only the step
         // from 27 down to 10 is wrong, which separates this case from the one above, where a
         // start is out of range.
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
         // The 64 cells are more than the 32 columns or 27 rows of afiro, and 7.0 marks them. A
         // code that did write a vector would show as a changed cell.
         std::vector<double> out(64, 7.0);
         const int rc = KXgetSolution(m, 99, out.data());
         // A return code of 0 is not enough here: if any cell changed, -1 replaces it and the row
         // fails.
         return out == std::vector<double>(64, 7.0) ? rc : -1;
       }},
      {"KXgetSolution, code -1", Fixture::kAfiroSolved, 0,
       "any code outside the table writes nothing and answers 0",
       [](KXmodel m, KXenv) {
         // Same marker check as for code 99, now for a code below the table instead of above it.
         std::vector<double> out(64, 7.0);
         const int rc = KXgetSolution(m, -1, out.data());
         return out == std::vector<double>(64, 7.0) ? rc : -1;
       }},
      {"KXgetQCDatai, row out of range", Fixture::kAfiro, 0,
       "the row is not range checked: a row without terms has count 0",
       [](KXmodel m, KXenv) {
         // Starts at -1 so that a count of 0 must have been written by the call. Starting at 0
         // would hide a call that wrote nothing.
         int n = -1;
         const int rc = KXgetQCDatai(m, 1000, &n, nullptr, nullptr, nullptr);
         return n == 0 ? rc : -1;
       }},
      {"KXgetParamDescription, identifier -1", Fixture::kAfiro, 0,
       "an unknown identifier gives the text \"NULL\"",
       [](KXmodel m, KXenv) {
         // Zero-filled, so if the call writes nothing the text compares as empty, not as NULL, and
         // the row fails.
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
         // Some arrays are null and others are not. With a count below 1 neither kind should
         // matter.
         return KXaddVariables(m, -1, nullptr, nullptr, r0, nullptr, one, r0, one, one, one);
       }},
      {"KXaddEmptySpacesAcolumns, negative requests", Fixture::kAfiro, 0,
       "only positive requests make room",
       [](KXmodel m, KXenv) {
         // One request for each of the 32 columns of afiro, all negative, so that no column asks
         // for room.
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
         // Both values are 99 and the other pointers are null, so these two are the only items
         // handed over for storing.
         int method = 99, st = 99;
         const int rc = KXloadSolutionInfo(m, &method, nullptr, nullptr, nullptr, nullptr, &st,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         // The stored values are released before the test takes its second snapshot, because this
         // row is about the return code and the model has to compare as it was.
         KXfreeSolutionMemory(m);
         return rc;
       }},
      {"KXsetGradcalc, rows out of range", Fixture::kAfiro, 0,
       "entries outside -1 .. rows-1 are skipped",
       [](KXmodel m, KXenv) {
         // Both entries lie outside -1 .. 26 for the 27 rows of afiro, one on each side.
         int bad[] = {1000, -7};
         const int rc = KXsetGradcalc(m, gradcalc, nullptr, 2, bad);
         // Checks that the first entry of the caller's list was left alone, then removes the
         // callback again. The code of that removal becomes the row's result, so a failing reset
         // is reported too.
         return rc == 0 && bad[0] == 1000 ? KXsetGradcalc(m, nullptr, nullptr, 0, nullptr) : -1;
       }},
      {"KXsetGradcalcFullPartial, rows out of range", Fixture::kAfiro, 0,
       "entries outside -1 .. rows-1 are skipped",
       [](KXmodel m, KXenv) {
         int bad[] = {1000, -7};
         const int rc = KXsetGradcalcFullPartial(m, gradcalc, nullptr, 2, bad);
         // A refusal is passed on with its own code. After success the callback is taken out
         // again, and the code of that second call is returned.
         return rc ? rc : KXsetGradcalcFullPartial(m, nullptr, nullptr, 0, nullptr);
       }},
  };
  // Loaders of per-column and per-row data refuse a model without data.
  const int none = KXERR_INFORMATION_NOT_AVAILABLE;
  v.push_back({"KXloadBasis without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadBasis(m, r0, r0); }});
  // The same call on a model with data appears at the end of the table and is refused for the
  // file's content. Here the missing data has to be answered with its own code.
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
  // The starts in r0 are all 0, so the single block is empty as well. The missing data is still
  // the code expected, not KXERR_INDEX_OUT_OF_RANGE as in the rows with data above.
  v.push_back({"KXloadTemporalBlockStructure without data", Fixture::kEmpty, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadTemporalBlockStructure(m, 1, r0, r0, 0); }});
  // Repeats the first call of this group on a model whose read failed. It has to answer like a
  // model that never had data.
  v.push_back({"KXloadBasis after a failed read", Fixture::kFailedRead, none, nullptr,
               [](KXmodel m, KXenv) { return KXloadBasis(m, r0, r0); }});
  // With data, a file that is no basis file is refused.
  v.push_back({"KXreadBasis of an MPS file", Fixture::kAfiro, -1, nullptr,
               [](KXmodel m, KXenv) { return KXreadBasis(m, afiro.c_str(), 1); }});
  return v;
}

// Runs each row on a fresh model and checks two things: the code, and that a snapshot of the model
// is equal before and after. Failing rows are collected as text, so one run shows all of them
// instead of stopping at the first.
TEST(Robustness, BadInputGetsItsCode) {
  std::string report;
  for (const BadInput &b : bad_inputs()) {
    // Built inside the loop, so no row sees what an earlier one did to its model or environment.
    World w(b.fixture);
    // Taken after the fixture is ready, so its loading or solving is not counted as a change made
    // by the call.
    const kxtest::ModelSnapshot before = kxtest::snapshot(w.model);
    const int rc = b.call(w.model, w.env);
    const bool same = kxtest::snapshot(w.model) == before;
    // With expected 0, a lambda's -1 fails. With expected -1, any code except 0 passes.
    const bool codeOk = b.expected < 0 ? rc != 0 : rc == b.expected;
    if (!codeOk || !same) {
      // A row that returned 0 and also altered the model reads like "KXmodifyAj, count -1: 0,
      // model changed".
      report += std::string(b.name) + ": " + std::to_string(rc) + (same ? "" : ", model changed") +
                "\n";
    }
  }
  // Comparing with the empty string makes a failure print the whole list of rows.
  EXPECT_EQ(report, "");
}

}  // namespace
