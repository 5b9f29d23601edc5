// The genetic search instance: creation, parameters, initialisation with its
// generator and report files, problem data, and release.
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "env/env.h"
#include "random/ga.h"
#include "runtime/guard.h"

// A message appears when the verbosity is at least its level, so level 0 passes at any verbosity
// that ga_set_iparam accepts. Text beyond 511 characters is cut off, and without a log function
// nothing is formatted.
void ga_msg(GaInstance *ga, int level, const char *fmt, ...) {
  if (!ga || ga->verbosity < level || !ga->env || !ga->env->logFunc) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // The scope object lives until the function returns and so spans the host's callback.
  HostCallScope host(ga->env);
  ga->env->logFunc(ga->env, buf, ga->env->logData);
}

// Returns null both for a name longer than GA_NAME_MAX and for failed allocation. The name becomes
// the prefix of the report files, and the length limit is what lets open_report use a fixed path
// buffer.
GaInstance *ga_create(KXenv env, const char *name) {
  if (name && std::strlen(name) > static_cast<std::size_t>(GA_NAME_MAX)) return nullptr;
  GaInstance *ga = new (std::nothrow) GaInstance();
  if (!ga) return nullptr;
  ga->env = env;
  std::snprintf(ga->name, sizeof ga->name, "%s", name ? name : "NONAME");
  return ga;
}

// Values are checked before they are stored, so a rejected call leaves the old value.
// Probabilities, epsilon and the feasibility threshold must lie strictly between 0 and 1; the
// bounds themselves are refused. ga_init overwrites all of these except the feasibility threshold,
// so other settings belong after it.
int ga_set_dparam(GaInstance *ga, int id, double v) {
  if (!ga) return KXERR_ILLEGAL_NULL_POINTER;
  const bool open01 = v > 0 && v < 1;
  double *slot = nullptr;
  bool ok = open01;
  switch (id) {
    case GA_DPARAM_PCROSS_REAL: slot = &ga->pcross_real; break;
    case GA_DPARAM_PMUT_REAL: slot = &ga->pmut_real; break;
    case GA_DPARAM_ETA_C: slot = &ga->eta_c; ok = true; break;
    case GA_DPARAM_ETA_M: slot = &ga->eta_m; ok = true; break;
    case GA_DPARAM_PCROSS_BIN: slot = &ga->pcross_bin; break;
    case GA_DPARAM_PMUT_BIN: slot = &ga->pmut_bin; break;
    case GA_DPARAM_EPSILON: slot = &ga->epsilon; break;
    case GA_DPARAM_FEAS_THRESHOLD: slot = &ga->feas_threshold; break;
    case GA_DPARAM_INFINITY: slot = &ga->infinity; ok = v > 0; break;
    default: return KXERR_PARAMETER_CANNOT_BE_SET;
  }
  if (!ok) return KXERR_PARAMETER_OUT_OF_RANGE;
  *slot = v;
  return 0;
}

int ga_set_iparam(GaInstance *ga, int id, int v) {
  if (!ga) return KXERR_ILLEGAL_NULL_POINTER;
  switch (id) {
    case GA_IPARAM_SEED:
      if (v <= 0) return KXERR_PARAMETER_OUT_OF_RANGE;
      // Only stored here: an existing generator keeps its sequence, and ga_init uses this seed
      // when its own seed argument is not positive.
      ga->seed = v;
      return 0;
    case GA_IPARAM_NGEN:
      if (v <= 0) return KXERR_PARAMETER_OUT_OF_RANGE;
      ga->ngen = v;
      return 0;
    case GA_IPARAM_POPSIZE:
      // The selection works in groups of four, and the populations keep their size
      // once they exist.
      if (v <= 0) return KXERR_PARAMETER_OUT_OF_RANGE;
      if (ga->parent) return KXERR_PARAMETER_CANNOT_BE_SET;
      // Rounds up to a multiple of four: 10 becomes 13 / 4 * 4 = 12, while 12 stays 12.
      ga->popsize = (v + 3) / 4 * 4;
      return 0;
    case GA_IPARAM_FILE_LEVEL:
      if (v < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
      // Read when ga_init opens the files, so a later change opens or closes nothing.
      ga->file_level = v;
      return 0;
    case GA_IPARAM_VERBOSITY:
      if (v < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
      ga->verbosity = v;
      return 0;
    default: return KXERR_PARAMETER_CANNOT_BE_SET;
  }
}

namespace {

// An existing file of the same name is emptied. A failed open gives null, which the report writers
// take as a report that is switched off, so it does not make ga_init fail.
std::FILE *open_report(const GaInstance *ga, const char *suffix, const char *first) {
  char path[GA_NAME_MAX + 32];
  std::snprintf(path, sizeof path, "%s%s", ga->name, suffix);
  std::FILE *f = std::fopen(path, "w");
  if (f) std::fputs(first, f);
  return f;
}

void close_report(std::FILE **f) {
  if (!*f) return;
  std::fflush(*f);
  // Standard output is flushed but left open, because the rest of the process may still use it.
  if (*f != stdout) std::fclose(*f);
  *f = nullptr;
}

void close_reports(GaInstance *ga) {
  close_report(&ga->f_initial);
  close_report(&ga->f_final);
  close_report(&ga->f_best);
  close_report(&ga->f_all);
  close_report(&ga->f_param);
}

void new_generator(GaInstance *ga, int seed) {
  ga->rg = KXcreateRG(ga->env, KX_RG_SUBTRACTIVE_DOUBLE);
  if (ga->rg) KXsetRGSeed(ga->rg, static_cast<unsigned int>(seed));
}

}  // namespace

// May be repeated until data is loaded; each repeat replaces the generator and the report files.
// After loading it is refused, because the populations were sized from popsize.
int ga_init(GaInstance *ga, int popsize, int ngen, int seed) {
  if (!ga) return KXERR_ILLEGAL_NULL_POINTER;
  if (popsize < 1 || ngen < 1) return KXERR_ERROR_IN_INPUT;
  if (ga->parent) return KXERR_MODEL_ALREADY_LOADED;
  ga->sense = 1;
  ga->popsize = (popsize + 3) / 4 * 4;
  ga->ngen = ngen;
  // The operators only ever add to these counters, and a new run does not clear them, so they
  // cover all runs since this call.
  ga->nbinmut = ga->nrealmut = ga->nbincross = ga->nrealcross = 0;
  ga_set_dparam(ga, GA_DPARAM_PMUT_REAL, 0.05);
  ga_set_dparam(ga, GA_DPARAM_PCROSS_REAL, 0.8);
  ga_set_dparam(ga, GA_DPARAM_PMUT_BIN, 0.05);
  ga_set_dparam(ga, GA_DPARAM_PCROSS_BIN, 0.8);
  ga->eta_c = 10;
  ga->eta_m = 20;
  ga->epsilon = 1e-14;
  ga->infinity = 1e14;
  // The file level and verbosity keep what the caller set before (1 by default), so
  // that the files opened below follow the caller's level.
  if (seed > 0) ga->seed = seed;
  if (ga->rg) {
    ga_msg(ga, 0, "\nDisposing existing RG...");
    KXdisposeRG(&ga->rg);
  }
  new_generator(ga, ga->seed);
  if (!ga->rg) return KXERR_NOT_ENOUGH_MEMORY;
  ga_msg(ga, 1, "\nInitialized a new RG...");
  // A repeated call would otherwise lose the handles of files opened earlier.
  close_reports(ga);
  // Levels add up: 1 opens the final and best files, 3 adds the parameters, 6 the initial
  // population and 7 every generation.
  if (ga->file_level > 5)
    ga->f_initial = open_report(ga, "_initial_pop.out", "# This file contains the data of initial population\n");
  if (ga->file_level > 0) {
    ga->f_final = open_report(ga, "_final_pop.out", "# This file contains the data of final population\n");
    ga->f_best =
        open_report(ga, "_best_pop.out", "# This file contains the data of final feasible population (if found)\n");
  }
  if (ga->file_level > 6)
    ga->f_all = open_report(ga, "_all_pop.out", "# This file contains the data of all generations\n");
  if (ga->file_level > 2)
    ga->f_param =
        open_report(ga, "_param.out", "# This file contains information about inputs as read by the program\n");
  ga_msg(ga, 1, "\nInit'd a GA instance...");
  return 0;
}

namespace {

// Gives each vector its final length, because crossover and evaluation write through indices and
// data() without resizing.
void size_individual(GaIndividual &ind, int nobj, int ncon, int nreal, const std::vector<int> &nbits) {
  ind.real.assign(nreal, 0.0);
  ind.bits.assign(nbits.size(), std::vector<int>());
  for (std::size_t j = 0; j < nbits.size(); ++j) ind.bits[j].assign(nbits[j], 0);
  ind.decoded.assign(nbits.size(), 0.0);
  ind.obj.assign(nobj, 0.0);
  ind.con.assign(ncon, 0.0);
}

}  // namespace

// The checks and the store of the problem's sizes and bounds, shared with the model
// loader; the populations are allocated last.
int ga_store_data(GaInstance *ga, int nobj, int ncon, int nreal, int nbin, const double *minReal,
                  const double *maxReal, const double *minBin, const double *maxBin, const int *nbits) {
  if (nreal < 0 || nbin < 0 || ncon < 0 || nreal + nbin < 1 || nobj < 1 || (nbin > 0 && !nbits))
    return KXERR_ERROR_IN_INPUT;
  // Data can be loaded once per instance; a non-zero variable count or an existing population
  // marks it as loaded.
  if (ga->nreal + ga->nbin > 0 || ga->parent) return KXERR_MODEL_ALREADY_LOADED;
  if (ga->popsize < 1) return KXERR_GA_INSTANCE_NOT_INITIALIZED;
  if ((nreal > 0 && (!minReal || !maxReal)) || (nbin > 0 && (!minBin || !maxBin))) return KXERR_ILLEGAL_NULL_POINTER;
  for (int j = 0; j < nbin; ++j)
    if (nbits[j] < 1 || nbits[j] > GA_MAX_BITS) return KXERR_ERROR_IN_INPUT;
  return run_guarded([&] {
    ga->min_real.assign(minReal, minReal + nreal);
    ga->max_real.assign(maxReal, maxReal + nreal);
    ga->min_bin.assign(minBin, minBin + nbin);
    ga->max_bin.assign(maxBin, maxBin + nbin);
    ga->nbits.assign(nbits, nbits + nbin);
    ga->total_bits = 0;
    for (int j = 0; j < nbin; ++j) ga->total_bits += nbits[j];
    // The populations stay in local owners until all of them are allocated and sized. If an
    // allocation throws, they are freed and the instance still counts as empty, so loading can be
    // tried again.
    std::unique_ptr<GaPopulationRec> pops[3] = {std::make_unique<GaPopulationRec>(),
                                                std::make_unique<GaPopulationRec>(),
                                                std::make_unique<GaPopulationRec>()};
    pops[0]->ind.resize(ga->popsize);
    pops[1]->ind.resize(ga->popsize);
    // Room for parents and children together, as ga_merge needs.
    pops[2]->ind.resize(2 * static_cast<std::size_t>(ga->popsize));
    for (auto &p : pops)
      for (GaIndividual &ind : p->ind) size_individual(ind, nobj, ncon, nreal, ga->nbits);
    // Nothing that allocates for the instance follows, so pointers and sizes change together. From
    // here ga_free has to delete the populations.
    ga->parent = pops[0].release();
    ga->child = pops[1].release();
    ga->mixed = pops[2].release();
    ga->nobj = nobj;
    ga->ncon = ncon;
    ga->nreal = nreal;
    ga->nbin = nbin;
    ga_msg(ga, 1, "\nLoaded data successfully...");
    return 0;
  });
}

// Unlike ga_load_model, this sets no evaluation function; one must be supplied through
// ga_set_eval_function before ga_run.
int ga_load_data(GaInstance *ga, int nobj, int ncon, int nreal, int nbin, const double *minReal,
                 const double *maxReal, const double *minBin, const double *maxBin, const int *nbits) {
  if (!ga) return KXERR_ILLEGAL_NULL_POINTER;
  return ga_store_data(ga, nobj, ncon, nreal, nbin, minReal, maxReal, minBin, maxBin, nbits);
}

int ga_set_eval_function(GaInstance *ga, GaEvalFunction fn, void *user) {
  if (!ga || !fn) return KXERR_ILLEGAL_NULL_POINTER;
  ga->eval = fn;
  ga->eval_data = user;
  return 0;
}

// Replaces the generator without touching ga->seed, so the parameter report still shows the stored
// seed. There is no return value: if creation fails, ga->rg stays null and ga_run reports it.
void ga_reseed(GaInstance *ga, int seed) {
  if (!ga) return;
  if (ga->rg) {
    ga_msg(ga, 1, "\nDisposing existing RG...");
    KXdisposeRG(&ga->rg);
  }
  // The generator takes seeds from 1 to 2147483647: others are brought into range.
  unsigned int s = static_cast<unsigned int>(seed) & 0x7fffffffu;
  // The mask alone maps -1 to 2147483647, but it leaves 0 for both 0 and the smallest int.
  if (s == 0) s = 1;
  ga->rg = KXcreateRG(ga->env, KX_RG_SUBTRACTIVE_DOUBLE);
  if (ga->rg) KXsetRGSeed(ga->rg, s);
  ga_msg(ga, 1, "\nInitialized a new RG...");
}

// Accepts a null pointer or an already freed instance, since the caller's pointer is cleared at
// the end.
int ga_free(GaInstance **pga) {
  if (!pga || !*pga) return 0;
  GaInstance *ga = *pga;
  delete ga->parent;
  delete ga->child;
  delete ga->mixed;
  if (ga->rg) KXdisposeRG(&ga->rg);
  close_reports(ga);
  // The message reads the verbosity and environment from the instance, so it has to come before
  // the delete.
  ga_msg(ga, 1, "\nFree'd GA instance...");
  delete ga;
  *pga = nullptr;
  return 0;
}
