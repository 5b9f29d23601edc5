// The lifted flow cover inequality: from the cover (C+, C-) with excess lambda the
// inequality in flow space, strengthened where several flows share one binary or where
// binaries belong to one group of mutually exclusive binaries, lifted with a
// superadditive function of the capacities above lambda, and written back over the
// row's columns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/vbound.h"
#include "mip/sep/flow/flow_internal.h"

namespace flowsep {

// The lifting function: -g(c) for the partial sums M[0..r] (M[0] = 0) and corrections rho.
double flow_lift_value(double c, const std::vector<double> &M, const std::vector<double> &rho, int r, double dbar,
                       double lam, double eps) {
  double g;
  if (c > dbar) {
    g = dbar + r * lam - M[r];
  } else if (c > M[r] - lam) {
    g = c + r * lam - M[r];
  } else {
    int h = r;
    for (int q = 0; q < r; ++q)
      if (c < M[q + 1] - rho[q] + eps) {
        h = q;
        break;
      }
    if (h > r - 1) h = r - 1;
    g = c > M[h + 1] - lam ? c + (h + 1) * lam - M[h + 1] : h * lam;
  }
  return -g;
}

// The lifted pair (alpha, beta) of a switched inflow outside the cover.
void flow_lift_pair(double *alpha, double *beta, double c, double vy, double f, const std::vector<double> &M, int r,
                    double dbar, double lam, double eps) {
  double a = 0.0, b = 0.0;
  if (c > M[r] - lam + eps) {
    if (c < dbar - eps && f - vy * (M[r] - r * lam) > 0.0) a = 1.0, b = r * lam - M[r];
  } else {
    int h = r;
    for (int q = 0; q < r; ++q)
      if (c <= M[q + 1]) {
        h = q;
        break;
      }
    if (h > r - 1) h = r - 1;
    if (c > M[h + 1] - lam) {
      if (f - vy * (M[h + 1] - (h + 1) * lam) > 0.0) a = 1.0, b = (h + 1) * lam - M[h + 1];
    } else if (c >= M[h] && f - vy * (c - h * lam) > 1e-4 * c) {
      if (h > 0) a = 1.0, b = -(c - h * lam);
    }
  }
  if (-b >= c && !(a * f + b * vy > std::fmax(1e-4, eps * std::fmax(a, b)))) a = 0.0, b = 0.0;
  *alpha = a;
  *beta = b;
}

namespace {

// The binary literal of a structural flow: the two-column row's binary, else the
// column's variable upper bound literal; y = -1 when there is none.
void flow_binary(const View &v, const FlowSet &fs, int k, int *y, bool *complemented) {
  *y = -1;
  *complemented = false;
  const int col = fs.column[k];
  if (col >= v.n) return;
  if (fs.bin[k] >= 0) {
    *y = fs.bin[k];
  } else {
    const int lit = v.w->vubLiteral[col];
    if (lit >= 1 && lit <= v.n) {
      *y = lit - 1;
    } else if (lit > v.n && lit <= 2 * v.n) {
      *y = lit - v.n - 1;
      *complemented = true;
    }
  }
  if (*y >= 0 && !v.binary(*y)) *y = -1;
}

struct Lift {
  const View &v;
  FlowSet &fs;
  FlowScratch &sc;
  double rhs = 0.0, dbar = 0.0, S = 0.0, m1 = 1e8, m2 = 1e8;
  double eps;
  Lift(const View &view, FlowSet &f) : v(view), fs(f), sc(scratch(view.ctx)), eps(view.cutTol) {}

  bool in_cminus(int k) const { return fs.sign[k] < 0 && fs.cov[k] == 1; }
  bool in_cplus(int k) const { return fs.sign[k] > 0 && fs.cov[k] == 1; }

  // 2. Outflows of C- on one binary literal act as one flow.
  void merge_out_cover() {
    std::vector<int> &use = sc.binUse;
    std::vector<int> &touched = sc.liftBins;
    touched.clear();
    for (int k = 0; k < fs.K; ++k) {
      if (!in_cminus(k)) continue;
      int y;
      bool comp;
      flow_binary(v, fs, k, &y, &comp);
      if (y < 0) continue;
      int &u = use[static_cast<size_t>(y)];
      if (u == 0) {
        u = comp ? -(k + 1) : k + 1;
        touched.push_back(y);
      } else if ((u < 0) == comp) {
        const int head = std::abs(u) - 1;
        fs.cap[head] += fs.cap[k];
        fs.ex[k] = -1;
      }
    }
    for (int y : touched) use[static_cast<size_t>(y)] = 0;
  }

  // 5. Outflows outside C- on a literal registered by an outflow of L merge into it.
  void merge_out_rest() {
    std::vector<int> &use = sc.binUse;
    std::vector<int> &touched = sc.liftBins;
    touched.clear();
    for (int k = 0; k < fs.K; ++k) {
      if (fs.sign[k] >= 0 || fs.cov[k] != 0 || fs.ex[k] != 1 || fs.beta[k] == 0.0) continue;
      int y;
      bool comp;
      flow_binary(v, fs, k, &y, &comp);
      if (y < 0 || use[static_cast<size_t>(y)] != 0) continue;
      use[static_cast<size_t>(y)] = comp ? -(k + 1) : k + 1;
      touched.push_back(y);
    }
    bool merged = false;
    for (int k = 0; k < fs.K; ++k) {
      if (fs.sign[k] >= 0 || fs.cov[k] != 0) continue;
      int y;
      bool comp;
      flow_binary(v, fs, k, &y, &comp);
      if (y < 0) continue;
      const int u = use[static_cast<size_t>(y)];
      if (u == 0 || (u < 0) != comp) continue;
      const int head = std::abs(u) - 1;
      if (head == k) continue;
      fs.cap[head] += fs.cap[k];
      if (fs.ex[k] == 0) S -= fs.cap[k];
      else if (fs.ex[k] == 1) dbar += fs.cap[k];
      fs.alpha[k] = fs.beta[k] = 0.0;
      fs.ex[k] = 0;
      merged = true;
    }
    for (int y : touched) use[static_cast<size_t>(y)] = 0;
    if (merged) {
      m2 = 1e8;
      for (int k = 0; k < fs.K; ++k)
        if (fs.sign[k] < 0 && fs.ex[k] == 1) m2 = std::fmin(m2, fs.cap[k]);
    }
  }

  // 6. Inflows of C+ on one binary literal act as one flow.
  void merge_in_cover() {
    std::vector<int> &use = sc.binUse;
    std::vector<int> &touched = sc.liftBins;
    touched.clear();
    for (int k = 0; k < fs.K; ++k) {
      if (!in_cplus(k) || fs.sign[k] != 1) continue;
      int y;
      bool comp;
      flow_binary(v, fs, k, &y, &comp);
      if (y < 0) continue;
      int &u = use[static_cast<size_t>(y)];
      if (u == 0) touched.push_back(y);
      if (comp) {
        if (u <= 0) --u;
      } else if (u >= 0) {
        ++u;
      }
    }
    std::vector<int> &head = sc.colPos;  // per binary: head flow, -1 none
    std::vector<int> &heads = sc.liftHeads;
    heads.clear();
    bool merged = false;
    for (int k = 0; k < fs.K; ++k) {
      if (!in_cplus(k) || fs.sign[k] != 1) continue;
      // The binary of a flow whose column has a variable upper bound with its own
      // coefficient is the column itself: such flows are not merged.  A slack flow has
      // no variable bound of its own (the slack part of the literal arrays holds per-row
      // counts and the column marks end at n), so it is never merged.
      const int col = fs.column[k];
      if (v.slack(col) || v.w->vubLiteral[col] == 0 || (v.w->colMark[col] & CUT_VB_COEF_UPPER)) continue;
      int y;
      bool comp;
      flow_binary(v, fs, k, &y, &comp);
      if (y < 0) continue;
      const int u = use[static_cast<size_t>(y)];
      if (!(comp ? u <= -2 : u >= 2)) continue;
      rhs -= fs.beta[k];
      int &h = head[static_cast<size_t>(y)];
      if (h < 0) {
        h = k;
        heads.push_back(k);
        continue;
      }
      fs.cap[h] += fs.cap[k];
      fs.flow[h] += fs.flow[k];
      fs.ex[k] = -1;
      fs.beta[k] = 0.0;
      S += fs.flow[k];
      merged = true;
    }
    for (int k : heads) {
      fs.beta[k] = std::fmin(fs.lambda - fs.cap[k], 0.0);
      rhs += fs.beta[k];
    }
    for (int y : touched) {
      use[static_cast<size_t>(y)] = 0;
      head[static_cast<size_t>(y)] = -1;
    }
    if (merged) {
      m1 = 1e8;
      for (int k = 0; k < fs.K; ++k)
        if (in_cplus(k) && fs.ex[k] != -1 && fs.beta[k] < 0.0) m1 = std::fmin(m1, fs.cap[k]);
    }
  }

  // Group of a flow's binary literal, -1 none.
  int group_of(int k, int *y) const {
    bool comp;
    flow_binary(v, fs, k, y, &comp);
    if (*y < 0 || !v.ctx->col_set_row) return -1;
    const int g = v.ctx->col_set_row[*y];
    if (!comp && g > 0) return g - 1 < v.m ? g - 1 : -1;
    if (comp && g < 0) return -g - 1 < v.m ? -g - 1 : -1;
    return -1;
  }

  // 13.-14. Flows outside the cover whose binary shares a group of mutually exclusive
  // binaries with the binary of a cover flow (the group's head) take the head's binary
  // term.  binUse: -(head + 1) on a head's binary, the use count on a candidate's.
  void group_lift(bool inflows) {
    if (!v.ctx->col_set_row) return;
    std::vector<int> &use = sc.binUse;
    std::vector<int> &ghead = sc.groupHead;   // group: the head's binary
    std::vector<double> &gsum = sc.groupSum;  // group: capacity taken
    std::vector<int> &touchedBin = sc.liftBins, &touchedGroup = sc.liftGroups;
    touchedBin.clear();
    touchedGroup.clear();
    for (int k = 0; k < fs.K; ++k) {
      const bool headable = inflows ? in_cplus(k) : in_cminus(k);
      if (!headable || fs.ex[k] == -1) continue;
      int y, g;
      if (inflows && std::abs(fs.sign[k]) == 2) {
        y = fs.column[k];
        const int gg = v.ctx->col_set_row[y];
        g = gg > 0 && gg - 1 < v.m ? gg - 1 : -1;
      } else {
        g = group_of(k, &y);
      }
      if (g < 0 || use[static_cast<size_t>(y)] != 0) continue;
      int &gh = ghead[static_cast<size_t>(g)];
      if (gh < 0) {
        touchedGroup.push_back(g);
      } else {
        const int old = -use[static_cast<size_t>(gh)] - 1;
        if (!(fs.cap[k] > fs.cap[old])) continue;
        use[static_cast<size_t>(gh)] = 0;
      }
      gh = y;
      use[static_cast<size_t>(y)] = -(k + 1);
      gsum[static_cast<size_t>(g)] = fs.cap[k];
      touchedBin.push_back(y);
    }
    for (int k = 0; k < fs.K; ++k) {
      if (fs.cov[k] != 0) continue;
      if (inflows ? fs.sign[k] != 1 : fs.sign[k] >= 0) continue;
      if (!inflows && fs.alpha[k] == 0.0 && fs.beta[k] == 0.0) continue;
      int y;
      const int g = group_of(k, &y);
      if (g < 0 || ghead[static_cast<size_t>(g)] < 0) continue;
      int &uk = use[static_cast<size_t>(y)];
      if (uk < 0) continue;  // a head's binary
      const int h = -use[static_cast<size_t>(ghead[static_cast<size_t>(g)])] - 1;
      const bool fresh = uk == 0;
      if (fresh) gsum[static_cast<size_t>(g)] = 0.0;
      if (!(fs.cap[h] >= fs.cap[k] + gsum[static_cast<size_t>(g)])) continue;
      double val = fs.beta[k] * fs.bval[k] + fs.alpha[k] * fs.flow[k];
      if (inflows) val -= fs.flow[k];
      if (fresh) val -= fs.beta[h] * fs.bval[k];
      bool take = val <= 1e-7;
      if (inflows) take = take && (fs.beta[h] == 0.0 || val < -1e-4);
      if (!take) continue;
      if (inflows) {
        fs.beta[k] = fresh ? fs.beta[h] : 0.0;
        fs.alpha[k] = 1.0;
      } else {
        if (fresh) fs.beta[k] = fs.beta[h];
        fs.alpha[k] = 0.0;
      }
      if (fresh) touchedBin.push_back(y);
      uk += 1;
      gsum[static_cast<size_t>(g)] += fs.cap[k];
    }
    for (int y : touchedBin) use[static_cast<size_t>(y)] = 0;
    for (int g : touchedGroup) {
      ghead[static_cast<size_t>(g)] = -1;
      gsum[static_cast<size_t>(g)] = 0.0;
    }
  }
};

}  // namespace

bool lift_cover(const View &v, const double *x, FlowSet &fs, FlowCut &cut) {
  (void)x;
  Lift L(v, fs);
  const double eps = L.eps, lam = fs.lambda;
  const int K = fs.K, n = v.n;
  // 1. Start.
  for (int k = 0; k < K; ++k) fs.rho[k] = fs.alpha[k] = fs.beta[k] = 0.0, fs.ex[k] = 0;
  L.rhs = fs.b;
  // 2.-3. The outflow cover.
  L.merge_out_cover();
  L.dbar = fs.b;
  for (int k = 0; k < K; ++k)
    if (L.in_cminus(k) && fs.ex[k] != -1) {
      L.rhs += fs.cap[k];
      L.dbar += fs.cap[k];
    }
  // 4. Classification.
  for (int k = 0; k < K; ++k) {
    if (L.in_cplus(k)) {
      fs.alpha[k] = 1.0;
      if (fs.cap[k] <= lam + eps) {
        L.S += fs.cap[k];
      } else {
        fs.beta[k] = lam - fs.cap[k];
        L.rhs += lam - fs.cap[k];
        L.m1 = std::fmin(L.m1, fs.cap[k]);
      }
    } else if (fs.sign[k] < 0 && fs.cov[k] == 0) {
      L.dbar += fs.cap[k];
      if (fs.flow[k] < fs.bval[k] * lam) {
        fs.alpha[k] = -1.0;
        L.S += fs.cap[k];
      } else {
        fs.beta[k] = -lam;
        fs.ex[k] = 1;
        L.m2 = std::fmin(L.m2, fs.cap[k]);
      }
    }
  }
  // 5.-6. Merges.
  L.merge_out_rest();
  L.merge_in_cover();
  // 7. Sorted capacities above lambda.
  std::vector<double> &u = L.sc.liftCaps;
  u.clear();
  {
    std::vector<char> &taken = L.sc.liftTaken;
    taken.assign(static_cast<size_t>(K), 0);
    for (;;) {
      int pick = -1;
      for (int k = 0; k < K; ++k) {
        if (taken[static_cast<size_t>(k)]) continue;
        const bool member = (L.in_cplus(k) && fs.ex[k] != -1) || (fs.sign[k] < 0 && fs.cov[k] == 0 && fs.ex[k] == 1);
        if (!member || !(fs.cap[k] > lam + eps)) continue;
        if (pick < 0 || fs.cap[k] > fs.cap[pick] + eps) pick = k;
      }
      if (pick < 0) break;
      u.push_back(fs.cap[pick]);
      taken[static_cast<size_t>(pick)] = 1;
      if (fs.sign[pick] < 0) fs.ex[pick] = 0;
    }
  }
  const int r = static_cast<int>(u.size());
  // 8. Corrections.
  std::vector<double> &rho = L.sc.liftRho;
  rho.assign(static_cast<size_t>(r) + 1, 0.0);
  if (L.m1 > L.m2 && lam > L.S) {
    if (r == 0) return false;
    int h0 = -1;
    for (int i = 0; i < r; ++i)
      if (u[static_cast<size_t>(i)] < L.m1) {
        h0 = i;
        break;
      }
    if (h0 < 0) return false;
    if (h0 < r - 1) {
      const double cap1 = std::fmin(lam - L.S, lam);
      if (h0 > 0) rho[static_cast<size_t>(h0 - 1)] = std::fmin(cap1, L.m1 - u[static_cast<size_t>(h0)]);
      for (int i = h0; i <= r - 2; ++i) {
        const double t = i == 0 ? u[0] - u[1] : u[static_cast<size_t>(i)] - u[static_cast<size_t>(i + 1)] +
                                                    rho[static_cast<size_t>(i - 1)];
        rho[static_cast<size_t>(i)] = std::fmin(cap1, t);
      }
    }
  }
  // 9. Partial sums.
  std::vector<double> &M = L.sc.liftSums;
  M.assign(static_cast<size_t>(r) + 1, 0.0);
  for (int h = 1; h <= r; ++h) M[static_cast<size_t>(h)] = M[static_cast<size_t>(h - 1)] + u[static_cast<size_t>(h - 1)];
  // 12. Lifting pass.
  if (r >= 1) {
    for (int k = 0; k < K; ++k) {
      if (L.in_cminus(k) && fs.ex[k] != -1) {
        const double g = -flow_lift_value(fs.cap[k], M, rho, r, L.dbar, lam, eps);
        fs.alpha[k] = 0.0;
        if (g >= eps) {
          fs.beta[k] = -g;
          L.rhs -= g;
        } else {
          fs.beta[k] = 0.0;
        }
      } else if (fs.sign[k] == 1 && fs.cov[k] == 0) {
        flow_lift_pair(&fs.alpha[k], &fs.beta[k], fs.cap[k], fs.bval[k], fs.flow[k], M, r, L.dbar, lam, eps);
      } else if (fs.sign[k] == 2 && fs.cov[k] == 0) {
        const double g = -flow_lift_value(fs.cap[k], M, rho, r, L.dbar, lam, eps);
        fs.alpha[k] = 0.0;
        fs.beta[k] = g >= eps ? g : 0.0;
      }
    }
  }
  // 13.-14. Group strengthening.
  L.group_lift(false);
  L.group_lift(true);
  // 15. The cut over the row's columns.
  cut.clear();
  std::vector<int> &pos = L.sc.colPos;
  auto place = [&](int col, double c) {
    if (col < n) {
      int &p = pos[static_cast<size_t>(col)];
      if (p >= 0) {
        cut.coefs[static_cast<size_t>(p)] += c;
        return;
      }
      p = static_cast<int>(cut.cols.size());
    }
    cut.cols.push_back(col);
    cut.coefs.push_back(c);
  };
  double rhs = L.rhs;
  for (int k = 0; k < K; ++k) {
    const double absA = std::fabs(fs.coef[k]);
    const int col = fs.column[k];
    if (std::abs(fs.sign[k]) == 2) {
      if (std::fabs(fs.alpha[k]) > eps || std::fabs(fs.beta[k]) > eps) place(col, fs.alpha[k] * absA + fs.beta[k]);
      continue;
    }
    if (std::fabs(fs.alpha[k]) > eps) {
      place(col, fs.alpha[k] * absA);
      // alpha f = alpha |a| (x_j - s): the link's constant joins the right-hand side.
      if (fs.bin[k] >= 0) rhs += fs.alpha[k] * absA * fs.shift[k];
    }
    const double beta = fs.beta[k];
    if (!(std::fabs(beta) > eps)) continue;
    int y = -1;
    bool comp = false;
    if (col < n) {
      flow_binary(v, fs, k, &y, &comp);
    } else {
      const int row = col - n;
      if (row < v.m && v.lp.rowSense[static_cast<size_t>(row)] == BB_SENSE_L && v.w->rowLiteral &&
          v.w->rowLiteral[row] > 0 && fs.cap[k] < 10000.0) {
        const int lit = v.w->rowLiteral[row];
        y = v.literal_column(lit);
        comp = lit > n;
        if (y >= 0 && !v.binary(y)) y = -1;
      }
    }
    if (y < 0) {
      // No switch to carry the term: it is relaxed at its largest value.
      rhs -= beta;
      continue;
    }
    if (comp) {
      place(y, -beta);
      rhs -= beta;
    } else {
      place(y, beta);
    }
  }
  // 16. Shifted columns, and the marks.
  for (size_t i = 0; i < cut.cols.size(); ++i) {
    const int col = cut.cols[i];
    if (col >= n) continue;
    pos[static_cast<size_t>(col)] = -1;
    if (v.lb[col] < 0.0) rhs += cut.coefs[i] * v.lb[col];
  }
  cut.rhs = rhs;
  return !cut.cols.empty();
}

}  // namespace flowsep
