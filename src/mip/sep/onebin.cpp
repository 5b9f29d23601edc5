// One-binary cuts ("ONEBIN") of a row sum d_i x_i <= b' that holds binaries beside other
// columns: at a binary's costly value the room left at minimum activity shrinks, so the
// other columns are held near the bound of minimum activity while the binary is there.
// Rows with binaries whose costly value alone uses up the room first give packing cuts
// (at most one of those binaries can be at its costly value, and then every other column
// sits at that bound).
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"

using namespace sepimpl;

namespace {

constexpr double kHuge = 1e28;

struct Entry {
  int col;
  double d;  // coefficient in less-or-equal form
  double U, X;
  bool bin;
};

// Adds the cut idx/val <= rhs (entries sorted by column): the add-cut answer.
int add(const Env &E, std::vector<std::pair<int, double>> &terms, double rhs, int *count, int limit) {
  std::sort(terms.begin(), terms.end());
  std::vector<int> idx;
  std::vector<double> val;
  for (const auto &t : terms) {
    if (!idx.empty() && idx.back() == t.first) {
      val.back() += t.second;
      continue;
    }
    idx.push_back(t.first);
    val.push_back(t.second);
  }
  return cut_add_cut(E.ctx, limit, 1, E.ctx->zero_tol, rhs, static_cast<int>(idx.size()), idx.data(), val.data(),
                     count, 0, nullptr, 0, "ONEBIN");
}

double activity(const std::vector<std::pair<int, double>> &terms, const double *x) {
  double s = 0.0;
  for (const auto &t : terms) s += t.second * x[t.first];
  return s;
}

// The coefficient of y in a cut that asks for c * (y's costly literal) of the shifted
// activity: +c on y (d_y >= 0) or -c with the constant -c (d_y < 0).
void costly_term(const Entry &Y, double c, std::vector<std::pair<int, double>> &cut, double *rhs) {
  if (Y.d >= 0.0) {
    cut.emplace_back(Y.col, c);
  } else {
    cut.emplace_back(Y.col, -c);
    *rhs -= c;
  }
}

// One column of negative coefficient without an upper bound: at y's costly value it
// must carry Ay - b2 alone, |a_u| (x_u - l_u) >= (Ay - b2) * costly literal.
int onebin_open_one(const Env &E, const std::vector<Entry> &R, const Entry &Y, int u, double b2, double thr,
                    double ly, double vmin, int *count, int limit) {
  const Entry &e = R[static_cast<size_t>(u)];
  const double A = std::fabs(e.d);
  if (!(b2 >= 0.0 && b2 < thr && A > 1e-6)) return 0;
  const double c = std::fabs(Y.d) - b2;
  if (!((1.0 - ly) * c / A - vmin > e.X)) return 0;
  std::vector<std::pair<int, double>> cut;
  double rhs = -A * E.lb[e.col];
  cut.emplace_back(e.col, -A);
  costly_term(Y, c, cut, &rhs);
  if (!(activity(cut, E.x) - rhs > vmin)) return 0;
  return add(E, cut, rhs, count, limit) == CUT_ADD_ADDED ? 1 : 0;
}

// Several such columns: together they carry Ay - b2 at y's costly value.  W is their
// shifted activity at the point.
int onebin_open_many(const Env &E, const std::vector<Entry> &R, const Entry &Y, const std::vector<int> &open,
                     double W, double b2, double thr, double ly, double vmin, int *count, int limit) {
  if (!(b2 >= 0.0 && b2 < thr)) return 0;
  const double c = std::fabs(Y.d) - b2;
  if (!((1.0 - ly) * c - vmin > W)) return 0;
  std::vector<std::pair<int, double>> cut;
  double rhs = 0.0;
  costly_term(Y, c, cut, &rhs);
  for (int k : open) {
    const Entry &e = R[static_cast<size_t>(k)];
    const double A = std::fabs(e.d);
    if (A < 1e-6) return 0;
    cut.emplace_back(e.col, -A);
    rhs -= A * E.lb[e.col];
  }
  if (!(activity(cut, E.x) - rhs > vmin)) return 0;
  return add(E, cut, rhs, count, limit) == CUT_ADD_ADDED ? 1 : 0;
}

// A cut over the row: columns of negative coefficient are taken (each gives up room
// A U when it leaves its upper bound) until the room left, b2, is below Ay; then at
// y's costly value the taken columns give up at least Ay - b2 of their activity.
// Columns near their lower bound are taken first, then the others by increasing
// A (x - l).
int onebin_row_cut(const Env &E, const std::vector<Entry> &R, int yk, double b2, double thr, double ly, double vmin,
                   int *count, int limit) {
  const Entry &Y = R[static_cast<size_t>(yk)];
  const double tt = E.ctx->feas_tol, lp = 1.0 - ly, Ay = std::fabs(Y.d);
  std::vector<std::pair<int, double>> cut;
  double Sx = 0.0, rhs = 0.0;
  auto take = [&](const Entry &e) {
    cut.emplace_back(e.col, e.d);
    Sx += e.d * E.x[e.col];
    rhs += e.d * E.lb[e.col];
    b2 -= std::fabs(e.d) * e.U;
  };
  std::vector<std::pair<double, int>> pairs;
  for (size_t k = 0; k < R.size(); ++k) {
    if (static_cast<int>(k) == yk) continue;
    const Entry &e = R[k];
    if (!(e.d < 0.0)) continue;
    const double A = std::fabs(e.d), g = A * e.U - b2;
    if (std::fabs(e.X) < tt && g <= 0.0 && A > 1e-6) take(e);
    else if (A > 1e-6) pairs.emplace_back(A * e.X, static_cast<int>(k));
  }
  // The other columns only while the room left still admits y's costly value.
  if (b2 >= thr && !pairs.empty()) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const std::pair<double, int> &p, const std::pair<double, int> &q) { return p.first < q.first; });
    for (const auto &p : pairs) {
      const Entry &e = R[static_cast<size_t>(p.second)];
      if (b2 - std::fabs(e.d) * e.U < 0.0) continue;
      take(e);
      if (b2 < thr && (Ay - b2) * lp + (Sx - rhs) > vmin) break;
    }
  }
  if (cut.empty() || !(b2 >= 0.0 && b2 < thr && lp * (Ay - b2) + (Sx - rhs) > vmin)) return 0;
  costly_term(Y, Ay - b2, cut, &rhs);
  if (!(activity(cut, E.x) - rhs > vmin)) return 0;
  return add(E, cut, rhs, count, limit) == CUT_ADD_ADDED ? 1 : 0;
}

}  // namespace

int sep_onebin_row(BnbContext *ctx, int len, const int *cols, const double *coefs, double b, int senseValue,
                   const double *lb, const double *ub, const double *x, double vmin, int *count, int limit) {
  if (!ctx || len <= 0 || !cols || !coefs || !lb || !ub || !x || !count) return 0;
  Env E(ctx, nullptr, x);
  E.lb = lb;
  E.ub = ub;
  const double s = senseValue >= 0 ? 1.0 : -1.0;
  const double bp = s * b;
  const double t = std::max(1e-5, ctx->int_tol), tf = std::min(0.001, t), tt = ctx->feas_tol;
  std::vector<Entry> R;
  R.reserve(static_cast<size_t>(len));
  int nb = 0;
  for (int q = 0; q < len; ++q) {
    const int j = cols[q];
    if (j < 0 || j >= E.n || coefs[q] == 0.0) continue;
    Entry e{j, s * coefs[q], ub[j] - lb[j], x[j] - lb[j], E.binary(j)};
    if (e.bin) ++nb;
    R.push_back(e);
  }
  // Step 1.
  if (nb == 0) return 0;
  // Step 2: packing cuts.
  if (nb >= 2) {
    double S = 0.0;
    bool finite = true;
    for (const Entry &e : R) {
      const double bnd = e.d >= 0.0 ? lb[e.col] : ub[e.col];
      if (std::fabs(bnd) >= 1e30) finite = false;
      else S += e.d * bnd;
    }
    if (finite && std::fabs(S) < 1e8) {
      std::vector<int> listed;  // positions of the binaries that use up the room alone
      double L = 0.0, F = -1.0;
      std::vector<double> frac(R.size(), -1.0);
      for (size_t k = 0; k < R.size(); ++k) {
        const Entry &e = R[k];
        if (e.bin && listed.size() >= 1000) break;
        const bool uses = e.bin && ((e.d > 0.0 && std::fabs((bp - S) - e.d) < ctx->zero_tol) ||
                                    (e.d < 0.0 && std::fabs(bp - (S - e.d)) < ctx->zero_tol));
        if (uses) {
          listed.push_back(static_cast<int>(k));
          L += e.d > 0.0 ? x[e.col] : 1.0 - x[e.col];
          continue;
        }
        double f;
        if (e.bin) f = e.d >= 0.0 ? x[e.col] : 1.0 - x[e.col];
        else if (e.U > 0.0 && e.U < kHuge) f = e.d >= 0.0 ? e.X / e.U : (e.U - e.X) / e.U;
        else continue;
        frac[k] = f;
        F = std::max(F, f);
      }
      if (!listed.empty() && F >= 0.0 && F - 1.0 + L > vmin) {
        int added = 0;
        for (size_t k = 0; k < R.size(); ++k) {
          const Entry &e = R[k];
          if (e.bin || E.done(e.col) || frac[k] < 0.0 || !(frac[k] - 1.0 + L > vmin)) continue;
          std::vector<std::pair<int, double>> cut;
          double rhs;
          if (e.d >= 0.0) cut.emplace_back(e.col, 1.0), rhs = ub[e.col];
          else cut.emplace_back(e.col, -1.0), rhs = -lb[e.col];
          for (int p : listed) {
            const Entry &y = R[static_cast<size_t>(p)];
            if (y.d > 0.0) cut.emplace_back(y.col, e.U);
            else cut.emplace_back(y.col, -e.U), rhs -= e.U;
          }
          E.mark_done(e.col);
          const int got = add(E, cut, rhs, count, limit);
          if (got == CUT_ADD_REFUSED) return 0;
          if (got == CUT_ADD_ADDED) ++added;
        }
        if (added > 0) return added;
      }
    }
  }
  // Step 3: the binary y.
  int yk = -1;
  double ly = 0.0;
  for (size_t k = 0; k < R.size(); ++k) {
    const Entry &e = R[k];
    if (!e.bin) continue;
    const double l = e.d > 0.0 ? 1.0 - x[e.col] : x[e.col];
    if (nb == 1) {
      yk = static_cast<int>(k), ly = l;
      break;
    }
    if (!(l < 0.99)) continue;
    if (yk < 0 || l < 0.9 * ly ||
        (std::fabs(l - ly) < 0.1 && std::fabs(e.d) > std::fabs(R[static_cast<size_t>(yk)].d)))
      yk = static_cast<int>(k), ly = l;
  }
  if (yk < 0) return 0;
  const Entry Y = R[static_cast<size_t>(yk)];
  if (!(x[Y.col] >= tf && x[Y.col] <= 1.0 - tf)) return 0;
  // ly: the literal that is 1 at the binary's cheap value.
  ly = Y.d > 0.0 ? 1.0 - x[Y.col] : x[Y.col];
  const double Ay = std::fabs(Y.d);
  // Step 4: the room at minimum activity, with y at its costly (b1) and cheap (b2) value.
  double b1 = bp, b2 = bp, M = 0.0;
  if (Y.d > 0.0) b1 -= Y.d;
  else b2 -= Y.d;
  int unbounded = 0, infiniteRange = 0;
  std::vector<int> open;  // entries of negative coefficient without an upper bound
  double W = 0.0;         // their shifted activity at the point
  for (size_t k = 0; k < R.size(); ++k) {
    if (static_cast<int>(k) == yk) continue;
    const Entry &e = R[k];
    if (lb[e.col] <= -kHuge) return 0;
    b1 -= e.d * lb[e.col];
    b2 -= e.d * lb[e.col];
    if (e.U > kHuge) ++infiniteRange;
    if (ub[e.col] < kHuge && e.d < 0.0) b1 -= e.d * e.U, b2 -= e.d * e.U;
    if (ub[e.col] >= kHuge && e.d < 0.0) {
      ++unbounded;
      open.push_back(static_cast<int>(k));
      W -= e.d * e.X;
    }
    M = std::max(M, std::fabs(e.d) * e.U);
  }
  // The coefficient of y and the constant of a cut that holds column i within room
  // b1 while y is at its costly value (c on the cheap literal).
  auto y_terms = [&](std::vector<std::pair<int, double>> &cut, double c, double *rhs) {
    if (Y.d > 0.0) cut.emplace_back(Y.col, c), *rhs += c;  // c * (1 - y) moved left
    else cut.emplace_back(Y.col, -c);                      // c * y moved left
  };
  bool added = false;
  // With y at its costly value the room is b2 - Ay: the columns of negative coefficient
  // must then give up at least Ay - b2 of their shifted activity between them.
  const double thr = Ay - tt * (Ay + 1.0);
  if (unbounded == 1) return onebin_open_one(E, R, Y, open[0], b2, thr, ly, vmin, count, limit);
  if (unbounded > 1) return onebin_open_many(E, R, Y, open, W, b2, thr, ly, vmin, count, limit);
  // Step 5.
  if (infiniteRange == 0 && tt + vmin + b1 < M) {
    for (size_t k = 0; k < R.size(); ++k) {
      if (static_cast<int>(k) == yk) continue;
      const Entry &e = R[k];
      if (E.done(e.col)) continue;
      const double A = std::fabs(e.d), v = e.d >= 0.0 ? e.X : e.U - e.X;
      if (!(b1 < A * e.U) || !(vmin / A + ly * (e.U - b1 / A) < v - b1 / A)) continue;
      // A x'_i <= b1 + (A U_i - b1) * (literal of y's cheap value).
      const double c = A * e.U - b1;
      std::vector<std::pair<int, double>> cut;
      double rhs = b1;
      if (e.d >= 0.0) cut.emplace_back(e.col, A), rhs += A * lb[e.col];
      else cut.emplace_back(e.col, -A), rhs -= A * ub[e.col];
      y_terms(cut, c, &rhs);
      if (!(activity(cut, x) - rhs > vmin)) continue;
      E.mark_done(e.col);
      const int got = add(E, cut, rhs, count, limit);
      if (got == CUT_ADD_REFUSED) return added ? 1 : 0;
      if (got == CUT_ADD_ADDED) added = true;
    }
    if (added) return 1;
  }
  // Step 6: a column far from its bound of minimum activity forces y to its cheap value.
  const double lp = 1.0 - ly;
  for (size_t k = 0; k < R.size(); ++k) {
    if (static_cast<int>(k) == yk) continue;
    const Entry &e = R[k];
    if (E.done(e.col)) continue;
    const double A = std::fabs(e.d), D = A * e.U - b2;
    const double w = e.d >= 0.0 ? e.U - e.X : e.X;
    if (!(D <= 0.0 && -D < Ay - tt * (Ay + 1.0) && w < lp * (Ay + D) / A - vmin)) continue;
    E.mark_done(e.col);
    // The same form as step 5 with the room b1 = b2 - Ay: c = Ay + D.
    const double c = Ay + D;
    std::vector<std::pair<int, double>> cut;
    double rhs = b2 - Ay;
    if (e.d >= 0.0) cut.emplace_back(e.col, A), rhs += A * lb[e.col];
    else cut.emplace_back(e.col, -A), rhs -= A * ub[e.col];
    y_terms(cut, c, &rhs);
    if (!(activity(cut, x) - rhs > vmin)) continue;
    const int got = add(E, cut, rhs, count, limit);
    if (got == CUT_ADD_REFUSED) return added ? 1 : 0;
    if (got == CUT_ADD_ADDED) added = true;
  }
  if (added) return 1;
  return onebin_row_cut(E, R, yk, b2, thr, ly, vmin, count, limit);
}

int sep_onebin_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || call->len <= 0) return 0;
  Env E(ctx, call->work, call->x);
  if (!E.ok()) return 0;
  return sep_onebin_row(ctx, call->len, call->cols, call->coefs, call->rhs, call->direction, E.lb, E.ub, call->x,
                        call->tol, call->count, call->limit);
}
