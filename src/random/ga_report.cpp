// Report files of the genetic search: one line per individual, the feasible first
// front, the parameters as read and the operator counts.
#include "random/ga.h"

namespace {

// Writes tab-separated columns in the order the header from ga_report_params names them. Each bit
// is a column of its own, so a line has nobj + ncon + nreal + total_bits + 3 columns. Objectives
// keep their internal sign, negated for a maximised model.
void write_line(const GaInstance *ga, const GaIndividual &ind, std::FILE *f) {
  for (double v : ind.obj) std::fprintf(f, "%e\t", v);
  for (double v : ind.con) std::fprintf(f, "%e\t", v);
  for (double v : ind.real) std::fprintf(f, "%e\t", v);
  for (int j = 0; j < ga->nbin; ++j)
    for (int b : ind.bits[j]) std::fprintf(f, "%d\t", b);
  std::fprintf(f, "%e\t", ind.violation);
  std::fprintf(f, "%d\t", ind.rank);
  std::fprintf(f, "%e\n", ind.crowd);
}

}  // namespace

// A null file means the report is off, which lets the generation loop pass f_initial without a
// test.
void ga_report_pop(GaInstance *ga, GaPopulation pop, std::FILE *f) {
  if (!ga || !pop || !f) return;
  ga_msg(ga, 1, "\nDisplaying population...");
  for (const GaIndividual &ind : pop->ind) write_line(ga, ind, f);
}

void ga_report_feasible(GaInstance *ga, GaPopulation pop, std::FILE *f) {
  if (!ga || !pop || !f) return;
  const int n = static_cast<int>(pop->ind.size());
  for (int i = 0; i < n; ++i) {
    const GaIndividual &ind = pop->ind[i];
    // Ranks start at 1, so this keeps the first front, and they must have been set by ranking or
    // survival beforehand. The violation must be exactly 0.
    if (ind.rank != 1 || ind.violation != 0) continue;
    write_line(ga, ind, f);
    // The file line is written at any verbosity; only the log text below depends on it.
    if (ga->verbosity < 1) continue;
    char text[512];
    int used = std::snprintf(text, sizeof text, "\nIndividual %d: obj (", i);
    // snprintf returns the length it wanted, not what fitted. If 505 characters are used and 13
    // more are wanted, used becomes 518 and the loop stops before the remaining size would go
    // negative; the text stays cut but terminated.
    for (int k = 0; k < ga->nobj && used > 0 && used < static_cast<int>(sizeof text); ++k) {
      // Multiplying by the sense again undoes the negation of a maximised objective, so the log
      // shows the model's value while the file shows the internal one.
      const double v = ind.obj[k] * ga->sense;
      if (k + 1 < ga->nobj)
        used += std::snprintf(text + used, sizeof text - used, "%12f,", v);
      else
        used += std::snprintf(text + used, sizeof text - used, "%12f), sumpinf: %g", v, ind.violation);
    }
    // Passed as an argument, so that the text is not read as a format string.
    ga_msg(ga, 1, "%s", text);
  }
}

// Belongs after the data is loaded, when sizes and bounds are known, and before ga_run, so that
// the column header precedes the individuals.
int ga_report_params(GaInstance *ga) {
  if (!ga) return 0;
  if (std::FILE *f = ga->f_param) {
    std::fprintf(f, "\n Seed for random number generator = %d", ga->seed);
    std::fprintf(f, "\n Population size = %d", ga->popsize);
    std::fprintf(f, "\n Number of generations = %d", ga->ngen);
    std::fprintf(f, "\n Number of objective functions = %d", ga->nobj);
    std::fprintf(f, "\n Number of constraints = %d", ga->ncon);
    std::fprintf(f, "\n Number of real variables = %d", ga->nreal);
    // Operator settings are listed only for the kinds of variable the problem has.
    if (ga->nreal > 0) {
      for (int j = 0; j < ga->nreal; ++j) {
        std::fprintf(f, "\n Lower limit of real variable %d = %e", j + 1, ga->min_real[j]);
        std::fprintf(f, "\n Upper limit of real variable %d = %e", j + 1, ga->max_real[j]);
      }
      std::fprintf(f, "\n Probability of crossover of real variable = %e", ga->pcross_real);
      std::fprintf(f, "\n Probability of mutation of real variable = %e", ga->pmut_real);
      std::fprintf(f, "\n Distribution index for crossover = %e", ga->eta_c);
      std::fprintf(f, "\n Distribution index for mutation = %e", ga->eta_m);
    }
    std::fprintf(f, "\n Number of binary variables = %d", ga->nbin);
    if (ga->nbin > 0) {
      for (int j = 0; j < ga->nbin; ++j) {
        std::fprintf(f, "\n Number of bits for binary variable %d = %d", j + 1, ga->nbits[j]);
        std::fprintf(f, "\n Lower limit of binary variable %d = %e", j + 1, ga->min_bin[j]);
        std::fprintf(f, "\n Upper limit of binary variable %d = %e", j + 1, ga->max_bin[j]);
      }
      std::fprintf(f, "\n Probability of crossover of binary variable = %e", ga->pcross_bin);
      std::fprintf(f, "\n Probability of mutation of binary variable = %e", ga->pmut_bin);
    }
  }
  // The population files get their header even when the parameter file is not open, as happens at
  // file levels 1 and 2.
  for (std::FILE *f : {ga->f_initial, ga->f_final, ga->f_best, ga->f_all})
    if (f)
      std::fprintf(f,
                   "# of objectives = %d, # of constraints = %d, # of real_var = %d, # of bits of bin_var = %d, "
                   "constr_violation, rank, crowding_distance\n",
                   ga->nobj, ga->ncon, ga->nreal, ga->total_bits);
  return 0;
}

// The units differ: real crossovers are counted once per pair of parents and binary ones once per
// variable, while mutations count single real variables and single bits.
int ga_report_counts(GaInstance *ga) {
  if (!ga || !ga->f_param) return 0;
  std::FILE *f = ga->f_param;
  if (ga->nreal > 0) {
    std::fprintf(f, "\n Number of crossover of real variable = %d", ga->nrealcross);
    std::fprintf(f, "\n Number of mutation of real variable = %d", ga->nrealmut);
  }
  if (ga->nbin > 0) {
    std::fprintf(f, "\n Number of crossover of binary variable = %d", ga->nbincross);
    std::fprintf(f, "\n Number of mutation of binary variable = %d", ga->nbinmut);
  }
  return 0;
}
