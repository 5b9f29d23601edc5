// Staircase disaggregation cuts ("DISAGG"): a column with several variable lower bounds
// x_j >= tau_i * literal_i (from two-column rows and from single-binary rows) satisfies
// x_j >= sum_i (tau_i - tau_(i-1)) * literal_i over the bounds sorted by tau, since the
// sum stops growing at the last literal that is on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/col_access.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

struct LowerBound {
  int bin;
  bool plain;
  double tau;
};

// The variable lower bound x_j >= tau * literal that row r gives, when it gives one.
bool row_lower_bound(const Env &E, int r, int j, LowerBound *out) {
  const BbLpData &lp = E.ctx->lpdata;
  const int sense = lp.rowSense[static_cast<size_t>(r)];
  if (sense == BB_SENSE_N) return false;
  const int cls = lp.rowClass[static_cast<size_t>(r)];
  if (cls != 12 && cls != 8) return false;
  const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
  double s = sense == BB_SENSE_G ? 1.0 : -1.0;  // the row as sum s*a*x >= s*b
  double aj = 0.0;
  for (const BbEntry &e : row)
    if (e.index == j) aj = e.value;
  if (aj == 0.0) return false;
  if (s * aj < 0.0) {
    if (sense != BB_SENSE_E) return false;
    s = -s;
  }
  double beta = s * E.ctx->work_model->padB[r];
  int bin = -1, nz = 0;
  double c = 0.0;
  if (cls == 12) {
    if (sense == BB_SENSE_E) return false;
    for (const BbEntry &e : row) {
      if (e.value == 0.0) continue;
      ++nz;
      if (e.index != j) bin = e.index, c = s * e.value;
    }
    if (nz != 2 || bin < 0 || bin >= E.n || !E.binary(bin)) return false;
  } else {
    for (const BbEntry &e : row) {
      const int k = e.index;
      if (k < 0 || k >= E.n || e.value == 0.0) continue;
      if (E.fixed(k)) {
        beta -= s * e.value * E.lb[k];
        continue;
      }
      if (E.lb[k] < -1e6) return false;
      beta -= s * e.value * E.lb[k];
      if (E.binary(k)) {
        if (bin >= 0) return false;
        bin = k, c = s * e.value;
      } else if (s * e.value > 0.0 && k != j) {
        return false;
      }
    }
    if (bin < 0 || !(c < 0.0)) return false;
  }
  const double a = s * aj;
  if (c <= 0.0) {
    out->bin = bin, out->plain = true, out->tau = (beta - c) / a;
  } else {
    out->bin = bin, out->plain = false, out->tau = beta / a;
  }
  return true;
}

}  // namespace

int sep_disagg_staircase_cuts(BnbContext *ctx, CutWorkspace *work, int *count, int limit, double minViol,
                              const double *x, int *rowDone) {
  if (!ctx || !work || !work->vlbLiteral || !x || !count || !maps_ready(ctx)) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows || !ctx->work_model) return 0;
  Env E(ctx, work, x);
  if (!E.ok()) return 0;
  std::vector<int> &mark = ctx->sep_col_mark;
  std::vector<LowerBound> recs;
  int result = 0;
  for (int j = 0; j < E.n; ++j) {
    // The staircase sum needs x_j >= 0 when every literal is off.
    if (!(x[j] > 0.001) || work->vlbLiteral[j] <= 0 || E.fixed(j) || E.lb[j] != 0.0) continue;
    recs.clear();
    prop_for_column(&lp, j, [&](int r, double) {
      if (r >= static_cast<int>(lp.rowMatrix.size())) return;
      LowerBound lbnd;
      if (!row_lower_bound(E, r, j, &lbnd) || !(lbnd.tau > 1e-5)) return;
      int &mk = mark[static_cast<size_t>(lbnd.bin)];
      if (mk) return;
      mk = 1;
      recs.push_back(lbnd);
    });
    for (const LowerBound &b : recs) mark[static_cast<size_t>(b.bin)] = 0;
    if (recs.size() < 2) continue;
    std::stable_sort(recs.begin(), recs.end(), [](const LowerBound &p, const LowerBound &q) { return p.tau < q.tau; });
    CutBuilder cut(ctx);
    std::vector<std::pair<int, double>> terms;  // (literal code, step)
    double tau0 = 0.0, A = 0.0;
    for (const LowerBound &b : recs) {
      const int code = b.plain ? b.bin + 1 : E.n + b.bin + 1;
      const double y = E.lit_value(code);
      double d = b.tau - tau0;
      if (tau0 != 0.0 && A + 0.001 + y * d < y * b.tau) {
        terms.clear();
        tau0 = 0.0;
        d = b.tau;
      }
      const double need = tau0 == 0.0 ? 0.1 * x[j] : 0.001 * x[j];
      if (b.tau > tau0 + (tau0 + 1.0) * 0.001 && y * d > need) {
        terms.emplace_back(code, d);
        A += y * d;
        tau0 = b.tau;
      }
    }
    if (terms.empty()) continue;
    cut.add(j, -1.0);
    for (const auto &t : terms) cut.add_literal(t.first, E.n, t.second);
    const double viol = cut.activity(x) - cut.rhs;
    if (!(viol > minViol)) continue;
    const int got = cut_add_cut(ctx, limit, 1, ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                                count, 0, nullptr, 0, "DISAGG");
    if (got == CUT_ADD_REFUSED) break;
    if (got != CUT_ADD_ADDED) continue;
    result = 1;
    if (rowDone)
      prop_for_column(&lp, j, [&](int r, double a) {
        if (lp.rowClass[static_cast<size_t>(r)] == 12 && lp.rowSense[static_cast<size_t>(r)] != BB_SENSE_E &&
            -lp.rowSense[static_cast<size_t>(r)] * a > 0.0)
          rowDone[r] = 1;
      });
  }
  return result;
}

int sep_disagg_cuts3(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call) return 0;
  return sep_disagg_staircase_cuts(ctx, call->work, call->count, call->limit, call->tol, call->x,
                                   call->work ? call->work->rowUsed : nullptr);
}
