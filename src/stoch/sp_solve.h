// The stochastic solve driver: KXsolveSP, the driver steps on one record, the
// decomposition road, the staged solve behind KXsolveSBD, and the services of later
// solvers it calls.
#pragma once

#include "kavor.h"

struct StocData;

// The driver: event tree, sizes report, benchmark, wait-and-see, the method, EVPI and
// EVMU, closing report.  Times, status and error are stored in the record.
int spc_solve_main(StocData *s, int *status);
// Nested Benders (1) or stage-block decomposition (3) after their checks.
int spc_solve_decomp(StocData *s, int method, int *status);
// The model as a stochastic program of one scenario with the given row and column
// stages, solved by stage-block decomposition (or, with an enclosing record, by its
// method); the scenario's results are copied into the model's solution records.
int spc_solve_staged(StocData *outer, KXmodel model, int nstages, const int *rowStage, const int *colStage,
                     int *status);
// Logs the sizes of the tree and of the models that could be built.
int spc_report_sizes(StocData *s);
// Sample sizes per stage of a program whose tree can only be sampled.
int spc_sample_sizes(StocData *s, int *sizes, int fallback);
// With debug level bit 8: the program written as SMPS files into the working
// directory ("foomaster.*" for the model's record, "fooslave.*" for a sampled copy).
void spc_write_debug_copies(StocData *s);

// Services of the SMPS writers, the sampler and the decomposition solvers.
// The time file of the model's stochastic program.
int sp_write_time_file(KXmodel model, const char *name);
// The stoch file of a record (the model's own or a sampled copy).  negate_costs: the
// core file beside it holds the costs with flipped signs (see sp_mps_flips_costs), so
// the objective outcomes that give a cost value or a change of it are flipped too.
// smpi: the file goes beside an instruction-list core file, so the events of a core that
// was mapped onto LP are written as the parameters they were mapped from (2029 for one
// that no parameter stands behind).
int sp_write_stoc_file(StocData *s, const char *name, bool negate_costs = false, bool smpi = false);
// Whether KXwriteMPSFile writes the model's costs with flipped signs (a maximising
// model under objective write style 2, read back as minimising).
bool sp_mps_flips_costs(KXmodel model);
// The objective write style of the MPS core of an SMPS set: -1 for the model's setting,
// or 1 (an OBJSENSE section) for a maximised probabilistic objective, which must keep its
// sense: negated costs or a commented-out sense would read back as a program that
// minimises the probability level.
int sp_smps_core_obj_style(KXmodel model);
// Samples the tree with the given sizes into a sampled copy of the record.
int spc_set_sample_sizes(StocData *s, const int *sizes);
// The record's option block copied into another record.
void spc_copy_options(StocData *dst, const StocData *src);
int nbd_solve(StocData *s, int *status);
int sbd_solve(StocData *s, int *status);
// The model that the stage-block decomposition solves, built from the record.
KXmodel sbd_build_model(StocData *s, int *error);
