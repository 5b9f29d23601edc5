// The parameter catalogue as the tests see it (identifier, kind, level, default and
// range of every parameter) and the environment fixture that reads it back.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "kavor.h"

namespace kxparams {

// Sorts the rows by where a parameter can be set, and so decides which other fields of a Row carry
// data. Rows marked kBoth, kModelOnly or kEnvOnly hold real set and read-back values. In kReadOnly
// rows get1 alone means something, as the value to be read. In kStoc and kNoHome rows the value
// fields are all zero fillers, not expectations. The level follows behaviour rather than the name:
// 619 has STOC in its name but is kBoth, with 0 and 7 as working values and -1 as refused.
enum Level { kBoth, kModelOnly, kEnvOnly, kReadOnly, kStoc, kNoHome };

// One parameter: its identifier (number and header name), kind, level, two values to
// set with what reads back, values refused at environment level, and the bounds that
// the range query reports.
struct Row {
  // The identifier written out as a literal, independent of the header. Keeping it next to id
  // means a renumbered macro shows up as a difference between the two fields instead of passing
  // unnoticed.
  int number;
  // The identifier as kavor.h defines it, and the one that the fixture's helpers pass to the
  // library. The kNoHome rows use no macro, so there id repeats the literal, as in 4064 and 4064.
  int id;
  // Spelled exactly like the macro used for id. The kNoHome rows have no such macro and carry the
  // number as text instead, for example "4073".
  const char *name;
  // Either 'I' for an int parameter or 'D' for a double one. The fixture's helpers test for 'I'
  // alone and treat any other character as double, so a mistyped kind would send an int parameter
  // through the double calls without a complaint from the compiler.
  char kind;
  // Not consulted by the fixture's helpers, which work on the environment whatever the level says.
  // Code that walks the table has to look at it before trusting the value fields.
  Level level;
  // Two pairs: after setting set1 the parameter reads get1, after set2 it reads get2. The members
  // differ where the library stores something else than it was given: row 30 sets -1 and reads
  // 2147483647, and row 58 sets 25 and reads 0. Doubles serve both kinds because they hold each
  // 32-bit int exactly. In kReadOnly rows set1 is a filler and get1 is the fixed reading, such as
  // 7 for row 990.
  double set1, get1, set2, get2;
  // Aggregate initialisation fills the unused slots with 0.0, and 0 is also a genuine refused
  // value in some rows, so a slot's content can't show whether it counts. Refused values need not
  // lie outside the accepted ones either: row 4800 takes -1 and 6 but refuses 0, and row 4900
  // takes -0.5 and 0.5 but refuses 0.0.
  double bad[3];
  // How many leading entries of bad are real, from 0 to 3. Loops must stop here: row 30 lists {-2}
  // with a count of 1, and the zeros behind it are padding, while in row 22, {-2, 2, 0} with a
  // count of 3, the zero is a real case. Raise the count together with the list when adding a
  // value.
  int nBad;
  // False where the row records no range. The two bounds that follow are then zero fillers and
  // must not be compared with anything.
  bool hasQuery;
  // What the range query reports, which is not the same as what the setter accepts, so neither can
  // be derived from the other. Row 54 reports 1e-16 to 0.0001 yet stores 0.0 and 2.5; row 327
  // reports an upper bound of 3 yet takes 4; row 55 reports 2147483647 yet refuses 2; row 395
  // reports -1 to 1 yet refuses 0. Record here what the query returns, even where the set values
  // disagree.
  double queryLo, queryHi;
};

// The initialisers are positional, so a new field in the middle of Row shifts the meaning of every
// value after it; append fields at the end or edit all rows. The rows are grouped, not sorted:
// 4060 comes before 150, and 322 follows 999, so a lookup has to scan rather than bisect. Being
// const at namespace scope, the array has internal linkage, and each source file that includes
// this header gets its own copy without a clash at link time.
const Row kRows[] = {
    {22, KX_IPARAM_OBJSENSE, "KX_IPARAM_OBJSENSE", 'I', kModelOnly, -1, -1, 1, 1, {-2, 2, 0}, 3, true, -1, 1},
    {23, KX_DPARAM_CALLBACKFREQ, "KX_DPARAM_CALLBACKFREQ", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, 0.0, 1e+30},
    {24, KX_DPARAM_OBJPRINTMUL, "KX_DPARAM_OBJPRINTMUL", 'D', kModelOnly, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1e+30, 1e+30},
    {25, KX_IPARAM_CHECK_FOR_ERRORS, "KX_IPARAM_CHECK_FOR_ERRORS", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -1, 2147483647},
    {26, KX_IPARAM_ALLOW_CNTRLBREAK, "KX_IPARAM_ALLOW_CNTRLBREAK", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {27, KX_IPARAM_DECOMPOSITION_TYPE, "KX_IPARAM_DECOMPOSITION_TYPE", 'I', kModelOnly, 0, 0, 6, 6, {-1, 7}, 2, true, 0, 6},
    {29, KX_IPARAM_LP_SCALE, "KX_IPARAM_LP_SCALE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {30, KX_IPARAM_LP_ITRLMT, "KX_IPARAM_LP_ITRLMT", 'I', kBoth, -1, 2147483647, 6, 6, {-2}, 1, true, -1, 2147483647},
    {31, KX_IPARAM_SPLEX_PPRICING, "KX_IPARAM_SPLEX_PPRICING", 'I', kBoth, -1, -1, 2, 2, {-2, 3}, 2, true, -1, 2},
    {32, KX_IPARAM_SPLEX_REFACFRQ, "KX_IPARAM_SPLEX_REFACFRQ", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {33, KX_IPARAM_BARRIER_SOLVER, "KX_IPARAM_BARRIER_SOLVER", 'I', kBoth, 4, 4, 7, 7, {3, 8}, 2, true, 4, 7},
    {34, KX_IPARAM_PROB_TO_SOLVE, "KX_IPARAM_PROB_TO_SOLVE", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {35, KX_IPARAM_LP_PRINTLEVEL, "KX_IPARAM_LP_PRINTLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {36, KX_IPARAM_MPS_OBJ_WRITESTYLE, "KX_IPARAM_MPS_OBJ_WRITESTYLE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {37, KX_IPARAM_SPLEX_DPRICING, "KX_IPARAM_SPLEX_DPRICING", 'I', kBoth, -1, -1, 4, 4, {-2, 5}, 2, true, -1, 5},
    {38, KX_IPARAM_SOL_REPORT_STYLE, "KX_IPARAM_SOL_REPORT_STYLE", 'I', kModelOnly, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {39, KX_IPARAM_INSTRUCT_LOADTYPE, "KX_IPARAM_INSTRUCT_LOADTYPE", 'I', kModelOnly, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {40, KX_IPARAM_SPLEX_DUAL_PHASE, "KX_IPARAM_SPLEX_DUAL_PHASE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {41, KX_IPARAM_LP_PRELEVEL, "KX_IPARAM_LP_PRELEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {42, KX_IPARAM_STRING_LENLMT, "KX_IPARAM_STRING_LENLMT", 'I', kModelOnly, 1, 1, 256, 256, {0, 257}, 2, true, 1, 256},
    {43, KX_IPARAM_USE_NAMEDATA, "KX_IPARAM_USE_NAMEDATA", 'I', kModelOnly, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {44, KX_IPARAM_SPLEX_USE_EXTERNAL, "KX_IPARAM_SPLEX_USE_EXTERNAL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, false, 0, 0},
    {45, KX_DPARAM_LP_ITRLMT, "KX_DPARAM_LP_ITRLMT", 'D', kBoth, -1.5, -1.5, 0.5, 0.5, {-2.0}, 1, true, -1.0, 1e+30},
    {51, KX_IPARAM_SOLVER_IUSOL, "KX_IPARAM_SOLVER_IUSOL", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {52, KX_IPARAM_SOLVER_TIMLMT, "KX_IPARAM_SOLVER_TIMLMT", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -1, 2147483647},
    {53, KX_DPARAM_SOLVER_CUTOFFVAL, "KX_DPARAM_SOLVER_CUTOFFVAL", 'D', kModelOnly, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1e+30, 1e+30},
    {54, KX_DPARAM_SOLVER_FEASTOL, "KX_DPARAM_SOLVER_FEASTOL", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 1e-16, 0.0001},
    {55, KX_IPARAM_SOLVER_RESTART, "KX_IPARAM_SOLVER_RESTART", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 2147483647},
    {56, KX_IPARAM_SOLVER_IPMSOL, "KX_IPARAM_SOLVER_IPMSOL", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {57, KX_DPARAM_SOLVER_OPTTOL, "KX_DPARAM_SOLVER_OPTTOL", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 1e-16, 0.0001},
    {58, KX_IPARAM_SOLVER_USECUTOFFVAL, "KX_IPARAM_SOLVER_USECUTOFFVAL", 'I', kBoth, 0, 0, 25, 0, {}, 0, true, 0, 1},
    {59, KX_IPARAM_SOLVER_PRE_ELIM_FILL, "KX_IPARAM_SOLVER_PRE_ELIM_FILL", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, 0, 2147483647},
    {60, KX_DPARAM_SOLVER_TIMLMT, "KX_DPARAM_SOLVER_TIMLMT", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1.0, 1e+30},
    {61, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, "KX_IPARAM_SOLVER_CONCURRENT_OPTMODE", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {62, KX_DPARAM_SOLVER_PERT_FEASTOL, "KX_DPARAM_SOLVER_PERT_FEASTOL", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 1e-16, 0.0001},
    {4060, KX_DPARAM_LP_MIN_FEASTOL, "KX_DPARAM_LP_MIN_FEASTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4061, KX_DPARAM_LP_MAX_FEASTOL, "KX_DPARAM_LP_MAX_FEASTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4062, KX_DPARAM_LP_MIN_OPTTOL, "KX_DPARAM_LP_MIN_OPTTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4063, KX_DPARAM_LP_MAX_OPTTOL, "KX_DPARAM_LP_MAX_OPTTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4066, KX_DPARAM_LP_AIJ_ZEROTOL, "KX_DPARAM_LP_AIJ_ZEROTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4067, KX_DPARAM_LP_PIV_ZEROTOL, "KX_DPARAM_LP_PIV_ZEROTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4068, KX_DPARAM_LP_PIV_BIGTOL, "KX_DPARAM_LP_PIV_BIGTOL", 'D', kModelOnly, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {4069, KX_DPARAM_LP_BIGM, "KX_DPARAM_LP_BIGM", 'D', kModelOnly, 1.0, 1.0, 3.5, 3.5, {0.499}, 1, true, 1.0, 1e+30},
    {4070, KX_DPARAM_LP_BNDINF, "KX_DPARAM_LP_BNDINF", 'D', kModelOnly, 10000000000.0, 10000000000.0, 15000000000.0, 15000000000.0, {4999999999.999}, 1, true, 10000000000.0, 1e+30},
    {4071, KX_DPARAM_LP_INFINITY, "KX_DPARAM_LP_INFINITY", 'D', kModelOnly, 10000000000.0, 10000000000.0, 15000000000.0, 15000000000.0, {4999999999.999}, 1, true, 10000000000.0, 1e+30},
    {4072, KX_IPARAM_LP_PPARTIAL, "KX_IPARAM_LP_PPARTIAL", 'I', kModelOnly, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {4074, KX_IPARAM_LP_DRATIO, "KX_IPARAM_LP_DRATIO", 'I', kModelOnly, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {4076, KX_IPARAM_LP_RATRANGE, "KX_IPARAM_LP_RATRANGE", 'I', kModelOnly, 1, 1, 8, 8, {0}, 1, true, 1, 2147483647},
    {4077, KX_IPARAM_LP_DPSWITCH, "KX_IPARAM_LP_DPSWITCH", 'I', kModelOnly, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {4078, KX_IPARAM_LP_PALLOC, "KX_IPARAM_LP_PALLOC", 'I', kModelOnly, 1, 1, 8, 8, {0}, 1, true, 1, 2147483647},
    {4079, KX_IPARAM_LP_PRTFG, "KX_IPARAM_LP_PRTFG", 'I', kModelOnly, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {4080, KX_IPARAM_LP_OPRFREE, "KX_IPARAM_LP_OPRFREE", 'I', kModelOnly, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {4800, KX_IPARAM_LU_NUM_CANDITS, "KX_IPARAM_LU_NUM_CANDITS", 'I', kBoth, -1, -1, 6, 6, {-2, 0}, 2, false, 0, 0},
    {4801, KX_IPARAM_LU_MAX_UPDATES, "KX_IPARAM_LU_MAX_UPDATES", 'I', kBoth, -1, -1, 6, 6, {-2, 0}, 2, false, 0, 0},
    {4802, KX_IPARAM_LU_PRINT_LEVEL, "KX_IPARAM_LU_PRINT_LEVEL", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, false, 0, 0},
    {4803, KX_IPARAM_LU_UPDATE_TYPE, "KX_IPARAM_LU_UPDATE_TYPE", 'I', kBoth, -1, -1, 2, 2, {-2, 3}, 2, false, 0, 0},
    {4804, KX_IPARAM_LU_USE_PIVCOL, "KX_IPARAM_LU_USE_PIVCOL", 'I', kBoth, -1, -1, 1, 1, {-2, 2}, 2, false, 0, 0},
    {4806, KX_IPARAM_LU_PIVMOD, "KX_IPARAM_LU_PIVMOD", 'I', kBoth, -1, -1, 3, 3, {-2, 4}, 2, false, 0, 0},
    {4900, KX_DPARAM_LU_EPS_DIAG, "KX_DPARAM_LU_EPS_DIAG", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4901, KX_DPARAM_LU_EPS_NONZ, "KX_DPARAM_LU_EPS_NONZ", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4902, KX_DPARAM_LU_EPS_PIVABS, "KX_DPARAM_LU_EPS_PIVABS", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4903, KX_DPARAM_LU_EPS_PIVREL, "KX_DPARAM_LU_EPS_PIVREL", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4904, KX_DPARAM_LU_INI_RCOND, "KX_DPARAM_LU_INI_RCOND", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4905, KX_DPARAM_LU_SPVTOL_UPDATE, "KX_DPARAM_LU_SPVTOL_UPDATE", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4906, KX_DPARAM_LU_SPVTOL_FTRAN, "KX_DPARAM_LU_SPVTOL_FTRAN", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {4907, KX_DPARAM_LU_SPVTOL_BTRAN, "KX_DPARAM_LU_SPVTOL_BTRAN", 'D', kBoth, -0.5, -0.5, 0.5, 0.5, {1.0, 0.0}, 2, false, 0.0, 0.0},
    {150, KX_DPARAM_IPM_TOL_INFEAS, "KX_DPARAM_IPM_TOL_INFEAS", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 0.0, 1e+30},
    {151, KX_DPARAM_IPM_TOL_PATH, "KX_DPARAM_IPM_TOL_PATH", 'D', kBoth, 0.125, 0.125, 0.375, 0.375, {0.0, 0.5}, 2, true, 1e-32, 0.499999999999999},
    {152, KX_DPARAM_IPM_TOL_PFEAS, "KX_DPARAM_IPM_TOL_PFEAS", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {153, KX_DPARAM_IPM_TOL_REL_STEP, "KX_DPARAM_IPM_TOL_REL_STEP", 'D', kBoth, 0.24999975, 0.24999975, 0.74999925, 0.74999925, {0.0, 0.999999}, 2, true, 1e-32, 0.999999},
    {154, KX_DPARAM_IPM_TOL_PSAFE, "KX_DPARAM_IPM_TOL_PSAFE", 'D', kBoth, 0.51, 0.51, 2.51, 2.51, {0.01}, 1, true, 0.01, 1e+30},
    {155, KX_DPARAM_IPM_TOL_DFEAS, "KX_DPARAM_IPM_TOL_DFEAS", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {156, KX_DPARAM_IPM_TOL_DSAFE, "KX_DPARAM_IPM_TOL_DSAFE", 'D', kBoth, 0.0001, 0.0001, 2.5001, 2.5001, {-0.0009499999999999999}, 1, true, 0.0001, 1e+30},
    {157, KX_DPARAM_IPM_TOL_MU_RED, "KX_DPARAM_IPM_TOL_MU_RED", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {158, KX_DPARAM_IPM_BASIS_REL_TOL_S, "KX_DPARAM_IPM_BASIS_REL_TOL_S", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {159, KX_DPARAM_IPM_BASIS_TOL_S, "KX_DPARAM_IPM_BASIS_TOL_S", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {160, KX_DPARAM_IPM_BASIS_TOL_X, "KX_DPARAM_IPM_BASIS_TOL_X", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {161, KX_DPARAM_IPM_BI_LU_TOL_REL_PIV, "KX_DPARAM_IPM_BI_LU_TOL_REL_PIV", 'D', kBoth, 0.24999975, 0.24999975, 0.74999925, 0.74999925, {0.0, 0.999999}, 2, true, 1e-32, 0.999999},
    {162, KX_DPARAM_IPM_CO_TOL_INFEAS, "KX_DPARAM_IPM_CO_TOL_INFEAS", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 0.0, 1e+30},
    {163, KX_DPARAM_IPM_CO_TOL_PFEAS, "KX_DPARAM_IPM_CO_TOL_PFEAS", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {164, KX_DPARAM_IPM_CO_TOL_DFEAS, "KX_DPARAM_IPM_CO_TOL_DFEAS", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {165, KX_DPARAM_IPM_CO_TOL_MU_RED, "KX_DPARAM_IPM_CO_TOL_MU_RED", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {166, KX_IPARAM_IPM_MAX_ITERATIONS, "KX_IPARAM_IPM_MAX_ITERATIONS", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {167, KX_IPARAM_IPM_OFF_COL_TRH, "KX_IPARAM_IPM_OFF_COL_TRH", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {168, KX_IPARAM_IPM_NUM_THREADS, "KX_IPARAM_IPM_NUM_THREADS", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {169, KX_IPARAM_IPM_CHECK_CONVEXITY, "KX_IPARAM_IPM_CHECK_CONVEXITY", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {200, KX_IPARAM_NLP_SOLVE_AS_LP, "KX_IPARAM_NLP_SOLVE_AS_LP", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {201, KX_IPARAM_NLP_SOLVER, "KX_IPARAM_NLP_SOLVER", 'I', kBoth, 4, 4, 10, 10, {3, 11}, 2, true, 4, 10},
    {202, KX_IPARAM_NLP_SUBSOLVER, "KX_IPARAM_NLP_SUBSOLVER", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {203, KX_IPARAM_NLP_PRINTLEVEL, "KX_IPARAM_NLP_PRINTLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {204, KX_DPARAM_NLP_PSTEP_FINITEDIFF, "KX_DPARAM_NLP_PSTEP_FINITEDIFF", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {205, KX_IPARAM_NLP_DERIV_DIFFTYPE, "KX_IPARAM_NLP_DERIV_DIFFTYPE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {206, KX_DPARAM_NLP_FEASTOL, "KX_DPARAM_NLP_FEASTOL", 'D', kBoth, 0.25, 0.25, 0.75, 0.75, {0.0, 1.0}, 2, true, 1e-32, 0.999999999},
    {207, KX_DPARAM_NLP_REDGTOL, "KX_DPARAM_NLP_REDGTOL", 'D', kBoth, 0.25, 0.25, 0.75, 0.75, {0.0, 1.0}, 2, true, 1e-32, 0.999999999},
    {208, KX_IPARAM_NLP_USE_CRASH, "KX_IPARAM_NLP_USE_CRASH", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {209, KX_IPARAM_NLP_USE_STEEPEDGE, "KX_IPARAM_NLP_USE_STEEPEDGE", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {210, KX_IPARAM_NLP_USE_SLP, "KX_IPARAM_NLP_USE_SLP", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {211, KX_IPARAM_NLP_USE_SELCONEVAL, "KX_IPARAM_NLP_USE_SELCONEVAL", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {212, KX_IPARAM_NLP_PRELEVEL, "KX_IPARAM_NLP_PRELEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {213, KX_IPARAM_NLP_ITRLMT, "KX_IPARAM_NLP_ITRLMT", 'I', kBoth, -1, 2147483647, 6, 6, {-2}, 1, true, -1, 2147483647},
    {214, KX_IPARAM_NLP_LINEARZ, "KX_IPARAM_NLP_LINEARZ", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {215, KX_IPARAM_NLP_LINEARITY, "KX_IPARAM_NLP_LINEARITY", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {216, KX_IPARAM_NLP_STARTPOINT, "KX_IPARAM_NLP_STARTPOINT", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {217, KX_IPARAM_NLP_CONVEXRELAX, "KX_IPARAM_NLP_CONVEXRELAX", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -2147483648, 2147483647},
    {218, KX_IPARAM_NLP_CR_ALG_REFORM, "KX_IPARAM_NLP_CR_ALG_REFORM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {219, KX_IPARAM_NLP_QUADCHK, "KX_IPARAM_NLP_QUADCHK", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {220, KX_IPARAM_NLP_AUTODERIV, "KX_IPARAM_NLP_AUTODERIV", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {221, KX_IPARAM_NLP_MAXLOCALSEARCH, "KX_IPARAM_NLP_MAXLOCALSEARCH", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {222, KX_IPARAM_NLP_CONVEX, "KX_IPARAM_NLP_CONVEX", 'I', kModelOnly, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {223, KX_IPARAM_NLP_CONOPT_VER, "KX_IPARAM_NLP_CONOPT_VER", 'I', kBoth, 2, 2, 3, 3, {1, 4}, 2, true, 2, 3},
    {224, KX_IPARAM_NLP_USE_KAVOR_CRASH, "KX_IPARAM_NLP_USE_KAVOR_CRASH", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {225, KX_IPARAM_NLP_STALL_ITRLMT, "KX_IPARAM_NLP_STALL_ITRLMT", 'I', kBoth, 2, 2, 9, 9, {1}, 1, true, 2, 2147483647},
    {226, KX_IPARAM_NLP_AUTOHESS, "KX_IPARAM_NLP_AUTOHESS", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {227, KX_IPARAM_NLP_FEASCHK, "KX_IPARAM_NLP_FEASCHK", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {228, KX_DPARAM_NLP_ITRLMT, "KX_DPARAM_NLP_ITRLMT", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {229, KX_IPARAM_NLP_MAXSUP, "KX_IPARAM_NLP_MAXSUP", 'I', kBoth, -1, 2147483647, 6, 6, {-2}, 1, true, -1, 2147483647},
    {300, KX_IPARAM_MIP_TIMLIM, "KX_IPARAM_MIP_TIMLIM", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -1, 2147483647},
    {301, KX_IPARAM_MIP_AOPTTIMLIM, "KX_IPARAM_MIP_AOPTTIMLIM", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -1, 2147483647},
    {302, KX_IPARAM_MIP_LSOLTIMLIM, "KX_IPARAM_MIP_LSOLTIMLIM", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -1, 2147483647},
    {303, KX_IPARAM_MIP_PRELEVEL, "KX_IPARAM_MIP_PRELEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {304, KX_IPARAM_MIP_NODESELRULE, "KX_IPARAM_MIP_NODESELRULE", 'I', kBoth, 0, 0, 6, 6, {-1, 7}, 2, true, 0, 6},
    {305, KX_DPARAM_MIP_INTTOL, "KX_DPARAM_MIP_INTTOL", 'D', kBoth, 0.125, 0.125, 0.375, 0.375, {0.0, 0.5}, 2, true, 1e-32, 0.49999999999999},
    {306, KX_DPARAM_MIP_RELINTTOL, "KX_DPARAM_MIP_RELINTTOL", 'D', kBoth, 0.125, 0.125, 0.375, 0.375, {0.0, 0.5}, 2, true, 1e-32, 0.4999999999},
    {307, KX_DPARAM_MIP_RELOPTTOL, "KX_DPARAM_MIP_RELOPTTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 1e-32, 0.999999999},
    {308, KX_DPARAM_MIP_PEROPTTOL, "KX_DPARAM_MIP_PEROPTTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 1e-32, 1.0},
    {309, KX_IPARAM_MIP_MAXCUTPASS_TOP, "KX_IPARAM_MIP_MAXCUTPASS_TOP", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {310, KX_IPARAM_MIP_MAXCUTPASS_TREE, "KX_IPARAM_MIP_MAXCUTPASS_TREE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {311, KX_DPARAM_MIP_ADDCUTPER, "KX_DPARAM_MIP_ADDCUTPER", 'D', kBoth, 0.0, 0.0, 100.0, 100.0, {-0.001, 150.001}, 2, true, 0.0, 100.0},
    {312, KX_DPARAM_MIP_ADDCUTPER_TREE, "KX_DPARAM_MIP_ADDCUTPER_TREE", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {313, KX_IPARAM_MIP_MAXNONIMP_CUTPASS, "KX_IPARAM_MIP_MAXNONIMP_CUTPASS", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {314, KX_IPARAM_MIP_CUTLEVEL_TOP, "KX_IPARAM_MIP_CUTLEVEL_TOP", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {315, KX_IPARAM_MIP_CUTLEVEL_TREE, "KX_IPARAM_MIP_CUTLEVEL_TREE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {316, KX_IPARAM_MIP_CUTTIMLIM, "KX_IPARAM_MIP_CUTTIMLIM", 'I', kBoth, 0, 0, 25, 25, {}, 0, true, -1, 2147483647},
    {317, KX_IPARAM_MIP_CUTDEPTH, "KX_IPARAM_MIP_CUTDEPTH", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {318, KX_IPARAM_MIP_CUTFREQ, "KX_IPARAM_MIP_CUTFREQ", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {319, KX_IPARAM_MIP_HEULEVEL, "KX_IPARAM_MIP_HEULEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {320, KX_IPARAM_MIP_PRINTLEVEL, "KX_IPARAM_MIP_PRINTLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {321, KX_IPARAM_MIP_PREPRINTLEVEL, "KX_IPARAM_MIP_PREPRINTLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {323, KX_IPARAM_MIP_USECUTOFFOBJ, "KX_IPARAM_MIP_USECUTOFFOBJ", 'I', kBoth, 0, 0, 25, 0, {}, 0, true, 0, 1},
    {324, KX_IPARAM_MIP_STRONGBRANCHLEVEL, "KX_IPARAM_MIP_STRONGBRANCHLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {325, KX_IPARAM_MIP_TREEREORDERLEVEL, "KX_IPARAM_MIP_TREEREORDERLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {326, KX_IPARAM_MIP_BRANCHDIR, "KX_IPARAM_MIP_BRANCHDIR", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {327, KX_IPARAM_MIP_TOPOPT, "KX_IPARAM_MIP_TOPOPT", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 3},
    {328, KX_IPARAM_MIP_REOPT, "KX_IPARAM_MIP_REOPT", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {329, KX_IPARAM_MIP_SOLVERTYPE, "KX_IPARAM_MIP_SOLVERTYPE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {330, KX_IPARAM_MIP_KEEPINMEM, "KX_IPARAM_MIP_KEEPINMEM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {331, KX_IPARAM_MIP_BRANCHRULE, "KX_IPARAM_MIP_BRANCHRULE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {332, KX_DPARAM_MIP_REDCOSTFIX_CUTOFF, "KX_DPARAM_MIP_REDCOSTFIX_CUTOFF", 'D', kBoth, 0.0, 0.0, 0.99, 0.99, {-0.001, 1.486}, 2, true, 0.0, 0.99},
    {333, KX_DPARAM_MIP_ADDCUTOBJTOL, "KX_DPARAM_MIP_ADDCUTOBJTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {334, KX_IPARAM_MIP_HEUMINTIMLIM, "KX_IPARAM_MIP_HEUMINTIMLIM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {335, KX_IPARAM_MIP_BRANCH_PRIO, "KX_IPARAM_MIP_BRANCH_PRIO", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {336, KX_IPARAM_MIP_SCALING_BOUND, "KX_IPARAM_MIP_SCALING_BOUND", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {337, KX_DPARAM_MIP_PSEUDOCOST_WEIGT, "KX_DPARAM_MIP_PSEUDOCOST_WEIGT", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {338, KX_DPARAM_MIP_LBIGM, "KX_DPARAM_MIP_LBIGM", 'D', kBoth, 2.5e+29, 2.5e+29, 7.500000000000001e+29, 7.500000000000001e+29, {0.0, 1e+30}, 2, true, 0.0, 1e+30},
    {339, KX_DPARAM_MIP_DELTA, "KX_DPARAM_MIP_DELTA", 'D', kBoth, 2.5e+29, 2.5e+29, 7.500000000000001e+29, 7.500000000000001e+29, {0.0, 1e+30}, 2, true, 0.0, 1e+30},
    {340, KX_IPARAM_MIP_DUAL_SOLUTION, "KX_IPARAM_MIP_DUAL_SOLUTION", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {341, KX_IPARAM_MIP_BRANCH_LIMIT, "KX_IPARAM_MIP_BRANCH_LIMIT", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {342, KX_DPARAM_MIP_ITRLIM, "KX_DPARAM_MIP_ITRLIM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {343, KX_IPARAM_MIP_AGGCUTLIM_TOP, "KX_IPARAM_MIP_AGGCUTLIM_TOP", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {344, KX_IPARAM_MIP_AGGCUTLIM_TREE, "KX_IPARAM_MIP_AGGCUTLIM_TREE", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {345, KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER, "KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {346, KX_IPARAM_MIP_ANODES_SWITCH_DF, "KX_IPARAM_MIP_ANODES_SWITCH_DF", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {347, KX_DPARAM_MIP_ABSOPTTOL, "KX_DPARAM_MIP_ABSOPTTOL", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 0.0, 1e+30},
    {348, KX_DPARAM_MIP_MINABSOBJSTEP, "KX_DPARAM_MIP_MINABSOBJSTEP", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, 1e-32, 1e+30},
    {349, KX_IPARAM_MIP_PSEUDOCOST_RULE, "KX_IPARAM_MIP_PSEUDOCOST_RULE", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {350, KX_IPARAM_MIP_ENUM_HEUMODE, "KX_IPARAM_MIP_ENUM_HEUMODE", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {351, KX_IPARAM_MIP_PRELEVEL_TREE, "KX_IPARAM_MIP_PRELEVEL_TREE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {352, KX_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE, "KX_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE", 'D', kBoth, 0.0, 0.0, 0.99, 0.99, {-0.001, 1.486}, 2, true, 0.0, 0.99},
    {353, KX_IPARAM_MIP_USE_INT_ZERO_TOL, "KX_IPARAM_MIP_USE_INT_ZERO_TOL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {354, KX_IPARAM_MIP_USE_CUTS_HEU, "KX_IPARAM_MIP_USE_CUTS_HEU", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {355, KX_DPARAM_MIP_BIGM_FOR_INTTOL, "KX_DPARAM_MIP_BIGM_FOR_INTTOL", 'D', kBoth, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, true, 1e-32, 1e+30},
    {366, KX_IPARAM_MIP_STRONGBRANCHDONUM, "KX_IPARAM_MIP_STRONGBRANCHDONUM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {367, KX_IPARAM_MIP_MAKECUT_INACTIVE_COUNT, "KX_IPARAM_MIP_MAKECUT_INACTIVE_COUNT", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {368, KX_IPARAM_MIP_PRE_ELIM_FILL, "KX_IPARAM_MIP_PRE_ELIM_FILL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {369, KX_IPARAM_MIP_HEU_MODE, "KX_IPARAM_MIP_HEU_MODE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {370, KX_DPARAM_MIP_TIMLIM, "KX_DPARAM_MIP_TIMLIM", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1.0, 1e+30},
    {371, KX_DPARAM_MIP_AOPTTIMLIM, "KX_DPARAM_MIP_AOPTTIMLIM", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1.0, 1e+30},
    {372, KX_DPARAM_MIP_LSOLTIMLIM, "KX_DPARAM_MIP_LSOLTIMLIM", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1.0, 1e+30},
    {373, KX_DPARAM_MIP_CUTTIMLIM, "KX_DPARAM_MIP_CUTTIMLIM", 'D', kModelOnly, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1.0, 1e+30},
    {374, KX_DPARAM_MIP_HEUMINTIMLIM, "KX_DPARAM_MIP_HEUMINTIMLIM", 'D', kBoth, 0.0, 0.0, 2.5, 2.5, {-0.001}, 1, true, -1.0, 1e+30},
    {375, KX_IPARAM_MIP_FP_MODE, "KX_IPARAM_MIP_FP_MODE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {376, KX_DPARAM_MIP_FP_WEIGTH, "KX_DPARAM_MIP_FP_WEIGTH", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {377, KX_IPARAM_MIP_FP_OPT_METHOD, "KX_IPARAM_MIP_FP_OPT_METHOD", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {378, KX_DPARAM_MIP_FP_TIMLIM, "KX_DPARAM_MIP_FP_TIMLIM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {379, KX_IPARAM_MIP_FP_ITRLIM, "KX_IPARAM_MIP_FP_ITRLIM", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {380, KX_IPARAM_MIP_FP_HEU_MODE, "KX_IPARAM_MIP_FP_HEU_MODE", 'I', kBoth, 0, 0, 5, 5, {-1, 6}, 2, true, 0, 5},
    {381, KX_DPARAM_MIP_OBJ_THRESHOLD, "KX_DPARAM_MIP_OBJ_THRESHOLD", 'D', kModelOnly, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1e+30, 1e+30},
    {382, KX_IPARAM_MIP_LOCALBRANCHNUM, "KX_IPARAM_MIP_LOCALBRANCHNUM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {383, KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME, "KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {384, KX_DPARAM_MIP_ITRLIM_SIM, "KX_DPARAM_MIP_ITRLIM_SIM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {385, KX_DPARAM_MIP_ITRLIM_NLP, "KX_DPARAM_MIP_ITRLIM_NLP", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {386, KX_DPARAM_MIP_ITRLIM_IPM, "KX_DPARAM_MIP_ITRLIM_IPM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {387, KX_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE, "KX_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {388, KX_IPARAM_MIP_CONCURRENT_TOPOPTMODE, "KX_IPARAM_MIP_CONCURRENT_TOPOPTMODE", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {389, KX_IPARAM_MIP_CONCURRENT_REOPTMODE, "KX_IPARAM_MIP_CONCURRENT_REOPTMODE", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {390, KX_IPARAM_MIP_PREHEU_LEVEL, "KX_IPARAM_MIP_PREHEU_LEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {391, KX_IPARAM_MIP_PREHEU_PRE_LEVEL, "KX_IPARAM_MIP_PREHEU_PRE_LEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {392, KX_IPARAM_MIP_PREHEU_PRINT_LEVEL, "KX_IPARAM_MIP_PREHEU_PRINT_LEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {393, KX_IPARAM_MIP_PREHEU_TC_ITERLIM, "KX_IPARAM_MIP_PREHEU_TC_ITERLIM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {394, KX_IPARAM_MIP_PREHEU_DFE_VSTLIM, "KX_IPARAM_MIP_PREHEU_DFE_VSTLIM", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {395, KX_IPARAM_MIP_PREHEU_VAR_SEQ, "KX_IPARAM_MIP_PREHEU_VAR_SEQ", 'I', kBoth, -1, -1, 1, 1, {-2, 2, 0}, 3, true, -1, 1},
    {400, KX_DPARAM_GOP_OPTTOL, "KX_DPARAM_GOP_OPTTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {401, KX_DPARAM_GOP_FLTTOL, "KX_DPARAM_GOP_FLTTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {402, KX_DPARAM_GOP_BOXTOL, "KX_DPARAM_GOP_BOXTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {403, KX_DPARAM_GOP_WIDTOL, "KX_DPARAM_GOP_WIDTOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {404, KX_DPARAM_GOP_DELTATOL, "KX_DPARAM_GOP_DELTATOL", 'D', kBoth, 0.0, 0.0, 1.0, 1.0, {-0.001, 1.501}, 2, true, 0.0, 1.0},
    {405, KX_DPARAM_GOP_BNDLIM, "KX_DPARAM_GOP_BNDLIM", 'D', kBoth, 0.0, 0.0, 1e+30, 1e+30, {-0.001, 1.5000000000000002e+30}, 2, true, 0.0, 1e+30},
    {406, KX_IPARAM_GOP_TIMLIM, "KX_IPARAM_GOP_TIMLIM", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {407, KX_IPARAM_GOP_OPTCHKMD, "KX_IPARAM_GOP_OPTCHKMD", 'I', kBoth, 0, 0, 2, 2, {-1, 3}, 2, true, 0, 2},
    {408, KX_IPARAM_GOP_BRANCHMD, "KX_IPARAM_GOP_BRANCHMD", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {409, KX_IPARAM_GOP_MAXWIDMD, "KX_IPARAM_GOP_MAXWIDMD", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {410, KX_IPARAM_GOP_PRELEVEL, "KX_IPARAM_GOP_PRELEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {411, KX_IPARAM_GOP_POSTLEVEL, "KX_IPARAM_GOP_POSTLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {412, KX_IPARAM_GOP_BBSRCHMD, "KX_IPARAM_GOP_BBSRCHMD", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {413, KX_IPARAM_GOP_DECOMPPTMD, "KX_IPARAM_GOP_DECOMPPTMD", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {414, KX_IPARAM_GOP_ALGREFORMMD, "KX_IPARAM_GOP_ALGREFORMMD", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {415, KX_IPARAM_GOP_RELBRNDMD, "KX_IPARAM_GOP_RELBRNDMD", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {416, KX_IPARAM_GOP_PRINTLEVEL, "KX_IPARAM_GOP_PRINTLEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {417, KX_IPARAM_GOP_BNDLIM_MODE, "KX_IPARAM_GOP_BNDLIM_MODE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {418, KX_IPARAM_GOP_BRANCH_LIMIT, "KX_IPARAM_GOP_BRANCH_LIMIT", 'I', kBoth, -1, 2147483647, 6, 6, {-2}, 1, true, -1, 2147483647},
    {419, KX_IPARAM_GOP_CORELEVEL, "KX_IPARAM_GOP_CORELEVEL", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {420, KX_IPARAM_GOP_OPT_MODE, "KX_IPARAM_GOP_OPT_MODE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {421, KX_IPARAM_GOP_HEU_MODE, "KX_IPARAM_GOP_HEU_MODE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {422, KX_IPARAM_GOP_SUBOUT_MODE, "KX_IPARAM_GOP_SUBOUT_MODE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {423, KX_IPARAM_GOP_USE_NLPSOLVE, "KX_IPARAM_GOP_USE_NLPSOLVE", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, true, 0, 2147483647},
    {424, KX_IPARAM_GOP_LSOLBRANLIM, "KX_IPARAM_GOP_LSOLBRANLIM", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {425, KX_IPARAM_GOP_LPSOPT, "KX_IPARAM_GOP_LPSOPT", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {426, KX_DPARAM_GOP_TIMLIM, "KX_DPARAM_GOP_TIMLIM", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1.0, 1e+30},
    {427, KX_DPARAM_GOP_BRANCH_LIMIT, "KX_DPARAM_GOP_BRANCH_LIMIT", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, true, -1.0, 1e+30},
    {428, KX_IPARAM_GOP_QUADMD, "KX_IPARAM_GOP_QUADMD", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, 0, 1},
    {429, KX_IPARAM_GOP_LIM_MODE, "KX_IPARAM_GOP_LIM_MODE", 'I', kBoth, 0, 0, 3, 3, {-1, 4}, 2, true, 0, 3},
    {430, KX_DPARAM_GOP_ITRLIM, "KX_DPARAM_GOP_ITRLIM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, false, 0.0, 0.0},
    {431, KX_DPARAM_GOP_ITRLIM_SIM, "KX_DPARAM_GOP_ITRLIM_SIM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, false, 0.0, 0.0},
    {432, KX_DPARAM_GOP_ITRLIM_IPM, "KX_DPARAM_GOP_ITRLIM_IPM", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, false, 0.0, 0.0},
    {433, KX_DPARAM_GOP_ITRLIM_NLP, "KX_DPARAM_GOP_ITRLIM_NLP", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, false, 0.0, 0.0},
    {550, KX_IPARAM_IIS_ANALYZE_LEVEL, "KX_IPARAM_IIS_ANALYZE_LEVEL", 'I', kModelOnly, 1, 1, 8, 8, {0}, 1, true, 1, 15},
    {551, KX_IPARAM_IUS_ANALYZE_LEVEL, "KX_IPARAM_IUS_ANALYZE_LEVEL", 'I', kModelOnly, 1, 1, 15, 15, {0, 16}, 2, true, 1, 15},
    {552, KX_IPARAM_IIS_TOPOPT, "KX_IPARAM_IIS_TOPOPT", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {553, KX_IPARAM_IIS_REOPT, "KX_IPARAM_IIS_REOPT", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {554, KX_IPARAM_IIS_USE_SFILTER, "KX_IPARAM_IIS_USE_SFILTER", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {555, KX_IPARAM_IIS_PRINT_LEVEL, "KX_IPARAM_IIS_PRINT_LEVEL", 'I', kBoth, 0, 0, 10, 10, {-1, 11}, 2, true, 0, 10},
    {556, KX_IPARAM_IIS_INFEAS_NORM, "KX_IPARAM_IIS_INFEAS_NORM", 'I', kBoth, 0, 0, 4, 4, {-1, 5}, 2, true, 0, 4},
    {557, KX_IPARAM_IIS_ITER_LIMIT, "KX_IPARAM_IIS_ITER_LIMIT", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {558, KX_DPARAM_IIS_ITER_LIMIT, "KX_DPARAM_IIS_ITER_LIMIT", 'D', kBoth, -1.0, -1.0, 1.5, 1.5, {-1.501}, 1, false, 0.0, 0.0},
    {559, KX_IPARAM_IIS_TIME_LIMIT, "KX_IPARAM_IIS_TIME_LIMIT", 'I', kBoth, -1, -1, 6, 6, {-2}, 1, true, -1, 2147483647},
    {560, KX_IPARAM_IIS_METHOD, "KX_IPARAM_IIS_METHOD", 'I', kBoth, 0, 0, 6, 6, {-1, 7}, 2, true, 0, 6},
    {561, KX_IPARAM_IIS_USE_EFILTER, "KX_IPARAM_IIS_USE_EFILTER", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {562, KX_IPARAM_IIS_USE_GOP, "KX_IPARAM_IIS_USE_GOP", 'I', kBoth, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {590, KX_IPARAM_FMT_ISSQL, "KX_IPARAM_FMT_ISSQL", 'I', kModelOnly, 0, 0, 1, 1, {-1, 2}, 2, true, 0, 1},
    {600, KX_IPARAM_STOC_NSAMPLE_SPAR, "KX_IPARAM_STOC_NSAMPLE_SPAR", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {601, KX_IPARAM_STOC_NSAMPLE_STAGE, "KX_IPARAM_STOC_NSAMPLE_STAGE", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {602, KX_IPARAM_STOC_RG_SEED, "KX_IPARAM_STOC_RG_SEED", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {603, KX_IPARAM_STOC_METHOD, "KX_IPARAM_STOC_METHOD", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {604, KX_IPARAM_STOC_REOPT, "KX_IPARAM_STOC_REOPT", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {605, KX_IPARAM_STOC_TOPOPT, "KX_IPARAM_STOC_TOPOPT", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {606, KX_IPARAM_STOC_ITER_LIM, "KX_IPARAM_STOC_ITER_LIM", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {607, KX_IPARAM_STOC_PRINT_LEVEL, "KX_IPARAM_STOC_PRINT_LEVEL", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {608, KX_IPARAM_STOC_DETEQ_TYPE, "KX_IPARAM_STOC_DETEQ_TYPE", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {609, KX_IPARAM_STOC_CALC_EVPI, "KX_IPARAM_STOC_CALC_EVPI", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {610, KX_IPARAM_STOC_DEBUG_LEVEL, "KX_IPARAM_STOC_DEBUG_LEVEL", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {611, KX_IPARAM_STOC_SAMP_CONT_ONLY, "KX_IPARAM_STOC_SAMP_CONT_ONLY", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {612, KX_IPARAM_STOC_BUCKET_SIZE, "KX_IPARAM_STOC_BUCKET_SIZE", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {613, KX_IPARAM_STOC_MAX_NUMSCENS, "KX_IPARAM_STOC_MAX_NUMSCENS", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {614, KX_IPARAM_STOC_SHARE_BEGSTAGE, "KX_IPARAM_STOC_SHARE_BEGSTAGE", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {615, KX_IPARAM_STOC_NODELP_PRELEVEL, "KX_IPARAM_STOC_NODELP_PRELEVEL", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {616, KX_DPARAM_STOC_TIME_LIM, "KX_DPARAM_STOC_TIME_LIM", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {617, KX_DPARAM_STOC_RELOPTTOL, "KX_DPARAM_STOC_RELOPTTOL", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {618, KX_DPARAM_STOC_ABSOPTTOL, "KX_DPARAM_STOC_ABSOPTTOL", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {619, KX_IPARAM_STOC_DEBUG_MASK, "KX_IPARAM_STOC_DEBUG_MASK", 'I', kBoth, 0, 0, 7, 7, {-1}, 1, false, 0, 0},
    {620, KX_IPARAM_STOC_VARCONTROL_METHOD, "KX_IPARAM_STOC_VARCONTROL_METHOD", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {621, KX_IPARAM_STOC_CORRELATION_TYPE, "KX_IPARAM_STOC_CORRELATION_TYPE", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {622, KX_IPARAM_STOC_WSBAS, "KX_IPARAM_STOC_WSBAS", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {623, KX_IPARAM_STOC_ALD_OUTER_ITER_LIM, "KX_IPARAM_STOC_ALD_OUTER_ITER_LIM", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {624, KX_IPARAM_STOC_ALD_INNER_ITER_LIM, "KX_IPARAM_STOC_ALD_INNER_ITER_LIM", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {625, KX_DPARAM_STOC_ALD_DUAL_FEASTOL, "KX_DPARAM_STOC_ALD_DUAL_FEASTOL", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {626, KX_DPARAM_STOC_ALD_PRIMAL_FEASTOL, "KX_DPARAM_STOC_ALD_PRIMAL_FEASTOL", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {627, KX_DPARAM_STOC_ALD_DUAL_STEPLEN, "KX_DPARAM_STOC_ALD_DUAL_STEPLEN", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {628, KX_DPARAM_STOC_ALD_PRIMAL_STEPLEN, "KX_DPARAM_STOC_ALD_PRIMAL_STEPLEN", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {629, KX_IPARAM_CORE_ORDER_BY_STAGE, "KX_IPARAM_CORE_ORDER_BY_STAGE", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {632, KX_IPARAM_STOC_MAP_MPI2LP, "KX_IPARAM_STOC_MAP_MPI2LP", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {633, KX_IPARAM_STOC_AUTOAGGR, "KX_IPARAM_STOC_AUTOAGGR", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {634, KX_IPARAM_STOC_BENCHMARK_SCEN, "KX_IPARAM_STOC_BENCHMARK_SCEN", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {635, KX_DPARAM_STOC_INFBND, "KX_DPARAM_STOC_INFBND", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {636, KX_IPARAM_STOC_ADD_MPI, "KX_IPARAM_STOC_ADD_MPI", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {637, KX_IPARAM_STOC_ELIM_FXVAR, "KX_IPARAM_STOC_ELIM_FXVAR", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {638, KX_DPARAM_STOC_SBD_OBJCUTVAL, "KX_DPARAM_STOC_SBD_OBJCUTVAL", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {639, KX_IPARAM_STOC_SBD_OBJCUTFLAG, "KX_IPARAM_STOC_SBD_OBJCUTFLAG", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {640, KX_IPARAM_STOC_SBD_NUMCANDID, "KX_IPARAM_STOC_SBD_NUMCANDID", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {641, KX_DPARAM_STOC_BIGM, "KX_DPARAM_STOC_BIGM", 'D', kStoc, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {642, KX_IPARAM_STOC_NAMEDATA_LEVEL, "KX_IPARAM_STOC_NAMEDATA_LEVEL", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {643, KX_IPARAM_STOC_SBD_MAXCUTS, "KX_IPARAM_STOC_SBD_MAXCUTS", 'I', kStoc, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {990, KX_IPARAM_VER_MAJOR, "KX_IPARAM_VER_MAJOR", 'I', kReadOnly, 0, 7, 0, 0, {}, 0, false, 0, 0},
    {991, KX_IPARAM_VER_MINOR, "KX_IPARAM_VER_MINOR", 'I', kReadOnly, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {992, KX_IPARAM_VER_BUILD, "KX_IPARAM_VER_BUILD", 'I', kReadOnly, 0, 1, 0, 0, {}, 0, false, 0, 0},
    {993, KX_IPARAM_VER_REVISION, "KX_IPARAM_VER_REVISION", 'I', kReadOnly, 0, 97, 0, 0, {}, 0, false, 0, 0},
    {999, KX_IPARAM_VER_NUMBER, "KX_IPARAM_VER_NUMBER", 'I', kReadOnly, 0, 700, 0, 0, {}, 0, false, 0, 0},
    {322, KX_DPARAM_MIP_CUTOFFOBJ, "KX_DPARAM_MIP_CUTOFFOBJ", 'D', kBoth, 0.0, 0.0, 12.5, 12.5, {}, 0, true, -1e+30, 1e+30},
    {701, KX_IPARAM_CORRIND_701, "KX_IPARAM_CORRIND_701", 'I', kEnvOnly, 0, 0, 7, 7, {-1}, 1, false, 0, 0},
    {702, KX_DPARAM_CORRIND_702, "KX_DPARAM_CORRIND_702", 'D', kEnvOnly, -1e+30, -1e+30, -5e+29, -5e+29, {-1.5000000000000002e+30}, 1, false, 0.0, 0.0},
    {703, KX_IPARAM_CORRIND_703, "KX_IPARAM_CORRIND_703", 'I', kEnvOnly, 0, 0, 1, 1, {-1, 2}, 2, false, 0, 0},
    {704, KX_DPARAM_CORRIND_704, "KX_DPARAM_CORRIND_704", 'D', kEnvOnly, 0.25, 0.25, 0.75, 0.75, {-0.001, 1.0}, 2, false, 0.0, 0.0},
    {705, KX_IPARAM_CORRIND_705, "KX_IPARAM_CORRIND_705", 'I', kEnvOnly, 0, 0, 1, 1, {-1, 2}, 2, false, 0, 0},
    {706, KX_IPARAM_CORRIND_706, "KX_IPARAM_CORRIND_706", 'I', kEnvOnly, 0, 0, 7, 7, {-1}, 1, false, 0, 0},
    {707, KX_DPARAM_CORRIND_707, "KX_DPARAM_CORRIND_707", 'D', kEnvOnly, 0.5, 0.5, 2.5, 2.5, {0.0}, 1, false, 0.0, 0.0},
    {4064, 4064, "4064", 'D', kNoHome, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {4065, 4065, "4065", 'D', kNoHome, 0.0, 0.0, 0.0, 0.0, {}, 0, false, 0.0, 0.0},
    {4073, 4073, "4073", 'I', kNoHome, 0, 0, 0, 0, {}, 0, false, 0, 0},
    {4075, 4075, "4075", 'I', kNoHome, 0, 0, 0, 0, {}, 0, false, 0, 0},
};

// Gives each test a new environment and two parallel routes to its parameters: the typed calls,
// one function per kind, and the generic calls, one function taking an address. The four Row
// helpers return the library's code untouched, so a test can expect a refusal as easily as a
// success. Since they all act on the same env and the same identifier, a value set by one route
// can be read back by the other. getI and getD serve reads that are expected to succeed.
class EnvParams : public ::testing::Test {
 protected:
  // Runs before each test body on a newly constructed fixture, so settings made in one test's
  // environment are not carried to the next through env. A fatal assertion here makes GoogleTest
  // skip the test body, while TearDown still runs. A derived fixture that overrides SetUp has to
  // call this one before using any helper.
  void SetUp() override {
    // Starts as a non-zero value so that a create call which never writes the code is caught by
    // the check for 0 below. Starting from 0 would let that case pass.
    int err = -1;
    // The result goes straight into the member rather than a local, so TearDown can release the
    // environment even when one of the assertions below ends SetUp early.
    env = KXcreateEnv(&err);
    // ASSERT rather than EXPECT, because every helper passes env to the library and there is no
    // point in going on without it. The macro returns from the enclosing function, which is
    // possible here because SetUp returns void.
    ASSERT_NE(env, nullptr);
    // Checked apart from the handle: an environment that was created but came with a non-zero code
    // also stops the test before its body.
    ASSERT_EQ(err, 0);
  }
  // Called after a failed test body as well as a passed one, so the environment does not outlive
  // its test. The library receives the address of the handle, not the handle itself, so env has to
  // remain a plain member whose address can be taken.
  void TearDown() override { KXdeleteEnv(&env); }

  // Chooses the int or the double setter from the row's kind and hands back its return code
  // unchecked. The value comes as a double for both kinds, so callers can pass set1, set2 or an
  // entry of bad without looking at the kind. Getting the value back needs a separate read, as
  // what is stored may differ from v.
  int setTyped(const Row &r, double v) {
    // The cast drops any fraction towards zero, so 25.0 becomes 25 but 12.7 would become 12 before
    // the library sees it. For an 'I' row v must be a whole number within the range of int:
    // converting something like 3e9 is undefined behaviour in C++, not a clamp, so it could not be
    // used to test how the library treats large values.
    return r.kind == 'I' ? KXsetEnvIntParameter(env, r.id, static_cast<int>(v))
                         : KXsetEnvDouParameter(env, r.id, v);
  }
  // Sets through the one entry point that serves both kinds and takes the address of the value.
  // The compiler can't check the pointed-to type against the identifier, so the choice made here
  // from r.kind is what keeps the two in step. It returns the code just as setTyped does, which
  // lets the same row be run through both and the results compared.
  int setGeneric(const Row &r, double v) {
    if (r.kind == 'I') {
      // A real int object is needed, as the address of v would point at the bytes of a double. On
      // a little-endian machine the first four bytes of 25.0 are all zero, so an int read from
      // there would be 0 instead of 25. The limits on v are those of setTyped.
      int i = static_cast<int>(v);
      // Points at a local that is gone once this helper returns, so the pointer is good for the
      // length of the call only.
      return KXsetEnvParameter(env, r.id, &i);
    }
    // v is a by-value parameter, so this is the address of the helper's own copy; the caller's
    // variable or the const row can't be changed through it.
    return KXsetEnvParameter(env, r.id, &v);
  }
  // Reads through the getter for the row's kind and widens an int result to double, so the caller
  // can compare it with get1 or get2 directly. The return code must be looked at before *v: after
  // a failed int read *v is still overwritten, with 0 if the library wrote nothing. v must point
  // at a valid double, as it is written without a null test.
  int getTyped(const Row &r, double *v) {
    if (r.kind == 'I') {
      // Initialised so that the copy into *v below reads a defined value even if the call fails
      // without writing to i.
      int i = 0;
      // The code is kept in rc because the int still has to be copied out to the caller after the
      // call; returning the call's result directly would lose the value.
      int rc = KXgetEnvIntParameter(env, r.id, &i);
      *v = i;
      // Reached on success and failure alike, so the caller sees the library's own code rather
      // than a simple yes or no.
      return rc;
    }
    // v already has the type this getter fills, so it is passed through with no local in between.
    // What *v holds after a failure is therefore up to the library here, unlike the int branch,
    // which assigns it in any case.
    return KXgetEnvDouParameter(env, r.id, v);
  }
  // The reading counterpart of setGeneric: a single library function fills whatever the address
  // points at, and r.kind decides which type that is. Used after setTyped, it shows whether both
  // routes reach the same stored value. For row 58, setting 25 should read back as 0 by this route
  // as well as by getTyped.
  int getGeneric(const Row &r, double *v) {
    if (r.kind == 'I') {
      // The library must be given room of the right type. Passing v itself for an int parameter
      // would have an int written into part of a double, leaving a meaningless number there. The
      // zero also covers a call that writes nothing.
      int i = 0;
      // The compiler accepts an address of either type here, so a wrong kind in the row would not
      // be noticed when building.
      int rc = KXgetEnvParameter(env, r.id, &i);
      *v = i;
      // As in getTyped, the code is passed on unjudged, and a value obtained with a non-zero code
      // should not be used.
      return rc;
    }
    // For a double parameter the caller's own variable is the target, so no conversion takes place
    // and the stored value arrives bit for bit as the library writes it.
    return KXgetEnvParameter(env, r.id, v);
  }
  // Shorthand for reads that ought to succeed: it takes a bare identifier, checks the code itself
  // and returns the value, so it can stand inside a comparison. It always uses the int getter and
  // has no row to consult, so id must name an int parameter. To test for a refused read, use
  // getTyped or getGeneric, as this one records a failure for any non-zero code.
  int getI(int id) {
    // A marker that no row or conversion in this header expects. If the read fails without
    // writing, the caller's comparison fails with -12345 in the message, instead of matching by
    // chance a common reading such as 0 or -1.
    int v = -12345;
    // EXPECT is required because the ASSERT macros return without a value and would not compile in
    // a function that returns int. The failure is recorded, the test goes on, and the identifier
    // is added to the message, since the line reported is this one and not the caller's.
    EXPECT_EQ(KXgetEnvIntParameter(env, id, &v), 0) << id;
    // Also returned after a failed read, so a single fault can produce two failure messages: one
    // from here and one from the caller's comparison.
    return v;
  }
  // The double counterpart of getI, with the same contract: the identifier must name a double
  // parameter, and a non-zero code is recorded as a non-fatal failure. The int and double
  // identifiers of one limit can be read side by side with the two, for instance 12 from getI and
  // 12.7 from getD after a time limit of 12.7 was set.
  double getD(int id) {
    // The marker stays clear of -1.0, which is a legitimate reading for several limits, so a read
    // that wrote nothing is not mistaken for one of those.
    double v = -12345.0;
    // The check comes before the return so that the failure naming the identifier is reported
    // ahead of any mismatch seen by the caller.
    EXPECT_EQ(KXgetEnvDouParameter(env, id, &v), 0) << id;
    return v;
  }

  // Owned by the fixture: filled in SetUp, released in TearDown, and used by the helpers in
  // between. Tests may pass it to the library but should not delete it themselves, because
  // TearDown passes it to KXdeleteEnv again.
  KXenv env = nullptr;
};


// A value set through one identifier and read through another (or the same), with
// the conversions between the int and double views of one field.
struct Conversion {
  // A readable label for the case. Several cases share the same identifiers and differ only in the
  // value, so the identifier alone would not tell which one failed.
  const char *what;
  // The identifier that is written. It may be the int or the double name of a limit, as many
  // limits have both.
  int setId;
  // Uses the same 'I' and 'D' codes as Row, and must agree with the type of setId, since it tells
  // which setter fits. It is stored separately because the conversions have no Row to take it
  // from.
  char setKind;
  // Held as a double for both kinds. Where setKind is 'I' it has to be a whole number within int
  // range, as the int setter can't receive anything else; fractions such as 12.7 and large values
  // such as 1e12 appear only in 'D' cases.
  double value;
  // When equal to setId, the case shows how the value is adjusted on its way in and out, such as
  // -7 becoming -1. When it is the sibling identifier, the case also shows that both names reach
  // one stored value.
  int getId;
  // Must match the type of getId, and may differ from setKind: writing as 'D' and reading as 'I'
  // is how truncation and the upper limit of int are exercised.
  char getKind;
  // The reading after both steps, storing and viewing. For an int view it is a whole number that
  // fits an int, and INT_MAX is exact in a double, so no tolerance is needed for it.
  double expected;
};

// Each case names its own setting, so the order carries no meaning. An int view drops the fraction
// (42.9 reads 42) and stops at INT_MAX (3e9 reads 2147483647), while a double view keeps 1e10.
// Negative time limits turn into -1, even -0.25, where truncation would give 0. For the LP, NLP
// and GOP count limits, -1 reads as INT_MAX through the int name. Not every negative is folded:
// -1.5 for the LP iteration limit is kept as it is, and a presolve fill of -5 becomes 0.
const Conversion kConversions[] = {
    {"negative int time limit", KX_IPARAM_SOLVER_TIMLMT, 'I', -7, KX_IPARAM_SOLVER_TIMLMT, 'I', -1},
    {"negative int time limit, double view", KX_IPARAM_SOLVER_TIMLMT, 'I', -7,
     KX_DPARAM_SOLVER_TIMLMT, 'D', -1.0},
    {"double time limit, int view", KX_DPARAM_SOLVER_TIMLMT, 'D', 12.7, KX_IPARAM_SOLVER_TIMLMT,
     'I', 12},
    {"small negative double time limit", KX_DPARAM_SOLVER_TIMLMT, 'D', -0.25,
     KX_DPARAM_SOLVER_TIMLMT, 'D', -1.0},
    {"huge time limit, int view", KX_DPARAM_SOLVER_TIMLMT, 'D', 1e12, KX_IPARAM_SOLVER_TIMLMT, 'I',
     INT_MAX},
    {"negative presolve fill", KX_IPARAM_SOLVER_PRE_ELIM_FILL, 'I', -5,
     KX_IPARAM_SOLVER_PRE_ELIM_FILL, 'I', 0},
    {"LP iteration limit 1e9", KX_DPARAM_LP_ITRLMT, 'D', 1e9, KX_IPARAM_LP_ITRLMT, 'I', 1000000000},
    {"LP iteration limit -1", KX_DPARAM_LP_ITRLMT, 'D', -1, KX_IPARAM_LP_ITRLMT, 'I', INT_MAX},
    {"LP iteration limit beyond int", KX_DPARAM_LP_ITRLMT, 'D', 3e9, KX_IPARAM_LP_ITRLMT, 'I',
     INT_MAX},
    {"LP iteration limit as int", KX_IPARAM_LP_ITRLMT, 'I', 500, KX_DPARAM_LP_ITRLMT, 'D', 500.0},
    {"NLP iteration limit 1e10", KX_DPARAM_NLP_ITRLMT, 'D', 1e10, KX_DPARAM_NLP_ITRLMT, 'D', 1e10},
    {"NLP iteration limit 1e10, int view", KX_DPARAM_NLP_ITRLMT, 'D', 1e10, KX_IPARAM_NLP_ITRLMT,
     'I', INT_MAX},
    {"MIP time limit -5", KX_IPARAM_MIP_TIMLIM, 'I', -5, KX_DPARAM_MIP_TIMLIM, 'D', -1.0},
    {"MIP time limit 12.7", KX_DPARAM_MIP_TIMLIM, 'D', 12.7, KX_IPARAM_MIP_TIMLIM, 'I', 12},
    {"MIP aopt time limit", KX_DPARAM_MIP_AOPTTIMLIM, 'D', -3.5, KX_IPARAM_MIP_AOPTTIMLIM, 'I', -1},
    {"MIP last-solution time limit", KX_IPARAM_MIP_LSOLTIMLIM, 'I', 30, KX_DPARAM_MIP_LSOLTIMLIM,
     'D', 30.0},
    {"MIP cut time limit", KX_IPARAM_MIP_CUTTIMLIM, 'I', -3, KX_IPARAM_MIP_CUTTIMLIM, 'I', -1},
    {"MIP heuristic time, int view", KX_DPARAM_MIP_HEUMINTIMLIM, 'D', 3.9,
     KX_IPARAM_MIP_HEUMINTIMLIM, 'I', 3},
    {"MIP heuristic time as int", KX_IPARAM_MIP_HEUMINTIMLIM, 'I', 4, KX_DPARAM_MIP_HEUMINTIMLIM,
     'D', 4.0},
    {"MIP pump time limit", KX_DPARAM_MIP_FP_TIMLIM, 'D', -0.5, KX_DPARAM_MIP_FP_TIMLIM, 'D', -1.0},
    {"MIP iteration limit", KX_DPARAM_MIP_ITRLIM, 'D', -0.25, KX_DPARAM_MIP_ITRLIM, 'D', -1.0},
    {"GOP time limit as int", KX_IPARAM_GOP_TIMLIM, 'I', 60, KX_DPARAM_GOP_TIMLIM, 'D', 60.0},
    {"negative GOP time limit", KX_DPARAM_GOP_TIMLIM, 'D', -5, KX_DPARAM_GOP_TIMLIM, 'D', -1.0},
    {"negative GOP time limit, int view", KX_DPARAM_GOP_TIMLIM, 'D', -5, KX_IPARAM_GOP_TIMLIM, 'I',
     -1},
    {"GOP branch limit none", KX_DPARAM_GOP_BRANCH_LIMIT, 'D', -1, KX_IPARAM_GOP_BRANCH_LIMIT, 'I',
     INT_MAX},
    {"GOP branch limit 42.9", KX_DPARAM_GOP_BRANCH_LIMIT, 'D', 42.9, KX_IPARAM_GOP_BRANCH_LIMIT,
     'I', 42},
    {"IIS iteration limit as int", KX_IPARAM_IIS_ITER_LIMIT, 'I', 100, KX_DPARAM_IIS_ITER_LIMIT,
     'D', 100.0},
    {"IIS iteration limit 2.5", KX_DPARAM_IIS_ITER_LIMIT, 'D', 2.5, KX_IPARAM_IIS_ITER_LIMIT, 'I',
     2},
    {"NLP superbasic limit -1", KX_IPARAM_NLP_MAXSUP, 'I', -1, KX_IPARAM_NLP_MAXSUP, 'I', INT_MAX},
    {"LP iteration limit below -1 at environment", KX_DPARAM_LP_ITRLMT, 'D', -1.5,
     KX_DPARAM_LP_ITRLMT, 'D', -1.5},
    {"zero feasibility tolerance at environment", KX_DPARAM_SOLVER_FEASTOL, 'D', 0.0,
     KX_DPARAM_SOLVER_FEASTOL, 'D', 0.0},
};

}  // namespace kxparams
