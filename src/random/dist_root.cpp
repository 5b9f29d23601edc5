// One step of the bracketing root finder: a secant search for a sign change, a
// recovery walk for trial points that leave the box, and a safeguarded regula falsi
// once the root is bracketed.  All state lives in the caller's record.
#include "random/dist_root.h"

#include <cmath>

namespace {

// Tolerances are single-precision constants widened to double.
const double kEA = static_cast<double>(1e-17f);  // absolute
const double kER = static_cast<double>(1e-14f);  // relative
const double kEN = static_cast<double>(1e-6f);   // nudge

enum Phase { kStart = 0, kOutside = 1, kRecover = 2, kSearch = 3, kBracketed = 4 };

void copy_xfd(double *X, double *F, double *D, int to, int from) {
  X[to] = X[from];
  F[to] = F[from];
  D[to] = D[from];
}

struct Step {
  double *X, *F, *D;
  int *S;
  int ph;  // phase on entry

  int finish(double v) {
    if (ph == kSearch && ((X[0] > X[2] && v < X[1]) || (X[0] <= X[2] && v > X[2])))
      v = (X[1] + X[2]) / 2;
    X[0] = v;
    return 0;
  }

  // One of slots 0 and 1 lies inside the box, the other outside: step 1/128 of their
  // distance beyond the inside point, away from the outside one.
  int recover(int in) {
    const int out = 1 - in;
    copy_xfd(X, F, D, 2, out);
    S[2] = 0;
    copy_xfd(X, F, D, 1, in);
    S[1] = S[in];
    X[0] = 1.0078125 * X[1] - 0.0078125 * X[2];
    S[3] = kRecover;
    return 0;
  }

  // Secant on the bound distances, to bring outside points back towards the box.
  int dsecant() {
    if (D[0] == 0) {
      if (D[1] > 0)
        D[0] = kEN;
      else if (D[1] < 0)
        D[0] = -kEN;
    } else if (D[1] == 0) {
      if (D[0] > 0)
        D[1] = kEN;
      else if (D[0] < 0)
        D[1] = -kEN;
    }
    const double d = D[0] - D[1];
    if (std::fabs(d) > kEA) {
      const double v = (X[1] * D[0] - D[1] * X[0]) / d;
      if (std::fabs(D[0]) < std::fabs(D[1])) copy_xfd(X, F, D, 1, 0);
      return finish(v);
    }
    const double v = -4 * X[0];
    return finish(v == 0 ? 16 : v);
  }

  // Slots 0 and 1 inside the box on one side of the root.
  int secant() {
    S[3] = kSearch;
    double T = 0;
    const double f0 = F[0];
    double f1 = F[1];
    if (ph != kStart) {
      T = X[1];
      if (std::fabs(f0) < std::fabs(f1)) {
        T = X[0];
        F[1] = (F[1] + F[0]) / 2;
        f1 = F[1];
      }
    }
    if (std::fabs(f0 - f1) <= kEA) return dsecant();
    const double s = (f0 * X[1] - f1 * X[0]) / (f0 - f1);
    T = kEN * std::fabs(T);
    double v;
    if (std::fabs(f0) >= std::fabs(f1)) {
      v = X[1] > X[0] ? s + T : s - T;
    } else {
      v = X[1] > X[0] ? s - T : s + T;
      copy_xfd(X, F, D, 1, 0);
    }
    return finish(v);
  }

  // The trial point left the box: step back towards the reference point.
  int backoff() {
    S[3] = kSearch;
    X[2] = X[0];
    D[2] = D[0];
    return finish(0.75 * X[1] + 0.25 * X[0]);
  }

  // A new outside point nearer to the box than X[2].
  int outside_secant() {
    const double v = (X[2] * D[0] - X[0] * D[2]) / (D[0] - D[2]);
    X[2] = X[0];
    D[2] = D[0];
    X[0] = v;
    return 0;
  }

  // A sign change between slots 0 and 1: order the bracket X[1] < X[2].
  int bracket() {
    S[3] = kBracketed;
    if (X[1] > X[0]) {
      X[2] = X[1];
      F[2] = F[1];
      S[2] = S[1];
      X[1] = X[0];
      F[1] = F[0];
    } else {
      X[2] = X[0];
      F[2] = F[0];
      S[2] = S[0];
    }
    X[0] = (X[2] * F[1] - X[1] * F[2]) / (F[1] - F[2]);
    S[1] = 0;
    return 0;
  }

  // Phase 4: the bracket is [X[1], X[2]] with S[2] the side at X[2]; S[1] holds the side
  // of the previous trial point.
  int refine() {
    double c = 0;
    bool accepted = false;
    if (S[0] == S[1]) {
      const int e = S[0] == S[2] ? 1 : 2;
      c = (X[0] + X[e]) / 2;
      accepted = true;
    } else {
      const int b = std::fabs(F[1]) <= std::fabs(F[2]) ? 1 : 2;
      if (F[b] != F[0]) {
        c = (X[0] * F[b] - X[b] * F[0]) / (F[b] - F[0]);
        accepted = X[1] < c && c < X[2];
      }
    }
    if (S[0] == S[2]) {
      X[2] = X[0];
      F[2] = F[0];
    } else {
      X[1] = X[0];
      F[1] = F[0];
    }
    const double v = accepted ? c : (X[2] * F[1] - X[1] * F[2]) / (F[1] - F[2]);
    X[0] = v;
    if (std::fabs(v) >= kEA) {
      if (std::fabs(X[1] - X[2]) <= kER * std::fabs(v)) S[3] = 0;
      S[1] = S[0];
    } else if (std::fabs(v - X[2]) <= kEA) {
      S[3] = 0;
    }
    return 0;
  }
};

}  // namespace

int dist_root_step(double *X, double *F, double *D, int *S) {
  Step st{X, F, D, S, S[3]};
  const int pi = S[0] * S[1];
  // Converged at an inside point whose value is small enough; a value that is not a
  // number passes too, which ends a search whose function has no value there.
  if (S[0] != 0 && !(std::fabs(F[0]) > kEA * (std::fabs(X[0]) + 1) || F[0] > kER)) {
    S[3] = 0;
    return 0;
  }
  switch (st.ph) {
    case kStart:
      copy_xfd(X, F, D, 2, 1);
      S[2] = S[1];
      if (S[1] != 0 && std::fabs(F[1]) <= kEA) {
        X[0] = X[1];
        S[3] = 0;
        return 0;
      }
      if (pi == 1) return st.secant();
      if (pi == -1) return st.bracket();
      if (S[1] != 0) return st.recover(1);
      if (S[0] != 0) return st.recover(0);
      S[3] = kOutside;
      return st.dsecant();
    case kOutside:
      return S[0] != 0 ? st.recover(0) : st.dsecant();
    case kRecover:
      if (pi == -1) return st.bracket();
      if (pi == 1) return st.secant();
      return st.backoff();
    case kBracketed:
      return st.refine();
    default:
      if (pi == -1) return st.bracket();
      if (pi == 1) return st.secant();
      if (kEA + std::fabs(D[0]) < std::fabs(D[2])) return st.outside_secant();
      return st.backoff();
  }
}
