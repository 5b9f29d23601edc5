// Presolve rounding: an integer point of a mixed-integer model built from its row and
// column structure alone, before any relaxation is solved.  MIP presolve runs it once
// per presolve run and installs what it finds as the model's MIP solution; the
// branch-and-bound root runs it once and offers what it hands back.
//
// The heuristic allocates nothing: its caller lends two work arrays and two zeroed
// scratch arrays, which the phases carve into fixed segments (see PresolveRoundWork).
#pragma once

#include "kavor.h"
#include "mip/prop/bb_ipdata.h"
#include "mip/prop/bb_lpdata.h"
#include "runtime/timestamp.h"

struct MipOptions;

// Sort record laid over the sort segment of the f64 work array (two f64 slots).
struct PresolveRoundEntry {
  int index;     // a column or a row
  int count;     // signed length or weight
  double value;  // sort key
};
static_assert(sizeof(PresolveRoundEntry) == 2 * sizeof(double), "two f64 slots per entry");

// Row flag written by the one-direction extension: the row holds with every free
// column at its value nearest zero.
constexpr unsigned PRND_ROW_ZERO_POINT = 0x400000u;
// Column classes of columns that the extension turned one-direction.
constexpr short PRND_CLASS_DOWN = 21;  // prefers its lower bound (like 3)
constexpr short PRND_CLASS_UP = 22;    // prefers its upper bound (like 4)
// Row flags of rows the one-direction columns can always satisfy.
constexpr unsigned PRND_ROW_BOUND_OK = 0x2000u | 0x200u;

// The segments of the work set (Part of the driver's contract with its phases).
struct PresolveRoundWork {
  double *x;          // n
  double *row_resid;  // m
  PresolveRoundEntry *sort_buf;  // up to n
  int *sort_out;      // count-sort output, n ints from dwork + 3n + m
  int *col_state;     // n
  int *col_list;      // n
  int *row_cnt;       // m
  int *iwork_tail;    // from 2n + m
  int *buckets;       // iwork from 2n
};

// The model objects every phase reads.
struct PresolveRoundModel {
  BbLpData *lp;
  BbIpData *ip;
  double *lb, *ub, *rhs, *cost;
  MipOptions *opts;
  int n, m;
  double sigma;      // objective sense
  double zero_tol, feas_tol;
};

// Comparators (strict orders for std::sort): ties of value within 1e-10.
bool rnd_cmp_value_count(const PresolveRoundEntry &a, const PresolveRoundEntry &b);
bool rnd_cmp_negcount_value(const PresolveRoundEntry &a, const PresolveRoundEntry &b);
bool rnd_cmp_count_value(const PresolveRoundEntry &a, const PresolveRoundEntry &b);
// 1 when the sizes of the lent arrays meet the layout.
int rnd_work_fits(int n, int m, int ndwork, int niwork);
PresolveRoundWork rnd_carve_work(int n, int m, double *dwork, int *iwork);

// Side flags of a row, kept in the second row flag word: only the <= side (2) or only
// the >= side (4) of an equality row is enforced.  The column classification sets them
// on the exception row of an almost one-sided column.
constexpr unsigned PRND_SIDE_LE = 2u;
constexpr unsigned PRND_SIDE_GE = 4u;

// Row terms shared by the searches.
unsigned rnd_pre_side_flags(const BbLpData *lp, int i);
// Residual r of row i is excused by the row's side flags.
bool rnd_pre_excused(const BbLpData *lp, int i, double r, double tol);
bool rnd_pre_counted_row(const BbLpData *lp, int i);
bool rnd_pre_row_ok(int sense, double r, double tol);
// A counted row the bound-satisfied flag does not excuse from the searches' tests.
bool rnd_pre_tracked_row(const BbLpData *lp, int i);
// A row that breaks its sense at residual r after its side flags' excuse.
bool rnd_pre_side_violated(const BbLpData *lp, int i, double r, double tol);
int rnd_int_index(const BbIpData *ip, int j);

// Move primitives.
void rnd_pre_set_value(const BbLpData *lp, double *x, double *R, double v, int j);
int rnd_pre_move_ok(const BbLpData *lp, const double *x, const double *R, double v, int j, int skip,
                    double tol, int strict);
int rnd_pre_blocking_row(const BbLpData *lp, const double *x, const double *R, double v, int j, int skip,
                         double tol, double *coef, void *unused);

// Feasible range of one column; 1 with [lo, hi], 0 when a row cannot be met.
int rnd_pre_feasible_range(const BbLpData *lp, const BbIpData *ip, const double *lb, const double *ub,
                           const double *x, const double *R, int j, double *lo, double *hi, double tol,
                           int mode, int skip);

// Trial moves and pair shifts of the second search's repair pass.
int rnd_pre_eval_move(const BbLpData *lp, const double *x, const double *R, double v, int j, int skip,
                      double tol, int *repaired, int allAfter);
int rnd_pre_shift_pair(int j, const BbLpData *lp, const double *lb, const double *ub, double tol, double *x,
                       double *R, const int *rowFixer);
int rnd_pre_fix_by_designated(const BbLpData *lp, const double *lb, const double *ub, double *x, double *R,
                              int j, double tol, const int *rowFixer);

// Structure code and one-direction extension.
int rnd_extend_one_direction(const PresolveRoundModel &pm, int *iwork, int niwork);
int rnd_lock_release(const PresolveRoundModel &pm, int *downLocks, int *upLocks, int j, int *queue,
                     int *queueLen, double tol);
int rnd_structure_code(const PresolveRoundModel &pm, int *colMark, int *rowMark);

// Point acceptance.  The driver offers only points within their column bounds and
// integral within the integrality tolerance (rnd_point_sound), and hands the measured
// integrality violation to the install.
bool rnd_point_sound(const PresolveRoundModel &pm, const double *x, double *intViol);
int rnd_install_incumbent(const BbLpData *lp, MipOptions *opts, int printLevel, KXmodel model, int *found,
                          double *objOut, double timeLimit, TimeStamp start, const double *x,
                          const double *rowResid, double objective, int notify, double *saveBuf,
                          double intViol);
int rnd_offer_point(const BbLpData *lp, const MipOptions *opts, const double *x, const double *rowResid,
                    double objective, double *objBb, double *xOut, double *violBb, int *foundBb);

// Constructive starts.  -2 unbounded, 0 no point, 1 a point in x.
int rnd_one_direction_start(const PresolveRoundModel &pm, const PresolveRoundWork &w, double *objective);
int rnd_one_direction_greedy(const PresolveRoundModel &pm, int count, PresolveRoundEntry *list, double *x,
                             double *rowResid, double *objective, int *colState, int *colList, int *buckets,
                             int *sortOut);
int rnd_count_sort(const PresolveRoundModel &pm, int count, PresolveRoundEntry *entries, int *buckets,
                   int *out);
// 1 with a point in x (to be offered), 0 without.
int rnd_set_row_start(const PresolveRoundModel &pm, const PresolveRoundWork &w, double *objective);

// The two rounding searches, tried when the constructive starts give no point.
int rnd_round_search(BbLpData *lp, BbIpData *ip, double *lb, double *ub, double *rhs, double *cost,
                     MipOptions *opts, double *rowResid, int *iwork, int ndwork, int niwork, int *colMark,
                     int *rowMark, double *x);
int rnd_round_search2(BbLpData *lp, BbIpData *ip, double *lb, double *ub, double *rhs, double *cost,
                      MipOptions *opts, double *rowResid, int *iwork, int ndwork, int niwork, int *colMark,
                      int *rowMark, double *x);

// ---- First rounding search: shared state of its phases ----
// The arrays and tolerances of one run of rnd_round_search, handed to its repair
// passes, set-row moves and exchanges.  c'_k = cost_k * sigma is the minimisation-form
// cost.
struct RoundSearchState {
  BbLpData *lp;
  BbIpData *ip;
  const double *cost;
  double *x, *resid, *base_resid, *work_lb, *work_ub;
  PresolveRoundEntry *entries;                 // n records
  int *down_locks, *up_locks, *row_count;      // n each
  int *chosen, *flagged_rows, *row_list;       // n, n, m
  int *col_mark, *row_mark;                    // n, m
  int n, m;
  double sigma;
  double tol_zero, tol_feas, tol_int;
  int repair_moves;  // moves made by repair entries over both repair passes
};

// Set rows: row class 3 (sign +1) or 15 (sign -1).
bool rnd_pre_is_set_row(const BbLpData *lp, int i);
double rnd_pre_set_sign(const BbLpData *lp, int i);
// Flips a 0/1 column on the search's residuals.
void rnd_pre_flip(RoundSearchState &s, int k);
// Repair passes 1 and 2; 1 when every visited row was repaired, 0 when the search fails.
int rnd_pre_repair_passes(RoundSearchState &s);
// Flips column k in its set row, with a partner taking over its role when needed.
// 1 when the point changed, 0 when it was left as it was.
int rnd_pre_set_swap(RoundSearchState &s, int k, double tol);
// Set-row moves: empty rows, best swap and chain swap (each repeated), conflict swap.
void rnd_pre_empty_rows(RoundSearchState &s);
void rnd_pre_best_swap(RoundSearchState &s);
void rnd_pre_chain_swap(RoundSearchState &s);
void rnd_pre_conflict_swap(RoundSearchState &s);
// Exchanges inside set rows whose row changes the repair columns take up.
double rnd_pre_flip_gain(const RoundSearchState &s, int j, int up, double tol);
double rnd_pre_flip_cost(const RoundSearchState &s, int p, int up, double tol, int skipRow, int *ok);
int rnd_pre_exchange(RoundSearchState &s, int j, int p, double tol, double threshold);
void rnd_pre_exchanges(RoundSearchState &s);
// ---- end of the first rounding search ----

// ---- Second rounding search: shared state of placement, repair passes and clean-up ----
// The i32 block of 7n + m entries that the second search borrows from iwork or
// allocates: per-column lock counts, untracked-row counts, tabu marks and the move
// list, then (after a gap of 2n) the designated column of every row.
struct RoundSearch2Work {
  int *down_locks;  // tracked 'L'/'G' rows with sense*a <= 0
  int *up_locks;    // tracked 'L'/'G' rows with sense*a > 0
  int *skip_rows;   // rows that are not tracked
  int *tabu;        // 1 once a tabu pass moved the column
  int *move_list;   // columns moved by the current pass or improvement step
  int *row_fixer;   // j+1 one-way, -(j+1) two-way, 0 none
};
constexpr long long rnd_search2_block_size(int n, int m) { return 7LL * n + m; }
RoundSearch2Work rnd_search2_carve(int *block, int n);

// The point and model of one run of the second search.  work is null when no block
// could be had; then the counts, designated columns and improvement are skipped.
struct RoundSearch2State {
  BbLpData *lp;
  const BbIpData *ip;
  const double *lb, *ub, *rhs, *cost;
  int n, m;
  double tol, ztol, sigma;
  double *x, *R;
  int *col_mark;  // 0 free, 1 placed, -2 settled
  const RoundSearch2Work *work;
};

// Tracked rows violated after the side flags' excuse.
int rnd_search2_violated_count(const BbLpData *lp, const double *R, double tol);
// Every non-'N' row satisfied within tol.
bool rnd_search2_plain_ok(const BbLpData *lp, const double *R, double tol);
// r = floor(v + tol), stepped once toward [lo, hi].
double rnd_search2_round(double v, double lo, double hi, double tol);

// One repair sweep over the rows; the number of counted moves.  The count arrays may
// be null (then only class-11 rows are treated); tabu null runs without marks.
int rnd_pre_repair_pass(const BbLpData *lp, const BbIpData *ip, const double *lb, const double *ub,
                        const double *rhs, double tol, const int *colMark, const int *downLocks,
                        const int *upLocks, const int *skipRows, double *x, double *R, int openMode, int limit,
                        int *tabu, int *moveList, int keep, const int *rowFixer);
// Equality clean-up, one-direction repair and objective improvement: 1 when every
// row it looked at was brought within tol, 0 otherwise.
int rnd_search2_finish(const RoundSearch2State &st);
// ---- end of the second search block ----

// The driver.  found_bb null selects presolve mode.  0, or in presolve mode 2017/2023.
int rnd_presolve_rounding(BbLpData *lp, BbIpData *ip, double *lb, double *ub, double *rhs, double *cost,
                          MipOptions *opts, int *colMark, int *rowMark, double *dwork, int *iwork, int ndwork,
                          int niwork, int printLevel, KXmodel model, int *foundOut, double *objOut,
                          double timeLimit, TimeStamp startTime, int notify, double *xOut, double *objBb,
                          double *violBb, int *foundBb);
