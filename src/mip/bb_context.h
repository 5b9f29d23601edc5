// The branch-and-bound context: the one record that a branch-and-bound run works on.
// The MIP driver allocates it zeroed, the set-up fills it, the main driver and
// everything it calls (node management, tree search, propagation, cuts, heuristics)
// read and update it, and the release frees what it owns.  Two runs never share one.
//
// Objective values called internal are the model's value times lpdata.objSign, so
// every internal comparison is a minimisation; incumbent_obj and cutoff_value are in
// the model's own sense.  Column and row counts are those of the embedded lpdata,
// integer counts those of the embedded ipdata.  Pointer fields own their array unless
// their comment says they point into another one.
#pragma once

#include "kavor.h"
#include "mip/cuts/row_lists.h"
#include "mip/mip_pending.h"
#include "mip/node_lp_solution.h"
#include "mip/tree/node.h"
#include "mip/prop/bb_ipdata.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/root_data.h"
#include "mip/sep/flow/flow_scratch.h"
#include "presolve/presolve_record.h"
#include "runtime/timestamp.h"

typedef int (*BnbMipCallback)(KXmodel model, void *data, double obj, double *x);

struct BnbContext {
  // Search state and models
  BnbNodeHeap open_heap;
  double incumbent_obj;         // user sense; +1e30 (min) or -1e30 (max) at set-up
  double obj_improve_min;       // least improvement a further integer solution brings
  double obj_step;              // lattice period of integer objective values; 0 unknown
  double incumbent_val;         // internal: the objective cutoff; +1e30 without one
  double score_ref;             // estimated optimum of the branching scores
  double best_bound;            // internal; moved only by mip_set_best_bound
  double bound_cap;             // upper limit of best_bound
  // Internal: the least relaxation bound of the nodes closed because the gap was
  // within the optimality tolerances (1e30: none).  Their subtrees are never searched,
  // so no bound the search reports may pass this value.
  double gap_drop_bound = 1e30;
  double tree_aux_bound;        // bound of a node in hand that sits in no list
  double root_lp_obj;           // norm of the objective coefficients
  int solution_count;
  KXmodel work_model;
  KXmodel caller_model;         // null when the working model is the caller's model
  PresolveRecord presolve_record;  // copy of the MIP presolve record (owned by the driver)
  char *solution_file;

  // Embedded model data
  BbLpData lpdata;
  VubList vub_rows;
  BbIpData ipdata;

  // Pending integer bound changes and node indices
  int *pend_ub_list;            // owns the block of four arrays of `integers` entries
  int *pend_lb_list;
  int *pend_lb_mark;
  int *pend_ub_mark;
  int pend_lb_count;
  int pend_ub_count;
  int cur_node;
  int last_node;
  int root_node;
  int last_lp_status;
  int relax_local_infeasible;   // the last relaxation solve ended "locally infeasible"
  int local_infeasible_closed;  // the root or a node was closed on such a verdict
  int local_answer_taken;       // a relaxation was accepted on a locally optimal (or
                                // merely feasible) answer of the nonlinear solver
  int feasible_answer_taken;    // a model without integer columns took its answer from a
                                // merely feasible point (not even locally optimal)
  int firstMethod;              // method of the run's first relaxation solve (-1 none)
  int lastMethod;

  // Relaxation solution
  NodeLpSolution node_lp;
  double rowDualBound;
  int rowDualBoundLocal;
  double lpPrimalObj;
  double lpDualObj;
  double lpPrimalInfeas;
  double lpDualInfeas;
  int nodeLpPreLevel;           // KX_IPARAM_LP_PRELEVEL of node solves
  int firstSimplexIters;
  int firstBarrierIters;
  int firstNlpIters;
  int topSolveRows;

  // Option copies (from the MIP options at set-up; later code reads only these)
  int cut_effort;
  double int_tol;
  double rel_int_tol;
  double rel_opt_tol;
  double abs_opt_tol;
  double obj_threshold;
  double min_abs_obj_step;
  double per_opt_tol;
  double zero_tol;
  double feas_tol;
  double lp_opt_tol;
  double cut_tol;
  double aopt_time_limit;
  double aopt_aux;              // sub-MIP: gap below which gap_time_limit applies
  double gap_time_limit;        // sub-MIP: -1 none
  int cut_row_cap;
  int extra_nnz;
  int cut_nnz_cap;
  int max_cut_pass_top;
  int max_cut_pass_tree;
  int max_nonimp_cut_pass;
  int pool_enlarge_mode;
  int makecut_inactive_count;
  int node_sel_rule;
  int top_opt;
  int top_opt_aux;
  int concurrent_topopt_mode;
  int re_opt;
  int re_opt_aux;
  int concurrent_reopt_mode;
  int cut_level_top;
  int cut_level_tree;
  int cut_depth;
  int cut_freq;
  int agg_cut_lim_top;
  int agg_cut_lim_tree;
  int branch_dir;
  double bigm_for_inttol;
  double add_cut_per_tree;
  double add_cut_per;
  double branch_score_mix;
  double half;
  double redcost_fix_cutoff;
  double redcost_fix_cutoff_tree;
  double score_factor;
  double add_cut_obj_tol;
  double parent_incumbent;      // sub-MIP: incumbent of the calling search (user sense)
  double cutoff_value;          // user sense
  int use_cutoff;
  int print_level;
  int heu_level;
  int heu_mode;
  int enum_heu_mode;
  int int_count_at_setup;
  int fp_mode;
  int fp_heu_mode;
  double fp_weight;
  int fp_opt_method;
  double fp_time_limit;
  int fp_iter_limit;
  int max_sol_storage;
  int strong_branch_level;
  int strong_branch_donum;
  int tree_reorder_level;
  // Tree reorder: ancestor decisions the exchange phase dropped, and far subtrees
  // released because the saved reduced costs prune them without the closed decision.
  int reorder_exchange_drops = 0;
  int reorder_far_releases = 0;
  int branch_rule;
  int local_branch_num;
  int is_submip;
  int submip_tag;               // root-round flag: set while a mid-search root round runs the tree
                                // heuristics; a sub-MIP inherits it from its settings
  double parent_bound;          // sub-MIP: best bound of the calling search, internal
  int submip_mode;
  int parent_open_nodes;
  int solver_type;
  int keep_in_mem;
  int submip_limit;
  int node_pool_cap;
  int node_solver_state;        // scaling state of node solves (0, 1, 2); the node cut loop
                                // raises it on its extra re-solves
  double lsol_time_limit;
  int branch_prio;
  int branch_limit;
  double iter_limit;
  double iter_limit_nlp;
  double iter_limit_sim;
  double iter_limit_ipm;
  double cut_time_limit;
  double switchfac_sim_ipm_iter;
  double switchfac_sim_ipm_time;
  int anodes_switch_df;
  int tree_mark;
  unsigned prelevel_tree;
  int pseudocost_rule;
  double pc_weight_1;
  double pc_weight_2;
  int seven;
  int use_int_zero_tol;
  BnbMipCallback mip_callback;  // as registered when the search began (null: none then)
  void *mip_callback_data;
  KXmodel mip_callback_model;   // whose registration counts at each incumbent

  // Status, timing and statistics
  int parent_gap_ref;           // sub-MIP: 0 normal; 2 or more: gaps against parent_incumbent
  BnbNodeCompare nodeCompare;
  int bnb_status;
  int run_state;
  int stop_request;             // a stop the dispatcher answered that no stop test has
                                // acted on yet: 2017, 2023, or 0
  int newIncumbentCount;        // incumbents accepted without a node since the last prune
  int openAtIncumbent;          // open nodes at the last offer
  int lpCountAtIncumbent;       // LP count at the last offer
  int trace_index;
  int incumbentTimeSet;         // -1 at set-up; 1 once lastIncumbentTime is set
  int incumbentShift;
  TimeStamp lastIncumbentTime;
  TimeStamp start_stamp;
  int has_time_limit;
  double time_limit;
  double time_limit_orig;
  TimeStamp total_time;
  TimeStamp relax_stamp;        // wall time spent in relaxation solves
  TimeStamp root_lp_time;       // reference duration of the first (root) relaxation solve
  int root_rows;
  TimeStamp parent_stamp;
  int relax_count_a;            // relaxations solved, counted beside lp_count
  int relax_count_b;
  int relax_count_c;
  int lp_count;
  int branch_count;
  int cutoffPruneCount;
  double sim_iters;
  double bar_iters;
  double nlp_iters;
  int stat_a;
  int stat_b;
  int stat_c;
  int open_nodes;
  int lp_solution_valid;        // 0 none, 1 node_lp holds the current relaxation; the node
                                // code also writes 2, 4 and 5.  The node-method choice reads
                                // it as the search mode: 0, 1 and 5 take the top method (0
                                // and 5 from a cold start), the others the re-solve method

  // Shared work arrays
  double *fwork;
  int *iwork;
  int fwork_size;
  int iwork_size;
  int *iwork2;                  // integers + 2 columns + rows, zero between uses
  int *iwork2_tail;             // points into iwork2 after its first `columns` entries

  // Node management and cut work
  BnbNodePool node_pool;
  BnbBasisStore basis_store;
  CutRowLists cut_rows;         // separator row lists (root set-up)
  CutRowGroups cut_groups;      // separator row groups (implied-integer detection)
  int cut_node_depth;           // depth of the node being cut, 0 at the root
  int counted_cuts;             // cuts added with statistics asked for, and their entries
  int counted_cut_nnz;
  int cut_fix_count;            // columns fixed by one-column cut rows
  ConflictGraph *conflict_graph;
  int is_nonlinear;
  int tree_state_a;
  int heldNodes1[4];
  int heldCount1;
  int heldNodes2[4];
  int heldCount2;
  int dive_length;              // nodes taken from the selected lists in this dive
  int no_basis_store;           // 1: node bases are not kept
  int relax_trouble_level;      // 2 once a node was deferred
  int tree_started;             // 1 once the node loop has started
  int relax_state_word;
  int sb_iters_per_lp;          // average iterations of one strong-branching LP
  double cur_tree_bound;        // best bound of the current tree at branching time
  int tree_state_b;
  void *restart_buffer;
  int restart_buffer_owned;

  // Scores and per-column data
  float *down_score;            // owns the score block
  float *up_score;
  float *row_score;
  int *row_work_a;              // points into iwork2
  int *row_work_b;
  double *col_score2;
  int lastCutDepth;
  double *col_score;
  int *gen_int_a;               // owns 3 x (integers - binaries): the watched columns of the
  int *gen_int_b;               // branching scores, their lower and their upper values
  int *gen_int_c;
  int watch_count;
  int *rc_pair_list;            // binaries with large reduced costs against the gap, or null
  int rc_pair_count;
  int scores_valid;
  double *root_redcost;
  double root_redcost_obj;
  int root_redcost_valid;
  double *saved_redcost;        // reduced costs of the last clean cut-off relaxation, or null
  double saved_redcost_bound;
  int saved_redcost_valid;
  double score_ref_obj;         // relaxation objective of the last branching estimates
  double prop_cutoff_mark;      // cutoff (model sense) of the last full propagation
  int stored_viol_count;        // stored-point bound violations seen by the propagation
  double stored_viol_total;
  unsigned obj_cut_flags;       // bit 2: the objective cut row exists
  double obj_cut_rhs;
  int *col_set_row;             // signed 1-based set row per column, or null
  int *bin_link;                // signed binary literal tied to each column, or null
  int *col_priority;            // branching priority per column, or null
  int integral_objective;       // objective values of integer points are integral
  unsigned char root_structure_flag;
  int root_fix_count;           // integer fixings made at the root
  int restart_block;            // nonzero: the branching step never asks for a restart
  long long restart_open_ref;   // a restarted search: the restarting search's open integer
                                // columns plus one; 0 for any other search
  int rows_class34;             // rows of classes 3-4 and 17-18 counted at the root
  int rows_class1718;
  int root_cut_count;           // pool cuts when the tree search started
  int cut_limit_a, cut_used_a;  // cut budgets of the node cut rounds
  int cut_limit_b, cut_used_b;
  int heur_sol_flag;
  int fixed_int_count;
  double *col_lb;               // owns 2 columns + 3 rows doubles: the root bounds
  double *col_ub;
  double *row_rhs;
  double *row_slack_mark;
  double *row_max_abs;

  // Decomposition, root analysis and heuristic data
  int *dup_chain;
  int prio_count;
  void *prio_list;
  int *prio_rank;
  int tree_count;
  int comp_mode;
  int comp_count;
  int *col_tree;
  int *tree_cols;
  int *tree_ends;
  double *tree_fixed_val;
  double *tree_target;
  double *tree_cutoff;
  int *tree_type;
  double *tree_bound;
  double outside_obj;
  BnbNodeHeap *tree_heaps;
  int cur_tree;
  int pool_state;
  int small_flag;
  int small_count;
  int *small_list;
  int *iwork3_tail;
  int *iwork3;
  int cut_class_mark;
  int rowmat_rows;
  int boundViolCount;           // relaxation solves that set their bound-violated flag
  int relaxCallCount;           // relaxation solves that reached their end
  int rowChangeCountA;
  int rowChangeCountB;
  int glbCutCount;
  int vubTightenCount;
  struct {
    int word;
    unsigned char loop;         // read by the root-loop continuation and the stall test
    unsigned char round;        // read by the rounding heuristics
  } root_flags;                 // set by the root set-up
  unsigned char stop_root_loop;
  unsigned char enumSuitable;
  int heurLineActive;
  double heur_line_value;       // value the heuristic line of the progress log shows
  int cut_line_active;          // the progress log writes cut-pass lines
  int cut_line_count;           // cuts shown in a cut-pass line
  int solve_mode;               // 0 the search's own incumbent; above 1 external_obj is shown
  double external_obj;
  // Objective lattice of integer solutions (objective constant + k a + l b).
  int objLatticeFlag;
  double objLatticeA;
  double objLatticeB;
  double objLatticeOffset;
  double incumbent_val2;
  // Solution store
  int solStoreCap;
  int solStoreCount;
  int *solStoreValues;
  double *solStoreObj;
  int *solStoreScratch;
  BnbRootData root;             // structure found by the root set-up
  // Congruences m x = 0 (mod d) of integer columns found from integer equality rows:
  // one block of 2 columns ints (coefficients, then moduli), or null; tried is set once
  // storing was attempted.
  int *congruence_coef;
  int *congruence_modulus;
  int congruence_tried;
  char *log_buffer;             // the caller's buffer for log lines
  // Column groups and variable-bound stores read by the cut code.  All optional (null
  // when absent) and owned by the context.  Literal codes as in the cut workspace:
  // k + 1 column k, n + k + 1 the complement of binary k.
  int *int_group_size;          // per integer column: size s of the group the column stands
                                // for; above 1 it says the column is 0 or at least s
  double *cover_keep_value;     // per column: above 1e-6 keeps the column in a cover
  int cover_keep_flag;          // keep every column at its favoured bound in a cover
  double *probe_vlb_coef;       // implied lower bounds from probing: column j is at
  int *probe_vlb_literal;       // least coef * val(literal)
  int *vub_store_literal;       // first variable upper bound found per column (0 none)
  double *vub_store_coef;       // its coefficient when the bound is y <= coef * x_k
  // Node-rule switching: the selection mode in force when the active-node switch
  // started (-1 while no such switch is in force).
  int saved_node_rule;
  // Node strengthening from duals and variable bounds: data the root set-up may store
  // (each null or 0 while it is not stored).
  float *row_dual_est;          // root dual times the sense factor per integral inequality row
  int *col_switch;              // 1 + literal of the binary that lets a column leave 0:
                                // a view of bin_link (same codes, |value| read), not owned
  double *col_switch_lower;     // lower bound while the switch is on
  double *switch_lower_bound;   // raised lower bound per column while its switch literal is on
  int *switch_lower_literal;    // 1 + that literal
  double root_lp_objective;     // the root relaxation objective the row duals belong to
  double cutoff_reference;      // the cutoff the row duals are measured against
  // Guard of the root "BOBJ" cuts (a local addition, see objective_bound_cut.cpp).
  double bobj_last_z;           // node objective when the last "BOBJ" cut was added
  int bobj_stall;               // "BOBJ" cuts in a row that did not raise the objective
  int bobj_count;               // "BOBJ" cuts added in this run
  // Probing and root tightening.
  int probe_fixed_count;        // columns fixed by probing
  double probe_incumbent_obj;   // best objective when the last non-repeat probe started
  // Tree switching in decomposition mode.
  int *tree_roots;              // owned: root node of each tree (tree_count entries)
  // Reduced-cost tightening per decomposition block: blocks whose incumbent is known
  // (tree_type 3 or 4), and per block its best objective, relaxation objective and gap,
  // with one reduced cost per column.  Null or 0 while no block data is stored.
  int blocks_with_incumbent;
  double *block_best_obj;       // per block, the block incumbent's objective
  double *block_lp_obj;         // per block, the block relaxation's objective
  double *block_gap;            // per block, written by the tightening
  double *block_redcost;        // per column, the block relaxation's reduced cost
  // Branch-and-bound rounding: scratch marks (all zero outside the heuristic), the
  // cone member column chosen per row, the rows that get repair columns, and the
  // root's set-row mode.  The arrays are allocated on first use and owned.
  int *col_mark;
  int *row_mark;
  int *row_cone_col;
  int repair_row_count;
  int *repair_rows;             // not owned
  int *row_absorb_col;          // per row: 1 + its absorbing column, 0 none; or null
  int root_set_mode;
  int mark_cols_cap;            // entries of col_mark, and of row_mark and row_cone_col
  int mark_rows_cap;
  // Cut rounds.
  int obj_cut_ref;              // 0, or +-(pool position + 1) of the kept objective cut
  int obj_cut2_refs[7];         // the further objective-cut references, same coding
  int cut_pass_count;           // cut passes that added cuts, over the run
  int cut_slack_list_flag;      // cleared when slack cuts were deactivated
  int cut_resolve_mode;         // warm-start hint of the next cut re-solve
  int cut_pool_deleted;         // set when cuts were deleted from the pool
  double cut_time_used;         // seconds spent in cut rounds
  // Column bounds valid in the whole tree, kept by the root cut phase: separators below
  // the root read them, so that their cuts hold at every node.  Empty until then.
  std::vector<double> cut_global_lb, cut_global_ub;
  // Objective tests of the node tightening and the root point distance.  The
  // objective-impact list: per entry the objective change of moving the column (the
  // binary and what it forces through set rows; positive: raising it to 1 costs the
  // value), sorted by descending truncated |value|; obj_impact_pos marks the columns
  // with an entry.  Views set by whoever builds the list (null and 0 while none is).
  struct ObjImpact {
    double value;
    int column;
  };
  int obj_impact_count;
  ObjImpact *obj_impact_list;
  int *obj_impact_pos;
  double root_point_out_sum;    // distance of the stored root point from the global bounds
  int root_point_out_count;     // columns of the stored root point outside them
  // Decomposition mode: the combined point of the trees' solutions is kept in
  // tree_fixed_val (with the fixed values of the columns of no tree); tree_target
  // holds each tree's partial objective once it has a solution.
  double tree_point_obj;        // objective of the complete combined point (user sense)
  int tree_first_solutions;     // trees that received their first solution
  int tree_count_a;             // the first tree_count_a - tree_count_b trees must have
  int tree_count_b;             // a solution; tree_count_a 0 means every tree
  // Cut rounds: flags the root cut driver reads (set by the search's own set-up; all 0
  // until something sets them) and the mark of a pool propagation that tightened.
  int cut_no_enum = 0;          // the enumeration heuristic is not run
  int cut_rounding_off = 0;     // the LP-free rounding heuristic is not run
  int cut_stall_test = 0;       // the cut phase asks the search's stall test
  int cut_gomory_passes = 0;    // tableau cut passes made
  int cut_pool_tightened = 0;   // pool-cut propagation tightened something
  double cut_probe_incumbent = 1e30;  // incumbent when the root cut phase last probed
  // Root set-up products that the node quick pass reads (null and 0 while no set-up
  // builds them): the variable-upper-bound partner of each column (k + 1 column k,
  // n + k + 1 the complement of column k, 0 none) and implications x_B >= coef x_A.
  struct CutImplication {
    int colA;
    int colB;
    long long reserved;
    double coef;
  };
  int *cut_vub_partner = nullptr;
  CutImplication *cut_impl_list = nullptr;
  int cut_n_impl = 0;
  int cut_agg_limit = 100;      // aggregation limit of the flow families, adapted 10..100
  int cut_flow_stop = 0;        // the aggregated-flow family asked to stop
  // Root decomposition: unsolved components whose columns are all continuous (the
  // unsolved count itself is comp_count), and the hub binaries whose fixing at zero
  // splits the model (owned list) with the flag telling that the split is easy.
  int comp_cont_count;
  int hub_count;
  int *hub_cols;
  int hub_split;
  // Objective lattice base: the objective share of the columns fixed when obj_step was
  // found (objective values are objConstant + obj_step_base + obj_step * k).
  double obj_step_base = 0.0;
  // Objective cuts on a two-valued objective: the change memo of the last call and the
  // objective's least value over the bounds in use (model sense, without the constant).
  // The kept objective cut itself is obj_cut_ref, obj_cut_flags (bit 2: it exists) and
  // obj_cut_rhs (its right-hand side plus the constant term); the five lattice rows are
  // obj_cut2_refs[0..4].  Then the pool-cut lists of the cut rounds (owned, freed with the
  // context): the pool's clique cuts and per column the tight flow cut linking it to its
  // variable-bound binary; and the per-column placing slots of the knapsack row
  // substitution (zero between uses).
  int objcut2_seen = 0;
  double objcut2_last_bound = 0.0;
  double objcut2_last_upper = 0.0;
  double obj_box_offset = 0.0;
  int *pool_clique_list = nullptr;
  int pool_clique_cap = 0;
  int *vb_pool_cut = nullptr;
  std::vector<int> subst_slot;
  // Branching driver: the marks of the last set-row split (one per position of the
  // split row: +1, -1 or 0), the nodes whose change activates a "BRANCH" row, the flag
  // set once an objective-group row with an integral activity was tried, and the
  // restart test's class of models with many more columns than rows (0 none, 1 or 2).
  std::vector<int> setrow_split_marks;
  int branch_row_nodes = 0;
  int obj_row_integral = 0;
  int wide_model_class = 0;
  // Implication, disaggregation, cover and cardinality-row separators: per column a
  // position map (the cut being built), a use counter of binaries and a mark, per row a
  // link; all zero between uses (each separator restores them before it returns) and
  // sized on first use.
  std::vector<int> sep_col_pos, sep_binary_use, sep_col_mark, sep_row_link;
  // Flow cover separators: their per-column and per-row scratch (at rest between calls),
  // and the limit on the continuous columns of a start row and on the length of the rows
  // they aggregate.
  FlowScratch flow_scratch;
  int flow_cont_limit = 100;
  // Feasibility pump: the flag that a pump runs, its current distance, the integral
  // pump LP points found, the integral part of the pump LP point with the fewest
  // fractional columns (recorded columns, -1 once disabled; the smallest fractional
  // count; an owned block of 2 ints per integer column: columns, then values), and the
  // running time of the pumps.
  int fp_active = 0;
  double fp_distance = 0.0;
  int fp_int_points = 0;
  int fp_part_count = 0;
  int fp_part_min_frac = 0;
  int *fp_part_block = nullptr;
  TimeStamp fp_time_total = {0, 0};
  // Tree heuristic scheduler: the runs made at the last pump point, the flag that
  // keeps that run off, the fixing target of the fix-and-solve runs (the number of
  // integer columns until a run lowers it; 0 before the first call) and the objective
  // target that stands for the incumbent while there is none (20 times the root bound,
  // set with the root snapshot; in the model's own sense, so readers multiply it by the
  // sense factor; 0 until then).
  int heu_pump_point_uses = 0;
  unsigned char heu_byte_flag = 0;
  int heu_fix_target = 0;
  double heu_obj_target = 0.0;
  // Runs the root improvement search's fixing neighbourhood search also when solves keep
  // it off (kHeuFixingSearchInSolves); set only by tests of that search's driver.
  int heu_fixing_search_forced = 0;
};

// Shared scratch areas sized for the working model and its cut pool: 0 or 2001.
// The MIP callback that the registration of the search's callback model holds now (the
// host may have cleared or replaced it since the search began), and its user data.
BnbMipCallback bnb_mip_callback_now(const BnbContext *ctx, void **data);

int prop_work_grow(BnbContext *ctx);
// 1 when both areas are large enough, else 0.
int prop_work_fits(const BnbContext *ctx);
// residual[i] := right-hand side minus row i's activity at x.  nErrors, markErrors and
// linearOnly go to the model's row evaluation.
void prop_row_residuals(BnbContext *ctx, const double *x, double *residual, int *nErrors,
                        int markErrors, int linearOnly);
// Integer steps by which the incumbent, clamped into the root bounds, lies outside the
// node's integer box; the tree variant counts the columns of the tree after cur_tree.
int prop_int_bound_excess(const BnbContext *ctx);
int prop_int_bound_excess_tree(const BnbContext *ctx);

// Comparators for the library sort (-1: the first record goes first).
int prop_cmp_key_asc(const void *a, const void *b);            // {int32, float}
int prop_cmp_int_desc_f32_asc(const void *a, const void *b);   // {int32, int32, float}
int prop_cmp_probe_candidates(const void *a, const void *b);   // {int32, float, float}
int prop_cmp_f32_desc(const void *a, const void *b);           // {int32, float}
int prop_cmp_f32_asc(const void *a, const void *b);            // {int32, float}
int prop_cmp_fourth_f64_asc(const void *a, const void *b);     // {8, 8, 8 bytes, double}
