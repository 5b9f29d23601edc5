// The state that every stage of one run of the box branch and bound shares: the input
// model and its derived models, the incumbent and bounds, the expiry flags, the sums of
// the sub-solves, the option copies and the boxes.  One record per run; a nested run
// has its own.
#pragma once

#include <cstdio>
#include <vector>

#include "global/box_pool.h"
#include "kavor.h"
#include "runtime/timestamp.h"

struct GopRun {
  KXmodel Imodel = nullptr;   // the input model
  KXmodel logModel = nullptr;  // receives the user messages
  KXmodel Omodel = nullptr;   // operation model: points searched, boxes branched
  KXmodel Amodel = nullptr;   // atomic model: interval bounds
  KXmodel Cmodel = nullptr;   // convex relaxation
  KXmodel Rmodel = nullptr;   // local solves and re-optimisation
  int *pnStatus = nullptr;
  FILE *fp = nullptr;  // the run's trace file
  bool done = false;   // a stage ended the run: go to termination

  int flg_entry_model = 0;
  int opt_model_mode = 1;
  int lp_solver_type = 2;
  int gop_print_flags = 0;
  int seq_no = 0;
  double objsense = 1.0;
  int om_mip = 0;
  double glob_objval = 1e30, glob_ceilval = 1e30, glob_floorval = -1e30, glob_floor_init = -1e30;
  double old_fes = 1e30, opt_gap = 1e30, obj_lbn = -1e30, obj_ubn = 1e30;
  int flg_nonc_sol = 0, om_feas = 0, n_incumbent_sol = 0;
  // The incumbent lies on the bound limit of a column that the run received without
  // such a bound (set at termination).
  bool on_bound_limit = false;
  int glob_status = KX_STATUS_UNKNOWN, glob_optimality = 0, clinearity = 1;
  int flg_gopbandb_fin = 1;
  int time_expired = 0, iter_expired = 0, branch_expired = 0;
  int errorcode = 0;
  int niter = 0;
  int obj_var = -1, obj_con = -1, flg_new_obj_var = 1;
  int new_gop_sol_flag = 0;
  double first_time = 1e30, best_time = 1e30;
  // Best objective (internal sense) handed to the host's new-solution callback by the
  // initial search.
  double reported_best = 1e30;
  int time_left = -1;
  double timlim = 120.0, itrlim = 4000.0;
  double eps = 1e-6, epsw = 1e-4, epsn = 1e-5, epsl = 1e-5, epsx = 1e-3;
  double rep_rat = 0.6, rep_rat2 = 0.84, bx_redrt = 1e30;
  double best_iter = 0.0;
  int last_improve_iter = -1;
  int progress_event = 0;

  // Sums of the sub-solves.
  double LP_count = 0, NLP_count = 0, MIP_count = 0;
  double sim_iter = 0, ipm_iter = 0, nlp_iter = 0, mip_branch = 0;
  int num_lufact_ok = 0, num_lufact_stb = 0, num_lufact_tot = 0;

  // Copies of the options taken at entry.
  double flttol = 1e-10, boxtol = 1e-6, deltatol = 1e-7, bndlim = 1e10, branch_limit = -1;
  int optchkmd = 2, branchmd = 5, maxwidmd = 0, prelevel = 1022, corelevel = 30, postlevel = 6;
  int bbsrchmd = 1, decompptmd = 1, algreformmd = 18, relbrndmd = 0, bndlim_mode = 2;
  int heu_mode = 0, subout_mode = 1, use_nlpsolve = 1, lsolbranlim = -1, lim_mode = 1;
  int printlevel = 1;
  double maxwid_tol = 1e-6;

  // Flags decoded from the option bits.
  int cons_prop_LP_mode = 0, cons_prop_NL_mode = 0, best_bounds = 0, pre_search = 0;
  int local_minlp = 0, core_local = 0, heu_switch = 0, reopt_switch = 1, flg_lin_mip = 0;
  int postlevel4 = 0;
  int has_nl_op = 0, has_logical_op = 0, has_discont_op = 0, logical_only = 0;
  int flg_bnd_reduced = 0;
  // A re-optimisation found its point by a global solve (or an equation system reached
  // its floor): the remaining variants are skipped.
  int global_sol_found = 0;
  int numerr_reopt_done = 0, relaxed_reopt_pending = 1;
  // The objective's interval over the bounds at entry (open ends at +-1e30).
  double entry_obj_lo = -1e30, entry_obj_hi = 1e30;
  int flg_pure_lp_int_run = 0;  // the integer columns occur only linearly (kept while it holds)
  int n_intvar = 0;

  // Values saved at entry and restored at termination (each group only once saved).
  bool saved_run_params = false, saved_nlp_params = false, saved_time = false;
  int saved_linearz = 0;
  int relinttol_changed = 0;
  double saved_relinttol = 0;
  int saved_mip_print = 0, saved_mip_preprint = 0;
  int saved_autoderiv = 0, saved_crash = 0;
  double saved_deltatol = 0;
  int algreform_changed = 0, saved_algreform = 0;
  double saved_timelimit = -1;
  int saved_omodel_autoderiv = -1;
  int saved_nlp_solver = -1;  // the input model's NLP solver when the run changed it
  TimeStamp start_clock{}, start_wall{}, last_check{};

  // Boxes over the Omodel's variables (the entry box over the input model's).
  GopBoxPool *box_pool = nullptr, *curr_box = nullptr, *orig_box = nullptr;
  GopBoxPool *best_box = nullptr, *stpt_box = nullptr, *sol_pool = nullptr, *entry_box = nullptr;

  // Work arrays over the Omodel's variables.
  std::vector<double> x, xstart, cost, matval;
  std::vector<char> otypes, itypes;
  std::vector<int> nlmarks;
  // Points over the atomic model's variables: where the next tangent cuts are made, and
  // where the last ones were.
  std::vector<double> tgc_pt, cut_pt;

  GopRun() = default;
  GopRun(const GopRun &) = delete;
  GopRun &operator=(const GopRun &) = delete;
  // Frees what termination did not (a failed allocation thrown past the stages).
  ~GopRun();
  void free_all();
};

// Stages of a run, each ending the run by setting r.done (and r.errorcode).
// Entry and set-up; *returned is set when the run returns at once with the result.
int gop_run_entry(GopRun &r, bool *returned);
void gop_first_local(GopRun &r);
// The pre-solve of a detected equation system by one local solve; *ran is set when it
// was made (the first local solve is then skipped).
void gop_eqn_presolve(GopRun &r, bool *ran);
// The unboundedness checks by nested runs (after the first local solve).
void gop_unbounded_precheck(GopRun &r);
// The operator scan of the relaxation.
void gop_scan_operators(GopRun &r);
// The reduced-bound run (after the operator scan) and the second equation-solving test.
void gop_reduced_bound_run(GopRun &r);
void gop_eqnsolv_recheck(GopRun &r);
// The initial search for a first or better incumbent before the root box.
void gop_init_search(GopRun &r);
void gop_build_derived(GopRun &r);
void gop_root_box(GopRun &r);
void gop_box_loop(GopRun &r);
int gop_terminate(GopRun &r);

// Sub-solve limits of a derived model by the run's rule; sets r.done with 2017 when
// the run's own time is used up.
void gop_set_subsolve_limits(GopRun &r, KXmodel sub, int mip);
// Adds a sub-solve's counts to the run's sums.
void gop_add_subsolve_counts(GopRun &r, KXmodel sub, int mip, int withBranches);
// Whole seconds left of the run's time (-1 without a limit); 0 with r.done set and
// 2017 when the time is used up.
int gop_time_remaining(GopRun &r);
// The run's iteration and factorisation sums into the input model's global record.
void gop_sums_to_gopsol(const GopRun &r);
// Elapsed whole seconds since the run started.
int gop_elapsed(const GopRun &r);
// Snapshot of the run's statistics into the input model's record, with the limit tests.
int gop_run_snapshot(GopRun &r);
// Column bounds of the input model as the run received it, before any reduction of the
// run narrowed them; null without an entry box over all its columns.
const double *gop_entry_lower(const GopRun &r);
const double *gop_entry_upper(const GopRun &r);
