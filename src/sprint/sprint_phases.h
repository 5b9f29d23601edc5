// One run of the file-based LP method and its passes.  The working model holds every
// row of the file, A artificial columns (model columns 0 to A - 1) and, while a pass
// solves, the working set of structural columns (model columns A on, in ascending MPS
// index).  Phase I drives the artificial columns to zero; Phase II adds columns of
// negative reduced cost until a pass finds none.
#pragma once

#include <cstdint>

#include "io/name_hash.h"
#include "kavor.h"
#include "sprint/sprint_column_set.h"
#include "sprint/sprint_reader.h"
#include "sprint/sprint_solution_file.h"

// An artificial column counts as zero at or below this absolute value, or below the
// working model's LP feasibility tolerance when that is larger (sprint_artificial_zero).
constexpr double SPRINT_ARTIFICIAL_ZERO = 1e-13;

struct SprintRun {
  KXmodel model = nullptr;        // the working model
  const char *path = nullptr;     // the MPS file
  NameHash rows;                  // row name -> row index
  char **rowTableNames = nullptr; // the table's name pointers and text pool
  char *rowTableText = nullptr;
  char objName[SPRINT_FIELD_MAX + 1] = "";
  int rowCount = 0;               // m
  int artificialCount = 0;        // A
  std::int64_t columnCount = 0;   // n, the columns of the file
  std::int64_t nonzeroCount = 0;
  double costMax = 0.0;
  int boundsFlag = 0;
  SprintBoundsTable bounds;
  int basketSize = 0, selectCount = 0;
  SprintSolution *record = nullptr;
  SprintColumnSet *work = nullptr;
  int proceed = 1;                // 0 once a pass has found no new column
  int phase1Over = 0;
  int weightsDropped = 0;         // a weighted pass found no column: Phase I goes on unweighted
  int pass = 0;
  std::int64_t *errorLine = nullptr;
};

// Reads the solve of the working model into the record: column map k for the first
// A columns, then map[] (null when the model holds only artificial columns).
int sprint_collect_solution(KXmodel model, const int *map, SprintSolution *record, int A,
                            int status);
// The bound at or below which an artificial value counts as zero: the larger of
// SPRINT_ARTIFICIAL_ZERO and the working model's LP feasibility tolerance.  The solves
// end optimal with artificial values of rounding size relative to the row values
// (2e-13 on rows of size 1e4), which that solver cannot tell from zero.
double sprint_artificial_zero(KXmodel model);
// Whether every artificial column of the record's solve is at most `zero` in absolute value.
bool sprint_artificials_zero(const SprintSolution *record, double zero);
// Fixes the artificial columns at 0 (upper bound 0).
int sprint_close_artificials(SprintRun *run);

// One Phase I pass with structural costs weighted by w; with `resolve` the working
// model is solved once more with zero structural costs when Phase I is not over.
int sprint_phase1(SprintRun *run, double w, int resolve);
// One Phase II pass.
int sprint_phase2(SprintRun *run);
