// Completion and exact measure of Farkas rays of an LP given by row multipliers.
#pragma once

#include <vector>

#include "platform/msk/engine/ipm.h"

namespace ipm {

// A ray y measured on the model's rows and bounds, sums in long double: gain, the rows'
// bound y'b less what the columns' bounds take of A'y; worst, the largest remainder of a
// column that its bounds cannot carry, against the terms that make the column;
// signsHold, every y_i leans on a bound its row has (bounds of 1e20 and more count as
// none).
struct FarkasMeasure {
  double gain = 0.0;
  double worst = 0.0;
  bool signsHold = true;
  // A proof: signs that hold, a positive gain, and no remainder beyond rounding.
  bool proves() const { return signsHold && gain > 0.0 && worst <= 1e-9; }
};
FarkasMeasure farkas_measure(const Problem &p, const std::vector<double> &y);

// Cancels, column by column, what the columns' bounds cannot carry of A'y by moving one
// row multiplier of an allowed sign each time, one that leaves no other column a larger
// remainder and keeps the most gain (on models of up to 5000 entries, the gain after
// the moves that raise it again).  True when y changed; false when no column needed
// a move or one of them had no row to cancel it (y then may be changed in part).
bool complete_farkas(const Problem &p, std::vector<double> &y);

}  // namespace ipm
