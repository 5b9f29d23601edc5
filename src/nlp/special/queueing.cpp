// The queueing and Poisson-loss functions: Erlang loss and waiting probabilities, the
// Poisson linear loss and the mean of a finite-source queue.  The exact branches never
// form a^k / k!: they keep ratios of state probabilities to a reference state, built by
// multiplications up and down from it and stopped at the first negligible term, and
// carry each term's derivative through the same recursion.
#include <algorithm>
#include <cmath>

#include "nlp/reform/lin_services.h"
#include "nlp/special/special.h"

namespace {

constexpr int kDerivative = 2;
constexpr double kBig = 2147483646.0;
constexpr double kInvSqrt2Pi = 0.3989422804014327;

double Phi(double z) { return (1.0 - ev_erf(-z / 1.4142135623730951)) / 2.0; }
double phi(double z) { return kInvSqrt2Pi * std::exp(-z * z / 2.0); }

// The state ratios of the Erlang formulas for load a and s servers: t is the term of
// n = trunc(s) servers relative to the reference state, S the sum of the terms (the
// downward pass included only when `complete` stays set), with their derivatives.
struct ErlangSums {
  double t = 1.0, dt = 0.0, S = 1.0, dS = 0.0;
  int n = 0, j0 = 0;
  bool complete = true;
};

ErlangSums upward(double a, double s, double da, double ds, bool derivs) {
  ErlangSums e;
  const int m = lin_trunc_int(a);
  e.n = lin_trunc_int(s);
  if (m < e.n) {
    for (int k = m + 1; k <= e.n; ++k) {
      if (e.t <= 1e-14) {
        e.complete = false;
        break;
      }
      const double kk = k;
      if (derivs) {
        e.dt = e.dt * a / kk + (e.t / (kk * kk)) * (da * kk - ds * a);
        e.dS += e.dt;
      }
      e.t = e.t * a / kk;
      e.S += e.t;
    }
    e.j0 = m;
  } else {
    e.j0 = e.n;
  }
  return e;
}

void downward(ErlangSums *e, double a, double da, double ds, bool derivs) {
  double u = 1.0, du = 0.0;
  for (int j = e->j0; j >= 1; --j) {
    if (u <= 1e-14) break;
    const double jj = j;
    if (derivs) {
      du = du * jj / a + (u / (a * a)) * (ds * a - da * jj);
      e->dS += du;
    }
    u = u * jj / a;
    e->S += u;
  }
}

// The normal approximation both Erlang formulas take from s > 6 servers or a very
// large load: sd = sqrt(a), the standardised server count z = (s - a) / sd, the normal
// distribution P and density f at z, and the slopes of sd and z along (da, ds).
struct Normal {
  double sd = 0.0, z = 0.0, P = 0.0, f = 0.0, dsd = 0.0, dz = 0.0;
};

// What the approximation settles: the formula is 0 (z >= 6) or 1 (P negligible), the
// large-load formula applies, or the exact state ratios are needed.
enum Branch { kZero, kOne, kLarge, kExact };

Branch normal_branch(double a, double s, double da, double ds, Normal *n) {
  if (s > 6 || a >= kBig) {
    n->sd = std::sqrt(a);
    n->z = (s - a) / n->sd;
    if (n->z >= 6) return kZero;
  }
  if (s < kBig && a < kBig) return kExact;
  n->P = Phi(n->z);
  n->f = phi(n->z);
  if (n->P <= 1e-14) return kOne;
  n->dsd = da / (2.0 * n->sd);
  n->dz = ((ds - da) * n->sd - (s - a) * n->dsd) / (n->sd * n->sd);
  return kLarge;
}

void put(double *out, double v) {
  if (out) *out = v;
}

// What both Erlang formulas do before their own branches: clear the outputs, refuse a
// negative load or server count (11), settle a zero load (0), the cases `one` where the
// formula is 1 outright, and the normal approximation's kZero and kOne.  When `done`,
// the caller returns rc; else it goes on with the large-load or exact formula.
struct ErlangStart {
  bool done = true;
  int rc = 0;
  bool derivs = false;
  double da = 0.0, ds = 0.0;
  Normal nd;
  Branch branch = kExact;
};

ErlangStart erlang_start(int mode, double a, double s, bool one, const double *pda,
                         const double *pds, double *value, double *deriv) {
  ErlangStart st;
  put(value, 0.0);
  put(deriv, 0.0);
  if (s < 0 || a < 0) {
    st.rc = 11;
    return st;
  }
  if (a == 0) return st;
  if (one) {
    put(value, 1.0);
    return st;
  }
  st.derivs = mode == kDerivative;
  st.da = st.derivs ? *pda : 0.0;
  st.ds = st.derivs ? *pds : 0.0;
  st.branch = normal_branch(a, s, st.da, st.ds, &st.nd);
  if (st.branch == kOne) put(value, 1.0);
  st.done = st.branch == kZero || st.branch == kOne;
  return st;
}

}  // namespace

int ev_op_pel(int mode, const double *pa, const double *ps, const double *pda, const double *pds,
              double *value, double *deriv) {
  const double a = *pa, s = *ps;
  const ErlangStart st = erlang_start(mode, a, s, s == 0, pda, pds, value, deriv);
  if (st.done) return st.rc;
  const bool derivs = st.derivs;
  const double da = st.da, ds = st.ds;
  const Normal &nd = st.nd;
  if (st.branch == kLarge) {
    const double sd = nd.sd, z = nd.z, P = nd.P, f = nd.f;
    const double B = f / (sd * P);
    put(value, B);
    if (derivs)
      put(deriv, (-z * f * nd.dz / sd - f * nd.dsd / (sd * sd)) / P - (B / P) * f * nd.dz);
    return 0;
  }
  ErlangSums e = upward(a, s, da, ds, derivs);
  const double n1 = e.n + 1.0;
  const double tn = e.t * a / n1;
  const double dtn = e.dt * a / n1 + (e.t / (n1 * n1)) * (da * n1 - ds * a);
  if (e.complete) downward(&e, a, da, ds, derivs);
  const double S2 = e.S + tn;
  put(value, (n1 - s) * e.t / e.S + (s - e.n) * tn / S2);
  if (derivs)
    put(deriv, (n1 - s) * (e.dt * e.S - e.t * e.dS) / (e.S * e.S) +
                   (s - e.n) * (dtn * S2 - (e.dS + dtn) * tn) / (S2 * S2));
  return 0;
}

int ev_op_peb(int mode, const double *pa, const double *ps, const double *pda, const double *pds,
              double *value, double *deriv) {
  const double a = *pa, s = *ps;
  const ErlangStart st = erlang_start(mode, a, s, s == 0 || a >= 0.99999 * s, pda, pds, value,
                                      deriv);
  if (st.done) return st.rc;
  const bool derivs = st.derivs;
  const double da = st.da, ds = st.ds;
  const Normal &nd = st.nd;
  if (st.branch == kLarge) {
    const double sd = nd.sd, z = nd.z, P = nd.P, f = nd.f;
    const double r = a / s, w = 1.0 / (1.0 - r), R = sd * P / f;
    put(value, w / (w + R));
    if (derivs) {
      const double dsd = nd.dsd, dz = nd.dz;
      const double dw = (s * da - a * ds) / ((s - a) * (s - a));
      const double dR = dsd * P / f + sd * dz + z * R * dz;
      put(deriv, (dw * R - w * dR) / ((w + R) * (w + R)));
    }
    return 0;
  }
  ErlangSums e = upward(a, s, da, ds, derivs);
  double w = 0.0, dw = 0.0;
  if (e.complete) {
    const double r = a / s;
    w = e.t * r / (1.0 - r);
    e.S += w;
    if (derivs) {
      dw = (e.dt * a * (s - a) + (da * s - ds * a) * e.t) / ((s - a) * (s - a));
      e.dS += dw;
    }
    downward(&e, a, da, ds, derivs);
  }
  const double n1 = e.n + 1.0;
  put(value, (e.t * (n1 - s) + w) / e.S);
  if (derivs)
    put(deriv, (n1 - s) * (e.dt * e.S - e.t * e.dS) / (e.S * e.S) +
                   (dw * e.S - e.dS * w) / (e.S * e.S));
  return 0;
}

int ev_op_ppl(int mode, const double *pa, const double *ps, const double *pda, const double *pds,
              double *loss, double *deriv) {
  const double a = *pa, s = *ps;
  const bool derivs = mode == kDerivative && deriv;
  const double da = derivs ? *pda : 0.0, ds = derivs ? *pds : 0.0;
  *loss = a - s;
  if (derivs) *deriv = 0.0;
  if (a < 0) {
    *loss = 1000.0 * a - 0.5;
    if (derivs) *deriv = 1000.0 * da;
    return 0;
  }
  // Where every outcome lies above s the loss is a - s, and so is its slope.
  auto linear = [&]() {
    if (derivs) *deriv = da - ds;
    return 0;
  };
  if (a == 0) {
    if (s >= 0) {
      *loss = 0.0;
      return 0;
    }
    return linear();
  }
  if (s < 0) return linear();
  const double sd = std::sqrt(a), z = (s - a) / sd;
  if (z >= 6 && a > 6) {
    *loss = 0.0;
    return 0;
  }
  if (z <= -5) return linear();
  if (a + 6.0 * sd > 1048576.0) {
    const double tail = 1.0 - Phi(z);
    *loss = sd * (phi(z) - z * tail);
    if (derivs) *deriv = phi(z) * da / (2.0 * sd) + tail * (da - ds);
    return 0;
  }
  const int K = lin_trunc_int(a + 6.0 * sd), m = lin_trunc_int(a), n = lin_trunc_int(s);
  double S = 1.0, dS = 0.0;
  double L = n >= m ? s - m : 0.0, dL = n >= m ? ds : 0.0;
  auto add = [&](int k, double t, double dt) {
    S += t;
    dS += dt;
    if (k <= n) {
      L += (s - k) * t;
      dL += dt * (s - k) + t * ds;
    }
  };
  double t = 1.0, dt = 0.0;
  for (int k = m - 1; k >= 0; --k) {
    if (t <= 1e-11) break;
    const double r = (k + 1.0) / a;
    if (derivs) dt = dt * r - t * (k + 1.0) * da / (a * a);
    t *= r;
    add(k, t, dt);
  }
  t = 1.0;
  dt = 0.0;
  for (int k = m + 1; k <= K; ++k) {
    if (t <= 1e-11) break;
    if (derivs) dt = dt * a / k + t * da / k;
    t = t * a / k;
    add(k, t, dt);
  }
  *loss = std::max(0.0, a - s + L / S);
  if (derivs) *deriv = da - ds + (dL * S - L * dS) / (S * S);
  return 0;
}

int ev_pfs_sum(int mode, double A, int S, double N, int k0, double dA, double *E, double *dE) {
  const bool derivs = mode == kDerivative;
  if (k0 > N) k0 = lin_trunc_int(N);
  double st = 1.0, skt = k0, sdt = 0.0, skdt = 0.0;
  double t = 1.0, dt = 0.0;
  // Term ratios above 1 (more load than servers, the start state far below the mode)
  // make the terms grow until they overflow, and the mean became inf / inf.  Where a
  // term passes kBig, the term and every sum are scaled down by kBig together; the
  // mean and its derivative are ratios of the sums and do not change.  The weight of
  // the start state, which the downward pass starts from, is scaled with them.
  constexpr double kBig = 1e200;
  double start = 1.0;
  auto rescale = [&]() {
    if (!(t > kBig)) return;
    t /= kBig;
    dt /= kBig;
    st /= kBig;
    skt /= kBig;
    sdt /= kBig;
    skdt /= kBig;
    start /= kBig;
  };
  if (N > k0) {
    double c = std::min(k0, S);
    const int top = N >= 32767 ? 32766 : lin_trunc_int(N - 1.0);
    for (int k = k0; k <= top; ++k) {
      c = std::min(c + 1.0, static_cast<double>(S));
      const double f = 1.0 - k / N;
      if (derivs) dt = (dt * A + dA * t) * f / c;
      t = t * f * A / c;
      st += t;
      skt += (k + 1.0) * t;
      sdt += dt;
      skdt += (k + 1.0) * dt;
      rescale();
      if (t < 1e-11) break;
    }
  }
  t = start;
  dt = 0.0;
  double c = std::min(k0, S);
  for (int k = k0 - 1; k >= 0; --k) {
    const double f = 1.0 - k / N;
    if (derivs) dt = (dt / A - t * dA / (A * A)) * c / f;
    t = t * c / (f * A);
    st += t;
    skt += k * t;
    sdt += dt;
    skdt += k * dt;
    rescale();
    if (k < S) c -= 1.0;
    if (t < 1e-11) break;
  }
  *E = skt / st;
  if (derivs && dE) *dE = (skdt * st - sdt * skt) / (st * st);
  return 0;
}

int ev_op_pfs(int mode, const double *pA, const double *pS, const double *pN, const double *pdA,
              const double *pdS, const double *pdN, double *value, double *deriv) {
  const double A = *pA, S = *pS, N = *pN;
  const bool derivs = mode == kDerivative && deriv;
  const double dA = derivs ? *pdA : 0.0, dS = derivs ? *pdS : 0.0, dN = derivs ? *pdN : 0.0;
  // With no load and no sources the formula is 0 / 0; the mean A N / (A + N) lies
  // between 0 and min(A, N), so its value there is 0, as are both partials (it is 0
  // along both axes).
  const bool empty = A == 0.0 && N == 0.0;
  const double m0 = empty ? 0.0 : A / (A / N + 1.0);
  const double dm0 = empty ? 0.0 : (A * A * dN + N * N * dA) / ((A + N) * (A + N));
  auto done = [&](double v, double d) {
    *value = v;
    if (derivs) *deriv = d;
    return 0;
  };
  if (S >= N) return done(m0, dm0);
  double f = 0.0, df = 0.0;
  if (A > 0) {
    f = N * (1.0 - S / A);
    df = N * (dA * S / (A * A) - dS / A) + dN * (1.0 - S / A);
  }
  const double c = f > m0 ? f : m0, dc = f > m0 ? df : dm0;
  if (S >= c + 4.0 * std::sqrt(c) || (c > S + 25.0 && A * (1.0 / S - 1.0 / N) > 15.0) ||
      S > 32700.0)
    return done(c, dc);
  const int k0 = lin_trunc_int(c) + 1, n = lin_trunc_int(S);
  const double fS = S - n;
  double N0 = N, fN = 0.0;
  if (N <= 32700.0) {
    N0 = lin_trunc_int(N);
    fN = N - N0;
  }
  double E[2][2] = {{0, 0}, {0, 0}}, dE[2][2] = {{0, 0}, {0, 0}};
  auto corner = [&](int i, int j) {
    ev_pfs_sum(mode, A, n + i, N0 + j, k0, dA, &E[i][j], &dE[i][j]);
  };
  corner(0, 0);
  double v = E[0][0], d = dE[0][0];
  if (fN > fS) {
    corner(0, 1);
    corner(1, 1);
    v += (E[1][1] - E[0][1]) * fS + (E[0][1] - E[0][0]) * fN;
    d += (dE[1][1] - dE[0][1]) * fS + (dE[0][1] - dE[0][0]) * fN;
    d += (E[1][1] - E[0][1]) * dS + (E[0][1] - E[0][0]) * dN;
  } else if (fS > 0) {
    corner(1, 0);
    corner(1, 1);
    v += (E[1][0] - E[0][0]) * fS + (E[1][1] - E[1][0]) * fN;
    d += (dE[1][0] - dE[0][0]) * fS + (dE[1][1] - dE[1][0]) * fN;
    d += (E[1][0] - E[0][0]) * dS + (E[1][1] - E[1][0]) * dN;
  }
  return done(v, d);
}
