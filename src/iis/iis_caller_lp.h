// The caller's continuous result across an analysis.  The sub-solves of an IIS or IUS
// run write the results of the working model into the model's LP record, and the edits
// that put the model back (bounds, costs, row types) mark that record as not solved, so
// after a run the model would report status 14 and the point of its last sub-solve
// instead of the verdict of its own solve.  The caller's record is kept aside for the
// run and the run works on a copy of it; the caller's record comes back at the end
// when the model's data is again what that record was solved for.  When it is not (the
// run could not put some data back), the model keeps what the run left.
#pragma once

#include <vector>

#include "kavor.h"

struct LpNlpSolution;

class CallerLpResult {
 public:
  explicit CallerLpResult(KXmodel model) : model_(model) {}
  ~CallerLpResult() { put_back(); }
  CallerLpResult(const CallerLpResult &) = delete;
  CallerLpResult &operator=(const CallerLpResult &) = delete;

  // Keeps the model's LP record aside, when it has one, and gives the model a copy of
  // it.  0, or 2001 with the model as it was.
  int keep();
  // The kept record replaces the one the run left when the model's rows, columns,
  // bounds, costs, right-hand sides and row types are those it had at keep(); else it
  // is dropped.
  void put_back();

 private:
  bool data_unchanged() const;

  KXmodel model_;
  LpNlpSolution *kept_ = nullptr;
  int cols_ = 0, rows_ = 0, sense_ = 0;
  std::vector<double> lower_, upper_, costs_, rhs_;
  std::vector<char> rowTypes_;
};
