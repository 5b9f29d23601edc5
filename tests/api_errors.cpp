/*
 * Pins the text and return code that KXgetErrorMessage gives across the int range, and the numeric
 * values of some named codes. The table of expected texts drives two opposite checks: its nonzero
 * codes must return exactly their text, and the other codes from 1 to 2597 must succeed with an
 * empty one. Code 0 and codes outside that range return KXERR_INVALID_ERROR_CODE but still fill
 * the buffer. The parameterized tests run twice, with a live environment and with a null one, and
 * must give the same results both times.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "kavor.h"

namespace {

// One row of the table below. The text is compared character by character, so spacing counts: the
// text of 2383 starts with a blank and that of 2042 has two blanks in a row. The codes are written
// as plain numbers, which keeps the table independent of the constants in the header.
struct Expected {
  int code;
  const char *text;
};

// Every code that has a message and its exact text.
const Expected kMessages[] = {
    {0, "No errors."},
    {2001, "Could not allocate enough memory."},
    {2002, "Could not open file for problem I/O."},
    {2003, "There is an error in the MPS file."},
    {2004, "An invalid constraint type was found."},
    {2005, "Model data is inconsistent."},
    {2006, "Specified solver type is not known."},
    {2007, "Specified objective sense is invalid."},
    {2008, "There is an error in the MPI file."},
    {2009, "Requested information is not available."},
    {2010, "Illegal NULL pointer as argument."},
    {2011, "Specified parameter cannot be set."},
    {2012, "Specified index is out of range."},
    {2013, "Specified error-message file is not found."},
    {2014, "Specified variable is not found in the model."},
    {2015, "Internal error -- please contact KAVOR Systems.."},
    {2016, "Iteration limit is reached before solving to completion."},
    {2017, "Time limit is reached before solving to completion."},
    {2018, "Specified model is not convex."},
    {2019, "Solver stopped because of numerical instability."},
    {2021, "Solver stopped because of no improvement in step size."},
    {2023, "User interrupt."},
    {2024, "Specified parameter is out of range."},
    {2025, "Error in input."},
    {2029, "Specified feature is not yet supported."},
    {2030, "Specified model is already loaded."},
    {2031, "Model data is not loaded."},
    {2032, "Specified index has duplicates."},
    {2033, "Instruction list is not loaded."},
    {2037, "Branch limit is reached in the Branch-and-Bound method."},
    {2038, "Model contains unsupported function for global solver."},
    {2039, "Branch limit is reached in the global solver."},
    {2040, "The specified decomposition type is invalid."},
    {2041, "The specified variable type is invalid."},
    {2042, "The specified value for basis status does not match to the  upper or lower bound the variable can attain."},
    {2043, "The specified basis status for a column is invalid."},
    {2044, "The given basis is invalid."},
    {2045, "The specified basis status for  a constraint's slack//surplus is invalid."},
    {2046, "The specified model is already a block of a decomposed model."},
    {2047, "The input values fall out side allowed range."},
    {2048, "The index vector that mark the beginning of structural columns in three (or four) vector representation of the underlying model is invalid."},
    {2049, "The specified column index is out of range for the underlying model."},
    {2050, "The number of nonzeroes in one or more columns specified is invalid or inconsistent with other input vectors."},
    {2051, "The error code inquired about is invalid."},
    {2052, "The specified row index is out of range for the underlying model."},
    {2053, "The total number of nonzeroes specified is invalid or inconsistent with other input."},
    {2054, "Model is not linear."},
    {2056, "Model contains user function that is not supplied."},
    {2058, "Illegal string operation."},
    {2059, "String list is already loaded."},
    {2060, "String list is not loaded."},
    {2064, "Instruction list has incorrect numbers of elements."},
    {2065, "Instruction list has a too short length."},
    {2066, "Instruction list has conflicted variable bounds."},
    {2067, "Instruction list contains syntax error."},
    {2068, "Column token is not found."},
    {2069, "Row token is not found."},
    {2070, "NAME token is not found."},
    {2072, "The underlying decomposition structure is not compatible with the solver or the decomposition method used."},
    {2301, "Core MPS file/model has an error."},
    {2302, "Time file/model has an error."},
    {2303, "Stoc file/model has an error."},
    {2304, "Core MPI file/model has an error."},
    {2305, "Stoc file associated with Core MPI file has an error."},
    {2306, "Unable to open Core file."},
    {2307, "Unable to open Time file."},
    {2308, "Unable to open Stoc file."},
    {2309, "Stochastic model/data has not been loaded yet."},
    {2310, "Stochastic parameter specified in Stoc file has not been found."},
    {2311, "Stochastic parameter specified in Time file has not been found."},
    {2312, "Specified scenario index is out of sequence."},
    {2313, "Stochastic model/data has already been loaded."},
    {2314, "Specified scenario CDF is invalid, e.g. scenario probabilities do not sum to 1.0."},
    {2315, "No stochastic parameters were found in the Core file."},
    {2316, "Number of stochastic parameters found in Core file do notmatch to that of Time file."},
    {2317, "Specified stochastic parameter index is invalid."},
    {2318, "A stochastic parameter was not expected in Time file.."},
    {2319, "Number of stochastic parameters found in Time file do notmatch to that of Stoc file."},
    {2320, "Specified stochastic parameter does not have a valid outcome value."},
    {2321, "Requested information is unavailable."},
    {2322, "Core file does not have a valid bound name tag."},
    {2323, "Core file does not have a valid objective name tag."},
    {2324, "Core file does not have a valid right-hand-side name tag."},
    {2325, "Core file does not have a valid range name tag."},
    {2326, "Stoc file does not have an expected token name."},
    {2327, "Stoc file does not have a 'ROOT' token to specify a root scenario."},
    {2328, "Node model is unbounded."},
    {2329, "Node model is infeasible."},
    {2330, "Stochastic model has too many scenarios to solve with specified solver."},
    {2331, "One or more node-models have irrecoverable numerical problems."},
    {2332, "Specified aggregation structure is not compatible with model's stage structure."},
    {2333, "Event tree is either not initialized yet or was too big to create."},
    {2334, "Specified stage index is invalid."},
    {2335, "Specified algorithm/method is invalid or not supported."},
    {2336, "Specified number of stages in Core model is invalid."},
    {2337, "Underlying model has an invalid temporal order."},
    {2338, "Number of stages specified in Time structure is invalid."},
    {2339, "Core and Time data are inconsistent."},
    {2340, "Specified stochastic structure has an invalid CDF."},
    {2341, "Specified distribution type is invalid or not supported."},
    {2342, "Scale parameter for specified distribution is out of range."},
    {2343, "Shape parameter for specified distribution is out of range."},
    {2344, "Specified probabability value is invalid."},
    {2345, "Derivative information is unavailable."},
    {2346, "Specified standard deviation is invalid."},
    {2347, "Specified value is invalid."},
    {2348, "Specified parameters are invalid for the given distribution."},
    {2349, "Iteration limit has been reached during a root finding operation."},
    {2350, "Given array is out of bounds."},
    {2351, "Limiting PDF does not exist."},
    {2352, "A random number generator is not set."},
    {2353, "Distribution function value was truncated during calculations."},
    {2354, "Stoc file has a parameter value missing."},
    {2355, "Distribution has invalid number of parameters."},
    {2357, "Core file/model is not in temporal order."},
    {2358, "Specified sample size is invalid."},
    {2359, "Node probability cannot be computed due to presence of continuous stochastic parameters."},
    {2360, "Event tree exceeds the maximum number of scenarios allowed to attempt an exact solution."},
    {2361, "Specified correlation type is invalid."},
    {2362, "Number of stages in the model is not set yet."},
    {2363, "Model already contains a sampled tree."},
    {2364, "Stochastic events are not loaded yet."},
    {2365, "Stochastic tree already initialized."},
    {2366, "Random number generator seed not initialized."},
    {2367, "All sample points in the sample has been used. Resampling may be required."},
    {2368, "Sampling is not supported for models with explicit scenarios."},
    {2369, "Sample points are not yet generated for a stochastic parameter."},
    {2370, "Sample points are already generated for a stochastic parameter."},
    {2371, "Sample sizes selected are too small."},
    {2372, "A random number generator is already set."},
    {2373, "Sampling is not allowed for random parameters which are part of block/joint distributions."},
    {2374, "No stochastic parameters were assigned to one of the stages."},
    {2375, "No rows were assigned to one of the stages."},
    {2376, "No columns were assigned to one of the stages."},
    {2377, "Default sample sizes per stoc.pars and stage are in conflict."},
    {2378, "Empty scenario data."},
    {2379, "A correlation structure has not been induced yet."},
    {2380, "A discrete PDF table has not been loaded."},
    {2381, "No continously distributed random parameters are found."},
    {2382, "One or more rows already belong to another chance constraint."},
    {2383, " No chance-constraints were loaded."},
    {2384, " Cut limit has been reached."},
    {2385, " GA instance has not been initialized yet."},
    {2386, " There exists stochastic rows not loaded to any chance constraints yet."},
    {2577, "Missing ROWS tag in the MPS file."},
    {2578, "Missing COLUMNS tag in the MPS file."},
    {2579, "Missing RHS tag in the MPS file."},
    {2580, "Missing ENDATA tag in the MPS file."},
    {2581, "Missing value in the ROW section of the MPS file."},
    {2582, "Extra value in the ROW section of the MPS file."},
    {2583, "Missing value in the COLUMNS section of the MPS file."},
    {2584, "Extra value in the COLUNMS section of the MPS file."},
    {2585, "Missing value in the RHS section of the MPS file."},
    {2586, "Extra value in the RHS section of the MPS file."},
    {2587, "Missing value in the BOUNDS section of the MPS file."},
    {2588, "Extra value in the BOUNDS section of the MPS file."},
    {2589, "Integer variables in the MPS file."},
    {2590, "Binary variables in the MPS file."},
    {2591, "Semi continuous variables in the MPS file."},
    {2592, "Unknown tag in the BOUNDS section of the MPS file."},
    {2593, "Multiple objective funtion rows in the ROWS section of the MPS file."},
    {2594, "Could not solve the current sub-problem."},
    {2595, "Could not write to binary solution file."},
    {2596, "Could not read from binary solution file."},
    {2597, "Trying to read past the end of file."},
};

// The bool parameter decides whether env_ holds a real environment or stays null. The tests pass
// env_ on without looking at it, so each one also shows that a lookup works without an
// environment.
class ErrorMessages : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      int err = -1;
      env_ = KXcreateEnv(&err);
      // A fatal failure here makes the framework skip the test body, so a failed creation is not
      // mistaken for the null-environment run.
      ASSERT_NE(env_, nullptr);
      ASSERT_EQ(err, 0);
    }
  }
  void TearDown() override {
    // Still runs after a fatal failure in SetUp. The guard covers that case as well as the run
    // without an environment, where KXdeleteEnv would return an error for the null handle.
    if (env_) KXdeleteEnv(&env_);
  }
  // Looks a code up into a buffer pre-filled with junk, so a missing terminator or a
  // stale text shows.
  int lookup(int code, std::string *text) {
    // KXgetErrorMessage is given no buffer size, so the caller must provide enough room. The
    // longest text in the table, that of 2048, has 139 characters and needs 140 bytes with its
    // terminator, which leaves 116 bytes of junk behind it.
    char buf[256];
    std::memset(buf, 'x', sizeof buf);
    // Bounds the copy into the string below. If the call wrote nothing, the text would be 255
    // times 'x', and if it left out the terminator, the text would end in a run of 'x'; either way
    // the comparison in the test fails without reading past the array.
    buf[sizeof buf - 1] = '\0';
    int rc = KXgetErrorMessage(env_, code, buf);
    *text = buf;
    // The text is handed back whatever the return code is, because the tests for code 0 and for
    // unknown codes expect an error and a text together.
    return rc;
  }
  KXenv env_ = nullptr;
};

TEST_P(ErrorMessages, EveryCodeHasItsExactText) {
  for (const Expected &e : kMessages) {
    // Code 0 has a text but does not return 0, so it has a test of its own.
    if (e.code == 0) continue;
    std::string text;
    EXPECT_EQ(lookup(e.code, &text), 0) << e.code;
    EXPECT_EQ(text, e.text) << e.code;
    // With the terminator, a text under this limit fits in 140 bytes. The text of 2048 is 139
    // characters long and just passes; one more character would fail.
    EXPECT_LT(text.size(), 140u) << e.code;
  }
}

// The one code in the table whose lookup returns an error although its own text is delivered. A
// caller that ignores the buffer on a nonzero return would miss "No errors.".
TEST_P(ErrorMessages, CodeZeroGivesNoErrorsWithInvalidCode) {
  std::string text;
  EXPECT_EQ(lookup(0, &text), KXERR_INVALID_ERROR_CODE);
  EXPECT_EQ(text, "No errors.");
}

TEST_P(ErrorMessages, CodesOutsideTheTableAreUnknown) {
  // 2598 is the first code past the last message, 2597, and -1 is the first below zero, so an
  // off-by-one in either range check shows. INT_MIN and INT_MAX cover the ends of the type. Unlike
  // a gap inside the range, these codes give a nonempty text and an error.
  for (int code : {-1, INT_MIN, 2598, 2599, 100000, INT_MAX}) {
    std::string text;
    EXPECT_EQ(lookup(code, &text), KXERR_INVALID_ERROR_CODE) << code;
    EXPECT_EQ(text, "Unknown error.") << code;
  }
}

TEST_P(ErrorMessages, CodesInRangeWithoutMessageGiveEmptyText) {
  std::set<int> known;
  // Also puts 0 into the set, which has no effect because the loop below starts at 1.
  for (const Expected &e : kMessages) known.insert(e.code);
  int checked = 0;
  for (int code = 1; code <= 2597; ++code) {
    if (known.count(code)) continue;
    std::string text;
    // Fatal checks stop at the first wrong code; otherwise one general fault could report more
    // than two thousand failures. A message that the library has but the table lacks is caught
    // here, since its text would not be empty.
    ASSERT_EQ(lookup(code, &text), 0) << code;
    ASSERT_EQ(text, "") << code;
    ++checked;
  }
  // The table has 165 entries, 164 of them nonzero, so 2597 - 164 = 2433 codes are left to check.
  // The count guards the table itself: a row that is dropped, or entered twice in place of
  // another, changes it. Adding a message means changing 164 here too.
  EXPECT_EQ(checked, 2597 - 164);
  // Codes returned without a text by the data interface and the least-squares solver.
  for (int code : {2020, 2062, 2063, KXERR_NOT_LSQ}) {
    std::string text;
    // A return of 0 with an empty text means the code lies in the range but has no message.
    // Callers therefore cannot take success to mean that there is something to print.
    EXPECT_EQ(lookup(code, &text), 0);
    EXPECT_EQ(text, "");
  }
}

TEST_P(ErrorMessages, NullBufferIsRefused) {
  // Code 2001 has a message, so the null buffer is the reason for the refusal, and the result is
  // the same with and without an environment.
  EXPECT_EQ(KXgetErrorMessage(env_, 2001, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

// Bool() supplies false and then true, so the whole suite runs once for each.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutEnv, ErrorMessages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           // The suffix replaces the default index in the test name. The framework
                           // requires these names to be unique and free of blanks.
                           return std::string(info.param ? "WithEnv" : "NoEnv");
                         });

// The table uses bare numbers, so a renumbered constant could go unnoticed there; this test ties
// names to values. It needs no environment and so stays outside the fixture. Among the values are
// the ends of blocks in the table: 2386 is the last code before the gap, 2577 the first after it
// and 2597 the highest with a message.
TEST(ErrorCodes, NamesCarryTheirValues) {
  EXPECT_EQ(KXERR_NO_ERRORS, 0);
  EXPECT_EQ(KXERR_NOT_ENOUGH_MEMORY, 2001);
  EXPECT_EQ(KXERR_INTERNAL_ERROR, 2015);
  EXPECT_EQ(KXERR_INVALID_ERROR_CODE, 2051);
  EXPECT_EQ(KXERR_STOCHASTIC_ROWS_NOT_IN_CHANCE_CONSTRAINTS, 2386);
  EXPECT_EQ(KXERR_MPS_MISSING_ROWS_TAG, 2577);
  EXPECT_EQ(KXERR_READ_PAST_END_OF_FILE, 2597);
}

}  // namespace
