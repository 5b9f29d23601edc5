// Sizes of the terms summed in the products of the homogeneous method's residuals.
#pragma once

#include <vector>

#include "platform/msk/engine/conic.h"

namespace ipm {

// |G| |x|, |G|' |z| and |P| |x| (P stored as its lower triangle): they bound the
// rounding errors of G x, G'z and P x, which cancel where a point lies far out.
void gx_abs(const ConicForm &cf, const std::vector<double> &x, std::vector<double> &y);
void gtz_abs(const ConicForm &cf, const std::vector<double> &z, std::vector<double> &y);
void px_abs(const ConicForm &cf, const std::vector<double> &x, std::vector<double> &y);

}  // namespace ipm
