/*
 * Turns error codes into message text through a pool of packed strings addressed by offset.
 * err_create_pool allocates the index and the block, then err_build_messages feeds the table entry
 * by entry to err_pool_add, which alone appends text and sets index entries. KXgetErrorMessage
 * reads the environment's pool when there is one and otherwise builds and frees one for the single
 * lookup. The text, index, used and capacity values travel together through these calls and have
 * to stay consistent: used bounds the offsets that may be read, capacity the bytes that may be
 * written.
 */
#include "runtime/errors.h"

#include <cstdio>
#include <cstring>

#include "env/env.h"
#include "kavor.h"
#include "runtime/mem.h"

namespace {

// One table row. The order of rows has no effect on lookup, since texts are found through the
// index by code; it only decides where each text lands in the block.
struct ErrorText {
  // Has to lie in 0 to ERR_POOL_CODES-1: err_pool_add rejects other codes, and one rejected row
  // makes the whole build fail. If two rows shared a code, the later text would win and the
  // earlier one would stay in the block, unreachable.
  int code;
  // At most 139 characters survive, because err_build_messages copies the text through a buffer of
  // ERR_MESSAGE_MAX bytes. The message of KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR has exactly
  // 139, so with its zero byte it fills the 140 completely; a longer text needs a larger
  // ERR_MESSAGE_MAX, and with it larger buffers in the callers.
  const char *text;
};

// Every code that has a message, with its text exactly as reported to the host.
const ErrorText kErrorTexts[] = {
    {KXERR_NO_ERRORS, "No errors."},
    {KXERR_NOT_ENOUGH_MEMORY, "Could not allocate enough memory."},
    {KXERR_COULD_NOT_OPEN_FILE, "Could not open file for problem I/O."},
    {KXERR_ERROR_IN_MPS_FILE, "There is an error in the MPS file."},
    {KXERR_INVALID_CONSTRAINT_TYPE, "An invalid constraint type was found."},
    {KXERR_MODEL_DATA_INCONSISTENT, "Model data is inconsistent."},
    {KXERR_SOLVER_TYPE_NOT_KNOWN, "Specified solver type is not known."},
    {KXERR_INVALID_OBJECTIVE_SENSE, "Specified objective sense is invalid."},
    {KXERR_ERROR_IN_MPI_FILE, "There is an error in the MPI file."},
    {KXERR_INFORMATION_NOT_AVAILABLE, "Requested information is not available."},
    {KXERR_ILLEGAL_NULL_POINTER, "Illegal NULL pointer as argument."},
    {KXERR_PARAMETER_CANNOT_BE_SET, "Specified parameter cannot be set."},
    {KXERR_INDEX_OUT_OF_RANGE, "Specified index is out of range."},
    {KXERR_ERROR_MESSAGE_FILE_NOT_FOUND, "Specified error-message file is not found."},
    {KXERR_VARIABLE_NOT_FOUND, "Specified variable is not found in the model."},
    {KXERR_INTERNAL_ERROR, "Internal error -- please contact KAVOR Systems.."},
    {KXERR_ITERATION_LIMIT_REACHED, "Iteration limit is reached before solving to completion."},
    {KXERR_TIME_LIMIT_REACHED, "Time limit is reached before solving to completion."},
    {KXERR_MODEL_NOT_CONVEX, "Specified model is not convex."},
    {KXERR_NUMERICAL_INSTABILITY, "Solver stopped because of numerical instability."},
    {KXERR_NO_IMPROVEMENT_IN_STEP_SIZE, "Solver stopped because of no improvement in step size."},
    {KXERR_USER_INTERRUPT, "User interrupt."},
    {KXERR_PARAMETER_OUT_OF_RANGE, "Specified parameter is out of range."},
    {KXERR_ERROR_IN_INPUT, "Error in input."},
    {KXERR_FEATURE_NOT_YET_SUPPORTED, "Specified feature is not yet supported."},
    {KXERR_MODEL_ALREADY_LOADED, "Specified model is already loaded."},
    {KXERR_MODEL_DATA_NOT_LOADED, "Model data is not loaded."},
    {KXERR_INDEX_HAS_DUPLICATES, "Specified index has duplicates."},
    {KXERR_INSTRUCTION_LIST_NOT_LOADED, "Instruction list is not loaded."},
    {KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND, "Branch limit is reached in the Branch-and-Bound method."},
    {KXERR_UNSUPPORTED_FUNCTION_FOR_GLOBAL_SOLVER, "Model contains unsupported function for global solver."},
    {KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER, "Branch limit is reached in the global solver."},
    {KXERR_INVALID_DECOMPOSITION_TYPE, "The specified decomposition type is invalid."},
    {KXERR_INVALID_VARIABLE_TYPE, "The specified variable type is invalid."},
    {KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND, "The specified value for basis status does not match to the  upper or lower bound the variable can attain."},
    {KXERR_INVALID_COLUMN_BASIS_STATUS, "The specified basis status for a column is invalid."},
    {KXERR_INVALID_BASIS, "The given basis is invalid."},
    {KXERR_INVALID_SLACK_BASIS_STATUS, "The specified basis status for  a constraint's slack//surplus is invalid."},
    {KXERR_MODEL_ALREADY_A_BLOCK, "The specified model is already a block of a decomposed model."},
    {KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, "The input values fall out side allowed range."},
    {KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR, "The index vector that mark the beginning of structural columns in three (or four) vector representation of the underlying model is invalid."},
    {KXERR_COLUMN_INDEX_OUT_OF_RANGE, "The specified column index is out of range for the underlying model."},
    {KXERR_INVALID_COLUMN_NONZEROES, "The number of nonzeroes in one or more columns specified is invalid or inconsistent with other input vectors."},
    {KXERR_INVALID_ERROR_CODE, "The error code inquired about is invalid."},
    {KXERR_ROW_INDEX_OUT_OF_RANGE, "The specified row index is out of range for the underlying model."},
    {KXERR_INVALID_TOTAL_NONZEROES, "The total number of nonzeroes specified is invalid or inconsistent with other input."},
    {KXERR_MODEL_NOT_LINEAR, "Model is not linear."},
    {KXERR_USER_FUNCTION_NOT_SUPPLIED, "Model contains user function that is not supplied."},
    {KXERR_ILLEGAL_STRING_OPERATION, "Illegal string operation."},
    {KXERR_STRING_LIST_ALREADY_LOADED, "String list is already loaded."},
    {KXERR_STRING_LIST_NOT_LOADED, "String list is not loaded."},
    {KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS, "Instruction list has incorrect numbers of elements."},
    {KXERR_INSTRUCTION_LIST_TOO_SHORT, "Instruction list has a too short length."},
    {KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS, "Instruction list has conflicted variable bounds."},
    {KXERR_INSTRUCTION_LIST_SYNTAX_ERROR, "Instruction list contains syntax error."},
    {KXERR_COLUMN_TOKEN_NOT_FOUND, "Column token is not found."},
    {KXERR_ROW_TOKEN_NOT_FOUND, "Row token is not found."},
    {KXERR_NAME_TOKEN_NOT_FOUND, "NAME token is not found."},
    {KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE, "The underlying decomposition structure is not compatible with the solver or the decomposition method used."},
    {KXERR_CORE_MPS_ERROR, "Core MPS file/model has an error."},
    {KXERR_TIME_FILE_ERROR, "Time file/model has an error."},
    {KXERR_STOC_FILE_ERROR, "Stoc file/model has an error."},
    {KXERR_CORE_MPI_ERROR, "Core MPI file/model has an error."},
    {KXERR_CORE_MPI_STOC_FILE_ERROR, "Stoc file associated with Core MPI file has an error."},
    {KXERR_UNABLE_TO_OPEN_CORE_FILE, "Unable to open Core file."},
    {KXERR_UNABLE_TO_OPEN_TIME_FILE, "Unable to open Time file."},
    {KXERR_UNABLE_TO_OPEN_STOC_FILE, "Unable to open Stoc file."},
    {KXERR_STOCHASTIC_DATA_NOT_LOADED, "Stochastic model/data has not been loaded yet."},
    {KXERR_STOC_FILE_PARAMETER_NOT_FOUND, "Stochastic parameter specified in Stoc file has not been found."},
    {KXERR_TIME_FILE_PARAMETER_NOT_FOUND, "Stochastic parameter specified in Time file has not been found."},
    {KXERR_SCENARIO_INDEX_OUT_OF_SEQUENCE, "Specified scenario index is out of sequence."},
    {KXERR_STOCHASTIC_DATA_ALREADY_LOADED, "Stochastic model/data has already been loaded."},
    {KXERR_INVALID_SCENARIO_CDF, "Specified scenario CDF is invalid, e.g. scenario probabilities do not sum to 1.0."},
    {KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE, "No stochastic parameters were found in the Core file."},
    {KXERR_PARAMETER_NUMBER_CORE_TIME_NOT_MATCH, "Number of stochastic parameters found in Core file do notmatch to that of Time file."},
    {KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX, "Specified stochastic parameter index is invalid."},
    {KXERR_STOCHASTIC_PARAMETER_NOT_EXPECTED_IN_TIME_FILE, "A stochastic parameter was not expected in Time file.."},
    {KXERR_PARAMETER_NUMBER_TIME_STOC_NOT_MATCH, "Number of stochastic parameters found in Time file do notmatch to that of Stoc file."},
    {KXERR_NO_VALID_OUTCOME_VALUE, "Specified stochastic parameter does not have a valid outcome value."},
    {KXERR_INFORMATION_UNAVAILABLE, "Requested information is unavailable."},
    {KXERR_CORE_FILE_BOUND_NAME_TAG, "Core file does not have a valid bound name tag."},
    {KXERR_CORE_FILE_OBJECTIVE_NAME_TAG, "Core file does not have a valid objective name tag."},
    {KXERR_CORE_FILE_RIGHT_HAND_SIDE_NAME_TAG, "Core file does not have a valid right-hand-side name tag."},
    {KXERR_CORE_FILE_RANGE_NAME_TAG, "Core file does not have a valid range name tag."},
    {KXERR_STOC_FILE_EXPECTED_TOKEN_NAME, "Stoc file does not have an expected token name."},
    {KXERR_STOC_FILE_ROOT_TOKEN, "Stoc file does not have a 'ROOT' token to specify a root scenario."},
    {KXERR_NODE_MODEL_UNBOUNDED, "Node model is unbounded."},
    {KXERR_NODE_MODEL_INFEASIBLE, "Node model is infeasible."},
    {KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER, "Stochastic model has too many scenarios to solve with specified solver."},
    {KXERR_NODE_MODEL_NUMERICAL_PROBLEMS, "One or more node-models have irrecoverable numerical problems."},
    {KXERR_AGGREGATION_STRUCTURE_NOT_COMPATIBLE, "Specified aggregation structure is not compatible with model's stage structure."},
    {KXERR_EVENT_TREE_NOT_INITIALIZED, "Event tree is either not initialized yet or was too big to create."},
    {KXERR_INVALID_STAGE_INDEX, "Specified stage index is invalid."},
    {KXERR_INVALID_ALGORITHM, "Specified algorithm/method is invalid or not supported."},
    {KXERR_INVALID_CORE_STAGE_NUMBER, "Specified number of stages in Core model is invalid."},
    {KXERR_INVALID_TEMPORAL_ORDER, "Underlying model has an invalid temporal order."},
    {KXERR_INVALID_TIME_STAGE_NUMBER, "Number of stages specified in Time structure is invalid."},
    {KXERR_CORE_TIME_INCONSISTENT, "Core and Time data are inconsistent."},
    {KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF, "Specified stochastic structure has an invalid CDF."},
    {KXERR_INVALID_DISTRIBUTION_TYPE, "Specified distribution type is invalid or not supported."},
    {KXERR_SCALE_PARAMETER_OUT_OF_RANGE, "Scale parameter for specified distribution is out of range."},
    {KXERR_SHAPE_PARAMETER_OUT_OF_RANGE, "Shape parameter for specified distribution is out of range."},
    {KXERR_INVALID_PROBABILITY_VALUE, "Specified probabability value is invalid."},
    {KXERR_DERIVATIVE_UNAVAILABLE, "Derivative information is unavailable."},
    {KXERR_INVALID_STANDARD_DEVIATION, "Specified standard deviation is invalid."},
    {KXERR_INVALID_VALUE, "Specified value is invalid."},
    {KXERR_INVALID_DISTRIBUTION_PARAMETERS, "Specified parameters are invalid for the given distribution."},
    {KXERR_ROOT_FINDING_ITERATION_LIMIT, "Iteration limit has been reached during a root finding operation."},
    {KXERR_ARRAY_OUT_OF_BOUNDS, "Given array is out of bounds."},
    {KXERR_NO_LIMITING_PDF, "Limiting PDF does not exist."},
    {KXERR_RANDOM_GENERATOR_NOT_SET, "A random number generator is not set."},
    {KXERR_DISTRIBUTION_VALUE_TRUNCATED, "Distribution function value was truncated during calculations."},
    {KXERR_STOC_FILE_PARAMETER_VALUE_MISSING, "Stoc file has a parameter value missing."},
    {KXERR_INVALID_DISTRIBUTION_PARAMETER_NUMBER, "Distribution has invalid number of parameters."},
    {KXERR_CORE_NOT_IN_TEMPORAL_ORDER, "Core file/model is not in temporal order."},
    {KXERR_INVALID_SAMPLE_SIZE, "Specified sample size is invalid."},
    {KXERR_NODE_PROBABILITY_CANNOT_BE_COMPUTED, "Node probability cannot be computed due to presence of continuous stochastic parameters."},
    {KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS, "Event tree exceeds the maximum number of scenarios allowed to attempt an exact solution."},
    {KXERR_INVALID_CORRELATION_TYPE, "Specified correlation type is invalid."},
    {KXERR_STAGE_NUMBER_NOT_SET, "Number of stages in the model is not set yet."},
    {KXERR_MODEL_ALREADY_CONTAINS_SAMPLED_TREE, "Model already contains a sampled tree."},
    {KXERR_STOCHASTIC_EVENTS_NOT_LOADED, "Stochastic events are not loaded yet."},
    {KXERR_STOCHASTIC_TREE_ALREADY_INITIALIZED, "Stochastic tree already initialized."},
    {KXERR_RANDOM_SEED_NOT_INITIALIZED, "Random number generator seed not initialized."},
    {KXERR_ALL_SAMPLE_POINTS_USED, "All sample points in the sample has been used. Resampling may be required."},
    {KXERR_SAMPLING_NOT_SUPPORTED_EXPLICIT_SCENARIOS, "Sampling is not supported for models with explicit scenarios."},
    {KXERR_SAMPLE_POINTS_NOT_GENERATED, "Sample points are not yet generated for a stochastic parameter."},
    {KXERR_SAMPLE_POINTS_ALREADY_GENERATED, "Sample points are already generated for a stochastic parameter."},
    {KXERR_SAMPLE_SIZES_TOO_SMALL, "Sample sizes selected are too small."},
    {KXERR_RANDOM_GENERATOR_ALREADY_SET, "A random number generator is already set."},
    {KXERR_SAMPLING_NOT_ALLOWED_BLOCK_DISTRIBUTIONS, "Sampling is not allowed for random parameters which are part of block/joint distributions."},
    {KXERR_NO_STOCHASTIC_PARAMETERS_ASSIGNED_TO_STAGE, "No stochastic parameters were assigned to one of the stages."},
    {KXERR_NO_ROWS_ASSIGNED_TO_STAGE, "No rows were assigned to one of the stages."},
    {KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE, "No columns were assigned to one of the stages."},
    {KXERR_DEFAULT_SAMPLE_SIZES_IN_CONFLICT, "Default sample sizes per stoc.pars and stage are in conflict."},
    {KXERR_EMPTY_SCENARIO_DATA, "Empty scenario data."},
    {KXERR_CORRELATION_NOT_INDUCED, "A correlation structure has not been induced yet."},
    {KXERR_DISCRETE_PDF_TABLE_NOT_LOADED, "A discrete PDF table has not been loaded."},
    {KXERR_NO_CONTINUOUSLY_DISTRIBUTED_PARAMETERS, "No continously distributed random parameters are found."},
    {KXERR_ROWS_BELONG_TO_ANOTHER_CHANCE_CONSTRAINT, "One or more rows already belong to another chance constraint."},
    {KXERR_NO_CHANCE_CONSTRAINTS_LOADED, " No chance-constraints were loaded."},
    {KXERR_CUT_LIMIT_REACHED, " Cut limit has been reached."},
    {KXERR_GA_INSTANCE_NOT_INITIALIZED, " GA instance has not been initialized yet."},
    {KXERR_STOCHASTIC_ROWS_NOT_IN_CHANCE_CONSTRAINTS, " There exists stochastic rows not loaded to any chance constraints yet."},
    {KXERR_MPS_MISSING_ROWS_TAG, "Missing ROWS tag in the MPS file."},
    {KXERR_MPS_MISSING_COLUMNS_TAG, "Missing COLUMNS tag in the MPS file."},
    {KXERR_MPS_MISSING_RHS_TAG, "Missing RHS tag in the MPS file."},
    {KXERR_MPS_MISSING_ENDATA_TAG, "Missing ENDATA tag in the MPS file."},
    {KXERR_MPS_MISSING_VALUE_ROW_SECTION, "Missing value in the ROW section of the MPS file."},
    {KXERR_MPS_EXTRA_VALUE_ROW_SECTION, "Extra value in the ROW section of the MPS file."},
    {KXERR_MPS_MISSING_VALUE_COLUMNS_SECTION, "Missing value in the COLUMNS section of the MPS file."},
    {KXERR_MPS_EXTRA_VALUE_COLUMNS_SECTION, "Extra value in the COLUNMS section of the MPS file."},
    {KXERR_MPS_MISSING_VALUE_RHS_SECTION, "Missing value in the RHS section of the MPS file."},
    {KXERR_MPS_EXTRA_VALUE_RHS_SECTION, "Extra value in the RHS section of the MPS file."},
    {KXERR_MPS_MISSING_VALUE_BOUNDS_SECTION, "Missing value in the BOUNDS section of the MPS file."},
    {KXERR_MPS_EXTRA_VALUE_BOUNDS_SECTION, "Extra value in the BOUNDS section of the MPS file."},
    {KXERR_MPS_INTEGER_VARIABLES, "Integer variables in the MPS file."},
    {KXERR_MPS_BINARY_VARIABLES, "Binary variables in the MPS file."},
    {KXERR_MPS_SEMI_CONTINUOUS_VARIABLES, "Semi continuous variables in the MPS file."},
    {KXERR_MPS_UNKNOWN_BOUNDS_TAG, "Unknown tag in the BOUNDS section of the MPS file."},
    {KXERR_MPS_MULTIPLE_OBJECTIVE_ROWS, "Multiple objective funtion rows in the ROWS section of the MPS file."},
    {KXERR_COULD_NOT_SOLVE_SUBPROBLEM, "Could not solve the current sub-problem."},
    {KXERR_COULD_NOT_WRITE_BINARY_SOLUTION_FILE, "Could not write to binary solution file."},
    {KXERR_COULD_NOT_READ_BINARY_SOLUTION_FILE, "Could not read from binary solution file."},
    {KXERR_READ_PAST_END_OF_FILE, "Trying to read past the end of file."},
};

// Size of the block before the first message is added. It is only a starting guess: err_pool_add
// enlarges the block if the table outgrows it, and err_create_pool trims what is left over.
constexpr int kInitialTextBytes = 10000;
// Slack added beyond the immediate need on each growth, so that a run of short messages shares one
// reallocation instead of causing one each.
constexpr int kTextGrowth = 10000;

// Copies the message of `code` from a built pool into buf; an entry of -1 leaves the
// buffer empty.
void copy_from_pool(const char *text, const int *index, int used, int code, char *buf) {
  // Emptied first, so that each early return below leaves a valid empty string.
  buf[0] = '\0';
  if (!text || !index) return;
  // The code is not checked here; the caller must have confirmed that it lies inside the index, as
  // KXgetErrorMessage does.
  int off = index[code];
  // The test against used matters after a failed reallocation: used is then 0 while the index
  // still holds old offsets, and each of them is turned away here instead of being read from a
  // released block.
  if (off < 0 || off >= used) return;
  // The text is passed as an argument and not as the format, so a percent sign in a message is
  // copied literally. buf must have room for ERR_MESSAGE_MAX bytes.
  std::snprintf(buf, ERR_MESSAGE_MAX, "%s", text + off);
}

}  // namespace

// The message must not point into the pool's own block, because growing may move that block before
// the copy is made. Adding a code a second time redirects its index entry to the new text; the old
// bytes stay in the block and still count in used.
int err_pool_add(char **text, int *index, int *capacity, const char *message, int *used,
                 int code) {
  if (!text || !index || !capacity || !message || !used) return KXERR_ILLEGAL_NULL_POINTER;
  if (code < 0 || code >= ERR_POOL_CODES) return KXERR_INVALID_ERROR_CODE;
  int len = static_cast<int>(std::strlen(message));
  // One past the new terminating zero, which is also the next value of used. With used = 11 and a
  // message of 33 characters, end is 45.
  int end = *used + len + 1;
  // Grows a little early, so at least two bytes stay free after each append. With a capacity of
  // 10000, an end of 9998 still fits, while 9999 causes a reallocation to 19999 bytes.
  if (end + 1 >= *capacity) {
    // Nothing in the index has been touched yet, so a failure here leaves no entry pointing at
    // text that was not stored. Both counters drop to zero on failure because the old contents are
    // gone too.
    int rc = mem_realloc_chars(text, static_cast<mem_count_t>(end) + kTextGrowth, MEM_HERE);
    if (rc != 0) {
      *capacity = 0;
      *used = 0;
      return rc;
    }
    *capacity = end + kTextGrowth;
  }
  // An offset is stored and not a pointer, so earlier entries stay valid when a later growth moves
  // the block. The first message, "No errors.", gets offset 0 and takes 11 bytes, so the second
  // starts at 11.
  index[code] = *used;
  // The extra byte copies the terminating zero, which is what separates this message from the next
  // one when the pool is read.
  std::memcpy(*text + *used, message, static_cast<size_t>(len) + 1);
  *used += len + 1;
  return 0;
}

// Expects index entries and counters already set up, as err_create_pool leaves them; it appends at
// the current used and does not reset the pool.
int err_build_messages(char **text, int *index, int *capacity, int *used) {
  char line[ERR_MESSAGE_MAX];
  for (const ErrorText &e : kErrorTexts) {
    // Cuts a text to the size of a caller's buffer before it enters the pool, so the later copy
    // out of the pool does not shorten it further.
    std::snprintf(line, sizeof line, "%s", e.text);
    int rc = err_pool_add(text, index, capacity, line, used, e.code);
    if (rc != 0) return rc;
  }
  return 0;
}

// Both pointers should be null on entry: if the index allocation fails, text is left untouched,
// and a caller that then frees both fields would otherwise free a stray value. The counters are
// zeroed before the first allocation, so an early failure reads as an empty pool.
int err_create_pool(char **text, int **index, int *used, int *capacity) {
  if (!text || !index || !used || !capacity) return KXERR_ILLEGAL_NULL_POINTER;
  *used = 0;
  *capacity = 0;
  int rc = mem_malloc_ints(index, ERR_POOL_CODES, MEM_HERE);
  if (rc != 0) return rc;
  // The marker is -1 because 0 is a real offset, that of the first message. Codes without a table
  // row keep it.
  for (int i = 0; i < ERR_POOL_CODES; ++i) (*index)[i] = -1;
  rc = mem_malloc_chars(text, kInitialTextBytes, MEM_HERE);
  // The index is already allocated at this point and is not released here; capacity is still 0,
  // matching the missing block.
  if (rc != 0) return rc;
  *capacity = kInitialTextBytes;
  rc = err_build_messages(text, *index, capacity, used);
  if (rc != 0) return rc;
  // With used = 8000 and capacity = 10000 the block shrinks to 8001 bytes, the used text plus one
  // spare byte. An err_pool_add on the finished pool therefore has to grow the block again,
  // whatever the message length.
  if (*capacity - 1 > *used) {
    // Give back the unused tail.  A failed grow or shrink releases the block, so the
    // pool is then empty and the failure is reported.
    rc = mem_realloc_chars(text, static_cast<mem_count_t>(*used) + 1, MEM_HERE);
    // The complete text is lost when the shrink fails, so the counters must be cleared; leaving
    // used as it was would let lookups follow offsets into released memory.
    if (rc != 0) {
      *used = 0;
      *capacity = 0;
      return rc;
    }
    *capacity = *used + 1;
  }
  return 0;
}

// The buffer must hold ERR_MESSAGE_MAX bytes whatever the code is. A code inside the accepted
// range but without a message gives status 0 and an empty string, not "Unknown error.", so a
// caller that prints the result should expect empty text.
KXAPI int KXgetErrorMessage(KXenv pEnv, int nErrorCode, char *pachMessage) {
  if (!pachMessage) return KXERR_ILLEGAL_NULL_POINTER;
  // Zero is answered from a literal, so it needs neither an environment nor an allocation.
  if (nErrorCode == 0) {
    std::snprintf(pachMessage, ERR_MESSAGE_MAX, "%s", "No errors.");
    return KXERR_INVALID_ERROR_CODE;
  }
  // Written before the range check so that a rejected code, such as -5, still leaves readable text
  // in the buffer.
  std::snprintf(pachMessage, ERR_MESSAGE_MAX, "%s", "Unknown error.");
  if (nErrorCode < 0 || nErrorCode >= ERR_POOL_CODES - 1) return KXERR_INVALID_ERROR_CODE;
  // Drops the fallback text once the code is accepted; if building a pool then fails, the caller
  // gets an empty string together with the failure status.
  pachMessage[0] = '\0';

  // Both parts are required, since an offset is useless without the block it refers to. This path
  // only reads the environment's pool and allocates nothing.
  if (pEnv && pEnv->messages.index && pEnv->messages.text) {
    const MessagePool &pool = pEnv->messages;
    copy_from_pool(pool.text, pool.index, pool.used, nErrorCode, pachMessage);
    return 0;
  }

  // No environment (or one whose pool was never built): build a pool for this call.
  MessagePool pool = {nullptr, nullptr, 0, 0};
  // Packs the complete table to fetch one text, so repeated lookups are much cheaper with an
  // environment that already has its pool.
  int rc = err_create_pool(&pool.text, &pool.index, &pool.used, &pool.capacity);
  if (rc == 0) copy_from_pool(pool.text, pool.index, pool.used, nErrorCode, pachMessage);
  // Reached after success and failure alike, because err_create_pool leaves partly built fields to
  // its caller. The message has already been copied out, so nothing refers to the pool any more.
  mem_free(&pool.text);
  mem_free(&pool.index);
  return rc;
}
