// Knapsack flow cover cuts ("FLOS"): the row read as a single-node flow set whose flows
// are switched by binaries, the cover chosen by a covering knapsack (greedy, or exact
// through the knapsack solver), and the lifted flow cover inequality with lifted
// coefficients for the binaries.
#include <algorithm>
#include <cmath>
#include <vector>

#include "decomp/knapsack.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"

using flowsep::View;

namespace flowsep {
// lifted_cut uses the negated result as g(c), the coefficient of a binary whose flow stays outside
// the cover.
double flow_lift_value(double c, const std::vector<double> &M, const std::vector<double> &rho, int r, double dbar,
                       double lam, double eps);
// The two results are used differently by lifted_cut: alpha scales the flow's own coefficient a,
// while beta goes on the switching binary as it is.
void flow_lift_pair(double *alpha, double *beta, double c, double vy, double f, const std::vector<double> &M, int r,
                    double dbar, double lam, double eps);
}  // namespace flowsep

namespace {

// One record per flow kept from the row, in parallel arrays, for the row read as sum a x <= b. cap
// enters flos_cover with the sign of a and is made positive there, so a Flos serves for a single
// flos_cover call. z holds the cover choice and is compared with exactly 1.0.
struct Flos {
  const View &v;
  const double *x;
  // An entry of n + r in col is the slack of row r. partner is a column index plus one, so 0 means
  // no switch, and a binary column is its own partner.
  std::vector<int> col, partner;
  std::vector<double> a, cap, w, z;
  double b = 0.0;
  Flos(const View &view, const double *pt) : v(view), x(pt) {}

  int K() const { return static_cast<int>(col.size()); }
  // Value of the flow's variable measured from its lower bound.
  double value(int k) const {
    const int j = col[static_cast<size_t>(k)];
    if (j < v.n) return x[j] - v.lb[j];
    return std::fabs(v.slack_value(j - v.n, x));
  }
  bool self_binary(int k) const { return partner[static_cast<size_t>(k)] == col[static_cast<size_t>(k)] + 1; }
  bool switched(int k) const { return partner[static_cast<size_t>(k)] > 0 && !self_binary(k); }
  // Needs partner > 0, since a flow without a switch would read before the start of x. Callers
  // test for a partner or switched() first.
  double partner_value(int k) const { return x[partner[static_cast<size_t>(k)] - 1]; }
};

// Sign applied to a slack column so that it reads as a non-negative variable.
double slack_orientation(const View &v, int r) {
  // The sign is +1 or -1, so applying it once when the row is read and once more when the cut is
  // written restores the slack's own orientation.
  if (r < v.m) {
    const bool twoSided = r < static_cast<int>(v.lp.rowFlags.size()) &&
                          (v.lp.rowFlags[static_cast<size_t>(r)] & BB_ROW_TIGHT);
    return v.lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_G && !twoSided ? -1.0 : 1.0;
  }
  return v.row_sense(r) < 0 ? -1.0 : 1.0;
}

// The lifted inequality of the cover z with excess lam, written over the flows' columns
// and binaries (rhs in b̄ terms on entry, the cut's on return).  false: no cut.
bool lifted_cut(Flos &F, double lam, std::vector<int> &cols, std::vector<double> &coefs, double *rhs) {
  const View &v = F.v;
  const double eps = v.cutTol, ft = v.feasTol;
  const int K = F.K();
  // A binary that is its own flow counts here with either sign of a. A switched flow with a < 0
  // does not: it belongs to inL or adds to S.
  auto cover = [&](int k) {
    return F.z[static_cast<size_t>(k)] == 1.0 && (F.partner[static_cast<size_t>(k)] == 0 || F.self_binary(k) ||
                                                  F.a[static_cast<size_t>(k)] > 0.0);
  };
  // Complemented flows whose term is better replaced by -lam y: at the point |a| x exceeds lam y,
  // so the replacement gives the larger left side.
  auto inL = [&](int k) {
    return F.switched(k) && F.a[static_cast<size_t>(k)] < 0.0 && F.z[static_cast<size_t>(k)] == 1.0 &&
           std::fabs(F.a[static_cast<size_t>(k)]) * F.value(k) - ft > lam * F.partner_value(k);
  };
  // 1. Classification.
  double dbar = *rhs, S = 0.0, m1 = 1e8, m2 = 1e8;
  for (int k = 0; k < K; ++k) {
    const double c = F.cap[static_cast<size_t>(k)];
    if (F.switched(k) && F.a[static_cast<size_t>(k)] < 0.0) dbar += c;
    if (cover(k)) {
      if (c > lam + eps) m1 = std::fmin(m1, c);
      else S += c;
    } else if (inL(k)) {
      // m2 is taken over these capacities without the c > lam filter, so it can be smaller than
      // every entry of u below.
      m2 = std::fmin(m2, c);
    } else if (F.switched(k) && F.a[static_cast<size_t>(k)] < 0.0 && F.z[static_cast<size_t>(k)] == 1.0) {
      S += c;
    }
  }
  // 2. Sorted capacities.
  std::vector<double> u;
  {
    std::vector<char> taken(static_cast<size_t>(K), 0);
    // Picks the largest remaining capacity each time, and among capacities within eps the lowest
    // index. u therefore descends up to eps, which the search for h0 and the partial sums rely on.
    for (;;) {
      int pick = -1;
      for (int k = 0; k < K; ++k) {
        if (taken[static_cast<size_t>(k)]) continue;
        const double c = F.cap[static_cast<size_t>(k)];
        if (!((cover(k) || inL(k)) && c > lam + eps)) continue;
        if (pick < 0 || c > F.cap[static_cast<size_t>(pick)] + eps) pick = k;
      }
      if (pick < 0) break;
      taken[static_cast<size_t>(pick)] = 1;
      u.push_back(F.cap[static_cast<size_t>(pick)]);
    }
  }
  const int r = static_cast<int>(u.size());
  if (r == 0) return false;
  // 3. Corrections.
  std::vector<double> rho(static_cast<size_t>(r) + 1, 0.0);
  // The corrections apply when some inL capacity is below the smallest large cover capacity.
  // Example: cover {12}, inL {9, 5}, lam = 4, S = 0 give u = 12, 9, 5, m1 = 12, h0 = 1, top = 4,
  // then rho[0] = min(4, 12 - 9) = 3 and rho[1] = min(4, 9 - 5 + 3) = 4.
  if (m1 > m2 && lam > S) {
    int h0 = -1;
    for (int i = 0; i < r; ++i)
      if (u[static_cast<size_t>(i)] < m1) {
        h0 = i;
        break;
      }
    // Happens when the capacity behind m2 does not exceed lam and so is not in u: with cover {10,
    // 8}, inL {3} and lam = 4, no entry of u is below m1 = 8.
    if (h0 < 0) return false;
    if (h0 < r - 1) {
      const double top = std::fmin(lam - S, lam);
      if (h0 > 0) rho[static_cast<size_t>(h0 - 1)] = std::fmin(top, m1 - u[static_cast<size_t>(h0)]);
      for (int i = h0; i <= r - 2; ++i) {
        const double t = i == 0 ? u[0] - u[1]
                                : u[static_cast<size_t>(i)] - u[static_cast<size_t>(i + 1)] + rho[static_cast<size_t>(i - 1)];
        rho[static_cast<size_t>(i)] = std::fmin(top, t);
      }
    }
  }
  // 4. Partial sums.
  std::vector<double> M(static_cast<size_t>(r) + 1, 0.0);
  // M[h] is the sum of the h largest capacities: u = 12, 9, 5 gives 0, 12, 21, 26.
  for (int h = 1; h <= r; ++h) M[static_cast<size_t>(h)] = M[static_cast<size_t>(h - 1)] + u[static_cast<size_t>(h - 1)];
  auto g = [&](double c) { return -flowsep::flow_lift_value(c, M, rho, r, dbar, lam, eps); };
  // 6. Coefficients and right-hand side.
  FlowScratch &sc = flowsep::scratch(v.ctx);
  // Shared scratch that has to be all zero on entry. The exits without a cut come before this
  // point, and the last loop clears the marks of the columns placed, so the next user finds it
  // zero again.
  std::vector<int> &pos = sc.binUse;  // per column: entry position + 1
  cols.clear();
  coefs.clear();
  // A binary may switch several flows or be a flow itself, so its coefficients are summed into one
  // entry. Slack columns have no mark and are appended.
  auto place = [&](int j, double c) {
    if (j < v.n) {
      int &p = pos[static_cast<size_t>(j)];
      if (p > 0) {
        coefs[static_cast<size_t>(p - 1)] += c;
        return;
      }
      p = static_cast<int>(cols.size()) + 1;
    }
    cols.push_back(j);
    coefs.push_back(c);
  };
  double b = *rhs;
  for (int k = 0; k < K; ++k) {
    const int j = F.col[static_cast<size_t>(k)];
    const double a = F.a[static_cast<size_t>(k)], c = F.cap[static_cast<size_t>(k)];
    const bool z1 = F.z[static_cast<size_t>(k)] == 1.0;
    // Here the flow equals c y, so flow and switch terms merge into one coefficient. With a > 0, c
    // = 7 and lam = 3, the term 7y + 4(1 - y) becomes 3y with 4 taken from the right-hand side.
    if (F.self_binary(k)) {
      if (z1) {
        const double mn = std::fmin(c, lam);
        if (a > 0.0) {
          place(j, mn);
          b -= std::fmax(c - lam, 0.0);
        } else {
          place(j, -mn);
          // Takes back the capacity that complementing added to the right-hand side in flos_cover.
          b -= c;
        }
      } else {
        const double gc = g(c);
        if (gc >= eps) {
          if (a > 0.0) {
            place(j, gc);
          } else {
            // The lifted term is gc (1 - y), hence the negative coefficient together with the
            // shift of b.
            place(j, -gc);
            b -= gc;
          }
        }
      }
      continue;
    }
    if (F.switched(k)) {
      const int y = F.partner[static_cast<size_t>(k)] - 1;
      if (a > 0.0) {
        if (z1) {
          place(j, a);
          // The flow cover term a x + (c - lam)(1 - y), present when the capacity exceeds the
          // excess: closing such a flow leaves the other cover flows short of b by c - lam.
          const double t = std::fmax(c - lam, 0.0);
          if (t > v.zeroTol) {
            place(y, -t);
            b -= t;
          }
        } else {
          double al = 0.0, be = 0.0;
          flowsep::flow_lift_pair(&al, &be, c, F.partner_value(k), a * F.value(k), M, r, dbar, lam, eps);
          if (al != 0.0 || be != 0.0) {
            if (al != 0.0) place(j, al * a);
            if (be != 0.0) place(y, be);
          }
        }
        continue;
      }
      if (!z1) {  // O
        const double gc = g(c);
        if (gc > eps) {
          place(y, -gc);
          b -= gc;
        }
      } else if (inL(k)) {
        place(y, -lam);
        b -= c;
      } else {
        place(j, a);
        b -= c;
      }
      continue;
    }
    // No partner.
    if (z1) {
      place(j, a);
      if (a < 0.0) b -= c;
      // value() measures from the lower bound, so a (x - l) <= b turns into a x <= b + a l: a = 2
      // and l = 3 add 6. Flows without partner outside the cover get no term.
      if (j < v.n && v.lb[j] != 0.0) b += a * v.lb[j];
    }
  }
  // 8. Marks.
  for (int j : cols)
    if (j < v.n) pos[static_cast<size_t>(j)] = 0;
  *rhs = b;
  return true;
}

// The cover: complemented flows, knapsack weights, greedy or exact covering knapsack,
// then the lifted inequality.
bool flos_cover(Flos &F, double minViolation, std::vector<int> &cols, std::vector<double> &coefs, double *cutRhs) {
  const View &v = F.v;
  const int K = F.K();
  if (K > 100 || K < 2) return false;
  F.w.assign(static_cast<size_t>(K), 0.0);
  F.z.assign(static_cast<size_t>(K), 0.0);
  double b = F.b, mincap = 1e300, sumcap = 0.0;
  bool anyPartner = false;
  for (int k = 0; k < K; ++k) {
    double &c = F.cap[static_cast<size_t>(k)];
    const double a = F.a[static_cast<size_t>(k)];
    if (F.partner[static_cast<size_t>(k)] > 0) {
      // Complementing replaces a flow of negative coefficient by its distance from capacity. With
      // cap = -10 and b = 4, b becomes 14 and the capacity 10; c is a reference, so F.cap itself
      // changes.
      if (a < 0.0) {
        b -= c;
        c = -c;
      }
      const double vy = F.partner_value(k);
      // The weight is what the binary costs the cut's violation at the point: 1 - y for a positive
      // flow, y for a complemented one. It is clamped to [0, 1] against values slightly out of
      // bounds.
      F.w[static_cast<size_t>(k)] = a > 0.0 ? std::fmin(std::fmax(1.0 - vy, 0.0), 1.0) : std::fmin(std::fmax(vy, 0.0), 1.0);
      mincap = std::fmin(mincap, c);
      sumcap += c;
      anyPartner = true;
    } else if (a < 0.0) {
      b -= c;
      c = -c;
      // The complemented flow's value at the point: capacity 10 with a = -2 and a value of 2 gives
      // 2 (5 - 2) = 6.
      F.w[static_cast<size_t>(k)] = std::fabs(a) * (c / std::fabs(a) - F.value(k));
    } else {
      F.w[static_cast<size_t>(k)] = std::fabs(a) * F.value(k);
    }
  }
  bool integral = true;
  for (int k = 0; k < K; ++k) {
    const double c = F.cap[static_cast<size_t>(k)];
    if (!(std::fabs(c - std::round(c)) < v.zeroTol)) integral = false;
  }
  // 2. Scaling.
  if (anyPartner && mincap != 0.0) {
    // Weights of flows without partner are in units of flow, those of switched ones lie in [0, 1].
    // Dividing by the smallest partnered capacity brings the two to a similar scale.
    const double s = mincap > 1.0 ? mincap + 0.5 : 1.0;
    for (int k = 0; k < K; ++k) {
      if (F.partner[static_cast<size_t>(k)] == 0) {
        F.w[static_cast<size_t>(k)] /= s;
      } else if (F.switched(k) && F.a[static_cast<size_t>(k)] > 0.0) {
        const int j = F.col[static_cast<size_t>(k)];
        const double vy = F.partner_value(k), vj = F.value(k);
        // Raises the weight of a flow that uses less than 90% of what its switch allows. With u =
        // cap = 10, a = 1, y = 0.8, x = 4 and s = 10.5, 7.2 > 4 adds (8 - 4) / 10.5, about 0.38.
        if (0.9 * v.ub[j] * vy > vj)
          F.w[static_cast<size_t>(k)] += (vy * F.cap[static_cast<size_t>(k)] - F.a[static_cast<size_t>(k)] * vj) / s;
      }
    }
  }
  // 3. Knapsack capacity.
  const double bp = integral && std::fabs(b) < 1e8 ? b + 1.0 : b + (std::fabs(b) + 1.0) * 1e-5;
  // sumcap counts partnered flows alone, so flows without partner cannot make up for a shortfall
  // here.
  if (bp <= 1e-5 || sumcap - 1e-5 <= bp) return false;
  // 4. Greedy.
  std::vector<int> order(static_cast<size_t>(K));
  for (int k = 0; k < K; ++k) order[static_cast<size_t>(k)] = k;
  std::vector<float> key(static_cast<size_t>(K));
  for (int k = 0; k < K; ++k)
    key[static_cast<size_t>(k)] = static_cast<float>(F.w[static_cast<size_t>(k)] / F.cap[static_cast<size_t>(k)]);
  // Cheapest weight per unit of capacity first. The capacities are positive by now, zero ones
  // having been left out when the flows were collected. Ratios equal in single precision are
  // ordered by smaller capacity.
  std::sort(order.begin(), order.end(), [&](int p, int q) {
    if (key[static_cast<size_t>(p)] != key[static_cast<size_t>(q)]) return key[static_cast<size_t>(p)] < key[static_cast<size_t>(q)];
    return F.cap[static_cast<size_t>(p)] < F.cap[static_cast<size_t>(q)];
  });
  double taken = 0.0, weight = 0.0;
  int e = -1;
  for (int q = 0; q < K; ++q) {
    const int k = order[static_cast<size_t>(q)];
    // Stops at the first flow that would reach bp. That critical flow is kept apart as e, and e
    // stays -1 when all flows together fall short.
    if (taken + F.cap[static_cast<size_t>(k)] < bp - v.feasTol) {
      taken += F.cap[static_cast<size_t>(k)];
      weight += F.w[static_cast<size_t>(k)];
      F.z[static_cast<size_t>(k)] = 1.0;
    } else {
      e = q;
      break;
    }
  }
  if (e < 0) return false;
  const int ek = order[static_cast<size_t>(e)];
  const double theta = (bp - taken) / F.cap[static_cast<size_t>(ek)];
  // The critical flow completes the cover when nearly all of it is needed, as the greedy choice
  // then matches the fractional optimum, or when the total weight stays clearly below 1. With
  // capacities 10 and 8 and bp = 15, theta is 5/8, so weights of 0.2 and 0.3 pass by the second
  // test.
  if (theta >= 1.0 - v.feasTol || weight + F.w[static_cast<size_t>(ek)] < 1.0 - minViolation) {
    F.z[static_cast<size_t>(ek)] = 1.0;
  } else {
    // 5. The exact covering knapsack.
    if (K > 50) return false;
    // Drops the greedy choice, since z now receives the solver's solution.
    std::fill(F.z.begin(), F.z.end(), 0.0);
    std::vector<double> real(static_cast<size_t>(2 * K + 4000));
    std::vector<int> ints(static_cast<size_t>(2 * K + 4000));
    double obj = 0.0;
    int status = 0;
    const int rc = dec_solve_knapsack(v.ctx->work_model, -1, K, F.cap.data(), bp, F.w.data(), nullptr, F.z.data(),
                                      real.data(), ints.data(), static_cast<int>(real.size()),
                                      static_cast<int>(ints.size()), &obj, &status, -2.0, v.zeroTol, v.feasTol,
                                      v.intTol, tim_now(), 0, 0.0);
    if (rc != 0 || status != 0) return false;
  }
  // 6. Excess.
  double lam = -b;
  for (int k = 0; k < K; ++k)
    if (F.z[static_cast<size_t>(k)] == 1.0) lam += F.cap[static_cast<size_t>(k)];
  // The excess is measured from b, not from the raised bp: capacities 10 and 8 against b = 14 give
  // lam = 4. The lifting needs it strictly positive.
  if (lam <= 1e-5) return false;
  *cutRhs = b;
  return lifted_cut(F, lam, cols, coefs, cutRhs);
}

}  // namespace

// Returns 0 on every path. A cut shows up through cand or, with directAdd, through the counter
// behind cutCount.
int flow_flos_cuts(BnbContext *ctx, CutWorkspace *work, const double *x, int nnz, int sense, double rhs,
                   const int *idx, const double *val, double minViolation, int cutLimit, int *cutCount,
                   CutCandidate *cand, int directAdd, int row) {
  (void)row;
  if (!ctx || !work || !x || !idx || !val || nnz <= 0 || !work->vubLiteral || !work->colMark) return 0;
  View v(ctx, work);
  const int n = v.n;
  const double sigma = sense >= 0 ? 1.0 : -1.0;
  const double eps = v.cutTol;
  Flos F(v, x);
  F.b = sigma * rhs;
  int B = 0, Fr = 0;
  for (int i = 0; i < nnz; ++i) {
    const int j = idx[i];
    double a = sigma * val[i];
    const bool structural = j < n;
    // 1. Bounds.
    const double l = structural ? v.lb[j] : 0.0;
    double u = structural ? v.ub[j] : v.slack_ub(j - n);
    if (!structural) a *= slack_orientation(v, j - n);
    // 2. Shift.
    bool shifted = false;
    if (l != 0.0) {
      if (l <= -1e28) return 0;
      if (work->vubLiteral[j] != 0 && !(work->colMark[j] & CUT_VB_COEF_UPPER)) return 0;
      // The flow is now x - l with range u - l. A shifted column gets no switch below, because its
      // bound u y refers to the unshifted value.
      F.b -= a * l;
      shifted = true;
    }
    // 3. Large upper bound.
    if (u >= 1e8 && structural && ctx->cut_node_depth == 0) {
      double U = u;
      if (flow_column_implied_upper(ctx, v.lb, v.ub, j, &U) & 4) u = U;
    }
    // The term is non-negative after the shift, so leaving it out only relaxes the <= row.
    if (u >= 1e8 && a > 0.0 && l > -1e28) {
      if (!shifted && l > 0.0) F.b -= a * l;
      continue;
    }
    // 4. Relaxations.
    const bool continuousFree = structural && !v.integer(j) && work->vubLiteral[j] <= 0;
    if ((!structural || continuousFree) && a > 0.0) {
      if (!shifted && l > 0.0) F.b -= a * l;
      continue;
    }
    // A negative term is smallest at the upper bound, so that value moves to the right-hand side:
    // a = -2 and u = 5 raise b by 10. A shifted column uses u - l because a l has already been
    // taken off.
    if ((!structural || continuousFree) && a < 0.0 && u < 1e8) {
      F.b -= shifted ? a * (u - l) : a * u;
      continue;
    }
    if (a == 0.0) continue;
    // 5. A flow.
    if (u >= 1e28 && a < 0.0) return 0;
    int partner = 0;
    if (v.binary(j)) {
      partner = j + 1;
    } else if (structural) {
      const int up = work->vubLiteral[j];
      if (up > 0 && up <= n && !(work->colMark[j] & CUT_VB_COEF_UPPER) && !shifted && v.binary(up - 1)) {
        partner = up;
        const double xy = x[up - 1];
        // The whole row is given up when a column with this flag exceeds its switched bound u y at
        // the point by more than the scaled tolerance.
        if ((v.lp.colFlags[static_cast<size_t>(j)] & 0x1000u) && x[j] - (u + 1.0) * eps > u * xy) return 0;
        ++B;
        if (eps < xy && xy < 1.0 - eps) ++Fr;
      }
    }
    const double cap = u >= 1e28 ? 1e30 : shifted ? a * (u - l) : a * u;
    if (cap == 0.0) continue;  // a fixed column: its share is in the right-hand side
    F.col.push_back(j);
    F.partner.push_back(partner);
    F.a.push_back(a);
    F.cap.push_back(cap);
  }
  // At least one flow must be switched by a binary that is fractional at the point.
  if (B == 0 || Fr == 0) return 0;
  std::vector<int> cols;
  std::vector<double> coefs;
  double cutRhs = 0.0;
  if (!flos_cover(F, minViolation, cols, coefs, &cutRhs)) return 0;
  // 7. Zero entries out, slack columns back in their rows' orientation.
  int len = 0;
  bool slacks = false;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (coefs[i] == 0.0) continue;
    cols[static_cast<size_t>(len)] = cols[i];
    coefs[static_cast<size_t>(len)] = cols[i] >= n ? coefs[i] * slack_orientation(v, cols[i] - n) : coefs[i];
    if (cols[i] >= n) slacks = true;
    ++len;
  }
  if (len == 0) return 0;
  // Substituting the slack terms can bring in further columns, so the arrays get room for a full
  // row.
  cols.resize(static_cast<size_t>(std::max(len, n)) + 1);
  coefs.resize(cols.size());
  if (slacks) {
    // The pool holds rows over columns only.
    flow_substitute_slack_terms(ctx, work, &cutRhs, &len, cols.data(), coefs.data(), nullptr, nullptr, nullptr, 1, x);
    if (len == 0) return 0;
  }
  double act = 0.0;
  for (int i = 0; i < len; ++i)
    act += coefs[static_cast<size_t>(i)] *
           (cols[static_cast<size_t>(i)] < n ? x[cols[static_cast<size_t>(i)]] : v.slack_value(cols[static_cast<size_t>(i)] - n, x));
  const double viol = act - cutRhs;
  // 8. The candidate.
  if (!(viol > minViolation)) return 0;
  // A cut with a single entry is not added here even with directAdd; it goes to the candidate
  // instead. The local counter allows cutCount to be null.
  if (directAdd && len >= 2) {
    int counter = cutCount ? *cutCount : 0;
    (void)cut_add_cut(ctx, cutLimit, 1, v.zeroTol, cutRhs, len, cols.data(), coefs.data(), &counter, 0, work->rhs, 0,
                      "FLOS");
    if (cutCount) *cutCount = counter;
    return 0;
  }
  (void)cut_record_candidate(cand, 1, len, cols.data(), coefs.data(), cutRhs, "FLOS", viol, minViolation, v.zeroTol,
                             v.intTol, v.lb, v.ub, x, nullptr, n, 1, ctx);
  return 0;
}
