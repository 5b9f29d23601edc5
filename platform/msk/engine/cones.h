// Operations on the cone product K = {0}^nz x R+^nl x SOC x ... of the conic form:
// Nesterov-Todd scaling, Jordan products, step lengths to the boundary.
#pragma once

#include <vector>

#include "platform/msk/engine/conic.h"

namespace ipm {

struct NtScaling {
  std::vector<double> w;                   // orthant: sqrt(s/z)
  std::vector<std::vector<double>> wbar;   // per SOC block: v of W = eta (2vv' - J)
  std::vector<double> eta;                 // per SOC block
  std::vector<double> hdiag;               // orthant H = s/z
  std::vector<std::vector<double>> hsoc;   // per SOC block, dense row major
  std::vector<double> lambda;              // W z = W^-1 s (all rows; 0 on zero rows)
};

class Cones {
 public:
  explicit Cones(const ConicForm &cf);
  int degree() const { return degree_; }
  // Computes the scaling at interior (s, z); false when either is not interior.
  bool scaling(const std::vector<double> &s, const std::vector<double> &z, NtScaling &nt) const;
  // y = W v, y = W^-1 v (zero rows: 0).
  void apply_w(const NtScaling &nt, const std::vector<double> &v, std::vector<double> &y) const;
  void apply_winv(const NtScaling &nt, const std::vector<double> &v, std::vector<double> &y) const;
  // y = u o v (Jordan product), y = u \ v (solves u o y = v).
  void product(const std::vector<double> &u, const std::vector<double> &v,
               std::vector<double> &y) const;
  void divide(const std::vector<double> &u, const std::vector<double> &v,
              std::vector<double> &y) const;
  // Largest a with u + a du in the cone (capped at amax).
  double max_step(const std::vector<double> &u, const std::vector<double> &du, double amax) const;
  // Smallest eigenvalue over the cones (orthant entries, x0 - |x1| per block).
  double min_eig(const std::vector<double> &u) const;
  // u += a e (identity of every cone).
  void add_identity(std::vector<double> &u, double a) const;

 private:
  const ConicForm &cf_;
  int degree_ = 0;
  mutable std::vector<double> scratch_;  // of scaling
};

}  // namespace ipm
