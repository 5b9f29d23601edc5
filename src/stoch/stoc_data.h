// The model's stochastic record, StocData: the stochastic structure of the core (stages,
// stage-ordered copy and stage-pair blocks, the instruction-list working code with its
// value pools), the registry of stochastic elements, the event tree, the chance
// constraints, names, results and options.
#pragma once

#include <cstdint>

#include "io/name_hash.h"
#include "kavor.h"
#include "runtime/timestamp.h"
#include "stoch/event_tree.h"
#include "stoch/stoc_events.h"

struct StocData;
struct SparseMat;

// sflags of StocStruct.
constexpr int SP_SF_SPAR_NO_STAGE = 0x01;  // a mapped parameter had no stage yet
constexpr int SP_SF_NO_STAGE = 0x02;       // some row or column was given stage -1
constexpr int SP_SF_ORDERED = 0x04;        // core permuted into stage order, blocks cut
constexpr int SP_SF_FINAL = 0x08;          // blocks are final
constexpr int SP_SF_ILIST = 0x10;          // instruction-list core with parameters

// flags of StocData.
constexpr int SP_F_TOO_LARGE = 0x10;
constexpr int SP_F_QUIET = 0x40;
constexpr int SP_F_TREE_BUILT = 0x80;
constexpr int SP_F_TREE_INIT = 0x100;
constexpr int SP_F_STAGED = 0x4000;  // made by a staged solve (KXsolveSBD) of the model

// Stage of a stochastic parameter that was never given one.
constexpr int SP_NO_STAGE = -99;

// One stage-pair block of the stage-ordered core (row stage rstage, column stage
// cstage <= rstage), at index rstage (rstage + 1) / 2 + cstage.
struct StageBlock {
  int ncols;
  int nrows;
  int nnz;
  int *ent_col;
  int *ent_row;
  int *col_beg;
  double *val;
  char *row_type;
  int cap;
  int ncones;
  int cone_nnz;
  int *cone_beg;
  int *cone_col;
  char *cone_type;
  double *lb;
  double *ub;
  double *cost;
  double *rhs;
  char *col_type;
  int rstage;
  int cstage;
};

// A growable list of (leading int, index, value) triples.
struct StocTripleList {
  int *lead;
  int *idx;
  double *val;
  void *extra;
  int count;
  int cap;
};

// A growable list of (index, value) pairs.
struct IdxValList {
  int key;
  int *idx;
  double *val;
  int count;
  int cap;
};

// One stochastic parameter of an instruction-list core.
struct SparEntry {
  int index;
  int stage;
  double value;
  int nobj_occ;
  int obj_occ_cap;
  int nrow_occ;
  int row_occ_cap;
  int *obj_occ;  // code positions of the operand words
  int *row_occ;
};

struct SparTable {
  int count;
  SparEntry *entries;
};

// The LP elements a stochastic parameter of an instruction-list core maps to, in the
// core's own numbering and the public location form.
struct SparMap {
  int *rows;
  int *cols;
  double *values;
  int count;
  int cap;
  double *signs;
};

struct StocParList {
  int expanding;
  int map_failed;
  SparMap *maps;
  int nmaps;
  int nmapped;
  int *stage;
  int *block;
  int *pos;
  std::int8_t *kind;
  double *value;
  double *bench_values;
  int bench_kind;  // scenario code (-2 average, -3 median) bench_values holds, 0 for none
  int count;
  int cap;
  int **aux_array;
};

struct SparSlotTable {
  IdxValList **slots;  // per core row
  int nslots;
  int *used;
  int nrows;  // entries of slots
};

struct NameList {
  char **names;
  char *text;
  int *offsets;
  int count;
};

struct StocStruct {
  int sflags;
  int ncols;
  int nrows;
  int ncones;
  int max_stage_rows;
  int max_stage_cols;
  int nstages;
  int nblocks;
  int *stage_row_beg;
  int *stage_col_beg;
  int *stage_nrows;
  int *stage_ncols;
  int *stage_nints;
  StageBlock *blocks;
  int *row_order;
  int *col_order;
  int *row_pos;
  int *col_pos;
  int *row_stage;
  int *col_stage;
  int nrow_stage;  // entries of row_stage
  int ncol_stage;  // entries of col_stage
  int *cone_stage;
  int *cur_nodes;
  int cur_scen;
  double cur_scen_prob;
  int *stage_nnz;
  void *stage_work;
  int max_stage_nnz;
  int *icode;
  int *iprog_a;
  int *iprog_len;
  int *iprog_beg;
  int *iprog_b;
  int icode_len;
  int icode_extra;
  int nprogs;
  double *pool;
  int npool;
  SparTable *spar_table;
  double *xpool;  // points into the pool allocation, after npool entries
  int nxpool;
  int xpool_cap;
  int xpool_sorted;
  int **stage_deps;
  double *core_vals;
  double *core_vals2;
  StocTripleList *pair_stoc;
  StocTripleList *stage_stoc[6];
  StocTripleList *misc_stoc;
  StocTripleList *stage_stoc2[6];
  StocData *back;
  KXmodel core;
  KXmodel scen_model;
  int objsense;
  double objconst;
  double *stage_ones;
  int *sample_sizes;
  int nmisc_stoc;
};

struct StocResults {
  double obj;
  double best_bound;
  double best_obj;
  double evpi;
  double evmu;
  double ws_obj;
  double ws_min;
  double ws_max;
  double ev_obj;
  double bench_obj;
  double pinfeas;
  double dinfeas;
  double total_time;
  double solve_time;
  double build_time;
  double sbd_lo;
  double sbd_hi;
  TimeStamp start_stamp;
  TimeStamp cur_stamp;
  double clock_mark;
  double clock_start;
  double clock_end;
  int status;
  int model_class;
  int read_status;
  int sim_iter;
  int bar_iter;
  int nlp_iter;
  int sbd_count_a;
  int sbd_count_c;
  int sbd_count_b;
  int nbd_count_a;
  int nbd_count_b;
  int stoc_totals[7];
  int nspars_loaded;
  int ws_stop_scen;
  int tree_word;
  int objsense;
  int in_cb_query;
  int ws_counts[15];
};

struct StocOptions {
  int topopt;
  int reopt;
  int method;
  int deteq_method;
  int deteq_type;
  int print_level;
  int lp_print_level;
  int mip_print_level;
  int iter_lim;
  int bucket_size;
  int max_numscens;
  int share_begstage;
  int nodelp_prelevel;
  int nsample_stage;
  int nsample_spar;
  int rg_seed;
  int calc_evpi;
  int debug_level;
  int samp_cont_only;
  int varcontrol_method;
  int correlation_type;
  int wsbas;
  int ald_inner_iter_lim;
  int ald_outer_iter_lim;
  int core_order_by_stage;
  int namedata_level;
  int map_mpi2lp;
  int nbd_stage_span;
  int autoaggr;
  int benchmark_scen;
  int add_mpi;
  int elim_fxvar;
  int sbd_numcandid;
  int sbd_objcutflag;
  int sbd_maxcuts;
  double reloptol;
  double absoptol;
  double time_lim;
  double feastol;
  double nbd_tol;
  double infbnd;
  double bigm;
  double ald_dual_steplen;
  double ald_primal_steplen;
  double ald_primal_feastol;
  double ald_dual_feastol;
  double sbd_objcutval;
};

// Temporaries of the stoch reader: a record owning two arrays (rd_dist), records
// owning three (rd_scen, rd_chance), and the list of event entries of three arrays
// each with one further array (rd_events).
struct SpTwoArrays {
  void *first;
  void *second;
};
struct SpThreeArrays {
  void *first;
  void *second;
  void *third;
};
struct SpEventBuffer {
  int count;
  SpThreeArrays *entries;
  void *extra;
};

// A (pointer, count) pair of an owned work array.
template <typename T>
struct SpWork {
  T *data;
  int count;
};

typedef void (*SpLogFn)(StocData *record, const char *line, void *data);

struct StocData {
  int flags;
  KXmodel model;
  StocStruct stoc;
  StocParList *spars;
  SparSlotTable *spar_slots;
  EventTree tree;
  ChanceSet chance;
  IdxValList *tree_lists[4];
  IdxValList **col_records;
  int ncol_records;
  int *node_work;
  int *node_work2;
  void *ws_work;
  int ws_count;
  StocData *parent;
  StocData *sampled;
  int sample_no;
  void *nbd_rec;
  void *sbd_rec;
  char time_dir[255];
  char time_file[255];
  char core_dir[255];
  char core_file[255];
  char stoc_dir[255];
  char stoc_file[255];
  char msg[255];
  char *time_prob_name;
  char *stoc_prob_name;
  NameList spar_names;
  NameHash spar_hash;
  int spar_hash_used;
  NameList scen_names;
  NameHash scen_hash;
  int scen_hash_used;
  NameList cc_names;
  SpWork<int> deteq_imap;
  SpWork<double> deteq_dmap;
  SpWork<char> deteq_cmap;
  SpWork<int> basis_deteq;
  SpWork<int> basis_ws;
  SpWork<double> ws_map;
  SpWork<double> node_primal;
  SpWork<double> node_dual;
  double *node_slack;
  double *node_redcost;
  double *bench_work;
  int bench_code;  // scenario code of the benchmark whose point bench_work holds, 0 for none
  StocResults results;
  StocOptions opt;
  char node_fmt[255];
  char scen_fmt[255];
  SpLogFn log_fn;
  void *log_data;
  KXrg rg;
  int deteq_count;
  char block_name[16];
  SparseMat *corr;
  void *rd_dist;
  void *rd_events;
  void *rd_array;
  void *rd_scen;
  void *rd_chance;
};

// Creates a new record for the model and attaches it, freeing the one it had.
// 0, 2010 for a null model, 2001, or the error of a default read.
int sp_stoc_create(KXmodel model);
// The same record, not attached; null with *error set on failure.
StocData *sp_stoc_new(KXmodel model, int *error);
int sp_stoc_default_options(StocData *s);
int sp_stoc_default_bounds(StocData *s);
// Frees the record with everything it owns and clears the pointer; null-safe.
int sp_stoc_free(StocData **ps);
// The installed log_fn: hands the line to the model's log relay.
void sp_log_relay(StocData *s, const char *line, void *data);
// Formats a line into the record's buffer and sends it when the print level reaches
// level and the record is not quiet.
void sp_log(StocData *s, int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// Frees what one event owns and its data records (the event slot itself stays).
void sp_event_free(StocEvent *e);
int sp_free_ptr(void **p);
// Free a reader record with its arrays and clear the pointer; null-safe.
int sp_free_two_arrays(void **p);
int sp_free_three_arrays(void **p);
void sp_free_event_buffer(void **p);
void sp_free_spar_entries(SparTable *table);
void sp_scenario_changes_free(ScenarioChanges *c);
void sp_scenario_table_free(ScenarioTable **pt);
void sp_chance_set_free(ChanceSet *c);
void sp_spar_list_free(StocParList **pl);
void sp_spar_maps_free(StocParList *pl);
void sp_slot_table_free(SparSlotTable **pt);
void sp_triple_list_free(StocTripleList *l);
void sp_stage_blocks_free(StocStruct *st);
void sp_block_free(StageBlock *b);

// Loaded name of stochastic parameter index (2009 without loaded names).
int sp_loaded_spar_name(KXmodel model, int index, char *buffer);

// IdxValList operations.
IdxValList *sp_idxval_new(int n, int *error);
void sp_idxval_clear(IdxValList *l);
int sp_idxval_resize(IdxValList **pl, int n);
int sp_idxval_free(IdxValList **pl);
