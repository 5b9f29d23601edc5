// The implication family of cut separators: one linear inequality at a time is brought
// to a normal form over non-negative variables (every entry shifted to its lower bound
// or complemented at its upper bound) and handed to the generators of implied-bound
// cuts ("IBOU"), flow implication cuts ("FLOW", "FLOP") and disaggregation cuts
// ("DISAGG"); the group disaggregation over variable-bound rows, the row driver and the
// rewrite of implied-bound cuts already in the pool belong to the same family.
//
// Binary literals are coded as in the cut workspace: k + 1 for column k, n + k + 1 for
// its complement 1 - x_k.  A column's variable upper bound x_j <= u_j * literal is
// usable when the workspace names a literal for it, the bound's coefficient is the
// column's upper bound, and the literal's column is a 0-1 integer column under the
// separation bounds.
#pragma once

#include <vector>

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;
struct CutStats;

// Column flag of the row-activity record: the column received a one-binary,
// implied-bound or disaggregation cut in this pass (cleared by the cut framework).
constexpr unsigned SEP_IMPLIED_CUT_DONE = 0x1000;
// Column flag: a continuous column with bounds 0 and 1 that counts as integer.
constexpr unsigned SEP_TREAT_AS_INTEGER = 8;
// Row flags: rows offered to the flow implication and capacity cuts (their linked
// columns lie in one GUB), rows chosen for demand cover cuts, rows that gave no group
// disaggregation cut.
constexpr unsigned SEP_ROW_FLOW_CANDIDATE = 0x10000;
constexpr unsigned SEP_ROW_COFR = 0x20000;
constexpr unsigned SEP_ROW_DISAGG_TRIED = 0x4000;
// Workspace row mark written with SEP_ROW_DISAGG_TRIED.
constexpr unsigned char SEP_ROWMARK_DISAGG_TRIED = 0x20;

namespace sepimpl {

// The context's scratch maps, zero between uses: false when they cannot be had.
bool maps_ready(BnbContext *ctx);

// What a separation call reads: the context, the round's workspace (may be null), the
// bounds the cuts must hold under and the point.
struct Env {
  BnbContext *ctx = nullptr;
  CutWorkspace *work = nullptr;
  const double *lb = nullptr, *ub = nullptr, *x = nullptr;
  int n = 0, m = 0;

  Env(BnbContext *c, CutWorkspace *w, const double *point);
  bool ok() const { return lb && ub && x; }
  bool fixed(int j) const { return lb[j] == ub[j]; }
  bool integer(int j) const;
  bool integer_like(int j) const;  // integer or counted as integer
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  // Literal code of the usable variable upper bound of column j, 0 none.
  int link(int j) const;
  // Literal code of the variable lower bound x_j >= vlb_coef(j) * literal, 0 none.
  int lower_link(int j) const;
  double lower_coef(int j) const;
  double lit_value(int code) const;
  int lit_col(int code) const { return code > n ? code - n - 1 : code - 1; }
  bool lit_plain(int code) const { return code <= n; }
  bool done(int j) const;
  void mark_done(int j) const;
  bool outside_block(int j) const;  // column of another tree in a decomposed search
  int row_sense(int r) const;
  double row_rhs(int r) const;      // working model's rhs less the fixed columns
};

// A cut under construction: repeated columns are merged through the context's column
// position map, which the builder restores when it is cleared or destroyed.
struct CutBuilder {
  BnbContext *ctx;
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
  explicit CutBuilder(BnbContext *c) : ctx(c) {}
  ~CutBuilder() { clear(); }
  CutBuilder(const CutBuilder &) = delete;
  CutBuilder &operator=(const CutBuilder &) = delete;
  void add(int j, double a);
  // Adds a * literal: the literal's column, with the constant moved to the rhs.
  void add_literal(int code, int n, double a);
  void clear();
  int size() const { return static_cast<int>(idx.size()); }
  double activity(const double *x) const;
  void scale(double s);
};

// The running cut count, its limit, the candidate store (null: cuts are added) and the
// statistics of the caller.
struct Sink {
  int *count = nullptr;
  int limit = 0;
  CutCandidate *store = nullptr;
  CutStats *stats = nullptr;
  double minViol = 0.0;
};

// Adds the cut 'L' (senseCode > 0) or 'G' (< 0) through the add-cut rules, or offers it
// to the store with its violation.  Adding: the answer of the add-cut rules.  Store: 1
// when it became the stored candidate, else 0.
int emit(const Env &E, CutBuilder &cut, int senseCode, const char *tag, double violation, const Sink &S,
         double dropTol);
// Raises statistics counter idx by v.
void stat_add(CutStats *stats, int idx, int v);
enum { STAT_FLOW = 4, STAT_PFLOW = 6, STAT_DISAGG = 13, STAT_COFR = 16, STAT_COV = 17 };

// The normalised row: sum a_k x'_k <= r over x'_j = x_j - l_j (plain entry, index j) or
// x'_j = u_j - x_j (complemented entry, index -1 - j).
struct NormRow {
  std::vector<int> idx;
  std::vector<double> a;
  double r = 0.0;
  std::vector<int> cand;        // positions of the candidate entries
  int negCount = 0;
  std::vector<int> group;       // marker per entry (0, +-1 first, +-(k0 + 2) later)
  std::vector<double> groupTotal;  // per first entry: sum |a_k| x'_k of its group
  int nInt = 0, nPos = 0, nComp = 0, nLinkedNeg = 0, nLinkedPos = 0, nNegTotal = 0;
  int size() const { return static_cast<int>(idx.size()); }
  int col(int k) const { return idx[k] >= 0 ? idx[k] : -1 - idx[k]; }
  bool plain(int k) const { return idx[k] >= 0; }
  double range(const Env &E, int k) const { return E.ub[col(k)] - E.lb[col(k)]; }
  // The entry's shifted value at the point.
  double value(const Env &E, int k) const {
    const int j = col(k);
    return plain(k) ? E.x[j] - E.lb[j] : E.ub[j] - E.x[j];
  }
  void complement(const Env &E, int k);  // flips an entry with a finite range
  void drop_candidate(int k);
};

// The group literal of a negative entry (28.111), or 0: a plain entry with a usable link
// and l_j = 0 belongs to its link's literal; another entry on an integer column is its
// own literal (its complement when the entry is complemented).
int group_literal(const Env &E, const NormRow &R, int k);

// Forms the groups of the negative entries: counts per literal in the context's
// binary-use map (up for a plain literal, down for a complement) and lists each binary
// once; markers and totals for literals held by two or more entries with finite range.
// *oneBinary: every negative entry has a literal of one polarity per binary (false on
// a clash or an unlinked continuous negative entry).  The caller clears with
// clear_groups.
void form_groups(const Env &E, NormRow &R, std::vector<int> &binaries, bool *oneBinary);
void clear_groups(BnbContext *ctx, std::vector<int> &binaries);

}  // namespace sepimpl

// ---- Generators (each returns what its comment says; all take the state below) ------
struct ImplRowState {
  sepimpl::Env *E;
  sepimpl::NormRow *R;
  sepimpl::Sink sink;
  int *added;            // cuts added by the per-row routine
  double minEff = 0.0;
  double f = 0.01;       // max(0.01, minimum efficacy)
  int aggr = 0;
  int mask = 0;
  int row = -1;
  int twoSided = 0;
};

// The single disaggregation cut x_j <= u_j * literal of column j with its usable link:
// the add-cut answer, 1 taken / 0 not taken with a store, 0 when not emitted.
int sep_disagg_single_vub(ImplRowState &S, int j, int code, bool testViolation, bool markBinary);
// One binary switches off every negative entry of a row with zero rhs.
void sep_disagg_one_binary_row(ImplRowState &S, int binary, int polarity);
// Two-column implied-bound cut: 1 when built (added or stored), else 0.
int sep_ibou_two_column(ImplRowState &S);
// Per-binary group implied-bound cuts: cuts added, or -1 when the row is not of its kind.
int sep_ibou_binary_groups(ImplRowState &S);
// Per-entry implied-bound cuts of the candidate list.
void sep_ibou_per_entry(ImplRowState &S);
// Flow implication cuts of a row of switched flows.
void sep_flow_implication_cuts(ImplRowState &S);

// The per-row routine.  The base inequality is direction * (coefs . x) <= direction * rhs.
struct ImplRowArgs {
  CutWorkspace *work = nullptr;
  CutStats *stats = nullptr;
  CutCandidate *store = nullptr;
  int *count = nullptr;
  int limit = 0;
  const double *x = nullptr;
  int direction = 1;
  int len = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double rhs = 0.0;
  double minViol = 0.0;
  double minEff = 0.0;
  int row = -1;
  int twoSided = 0;
  int aggr = 0;
  int *oneBinary = nullptr;
  int mask = 0;
};
int sep_implication_cuts(BnbContext *ctx, const ImplRowArgs &a);

// The row driver: rows 0..end-1 directly (start < 0) or row-order positions
// [max(0, start), end).  *status receives 2017 / 2023 when the poll asks to stop.
struct ImplDriverArgs {
  CutWorkspace *work = nullptr;
  CutStats *stats = nullptr;
  int *count = nullptr;
  int limit = 0;
  int start = -1, end = 0;
  const double *x = nullptr;
  double minViol = 0.0, minEff = 0.0;
  int aggr = 0;
  int *status = nullptr;
  int mask = 0;
};
int sep_implication_driver(BnbContext *ctx, const ImplDriverArgs &a);

// (sum a_k x_k - rhs) / s with s the largest |a_k| over entries that can move in their
// cut's direction (at least 1e-6; unscaled when s stays 1e-6).
double sep_scaled_violation(int count, const double *coefs, double rhs, const double *x, const double *lb,
                            const double *ub, const int *cols);

// Group disaggregation cuts over rows [start, end) of the list (all rows when list is
// null); keepFixed is accepted for the callers' sake (fixed columns are always moved
// into the right-hand side under the separation bounds).
int sep_disagg_cuts(BnbContext *ctx, CutWorkspace *work, const int *list, int start, int end, int *count,
                    int limit, double minViol, CutStats *stats, const double *x, int keepFixed, int aggr);
// Variable-bound row choice: per column the binary + 1 (rowMap null) or the variable-bound
// row + 1 switching it; rowMap (m) +-(binary + 1) of each chosen row.
void sep_disagg_vb_row_choice(BnbContext *ctx, const double *lb, const double *ub, const double *x,
                              std::vector<int> &colMap, std::vector<int> *rowMap);
// The switch marks of the root implication pass: sep_disagg_vb_row_choice without a row map.
void sep_vub_switch_marks(BnbContext *ctx, const double *lb, const double *ub, const double *x,
                          std::vector<int> &marks);
// Single-binary row: the disaggregation cuts of the row's switched columns; the answer
// of the last add (1 added), 0 when nothing was tried.
// The row is coefs . x <= rhs (the caller orients it).
int sep_disagg_vub_row(BnbContext *ctx, CutWorkspace *work, int *count, int limit, int len, const int *cols,
                       const double *coefs, double rhs, const double *x, const double *lb, const double *ub,
                       double *violSum, double minViol, int markNewest);
// The disaggregation pass over row-order positions [start, end) of the round's
// variable-bound rows: single cuts of their linked columns, the lifted cut of a row
// sum s a x <= K y whose columns other literals switch, and the single-binary row cuts.
// The number of rows and single cuts that gave cuts; *reached the position reached (a
// refused cut or a row of another class ends the pass).
int sep_disagg_row_pass(BnbContext *ctx, CutWorkspace *work, int start, int end, int *count, int limit,
                        double minViol, CutStats *stats, const double *x, int *reached);
// Partner rows of a disaggregation cut x_k <= u_k * literal: among the demand rows of
// column k (flag SEP_ROW_COFR, class 24) that read x_k + sum x_c <= u_k with unit entries,
// the one whose columns switched by the same literal have the largest total at x; list
// receives those columns.
void sep_disagg_partner_row(BnbContext *ctx, const double *lb, const double *ub, int k, int binary,
                            int complemented, std::vector<int> &list, const double *x, double tol);

// The extension of a disaggregation cut x_k <= u_k * literal (the literal of binary sw,
// its complement when complemented): ext receives the columns of the best partner row
// of column k, which may join the cut with coefficient 1.
void sep_disagg_extend(BnbContext *ctx, const double *lb, const double *ub, int k, int sw, int complemented,
                       const double *x, std::vector<int> &ext);
// Rewrite of implied-bound pool cuts: the number of pool cuts replaced.
int sep_implied_bound_cuts(BnbContext *ctx, CutWorkspace *work, CutCandidate *store, const double *x,
                           double tol, int rewriteDisagg);

// Demand cover ("COFR") and implied-bound ("IBOU") cuts of one row sum coefs . x (sense
// code) b whose linked columns (the context's binary links) supply a demand: the number
// of cuts added, or -1 when a refusal ends the caller's loop.  Fixed columns move into
// the demand; thr is the minimum violation.
int cofr_row_cuts(BnbContext *ctx, const double *lb, const double *ub, const double *x, int *count, int limit,
                  int len, const int *cols, const double *coefs, double b, int sense, double thr);

// Capacity disaggregation cuts of the rows (flag SEP_ROW_FLOW_CANDIDATE) in which one
// capacity column covers flows switched by literals of one GUB: 1 when a cut was added,
// else 0.  rowDone (or null) receives the rows used.
int sep_disagg_capacity_cuts(BnbContext *ctx, CutWorkspace *work, int *count, int limit, double minViol,
                             const double *x, int *rowDone);
// Reduced-cost cover cut ("COV") of the row p * (coefs . x) <= p * b at the root: the
// reduced costs redcost belong to the relaxation point xLp of objective lpObj (model
// sense); 1 when a cut was added, else 0.
int sep_redcost_cover_cuts(BnbContext *ctx, int limit, int *count, CutStats *stats, double vmin, int p, int len,
                           double b, const int *cols, const double *coefs, const double *x, const double *redcost,
                           const double *xLp, double lpObj, const double *lb, const double *ub);
// Staircase disaggregation cuts x_j >= sum_i (tau_i - tau_(i-1)) * literal_i of the
// columns with two or more variable lower bounds: 1 when a cut was added, else 0.
// rowDone (or null) receives the two-column bound rows of the columns cut.
int sep_disagg_staircase_cuts(BnbContext *ctx, CutWorkspace *work, int *count, int limit, double minViol,
                              const double *x, int *rowDone);

// One-binary cuts ("ONEBIN") of the row s * (coefs . x) <= s * b, s the sign of
// senseValue (+1 when it is 0 or more): the number of packing cuts added, 1 when a
// cut on one binary was added, else 0.
int sep_onebin_row(BnbContext *ctx, int len, const int *cols, const double *coefs, double b, int senseValue,
                   const double *lb, const double *ub, const double *x, double vmin, int *count, int limit);
