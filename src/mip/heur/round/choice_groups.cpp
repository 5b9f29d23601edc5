// Choice-group rounding: hard columns flagged as choice-group members are rounded
// together with the other members that share their anchor row (the first row of the
// column that is neither free nor redundant once the one-sided columns sit at their
// bounds).  A set row gets exactly one member switched on; other anchor rows are met by
// unit steps; the other rows of the members are then repaired one by one.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

int anchor_row(const BnbContext *ctx, int j) {
  int k = -1;
  rnd_for_col(ctx, j, [&](int i, double) {
    if (k < 0 && rnd_sense(ctx, i) != BB_SENSE_N && !(rnd_row_flags(ctx, i) & 0x2000u)) k = i;
  });
  return k;
}

bool satisfied(const BnbContext *ctx, double rho, int d) {
  const double ft = ctx->feas_tol;
  return std::fabs(rho) <= ft || (d != 0 && d * rho >= -ft);
}

}  // namespace

int rnd_round_choice_groups(BnbContext *ctx, double *xw, double *r, double *v, int *hard,
                            int *hardCount, int niwork) {
  const int H = *hardCount;
  const double ft = ctx->feas_tol, zt = ctx->zero_tol, eps = rnd_eps(ctx);
  int *cm = ctx->col_mark;
  // 1. Unflagged columns first.
  int front = 0;
  for (int q = 0; q < H; ++q)
    if (!(rnd_col_flags(ctx, hard[q]) & 0x800000u)) std::swap(hard[q], hard[front++]);
  const int mcount = H - front;
  if (niwork < H + 3 * mcount) return 0;
  RoundGroupEntry *rec = reinterpret_cast<RoundGroupEntry *>(hard + H);
  // 2.
  for (int q = 0; q < mcount; ++q) {
    const int j = hard[front + q];
    rec[q] = {j, anchor_row(ctx, j), 0.0f};
  }
  // 3.
  if (mcount > 1) std::qsort(rec, static_cast<size_t>(mcount), sizeof(RoundGroupEntry), rnd_cmp_second_desc);
  // 4. Group scores.
  for (int a = 0; a < mcount;) {
    int b = a + 1;
    while (b < mcount && rec[b].key == rec[a].key) ++b;
    const int k = rec[a].key;
    if (k >= 0) {
      for (int q = a; q < b; ++q) cm[rec[q].column] = 1;
      const int rc = rnd_row_class(ctx, k);
      const bool eq = rnd_sense(ctx, k) == BB_SENSE_E;
      const int d = rc == 15 ? -1 : 1;
      double score = 0.0;
      bool firstMin = true;
      for (const BbEntry &e : rnd_row(ctx, k)) {
        if (e.index < 0 || !cm[e.index]) continue;
        const double x = xw[e.index];
        if (eq) {
          const double val = d * e.value < 0.0 ? 1.0 - x : x;
          score = firstMin ? std::min(0.0, val) : std::min(score, val);
          firstMin = false;
        } else {
          score = std::max(score, x);
        }
      }
      for (int q = a; q < b; ++q) {
        cm[rec[q].column] = 0;
        rec[q].score = static_cast<float>(score);
      }
    }
    a = b;
  }
  // 5.
  if (mcount > 1) std::qsort(rec, static_cast<size_t>(mcount), sizeof(RoundGroupEntry), rnd_cmp_group_score);
  // 6. Settle each group.
  std::vector<RoundGroupEntry> mem;
  for (int a = 0; a < mcount;) {
    int b = a + 1;
    while (b < mcount && rec[b].key == rec[a].key) ++b;
    const int k = rec[a].key;
    if (k < 0) {
      a = b;
      continue;
    }
    const int s = rnd_sense(ctx, k), rc = rnd_row_class(ctx, k);
    const std::vector<BbEntry> &row = rnd_row(ctx, k);
    for (int q = a; q < b; ++q) cm[rec[q].column] = 1;
    auto coef_of = [&](int c) {
      for (const BbEntry &e : row)
        if (e.index == c) return e.value;
      return 0.0;
    };
    int d;
    mem.clear();
    if (s == 0) {
      d = rc == 3 ? 1 : rc == 15 ? -1 : 0;
      for (int q = a; q < b; ++q) {
        const int c = rec[q].column;
        const double x = xw[c], f = std::fabs(x - std::trunc(x)), aa = coef_of(c);
        double score = std::min(f, 1.0 - f);
        if (d != 0 && d * aa != 0.0) {
          const double t = d * aa > 0.0 ? 0.0 : 1.0;
          double viol = 0.0;
          rnd_for_col(ctx, c, [&](int i, double ai) {
            const int si = rnd_sense(ctx, i);
            if (i == k || si == BB_SENSE_N) return;
            const double nn = r[i] + ai * (x - t);
            if (si * nn < 0.0) viol += std::fabs(nn);
          });
          score = viol;
        }
        mem.push_back({c, 0, static_cast<float>(score)});
      }
    } else {
      d = s;
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c < 0 || !cm[c]) continue;
        const double x = xw[c], f = std::fabs(x - std::trunc(x));
        mem.push_back({c, 0, static_cast<float>(d * e.value < 0.0 ? 1.0 - f : f)});
        double t = d * e.value > 0.0 ? rnd_floor(x) : rnd_ceil(x);
        t = std::min(std::max(t, rnd_lb(ctx, c)), rnd_ub(ctx, c));
        rnd_move_column(c, t, ctx, xw, r, v);
      }
    }
    if (mem.size() > 1) std::qsort(mem.data(), mem.size(), sizeof(RoundGroupEntry), rnd_cmp_score_key_desc);
    if (s == 0 && d == 0)
      for (const RoundGroupEntry &e : mem) {
        const double x = xw[e.column];
        rnd_move_column(e.column, x >= 0.0 ? std::floor(x + 0.5) : -std::floor(-x + 0.5), ctx, xw, r, v);
      }
    if (rc == 3 || rc == 15) {
      for (size_t q = 0; q < mem.size(); ++q) {
        const int c = mem[q].column;
        const double aa = coef_of(c);
        double t;
        if (q == 0) t = d * aa > 0.0 ? 1.0 : 0.0;
        else t = d * aa < 0.0 ? 1.0 : 0.0;
        rnd_move_column(c, std::min(std::max(t, rnd_lb(ctx, c)), rnd_ub(ctx, c)), ctx, xw, r, v);
      }
    } else {
      for (const RoundGroupEntry &e : mem) {
        if (satisfied(ctx, r[k], d)) break;
        const int c = e.column;
        const double aa = coef_of(c), rho = r[k], x = xw[c];
        double cand, rho2;
        if (rho * aa > 0.0 && x + 1.0 <= rnd_ub(ctx, c)) {
          cand = x + 1.0;
          rho2 = rho - aa;
        } else if (rho * aa <= 0.0 && x - 1.0 >= rnd_lb(ctx, c)) {
          cand = x - 1.0;
          rho2 = rho + aa;
        } else {
          continue;
        }
        if (std::fabs(rho2) <= ft || (d != 0 && d * rho2 >= -ft) || rho2 * rho >= 0.0)
          rnd_move_column(c, cand, ctx, xw, r, v);
      }
    }
    // 7.
    if (!satisfied(ctx, r[k], d)) {
      for (int q = a; q < b; ++q) cm[rec[q].column] = 0;
      return 0;
    }
    // 8.
    for (const RoundGroupEntry &e : mem) {
      std::vector<int> rows;
      rnd_for_col(ctx, e.column, [&](int i, double) {
        const int si = rnd_sense(ctx, i);
        if (i == k || si == BB_SENSE_N) return;
        if (si == 0 ? std::fabs(r[i]) > ft : si * r[i] < -ft) rows.push_back(i);
      });
      for (int i : rows) {
        const int si = rnd_sense(ctx, i);
        if (!(si == 0 ? std::fabs(r[i]) > ft : si * r[i] < -ft)) continue;
        if (rnd_fix_violated_row(ctx, i, nullptr, xw, r, v, eps) <= 0) {
          for (int q = a; q < b; ++q) cm[rec[q].column] = 0;
          return 0;
        }
      }
    }
    // 9.
    for (int q = a; q < b; ++q) {
      cm[rec[q].column] = 0;
      rec[q].column = -(rec[q].column + 1);
    }
    a = b;
  }
  // 7 of the method: clean-up of the hard list.
  for (int q = 0; q < mcount; ++q) {
    const int c = rec[q].column;
    if (c >= 0 && xw[c] - std::floor(xw[c]) > zt) cm[c] = 1;
  }
  int kept = 0;
  for (int q = 0; q < front; ++q) {
    const int c = hard[q];
    if (xw[c] - std::floor(xw[c]) > zt) hard[kept++] = c;
  }
  for (int q = front; q < H; ++q) {
    const int c = hard[q];
    if (cm[c]) {
      cm[c] = 0;
      hard[kept++] = c;
    }
  }
  *hardCount = kept;
  return 1;
}
