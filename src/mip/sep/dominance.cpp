// Dominance cuts ("WH") from locking rows.  An integer column whose cost pushes it
// towards one bound, and which has a single row that stops it from moving that way,
// sits in some optimal solution at that bound or where the row leaves it less than one
// step: the cuts below say so.  They may cut off feasible points, so they hold for the
// optimisation problem, not for the feasible set; since every cut is built for a column
// whose cost is not zero, every optimal solution meets it.
//
// With the row read as  sum abar_k x_k <= sigma b  (abar = sigma a, sigma -1 for 'G'):
//  - a costly column j (d >= 0) that only row B holds up (abar_j <= 0): either x_j = l
//    or the slack of B is below |abar_j|;
//  - a cheap column (d <= 0) that only row A holds down (abar_j > 0): either x_j = u or
//    the slack of A is below abar_j;
//  - binaries of a knapsack row that only that row needs take their cheap value as soon
//    as other literals already satisfy the row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "decomp/knapsack.h"
#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"
#include "runtime/timestamp.h"

namespace {

constexpr unsigned kColCone = 16u;
constexpr unsigned kColSingleLock = 64u;
constexpr unsigned kRowIntegral = 1u;
constexpr unsigned kRowSignNeg = 128u;
constexpr unsigned kRowSignPos = 256u;

struct Wh {
  BnbContext *ctx;
  const BbLpData &lp;
  CutWorkspace *w;
  const double *x, *lb, *ub, *rhs;
  int *rowDone;
  int n, m;
  double thr, zt;
  int *count;
  int limit;
  std::vector<double> cost;
  std::vector<int> binaryUse, binaryList;
  int calls = 0;
  bool stop = false;

  Wh(BnbContext *c, SepCall *call)
      : Wh(c, call, call->work->lb, call->work->ub, call->work->rhs, call->work->rowUsed) {}
  Wh(BnbContext *c, SepCall *call, const double *l, const double *u, const double *b, int *done)
      : ctx(c), lp(c->lpdata), w(call->work), x(call->x), lb(l), ub(u), rhs(b), rowDone(done),
        n(c->lpdata.nCols), m(c->lpdata.nRows), thr(call->tol), zt(c->zero_tol), count(call->count),
        limit(call->limit) {}

  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  }
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  unsigned col_flags(int j) const { return j < static_cast<int>(lp.colFlags.size()) ? lp.colFlags[j] : 0u; }
  void clear_lock(int j) {
    if (j < static_cast<int>(ctx->lpdata.colFlags.size())) ctx->lpdata.colFlags[j] &= ~kColSingleLock;
  }
  unsigned row_flags(int i) const { return i < static_cast<int>(lp.rowFlags.size()) ? lp.rowFlags[i] : 0u; }
  double sigma(int i) const { return lp.rowSense[i] == BB_SENSE_G ? -1.0 : 1.0; }
  int column_length(int j) const {
    int k = 0;
    for (const BbEntry &e : lp.colMatrix[j]) k += e.value != 0.0 && e.index >= 0 && e.index < m;
    return k;
  }

  // In the tree rows of more than 100 terms (the slack counted) are left alone.
  bool long_in_tree(int i) const {
    return ctx->cut_node_depth != 0 && lp.rowMatrix[i].size() + 1 > 100;
  }
  // The room of row i for column j: sigma b - sum over k != j of the least abar_k x_k;
  // false when a term is unbounded.  The round's bounds are the tree-wide ones below the
  // root, so the room (and every cut built from it) holds at every node: the products
  // of the other columns' bounds are already in it.  *cont tells whether a continuous column is open.
  bool room(int i, int j, double *S, bool *cont) const {
    double s = sigma(i) * rhs[i];
    *cont = false;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || lb[k] == ub[k]) continue;
      const double a = sigma(i) * e.value;
      const double bnd = a > 0.0 ? lb[k] : ub[k];
      if (!(std::fabs(bnd) < 1e28)) return false;
      s -= a * bnd;
      if (!integer(k)) *cont = true;
    }
    *S = s;
    return true;
  }
  double activity(int i, int j, double cj) const {
    double act = cj * x[j];
    for (const BbEntry &e : lp.rowMatrix[i])
      if (e.index != j && e.value != 0.0 && lb[e.index] != ub[e.index]) act += sigma(i) * e.value * x[e.index];
    return act;
  }
  // Adds sum_{k != j} abar_k x_k + cj x_j >= r; 1 when added.
  int add(int i, int j, double cj, double r) {
    std::vector<int> ci;
    std::vector<double> cv;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if (e.index == j || e.value == 0.0 || lb[e.index] == ub[e.index]) continue;
      ci.push_back(e.index);
      cv.push_back(sigma(i) * e.value);
    }
    ci.push_back(j);
    cv.push_back(cj);
    ++calls;
    const int got = cut_add_cut(ctx, limit, -1, zt, r, static_cast<int>(ci.size()), ci.data(), cv.data(), count, 0,
                                nullptr, 0, "WH");
    if (got == CUT_ADD_REFUSED && *count >= limit) stop = true;
    return got == CUT_ADD_ADDED ? 1 : 0;
  }

  // The costly column j held up by row B alone; 1 when a cut was added.
  int down_lock(int j, int B) {
    const int cls = lp.rowClass[B];
    if (cls == 7 || cls == 19 || cls == 27) return 0;
    double S = 0.0;
    bool cont = false;
    const bool complete = room(B, j, &S, &cont);
    double a = 0.0;
    for (const BbEntry &e : lp.rowMatrix[B])
      if (e.index == j) a += e.value;
    const double sg = sigma(B), abar = sg * a;  // abar <= 0
    const double l = lb[j], u = ub[j];
    if (!complete || long_in_tree(B)) return 0;
    const bool integral = (row_flags(B) & kRowIntegral) && !cont;
    int added = 0;
    bool offered = false;
    const double Sp = S - abar * l;  // the room with j at its lower bound
    // Unit-slack form: the row's slack stays within |abar_j| (one less for an integral
    // row, which needs the room at the lower bound to leave that much).
    // A strictly costly column only: then every optimal solution meets the cut.
    if (u - l > 1.5 && x[j] - l > 1.0 + thr && S <= -abar && std::fabs(cost[j]) > zt) {
      const double limitRoom = integral ? -abar - 1.0 : -abar;
      if (Sp <= limitRoom + 1e-9) {
        const double r = sg * rhs[B] + abar + (integral ? 1.0 : 0.0);
        if (r - activity(B, j, abar) > thr) {
          offered = true;
          added = add(B, j, abar, r);
        }
      }
    }
    if (!added && !(S <= ctx->feas_tol && !(integral && S >= 0.0)) && S < 1e8) {
      const double R = sg * rhs[B] - abar * l;
      if (R >= 0.0) {
        double cj = -std::max(Sp, 0.0);
        const double M = std::max(Sp, 1.0);
        if (integral) cj -= 1.0;
        const double r = R + cj * l - (u - l) * M;
        if (r - activity(B, j, cj) > thr && std::fabs(cost[j]) > zt) {
          offered = true;
          added = add(B, j, cj, r);
        }
      }
    }
    if (offered) rowDone[B] = 1;
    return added;
  }

  // The cheap column j held down by row A alone.
  void up_lock(int j, int A, bool clearFlag) {
    double S = 0.0;
    bool cont = false;
    const bool complete = room(A, j, &S, &cont);
    if (!complete) return;
    const bool integral = (row_flags(A) & kRowIntegral) && !cont;
    if (long_in_tree(A) || (S <= ctx->feas_tol && !(integral && S >= 0.0))) {
      if (clearFlag) clear_lock(j);
      return;
    }
    if (S >= 1e8) return;
    double a = 0.0;
    for (const BbEntry &e : lp.rowMatrix[A])
      if (e.index == j) a += e.value;
    const double sg = sigma(A), abar = sg * a;  // abar > 0
    const double l = lb[j];
    if (sg * rhs[A] < 0.0) return;
    // The room with j at its lower bound decides the coefficient.
    const double Sp = S - abar * l;
    double cj = std::max(abar, std::max(Sp - abar, 0.0));
    double r = sg * rhs[A] - abar * (l + 1.0);
    if (integral) {
      cj = std::max(1.0 - abar + Sp, 0.0);
      r += 1.0;
    }
    r += l * cj;
    if (r - activity(A, j, cj) > thr && std::fabs(cost[j]) > zt) {
      if (add(A, j, cj, r)) rowDone[A] = 1;
    }
  }

  int knapsack_row(int r);
  // The knapsack cuts of the (row, column) pairs, row by row: the rows that gave one.
  int knapsack_runs(std::vector<std::pair<int, int>> &pairs);
  void init_cost();
  void run();
  // The knapsack cuts for the binaries fixed at the node at their costly value.
  int fixed_rows(const double *nodeLb, const double *nodeUb);
};

void Wh::init_cost() {
  cost.assign(static_cast<size_t>(n), 0.0);
  for (int k = 0; k < lp.objCount && k < static_cast<int>(lp.objIndex.size()); ++k)
    if (lp.objIndex[k] >= 0 && lp.objIndex[k] < n) cost[lp.objIndex[k]] = lp.objSign * lp.objValue[k];
}

void Wh::run() {
  init_cost();
  binaryUse.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < n && !stop; ++j) {
    if (!integer(j) || lb[j] == ub[j] || lb[j] <= -2147483646.0 || ub[j] >= 2147483645.0) continue;
    const unsigned f = col_flags(j);
    if (!(f & kColSingleLock) && column_length(j) != 2) continue;
    if (f & kColCone) continue;
    int A = -1, B = -1;
    bool reject = false;
    for (const BbEntry &e : lp.colMatrix[j]) {
      const int i = e.index;
      if (e.value == 0.0 || i < 0 || i >= m || lp.rowSense[i] == BB_SENSE_N) continue;
      const unsigned rf = row_flags(i);
      if (lp.rowSense[i] == BB_SENSE_E || (rf & BB_ROW_TIGHT)) {
        reject = true;
        break;
      }
      const double s = (rf & kRowSignNeg) ? -1.0 : (rf & kRowSignPos) ? 1.0 : lp.rowSense[i];
      int &slot = e.value * s > 0.0 ? A : B;
      slot = slot == -1 ? i : -2;
    }
    if (reject) continue;
    const double d = cost[j];
    if (A < 0 && B < 0) {
      if (B == -1) clear_lock(j);
      continue;
    }
    bool resolved = false;
    if (B >= 0 && d >= 0.0) {
      if (d > zt && binary(j)) {
        binaryUse[j] = B + 1;
        binaryList.push_back(j);
      }
      resolved = down_lock(j, B) == 1;
      if (resolved) ++calls;
    }
    if (A >= 0 && !stop) {
      if (d <= 0.0) {
        if (d < -zt && binary(j) && binaryUse[j] == 0) {
          binaryUse[j] = A + 1;
          binaryList.push_back(j);
        }
        up_lock(j, A, B == -1);
      } else if (B == -1) {
        clear_lock(j);
      }
    } else if (A < 0 && resolved) {
      clear_lock(j);
    }
  }
  // Knapsack step over the rows of class 2 that hold candidates.
  std::vector<std::pair<int, int>> pairs;
  for (int j : binaryList) {
    const int r = binaryUse[j] - 1;
    if (r >= 0 && rowDone[r] == 0 && lp.rowClass[r] == 2) pairs.emplace_back(r, j);
  }
  calls += knapsack_runs(pairs);
}

int Wh::knapsack_runs(std::vector<std::pair<int, int>> &pairs) {
  int rows = 0;
  std::sort(pairs.begin(), pairs.end());
  for (size_t p = 0; p < pairs.size() && !stop;) {
    size_t q = p;
    while (q < pairs.size() && pairs[q].first == pairs[p].first) ++q;
    for (size_t t = p; t < q; ++t) binaryUse[pairs[t].second] = -1;
    const int got = knapsack_row(pairs[p].first);
    for (size_t t = p; t < q; ++t) binaryUse[pairs[t].second] = 0;
    if (got < 0) break;
    if (got > 0) ++rows;
    p = q;
  }
  return rows;
}

int Wh::fixed_rows(const double *nodeLb, const double *nodeUb) {
  init_cost();
  binaryUse.assign(static_cast<size_t>(n), 0);
  std::vector<std::pair<int, int>> pairs;
  for (int j = 0; j < n; ++j) {
    // A binary of the tree fixed at the node at its costly value.
    if (!binary(j) || nodeLb[j] != nodeUb[j]) continue;
    const double d = cost[j];
    const bool atOne = nodeLb[j] == 1.0, atZero = nodeUb[j] == 0.0;
    if (!((d > zt && atOne) || (d < -zt && atZero))) continue;
    if (!(col_flags(j) & kColSingleLock)) continue;
    if (j < static_cast<int>(lp.colClass.size()) && (lp.colClass[j] == 5 || lp.colClass[j] == 7)) continue;
    // The one row that needs the costly value: the only one on that side.
    int pos = 0, neg = 0, posRow = -1, negRow = -1;
    bool equality = false;
    for (const BbEntry &e : lp.colMatrix[j]) {
      const int i = e.index;
      if (e.value == 0.0 || i < 0 || i >= m || lp.rowSense[i] == BB_SENSE_N) continue;
      if (lp.rowSense[i] == BB_SENSE_E) equality = true;
      if (lp.rowSense[i] * e.value > 0.0) ++pos, posRow = i;
      else ++neg, negRow = i;
    }
    if (equality) continue;
    const int r = atOne ? (neg == 1 ? negRow : -1) : (pos == 1 ? posRow : -1);
    if (r < 0 || lp.rowClass[r] != 2) continue;
    if ((lp.rowSense[r] == BB_SENSE_G && !(x[j] > 0.01)) || (lp.rowSense[r] == BB_SENSE_L && !(x[j] < 0.99)))
      continue;
    pairs.emplace_back(r, j);
  }
  return knapsack_runs(pairs);
}

// The knapsack dominance cut of row r over the candidates marked -1: 1 added, 0 none,
// -1 refused.
int Wh::knapsack_row(int r) {
  struct Bin {
    int col;
    double c, f;
    bool comp, cand, inT = false, item = false;
  };
  const double sg = lp.rowSense[r] == BB_SENSE_L ? -1.0 : 1.0;  // >= form
  double b0 = sg * rhs[r];
  std::vector<Bin> bins;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int j = e.index;
    if (e.value == 0.0 || lb[j] == ub[j]) continue;
    if (!binary(j)) return 0;  // a row of binaries only
    const double c = sg * e.value;
    Bin bn{j, std::fabs(c), 0.0, c < 0.0, binaryUse[j] == -1};
    bn.f = bn.comp ? 1.0 - x[j] : x[j];
    if (bn.comp) b0 += bn.c;
    bins.push_back(bn);
  }
  if (bins.empty()) return 0;
  while (true) {
    int best = -1;
    for (size_t k = 0; k < bins.size(); ++k) {
      if (!bins[k].cand) continue;
      if (best < 0 || bins[k].f > bins[best].f + zt ||
          (std::fabs(bins[k].f - bins[best].f) < zt && bins[k].c < bins[best].c))
        best = static_cast<int>(k);
    }
    if (best < 0) return 0;
    double b = b0, maxc = 0.0, slackSum = 0.0;
    std::vector<int> items;
    for (size_t k = 0; k < bins.size(); ++k) {
      Bin &bn = bins[k];
      bn.inT = bn.item = false;
      if (static_cast<int>(k) == best) continue;
      if (bn.f >= 0.9999) {
        bn.inT = true;
        b -= bn.c;
        maxc = std::max(maxc, bn.c);
        slackSum += 1.0 - bn.f;
      } else if (bn.f > thr) {
        items.push_back(static_cast<int>(k));
      }
    }
    bool cover = b <= 0.0;
    if (!cover && items.size() == 1 && b - bins[items[0]].c <= zt) {
      Bin &bn = bins[items[0]];
      bn.inT = bn.item = true;
      b -= bn.c;
      maxc = std::max(maxc, bn.c);
      slackSum += 1.0 - bn.f;
      cover = true;
    }
    // Short of a cover with at most one item: no other candidate is tried.
    if (!cover && items.size() < 2) return 0;
    if (!cover) {
      // The cheapest items (cost 1 - f) whose weights cover what the row still needs.
      const int K = static_cast<int>(items.size());
      std::vector<double> wt(static_cast<size_t>(K)), cost(static_cast<size_t>(K)), z(static_cast<size_t>(K), 0.0);
      for (int k = 0; k < K; ++k) {
        wt[static_cast<size_t>(k)] = bins[static_cast<size_t>(items[k])].c;
        cost[static_cast<size_t>(k)] = 1.0 - bins[static_cast<size_t>(items[k])].f;
      }
      const size_t room = static_cast<size_t>(2 * K + 4000);
      std::vector<double> real(room);
      std::vector<int> ints(room);
      double obj = 0.0;
      int status = 0;
      const int rc = dec_solve_knapsack(ctx->work_model, -1, K, wt.data(), b, cost.data(), nullptr, z.data(),
                                        real.data(), ints.data(), static_cast<int>(room), static_cast<int>(room),
                                        &obj, &status, -2.0, zt, ctx->feas_tol, ctx->int_tol, tim_now(), 0, 0.0);
      if (rc != 0) return -1;
      if (status != 0) return 0;
      for (int k = 0; k < K; ++k) {
        if (!(z[static_cast<size_t>(k)] > 0.5)) continue;
        Bin &bn = bins[static_cast<size_t>(items[k])];
        bn.inT = bn.item = true;
        b -= bn.c;
        maxc = std::max(maxc, bn.c);
        slackSum += 1.0 - bn.f;
      }
      cover = b <= zt;
      if (cover) b = std::min(b, 0.0);
    }
    const Bin &bb = bins[best];
    if (cover && bb.f - slackSum >= thr && b <= 0.0) {
      for (Bin &bn : bins)
        if (bn.inT && !bn.item && bn.c <= -b) {
          bn.inT = false;
          b += bn.c;
        }
      b = std::min(b, 0.0);
      std::vector<char> inE(bins.size(), 0);
      if (bb.c >= b + maxc)
        for (size_t k = 0; k < bins.size(); ++k)
          if (bins[k].cand && !bins[k].inT && static_cast<int>(k) != best && bins[k].c >= maxc) inE[k] = 1;
      // sum_T (1 - y) - y_best - sum_E y >= 0 over the columns.
      std::vector<int> ci;
      std::vector<double> cv;
      double cr = 0.0;
      for (size_t k = 0; k < bins.size(); ++k) {
        const Bin &bn = bins[k];
        double coef = 0.0;
        if (bn.inT) {
          if (bn.comp) coef += 1.0;
          else coef -= 1.0, cr -= 1.0;
        }
        if (static_cast<int>(k) == best || inE[k]) {
          if (bn.comp) coef += 1.0, cr += 1.0;
          else coef -= 1.0;
        }
        ci.push_back(bn.col);
        cv.push_back(coef);
      }
      ++calls;
      const int got = cut_add_cut(ctx, limit, -1, zt, cr, static_cast<int>(ci.size()), ci.data(), cv.data(), count,
                                  0, nullptr, 0, "WH");
      if (got == CUT_ADD_ADDED) {
        rowDone[r] = 1;
        return 1;
      }
      return -1;
    }
    if (bb.f <= 0.5) return 0;
    const double fb = bb.f;
    bool left = false;
    for (Bin &bn : bins) {
      if (bn.cand && bn.f >= fb) bn.cand = false;
      left = left || bn.cand;
    }
    if (!left) return 0;
  }
}

}  // namespace

int sep_wh_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->x || !call->work || !call->count || !call->work->lb || !call->work->rhs ||
      !call->work->rowUsed)
    return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || !lp.colMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows ||
      static_cast<int>(lp.colMatrix.size()) < lp.nCols || lp.nonlinearObjTerms > 0 || lp.nQuadTerms > 0)
    return 0;
  Wh wh(ctx, call);
  try {
    wh.run();
  } catch (...) {
    return 0;
  }
  return wh.calls;
}

// The node entry: a binary of the tree that the node fixed at its costly value, and that
// only a knapsack row needs there, gets the knapsack dominance cut of that row.
int sep_wh_row_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->x || !call->count || !ctx->work_model) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || !lp.colMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows ||
      static_cast<int>(lp.colMatrix.size()) < lp.nCols || lp.nonlinearObjTerms > 0 || lp.nQuadTerms > 0)
    return 0;
  // The cuts enter the pool of the whole tree: they are built over the tree-wide bounds,
  // and only the candidates come from the node's fixings.
  const double *glb = cut_sep_lb(ctx), *gub = cut_sep_ub(ctx);
  const double *nlb = ctx->work_model->padL, *nub = ctx->work_model->padU;
  if (!glb || !gub || !nlb || !nub) return 0;
  try {
    std::vector<double> rhs(static_cast<size_t>(lp.nRows), 0.0);
    (void)cut_rhs_minus_fixed(ctx, rhs.data(), glb, gub);
    std::vector<int> done(static_cast<size_t>(lp.nRows), 0);
    Wh wh(ctx, call, glb, gub, rhs.data(), done.data());
    return wh.fixed_rows(nlb, nub);
  } catch (...) {
    return 0;
  }
}
