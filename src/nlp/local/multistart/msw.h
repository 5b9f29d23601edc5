// The multistart search of KX_IPARAM_NLP_SOLVER 9: local searches from several start
// points, the trial points sampled by scatter search from a reference set in the
// working box, rated by a penalty and a merit function, and the distinct local
// solutions kept in a pool.  One run lives inside one call of nlp_multistart.
#pragma once

#include <vector>

#include "kavor.h"
#include "runtime/timestamp.h"

// One uniform draw in (0, 1) from the module generator, shared by every run of the
// process; each draw is one atomic step of its sequence.
double msw_uniform();

struct MswSampleRecord {
  int index;       // store slot of the point
  double penalty;  // P
  double merit;    // M
};

struct MswSampleStore {
  int count = 0;
  int capacity = 0;
  std::vector<std::vector<double>> points;
  std::vector<double> objective;     // F of each slot (1e30 at creation)
  std::vector<MswSampleRecord> records;
  std::vector<double> maxViolation;
  std::vector<double> scratch;       // 5n + m: d, c1, c2, c3, r, then row residuals
};

struct MswRefSet {
  int size = 0;                      // R
  std::vector<std::vector<double>> points;
  double meanPenalty = 0.0;
  int population = 0;                // P
};

struct MswTrialPoint {
  double value = 1e30;               // F in the model's sense when feasible, else the penalty
  double penalty = 1e30;             // P of the point, in minimisation terms
  std::vector<double> point;
  double maxViolation = 0.0;
  bool reported = false;             // a best-trial report was made
};

// A local solution filed in the pool.
struct MswPoolEntry {
  std::vector<double> x, dj, y, s;
  double obj = 0.0, pinfeas = 0.0, dinfeas = 0.0, dobj = 0.0;
  int modelStatus = 0, basisStatus = 0, primalStatus = 0, dualStatus = 0, keptStatus = 0;
  double barIter = 0.0, simIter = 0.0, nlpIter = 0.0;
  int hits = 0;
  double radius = 0.0;
  bool trial = false;  // filed from a feasible trial point, not by a local search
};

struct MswSolutionPool {
  std::vector<MswPoolEntry> entries;  // grows in steps of 10
  int count = 0;
  int best = -1;
  std::vector<double> multipliers;    // per row, the largest |dual| over the entries
  double radiusFactor = 0.85;
};

// Outcome counters of a run.
struct MswCounters {
  int infeasible = 0, localInfeasible = 0, unbounded = 0, numerical = 0, failed2019 = 0;
};

struct MswContext {
  MswSampleStore store;
  MswRefSet ref;
  MswTrialPoint best;
  MswSolutionPool *pool = nullptr;
  std::vector<int> rowOrder, determined, colMark;
  int populationCounter = 0;
  int freeCols = 0;
  int sense = 1;
  int m = 0, n = 0;
  KXmodel model = nullptr;
  double W = 0.0;                     // penalty weight
  double iterBudget = -1.0, timeBudget = -1.0;
  TimeStamp start;
  double bestObjective = 0.0;         // best objective of the run, in the model's sense
  double nlpIterTotal = 0.0, simIterTotal = 0.0, barIterTotal = 0.0;
  int passCount = 0;
  bool sampleStopped = false;         // the dispatcher stopped the last sampling cycle
};

// Logging at NLP print level above `level`, with a log callback.
void msw_log(KXmodel model, int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// Trial points and the reference set (refset.cpp).
int msw_make_seeds(std::vector<double> *seeds, int *count, const double *lower,
                   const double *upper, const double *centre, int n);
int msw_free_column_order(MswContext *ctx, const double *lower, const double *upper);
int msw_build_refset(MswContext *ctx, const std::vector<double> *seeds, int seedCount,
                     const double *lower, const double *upper);
// One sampling cycle: 0, 2023 when it added too few points or was stopped (the latter
// also sets ctx->sampleStopped), or 2017.
int msw_sample(MswContext *ctx, const double *lower, const double *upper, int *sampleSize);
int msw_update_refset(MswContext *ctx, double *meanPenalty);

// Penalty and merit (merit.cpp).
int msw_evaluate_point(MswContext *ctx, int slot, const double *multipliers);
double msw_distance(const double *a, const double *b, int n);
int msw_compare_penalty(const void *a, const void *b);
int msw_select_best_trial(MswContext *ctx);
int msw_report_best(MswContext *ctx);
// The candidate test of point i: far from every pool solution and below the threshold
// T (which moves for every point tested).
bool msw_candidate(MswContext *ctx, int slot, double *threshold, int *rejections);

// Local searches and the pool (pool.cpp).
MswSolutionPool *msw_create_pool(int m, int *err);
void msw_free_pool(MswSolutionPool **pool);
int msw_local_search(MswContext *ctx);
int msw_classify_local(MswContext *ctx, int rc, MswCounters *counters);
int msw_pool_add_local(MswContext *ctx);
int msw_pool_add_trial(MswContext *ctx, const double *x, double value);

// The driver (driver.cpp): the search behind KX_IPARAM_NLP_SOLVER 9.
int nlp_multistart(KXmodel model);
