// Stage-block decomposition of a stochastic program's core: the master (stage 0) and
// one sub-problem per later stage, their block models, cut rows and candidate points,
// and the run's tree and context kept in the stochastic record.
#pragma once

#include <vector>

#include "kavor.h"

struct StocData;
struct IdxValList;

// Node flags.
constexpr unsigned SBD_N_READ = 0x1;
constexpr unsigned SBD_N_FIXED = 0x4;
constexpr unsigned SBD_N_OPEN = 0x10;
constexpr unsigned SBD_N_OWNER = 0x20;
constexpr unsigned SBD_N_CUTS_ADDED = 0x40;
constexpr unsigned SBD_N_OBJ = 0x200;
constexpr unsigned SBD_N_PHASE1 = 0x400;
constexpr unsigned SBD_N_UBVALID = 0x1000;
constexpr unsigned SBD_N_PRIMAL = 0x2000;
constexpr unsigned SBD_N_SOLVED = 0x4000;
constexpr unsigned SBD_N_DUALS = 0x8000;
constexpr unsigned SBD_N_UNCHANGED = 0x10000;

// Block-model flags.
constexpr unsigned SBD_M_PHASE1 = 0x1;
constexpr unsigned SBD_M_LOADED = 0x8;
constexpr unsigned SBD_M_UNRESOLVED = 0x10;
constexpr unsigned SBD_M_HOMOG = 0x20;

// Cut-record flags.
constexpr unsigned SBD_C_FEAS = 0x1;
constexpr unsigned SBD_C_FINAL = 0x20;
constexpr unsigned SBD_C_PRESENT = 0x100;

constexpr double SBD_EPS = 2.220446049250313e-16;

struct SbdColMatrix {
  std::vector<int> starts;  // vector capacity + 1
  std::vector<int> indices;
  std::vector<double> values;
  std::vector<double> vec_value;
  std::vector<char> vec_type;
  std::vector<int> vec_tag;
  std::vector<int> vec_tag2;
  std::vector<char *> names;
  int nvec = 0;
  int nnz = 0;
  int vec_cap = 0;
  int nnz_cap = 0;
};

struct SbdCut {
  double constant = 0.0;
  std::vector<double> coef;
  unsigned flags = 0;
};

struct SbdCandidates {
  StocData *owner = nullptr;
  SbdColMatrix *sink = nullptr;
  std::vector<IdxValList *> lists;
  std::vector<int> statuses;
  std::vector<double> values;
  int index = -1;
  int count = 0;
  KXrg generator = nullptr;
};

struct SbdBlockModel {
  int stage = 0;
  unsigned flags = 0;
  KXmodel model = nullptr;
  std::vector<double> saved_cost;
};

struct SbdNode {
  int stage = 0;
  unsigned flags = 0;
  int ncuts = 0;
  SbdColMatrix *pending = nullptr;
  SbdCut *cut1 = nullptr;
  SbdCut *cut2 = nullptr;
  SbdCandidates *cand = nullptr;
  SbdBlockModel *bm = nullptr;
  std::vector<SbdNode *> children;
  int nchildren = 0;
  SbdNode *parent = nullptr;
  std::vector<int> aux_active;
  std::vector<int> cbasis, rbasis;
  double change = 0.0;
  double obj = 0.0;
  double ray_cost = 0.0;
  double upper = 1e30;
  double lower = -1e30;
  std::vector<double> primal, dual, ray, redcost;
  int status = 12;
  int nsolves = 0;
};

struct SbdTree {
  int ocuts = 0, fcuts = 0, pass = 0, lines = 0;
  // The first error of a sub-problem solve in the current pass (0 when all solved).
  int child_error = 0;
  double reltol = 1e-7, abstol = 1e-7;
  SbdNode *root = nullptr;
  double absgap = 0.0, relgap = 0.0;
};

struct SbdContext {
  std::vector<int> index;        // N + 1 + 2M
  std::vector<int> short_index;  // N + 1
  std::vector<double> row_scratch;
  std::vector<double> work;
  long long counter = 0, marker = 0;
  SbdTree *tree = nullptr;
  SbdColMatrix *objcut = nullptr;
  int objcut_row = -99;
};

// Column matrices (sbd_colmatrix.cpp).
SbdColMatrix *sbd_colmatrix_new(int nnzCap, int vecCap, int *error);
int sbd_colmatrix_grow(SbdColMatrix *m, int nnzCap, int vecCap);
void sbd_free_colmatrix(SbdColMatrix **pm);
void sbd_colmatrix_clear(SbdColMatrix *m);
int sbd_colmatrix_append(StocData *s, SbdColMatrix *target, const SbdColMatrix *source);

// Records (sbd_records.cpp).
SbdCandidates *sbd_cand_new(StocData *s, int count, int *error);
int sbd_cand_free(SbdCandidates **pc);
int sbd_cand_push(SbdCandidates *c, int n, const double *values, double obj, int status);
int sbd_cand_pop(SbdCandidates *c, int *count, const double **values, double *obj, int *status);
int sbd_kbest_callback(KXmodel model, void *data, double obj, double *values);
int sbd_cand_fix_root(StocData *s, SbdNode *node);
int sbd_cand_unfix_root(StocData *s, SbdNode *node);
SbdContext *sbd_new_context(StocData *s, int *error);
void sbd_free_context(SbdContext **pctx);
void sbd_mark_model_owners(SbdNode *node);
void sbd_free_subtree(SbdNode *node);

// Block-model edits (sbd_edits.cpp).
int sbd_truncate_bounds(StocData *s, SbdNode *node);
int sbd_add_cuts(StocData *s, SbdNode *node, SbdColMatrix *cuts);

// Tree and block models (sbd_tree.cpp).
SbdNode *sbd_new_node(StocData *s, int stage, int nchildren, int *error);
int sbd_load_block_model(StocData *s, SbdNode *node);
int sbd_root_objcut(StocData *s, SbdNode *root);
int sbd_update_child_rhs(StocData *s, SbdNode *child);
int sbd_solve_master(StocData *s, SbdNode *root);
int sbd_refresh(StocData *s, SbdNode *node);
// Number of stage columns of a node's diagonal block.
int sbd_stage_cols(const StocData *s, int stage);

// Sub-problems and cuts (sbd_cuts.cpp).
int sbd_process_children(StocData *s, SbdNode *root);
int sbd_process_children_ray(StocData *s, SbdNode *root);
int sbd_solve_child_cut(StocData *s, SbdNode *child);
int sbd_add_cut_row(StocData *s, SbdNode *parent, SbdCut *cut, int q);

// Main loop and model (sbd_loop.cpp, sbd_model.cpp).
int sbd_solve(StocData *s, int *status);
int sbd_solve_main(StocData *s, int *status);
KXmodel sbd_build_model(StocData *s, int *error);
SbdColMatrix *sbd_get_root_cuts(StocData *s, SbdNode *root, int *error);

// Node solve layer shared with nested Benders.
int sbd_solve_node(StocData *s, SbdNode *node, int method, int prelevel, int scale, double opttol, double pivtol);
int sbd_power_solve(StocData *s, SbdNode *node);
int sbd_get_status(StocData *s, SbdNode *node, int *status, double *pinf, double *dinf);
int sbd_check_status(StocData *s, SbdNode *node);
int sbd_make_elastic(StocData *s, SbdNode *node);
int sbd_restore_block_model(StocData *s, SbdNode *node);
int sbd_capture_solution(StocData *s, SbdNode *node);
int sbd_export_solution(StocData *s, SbdNode *root, int *status);
// Whether the node's solves use the MIP solver (an integer root of class 15).
bool sbd_mip_root(const StocData *s, const SbdNode *node);
// A line through the log relay of the root's block model when the stochastic print
// level reaches level.
void sbd_log(StocData *s, int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
