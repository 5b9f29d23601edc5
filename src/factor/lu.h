// Sparse LU factor of the simplex basis.
//
// The factor holds B = (row/column permutations) L U of an m x m basis matrix whose
// columns are named by basis positions 0 ... m-1 and whose rows are the constraint
// rows 0 ... m-1.  It solves B x = a (lu_ftran) and y B = c (lu_btran), replaces one
// basis column at a time (lu_update) and tells its owner when a fresh factorization
// pays off (lu_refactor_test).  The package never sees the model: it reads the basis
// columns through a callback given at creation.
//
// Typical use:
//   lu_create, the option setters, lu_print_options;
//   per basis lu_factor (on status 1: lu_get_num_rejected / lu_get_rejected, repair,
//   factor again); between factorizations lu_ftran (keep = 1 for the entering column),
//   lu_btran, lu_update, lu_refactor_test; finally lu_free.
#pragma once

#include <vector>

// Result codes of the package.
enum {
  LU_OK = 0,            // the factor represents the current basis
  LU_SINGULAR = 1,      // some basis positions were left without a pivot
  LU_NOMEM = 2,         // an allocation failed
  LU_FAILED = 3,        // inconsistent storage, or an update that could not be done
  LU_NOROWS = 5,        // refactorization of a factor with fewer than one row
  LU_UNKNOWN_ID = 1001, // option or information id not known
  LU_EMPTY_RESULT = 1002 // a sparse solve produced an empty result
};

// Answers of lu_refactor_test.
enum { LU_REFACTOR_NOW = 2, LU_REFACTOR_ADVISED = 10 };

// Integer options.
enum {
  SLU_IPAR_NUM_CANDITS = 1300,
  SLU_IPAR_MAX_UPDATES = 1301,
  SLU_IPAR_PRINT_LEVEL = 1302,
  SLU_IPAR_UPDATE_TYPE = 1303,
  SLU_IPAR_USE_PIVCOL = 1304,
  SLU_IPAR_MEM_EXP = 1305,
  SLU_IPAR_ISDEBUG = 1307
};

// Double options.
enum {
  SLU_DPAR_EPS_DIAG = 2400,
  SLU_DPAR_EPS_NONZ = 2401,
  SLU_DPAR_EPS_PIVABS = 2402,
  SLU_DPAR_EPS_PIVREL = 2403,
  SLU_DPAR_INI_RCOND = 2404,
  SLU_DPAR_SPVTOL_UPDATE = 2405,
  SLU_DPAR_SPVTOL_FTRAN = 2406,
  SLU_DPAR_SPVTOL_BTRAN = 2407
};

// Information items.
enum {
  LU_INFO_CALLER_1 = 1001,       // stored for the caller
  LU_INFO_CALLER_2 = 1002,       // stored for the caller
  LU_INFO_PIVCOL_SIGN = 1003,    // sign flag of the pivot-column update (write only)
  LU_INFO_PASSES_DONE = 1004,    // factorization passes not ended by lack of memory
  LU_INFO_STABLE = 1005,         // factorizations accepted by the stability test
  LU_INFO_PASSES_ALL = 1006,     // all factorization passes
  LU_INFO_PASSES_LAST = 1007,    // passes made by the last lu_factor call
  LU_INFO_PIVCOL_VALUE = 2001    // pivot value of the pivot-column update (write only)
};

// Vector record.  For the vectors handed to lu_ftran / lu_btran a count >= 0 means
// packed storage (values[k] belongs to indices[k]) and a negative count means dense
// storage (values of length m, indices unused).
struct LuVector {
  int count;
  int *indices;
  double *values;
};

// Column callback: for a column identifier taken from the basis header it returns the
// number of entries and points *rows (0 ... m-1) and *values at them.  The arrays stay
// owned by the caller and must stay valid during lu_factor.
typedef int (*LuColumnFn)(void *context, int column, const int **rows, const double **values);

// A work vector owned by the factor: values dense over m+1 slots and zero outside
// the pattern listed in indices[0 .. count).
struct LuWorkVector {
  int count = 0;
  std::vector<int> indices;
  std::vector<double> values;
};

struct LuCore;

struct LuFactor {
  int m = 0;
  double eps_nonz = 2.22044604925032e-16;  // SLU_DPAR_EPS_NONZ
  double eps_diag = 1e-6;                  // SLU_DPAR_EPS_DIAG
  double eps_pivrel = 0.01;                // SLU_DPAR_EPS_PIVREL
  double eps_pivabs = 1e-10;               // SLU_DPAR_EPS_PIVABS
  double ini_rcond = 0.01;                 // SLU_DPAR_INI_RCOND
  double piv_tol = 0.01;                   // working relative pivot tolerance u
  double spvtol_update = 0.001;            // SLU_DPAR_SPVTOL_UPDATE
  double spvtol_ftran = 0.2;               // SLU_DPAR_SPVTOL_FTRAN
  double spvtol_btran = 0.1;               // SLU_DPAR_SPVTOL_BTRAN
  double stab_target = 0.01;               // working stability target t
  int num_candits = 4;                     // SLU_IPAR_NUM_CANDITS
  int update_type = 1;                     // SLU_IPAR_UPDATE_TYPE
  int print_level = 2;                     // SLU_IPAR_PRINT_LEVEL
  int max_updates = 500;                   // SLU_IPAR_MAX_UPDATES
  int use_pivcol = 0;                      // SLU_IPAR_USE_PIVCOL
  int mem_exp = 5;                         // SLU_IPAR_MEM_EXP
  int isdebug = 7003120;                   // SLU_IPAR_ISDEBUG
  bool dense_tail = true;  // the nucleus may finish a dense active block in a dense array
  int fill = 0;          // eta entries added by updates since the last factorization
  int n_updates = 0;     // updates since the last factorization
  int info_caller1 = 0;  // item 1001
  int info_caller2 = 0;  // item 1002
  int n_stable = 0;      // item 1005
  int n_passes_ok = 0;   // item 1004
  int n_passes = 0;      // item 1006
  int n_passes_last = 0; // item 1007
  LuWorkVector scatter;  // input side of the sparse solves
  LuWorkVector scatter_more[2];  // input sides of the second and third lu_ftran_multi solve
  LuWorkVector result;   // dense result side of the sparse solves
  LuWorkVector kept;     // column kept by lu_ftran for the next lu_update
  LuCore *core = nullptr;
  void *context = nullptr;
  LuColumnFn column_fn = nullptr;
};

// Record, options and queries.
LuFactor *lu_create(int m, void *context, LuColumnFn column_fn, int *status);
void lu_free(LuFactor **factor);
int lu_set_int_param(LuFactor *f, int id, int value);
int lu_set_dou_param(LuFactor *f, int id, double value);
int lu_get_int_info(const LuFactor *f, int id, int *value);
int lu_set_int_info(LuFactor *f, int id, int value);
int lu_set_dou_info(LuFactor *f, int id, double value);
int lu_get_status(const LuFactor *f);
int lu_get_num_rejected(const LuFactor *f, int *count);
int lu_get_rejected(const LuFactor *f, int *position, int *row, int k);
int lu_num_updates(const LuFactor *f);
int lu_get_l_nonzeros(const LuFactor *f);
int lu_get_u_nonzeros(const LuFactor *f);
int lu_get_fill(const LuFactor *f);
int lu_get_refactor_code(const LuFactor *f);
void lu_noop();
void lu_print_options(const LuFactor *f);

// Factorization of the basis whose position k is the column header[k].
int lu_factor(LuFactor *f, const int *header);

// Solves.  lu_ftran: B x = in (in by row, out by basis position); keep != 0 keeps the
// vector that the next lu_update needs.  lu_btran: y B = in (in by basis position,
// out by row).  Return 0, LU_EMPTY_RESULT, or LU_FAILED when the factor is not usable
// or the input names a row or position outside 0 ... m-1.
int lu_ftran(LuFactor *f, LuVector *in, LuVector *out, int keep);
// FTRAN of k right-hand sides in[0 .. k) into out[0 .. k) (1 <= k <= 3) with one
// factor: the same results and return codes (status[v]) as k calls of lu_ftran, the
// first with the given keep and the others without (an input index outside 0 ...
// m-1 fails them all); with packed inputs and update type 1 the parts they would all
// sweep are swept once.  An input vector and an output vector may share arrays only
// within the same v.
void lu_ftran_multi(LuFactor *f, int k, LuVector *const *in, LuVector *const *out, int keep,
                    int *status);
int lu_btran(LuFactor *f, LuVector *in, LuVector *out);

// Replaces the column at basis position r by the column kept by the last lu_ftran.
int lu_update(LuFactor *f, int r);

// 2: the limit is reached, refactorize now; 10: refactorizing pays off; 0 otherwise.
int lu_refactor_test(const LuFactor *f, int limit, int minimum);
