// The last accepted solve of a file-based LP run and the binary solution file written
// from it.
//
// The file, little-endian with no padding: int32 leading field (0), int32 status (the
// file ends here when it is KX_STATUS_INFEASIBLE), double objective, int32 row count
// m, int64 column count n, int32 structural columns of the final working set, int32
// passes, double seconds, then n primal values in COLUMNS order and m dual values in
// ROWS order: 44 + 8 (n + m) bytes in all.
#pragma once

#include <cstdint>

constexpr int SPRINT_HEADER_BYTES = 44;

struct SprintSolution {
  int rowCount;
  int artificialCount;  // A: structural entries begin at this index
  int columnCount;      // A plus the working-set size at that solve
  double *primal;       // one per model column
  double *dual;         // one per row
  int *columnMap;       // k for artificial k, the MPS index for structural columns
  double objective;
  int status;
  int passes;           // filled at the end of the run
  double seconds;       // filled at the end of the run
};

// A zeroed record: 0 or 2001.
int sprint_solution_create(SprintSolution **record);
// Frees the arrays and the record and clears *record.
void sprint_solution_free(SprintSolution **record);

// Writes the file: 0, 2002 when it cannot be created, 2595 for a short write.
int sprint_write_solution(const char *path, int leading, std::int64_t columnCount,
                          const SprintSolution *record);

// Removes the file at path when it is a regular file (the solution file of an earlier
// run) other than the file at inputPath: 0 when none is left, 2002 when one stays.
int sprint_remove_old_solution(const char *path, const char *inputPath);
