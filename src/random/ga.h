// The multi-objective genetic search (non-dominated sorting with crowding distances
// and elitist survival): individuals of real variables and bit-coded variables, a
// caller's evaluation function or a loaded model, and reports of populations.  The
// search is internal; no exported function starts it.
#pragma once

#include <cstdio>
#include <vector>

#include "kavor.h"

struct GaInstance;

// One member of a population.  bits holds one string per binary variable, one entry
// (0 or 1) per bit, the most significant first.
struct GaIndividual {
  int rank = 0;
  double violation = 0;
  std::vector<double> real;
  std::vector<std::vector<int>> bits;
  std::vector<double> decoded;
  std::vector<double> obj;
  std::vector<double> con;
  double crowd = 0;
};

struct GaPopulationRec {
  std::vector<GaIndividual> ind;
};
typedef GaPopulationRec *GaPopulation;

// The evaluation of one individual: objectives (minimised) and constraint values (at
// least 0 when satisfied).  A negative result stops the search.
typedef int (*GaEvalFunction)(GaInstance *ga, const double *real, const double *decoded,
                              const std::vector<std::vector<int>> &bits, double *obj, double *con, void *user);

// Parameter ids.
enum GaParam {
  GA_DPARAM_PCROSS_REAL = 31001,
  GA_DPARAM_PMUT_REAL = 31002,
  GA_DPARAM_ETA_C = 31003,
  GA_DPARAM_ETA_M = 31004,
  GA_DPARAM_PCROSS_BIN = 31005,
  GA_DPARAM_PMUT_BIN = 31006,
  GA_DPARAM_EPSILON = 31007,
  GA_DPARAM_FEAS_THRESHOLD = 31008,
  GA_DPARAM_INFINITY = 31009,
  GA_IPARAM_SEED = 31101,
  GA_IPARAM_NGEN = 31102,
  GA_IPARAM_POPSIZE = 31103,
  GA_IPARAM_FILE_LEVEL = 31104,
  GA_IPARAM_VERBOSITY = 31105
};

constexpr int GA_NAME_MAX = 255;
// Longest bit string of a binary variable.
constexpr int GA_MAX_BITS = 62;

struct GaInstance {
  double infinity = 0;
  double epsilon = 0;
  double feas_threshold = 0;
  int verbosity = 1;
  int file_level = 1;
  int sense = 1;
  GaPopulation parent = nullptr, child = nullptr, mixed = nullptr;
  int nreal = 0, nbin = 0, nobj = 0, ncon = 0;
  int popsize = 0;
  double pcross_real = 0, pcross_bin = 0, pmut_real = 0, pmut_bin = 0, eta_c = 0, eta_m = 0;
  int ngen = 0;
  int nbinmut = 0, nrealmut = 0, nbincross = 0, nrealcross = 0;
  std::vector<int> nbits;
  std::vector<double> min_real, max_real, min_bin, max_bin;
  std::vector<int> real_col, bin_col, col_pos;
  int total_bits = 0;
  KXrg rg = nullptr;
  KXenv env = nullptr;
  KXmodel model = nullptr;
  GaEvalFunction eval = nullptr;
  void *eval_data = nullptr;
  int seed = 0;
  std::vector<double> work;
  std::vector<double> row_values;
  std::vector<char> row_types;
  char name[GA_NAME_MAX + 1] = {0};
  std::FILE *f_initial = nullptr, *f_final = nullptr, *f_best = nullptr, *f_all = nullptr, *f_param = nullptr;
};

// Instance, parameters and driver.
GaInstance *ga_create(KXenv env, const char *name);
int ga_set_dparam(GaInstance *ga, int id, double value);
int ga_set_iparam(GaInstance *ga, int id, int value);
int ga_init(GaInstance *ga, int popsize, int ngen, int seed);
int ga_load_data(GaInstance *ga, int nobj, int ncon, int nreal, int nbin, const double *minReal,
                 const double *maxReal, const double *minBin, const double *maxBin, const int *nbits);
int ga_load_model(GaInstance *ga, KXmodel model);
// The checks and the store of ga_load_data, shared with the model loader; a failed
// allocation leaves the instance without data.
int ga_store_data(GaInstance *ga, int nobj, int ncon, int nreal, int nbin, const double *minReal,
                  const double *maxReal, const double *minBin, const double *maxBin, const int *nbits);
int ga_set_eval_function(GaInstance *ga, GaEvalFunction fn, void *user);
int ga_run(GaInstance *ga);
void ga_reseed(GaInstance *ga, int seed);
int ga_free(GaInstance **ga);
// The evaluation installed by ga_load_model.
int ga_model_eval(GaInstance *ga, const double *real, const double *decoded,
                  const std::vector<std::vector<int>> &bits, double *obj, double *con, void *user);

// Reports.
void ga_report_pop(GaInstance *ga, GaPopulation pop, std::FILE *f);
void ga_report_feasible(GaInstance *ga, GaPopulation pop, std::FILE *f);
int ga_report_params(GaInstance *ga);
int ga_report_counts(GaInstance *ga);
// A message line to the environment's log function when the verbosity reaches level.
void ga_msg(GaInstance *ga, int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// Operators.
void ga_init_ind(GaInstance *ga, GaIndividual &ind);
int ga_init_pop(GaInstance *ga, GaPopulation pop);
void ga_decode_ind(GaInstance *ga, GaIndividual &ind);
void ga_decode_pop(GaInstance *ga, GaPopulation pop);
int ga_evaluate_ind(GaInstance *ga, GaIndividual &ind);
int ga_evaluate_pop(GaInstance *ga, GaPopulation pop);
int ga_check_dominance(const GaIndividual &a, const GaIndividual &b);
const GaIndividual &ga_tournament(GaInstance *ga, const GaIndividual &a, const GaIndividual &b);
void ga_selection(GaInstance *ga, GaPopulation from, GaPopulation to);
void ga_crossover(GaInstance *ga, const GaIndividual &x, const GaIndividual &y, GaIndividual &c, GaIndividual &d);
void ga_mutate_ind(GaInstance *ga, GaIndividual &ind);
void ga_mutate_pop(GaInstance *ga, GaPopulation pop);
void ga_merge(GaInstance *ga, GaPopulation parent, GaPopulation child, GaPopulation mixed);

// Sorting.
void ga_rank_and_crowd(GaInstance *ga, GaPopulation pop);
void ga_crowd_dist(GaInstance *ga, GaPopulation pop, std::vector<int> &members);
void ga_crowd_dist_range(GaInstance *ga, GaPopulation pop, int first, int last);
void ga_fill_nondominated_sort(GaInstance *ga, GaPopulation mixed, GaPopulation out);
void ga_qsort_obj(GaInstance *ga, GaPopulation pop, int obj, std::vector<int> &a, int lo, int hi);
void ga_qsort_dist(GaInstance *ga, GaPopulation pop, std::vector<int> &a, int lo, int hi);
