/*
 * KAVOR: a callable mathematical-optimisation library.
 *
 * This is the whole public interface.  Every function returns an int error code
 * (0 for success) unless it creates a handle, in which case it returns the handle
 * (null on failure) and reports the code through an int out-parameter.
 *
 * The header is organised in sections, one per area of the library.
 */
#ifndef KAVOR_H
#define KAVOR_H

#include <stddef.h>
#include <stdint.h>

#if defined(KAVOR_BUILDING)
#define KXAPI __attribute__((visibility("default")))
#else
#define KXAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Handles ============================================================ */
typedef struct KXenvRec *KXenv;
typedef struct KXmodelRec *KXmodel;
typedef struct KXrgRec *KXrg;
typedef struct KXsampRec *KXsamp;

/* ==== Error codes (KXERR_*) ============================================== */
/* @section errors */
/* 0 is success; every other code has a message text (KXgetErrorMessage) unless
   marked otherwise. */
#define KXERR_NO_ERRORS                                      0
#define KXERR_NOT_ENOUGH_MEMORY                              2001
#define KXERR_COULD_NOT_OPEN_FILE                            2002
#define KXERR_ERROR_IN_MPS_FILE                              2003
#define KXERR_INVALID_CONSTRAINT_TYPE                        2004
#define KXERR_MODEL_DATA_INCONSISTENT                        2005
#define KXERR_SOLVER_TYPE_NOT_KNOWN                          2006
#define KXERR_INVALID_OBJECTIVE_SENSE                        2007
#define KXERR_ERROR_IN_MPI_FILE                              2008
#define KXERR_INFORMATION_NOT_AVAILABLE                      2009
#define KXERR_ILLEGAL_NULL_POINTER                           2010
#define KXERR_PARAMETER_CANNOT_BE_SET                        2011
#define KXERR_INDEX_OUT_OF_RANGE                             2012
#define KXERR_ERROR_MESSAGE_FILE_NOT_FOUND                   2013
#define KXERR_VARIABLE_NOT_FOUND                             2014
#define KXERR_INTERNAL_ERROR                                 2015
#define KXERR_ITERATION_LIMIT_REACHED                        2016
#define KXERR_TIME_LIMIT_REACHED                             2017
#define KXERR_MODEL_NOT_CONVEX                               2018
#define KXERR_NUMERICAL_INSTABILITY                          2019
#define KXERR_NO_IMPROVEMENT_IN_STEP_SIZE                    2021
#define KXERR_USER_INTERRUPT                                 2023
#define KXERR_PARAMETER_OUT_OF_RANGE                         2024
#define KXERR_ERROR_IN_INPUT                                 2025
#define KXERR_FEATURE_NOT_YET_SUPPORTED                      2029
#define KXERR_MODEL_ALREADY_LOADED                           2030
#define KXERR_MODEL_DATA_NOT_LOADED                          2031
#define KXERR_INDEX_HAS_DUPLICATES                           2032
#define KXERR_INSTRUCTION_LIST_NOT_LOADED                    2033
#define KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND               2037
#define KXERR_UNSUPPORTED_FUNCTION_FOR_GLOBAL_SOLVER         2038
#define KXERR_BRANCH_LIMIT_IN_GLOBAL_SOLVER                  2039
#define KXERR_INVALID_DECOMPOSITION_TYPE                     2040
#define KXERR_INVALID_VARIABLE_TYPE                          2041
#define KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND              2042
#define KXERR_INVALID_COLUMN_BASIS_STATUS                    2043
#define KXERR_INVALID_BASIS                                  2044
#define KXERR_INVALID_SLACK_BASIS_STATUS                     2045
#define KXERR_MODEL_ALREADY_A_BLOCK                          2046
#define KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE                   2047
#define KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR          2048
#define KXERR_COLUMN_INDEX_OUT_OF_RANGE                      2049
#define KXERR_INVALID_COLUMN_NONZEROES                       2050
#define KXERR_INVALID_ERROR_CODE                             2051
#define KXERR_ROW_INDEX_OUT_OF_RANGE                         2052
#define KXERR_INVALID_TOTAL_NONZEROES                        2053
#define KXERR_MODEL_NOT_LINEAR                               2054
#define KXERR_USER_FUNCTION_NOT_SUPPLIED                     2056
#define KXERR_ILLEGAL_STRING_OPERATION                       2058
#define KXERR_STRING_LIST_ALREADY_LOADED                     2059
#define KXERR_STRING_LIST_NOT_LOADED                         2060
#define KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS            2064
#define KXERR_INSTRUCTION_LIST_TOO_SHORT                     2065
#define KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS             2066
#define KXERR_INSTRUCTION_LIST_SYNTAX_ERROR                  2067
#define KXERR_COLUMN_TOKEN_NOT_FOUND                         2068
#define KXERR_ROW_TOKEN_NOT_FOUND                            2069
#define KXERR_NAME_TOKEN_NOT_FOUND                           2070
#define KXERR_NOT_LSQ                                        2071 /* no message text */
#define KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE         2072
#define KXERR_CORE_MPS_ERROR                                 2301
#define KXERR_TIME_FILE_ERROR                                2302
#define KXERR_STOC_FILE_ERROR                                2303
#define KXERR_CORE_MPI_ERROR                                 2304
#define KXERR_CORE_MPI_STOC_FILE_ERROR                       2305
#define KXERR_UNABLE_TO_OPEN_CORE_FILE                       2306
#define KXERR_UNABLE_TO_OPEN_TIME_FILE                       2307
#define KXERR_UNABLE_TO_OPEN_STOC_FILE                       2308
#define KXERR_STOCHASTIC_DATA_NOT_LOADED                     2309
#define KXERR_STOC_FILE_PARAMETER_NOT_FOUND                  2310
#define KXERR_TIME_FILE_PARAMETER_NOT_FOUND                  2311
#define KXERR_SCENARIO_INDEX_OUT_OF_SEQUENCE                 2312
#define KXERR_STOCHASTIC_DATA_ALREADY_LOADED                 2313
#define KXERR_INVALID_SCENARIO_CDF                           2314
#define KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE          2315
#define KXERR_PARAMETER_NUMBER_CORE_TIME_NOT_MATCH           2316
#define KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX             2317
#define KXERR_STOCHASTIC_PARAMETER_NOT_EXPECTED_IN_TIME_FILE 2318
#define KXERR_PARAMETER_NUMBER_TIME_STOC_NOT_MATCH           2319
#define KXERR_NO_VALID_OUTCOME_VALUE                         2320
#define KXERR_INFORMATION_UNAVAILABLE                        2321
#define KXERR_CORE_FILE_BOUND_NAME_TAG                       2322
#define KXERR_CORE_FILE_OBJECTIVE_NAME_TAG                   2323
#define KXERR_CORE_FILE_RIGHT_HAND_SIDE_NAME_TAG             2324
#define KXERR_CORE_FILE_RANGE_NAME_TAG                       2325
#define KXERR_STOC_FILE_EXPECTED_TOKEN_NAME                  2326
#define KXERR_STOC_FILE_ROOT_TOKEN                           2327
#define KXERR_NODE_MODEL_UNBOUNDED                           2328
#define KXERR_NODE_MODEL_INFEASIBLE                          2329
#define KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER                  2330
#define KXERR_NODE_MODEL_NUMERICAL_PROBLEMS                  2331
#define KXERR_AGGREGATION_STRUCTURE_NOT_COMPATIBLE           2332
#define KXERR_EVENT_TREE_NOT_INITIALIZED                     2333
#define KXERR_INVALID_STAGE_INDEX                            2334
#define KXERR_INVALID_ALGORITHM                              2335
#define KXERR_INVALID_CORE_STAGE_NUMBER                      2336
#define KXERR_INVALID_TEMPORAL_ORDER                         2337
#define KXERR_INVALID_TIME_STAGE_NUMBER                      2338
#define KXERR_CORE_TIME_INCONSISTENT                         2339
#define KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF               2340
#define KXERR_INVALID_DISTRIBUTION_TYPE                      2341
#define KXERR_SCALE_PARAMETER_OUT_OF_RANGE                   2342
#define KXERR_SHAPE_PARAMETER_OUT_OF_RANGE                   2343
#define KXERR_INVALID_PROBABILITY_VALUE                      2344
#define KXERR_DERIVATIVE_UNAVAILABLE                         2345
#define KXERR_INVALID_STANDARD_DEVIATION                     2346
#define KXERR_INVALID_VALUE                                  2347
#define KXERR_INVALID_DISTRIBUTION_PARAMETERS                2348
#define KXERR_ROOT_FINDING_ITERATION_LIMIT                   2349
#define KXERR_ARRAY_OUT_OF_BOUNDS                            2350
#define KXERR_NO_LIMITING_PDF                                2351
#define KXERR_RANDOM_GENERATOR_NOT_SET                       2352
#define KXERR_DISTRIBUTION_VALUE_TRUNCATED                   2353
#define KXERR_STOC_FILE_PARAMETER_VALUE_MISSING              2354
#define KXERR_INVALID_DISTRIBUTION_PARAMETER_NUMBER          2355
#define KXERR_CORE_NOT_IN_TEMPORAL_ORDER                     2357
#define KXERR_INVALID_SAMPLE_SIZE                            2358
#define KXERR_NODE_PROBABILITY_CANNOT_BE_COMPUTED            2359
#define KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS           2360
#define KXERR_INVALID_CORRELATION_TYPE                       2361
#define KXERR_STAGE_NUMBER_NOT_SET                           2362
#define KXERR_MODEL_ALREADY_CONTAINS_SAMPLED_TREE            2363
#define KXERR_STOCHASTIC_EVENTS_NOT_LOADED                   2364
#define KXERR_STOCHASTIC_TREE_ALREADY_INITIALIZED            2365
#define KXERR_RANDOM_SEED_NOT_INITIALIZED                    2366
#define KXERR_ALL_SAMPLE_POINTS_USED                         2367
#define KXERR_SAMPLING_NOT_SUPPORTED_EXPLICIT_SCENARIOS      2368
#define KXERR_SAMPLE_POINTS_NOT_GENERATED                    2369
#define KXERR_SAMPLE_POINTS_ALREADY_GENERATED                2370
#define KXERR_SAMPLE_SIZES_TOO_SMALL                         2371
#define KXERR_RANDOM_GENERATOR_ALREADY_SET                   2372
#define KXERR_SAMPLING_NOT_ALLOWED_BLOCK_DISTRIBUTIONS       2373
#define KXERR_NO_STOCHASTIC_PARAMETERS_ASSIGNED_TO_STAGE     2374
#define KXERR_NO_ROWS_ASSIGNED_TO_STAGE                      2375
#define KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE                   2376
#define KXERR_DEFAULT_SAMPLE_SIZES_IN_CONFLICT               2377
#define KXERR_EMPTY_SCENARIO_DATA                            2378
#define KXERR_CORRELATION_NOT_INDUCED                        2379
#define KXERR_DISCRETE_PDF_TABLE_NOT_LOADED                  2380
#define KXERR_NO_CONTINUOUSLY_DISTRIBUTED_PARAMETERS         2381
#define KXERR_ROWS_BELONG_TO_ANOTHER_CHANCE_CONSTRAINT       2382
#define KXERR_NO_CHANCE_CONSTRAINTS_LOADED                   2383
#define KXERR_CUT_LIMIT_REACHED                              2384
#define KXERR_GA_INSTANCE_NOT_INITIALIZED                    2385
#define KXERR_STOCHASTIC_ROWS_NOT_IN_CHANCE_CONSTRAINTS      2386
#define KXERR_MPS_MISSING_ROWS_TAG                           2577
#define KXERR_MPS_MISSING_COLUMNS_TAG                        2578
#define KXERR_MPS_MISSING_RHS_TAG                            2579
#define KXERR_MPS_MISSING_ENDATA_TAG                         2580
#define KXERR_MPS_MISSING_VALUE_ROW_SECTION                  2581
#define KXERR_MPS_EXTRA_VALUE_ROW_SECTION                    2582
#define KXERR_MPS_MISSING_VALUE_COLUMNS_SECTION              2583
#define KXERR_MPS_EXTRA_VALUE_COLUMNS_SECTION                2584
#define KXERR_MPS_MISSING_VALUE_RHS_SECTION                  2585
#define KXERR_MPS_EXTRA_VALUE_RHS_SECTION                    2586
#define KXERR_MPS_MISSING_VALUE_BOUNDS_SECTION               2587
#define KXERR_MPS_EXTRA_VALUE_BOUNDS_SECTION                 2588
#define KXERR_MPS_INTEGER_VARIABLES                          2589
#define KXERR_MPS_BINARY_VARIABLES                           2590
#define KXERR_MPS_SEMI_CONTINUOUS_VARIABLES                  2591
#define KXERR_MPS_UNKNOWN_BOUNDS_TAG                         2592
#define KXERR_MPS_MULTIPLE_OBJECTIVE_ROWS                    2593
#define KXERR_COULD_NOT_SOLVE_SUBPROBLEM                     2594
#define KXERR_COULD_NOT_WRITE_BINARY_SOLUTION_FILE           2595
#define KXERR_COULD_NOT_READ_BINARY_SOLUTION_FILE            2596
#define KXERR_READ_PAST_END_OF_FILE                          2597
/* @end errors */

/* ==== General constants ================================================== */
/* @section constants */
#define KX_MIN 1
#define KX_MAX -1

/* Model and solution status codes. */
#define KX_STATUS_OPTIMAL 1
#define KX_STATUS_BASIC_OPTIMAL 2
#define KX_STATUS_INFEASIBLE 3
#define KX_STATUS_UNBOUNDED 4
#define KX_STATUS_FEASIBLE 5
#define KX_STATUS_INFORUNB 6
#define KX_STATUS_LOCAL_OPTIMAL 8
#define KX_STATUS_LOCAL_INFEASIBLE 9
#define KX_STATUS_CUTOFF 10
#define KX_STATUS_NUMERICAL_ERROR 11
#define KX_STATUS_UNKNOWN 12
#define KX_STATUS_UNLOADED 13
#define KX_STATUS_LOADED 14
#define KX_STATUS_BOUNDED 15
/* @end constants */

/* ==== Parameter identifiers (KX_IPARAM_*, KX_DPARAM_*) =================== */
/* @section params */
/* One record of the parameter table: identifier, name, description ("None" when the
   parameter has none) and value size (4 for an int parameter, 8 for a double one).
   Tables end with a record whose id is 0 and whose name is null. */
typedef struct ParamInfo {
  int id;
  const char *name;
  const char *description;
  int size;
} ParamInfo;

/* Parameter identifiers: KX_IPARAM_* take an int value, KX_DPARAM_* a double. */
#define KX_IPARAM_OBJSENSE                       22
#define KX_DPARAM_CALLBACKFREQ                   23
#define KX_DPARAM_OBJPRINTMUL                    24
#define KX_IPARAM_CHECK_FOR_ERRORS               25
#define KX_IPARAM_ALLOW_CNTRLBREAK               26
#define KX_IPARAM_DECOMPOSITION_TYPE             27
/* Decomposition types (KX_IPARAM_DECOMPOSITION_TYPE, KXfindBlockStructure). */
#define KX_DECOMP_AUTO 0
#define KX_DECOMP_NONE 1
#define KX_DECOMP_INDEPENDENT 2
#define KX_DECOMP_DUAL_ANGULAR 3
#define KX_DECOMP_BLOCK_ANGULAR 4
#define KX_DECOMP_RESERVED 5
#define KX_DECOMP_STAGED 6
#define KX_IPARAM_LP_SCALE                       29
#define KX_IPARAM_LP_ITRLMT                      30
#define KX_IPARAM_SPLEX_PPRICING                 31
#define KX_IPARAM_SPLEX_REFACFRQ                 32
#define KX_IPARAM_BARRIER_SOLVER                 33
#define KX_IPARAM_PROB_TO_SOLVE                  34
#define KX_IPARAM_LP_PRINTLEVEL                  35
#define KX_IPARAM_MPS_OBJ_WRITESTYLE             36
#define KX_IPARAM_SPLEX_DPRICING                 37
#define KX_IPARAM_SOL_REPORT_STYLE               38
#define KX_IPARAM_INSTRUCT_LOADTYPE              39
#define KX_IPARAM_SPLEX_DUAL_PHASE               40
#define KX_IPARAM_LP_PRELEVEL                    41
#define KX_IPARAM_STRING_LENLMT                  42
#define KX_IPARAM_USE_NAMEDATA                   43
#define KX_IPARAM_SPLEX_USE_EXTERNAL             44
#define KX_DPARAM_LP_ITRLMT                      45
#define KX_IPARAM_SOLVER_IUSOL                   51
#define KX_IPARAM_SOLVER_TIMLMT                  52
#define KX_DPARAM_SOLVER_CUTOFFVAL               53
#define KX_DPARAM_SOLVER_FEASTOL                 54
#define KX_IPARAM_SOLVER_RESTART                 55
#define KX_IPARAM_SOLVER_IPMSOL                  56
#define KX_DPARAM_SOLVER_OPTTOL                  57
#define KX_IPARAM_SOLVER_USECUTOFFVAL            58
#define KX_IPARAM_SOLVER_PRE_ELIM_FILL           59
#define KX_DPARAM_SOLVER_TIMLMT                  60
#define KX_IPARAM_SOLVER_CONCURRENT_OPTMODE      61
#define KX_DPARAM_SOLVER_PERT_FEASTOL            62
#define KX_DPARAM_LP_MIN_FEASTOL                 4060
#define KX_DPARAM_LP_MAX_FEASTOL                 4061
#define KX_DPARAM_LP_MIN_OPTTOL                  4062
#define KX_DPARAM_LP_MAX_OPTTOL                  4063
#define KX_DPARAM_LP_AIJ_ZEROTOL                 4066
#define KX_DPARAM_LP_PIV_ZEROTOL                 4067
#define KX_DPARAM_LP_PIV_BIGTOL                  4068
#define KX_DPARAM_LP_BIGM                        4069
#define KX_DPARAM_LP_BNDINF                      4070
#define KX_DPARAM_LP_INFINITY                    4071
#define KX_IPARAM_LP_PPARTIAL                    4072
#define KX_IPARAM_LP_DRATIO                      4074
#define KX_IPARAM_LP_RATRANGE                    4076
#define KX_IPARAM_LP_DPSWITCH                    4077
#define KX_IPARAM_LP_PALLOC                      4078
#define KX_IPARAM_LP_PRTFG                       4079
#define KX_IPARAM_LP_OPRFREE                     4080
#define KX_IPARAM_LU_NUM_CANDITS                 4800
#define KX_IPARAM_LU_MAX_UPDATES                 4801
#define KX_IPARAM_LU_PRINT_LEVEL                 4802
#define KX_IPARAM_LU_UPDATE_TYPE                 4803
#define KX_IPARAM_LU_USE_PIVCOL                  4804
#define KX_IPARAM_LU_PIVMOD                      4806
#define KX_DPARAM_LU_EPS_DIAG                    4900
#define KX_DPARAM_LU_EPS_NONZ                    4901
#define KX_DPARAM_LU_EPS_PIVABS                  4902
#define KX_DPARAM_LU_EPS_PIVREL                  4903
#define KX_DPARAM_LU_INI_RCOND                   4904
#define KX_DPARAM_LU_SPVTOL_UPDATE               4905
#define KX_DPARAM_LU_SPVTOL_FTRAN                4906
#define KX_DPARAM_LU_SPVTOL_BTRAN                4907
#define KX_DPARAM_IPM_TOL_INFEAS                 150
#define KX_DPARAM_IPM_TOL_PATH                   151
#define KX_DPARAM_IPM_TOL_PFEAS                  152
#define KX_DPARAM_IPM_TOL_REL_STEP               153
#define KX_DPARAM_IPM_TOL_PSAFE                  154
#define KX_DPARAM_IPM_TOL_DFEAS                  155
#define KX_DPARAM_IPM_TOL_DSAFE                  156
#define KX_DPARAM_IPM_TOL_MU_RED                 157
#define KX_DPARAM_IPM_BASIS_REL_TOL_S            158
#define KX_DPARAM_IPM_BASIS_TOL_S                159
#define KX_DPARAM_IPM_BASIS_TOL_X                160
#define KX_DPARAM_IPM_BI_LU_TOL_REL_PIV          161
#define KX_DPARAM_IPM_CO_TOL_INFEAS              162
#define KX_DPARAM_IPM_CO_TOL_PFEAS               163
#define KX_DPARAM_IPM_CO_TOL_DFEAS               164
#define KX_DPARAM_IPM_CO_TOL_MU_RED              165
#define KX_IPARAM_IPM_MAX_ITERATIONS             166
#define KX_IPARAM_IPM_OFF_COL_TRH                167
#define KX_IPARAM_IPM_NUM_THREADS                168
#define KX_IPARAM_IPM_CHECK_CONVEXITY            169
#define KX_IPARAM_NLP_SOLVE_AS_LP                200
#define KX_IPARAM_NLP_SOLVER                     201
#define KX_IPARAM_NLP_SUBSOLVER                  202
#define KX_IPARAM_NLP_PRINTLEVEL                 203
#define KX_DPARAM_NLP_PSTEP_FINITEDIFF           204
#define KX_IPARAM_NLP_DERIV_DIFFTYPE             205
#define KX_DPARAM_NLP_FEASTOL                    206
#define KX_DPARAM_NLP_REDGTOL                    207
#define KX_IPARAM_NLP_USE_CRASH                  208
#define KX_IPARAM_NLP_USE_STEEPEDGE              209
#define KX_IPARAM_NLP_USE_SLP                    210
#define KX_IPARAM_NLP_USE_SELCONEVAL             211
#define KX_IPARAM_NLP_PRELEVEL                   212
#define KX_IPARAM_NLP_ITRLMT                     213
#define KX_IPARAM_NLP_LINEARZ                    214
#define KX_IPARAM_NLP_LINEARITY                  215
#define KX_IPARAM_NLP_STARTPOINT                 216
#define KX_IPARAM_NLP_CONVEXRELAX                217
#define KX_IPARAM_NLP_CR_ALG_REFORM              218
#define KX_IPARAM_NLP_QUADCHK                    219
#define KX_IPARAM_NLP_AUTODERIV                  220
#define KX_IPARAM_NLP_MAXLOCALSEARCH             221
#define KX_IPARAM_NLP_CONVEX                     222
#define KX_IPARAM_NLP_CONOPT_VER                 223
#define KX_IPARAM_NLP_USE_KAVOR_CRASH            224
#define KX_IPARAM_NLP_STALL_ITRLMT               225
#define KX_IPARAM_NLP_AUTOHESS                   226
#define KX_IPARAM_NLP_FEASCHK                    227
#define KX_DPARAM_NLP_ITRLMT                     228
#define KX_IPARAM_NLP_MAXSUP                     229
#define KX_IPARAM_MIP_TIMLIM                     300
#define KX_IPARAM_MIP_AOPTTIMLIM                 301
#define KX_IPARAM_MIP_LSOLTIMLIM                 302
#define KX_IPARAM_MIP_PRELEVEL                   303
#define KX_IPARAM_MIP_NODESELRULE                304
#define KX_DPARAM_MIP_INTTOL                     305
#define KX_DPARAM_MIP_RELINTTOL                  306
#define KX_DPARAM_MIP_RELOPTTOL                  307
#define KX_DPARAM_MIP_PEROPTTOL                  308
#define KX_IPARAM_MIP_MAXCUTPASS_TOP             309
#define KX_IPARAM_MIP_MAXCUTPASS_TREE            310
#define KX_DPARAM_MIP_ADDCUTPER                  311
#define KX_DPARAM_MIP_ADDCUTPER_TREE             312
#define KX_IPARAM_MIP_MAXNONIMP_CUTPASS          313
#define KX_IPARAM_MIP_CUTLEVEL_TOP               314
#define KX_IPARAM_MIP_CUTLEVEL_TREE              315
#define KX_IPARAM_MIP_CUTTIMLIM                  316
#define KX_IPARAM_MIP_CUTDEPTH                   317
#define KX_IPARAM_MIP_CUTFREQ                    318
#define KX_IPARAM_MIP_HEULEVEL                   319
#define KX_IPARAM_MIP_PRINTLEVEL                 320
#define KX_IPARAM_MIP_PREPRINTLEVEL              321
#define KX_IPARAM_MIP_USECUTOFFOBJ               323
#define KX_IPARAM_MIP_STRONGBRANCHLEVEL          324
#define KX_IPARAM_MIP_TREEREORDERLEVEL           325
#define KX_IPARAM_MIP_BRANCHDIR                  326
#define KX_IPARAM_MIP_TOPOPT                     327
#define KX_IPARAM_MIP_REOPT                      328
#define KX_IPARAM_MIP_SOLVERTYPE                 329
#define KX_IPARAM_MIP_KEEPINMEM                  330
#define KX_IPARAM_MIP_BRANCHRULE                 331
#define KX_DPARAM_MIP_REDCOSTFIX_CUTOFF          332
#define KX_DPARAM_MIP_ADDCUTOBJTOL               333
#define KX_IPARAM_MIP_HEUMINTIMLIM               334
#define KX_IPARAM_MIP_BRANCH_PRIO                335
#define KX_IPARAM_MIP_SCALING_BOUND              336
#define KX_DPARAM_MIP_PSEUDOCOST_WEIGT           337
#define KX_DPARAM_MIP_LBIGM                      338
#define KX_DPARAM_MIP_DELTA                      339
#define KX_IPARAM_MIP_DUAL_SOLUTION              340
#define KX_IPARAM_MIP_BRANCH_LIMIT               341
#define KX_DPARAM_MIP_ITRLIM                     342
#define KX_IPARAM_MIP_AGGCUTLIM_TOP              343
#define KX_IPARAM_MIP_AGGCUTLIM_TREE             344
#define KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER     345
#define KX_IPARAM_MIP_ANODES_SWITCH_DF           346
#define KX_DPARAM_MIP_ABSOPTTOL                  347
#define KX_DPARAM_MIP_MINABSOBJSTEP              348
#define KX_IPARAM_MIP_PSEUDOCOST_RULE            349
#define KX_IPARAM_MIP_ENUM_HEUMODE               350
#define KX_IPARAM_MIP_PRELEVEL_TREE              351
#define KX_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE     352
#define KX_IPARAM_MIP_USE_INT_ZERO_TOL           353
#define KX_IPARAM_MIP_USE_CUTS_HEU               354
#define KX_DPARAM_MIP_BIGM_FOR_INTTOL            355
#define KX_IPARAM_MIP_STRONGBRANCHDONUM          366
#define KX_IPARAM_MIP_MAKECUT_INACTIVE_COUNT     367
#define KX_IPARAM_MIP_PRE_ELIM_FILL              368
#define KX_IPARAM_MIP_HEU_MODE                   369
#define KX_DPARAM_MIP_TIMLIM                     370
#define KX_DPARAM_MIP_AOPTTIMLIM                 371
#define KX_DPARAM_MIP_LSOLTIMLIM                 372
#define KX_DPARAM_MIP_CUTTIMLIM                  373
#define KX_DPARAM_MIP_HEUMINTIMLIM               374
#define KX_IPARAM_MIP_FP_MODE                    375
#define KX_DPARAM_MIP_FP_WEIGTH                  376
#define KX_IPARAM_MIP_FP_OPT_METHOD              377
#define KX_DPARAM_MIP_FP_TIMLIM                  378
#define KX_IPARAM_MIP_FP_ITRLIM                  379
#define KX_IPARAM_MIP_FP_HEU_MODE                380
#define KX_DPARAM_MIP_OBJ_THRESHOLD              381
#define KX_IPARAM_MIP_LOCALBRANCHNUM             382
#define KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME     383
#define KX_DPARAM_MIP_ITRLIM_SIM                 384
#define KX_DPARAM_MIP_ITRLIM_NLP                 385
#define KX_DPARAM_MIP_ITRLIM_IPM                 386
#define KX_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE     387
#define KX_IPARAM_MIP_CONCURRENT_TOPOPTMODE      388
#define KX_IPARAM_MIP_CONCURRENT_REOPTMODE       389
#define KX_IPARAM_MIP_PREHEU_LEVEL               390
#define KX_IPARAM_MIP_PREHEU_PRE_LEVEL           391
#define KX_IPARAM_MIP_PREHEU_PRINT_LEVEL         392
#define KX_IPARAM_MIP_PREHEU_TC_ITERLIM          393
#define KX_IPARAM_MIP_PREHEU_DFE_VSTLIM          394
#define KX_IPARAM_MIP_PREHEU_VAR_SEQ             395
#define KX_DPARAM_GOP_OPTTOL                     400
#define KX_DPARAM_GOP_FLTTOL                     401
#define KX_DPARAM_GOP_BOXTOL                     402
#define KX_DPARAM_GOP_WIDTOL                     403
#define KX_DPARAM_GOP_DELTATOL                   404
#define KX_DPARAM_GOP_BNDLIM                     405
#define KX_IPARAM_GOP_TIMLIM                     406
#define KX_IPARAM_GOP_OPTCHKMD                   407
#define KX_IPARAM_GOP_BRANCHMD                   408
#define KX_IPARAM_GOP_MAXWIDMD                   409
#define KX_IPARAM_GOP_PRELEVEL                   410
#define KX_IPARAM_GOP_POSTLEVEL                  411
#define KX_IPARAM_GOP_BBSRCHMD                   412
#define KX_IPARAM_GOP_DECOMPPTMD                 413
#define KX_IPARAM_GOP_ALGREFORMMD                414
#define KX_IPARAM_GOP_RELBRNDMD                  415
#define KX_IPARAM_GOP_PRINTLEVEL                 416
#define KX_IPARAM_GOP_BNDLIM_MODE                417
#define KX_IPARAM_GOP_BRANCH_LIMIT               418
#define KX_IPARAM_GOP_CORELEVEL                  419
#define KX_IPARAM_GOP_OPT_MODE                   420
#define KX_IPARAM_GOP_HEU_MODE                   421
#define KX_IPARAM_GOP_SUBOUT_MODE                422
#define KX_IPARAM_GOP_USE_NLPSOLVE               423
#define KX_IPARAM_GOP_LSOLBRANLIM                424
#define KX_IPARAM_GOP_LPSOPT                     425
#define KX_DPARAM_GOP_TIMLIM                     426
#define KX_DPARAM_GOP_BRANCH_LIMIT               427
#define KX_IPARAM_GOP_QUADMD                     428
#define KX_IPARAM_GOP_LIM_MODE                   429
#define KX_DPARAM_GOP_ITRLIM                     430
#define KX_DPARAM_GOP_ITRLIM_SIM                 431
#define KX_DPARAM_GOP_ITRLIM_IPM                 432
#define KX_DPARAM_GOP_ITRLIM_NLP                 433
#define KX_IPARAM_IIS_ANALYZE_LEVEL              550
#define KX_IPARAM_IUS_ANALYZE_LEVEL              551
#define KX_IPARAM_IIS_TOPOPT                     552
#define KX_IPARAM_IIS_REOPT                      553
#define KX_IPARAM_IIS_USE_SFILTER                554
#define KX_IPARAM_IIS_PRINT_LEVEL                555
#define KX_IPARAM_IIS_INFEAS_NORM                556
#define KX_IPARAM_IIS_ITER_LIMIT                 557
#define KX_DPARAM_IIS_ITER_LIMIT                 558
#define KX_IPARAM_IIS_TIME_LIMIT                 559
#define KX_IPARAM_IIS_METHOD                     560
#define KX_IPARAM_IIS_USE_EFILTER                561
#define KX_IPARAM_IIS_USE_GOP                    562
#define KX_IPARAM_FMT_ISSQL                      590
#define KX_IPARAM_STOC_NSAMPLE_SPAR              600
#define KX_IPARAM_STOC_NSAMPLE_STAGE             601
#define KX_IPARAM_STOC_RG_SEED                   602
#define KX_IPARAM_STOC_METHOD                    603
#define KX_IPARAM_STOC_REOPT                     604
#define KX_IPARAM_STOC_TOPOPT                    605
#define KX_IPARAM_STOC_ITER_LIM                  606
#define KX_IPARAM_STOC_PRINT_LEVEL               607
#define KX_IPARAM_STOC_DETEQ_TYPE                608
#define KX_IPARAM_STOC_CALC_EVPI                 609
#define KX_IPARAM_STOC_DEBUG_LEVEL               610
#define KX_IPARAM_STOC_SAMP_CONT_ONLY            611
#define KX_IPARAM_STOC_BUCKET_SIZE               612
#define KX_IPARAM_STOC_MAX_NUMSCENS              613
#define KX_IPARAM_STOC_SHARE_BEGSTAGE            614
#define KX_IPARAM_STOC_NODELP_PRELEVEL           615
#define KX_DPARAM_STOC_TIME_LIM                  616
#define KX_DPARAM_STOC_RELOPTTOL                 617
#define KX_DPARAM_STOC_ABSOPTTOL                 618
#define KX_IPARAM_STOC_DEBUG_MASK                619
#define KX_IPARAM_STOC_VARCONTROL_METHOD         620
#define KX_IPARAM_STOC_CORRELATION_TYPE          621
#define KX_IPARAM_STOC_WSBAS                     622
#define KX_IPARAM_STOC_ALD_OUTER_ITER_LIM        623
#define KX_IPARAM_STOC_ALD_INNER_ITER_LIM        624
#define KX_DPARAM_STOC_ALD_DUAL_FEASTOL          625
#define KX_DPARAM_STOC_ALD_PRIMAL_FEASTOL        626
#define KX_DPARAM_STOC_ALD_DUAL_STEPLEN          627
#define KX_DPARAM_STOC_ALD_PRIMAL_STEPLEN        628
#define KX_IPARAM_CORE_ORDER_BY_STAGE            629
#define KX_IPARAM_STOC_MAP_MPI2LP                632
#define KX_IPARAM_STOC_AUTOAGGR                  633
#define KX_IPARAM_STOC_BENCHMARK_SCEN            634
#define KX_DPARAM_STOC_INFBND                    635
#define KX_IPARAM_STOC_ADD_MPI                   636
#define KX_IPARAM_STOC_ELIM_FXVAR                637
#define KX_DPARAM_STOC_SBD_OBJCUTVAL             638
#define KX_IPARAM_STOC_SBD_OBJCUTFLAG            639
#define KX_IPARAM_STOC_SBD_NUMCANDID             640
#define KX_DPARAM_STOC_BIGM                      641
#define KX_IPARAM_STOC_NAMEDATA_LEVEL            642
#define KX_IPARAM_STOC_SBD_MAXCUTS               643
#define KX_IPARAM_VER_MAJOR                      990
#define KX_IPARAM_VER_MINOR                      991
#define KX_IPARAM_VER_BUILD                      992
#define KX_IPARAM_VER_REVISION                   993
#define KX_IPARAM_VER_NUMBER                     999
#define KX_DPARAM_MIP_CUTOFFOBJ                  322
#define KX_IPARAM_CORRIND_701                    701
#define KX_DPARAM_CORRIND_702                    702
#define KX_IPARAM_CORRIND_703                    703
#define KX_DPARAM_CORRIND_704                    704
#define KX_IPARAM_CORRIND_705                    705
#define KX_IPARAM_CORRIND_706                    706
#define KX_DPARAM_CORRIND_707                    707
/* Correlation induction (environment only); the CORRIND names above are aliases. */
#define KX_IPARAM_CORR_REPAIR                    701
#define KX_IPARAM_CORR_MATRIX_FORM               703
#define KX_DPARAM_CORR_DIAG_SHIFT                704
#define KX_IPARAM_CORR_SCALE                     705
#define KX_IPARAM_CORR_REPAIR_ITLIM              706
#define KX_DPARAM_CORR_REPAIR_TOL                707
/* @end params */

/* ==== Environment, errors, version ======================================= */
/* @section env */
KXAPI KXenv KXcreateEnv(int *pnErrorcode);
KXAPI int KXdeleteEnv(KXenv *pEnv);
KXAPI KXmodel KXcreateModel(KXenv pEnv, int *pnErrorcode);
KXAPI int KXdeleteModel(KXmodel *pModel); /* 2015 for a model the library keeps */
/* Error messages, version and path names.  Message buffers need 140 bytes (the
   longest text and its zero); the version buffer 16 bytes and the build text 256. */
KXAPI int KXgetErrorMessage(KXenv pEnv, int nErrorCode, char *pachMessage);
KXAPI void KXgetVersionInfo(char *pachVernum, char *pachBuildDate);
/* Splits a path of up to 255 characters into the name of its directory (the last
   component before the file name, "." when there is none) and the file name, both
   lower-cased. */
KXAPI void KXbreakPathName(const char *pszPath, char *pachDirName, char *pachFileName);
/* @end env */

/* ==== Parameters ========================================================= */
/* @section paramfuncs */
/* Parameters by identifier.  The generic functions pass the value through a pointer
   to an int or a double according to the identifier's kind.  Environment values are
   the defaults that models created afterwards copy. */
KXAPI int KXsetEnvParameter(KXenv pEnv, int nParameter, void *pvValue);
KXAPI int KXgetEnvParameter(KXenv pEnv, int nParameter, void *pvValue);
KXAPI int KXsetEnvIntParameter(KXenv pEnv, int nParameter, int nValue);
KXAPI int KXsetEnvDouParameter(KXenv pEnv, int nParameter, double dValue);
KXAPI int KXgetEnvIntParameter(KXenv pEnv, int nParameter, int *pnValue);
KXAPI int KXgetEnvDouParameter(KXenv pEnv, int nParameter, double *pdValue);
/* Accepted bounds of a parameter; the handle (an environment or a model) is only
   tested for null.  Identifiers of the other kind, or unknown, return 0. */
KXAPI int KXgetIntParameterRange(void *pHandle, int nParameter, int *pnValMin, int *pnValMax);
KXAPI int KXgetDouParameterRange(void *pHandle, int nParameter, double *pdValMin,
                                 double *pdValMax);
/* Model parameters: each model starts with a copy of its environment's values, and
   later changes on either side do not reach the other.  The typed setters also pass
   the stochastic parameters to the model's stochastic data and hand the values of
   some LP parameters to an installed external solver.  KX_DPARAM_SOLVER_FEASTOL and
   KX_DPARAM_SOLVER_OPTTOL set through KXsetModelParameter on a model that keeps a
   simplex work context are clamped to [1e-11, 1e-4], and the value used is written
   back through pvValue. */
KXAPI int KXsetModelParameter(KXmodel pModel, int nParameter, void *pvValue);
KXAPI int KXgetModelParameter(KXmodel pModel, int nParameter, void *pvValue);
KXAPI int KXsetModelIntParameter(KXmodel pModel, int nParameter, int nValue);
KXAPI int KXsetModelDouParameter(KXmodel pModel, int nParameter, double dValue);
KXAPI int KXgetModelIntParameter(KXmodel pModel, int nParameter, int *pnValue);
KXAPI int KXgetModelDouParameter(KXmodel pModel, int nParameter, double *pdValue);
/* Parameter files: one "name = value" line per parameter.  The writer also creates a
   companion file of comma-separated names and values, named after the parameter
   file with "_param.csv" in place of its extension (run.par: run._param.csv) or
   appended when it has none.  The loaders apply every parameter of the table that
   they find in the file (null file name: "kavor.par"), echo the applied values to
   the log function, and return the result of the last set they made; a file that
   cannot be opened applies nothing.  File names may have 255 characters for reading
   and 1013 for writing. */
KXAPI int KXreadEnvParameter(KXenv pEnv, const char *pszFname);
KXAPI int KXreadModelParameter(KXmodel pModel, const char *pszFname);
KXAPI int KXloadEnvParameter(KXenv pEnv, const char *pszFname, int nRecords,
                             ParamInfo *paParams);
KXAPI int KXloadModelParameter(KXmodel pModel, const char *pszFname, int nRecords,
                               ParamInfo *paParams);
KXAPI int KXwriteModelParameter(KXmodel pModel, const char *pszFname);
/* @end paramfuncs */

/* ==== Solutions, solver memory, log functions, binding handles ========== */
/* @section solution */
/* Basis status of a column or row: a value of 0 or more marks it basic. */
#define KX_BASTYPE_BAS 0
#define KX_BASTYPE_ATLO -1
#define KX_BASTYPE_ATUP -2
#define KX_BASTYPE_FNUL -3
#define KX_BASTYPE_SBAS -4

/* Arrays that KXgetSolution selects. */
#define KX_SOLUTION_PRIMAL 11
#define KX_SOLUTION_DUAL 12
#define KX_SOLUTION_SLACK 13
#define KX_SOLUTION_REDCOST 14
#define KX_SOLUTION_PRIMAL_IPM 15
#define KX_SOLUTION_DUAL_IPM 16
#define KX_SOLUTION_SLACK_IPM 17
#define KX_SOLUTION_REDCOST_IPM 18

/* Log functions: each receives one message line and the user data given with it. */
typedef void (*KXlogFunc_t)(KXmodel pModel, const char *pszLine, void *pvUserData);
typedef void (*KXenvLogFunc_t)(KXenv pEnv, const char *pszLine, void *pvUserData);
KXAPI int KXsetModelLogfunc(KXmodel pModel, KXlogFunc_t pfLogfunc, void *pvUserData);
KXAPI int KXsetEnvLogfunc(KXenv pEnv, KXenvLogFunc_t pfLogfunc, void *pvUserData);

/* Release of derived solver data, solution records and name tables. */
KXAPI void KXfreeSolverMemory(KXmodel pModel);
KXAPI void KXfreeHashMemory(KXmodel pModel);
KXAPI void KXfreeSolutionMemory(KXmodel pModel);
KXAPI void KXfreeMIPSolutionMemory(KXmodel pModel);
KXAPI void KXfreeGOPSolutionMemory(KXmodel pModel);

/* Handles of a language binding.  Kind 0 environment, 1 model, 2 sample, 3 random
   generator; index 0 to 99. */
KXAPI int KXgetJavaHandle(void *pOwner, int nKind, int nIndex, void **ppvHandle);
KXAPI int KXsetJavaHandle(void *pOwner, int nKind, int nIndex, void **ppvHandle);
KXAPI int KXsetModelJavaHandles(KXmodel pModel, void **ppv1, void **ppv2, void **ppv3,
                                void **ppv4, void **ppv5, void **ppv6, void **ppv7,
                                void **ppv8, void **ppv9, void **ppv10, void **ppv11,
                                void **ppv12);
KXAPI int KXgetModelJavaHandles(KXmodel pModel, void **ppv1, void **ppv2, void **ppv3,
                                void **ppv4, void **ppv5, void **ppv6, void **ppv7,
                                void **ppv8, void **ppv9, void **ppv10, void **ppv11,
                                void **ppv12);

/* LP/NLP solution.  Row arrays hold the model's rows (plus the cut rows of a
   branch-and-bound working model, except for the slacks). */
KXAPI int KXgetObjective(KXmodel pModel, double *pdObjval);
KXAPI int KXgetPrimalSolution(KXmodel pModel, double *padPrimal);
KXAPI int KXgetDualSolution(KXmodel pModel, double *padDual);
KXAPI int KXgetSlacks(KXmodel pModel, double *padSlack);
KXAPI int KXgetReducedCosts(KXmodel pModel, double *padReducedCost);
KXAPI int KXgetReducedCostsCone(KXmodel pModel, double *padReducedCost);
KXAPI int KXgetSolution(KXmodel pModel, int nWhich, double *padValues);
KXAPI int KXgetSolutionStatus(KXmodel pModel, int *pnStatus);
KXAPI int KXgetBasis(KXmodel pModel, int *panCstatus, int *panRstatus);
KXAPI int KXgetErrorRowIndex(KXmodel pModel, int *piRow);

/* Integer solution; the duals, reduced costs and basis at the incumbent are computed
   on the first request and kept. */
KXAPI int KXgetMIPSolution(KXmodel pModel, double *pdObjval, double *padPrimal);
KXAPI int KXgetMIPPrimalSolution(KXmodel pModel, double *padPrimal);
KXAPI int KXgetMIPSolutionStatus(KXmodel pModel, int *pnStatus);
KXAPI int KXgetMIPDualSolution(KXmodel pModel, double *padDual);
KXAPI int KXgetMIPReducedCosts(KXmodel pModel, double *padReducedCost);
KXAPI int KXgetMIPBasis(KXmodel pModel, int *panCstatus, int *panRstatus);

/* Block structure, irreducible infeasible and unbounded sets, environment links. */
KXAPI int KXgetBlockStructure(KXmodel pModel, int *pnBlock, int *panRblock, int *panCblock,
                              int *pnType);
/* Block structure finder: type 0 automatic, 1 none, 2 independent blocks, 3 dual
   angular (nBlock row blocks, linking columns in block 0), 4 block angular (nBlock
   column blocks, linking rows in block 0), 6 staged (as 3, blocks numbered from 0).
   The result is the model's block structure (KXgetBlockStructure). */
KXAPI int KXfindBlockStructure(KXmodel pModel, int nBlock, int nType);
/* The block structure as a block and time file, written and read against the model's
   row and column names (generated names R%07d, C%07d, TIME%04d where there are none);
   a read also gives the model its stage names. */
KXAPI int KXwriteBlockStructure(KXmodel pModel, const char *pszFname);
KXAPI int KXreadBlockStructure(KXmodel pModel, const char *pszFname);
/* Stage-block decomposition of a deterministic model: stages from the two arrays when
   both are given, else from the staged block structure or, for a MIP, the split into
   integer and continuous columns. */
KXAPI int KXsolveSBD(KXmodel pModel, int nStages, const int *panRowStage, const int *panColStage,
                     int *pnStatus);
KXAPI int KXgetIIS(KXmodel pModel, int *pnSuf_r, int *pnIIS_r, int *paiCons, int *pnSuf_c,
                   int *pnIIS_c, int *paiVars, int *panBnds);
KXAPI int KXgetIUS(KXmodel pModel, int *pnSuf, int *pnIUS, int *paiVars);
KXAPI int KXgetModelEnv(KXmodel pModel, KXenv *pEnv);
KXAPI int KXgetEnvModelList(KXenv pEnv, KXmodel *paModels); /* with the models the library keeps */
KXAPI int KXgetEnvModelCount(KXenv pEnv, int *pnCount);
/* @end solution */

/* ==== Model data: loading, queries, statistics =========================== */
/* @section modeldata */
/* Matrices are passed column by column with 0-based indices: nVars+1 column starts,
   optional column lengths (a column then uses only its first lengths[j] positions,
   leaving free room up to the next start), row indices and values.  Entries of one
   column with the same row are summed.  The model copies every array it is given. */
KXAPI int KXloadLPData(KXmodel pModel, int nCons, int nVars, int nObjSense, double dObjConst,
                       const double *padC, const double *padB, const char *pszConTypes,
                       int nAnnz, const int *paiAcols, const int *panAcols,
                       const double *padAcoef, const int *paiArows, const double *padL,
                       const double *padU);

/* Queries.  A null output means that item is not wanted; outputs are caller buffers
   of the sizes the model's dimensions give (KXgetDimensions).  Output matrices are
   packed column by column. */
KXAPI int KXgetDimensions(KXmodel pModel, int *pnVars, int *pnCons, int *pnCones, int *pnAnnz,
                          int *pnQCnnz, int *pnConennz, int *pnNLPnnz, int *pnNLPobjnnz,
                          int *pnVarNamelen, int *pnConNamelen, int *pnConeNamelen);
KXAPI int KXgetLPData(KXmodel pModel, int *pnObjSense, double *pdObjConst, double *padC,
                      double *padB, char *pachConTypes, int *paiAcols, int *panAcols,
                      double *padAcoef, int *paiArows, double *padL, double *padU);
KXAPI int KXgetConstraintDatai(KXmodel pModel, int iCon, char *pchConType, char *pchIsNlp,
                               double *pdB);
KXAPI int KXgetLPConstraintDatai(KXmodel pModel, int iCon, char *pchConType, double *pdB,
                                 int *pnNnz, int *paiVar, double *padAcoef);
KXAPI int KXgetLPVariableDataj(KXmodel pModel, int iVar, char *pchVarType, double *pdC,
                               double *pdL, double *pdU, int *pnAnnz, int *paiArows,
                               double *padAcoef);
KXAPI int KXgetVarType(KXmodel pModel, char *pachVarTypes);
/* Names.  Name buffers must hold the longest name; the text buffers of KXgetNameData
   the name-text sizes that KXgetDimensions reports. */
KXAPI int KXgetNameData(KXmodel pModel, char *pszTitle, char *pszObjName, char *pszRhsName,
                        char *pszRngName, char *pszBndName, char **paszConNames,
                        char *pachConNames, char **paszVarNames, char *pachVarNames);
KXAPI int KXgetVariableNamej(KXmodel pModel, int iVar, char *pachVarName);
KXAPI int KXgetConstraintNamei(KXmodel pModel, int iCon, char *pachConName);
KXAPI int KXgetConeNamei(KXmodel pModel, int iCone, char *pachConeName);
KXAPI int KXgetVariableIndex(KXmodel pModel, const char *pszVarName, int *piVar);
KXAPI int KXgetConstraintIndex(KXmodel pModel, const char *pszConName, int *piCon);
KXAPI int KXgetConeIndex(KXmodel pModel, const char *pszConeName, int *piCone);
KXAPI int KXfreeNameData(KXmodel pModel);
/* Sets, semicontinuous columns, quadratic terms (row -1 is the objective), cones. */
KXAPI int KXgetSETSData(KXmodel pModel, int *piNsets, int *piNtnz, char *pachSETtype,
                        int *piCardnum, int *piNnz, int *piBegset, int *piVarndx);
KXAPI int KXgetSETSDatai(KXmodel pModel, int iSet, char *pachSETType, int *piCardnum,
                         int *piNnz, int *piVarndx);
KXAPI int KXgetSemiContData(KXmodel pModel, int *piNvars, int *piVarndx, double *padC1,
                            double *padC2);
KXAPI int KXgetQCData(KXmodel pModel, int *paiQCrows, int *paiQCcols1, int *paiQCcols2,
                      double *padQCcoef);
KXAPI int KXgetQCDatai(KXmodel pModel, int iCon, int *pnQCnnz, int *paiQCcols1,
                       int *paiQCcols2, double *padQCcoef);
KXAPI int KXgetConeDatai(KXmodel pModel, int iCone, char *pachConeType, int *piNnz,
                         int *piCols);
/* Nonlinear pattern and instruction lists. */
KXAPI int KXgetNLPData(KXmodel pModel, int *paiNLPcols, int *panNLPcols, double *padNLPcoef,
                       int *paiNLProws, int *pnNLPobj, int *paiNLPobj, double *padNLPobjCoef,
                       char *pachNLPConTypes);
KXAPI int KXgetNLPConstraintDatai(KXmodel pModel, int iCon, int *pnNnz, int *paiVar,
                                  double *padAcoef);
KXAPI int KXgetNLPVariableDataj(KXmodel pModel, int iVar, int *pnNnz, int *paiRow,
                                double *padAcoef);
KXAPI int KXgetNLPObjectiveData(KXmodel pModel, int *pnObj, int *paiObj, double *padObjCoef);
KXAPI int KXgetInstruct(KXmodel pModel, int *pnObjSense, char *pachConType, char *pachVarType,
                        int *panCode, double *padNumVal, double *padVarVal, int *panObjBeg,
                        int *panObjLen, int *paiConBeg, int *panConLen, double *padLB,
                        double *padUB);
KXAPI int KXgetConstraintProperty(KXmodel pModel, int iCon, int *pnProperty);

/* Information items on the model's size and data (KXgetInfo). */
#define KX_IINFO_NUM_CONS 1200
#define KX_IINFO_NUM_VARS 1201
#define KX_IINFO_NUM_NONZ 1202
#define KX_IINFO_NUM_BIN 1203
#define KX_IINFO_NUM_INT 1204
#define KX_IINFO_NUM_CONT 1205
#define KX_IINFO_NUM_QC_NONZ 1206
#define KX_IINFO_NUM_NLP_NONZ 1207
#define KX_IINFO_NUM_NLPOBJ_NONZ 1208
#define KX_IINFO_LEN_VARNAMES 1213
#define KX_IINFO_LEN_CONNAMES 1214
#define KX_IINFO_NUM_NLP_CONS 1215
#define KX_IINFO_NUM_NLP_VARS 1216
#define KX_IINFO_NUM_CONES 1223
#define KX_IINFO_NUM_CONE_NONZ 1224
#define KX_IINFO_LEN_CONENAMES 1225
#define KX_IINFO_MODEL_STATUS 1255
/* @end modeldata */

/* ==== Information items, callbacks, external solver, formatted information */
/* @section info */
/* Information items (KXgetInfo).  KX_IINFO_* items write an int, KX_DINFO_* items a
   double, KX_SINFO_* items a text of at most 255 characters and its zero (the caller's
   buffer needs 256 bytes).  An item whose source is missing gives
   KXERR_INFORMATION_NOT_AVAILABLE and, for most items, still writes a default. */
#define KX_IINFO_OBJSENSE                    22
#define KX_IINFO_VER_MAJOR                   990
#define KX_IINFO_VER_MINOR                   991
#define KX_IINFO_VER_BUILD                   992
#define KX_IINFO_VER_REVISION                993
#define KX_IINFO_NUM_RDCONS                  1209
#define KX_IINFO_NUM_RDVARS                  1210
#define KX_IINFO_NUM_RDNONZ                  1211
#define KX_IINFO_NUM_RDINT                   1212
#define KX_IINFO_NUM_SUF_ROWS                1217
#define KX_IINFO_NUM_IIS_ROWS                1218
#define KX_IINFO_NUM_SUF_BNDS                1219
#define KX_IINFO_NUM_IIS_BNDS                1220
#define KX_IINFO_NUM_SUF_COLS                1221
#define KX_IINFO_NUM_IUS_COLS                1222
#define KX_DINFO_INST_VAL_MIN_COEF           1226
#define KX_IINFO_INST_VARNDX_MIN_COEF        1227
#define KX_IINFO_INST_CONNDX_MIN_COEF        1228
#define KX_DINFO_INST_VAL_MAX_COEF           1229
#define KX_IINFO_INST_VARNDX_MAX_COEF        1230
#define KX_IINFO_INST_CONNDX_MAX_COEF        1231
#define KX_IINFO_NUM_SPARS                   1249
#define KX_IINFO_METHOD                      1250
#define KX_DINFO_POBJ                        1251
#define KX_DINFO_DOBJ                        1252
#define KX_DINFO_PINFEAS                     1253
#define KX_DINFO_DINFEAS                     1254
#define KX_IINFO_PRIMAL_STATUS               1256
#define KX_IINFO_DUAL_STATUS                 1257
#define KX_IINFO_BASIC_STATUS                1258
#define KX_IINFO_BAR_ITER                    1259
#define KX_IINFO_SIM_ITER                    1260
#define KX_IINFO_NLP_ITER                    1261
#define KX_IINFO_ELAPSED_TIME                1262
#define KX_DINFO_MSW_POBJ                    1263
#define KX_IINFO_MSW_PASS                    1264
#define KX_IINFO_MSW_NSOL                    1265
#define KX_IINFO_IPM_STATUS                  1266
#define KX_DINFO_IPM_POBJ                    1267
#define KX_DINFO_IPM_DOBJ                    1268
#define KX_DINFO_IPM_PINFEAS                 1269
#define KX_DINFO_IPM_DINFEAS                 1270
#define KX_IINFO_NLP_CALL_FUN                1271
#define KX_IINFO_NLP_CALL_DEV                1272
#define KX_IINFO_NLP_CALL_HES                1273
#define KX_IINFO_MIP_STATUS                  1300
#define KX_DINFO_MIP_OBJ                     1301
#define KX_DINFO_MIP_BESTBOUND               1302
#define KX_IINFO_MIP_SIM_ITER                1303
#define KX_IINFO_MIP_BAR_ITER                1304
#define KX_IINFO_MIP_NLP_ITER                1305
#define KX_IINFO_MIP_BRANCHCOUNT             1306
#define KX_IINFO_MIP_NEWIPSOL                1307
#define KX_IINFO_MIP_LPCOUNT                 1308
#define KX_IINFO_MIP_ACTIVENODES             1309
#define KX_IINFO_MIP_LTYPE                   1310
#define KX_IINFO_MIP_AOPTTIMETOSTOP          1311
#define KX_IINFO_MIP_NUM_TOTAL_CUTS          1312
#define KX_IINFO_MIP_GUB_COVER_CUTS          1313
#define KX_IINFO_MIP_FLOW_COVER_CUTS         1314
#define KX_IINFO_MIP_LIFT_CUTS               1315
#define KX_IINFO_MIP_PLAN_LOC_CUTS           1316
#define KX_IINFO_MIP_DISAGG_CUTS             1317
#define KX_IINFO_MIP_KNAPSUR_COVER_CUTS      1318
#define KX_IINFO_MIP_LATTICE_CUTS            1319
#define KX_IINFO_MIP_GOMORY_CUTS             1320
#define KX_IINFO_MIP_COEF_REDC_CUTS          1321
#define KX_IINFO_MIP_GCD_CUTS                1322
#define KX_IINFO_MIP_OBJ_CUT                 1323
#define KX_IINFO_MIP_BASIS_CUTS              1324
#define KX_IINFO_MIP_CARDGUB_CUTS            1325
#define KX_IINFO_MIP_CLIQUE_CUTS             1326
#define KX_IINFO_MIP_CONTRA_CUTS             1327
#define KX_IINFO_MIP_GUB_CONS                1328
#define KX_IINFO_MIP_GLB_CONS                1329
#define KX_IINFO_MIP_PLANTLOC_CONS           1330
#define KX_IINFO_MIP_DISAGG_CONS             1331
#define KX_IINFO_MIP_SB_CONS                 1332
#define KX_IINFO_MIP_IKNAP_CONS              1333
#define KX_IINFO_MIP_KNAP_CONS               1334
#define KX_IINFO_MIP_NLP_CONS                1335
#define KX_IINFO_MIP_CONT_CONS               1336
#define KX_DINFO_MIP_TOT_TIME                1347
#define KX_DINFO_MIP_OPT_TIME                1348
#define KX_DINFO_MIP_HEU_TIME                1349
#define KX_IINFO_MIP_SOLSTATUS_LAST_BRANCH   1350
#define KX_DINFO_MIP_SOLOBJVAL_LAST_BRANCH   1351
#define KX_IINFO_MIP_HEU_LEVEL               1352
#define KX_DINFO_MIP_PFEAS                   1353
#define KX_DINFO_MIP_INTPFEAS                1354
#define KX_DINFO_GOP_OBJ                     1650
#define KX_IINFO_GOP_SIM_ITER                1651
#define KX_IINFO_GOP_BAR_ITER                1652
#define KX_IINFO_GOP_NLP_ITER                1653
#define KX_DINFO_GOP_BESTBOUND               1654
#define KX_IINFO_GOP_STATUS                  1655
#define KX_IINFO_GOP_LPCOUNT                 1656
#define KX_IINFO_GOP_NLPCOUNT                1657
#define KX_IINFO_GOP_MIPCOUNT                1658
#define KX_IINFO_GOP_NEWSOL                  1659
#define KX_IINFO_GOP_BOX                     1660
#define KX_IINFO_GOP_BBITER                  1661
#define KX_IINFO_GOP_SUBITER                 1662
#define KX_IINFO_GOP_MIPBRANCH               1663
#define KX_IINFO_GOP_ACTIVEBOXES             1664
#define KX_IINFO_GOP_TOT_TIME                1665
#define KX_IINFO_GOP_MAXDEPTH                1666
#define KX_DINFO_GOP_SIM_ITER                1669
#define KX_DINFO_GOP_BAR_ITER                1670
#define KX_DINFO_GOP_NLP_ITER                1671
#define KX_DINFO_GOP_LPCOUNT                 1672
#define KX_DINFO_GOP_NLPCOUNT                1673
#define KX_DINFO_GOP_MIPCOUNT                1674
#define KX_DINFO_GOP_BBITER                  1675
#define KX_DINFO_GOP_SUBITER                 1676
#define KX_DINFO_GOP_MIPBRANCH               1677
#define KX_DINFO_GOP_FIRST_TIME              1678
#define KX_DINFO_GOP_BEST_TIME               1679
#define KX_DINFO_SUB_OBJ                     1700
#define KX_DINFO_SUB_PINF                    1701
#define KX_DINFO_CUR_OBJ                     1702
#define KX_IINFO_CUR_ITER                    1703
#define KX_DINFO_CUR_BEST_BOUND              1704
#define KX_IINFO_CUR_STATUS                  1705
#define KX_IINFO_CUR_LP_COUNT                1706
#define KX_IINFO_CUR_BRANCH_COUNT            1707
#define KX_IINFO_CUR_ACTIVE_COUNT            1708
#define KX_IINFO_CUR_NLP_COUNT               1709
#define KX_IINFO_CUR_MIP_COUNT               1710
#define KX_IINFO_CUR_CUT_COUNT               1711
#define KX_DINFO_GEN_PERCENT                 1800
#define KX_IINFO_GEN_NONZ_TTL                1801
#define KX_IINFO_GEN_NONZ_NL                 1802
#define KX_IINFO_GEN_ROW_NL                  1803
#define KX_IINFO_GEN_VAR_NL                  1804
#define KX_IINFO_IIS_BAR_ITER                1850
#define KX_IINFO_IIS_SIM_ITER                1851
#define KX_IINFO_IIS_TOT_TIME                1856
#define KX_IINFO_IIS_ACT_NODE                1857
#define KX_IINFO_IIS_LPCOUNT                 1858
#define KX_IINFO_IIS_NLPCOUNT                1859
#define KX_IINFO_IIS_MIPCOUNT                1860
#define KX_IINFO_IUS_BAR_ITER                1861
#define KX_IINFO_IUS_SIM_ITER                1862
#define KX_IINFO_IUS_TOT_TIME                1867
#define KX_IINFO_IUS_ACT_NODE                1868
#define KX_IINFO_IUS_LPCOUNT                 1869
#define KX_IINFO_IUS_NLPCOUNT                1870
#define KX_IINFO_IUS_MIPCOUNT                1871
#define KX_IINFO_ERR_OPTIM                   1999
#define KX_DINFO_STOC_EVOBJ                  2201
#define KX_DINFO_STOC_EVPI                   2202
#define KX_DINFO_STOC_NUM_SCENARIOS          2221
#define KX_IINFO_STOC_NUM_STAGES             2222
#define KX_DINFO_STOC_NUM_COLS_DETEQI        2231
#define KX_DINFO_STOC_NUM_ROWS_DETEQI        2233
#define KX_SINFO_STOC_FILENAME               2004
/* Progress of presolve, for KXgetCallbackInfo at KX_LOC_PRESOLVE. */
#define KX_IINFO_PRE_PASS                    1900
#define KX_IINFO_PRE_PASS_CODE               1901
#define KX_IINFO_PRE_NUM_CONS                1902
#define KX_IINFO_PRE_NUM_VARS                1903
#define KX_IINFO_PRE_NUM_NONZ                1904
#define KX_IINFO_PRE_NUM_AUX                 1905

KXAPI int KXgetInfo(KXmodel pModel, int nQuery, void *pvResult);
KXAPI int KXgetSolutionInfo(KXmodel pModel, int *pnMethod, int *pnElapsed, int *pnSimIter,
                            int *pnBarIter, int *pnNlpIter, int *pnPrimStatus,
                            int *pnDualStatus, int *pnBasStatus, double *pdPobj,
                            double *pdDobj, double *pdPinf, double *pdDinf);
/* The twelve cut counts are the total and the objective, GUB cover, lifted, flow
   cover, Gomory, GCD, clique, disaggregation, plant-location, lattice and coefficient
   reduction cuts. */
KXAPI int KXgetCurrentMIPSolutionInfo(KXmodel pModel, int *pnMIPstatus, double *pdObjval,
                                      double *pdBestBound, double *pdSpxIter,
                                      double *pdBarIter, double *pdNlpIter, int *pnLPcnt,
                                      int *pnBranchCnt, int *pnActivecnt, int *pnCons,
                                      int *pnVars, int *pnAnnz, int *pnInt, int *pnCuts,
                                      int *pnCutsObj, int *pnCutsGub, int *pnCutsLift,
                                      int *pnCutsFlow, int *pnCutsGomory, int *pnCutsGcd,
                                      int *pnCutsClique, int *pnCutsDisagg, int *pnCutsPlanLoc,
                                      int *pnCutsLatice, int *pnCutsCoef);

/* Callbacks.  Each setter stores one function and its user data in the model; a null
   function unregisters.  A row number of -1 is the objective. */
typedef int (*KXcallbackFunc_t)(KXmodel pModel, int nLocation, void *pvUserData);
typedef int (*KXmipCallbackFunc_t)(KXmodel pModel, void *pvUserData, double dObjval,
                                   double *padPrimal);
typedef int (*KXgopCallbackFunc_t)(KXmodel pModel, void *pvUserData, double dObjval,
                                   double *padPrimal);
typedef int (*KXfuncalcFunc_t)(KXmodel pModel, void *pvUserData, int nRow, double *padX,
                               int nJDiff, double dXJBase, double *pdFuncVal,
                               void *pvReserved);
typedef int (*KXgradcalcFunc_t)(KXmodel pModel, void *pvUserData, int nRow, double *padX,
                                double *padL, double *padU, int nNewPnt, int nNPar,
                                int *paiPartial, double *padPartial);
typedef int (*KXhessdcFunc_t)(KXmodel pModel, void *pvUserData, int nRow, double *padX,
                              double *padDir, double *padL, double *padU, int nNewPnt,
                              int nNPar, int *paiPartial, double *padValues);
typedef int (*KXfuncEvalFunc_t)(KXmodel pModel, void *pvUserData, int nBase, int nRow,
                                int nMode, double *padX, int nNewPnt, int *paiJcols,
                                int nJcols, double *pdFuncVal, double *padJacobian,
                                int *pnErrors);
typedef int (*KXusercalcFunc_t)(KXmodel pModel, int nArgs, double *padArgs,
                                void *pvUserData, double *pdResult);
/* While a progress, log or incumbent callback of a model runs, the calls that change,
   load or read data into that model, release its memory or solve it answer 2015
   (KXERR_INTERNAL_ERROR) and do nothing, and so does KXdeleteEnv of its environment;
   queries and calls on other models are served. */
KXAPI int KXsetCallback(KXmodel pModel, KXcallbackFunc_t pfCallback, void *pvUserData);
KXAPI int KXsetMIPCallback(KXmodel pModel, KXmipCallbackFunc_t pfMIPCallback,
                           void *pvUserData);
KXAPI int KXsetGOPCallback(KXmodel pModel, KXgopCallbackFunc_t pfGOPCallback,
                           void *pvUserData);
KXAPI int KXsetFuncalc(KXmodel pModel, KXfuncalcFunc_t pfFuncalc, void *pvUserData);
/* The two gradient setters share one user-data pointer and one row list: nRows rows
   (-1 the objective) whose partials the callback computes; a null list (or a negative
   count for KXsetGradcalc, zero for KXsetGradcalcFullPartial) means every row. */
KXAPI int KXsetGradcalc(KXmodel pModel, KXgradcalcFunc_t pfGradcalc, void *pvUserData,
                        int nRows, int *paiRows);
KXAPI int KXsetGradcalcFullPartial(KXmodel pModel, KXgradcalcFunc_t pfGradcalc,
                                   void *pvUserData, int nRows, int *paiRows);
KXAPI int KXsetHessdccalc(KXmodel pModel, KXhessdcFunc_t pfHessdc, void *pvUserData);
KXAPI int KXsetFDECallback(KXmodel pModel, KXfuncEvalFunc_t pfFuncEval, void *pvUserData);
KXAPI int KXsetUsercalc(KXmodel pModel, KXusercalcFunc_t pfUsercalc, void *pvUserData);
/* Progress from inside a callback: the items of KXgetInfo corrected for the work that
   runs at the callback's location, and the current-progress items KX_*_CUR_* and
   KX_*_SUB_* of whichever solver runs. */
KXAPI int KXgetCallbackInfo(KXmodel pModel, int nLocation, int nQuery, void *pvResult);
KXAPI int KXgetMIPCallbackInfo(KXmodel pModel, int nQuery, void *pvResult);
KXAPI int KXgetQuickbackInfo(KXmodel pModel, int nLocation, int nQuery, void *pvResult);
KXAPI int KXgetProgressInfo(KXmodel pModel, int nLocation, int nQuery, void *pvResult);

/* External LP solver: a table of operations that the library calls instead of its own
   simplex code for models that set KX_IPARAM_SPLEX_USE_EXTERNAL.  pvData is the
   per-model data that pfCreateTask made; every operation returns 0 or an error code.
   Only the operations marked (optional) may be null. */
struct ExtSolverRecord;
typedef void (*KXextReleaseSolverFunc_t)(void **ppvSolverData);
typedef void *(*KXextCreateTaskFunc_t)(KXmodel pModel, void *pvSolverData, int *pnError);
typedef void (*KXextReleaseTaskFunc_t)(void **ppvData, struct ExtSolverRecord *pRecord);
typedef int (*KXextLoadDataFunc_t)(KXmodel pModel, void *pvData, int nCons, int nVars,
                                   int nObjSense, double dObjConst, const double *padC,
                                   const double *padB, const char *pszConTypes, int nAnnz,
                                   const int *paiAcols, const int *panAcols,
                                   const double *padAcoef, const int *paiArows,
                                   const double *padL, const double *padU);
typedef int (*KXextSetBoundsFunc_t)(KXmodel pModel, void *pvData, int nVars,
                                    const int *paiVars, const double *padVals);
typedef int (*KXextSetRhsFunc_t)(KXmodel pModel, void *pvData, int nCons,
                                 const int *paiCons, const double *padVals);
typedef int (*KXextSetColumnCoefsFunc_t)(KXmodel pModel, void *pvData, int iVar, int nCons,
                                         const int *paiCons, const double *padVals);
typedef int (*KXextDeleteColumnCoefsFunc_t)(KXmodel pModel, void *pvData, int iVar,
                                            int nCons, const int *paiCons);
typedef int (*KXextSetCostsFunc_t)(KXmodel pModel, void *pvData, int nVars,
                                   const int *paiVars, const double *padVals);
typedef int (*KXextSetObjConstFunc_t)(KXmodel pModel, void *pvData, double dObjConst);
typedef int (*KXextSetRowTypesFunc_t)(KXmodel pModel, void *pvData, int nCons,
                                      const int *paiCons, const char *pachConTypes);
typedef int (*KXextAddRowsFunc_t)(KXmodel pModel, void *pvData, int nCons,
                                  const char *pszConTypes, const int *paiArows,
                                  const double *padAcoef, const int *paiAcols,
                                  const double *padB);
typedef int (*KXextAddColumnsFunc_t)(KXmodel pModel, void *pvData, int nVars,
                                     const int *paiAcols, const int *panAcols,
                                     const double *padAcoef, const int *paiArows,
                                     const double *padC, const double *padL,
                                     const double *padU);
typedef int (*KXextDeleteFunc_t)(KXmodel pModel, void *pvData, int n, const int *paiIndex);
typedef int (*KXextLoadBasisFunc_t)(KXmodel pModel, void *pvData, const int *panCstatus,
                                    const int *panRstatus);
typedef int (*KXextSetIntParamFunc_t)(KXmodel pModel, void *pvData, int nParameter,
                                      int nValue);
typedef int (*KXextSetDouParamFunc_t)(KXmodel pModel, void *pvData, int nParameter,
                                      double dValue);
typedef int (*KXextOptimizeFunc_t)(KXmodel pModel, void *pvData, int nMethod, int *pnFlag);
typedef int (*KXextSparseSolveFunc_t)(KXmodel pModel, void *pvData, int *pnInLen,
                                      const int *paiInIndex, const double *padInValue,
                                      int *pnOutLen, int *paiOutIndex, double *padOutValue);
typedef int (*KXextDenseSolveFunc_t)(KXmodel pModel, void *pvData, const double *padIn,
                                     double *padOut);
typedef int (*KXextSetExitFuncFunc_t)(KXenv pEnv, void *pvSolverData,
                                      void (*pfExit)(void *pvUserData, const char *pszFile,
                                                     int nLine, const char *pszMessage),
                                      void *pvExitData);
typedef int (*KXextProgressFunc_t)(KXmodel pModel, int nLocation, void *pvData,
                                   void *pvSolverTask);
typedef int (*KXextSetCallbackFunc_t)(KXmodel pModel, void *pvData,
                                      KXextProgressFunc_t pfProgress, void *pvProgressData);
typedef void (*KXextStreamFunc_t)(void *pvHandle, const char *pszText);
typedef int (*KXextSetLogFuncFunc_t)(KXmodel pModel, void *pvData, KXextStreamFunc_t pfStream,
                                     void *pvHandle);
typedef int (*KXextGetSolutionFunc_t)(KXmodel pModel, void *pvData, int nWhich,
                                      int *pnModelStatus, int *pnPrimalStatus,
                                      int *pnDualStatus, int *pnBasisStatus, int *panCstatus,
                                      int *panRstatus, double *padX, double *padS,
                                      double *padY, double *padDj, double *pdPobj,
                                      double *pdDobj, double *pdPinf, double *pdDinf);
typedef int (*KXextGetInfoFunc_t)(KXmodel pModel, void *pvData, int nQuery, void *pvResult);
/* Installs the operations as the environment's external solver, replacing (and
   releasing) one installed before; every model's per-model data of the old solver is
   released and its KX_IPARAM_SPLEX_USE_EXTERNAL set to 0.  Optional operations:
   pfReleaseSolver and the edit, BTRAN/FTRAN, spare and exit-function operations. */
KXAPI int KXinstalExternalSolver(
    KXenv pEnv, void *pvSolverData, KXextReleaseSolverFunc_t pfReleaseSolver,
    KXextCreateTaskFunc_t pfCreateTask, KXextReleaseTaskFunc_t pfReleaseTask,
    KXextLoadDataFunc_t pfLoadData, KXextSetBoundsFunc_t pfSetLowerBounds,
    KXextSetBoundsFunc_t pfSetUpperBounds, KXextSetRhsFunc_t pfSetRhs,
    KXextSetColumnCoefsFunc_t pfSetColumnCoefs,
    KXextDeleteColumnCoefsFunc_t pfDeleteColumnCoefs, KXextSetCostsFunc_t pfSetCosts,
    KXextSetObjConstFunc_t pfSetObjConst, KXextSetRowTypesFunc_t pfSetRowTypes,
    KXextAddRowsFunc_t pfAddRows, KXextAddColumnsFunc_t pfAddColumns,
    KXextDeleteFunc_t pfDeleteRows, KXextDeleteFunc_t pfDeleteColumns,
    KXextLoadBasisFunc_t pfLoadBasis, KXextSetIntParamFunc_t pfSetIntParam,
    KXextSetDouParamFunc_t pfSetDouParam, KXextOptimizeFunc_t pfOptimize,
    KXextGetInfoFunc_t pfGetInfo, KXextGetSolutionFunc_t pfGetSolution,
    KXextSparseSolveFunc_t pfBtranSparse, KXextDenseSolveFunc_t pfBtranDense,
    KXextSparseSolveFunc_t pfFtranSparse, KXextDenseSolveFunc_t pfFtranDense, void *pvSpare5,
    void *pvSpare6, KXextSetExitFuncFunc_t pfSetExitFunc, KXextSetCallbackFunc_t pfSetCallback,
    KXextSetLogFuncFunc_t pfSetLogFunc);
KXAPI int KXdeleteExternalSolver(KXenv pEnv);

/* Formatted information: a header line of column labels and a line of values laid out
   by a report template, either built in (index 0 to 15; 10 lists the model
   parameters) or read from a template file of lines "label format item-name".  Each
   line is at most KX_FORMATTED_INFO_BUFLEN - 1 characters, so buffers of
   KX_FORMATTED_INFO_BUFLEN bytes always suffice; a template file whose lines could be
   longer, or whose formats hold anything but one conversion fitting its item, is
   refused with KXERR_ERROR_IN_INPUT. */
#define KX_FORMATTED_INFO_BUFLEN 8192
KXAPI int KXgetFormattedInfo(KXmodel pModel, const char *pszFname, char *pachHeader,
                             char *pachValues, int nIndex);
/* The description of a parameter ("NULL" when it has none); the longest description
   has 79 characters, so 80 bytes suffice.  The handle (an environment or a model) is
   only tested for null. */
KXAPI int KXgetParamDescription(void *pHandle, int nParameter, char *pachDescription);
/* @end info */

/* ==== Model files: MPS, bases, priorities, start points ================= */
/* @section files */
/* MPS files.  Format values of the readers: 0 free form, 1 fixed form, 2 free form and
   3 fixed form with integer-marked columns binary by default; any other value reads
   the fixed form.  The writers write the free form for 0 and 2 and the fixed form
   otherwise; with 2 and 3 an integer column whose upper bound is infinite gets a PL
   bound line, so that the file reads back the same under that convention, and a
   special ordered set of type 3, which that convention cannot mark, gives
   KXERR_FEATURE_NOT_YET_SUPPORTED and creates no file.  A read needs a model without
   rows and columns; a failed read leaves the model as it was, and a fault of the file
   (2003) records the line number and text that KXgetFileError returns (buffer of 256
   bytes).  KXreadMPSFileFR takes the nObjOrdinal-th free row (from 0) as the objective
   and, with nKeepFreeRows set, keeps the other free rows as rows of type 'N' instead of
   dropping them. */
KXAPI int KXreadMPSFile(KXmodel pModel, const char *pszFname, int nFormat);
KXAPI int KXreadMPSFileFR(KXmodel pModel, const char *pszFname, int nFormat, int nObjOrdinal,
                          int nKeepFreeRows);
/* Formats 0 and 2 write the free form, others the fixed form.  Cone sections are read
   in the free form only: a fixed-form file with cones uses names that read back the
   same in the free form, and is read back with format 0 (or 2 for format 3).  A model
   holding a NaN number gives KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE and creates no file. */
KXAPI int KXwriteMPSFile(KXmodel pModel, const char *pszFname, int nFormat);
/* The explicit dual of a linear model, in the fixed form when nFixed is set; its costs
   are negated for nObjSense KX_MIN. */
KXAPI int KXwriteDualMPSFile(KXmodel pModel, const char *pszFname, int nFixed, int nObjSense);
/* Part of the interface only: writes nothing and returns KXERR_ERROR_IN_INPUT. */
KXAPI int KXwriteReducedMPSFile(KXmodel pModel, const char *pszFname, int nFormat);
KXAPI int KXgetFileError(KXmodel pModel, int *pnLinenum, char *pachLinetxt);
/* MPI files: a model given as instruction lists.  The reader needs a model without
   rows and columns; a fault of the file (2008) records the line number and text for
   KXgetFileError.  The writer needs a model that holds its instruction lists. */
KXAPI int KXreadMPIFile(KXmodel pModel, const char *pszFname);
KXAPI int KXwriteMPIFile(KXmodel pModel, const char *pszFname);

/* Bases (KX_BASTYPE_* per column and per row).  Basis files: format 1 binary (one
   32-bit little-endian status per column, then per row), 2 the basis matrix as a
   fixed-form MPS file, 3 text; a negative format first takes the basis of a kept
   simplex context.  Only the binary file can be read back. */
KXAPI int KXloadBasis(KXmodel pModel, const int *panCstatus, const int *panRstatus);
KXAPI int KXreadBasis(KXmodel pModel, const char *pszFname, int nFormat);
KXAPI int KXwriteBasis(KXmodel pModel, const char *pszFname, int nFormat);
/* Branching priorities (null releases them) and priority files of "name priority"
   lines. */
KXAPI int KXloadVarPriorities(KXmodel pModel, const int *panCprior);
KXAPI int KXreadVarPriorities(KXmodel pModel, const char *pszFname);
/* Start points (null releases them).  A start-point file holds lines of a name, a
   value, an unused token and optionally a KX_BASTYPE_* token, columns first, then
   rows; the tokens, when given, are loaded as a basis. */
KXAPI int KXloadVarStartPoint(KXmodel pModel, const double *padPrimal);
KXAPI int KXgetVarStartPoint(KXmodel pModel, double *padPrimal);
KXAPI int KXreadVarStartPoint(KXmodel pModel, const char *pszFname);
KXAPI int KXloadMIPVarStartPoint(KXmodel pModel, const double *padPrimal);
/* @end files */

/* ==== Text model files, BRAXE model text, solution files ================= */
/* @section textfiles */
/* KAVOR-format (".kmf") and LP-format texts, read from a file or from nStreamLen bytes
   in memory into a model without rows and columns.  A failed read leaves the model as
   it was and records "Error at line %d." with the line number for KXgetFileError:
   2025 for a token out of place, 2003 for a line of more than 1024 characters, a text
   that is too short or two rows of the same name, 2002 for a KAVOR file that cannot
   be opened; an LP file that cannot be opened reads as an empty text (2003).  Unnamed
   rows are named R%07d by their 0-based index. */
KXAPI int KXreadKAVORFile(KXmodel pModel, const char *pszFname);
KXAPI int KXreadKAVORStream(KXmodel pModel, const char *pszStream, int nStreamLen);
KXAPI int KXreadLPFile(KXmodel pModel, const char *pszFname);
KXAPI int KXreadLPStream(KXmodel pModel, const char *pszStream, int nStreamLen);
/* The linear and integer part of a model as a KAVOR-format file; the dual writer
   writes the explicit dual, its costs negated for nObjSense KX_MIN.  A stream that
   cannot be written completely gives 2002; a NaN number in the part written gives
   KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE and creates no file. */
KXAPI int KXwriteKAVORFile(KXmodel pModel, const char *pszFname);
KXAPI int KXwriteDualKAVORFile(KXmodel pModel, const char *pszFname, int nObjSense);
/* The linear and quadratic part of a model as BRAXE model text. */
KXAPI int KXwriteBRAXEFile(KXmodel pModel, const char *pszFname);
/* Solutions.  KXwriteSolution writes the solution report (KX_IPARAM_SOL_REPORT_STYLE 0
   or 2; 2 adds the sensitivity ranges) or the short solution file (style 1) of the
   integer solution when the model holds one, else of the LP/NLP solution.
   KXwriteSolutionOfType: 0 report of the LP/NLP solution, 1 of the integer solution,
   2 of the barrier solution, 3 short file of the LP/NLP solution, 4 of the integer
   solution; other types write nothing. */
KXAPI int KXwriteSolution(KXmodel pModel, const char *pszFname);
KXAPI int KXwriteSolutionOfType(KXmodel pModel, const char *pszFname, int nType);
/* @end textfiles */

/* ==== Model data: types, names, quadratic, cone, set, nonlinear data ===== */
/* @section modelload */
/* Column types 'C', 'I', 'B', one per column (null: all continuous); a binary column's
   bounds are tightened to [0, 1].  A rejected load leaves the model as it was. */
KXAPI int KXloadVarType(KXmodel pModel, const char *pachVarTypes);
/* Title and vector names, and the names of the rows, columns and cones; every
   argument may be null (that kind is then kept), and a null entry of a name array is
   an empty name. */
KXAPI int KXloadNameData(KXmodel pModel, const char *pszTitle, const char *pszObjName,
                         const char *pszRhsName, const char *pszRngName, const char *pszBndName,
                         char **paszConNames, char **paszVarNames, char **paszConeNames);
/* Quadratic terms (row, column i, column j, value); row -1 is the objective.  A term
   (i, j, q) with i != j stands for the symmetric pair: terms of one row naming the
   same column pair in either order are stored as one term holding the mean of their
   values, with the smaller column first.  The value of a row's terms is 1/2 x'Qx. */
KXAPI int KXloadQCData(KXmodel pModel, int nQCnnz, const int *paiQCrows, const int *paiQCcols1,
                       const int *paiQCcols2, const double *padQCcoef);
/* Cones of type 'Q' (at least one member) and 'R' (at least two); nCone+1 starts into
   the member columns.  A column belongs to at most one cone. */
KXAPI int KXloadConeData(KXmodel pModel, int nCone, const char *pszConeTypes,
                         const int *paiConebegcone, const int *paiConecols);
/* Sets, types given as the bytes 1, 2, 3 (special ordered sets of that type) or 4
   (cardinality set, whose cardinality paiCARDnum gives; may be null without such a
   set); nSETS+1 starts into the member columns.  Sets load once. */
KXAPI int KXloadSETSData(KXmodel pModel, int nSETS, const char *pszSETStype,
                         const int *paiCARDnum, const int *paiSETSbegcol,
                         const int *paiSETSvarndx);
/* Semicontinuous columns: each is 0 or lies in [padL[k], padU[k]]; the column's upper
   bound becomes padU[k] and its lower bound 0.  Loads once. */
KXAPI int KXloadSemiContData(KXmodel pModel, int nSCVars, const int *paiVars, const double *padL,
                             const double *padU);
/* Nonlinear pattern of a model whose functions callbacks evaluate: per column its
   nonlinear rows (nVars starts and lengths into paiNLProws, optional coefficients),
   and the columns nonlinear in the objective (optional objective coefficients).
   Every nonlinear position becomes a matrix entry (value 0 when it was none). */
KXAPI int KXloadNLPData(KXmodel pModel, const int *paiNLPcols, const int *panNLPcols,
                        const double *padNLPcoef, const int *paiNLProws, int nNLPobj,
                        const int *paiNLPobj, const double *padNLPobjCoef);
/* Additions to a loaded model: quadratic terms for rows that have none yet (2062 for
   a row that has), cones, and sets.  A refused call leaves the model as it was. */
KXAPI int KXaddQCterms(KXmodel pModel, int nQCnnz, const int *paiQCrows, const int *paiQCcols1,
                       const int *paiQCcols2, const double *padQCcoef);
KXAPI int KXaddCones(KXmodel pModel, int nCone, const char *pszConeTypes, char **paszConeNames,
                     const int *paiConebegcol, const int *paiConecols);
KXAPI int KXaddSETS(KXmodel pModel, int nSETS, const char *pszSETStype, const int *paiCARDnum,
                    const int *paiSETSbegcol, const int *paiSETSvarndx);
/* The row ranges read from a model file (nCons values). */
KXAPI int KXgetRangeData(KXmodel pModel, double *padR);

/* Solutions computed elsewhere.  Statuses are KX_STATUS_* values; 13 stores "no
   solution".  Without slacks the primal loader computes them at the point, without an
   objective value it evaluates the objective, without an infeasibility it sums the row
   violations beyond KX_DPARAM_NLP_FEASTOL. */
KXAPI int KXloadModelStatus(KXmodel pModel, int *pnStatus, int *pnErrorCode);
KXAPI int KXloadPrimalSolution(KXmodel pModel, int *pnPrimalStatus, double *pdObjval,
                               const double *padPrimal, const double *padSlack,
                               double *pdPinfeas);
KXAPI int KXloadDualSolution(KXmodel pModel, int *pnDualStatus, double *pdDobjval,
                             const double *padDual, const double *padRedcosts,
                             double *pdDinfeas);
/* Each address may be null; pnUnused is not read.  The method is a KX_METHOD_* code. */
KXAPI int KXloadSolutionInfo(KXmodel pModel, int *pnMethod, int *pnUnused, int *pnSimIter,
                             int *pnBarIter, int *pnNlpIter, int *pnPrimalStatus,
                             int *pnDualStatus, int *pnBasisStatus, double *pdPobj,
                             double *pdDobj, double *pdPinfeas, double *pdDinfeas);
/* Block structures: the block of every row and column (0 .. nBlock-1, block 0 holding
   the linking rows and columns) and a linking type 0 to 6; or, for models in temporal
   order, the first row and first column of each block (nBlock+1 entries each). */
KXAPI int KXloadBlockStructure(KXmodel pModel, int nBlock, const int *panRblock,
                               const int *panCblock, int nType);
KXAPI int KXloadTemporalBlockStructure(KXmodel pModel, int nBlock, const int *paiRowBegin,
                                       const int *paiColBegin, int nType);

/* Convexity of the quadratic terms of listed rows (-1 the objective): 0 no terms,
   1 neither convex nor concave, 2 convex (positive definite), 3 concave (negative
   definite), 4 convex with zero pivots (positive semidefinite), 5 concave with zero
   pivots (negative semidefinite). */
KXAPI int KXcheckQterms(KXmodel pModel, int nCons, const int *paiCons, int *paiType);
/* @end modelload */

/* ==== Solving continuous models ========================================= */
/* @section optimize */
/* Methods of KXoptimize. */
#define KX_METHOD_AUTO 0
#define KX_METHOD_PRIMAL_SIMPLEX 1
#define KX_METHOD_DUAL_SIMPLEX 2
#define KX_METHOD_BARRIER 3
#define KX_METHOD_NLP 4

/* Solves a loaded continuous model (linear, quadratic, conic or nonlinear) by the
   given method.  pnStatus may be null; otherwise it receives the model status
   (KX_STATUS_*) at the end, KX_STATUS_UNKNOWN when the solve ended without one.  The
   solution is read with the solution getters and KXgetInfo. */
KXAPI int KXoptimize(KXmodel pModel, int nMethod, int *pnStatus);
/* Interior point: whether a loaded model is convex before it is solved.  0 for a
   convex model and for linear and conic models (which need no check), 2018 when the
   quadratic terms are not convex, 2029 for a model with nonlinear parts, 2031 for a
   model without data; the code is also the model's last error. */
KXAPI int KXcheckConvexity(KXmodel pModel);
/* @end optimize */

/* ==== Solving mixed-integer models ======================================= */
/* @section mip */
/* Solves a loaded model with integer columns (a model without any is solved as its
   continuous relaxation) by branch and bound on the model itself; every temporary
   change of the model is undone before the call returns.  pnStatus may be null;
   otherwise it receives KX_STATUS_UNKNOWN at once and the MIP status at the end.  The
   result is read with KXgetMIPSolution and the KX_*INFO_MIP_* items.  Sets and
   semicontinuous columns are solved as binary columns and rows that the solve appends
   to the model and removes again before it returns. */
KXAPI int KXsolveMIP(KXmodel pModel, int *pnStatus);
/* Solves the model to global optimality: linear and exactly linearisable models go to
   the LP or MIP solver, every other model to the box branch and bound.  The result is in
   the model's global record (KX_IINFO_GOP_*, KX_DINFO_GOP_*) and in the LP/NLP or MIP
   solution that agrees with it; pnStatus (may be null) receives KX_STATUS_UNKNOWN at
   once and KX_IINFO_GOP_STATUS when the solve has a result.  Returns the solve's own
   code, limit codes (2016, 2017, 2023, 2039) included. */
KXAPI int KXsolveGOP(KXmodel pModel, int *pnStatus);
/* Solves a model whose nonlinear part is quadratic by the cheapest proving method: a
   convex quadratic or second-order-cone model (found by classifying its quadratic
   terms) by the barrier method, a convex one that fails there by the nonlinear solver,
   each under the MIP solver when the model has integer columns, sets or
   semicontinuous columns; any other model by the nonlinear solver (KXoptimize method
   4, or KXsolveMIP).  The solution lands in the model's LP/NLP or MIP record;
   information item 2006 reads 20 (convex QP), 22 (convex MIQP), 12 (cone program) or
   17 (mixed-integer cone program).  pnStatus (may be null) receives KX_STATUS_UNKNOWN
   at once and the model status of the solve that produced the solution.  2019 when
   neither convex solve gives a solution. */
KXAPI int KXoptimizeQP(KXmodel pModel, int *pnStatus);
/* Writes the model as an MPS file (KXwriteMPSFile's formats) with its sets and
   semicontinuous columns expressed as binary columns and rows; the model is left as
   it was. */
KXAPI int KXwriteWithSetsAndSC(KXmodel pModel, const char *pszFname, int nFormat);
/* The pre-relaxation heuristic on a MIP model: sets and semicontinuous columns as
   binaries, MIP presolve at level iPreLevel (0: none), the local-search heuristic at
   level iHeuLevel (-1 means 1; outside 1 to 3 KXERR_PARAMETER_OUT_OF_RANGE) and its
   solution, or the one presolve finds, stored in the model's MIP solution.  iPrintLevel
   -1 takes KX_IPARAM_MIP_PRINTLEVEL; pnStatus (may be null) receives the heuristic's
   status.  The model keeps its rows and columns. */
KXAPI int KXPreRelaxMIP(KXmodel pModel, int iHeuLevel, int iPreLevel, int iPrintLevel, int *pnStatus);
/* Column bounds implied by the model's rows (one double per column in each output;
   either may be null).  The model's own bounds are not changed. */
KXAPI int KXgetBestBounds(KXmodel pModel, double *padBestLB, double *padBestUB);

/* Results at the MIP solution (status 1, 5 or 8; KXERR_INFORMATION_NOT_AVAILABLE
   otherwise).  KXgetDualMIPsolution fixes the integer columns (and the structure of
   sets and semicontinuous columns) at the MIP solution, re-solves the continuous rest
   and reports its primal values (nVars), duals (nCons), reduced costs (nVars) and
   basis statuses (nVars and nCons, written only when both arrays are given); every
   output may be null; the model's bounds, parameters and solutions are left as they
   were.  KXgetMIPSlacks: right-hand side minus row value of every row at the MIP
   solution. */
KXAPI int KXgetDualMIPsolution(KXmodel pModel, double *padPrimal, double *padDual,
                               double *padRedcosts, int *panCstatus, int *panRstatus);
KXAPI int KXgetMIPSlacks(KXmodel pModel, double *padSlacks);
/* Rounds the integer columns of padPrimal (or, when it is null, of the MIP solution)
   to the nearest integers inside their bounds; with iUseOpt nonzero the integer
   columns are then fixed there and the continuous columns re-solved.  The resulting
   point replaces padPrimal; *pdObjRound and *pdPfeasRound (optional) receive its
   objective and largest row violation; *pnStatus (optional) 5 after rounding alone,
   the re-solve's model status after a re-solve (12 when nothing was left to solve).
   padPrimalRound is not used. */
KXAPI int KXgetRoundMIPsolution(KXmodel pModel, double *padPrimal, double *padPrimalRound,
                                double *pdObjRound, double *pdPfeasRound, int *pnStatus,
                                int iUseOpt);
/* Groups of columns with the same sparsity pattern (with nCheckVals nonzero only
   columns whose values are proportional); empty columns are never reported.
   *pnSets: number of groups; paiSetsBeg (groups + 1 ints): starts of the groups in
   paiCols (one int per column). */
KXAPI int KXgetDuplicateColumns(KXmodel pModel, int nCheckVals, int *pnSets, int *paiSetsBeg,
                                int *paiCols);
/* Further MIP solutions after a solve (MIP status 1 or 5): a row that excludes the
   values of the current solution on the binary columns is added and the MIP solved
   again, up to nMaxSols times (none for nMaxSols <= 0).  Solution k (from 1) is written
   to "<base>_k.sol" (base: pszFname up to the first '.' after its last '/' or '\\'; a
   name too long for the library's 255-byte buffers is refused with KXERR_ERROR_IN_INPUT)
   and handed to pfMIPCallback; both may be null; a nonzero callback result stops with
   KXERR_USER_INTERRUPT.  The rows are removed again and the first solution restored
   (with its bound) unless a feasible first one was improved on the way: the best
   point found then stays, with status KX_STATUS_FEASIBLE.  KXsolveNextBestMIPsols is
   the same call.  KXgetNextBestMIPSol adds one such row (it stays in the model) and
   solves once; *pnIntModStatus (optional) receives the MIP status. */
KXAPI int KXgetKBestMIPSols(KXmodel pModel, const char *pszFname, KXmipCallbackFunc_t pfMIPCallback,
                            void *pvCbData, int nMaxSols);
KXAPI int KXsolveNextBestMIPsols(KXmodel pModel, const char *pszFname,
                                 KXmipCallbackFunc_t pfMIPCallback, void *pvCbData, int nMaxSols);
KXAPI int KXgetNextBestMIPSol(KXmodel pModel, int *pnIntModStatus);
/* KXsolveMIP followed, when it returns 0, by KXwriteSolution to pszFname. */
KXAPI int KXbnbSolve(KXmodel pModel, const char *pszFname);
/* @end mip */

/* ==== Evaluating a model at a point ===================================== */
/* @section pointeval */
/* KXcalcObjFunc: the objective value at padPrimal (its nonlinear part through the
   model's evaluation callbacks); KXERR_NUMERICAL_INSTABILITY when that evaluation
   failed, the value it left in *pdObjval.  KXcalcConFunc: with iRow -1 the residuals
   b - (row value) of every row into padSlacks (nCons values; 2019 when a row could not
   be evaluated); with iRow >= 0 the value of that row from the function callback of
   KXsetFuncalc into padSlacks[0] (2009 without one; the callback's code otherwise).
   KXcalcConGrad: the partials of row iRow for the nVars listed columns through the
   gradient callback (2009 without one, 2049 for a column out of range, 2052 for a row
   out of range or a count below 1).  KXcalcObjGrad always returns 2052. */
KXAPI int KXcalcObjFunc(KXmodel pModel, const double *padPrimal, double *pdObjval);
KXAPI int KXcalcConFunc(KXmodel pModel, int iRow, const double *padPrimal, double *padSlacks);
KXAPI int KXcalcObjGrad(KXmodel pModel, const double *padPrimal, int nVars, const int *paiVars,
                        double *padVals);
KXAPI int KXcalcConGrad(KXmodel pModel, int iRow, const double *padPrimal, int nVars,
                        const int *paiVars, double *padVals);

/* Least squares: a minimisation whose objective is a sum of square columns s (cost
   1.0), each s fixed by a row r^2 - s = 0 and each residual column r by one equality
   row of the parameters, is solved by Levenberg-Marquardt over the parameters.  The
   solution lands in the model's solution record; *pnStatus (may be null) receives
   KX_STATUS_LOCAL_OPTIMAL, KX_STATUS_FEASIBLE (iteration limit, stop) or
   KX_STATUS_UNKNOWN.  KXERR_NOT_LSQ for a model of another shape. */
KXAPI int KXsolveLSQ(KXmodel pModel, int *pnStatus);
/* @end pointeval */

/* ==== Basis operations, explicit dual, sensitivity ranges =============== */
/* @section basisops */
/* Work with the basis that a simplex solve leaves in the model.  Variables are
   numbered 0 .. nVars-1 for the columns, then nVars+i for the logical of row i; the
   basis matrix B holds the model's column j for a basic column and, for a basic
   logical of row i, the unit column e_i (-e_i for a row of type 'G').  Basic
   statuses in the solution record are basis positions 0 .. nCons-1.
   KXdoPivotij exchanges the basic variable nLeave (which becomes nonbasic with the
   status nLeaveStatus, KX_BASTYPE_ATLO .. KX_BASTYPE_SBAS) for the nonbasic nEnter.
   KXdoPivotIn brings the logicals of the listed rows into the basis, each replacing
   the column basic at the position of that row's number; KXdoPivotOut moves the
   listed columns out, each replaced by a nonbasic logical.  Pivots change the basis
   only; the next solve starts from it.  KXdoPivotIn stops at the first error;
   KXdoPivotOut handles every listed column and returns the first error met.
   KXdoBTRAN solves y'B = c for a sparse c given by basis position, KXdoFTRAN solves
   B x = a for a sparse a given by row; the output is by row (BTRAN) or by basis
   position (FTRAN), and the output arrays hold nCons entries.  An input count outside
   0 .. nCons or an index outside 0 .. nCons-1 gives KXERR_INDEX_OUT_OF_RANGE. */
KXAPI int KXdoPivotij(KXmodel pModel, int nEnter, int nLeave, int nLeaveStatus);
KXAPI int KXdoPivotIn(KXmodel pModel, const int *paiRows, int nCount);
KXAPI int KXdoPivotOut(KXmodel pModel, const int *paiCols, int nCount);
KXAPI int KXdoBTRAN(KXmodel pModel, int *pnInCount, int *paiInIndex, double *padInValue,
                    int *pnOutCount, int *paiOutIndex, double *padOutValue);
KXAPI int KXdoFTRAN(KXmodel pModel, int *pnInCount, int *paiInIndex, double *padInValue,
                    int *pnOutCount, int *paiOutIndex, double *padOutValue);

/* The explicit dual of a loaded linear model, built into pDualModel (created in the
   same environment, not loaded yet): one column per primal row, one column per
   finite nonzero bound ("YL_" and "YU_" columns), one row per primal column, and the
   opposite objective sense.  With KX_IPARAM_PROB_TO_SOLVE 2, KXoptimize solves a
   linear model through this dual and finishes from the primal basis it yields. */
KXAPI int KXgetDualModel(KXmodel pModel, KXmodel pDualModel);

/* Sensitivity ranges of a basic optimal solution of a linear model: how far each
   row's right-hand side, each column's cost and each column's active bound may move
   down (padDec) and up (padInc) while the basis stays feasible (right-hand sides and
   bounds) or optimal (costs).  Values are non-negative; 1e30 means no limit.  Arrays
   hold nCons (constraint ranges) or nVars entries.  Quadratic and conic models give
   KXERR_INFORMATION_NOT_AVAILABLE. */
KXAPI int KXgetConstraintRanges(KXmodel pModel, double *padDec, double *padInc);
KXAPI int KXgetObjectiveRanges(KXmodel pModel, double *padDec, double *padInc);
KXAPI int KXgetBoundRanges(KXmodel pModel, double *padDec, double *padInc);
/* Ranges of a nonlinear (quadratic, conic) solution: the model is linearised around its
   solution (nonbasic columns fixed, active rows made equalities), solved as an LP, its
   ranges taken, and the model put back.  Each pair of arrays may be null; *pnStatus
   (may be null) receives the status of the linearised solve.  Leaves
   KX_IPARAM_NLP_SOLVE_AS_LP 0 and KX_IPARAM_SOLVER_IUSOL 1. */
KXAPI int KXgetNLPRanges(KXmodel pModel, int *pnStatus, double *padConDec, double *padConInc,
                         double *padObjDec, double *padObjInc, double *padBndDec,
                         double *padBndInc);
/* @end basisops */

/* ==== Runtime services (callbacks, location codes) ======================= */
/* @section runtime */
/* Callback location codes: the solver stage that polls the dispatcher. */
#define KX_LOC_PRIMAL 0
#define KX_LOC_DUAL 1
#define KX_LOC_BARRIER 2
#define KX_LOC_CROSSOVER 3
#define KX_LOC_LOCAL_NLP 4
#define KX_LOC_MIP 5
#define KX_LOC_MULTISTART 6
#define KX_LOC_INSTR_LOAD_BEGIN 7
#define KX_LOC_LRW_BUILD 8
#define KX_LOC_INSTR_LOAD_END 9
#define KX_LOC_GOP 10
#define KX_LOC_SOLVE_END 11
#define KX_LOC_PRESOLVE 12
#define KX_LOC_NLP_DRIVER 13
#define KX_LOC_NLP_EVAL 14
#define KX_LOC_IIS 15
#define KX_LOC_SP 16
#define KX_LOC_SP_DETEQ 17
#define KX_LOC_SP_BUILD 18
#define KX_LOC_SP_DETEQ_END 19
#define KX_LOC_SP_CHANCE KX_LOC_SP_DETEQ_END
#define KX_LOC_SP_BENCHMARK 20
#define KX_LOC_LSQ 21

/* The host's exit function: user data, source-file name, line and message text. */
typedef void (*KXexitFunc_t)(void *pvUserData, const char *pszFile, int nLine, const char *pszMessage);
KXAPI int KXsetEnvExitFunc(KXenv pEnv, KXexitFunc_t pfExit, void *pvUserData);
/* @end runtime */

/* ==== Model edits: modifying, adding, deleting, copying ================= */
/* @section modeledit */
/* Edits of a loaded model.  Every call checks all of its input before it changes
   anything, so a refused call leaves the model as it was.  Edits of right-hand
   sides, row types, bounds and costs keep a solved model's simplex basis, so that
   the next simplex solve re-optimises from it; other edits release the solver
   memory. */
KXAPI int KXmodifyRHS(KXmodel pModel, int nCons, const int *paiCons, const double *padB);
KXAPI int KXmodifyConstraintType(KXmodel pModel, int nCons, const int *paiCons,
                                 const char *pszConTypes);
KXAPI int KXmodifyVariableType(KXmodel pModel, int nVars, const int *paiVars,
                               const char *pszVarTypes);
KXAPI int KXmodifyLowerBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padL);
KXAPI int KXmodifyUpperBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padU);
KXAPI int KXmodifyObjective(KXmodel pModel, int nVars, const int *paiVars, const double *padC);
KXAPI int KXmodifyObjConstant(KXmodel pModel, double dObjConst);
/* Coefficients of one column in the listed rows (null values: zeros); entries not
   present are inserted. */
KXAPI int KXmodifyAj(KXmodel pModel, int iVar1, int nRows, const int *paiRows,
                     const double *padAj);
KXAPI int KXdeleteAj(KXmodel pModel, int iVar1, int nRows, const int *paiRows);
KXAPI int KXmodifyCone(KXmodel pModel, char cConeType, int iCone, int nConeNz,
                       const int *paiConeCols);
KXAPI int KXmodifySET(KXmodel pModel, char cSETtype, int iSET, int nSETnnz,
                      const int *paiSETcols);
KXAPI int KXmodifySemiContVars(KXmodel pModel, int nSCVars, const int *paiVars,
                               const double *padL, const double *padU);

/* Appending rows (row-wise: nCons+1 starts into column indices and values) and
   columns (column-wise, optional lengths); null types give 'E' rows and continuous
   columns, null right-hand sides and costs 0, null bounds [0, 1e30]. */
KXAPI int KXaddConstraints(KXmodel pModel, int nCons, const char *pszConTypes,
                           char **paszConNames, const int *paiArows, const double *padAcoef,
                           const int *paiAcols, const double *padB);
KXAPI int KXaddVariables(KXmodel pModel, int nVars, const char *pszVarTypes, char **paszVarNames,
                         const int *paiAcols, const int *panAcols, const double *padAcoef,
                         const int *paiArows, const double *padC, const double *padL,
                         const double *padU);
KXAPI int KXaddEmptySpacesAcolumns(KXmodel pModel, const int *paiColnnz);
KXAPI int KXsetProbAllocSizes(KXmodel pModel, int n_vars_alloc, int n_cons_alloc,
                              int n_QC_alloc, int n_Annz_alloc, int n_Qnnz_alloc,
                              int n_NLPnnz_alloc);
KXAPI int KXsetProbNameAllocSizes(KXmodel pModel, int n_varname_alloc, int n_conname_alloc);
/* Nonlinear entries of one column (rows strictly ascending; they become matrix
   entries with the given values), columns nonlinear in the objective (strictly
   ascending; optional objective coefficients), and room in the nonlinear lists. */
KXAPI int KXaddNLPAj(KXmodel pModel, int iVar1, int nRows, const int *paiRows,
                     const double *padAj);
KXAPI int KXaddNLPobj(KXmodel pModel, int nCols, const int *paiCols, const double *padColj);
KXAPI int KXaddEmptySpacesNLPAcolumns(KXmodel pModel, const int *paiColnnz);

/* Deletions; every stored reference is renumbered.  KXdeleteConstraints refuses an
   index out of range (2012) or a repeated one (2032); the others skip such entries.
   KXdeleteSemiContVars takes positions in the semicontinuous list. */
KXAPI int KXdeleteConstraints(KXmodel pModel, int nCons, const int *paiCons);
KXAPI int KXdeleteVariables(KXmodel pModel, int nVars, const int *paiVars);
KXAPI int KXdeleteQCterms(KXmodel pModel, int nCons, const int *paiCons);
KXAPI int KXdeleteSemiContVars(KXmodel pModel, int nSCVars, const int *paiSCpos);
KXAPI int KXdeleteCones(KXmodel pModel, int nCones, const int *paiCones);
KXAPI int KXdeleteSETS(KXmodel pModel, int nSETS, const int *paiSETS);
KXAPI int KXdeleteNLPobj(KXmodel pModel, int nVars, const int *paiVars);

/* Squeezes the free room out of the column storage and trims the row arrays. */
KXAPI void KXcompressModel(KXmodel pModel);
/* Releases the model's cut pool (the cuts branch and bound kept for it) and squeezes
   the room its rows used out of the column storage. */
KXAPI void KXfreeCutpool(KXmodel pModel);
/* Integrality and feasibility measures of a point (null: the incumbent). */
KXAPI int KXcalinfeasMIPsolution(KXmodel pModel, double *pdIntPfeas, double *pdConsPfeas,
                                 const double *padPrimalMipsol);
/* A direction of unboundedness from the basis of an unbounded LP: the index of the
   entering column (j) or row (-1-i), its column part and row part. */
KXAPI int KXgetExtremeRay(KXmodel pModel, int *pnIndex, double *padVarRay, double *padConRay);

/* Copies in the same environment; a permuted copy takes row i from source row
   paiRowPerm[i] and column j from source column paiColPerm[j]. */
KXAPI KXmodel KXcopyModel(KXmodel pModel, int *pnErrorcode);
KXAPI KXmodel KXcopyPermutedModel(KXmodel pModel, int nCopyStoc, const int *paiRowPerm,
                                  const int *paiColPerm, int *pnErrorcode, void *pChanges);
/* @end modeledit */

/* ==== Infeasibility and unboundedness analysis ========================== */
/* @section analysis */
/* The irreducible infeasible set (IIS) of a model whose last solve ended infeasible:
   rows and column bounds that are infeasible together and feasible without any one
   of them.  nLevel becomes KX_IPARAM_IIS_ANALYZE_LEVEL: bits 1 necessary rows,
   2 necessary bounds, 4 sufficient rows, 8 sufficient bounds; 16 and 32 choose the
   order in which rows are tested.  The model is changed during the run and restored
   at its end; the result stays in the model (KXgetIIS, KX_IINFO_NUM_IIS_ROWS and
   companions), also the members found so far when the run fails.  KXgetIIS lists
   one bound per entry, with room for one entry per column; an IIS that needs more
   bounds than the model has columns (both bounds of several columns) ends the run
   with 2029, the bounds that fit listed. */
KXAPI int KXfindIIS(KXmodel pModel, int nLevel);
/* The irreducible unbounded set of a model whose last solve ended unbounded. */
KXAPI int KXfindIUS(KXmodel pModel, int nLevel);
/* The last IIS as a text model (pure LPs) or as an MPS file with every row outside
   the IIS free; the last IUS as a text model of its columns. */
KXAPI int KXwriteIIS(KXmodel pModel, const char *pszFname);
KXAPI int KXwriteIUS(KXmodel pModel, const char *pszFname);
/* Rows and columns ordered so that the constraint matrix comes close to
   lower-triangular form; paiColPos is -1 for a column that no row reaches.  The
   caller passes all four arrays (nVars, nCons, nVars and nCons entries). */
KXAPI int KXLtf(KXmodel pModel, int *paiColOrder, int *paiRowOrder, int *paiColPos,
                int *paiRowPos);
/* @end analysis */

/* ==== Instruction lists: operator codes, loading, appending, strings ==== */
/* @section instruct */
/* Operator words of the postfix instruction lists.  Operand words follow their
   operator: one for EP_PUSH_NUM (a number index; -1 to -8 name the constants
   big-M, delta, 1e30, 1e15, 5e-15, 1.0, -1.0, 0.0), EP_PUSH_VAR (a variable),
   EP_PUSH_STR (a string), EP_PUSH_SPAR (a stochastic parameter), EP_USRCOD and the
   counted operators; two for EP_SUMPROD and EP_VLOOKUP; a count and that many
   words for the vector pushes. */
#define EP_NO_OP             0
#define EP_PLUS              1001
#define EP_MINUS             1002
#define EP_MULTIPLY          1003
#define EP_DIVIDE            1004
#define EP_POWER             1005
#define EP_EQUAL             1006
#define EP_NOT_EQUAL         1007
#define EP_LTOREQ            1008
#define EP_GTOREQ            1009
#define EP_LTHAN             1010
#define EP_GTHAN             1011
#define EP_AND               1012
#define EP_OR                1013
#define EP_NOT               1014
#define EP_PERCENT           1015
#define EP_POSATE            1016
#define EP_NEGATE            1017
#define EP_ABS               1018
#define EP_SQRT              1019
#define EP_LOG               1020
#define EP_LN                1021
#define EP_PI                1022
#define EP_SIN               1023
#define EP_COS               1024
#define EP_TAN               1025
#define EP_ATAN2             1026
#define EP_ATAN              1027
#define EP_ASIN              1028
#define EP_ACOS              1029
#define EP_EXP               1030
#define EP_MOD               1031
#define EP_FALSE             1032
#define EP_TRUE              1033
#define EP_IF                1034
#define EP_PSN               1035
#define EP_PSL               1036
#define EP_LGM               1037
#define EP_SIGN              1038
#define EP_FLOOR             1039
#define EP_FPA               1040
#define EP_FPL               1041
#define EP_PEL               1042
#define EP_PEB               1043
#define EP_PPS               1044
#define EP_PPL               1045
#define EP_PTD               1046
#define EP_PCX               1047
#define EP_WRAP              1048
#define EP_PBN               1049
#define EP_PFS               1050
#define EP_PFD               1051
#define EP_PHG               1052
#define EP_RAND              1053
#define EP_USER              1054
#define EP_SUM               1055
#define EP_AVG               1056
#define EP_MIN               1057
#define EP_MAX               1058
#define EP_NPV               1059
#define EP_VAND              1060
#define EP_VOR               1061
#define EP_PUSH_NUM          1062
#define EP_PUSH_VAR          1063
#define EP_NORMDENS          1064
#define EP_NORMINV           1065
#define EP_TRIAINV           1066
#define EP_EXPOINV           1067
#define EP_UNIFINV           1068
#define EP_MULTINV           1069
#define EP_USRCOD            1070
#define EP_SUMPROD           1071
#define EP_SUMIF             1072
#define EP_VLOOKUP           1073
#define EP_VPUSH_NUM         1074
#define EP_VPUSH_VAR         1075
#define EP_VMULT             1076
#define EP_SQR               1077
#define EP_SINH              1078
#define EP_COSH              1079
#define EP_TANH              1080
#define EP_ASINH             1081
#define EP_ACOSH             1082
#define EP_ATANH             1083
#define EP_LOGB              1084
#define EP_LOGX              1085
#define EP_LNX               1086
#define EP_TRUNC             1087
#define EP_NORMSINV          1088
#define EP_INT               1089
#define EP_PUSH_STR          1090
#define EP_VPUSH_STR         1091
#define EP_PUSH_SPAR         1092
#define EP_NORMPDF           1093
#define EP_NORMCDF           1094
#define EP_LSQ               1095
#define EP_LNPSNX            1096
#define EP_LNCPSN            1097
#define EP_XEXPNAX           1098
#define EP_PBT               1100
#define EP_PBTINV            1101
#define EP_PBNINV            1102
#define EP_PCC               1103
#define EP_PCCINV            1104
#define EP_PCXINV            1105
#define EP_EXPN              1106
#define EP_PFDINV            1107
#define EP_PGA               1108
#define EP_PGAINV            1109
#define EP_PGE               1110
#define EP_PGEINV            1111
#define EP_PGU               1112
#define EP_PGUINV            1113
#define EP_PHGINV            1114
#define EP_PLA               1115
#define EP_PLAINV            1116
#define EP_PLG               1117
#define EP_PLGINV            1118
#define EP_LGT               1119
#define EP_LGTINV            1120
#define EP_LGNM              1121
#define EP_LGNMINV           1122
#define EP_NGBN              1123
#define EP_NGBNINV           1124
#define EP_NRM               1125
#define EP_PPT               1126
#define EP_PPTINV            1127
#define EP_PPSINV            1128
#define EP_PTDINV            1129
#define EP_TRIAN             1130
#define EP_UNIFM             1131
#define EP_PWB               1132
#define EP_PWBINV            1133
#define EP_NRMINV            1134
#define EP_TRIANINV          1135
#define EP_EXPNINV           1136
#define EP_UNIFMINV          1137
#define EP_MLTNMINV          1138
#define EP_BTDENS            1139
#define EP_BNDENS            1140
#define EP_CCDENS            1141
#define EP_CXDENS            1142
#define EP_EXPDENS           1143
#define EP_FDENS             1144
#define EP_GADENS            1145
#define EP_GEDENS            1146
#define EP_GUDENS            1147
#define EP_HGDENS            1148
#define EP_LADENS            1149
#define EP_LGDENS            1150
#define EP_LGTDENS           1151
#define EP_LGNMDENS          1152
#define EP_NGBNDENS          1153
#define EP_NRMDENS           1154
#define EP_PTDENS            1155
#define EP_PSDENS            1156
#define EP_TDENS             1157
#define EP_TRIADENS          1158
#define EP_UNIFDENS          1159
#define EP_WBDENS            1160
#define EP_RADIANS           1161
#define EP_DEGREES           1162
#define EP_ROUND             1163
#define EP_ROUNDUP           1164
#define EP_ROUNDDOWN         1165
#define EP_ERF               1166
#define EP_PUSH_SVAR         EP_PUSH_SPAR

/* Loads a whole model as instruction lists into an empty model: the objective's code
   from panInstruct[paiObjBeg[0]], each row's from panInstruct[paiConBeg[i]], with
   nNumbers numbers, the variables' types, bounds and start values.  Every function is
   checked first (2067 and KXgetErrorRowIndex the function, -1 the objective); the
   caller's arrays are only read.  KXloadNLPCode is the same call. */
KXAPI int KXloadInstruct(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                         const int *panObjSense, const char *pszConType, const char *pszVarType,
                         const int *panInstruct, int nInstruct, const int *paiVars,
                         const double *padNumVal, const double *padVarVal,
                         const int *paiObjBeg, const int *panObjLen, const int *paiConBeg,
                         const int *panConLen, const double *padLB, const double *padUB);
KXAPI int KXloadNLPCode(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                        const int *panObjSense, const char *pszConType, const char *pszVarType,
                        const int *panInstruct, int nInstruct, const int *paiVars,
                        const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                        const int *panObjLen, const int *paiConBeg, const int *panConLen,
                        const double *padLB, const double *padUB);
/* Appends to a loaded model: nVars variables, nNumbers numbers (appended code names
   them 0 to nNumbers-1), a term of the objective, terms of existing rows
   (paiConRows[k] the row, -1 a new row) and new rows.  A model in linear form is
   rewritten as instruction lists first.  Arguments and appended functions are checked
   before the model changes; a refused call leaves it as it was. */
KXAPI int KXaddInstruct(KXmodel pModel, int nCons, int nObjs, int nVars, int nNumbers,
                        const int *panObjSense, const char *pszConType, const char *pszVarType,
                        const int *panInstruct, int nInstruct, const int *paiConRows,
                        const double *padNumVal, const double *padVarVal, const int *paiObjBeg,
                        const int *panObjLen, const int *paiConBeg, const int *panConLen,
                        const double *padLB, const double *padUB);
/* Rewrites the model's linear and quadratic data as instruction lists (one objective,
   one function per row: activity minus right-hand side); the linear form stays. */
KXAPI int KXloadData2Inst(KXmodel pModel);

/* A linear model loaded one function at a time: the size and the variables first, then
   numbers (paiNumIndex receives their indices), one objective and nCons rows in any
   order, each analysed when it is handed over (its code is not kept), then the build,
   which loads the collected linear data.  A function with a nonlinear part is refused
   with 2054 and the build then answers 2005. */
KXAPI int KXloadLPInstRowWise(KXmodel pModel, int nCons, int nObjs, int nVars,
                              const char *pszVarType, const int *paiVars,
                              const double *padVarVal, const double *padLB,
                              const double *padUB);
KXAPI int KXaddLRWNumbers(KXmodel pModel, int nNumbers, const double *padNumVal,
                          int *paiNumIndex);
KXAPI int KXaddLRWobjective(KXmodel pModel, int nObjSense, int nInstruct,
                            const int *panInstruct, int *piObjIndex);
KXAPI int KXaddLRWconstraint(KXmodel pModel, char cConType, int nInstruct,
                             const int *panInstruct, int *piConIndex);
KXAPI int KXbuildLRWModel(KXmodel pModel);
/* Shape of the objective (iCon -1) or of a row: 0 none, 1 linear, 2 convex, 3 concave,
   4 quasi-convex, 5 quasi-concave. */
KXAPI int KXsetConstraintProperty(KXmodel pModel, int iCon, int nProperty);
/* What the load's linearisation did: sizes before, what it added, and the objectives
   and rows it rewrote (lists with room for the reported lengths).  2009 for a model
   loaded without linearisation. */
KXAPI int KXgetLnzInfo(KXmodel pModel, int *pnConsBefore, int *pnVarsBefore,
                       int *pnIntsBefore, int *pnConsAdded, int *pnVarsAdded,
                       int *pnIntsAdded, int *pnObjList, int *pnConList, int *paiObjList,
                       int *paiConList);

/* Linearisation: ABS, MIN, MAX, products with binary variables and binary powers
   (level 1), and also NOT, SIGN, FLOOR, the comparisons, EQUAL, NOT_EQUAL, AND, OR,
   VAND, VOR and IF (level 2) are replaced by auxiliary variables and big-M rows of the
   instruction lists.  KXERR_INSTRUCTION_LIST_NOT_LOADED without instruction lists;
   KXERR_INSTRUCTION_LIST_SYNTAX_ERROR for code it cannot walk (vector pushes). */
KXAPI int KXlinearizeModel(KXmodel pModel, int nLevel);
/* Algebraic reformulation: every objective and row is rebuilt, with products of sums
   multiplied out into sums of products when KX_IPARAM_NLP_CR_ALG_REFORM is nonzero, and
   both code blocks are compacted.  KXERR_INSTRUCTION_LIST_NOT_LOADED without instruction
   lists. */
KXAPI int KXReformModel(KXmodel pModel);
/* One convex-relaxation pass over the instruction lists.  nMode 1: each operator
   application with a column-dependent operand becomes a new column defined by an atomic
   row ('E': operand, operator, EP_PUSH_VAR w, EP_MINUS); 2 and 3: the atomic rows are
   replaced by linear rows bounding their columns (3: bounds only); 0: compaction only;
   -1: the objective moves into a row (or the elastic feasibility model is built for a
   zero objective); -2, -4: zero objective; -5: the objective becomes a fresh column.
   KXERR_INSTRUCTION_LIST_NOT_LOADED without instruction lists;
   KXERR_INSTRUCTION_LIST_SYNTAX_ERROR for an operator it cannot relax. */
KXAPI int KXconvexrelaxModel(KXmodel pModel, int nMode);
/* ---- Model reduction and solution restoration ---- */
/* Reduces an instruction-list model with nonlinear parts by fixings and singleton
   eliminations.  *pnStatus: KX_STATUS_LOADED (14) with the reduced model in *ppReduced
   (the caller's to solve and delete), KX_STATUS_UNLOADED (13) when the reduction does
   not apply, KX_STATUS_INFEASIBLE (3) when infeasibility was found (the model's status
   and IIS rows say which rows).  The model keeps the record KXrestoreSolution reads. */
KXAPI int KXmodelReduction(KXmodel *ppReduced, KXmodel pModel, int *pnStatus);
/* Carries the solution of the reduced model over to pModel and restores the eliminated
   columns and the duals of the removed rows.  2010 for a null reduced model. */
KXAPI int KXrestoreSolution(KXmodel pReduced, KXmodel pModel);

/* String operands: the strings are loaded before the model has rows or columns, all at
   once or one by one and then numbered; equal strings share a value, and the values
   1, 2, ... follow the byte order of the distinct strings. */
KXAPI int KXloadStringData(KXmodel pModel, int nStrings, const char *const *paszStrings);
KXAPI int KXloadString(KXmodel pModel, const char *pszString);
KXAPI int KXbuildStringData(KXmodel pModel);
KXAPI int KXgetStringValue(KXmodel pModel, int iString, double *pdValue);
/* Releases the texts (values stay), or the whole string table. */
KXAPI int KXdeleteStringData(KXmodel pModel);
KXAPI int KXdeleteString(KXmodel pModel);
/* Evaluates one function of the instruction lists (iFunc >= 0 of the objective block,
   nSet 0, or the row block, nSet 1) or the code words [nFirst, nLast) (iFunc -1).
   nMode 0: symbolic pass (pdValue receives the constant term); 1, 2, 3: the value, the
   derivative by variable nDeriv and the interval over [padL, padU], as the outputs ask;
   -3 as 3; -2: the whole gradient into padDeriv (one entry per variable); 4: Taylor
   coefficients up to order nDeriv (0 to 3), with the gradient into padDeriv at order 1.
   11 when the value rests on a domain fault. */
KXAPI int KXexecuteInstruct(KXmodel pModel, int nMode, int nSet, int iFunc, int nDeriv,
                            int nFirst, int nLast, const double *padX, const double *padL,
                            const double *padU, double *pdValue, double *padDeriv,
                            double *pdLower, double *pdUpper);
/* Evaluates one operator (EP_PSN ... EP_ERF) on the operands in padInput, in
   instruction-list order (counted operators: the count first), without a model; the
   value goes to *pdOutput.  2029 for an operator it does not compute, 2010 for a null
   output, 2025 when an operand fails its check (the operand's position, 0 to 3, in
   *pdOutput), 2019 when the computation failed, and 2353 passed on from the
   distribution functions that truncate.  EP_RAND rewrites padInput[0] with the
   fractional part of its magnitude; EP_MULTINV with a level of 0 gives the first
   value of the list. */
KXAPI int KXcomputeFunction(int nOperator, double *padInput, double *pdOutput);
/* @end instruct */

/* ==== Probability distributions ========================================== */
/* @section distributions */
/* Distribution codes: 701 to 711 discrete and block kinds, 801 to 818 continuous. */
#define KX_DIST_BINOMIAL           701
#define KX_DIST_DISCRETE           702
#define KX_DIST_DISCRETE_BLOCK     703
#define KX_DIST_NEGATIVE_BINOMIAL  704
#define KX_DIST_GEOMETRIC          705
#define KX_DIST_POISSON            706
#define KX_DIST_LOGARITHMIC        707
#define KX_DIST_HYPER_GEOMETRIC    708
#define KX_DIST_BLOCK_OTHER        709
#define KX_DIST_LINTRAN            710
#define KX_DIST_UNKNOWN            711
#define KX_DIST_BETA               801
#define KX_DIST_CAUCHY             802
#define KX_DIST_CHI_SQUARE         803
#define KX_DIST_EXPONENTIAL        804
#define KX_DIST_F_DISTRIBUTION     805
#define KX_DIST_GAMMA              806
#define KX_DIST_GUMBEL             807
#define KX_DIST_LAPLACE            808
#define KX_DIST_LOGNORMAL          809
#define KX_DIST_LOGISTIC           810
#define KX_DIST_NORMAL             811
#define KX_DIST_PARETO             812
#define KX_DIST_STABLE_PARETIAN    813
#define KX_DIST_STUDENTS_T         814
#define KX_DIST_TRIANGULAR         815
#define KX_DIST_UNIFORM            816
#define KX_DIST_WEIBULL            817
#define KX_DIST_WILCOXON           818

/* Every function returns 0 or an error code and writes its result through its last
   argument: the argument (x, or the level p of a quantile), the parameters, for the
   KXcalcMultiple* forms the caller's CDF table, then the result.  Parameter and level
   errors write nothing; 2353 (a value beyond a tail limit, replaced by its limiting
   value) and 2349 (a root search at its 2000 steps) come with a usable result.  A
   discrete function's point and quantile are ints; a null result pointer or table
   gives 2010.  A CDF table is an array of doubles
   that the caller owns: prepare it once with KXinitializeCdfArray; the table forms then
   build it and rebuild it whenever they are called with other parameters. */
KXAPI int KXinitializeCdfArray(double *padCdfArray, int nLength);

/* Shared special functions: ln Gamma by the Stirling series, ln B(a, b), n! (n > 12
   gives 2147483647), the integer test, and I_x(a, b), the regularized incomplete beta
   function (2348 for a or b <= 0, 2347 for x outside [0, 1]).  KXI_writeToLogFile
   appends one line to "LogFile.csv" in the working directory (0, or -1 on failure). */
KXAPI int KXI_calcLogGama(double dX, double *pdResult);
KXAPI int KXI_calcLogBetaFunction(double dA, double dB, double *pdResult);
KXAPI int KXI_getFactorial(int n);
KXAPI int KXI_isNumberInteger(double dX);
KXAPI int KXI_calcRegIncompleteBetaFunction(double dX, double dA, double dB,
                                            double *pdResult);
KXAPI int KXI_writeToLogFile(const char *pszText);

/* Beta with shapes a (exponent of x) and b (exponent of 1 - x). */
KXAPI int KXcalcPdfBeta(double dX, double dA, double dB, double *pdResult);
KXAPI int KXcalcCdfBeta(double dX, double dA, double dB, double *pdResult);
KXAPI int KXcalcCdfInverseBeta(double dP, double dA, double dB, double *pdResult);

/* Binomial: n trials, success probability p.  Tables hold the distribution from its
   mode out to where probabilities fall to 1e-15. */
KXAPI int KXcalcPdfBinomial(int nX, int nTrials, double dProb, double *pdResult);
KXAPI int KXcalcCdfBinomial(int nX, int nTrials, double dProb, double *pdResult);
KXAPI int KXcalcCdfInverseBinomial(double dP, int nTrials, double dProb, int *pnResult);
KXAPI int KXcalcMultiplePdfBinomial(int nX, int nTrials, double dProb, double *padCdfArray,
                                    double *pdResult);
KXAPI int KXcalcMultipleCdfBinomial(int nX, int nTrials, double dProb, double *padCdfArray,
                                    double *pdResult);
KXAPI int KXcalcMultipleCdfInverseBinomial(double dP, int nTrials, double dProb,
                                           double *padCdfArray, int *pnResult);

/* Cauchy with location and scale; the limits are those of the standard form. */
KXAPI int KXcalcPdfCauchy(double dX, double dLoc, double dScale, double *pdResult);
KXAPI int KXcalcCdfCauchy(double dX, double dLoc, double dScale, double *pdResult);
KXAPI int KXcalcCdfInverseCauchy(double dP, double dLoc, double dScale, double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeCauchy(double dX, double dLoc, double dScale,
                                         double *pdResult);
KXAPI int KXcalcLimitingXCauchy(double *pdLower, double *pdUpper);

/* F with d1 numerator and d2 denominator degrees of freedom; side 1 the upper tail
   limit, 2 the lower. */
KXAPI int KXcalcPdfFDist(double dX, double dD1, double dD2, double *pdResult);
KXAPI int KXcalcCdfFDist(double dX, double dD1, double dD2, double *pdResult);
KXAPI int KXcalcCdfInverseFDist(double dP, double dD1, double dD2, double *pdResult);
KXAPI int KXcalcLimitingXFDist(double dD1, double dD2, int nSide, double *pdResult);

/* Geometric: failures before the first success.  The quantile is the largest x with
   P(X <= x) <= q, defined for p <= q <= 1. */
KXAPI int KXcalcPdfGeometric(int nX, double dProb, double *pdResult);
KXAPI int KXcalcCdfGeometric(int nX, double dProb, double *pdResult);
KXAPI int KXcalcCdfInverseGeometric(double dP, double dProb, int *pnResult);

/* Gumbel (maxima) with location and scale; the limits are those of the standard form. */
KXAPI int KXcalcPdfGumbel(double dX, double dLoc, double dScale, double *pdResult);
KXAPI int KXcalcCdfGumbel(double dX, double dLoc, double dScale, double *pdResult);
KXAPI int KXcalcCdfInverseGumbel(double dP, double dLoc, double dScale, double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeGumbel(double dX, double dLoc, double dScale,
                                         double *pdResult);
KXAPI int KXcalcLimitingXGumbel(double *pdLower, double *pdUpper);

/* Hypergeometric: population N, K successes in it, n draws (K and n symmetric). */
KXAPI int KXcalcPdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws, double *pdResult);
KXAPI int KXcalcCdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws, double *pdResult);
KXAPI int KXcalcCdfInverseHyperGeometric(double dP, int nPop, int nSucc, int nDraws,
                                         int *pnResult);
KXAPI int KXcalcMultiplePdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws,
                                          double *padCdfArray, double *pdResult);
KXAPI int KXcalcMultipleCdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws,
                                          double *padCdfArray, double *pdResult);
KXAPI int KXcalcMultipleCdfInverseHyperGeometric(double dP, int nPop, int nSucc, int nDraws,
                                                 double *padCdfArray, int *pnResult);

/* Gamma with scale and shape, chi-square with k degrees of freedom, exponential with
   rate lambda.  dWhich 1 selects the right tail limit, 2 the left. */
KXAPI int KXcalcPdfGamma(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcCdfGamma(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcCdfInverseGamma(double dP, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcLimitingXGamma(double dScale, double dShape, double dWhich, double *pdResult);
KXAPI int KXI_calcPdfGammaForLimit(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcPdfChiSquare(double dX, double dDf, double *pdResult);
KXAPI int KXcalcCdfChiSquare(double dX, double dDf, double *pdResult);
KXAPI int KXcalcCdfInverseChiSquare(double dP, double dDf, double *pdResult);
KXAPI int KXcalcLimitingXChiSquare(double dDf, double dWhich, double *pdResult);
KXAPI int KXcalcPdfExponential(double dX, double dRate, double *pdResult);
KXAPI int KXcalcCdfExponential(double dX, double dRate, double *pdResult);
KXAPI int KXcalcCdfInverseExponential(double dP, double dRate, double *pdResult);
KXAPI int KXcalcLimitingXExponential(double dRate, double *pdResult);
/* Laplace and logistic with location mu and scale (0 is the point mass at mu); the
   limits are those of the standard form, the Laplace upper one first, the logistic
   lower one first. */
KXAPI int KXcalcPdfLaplace(double dX, double dMu, double dB, double *pdResult);
KXAPI int KXcalcCdfLaplace(double dX, double dMu, double dB, double *pdResult);
KXAPI int KXcalcCdfInverseLaplace(double dP, double dMu, double dB, double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeLaplace(double dX, double dMu, double dB, double *pdResult);
KXAPI int KXcalcLimitingXLaplace(double *pdFirst, double *pdSecond);
KXAPI int KXcalcPdfLogistic(double dX, double dMu, double dS, double *pdResult);
KXAPI int KXcalcCdfLogistic(double dX, double dMu, double dS, double *pdResult);
KXAPI int KXcalcCdfInverseLogistic(double dP, double dMu, double dS, double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeLogistic(double dX, double dMu, double dS, double *pdResult);
KXAPI int KXcalcLimitingXLogistic(double *pdFirst, double *pdSecond);

/* Normal with mean and standard deviation (0 is the point mass at the mean), cut at
   8.199980227013494 standard deviations; the limits are those of the standard form.
   The quantile is Acklam's approximation (relative error below 1.15e-9). */
KXAPI int KXcalcPdfNormal(double dX, double dMean, double dSd, double *pdResult);
KXAPI int KXcalcCdfNormal(double dX, double dMean, double dSd, double *pdResult);
KXAPI int KXcalcCdfInverseNormal(double dP, double dMean, double dSd, double *pdResult);
KXAPI int KXcalcLimitingXNormal(double *pdLower, double *pdUpper);

/* Lognormal: ln X normal with mean mu and standard deviation sigma > 0. */
KXAPI int KXcalcPdfLogNormal(double dX, double dMu, double dSigma, double *pdResult);
KXAPI int KXcalcCdfLogNormal(double dX, double dMu, double dSigma, double *pdResult);
KXAPI int KXcalcCdfInverseLogNormal(double dP, double dMu, double dSigma, double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeLogNormal(double dX, double dMu, double dSigma,
                                            double *pdResult);

/* Logarithmic (log-series) on k = 1, 2, ... with 0 < p < 1; the limit and the quantile
   take p up to 0.9999, and so does the CDF once its value exceeds 0.9. */
KXAPI int KXcalcPdfLogarithmic(int nK, double dP, double *pdResult);
KXAPI int KXcalcCdfLogarithmic(int nK, double dP, double *pdResult);
KXAPI int KXcalcCdfInverseLogarithmic(double dProb, double dP, int *pnResult);
KXAPI int KXcalcLimitingXLogarithmic(double dP, int *pnResult);
KXAPI int KXcalcMultiplePdfLogarithmic(int nK, double dP, double *padCdfArray, double *pdResult);
KXAPI int KXcalcMultipleCdfLogarithmic(int nK, double dP, double *padCdfArray, double *pdResult);
KXAPI int KXcalcMultipleCdfInverseLogarithmic(double dProb, double dP, double *padCdfArray,
                                              int *pnResult);

/* Negative binomial: failures before the r-th success (r > 0), success probability p;
   the quantile needs r >= 0.1 and p <= 0.9999.  Side 1 the upper tail limit, any other
   side the lower. */
KXAPI int KXcalcPdfNegativeBinomial(int nK, double dR, double dP, double *pdResult);
KXAPI int KXcalcCdfNegativeBinomial(int nK, double dR, double dP, double *pdResult);
KXAPI int KXcalcCdfInverseNegativeBinomial(double dProb, double dR, double dP, int *pnResult);
KXAPI int KXcalcLimitingXNegativeBinomial(double dR, double dP, int nSide, int *pnResult);
KXAPI int KXcalcMultiplePdfNegativeBinomial(int nK, double dR, double dP, double *padCdfArray,
                                            double *pdResult);
KXAPI int KXcalcMultipleCdfNegativeBinomial(int nK, double dR, double dP, double *padCdfArray,
                                            double *pdResult);
KXAPI int KXcalcMultipleCdfInverseNegativeBinomial(double dProb, double dR, double dP,
                                                   double *padCdfArray, int *pnResult);

/* Pareto with scale and shape (both > 0); triangular with low a, high b and mode c;
   uniform on [a, b].  a = c = b and a = b are point masses. */
KXAPI int KXcalcPdfPareto(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcCdfPareto(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcCdfInversePareto(double dP, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcLimitingXPareto(double dScale, double dShape, double *pdResult);
KXAPI int KXcalcPdfTriangular(double dX, double dA, double dB, double dC, double *pdResult);
KXAPI int KXcalcCdfTriangular(double dX, double dA, double dB, double dC, double *pdResult);
KXAPI int KXcalcCdfInverseTriangular(double dP, double dA, double dB, double dC,
                                     double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeTriangular(double dX, double dA, double dB, double dC,
                                             double *pdResult);
KXAPI int KXcalcPdfUniform(double dX, double dA, double dB, double *pdResult);
KXAPI int KXcalcCdfUniform(double dX, double dA, double dB, double *pdResult);
KXAPI int KXcalcCdfInverseUniform(double dP, double dA, double dB, double *pdResult);

/* Poisson with mean lambda (0 is the point mass at 0; means above 2e9 are refused, the
   quantile also refuses means below 0.01).  nWhich 1 selects the upper tail limit, any
   other value the lower.  The "UsingLog" and "UsingGamma" forms evaluate by logarithms
   and by the incomplete gamma function, without truncation. */
KXAPI int KXcalcPdfPoisson(int nX, double dLambda, double *pdResult);
KXAPI int KXcalcCdfPoisson(int nX, double dLambda, double *pdResult);
KXAPI int KXcalcCdfInversePoisson(double dP, double dLambda, int *pnResult);
KXAPI int KXcalcLimitingXPoisson(double dLambda, int nWhich, int *pnResult);
KXAPI int KXcalcPdfPoissonUsingLog(int nX, double dLambda, double *pdResult);
KXAPI int KXcalcCdfPoissonUsingGamma(int nX, double dLambda, double *pdResult);
KXAPI int KXcalcMultiplePdfPoisson(int nX, double dLambda, double *padCdfArray,
                                   double *pdResult);
KXAPI int KXcalcMultipleCdfPoisson(int nX, double dLambda, double *padCdfArray,
                                   double *pdResult);
KXAPI int KXcalcMultipleCdfInversePoisson(double dP, double dLambda, double *padCdfArray,
                                          int *pnResult);

/* Student's t with nu > 0 degrees of freedom. */
KXAPI int KXcalcPdfStudentsT(double dX, double dNu, double *pdResult);
KXAPI int KXcalcCdfStudentsT(double dX, double dNu, double *pdResult);
KXAPI int KXcalcCdfInverseStudentsT(double dP, double dNu, double *pdResult);
KXAPI int KXcalcLimitingXStudentsT(double dNu, double *pdLower, double *pdUpper);

/* Weibull with scale (0 is the point mass at 0) and shape > 0; below 0 the density and
   the CDF are 0.  The derivative and the limit need a positive scale. */
KXAPI int KXcalcPdfWeibull(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcCdfWeibull(double dX, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcCdfInverseWeibull(double dP, double dScale, double dShape, double *pdResult);
KXAPI int KXcalcFirstPdfDerivativeWeibull(double dX, double dScale, double dShape,
                                          double *pdResult);
KXAPI int KXcalcLimitingXWeibull(double dScale, double dShape, double *pdResult);
/* @end distributions */

/* ==== Random generators and samples ====================================== */
/* @section sampling */
/* Generator types; any other value (1, -1, ...) gives the default, MRG32k3a. */
#define KX_RG_SYSTEM               0  /* the thread's 15-bit generator: k / 32767 */
#define KX_RG_MRG32K3A             1  /* L'Ecuyer's combined recursive generator: (0, 1] */
#define KX_RG_LEHMER               2  /* multiplicative, modulus 2^31 - 1: (0, 1) */
#define KX_RG_LECUYER_SHUFFLE      3  /* two congruential generators, shuffled */
#define KX_RG_SUBTRACTIVE          4  /* Knuth's subtractive generator: multiples of 1e-9 */
#define KX_RG_SUBTRACTIVE_DOUBLE   5  /* subtractive on doubles: [0, 1) */
#define KX_RG_MT19937              6  /* Mersenne Twister: multiples of 2^-32 in [0, 1) */

/* Function kinds of KXsampEvalDistr. */
#define KX_FUNC_PDF     1
#define KX_FUNC_CDF     2
#define KX_FUNC_CDFINV  3
#define KX_FUNC_PDFDIFF 4

/* Variance-control methods of KXsampGenerate; any other value acts as 1. */
#define KX_VARCONTROL_NONE             0
#define KX_VARCONTROL_LATIN_HYPERCUBE  1
#define KX_VARCONTROL_ANTITHETIC       2
#define KX_VARCONTROL_LATIN_ANTITHETIC 3

/* A sample whose distribution is the host's function. */
#define KX_DIST_USER 712

/* The host's distribution of a KX_DIST_USER sample: the function kind's value at dArg
   into *pdResult; 0 or an error code. */
typedef int (*KXsampUserDistrFunc_t)(KXsamp pSample, int nFuncType, double dArg,
                                     double *pdResult, void *pvUserData);

/* Generators.  A generator never seeded seeds itself with 5489 at its first draw (its
   initial seed stays 0, so sampling still refuses it); reseeding restarts the stream.
   Type 0 shares the calling thread's state with the library's own uses.  KXgetInt32RV
   gives an int in [lo, hi] (lo when lo >= hi, without a draw).  A generator may carry
   one distribution (a sample it owns), drawn by inversion with KXgetDistrRV. */
KXAPI KXrg KXcreateRG(KXenv pEnv, int nType);
KXAPI void KXsetRGSeed(KXrg pRG, unsigned int nSeed);
KXAPI unsigned int KXgetInitSeed(KXrg pRG);
KXAPI double KXgetDoubleRV(KXrg pRG);
KXAPI int KXgetInt32RV(KXrg pRG, int nLow, int nHigh);
KXAPI int KXsetDistrRG(KXrg pRG, int nDistType);
KXAPI int KXsetDistrParamRG(KXrg pRG, int nParam, double dValue);
KXAPI int KXgetDistrRV(KXrg pRG, double *pdResult);
KXAPI void KXdisposeRG(KXrg *ppRG);

/* Samples.  Parameters 0 to 4 (1e30 while unset) in the order of the distribution's
   functions.  A discrete table (codes 701 to 708; 702 and 703 are evaluated from it)
   takes probabilities that sum to 1 within 0.001 (else 2340, the table kept) and
   optional values; the points of a tabled distribution are entry indices.  A table
   length below 1 takes the default size, 5000 entries, so padProbs (and padValues when
   given) must then hold 5000.  The point arrays belong to the sample and stay valid
   until the next generation or deletion. */
KXAPI KXsamp KXsampCreate(KXenv pEnv, int nDistType, int *pnError);
KXAPI int KXsampDelete(KXsamp *ppSample);
KXAPI int KXsampSetDistrParam(KXsamp pSample, int nIndex, double dValue);
KXAPI int KXsampGetDistrParam(KXsamp pSample, int nIndex, double *pdValue);
KXAPI int KXsampSetRG(KXsamp pSample, KXrg pRG);
KXAPI int KXsampSetUserDistr(KXsamp pSample, KXsampUserDistrFunc_t pfUserDistr,
                             void *pvUserData);
KXAPI int KXsampLoadDiscretePdfTable(KXsamp pSample, int nLength, const double *padProbs,
                                     const double *padValues);
KXAPI int KXsampGetDiscretePdfTable(KXsamp pSample, int *pnLength, double *padProbs,
                                    double *padValues);
KXAPI int KXsampGetPointsPtr(KXsamp pSample, int *pnCount, double **ppPoints);
KXAPI int KXsampGetCIPointsPtr(KXsamp pSample, int *pnCount, double **ppPoints);
KXAPI int KXsampGetPoints(KXsamp pSample, int *pnCount, double *padPoints);
KXAPI int KXsampGetCIPoints(KXsamp pSample, int *pnCount, double *padPoints);
KXAPI int KXsampDoTest(void *pHandle);
/* One function of the sample's distribution at dX (the level for KX_FUNC_CDFINV);
   2029 for a code or kind without an evaluation, 2056 for a user sample without its
   function.  A discrete point is truncated toward zero. */
KXAPI int KXsampEvalDistr(KXsamp pSample, int nFuncType, double dX, double *pdResult);
/* nSize points (n >= 0, else 2358) from the sample's generator (2352 without one, 2366
   when its initial seed read as an int is not positive); the first failing quantile's
   code, warnings included, ends the generation. */
KXAPI int KXsampGenerate(KXsamp pSample, int nMethod, int nSize);

/* Correlation types. */
#define KX_CORR_PEARSON  0
#define KX_CORR_KENDALL  1
#define KX_CORR_SPEARMAN 2

/* The lower triangle (unit diagonal first in every column, entries of at most 2.2e-16
   left out) of the correlation matrix of nSamples samples of one size, over the
   generated points (nFlag 0) or the induced points (nFlag 1); the arrays need room for
   d(d + 1)/2 entries. */
KXAPI int KXsampGetCorrelationMatrix(KXsamp *paSamples, int nSamples, int nFlag, int nCorrType,
                                     int *pnNnz, int *paiRows, int *paiCols, double *padVals);
/* Rearranges each sample's points (rank reordering) so that the samples take the target
   correlation of type nCorrType, given as nNZ triplets of a symmetric matrix (either
   triangle, diagonal included).  The rearranged points become the induced points; the
   generated points are not changed.  After a failure no sample holds induced points. */
KXAPI int KXsampInduceCorrelation(KXsamp *paSamples, int nSamples, int nCorrType, int nNZ,
                                  const int *paiRows, const int *paiCols, const double *padVals);

/* Comparisons of KXsampGetCorrDiff: target against the Pearson matrix of the generated
   points, target against that of the induced points, induced against generated. */
#define KX_DINFO_CORRDIFF_TARGET_GENERATED  2306
#define KX_DINFO_CORRDIFF_TARGET_INDUCED    2307
#define KX_DINFO_CORRDIFF_INDUCED_GENERATED 2308
/* The distance of two of the matrices of the model's correlation target: the largest
   column sum of |A - B|, the square root of the sum of |A - B| and its largest element.
   Without a sample array the model's stochastic parameters are used. */
KXAPI int KXsampGetCorrDiff(KXmodel pModel, KXsamp *paSamples, int nSamples, int nDiffType,
                            double *pdColSumMax, double *pdSqrtSum, double *pdMaxDiff);

/* Information items of KXsampGetInfo: KX_IINFO_* write an int, KX_DINFO_* a double.
   The statistics are those of the stored points and are kept until the next
   generation. */
#define KX_IINFO_DIST_TYPE        2246
#define KX_IINFO_SAMP_SIZE        2247
#define KX_DINFO_SAMP_MEAN        2248
#define KX_DINFO_SAMP_STD         2249
#define KX_DINFO_SAMP_SKEWNESS    2250
#define KX_DINFO_SAMP_KURTOSIS    2251
#define KX_IINFO_DIST_NARG        2290
#define KX_IINFO_SAMP_VARCONTROL  2291
#define KX_DINFO_SAMP_MEDIAN      2297
#define KX_DINFO_DIST_MEDIAN      2298
KXAPI int KXsampGetInfo(KXsamp pSample, int nQuery, void *pResult);

/* Sorts n values (optionally weighted) into equal-width bins over [dLow, dHigh] (an
   automatic range when they are equal; *pnBins below 1 asks for an automatic count,
   stored back).  Outputs per bin: count, probability, smallest and largest member,
   left and right edge.  A model with stochastic data prints the histogram to its log. */
KXAPI int KXgetHistogram(KXmodel pModel, int nSample, const double *padVals, const double *padWeights,
                         double dLow, double dHigh, int *pnBins, int *panBinCounts,
                         double *padBinProbs, double *padBinLow, double *padBinHigh,
                         double *padBinLeftEdge, double *padBinRightEdge);
/* @end sampling */

/* @section stochastic */
/* Stochastic programs: a core model, the stage of every row and column, and random
   data (independent discrete or parametric events of single elements, joint discrete
   BLOCKS events, explicit scenarios) and chance constraints.  Stages come first:
   KXloadStageData (or the three stage functions) and then KXloadStocParData, which
   cuts the core into stage-pair blocks (or sets an instruction-list core up), before
   any KXadd* call.  The adders answer 2010 for a null model and 2309 when the model
   holds no stochastic data; they never create it.

   An element is named by a (row, column) pair with these codes: */
#define KX_COL_RHS          -5 /* (row i, KX_COL_RHS): right-hand side of row i */
#define KX_ROW_OBJECTIVE    -4 /* (KX_ROW_OBJECTIVE, j): objective coefficient of j */
#define KX_ROW_UPPER_BOUND  -3 /* upper bound of column j */
#define KX_ROW_LOWER_BOUND  -2 /* lower bound of column j */
#define KX_ROW_FIXED_BOUND  -1 /* both bounds of column j */
#define KX_COL_STOC_PARAM   -8 /* (k, KX_COL_STOC_PARAM): stochastic parameter k */
/* How an outcome x acts on the core value v. */
#define KX_REPLACE   0 /* x */
#define KX_ADD       1 /* v + x */
#define KX_SUB       2 /* v - x */
#define KX_MULTIPLY  3 /* v * x */
#define KX_DIVIDE    4 /* v / x: stoch files only; the adders refuse it (2024) */

/* Number of stages (2336 below 1); creates the stochastic data when absent. */
KXAPI int KXsetNumStages(KXmodel pModel, int numStages);
/* Stage of every row (column): 0 .. numStages - 1, or -1 for none; 2362 before the
   number of stages is set, 2334 for another value. */
KXAPI int KXloadConstraintStages(KXmodel pModel, const int *paiStagesCons);
KXAPI int KXloadVariableStages(KXmodel pModel, const int *paiStagesVars);
/* The three above in one call: stage count, column stages, row stages. */
KXAPI int KXloadStageData(KXmodel pModel, int numStages, const int *paiStagesCons,
                          const int *paiStagesVars);
/* Gives every stochastic parameter of an instruction-list core its stage and value
   (null values: 0; 2334 for a stage outside 0 .. numStages - 1), and sets the core
   up: an LP core is reordered by stage and cut into stage-pair blocks (2053 when it
   is not block lower-triangular in stages, 2375 for a later stage without rows, 2376
   for a stage without columns).  An instruction-list core keeps its programs, its
   parameters becoming numbers that events re-point; a linear one is mapped onto LP
   elements when KX_IPARAM_STOC_MAP_MPI2LP is set and every parameter enters its
   elements as plus or minus itself (2339 when a parameter moves a right-hand side of
   another stage), else it stays an instruction list. */
KXAPI int KXloadStocParData(KXmodel pModel, const int *paiSparStage, const double *padVals);
/* An independent discrete distribution of one element (iStv names a parameter of an
   instruction-list core; iRow and jCol are then not read): probabilities adding up
   to 1 within 0.001 (else 2340), rule KX_REPLACE .. KX_MULTIPLY (else 2024). */
KXAPI int KXaddDiscreteIndep(KXmodel pModel, int iRow, int jCol, int iStv, int nRealizations,
                             const double *padProbs, const double *padVals, int iModifyRule);
/* An independent parametric distribution (KX_DIST_* code) of one element; 2355 or
   2348 for parameters that do not suit it. */
KXAPI int KXaddParamDistIndep(KXmodel pModel, int iRow, int jCol, int iStv, int nDistType,
                              int nParams, const double *padParams, int iModifyRule);
/* A joint discrete distribution of elements of stage iStage: realization r holds
   entries pakStart[r] .. pakStart[r + 1] - 1 of the element arrays (paiStvs may be
   null).  Every element must belong to iStage (2012). */
KXAPI int KXaddDiscreteBlocks(KXmodel pModel, int iStage, int nRealzBlock, const double *padProb,
                              const int *pakStart, const int *paiRows, const int *paiCols,
                              const int *paiStvs, const double *padVals, int iModifyRule);
/* Explicit scenario jScenario (0, 1, 2, ... in order, else 2312) branching from
   iParentScen (below jScenario; -1 for scenario 0's tree) at stage iStage: its
   elements change stages iStage and later only (2015).  A scenario after the first
   must branch at stage 1 or later (2015). */
KXAPI int KXaddScenario(KXmodel pModel, int jScenario, int iParentScen, int iStage, double dProb,
                        int nElems, const int *paiRows, const int *paiCols, const int *paiStvs,
                        const double *padVals, int iModifyRule);
/* A chance constraint over nCons rows ('G' or 'L' sense, type 0 or 1, probability
   level in [0, 1]); a row belongs to at most one (2382).  In the sense 'G' the rows are
   to hold in at least that share of the scenarios' probability mass, in the sense 'L'
   in at most that share. */
KXAPI int KXaddChanceConstraint(KXmodel pModel, int iSense, int nCons, const int *paiRows,
                                double dProb, int nType);
/* Fills the row and column stages left below 0 from the stages of the stochastic
   parameters of an instruction-list model (indexed by the EP_PUSH_SVAR operand):
   parameters raise their rows, equality rows pass stages to their one unknown column,
   stages spread upwards through shared nonzeros, the rest goes to the last stage; given
   stages never change.  2362 for nMaxStage < 1, 2334 for a given stage >= nMaxStage,
   2010 for a null model or stage array, and for a null panSparStage when a row holds a
   stochastic parameter. */
KXAPI int KXdeduceStages(KXmodel pModel, int nMaxStage, int *panRowStages, int *panColStages,
                         const int *panSparStage);
/* Releases the model's stochastic data (a model without any is accepted). */
KXAPI int KXfreeStocMemory(KXmodel pModel);
/* Releases the name tables of the stochastic data, keeping the data. */
KXAPI void KXfreeStocHashMemory(KXmodel pModel);

/* Stochastic options 600 to 643 (and 43) by identifier; 630 and 631 are the printf
   formats of generated node and scenario names (text with exactly one integer
   conversion, below 255 bytes).  The model's stochastic data is created when missing.
   2024 for an identifier of another set or a value out of range. */
KXAPI int KXsetModelStocParameter(KXmodel pModel, int nParameter, void *pvValue);
KXAPI int KXgetModelStocParameter(KXmodel pModel, int nParameter, void *pvValue);
KXAPI int KXsetModelStocIntParameter(KXmodel pModel, int nParameter, int nValue);
KXAPI int KXgetModelStocIntParameter(KXmodel pModel, int nParameter, int *pnValue);
KXAPI int KXsetModelStocDouParameter(KXmodel pModel, int nParameter, double dValue);
KXAPI int KXgetModelStocDouParameter(KXmodel pModel, int nParameter, double *pdValue);
/* Information about the loaded program, its event tree, the sizes of its
   deterministic equivalents and the last solve (codes 1249 and 2003 to 2329; nIndex
   names a stage or node where the item has one, -1 for all).  2009 for an item that
   is not available. */
KXAPI int KXgetStocInfo(KXmodel pModel, int nQuery, int nIndex, void *pvResult);
/* Chance-constraint items of the solved chance-constrained equivalent (1253, 2311). */
KXAPI int KXgetStocCCPInfo(KXmodel pModel, int nQuery, int jScenario, int iChance, void *pvResult);
/* Scenario jScenario (0, 1, ...; -1 core values, -2 average, -3 median, -4 values as
   currently applied) as a new deterministic model in stage order; the caller deletes
   it, also when *pnErrorcode is nonzero. */
KXAPI KXmodel KXgetScenarioModel(KXmodel pModel, int jScenario, int *pnErrorcode);
/* Solves the loaded stochastic program: the event tree, a benchmark scenario and the
   wait-and-see pass (KX_IPARAM_STOC_CALC_EVPI), then the method of
   KX_IPARAM_STOC_METHOD: -1 automatic (the deterministic equivalent; the option reads 0
   afterwards), 0 the deterministic equivalent of KX_IPARAM_STOC_DETEQ_TYPE (-1 chooses:
   chance-constrained with chance constraints, explicit for quadratic, nonlinear or
   instruction-list cores, else implicit), 1 nested Benders, 3 stage-block
   decomposition (with chance constraints the chance-constrained equivalent is solved
   instead); 2 gives 2029.  EVOBJ, EVPI and EVMU are then KX_DINFO_STOC_EVOBJ,
   KX_DINFO_STOC_EVPI and item 2287 of KXgetStocInfo.  A tree too large to build (2360)
   or with continuous parameters (2330) is sampled when a sample size is set.  2309
   without stochastic data; the model's KX_IPARAM_MIP_PREHEU_LEVEL is 0 meanwhile. */
KXAPI int KXsolveSP(KXmodel pModel, int *pnStatus);
/* A deterministic equivalent of the loaded program (nType 0 implicit: one copy of each
   stage block per event-tree node; 1 explicit: one copy of the core per scenario, joined
   by non-anticipativity rows; 2 chance-constrained), built on the first request and
   kept by the stochastic data: a second request returns the same model, which the host
   must not delete.  2024 for another type, 2383 for type 2 without chance constraints,
   2029 for type 0 of an instruction-list core. */
KXAPI KXmodel KXgetDeteqModel(KXmodel pModel, int nType, int *pnErrorcode);
/* Block structure of the implicit equivalent: the first-stage part (or the first group
   of a two-group aggregation, KXaggregateStages) in block 0 and scenario s in block
   s + 1; linking type 3. */
KXAPI int KXsetDeteqBlockStructure(KXmodel pModel);
/* The model the stage-block decomposition solves (2029 in this version). */
KXAPI KXmodel KXgetSBDModel(KXmodel pModel, int *pnErrorcode);
/* Names of the stochastic parameters (nNames of them; 0 releases the old names). */
KXAPI int KXloadStocParNames(KXmodel pModel, int nNames, char **paszNames);
/* The solution of scenario jScenario after KXsolveSP, in the model's row and column
   order, from the kept deterministic equivalent, the decomposition or the wait-and-see
   values (2009 when no solve left any).  The objective is the scenario's own objective
   at its values; padPrimal may then be null.  Duals and reduced costs give 2009 after a
   chance-constrained solve. */
KXAPI int KXgetScenarioObjective(KXmodel pModel, int jScenario, double *pdObj);
KXAPI int KXgetScenarioPrimalSolution(KXmodel pModel, int jScenario, double *padPrimal, double *pdObj);
KXAPI int KXgetScenarioSlacks(KXmodel pModel, int jScenario, double *padSlacks);
KXAPI int KXgetScenarioDualSolution(KXmodel pModel, int jScenario, double *padDuals);
KXAPI int KXgetScenarioReducedCost(KXmodel pModel, int jScenario, double *padReducedCosts);
/* The values of the node that scenario jScenario passes at stage iStage (stage-ordered
   columns or rows of that stage), from the implicit equivalent or the decomposition. */
KXAPI int KXgetNodePrimalSolution(KXmodel pModel, int jScenario, int iStage, double *padPrimal);
KXAPI int KXgetNodeDualSolution(KXmodel pModel, int jScenario, int iStage, double *padDuals);
KXAPI int KXgetNodeSlacks(KXmodel pModel, int jScenario, int iStage, double *padSlacks);
KXAPI int KXgetNodeReducedCost(KXmodel pModel, int jScenario, int iStage, double *padReducedCosts);

/* Queries of the loaded program.  Null outputs are not written unless required.
   2309 without stochastic data. */
KXAPI int KXgetDiscreteBlocks(KXmodel pModel, int iBlock, int *pnDistType, int *piStage,
                              int *pnRealzBlock, double *padProbs, int *piModifyRule);
KXAPI int KXgetDiscreteBlockOutcomes(KXmodel pModel, int iBlock, int iRealz, int *pnRealz,
                                     int *paiArows, int *paiAcols, int *paiStvs, double *padVals);
KXAPI int KXgetDiscreteIndep(KXmodel pModel, int iEvent, int *pnDistType, int *piStage, int *piRow,
                             int *pjCol, int *piStv, int *pnRealizations, double *padProbs,
                             double *padVals, int *piModifyRule);
KXAPI int KXgetParamDistIndep(KXmodel pModel, int iEvent, int *pnDistType, int *piStage,
                              int *piRow, int *pjCol, int *piStv, int *pnParams,
                              double *padParams, int *piModifyRule);
KXAPI int KXgetScenario(KXmodel pModel, int jScenario, int *piParentScen, int *piBranchStage,
                        double *pdProb, int *pnElems, int *paiRows, int *paiCols, int *paiStvs,
                        double *padVals, int *piModifyRule);
KXAPI int KXgetChanceConstraint(KXmodel pModel, int iChance, int *piSense, int *pnCons,
                                int *paiCons, double *pdProb, int *pnObjFlag);
/* Required outputs of nStages, nCons and nVars entries; 2362 before the stages. */
KXAPI int KXgetSampleSizes(KXmodel pModel, int *panSampleSize);
KXAPI int KXgetConstraintStages(KXmodel pModel, int *panStage);
KXAPI int KXgetVariableStages(KXmodel pModel, int *panStage);
KXAPI int KXgetProbabilityByNode(KXmodel pModel, int iNode, double *pdProb);
KXAPI int KXgetProbabilityByScenario(KXmodel pModel, int jScenario, double *pdProb);
/* The nodes of a scenario's path, leaf first. */
KXAPI int KXgetNodeListByScenario(KXmodel pModel, int jScenario, int *paiNodes, int *pnNodes);
/* The value of every stochastic element in scenario jScenario. */
KXAPI int KXgetStocParOutcomes(KXmodel pModel, int jScenario, double *padVals, double *pdProb);
KXAPI int KXaggregateStages(KXmodel pModel, const int *panScheme, int nLength);
KXAPI int KXgetStageAggScheme(KXmodel pModel, int *panScheme, int *pnLength);
/* Names and indices; without loaded names scenarios are "_SC%06d" and stochastic
   parameters "SP%06d"; KXgetStageName answers 2009 without stage names. */
KXAPI int KXgetScenarioIndex(KXmodel pModel, const char *pszName, int *pnIndex);
KXAPI int KXgetScenarioName(KXmodel pModel, int jScenario, char *pachName);
KXAPI int KXgetStageIndex(KXmodel pModel, const char *pszName, int *pnIndex);
KXAPI int KXgetStageName(KXmodel pModel, int nIndex, char *pachName);
KXAPI int KXgetStocParIndex(KXmodel pModel, const char *pszName, int *pnIndex);
KXAPI int KXgetStocParName(KXmodel pModel, int nIndex, char *pachName);
KXAPI int KXgetStocParData(KXmodel pModel, int *paiStages, double *padVals);
/* SMPS and SMPI file sets: the core (an MPS file of nMPStype's forms, or an MPI file
   with stochastic parameters), the time file (stages) and the stoch file (INDEP,
   BLOCKS, SCENARIOS and CHANCE sections), read into an empty model in this order.
   Without a time file only the core is read.  A faulty line of the time (2302) or
   stoch (2303 and the codes of the adders) file, also one of more than 255
   characters, is recorded for KXgetFileError (its number over all lines, from 1).
   A path that begins with "$NAME/" starts with the value of the environment variable
   NAME when it is set; a path whose directory or file name has 255 characters or more
   is not opened (2306, 2307, 2308). */
KXAPI int KXreadSMPSFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                         const char *pszStocFile, int nMPStype);
KXAPI int KXreadSMPIFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                         const char *pszStocFile);
/* The loaded program as a file set; a null name skips that file.  The time file is
   written in the explicit form once the core is in stage order; the stoch file keeps
   the modification rule, the third parameter and the chance-constraint type.  After
   sampling, KXwriteSMPIFile also writes the sampled copy's stoch file as name_N.ext.
   2309 without stochastic data; 2002 for a name of 255 bytes or more. */
KXAPI int KXwriteSMPSFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                          const char *pszStocFile, int nMPStype);
KXAPI int KXwriteSMPIFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                          const char *pszStocFile);
/* One sample size per stage (stage 0 is sampled only with chance constraints; a later
   stage's size of 0 gives 2024, a negative one takes KX_IPARAM_STOC_NSAMPLE_STAGE):
   every event is sampled with the record's generator (seed KX_IPARAM_STOC_RG_SEED) or
   its own, and each sampled stage becomes one block of equally likely realizations in
   a sampled copy, which KXsolveSP then solves.  2368 with explicit scenarios, 2363
   when already sampled, 2364 without events.  A failed run keeps no sampled copy. */
KXAPI int KXloadSampleSizes(KXmodel pModel, const int *panSampleSize);
/* A target correlation among the stochastic parameters (nQCnonzeros triplets, indices
   below KX_IINFO_NUM_SPARS; a missing unit diagonal is added), induced by sampling.
   For a linear core a parameter's index is its event's place in the stage-sorted
   event list.  2370 after sampling, 2373 when a parameter belongs to a block, 2012 for
   an index out of range, 2024 for a bad dimension or diagonal; a refused matrix keeps
   the previous one. */
KXAPI int KXloadCorrelationMatrix(KXmodel pModel, int nDim, int nCorrType, int nQCnonzeros,
                                  const int *paiQCvarndx1, const int *paiQCvarndx2,
                                  const double *padQCcoef);
/* nCorrType -1: the stored target; otherwise the correlation of that type of the
   parameters' samples, over the generated (iFlag 0) or induced (1) points. */
KXAPI int KXgetCorrelationMatrix(KXmodel pModel, int iFlag, int nCorrType, int *pnQCnonzeros,
                                 int *paiQCvarndx1, int *paiQCvarndx2, double *padQCcoef);
/* A generator of the parameter's own (by index iStv, or by its element (iRow, jCol));
   null removes it.  2372 when it has one, 2373 for an element of a block. */
KXAPI int KXsetStocParRG(KXmodel pModel, int iStv, int iRow, int jCol, KXrg pRG);
/* The sample drawn for a parameter (owned by the model), null with 2009 before
   sampling. */
KXAPI KXsamp KXgetStocParSample(KXmodel pModel, int iStv, int iRow, int jCol, int *pnErrorcode);
/* Solution reports of scenario jScenario (and of its node at stage iStage); a null
   name writes to standard output. */
KXAPI int KXwriteScenarioSolutionFile(KXmodel pModel, int jScenario, const char *pszFname);
KXAPI int KXwriteNodeSolutionFile(KXmodel pModel, int jScenario, int iStage, const char *pszFname);
/* Scenario jScenario (or -1 to -4) as a model file.  Without a name: the core file's
   name and the scenario, in the core's directory, or "scen_%d" in the working directory
   when no core file was read.  A negative MPS format writes the KAVOR format. */
KXAPI int KXwriteScenarioMPIFile(KXmodel pModel, int jScenario, const char *pszFname);
KXAPI int KXwriteScenarioMPSFile(KXmodel pModel, int jScenario, const char *pszFname, int nMPStype);
KXAPI int KXwriteScenarioKAVORFile(KXmodel pModel, int jScenario, const char *pszFname);
/* A deterministic equivalent a solve built (nType as KXgetDeteqModel; 2009 when none). */
KXAPI int KXwriteDeteqMPSFile(KXmodel pModel, const char *pszFname, int nMPStype, int nType);
KXAPI int KXwriteDeteqKAVORFile(KXmodel pModel, const char *pszFname, int nType);
/* @end stochastic */

/* ==== File-based LP and sparse-vector files ============================== */
/* @section sprint */
/* Solves an LP stored in a free-form MPS file without holding its columns in memory:
   the model (which must be empty; it becomes the working model and keeps its rows and
   artificial columns afterwards) holds the rows and a growing set of columns chosen
   pass by pass from baskets of nBasketSize consecutive file columns, up to
   nSelectCount per basket by reduced cost (nBasketSize 0 sizes both from the file).
   The file may hold NAME, ROWS (one N row), COLUMNS, RHS (with set names), an optional
   BOUNDS section (UP, LO, PL, MI, FX, FR) and ENDATA; names and numbers have at most 29
   characters and lines at most 99; row names are distinct, and an OBJSENSE section
   asking for the maximum gives 2029 (the method minimises).  As in KXreadMPSFile, later
   RHS and bound sets and repeated entries of a column are skipped.  The result goes to
   the binary file pszSolFile, which KXreadSolutionFileLP reads.  *pnStatus receives the
   status (1 or 2, or KX_STATUS_INFEASIBLE with no file written: a file an earlier run
   left at pszSolFile is removed), *pnCons and *pnVars the file's row and column
   counts; on an error they keep what they held.  *pnErrorLine
   receives -1, or the zero-based line of a syntax error (2581 to 2593, and 2029).
   Progress lines go to the model's log function.  Every output pointer may be null. */
KXAPI int KXsolveFileLP(KXmodel pModel, const char *pszMpsFile, const char *pszSolFile,
                        int nBasketSize, int nSelectCount, int nReserved, int *pnStatus,
                        int *pnCons, int64_t *pnVars, int64_t *pnErrorLine);
/* Reads a solution file of KXsolveFileLP: status, objective, rows, columns, structural
   columns of the final working set, passes, seconds, the primal values of columns
   jFirst to jLast (0 <= jFirst <= jLast < columns; padPrimal has room for
   jLast - jFirst + 1) and every row's dual value (padDual has room for the row count).
   A file with status KX_STATUS_INFEASIBLE gives only the status.  nReserved has no
   effect.  Null outputs are not written (a null padPrimal skips the column range
   check).  2002 when the file cannot be opened, 2596 for a file that is short, not
   of this format, or a column range outside it. */
KXAPI int KXreadSolutionFileLP(const char *pszSolFile, int nReserved, int64_t jFirst,
                               int64_t jLast, int *pnStatus, double *pdObjval, int *pnCons,
                               int64_t *pnVars, int *pnStructural, int *pnPasses,
                               double *pdSeconds, double *padPrimal, double *padDual);

/* A sparse vector: the host fills nNnz entries of the two arrays (room for
   nCapacity), the record index (its slot in the store's index file) and three values
   of its own.  The arrays belong to the record; KXdeleteSPV frees them. */
typedef struct KXspv {
  int nCapacity;
  int nNnz;
  int nRecordIndex;
  double dValue1;
  double dValue2;
  double dValue3;
  int *paiIndices;
  double *padValues;
} KXspv;
/* A store of sparse vectors: a data file base".spv" of records (32 bytes of header and
   12 bytes per entry) and an index file base".coff" of 8-byte record offsets. */
typedef struct SpvFile SpvFile;

/* A vector with room for nCapacity entries (null when nCapacity < 0 or memory runs
   out); pEnv is not used. */
KXAPI KXspv *KXcreateSPV(KXenv pEnv, int nCapacity);
/* Frees the vector and clears *ppSpv; a cleared handle is left alone.  2010 for a
   null address. */
KXAPI int KXdeleteSPV(KXspv **ppSpv);
/* Creates (emptying) or opens for appending the two files of a store; base names have
   at most 249 characters.  *pnErrorcode (may be null): 0, 2010 for a null name, 2001,
   or 2002 when a file cannot be opened or the name is too long. */
KXAPI SpvFile *KXbioNewFile(KXenv pEnv, const char *pszBaseName, int *pnErrorcode);
KXAPI SpvFile *KXbioOpenFile(KXenv pEnv, const char *pszBaseName, int *pnErrorcode);
/* Closes both files and frees the handle: 0, or 2010 for a null handle. */
KXAPI int KXbioCloseFile(SpvFile *pFile);
/* Number of slots of the index file (0 for a null handle). */
KXAPI int KXbioGetSPVCount(SpvFile *pFile);
/* Writes (reads) the data-file offset of record iSlot: 1 when done (for a write, when
   the bytes reached the file), else 0. */
KXAPI int KXbioWriteIdxAt(SpvFile *pFile, int iSlot, int64_t nOffset);
KXAPI int KXbioReadIdxAt(SpvFile *pFile, int iSlot, int64_t *pnOffset);
/* Writes the vector at byte nOffset of the data file (or, for KXbioAppendSPV, at its
   end) and its offset into index slot nRecordIndex; reads the vector stored at
   nOffset.  Each returns the number of items moved, 5 + 2 * nNnz for a vector with
   entries, 0 for one without (whose header still moves) and 0 when refused: a data
   file past 2147483647 bytes, an entry count above the capacity, and in a store opened
   by KXbioOpenFile a write anywhere but at the end of both files.  A write whose bytes
   (the index slot's or the record's) do not reach the file also gives 0. */
KXAPI int KXbioWriteSPVAt(SpvFile *pFile, int64_t nOffset, KXspv *pSpv);
KXAPI int KXbioAppendSPV(SpvFile *pFile, KXspv *pSpv);
KXAPI int KXbioReadSPVAt(SpvFile *pFile, int nOffset, KXspv *pSpv);
/* @end sprint */

#ifdef __cplusplus
}
#endif

#endif /* KAVOR_H */
