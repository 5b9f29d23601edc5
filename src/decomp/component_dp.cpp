// Dynamic programming over row activities for small pure-integer problems: the integer
// columns (ranges 0 to 7) are taken one at a time, each partial assignment is kept as
// the values of the rows open at that step, infeasible and dominated ones are dropped,
// and the best complete assignment is rebuilt from back-pointer records.  Continuous
// columns are allowed as slacks of equality rows and as columns without nonzeros.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "model/model.h"

namespace {

constexpr double kInf = 1e28;

struct Record {
  int parent;  // -1: the empty assignment
  int depth;   // position of the column in the integer list, from 1
  int value;
};

// A row as the method sees it: 'L'-type (activity at most rhs), 'G'-type (at least) or
// 'E' (two slots, one of each kind).
struct RowData {
  int type = 0;  // +1 L, -1 G, 0 E, 2 skipped ('N')
  int slot = -1, slot2 = -1;
  int lastPos = -1;  // last position in the integer list with an entry in the row
  double pos = 0.0, neg = 0.0;  // what the columns still to come can add (>= 0, <= 0)
};

}  // namespace

int dec_solve_component_dp(BnbContext *ctx, const double *lower, const double *upper,
                           const double *rhsIn, const double *cost, double *x, double *objective,
                           int k, int *status, double timeLimit) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  const double s = lp.objSign, zTol = std::max(ctx->zero_tol, 1e-12), tol = ctx->feas_tol;
  const int *colToInt = ctx->ipdata.colToInt;
  *status = 3;
  *objective = 0.0;
  auto isInt = [&](int j) { return colToInt && colToInt[j] >= 0; };
  try {
    std::vector<RowData> row(static_cast<size_t>(m));
    std::vector<double> rhs(rhsIn, rhsIn + m);
    for (int r = 0; r < m; ++r) {
      const int sn = lp.rowSense[r];
      row[r].type = sn == BB_SENSE_N ? 2 : sn == BB_SENSE_L ? 1 : sn == BB_SENSE_G ? -1 : 0;
    }
    auto rowIn = [&](int r) { return row[r].type != 2; };
    // Preparation.
    double constant = 0.0;
    std::vector<int> ints, slackOf(static_cast<size_t>(m), -1), intCount(static_cast<size_t>(m), 0);
    std::vector<double> value(static_cast<size_t>(n), 0.0);
    const int kk = k <= 1 ? 1 : 2;
    int wide = 0;
    for (int j = 0; j < n; ++j) {
      if (lower[j] == upper[j]) {
        value[j] = lower[j];
        constant += cost[j] * lower[j];
        continue;
      }
      int nnz = 0, r0 = -1;
      double a0 = 0.0;
      prop_for_column(&lp, j, [&](int r, double a) {
        if (!rowIn(r)) return;
        ++nnz;
        r0 = r;
        a0 = a;
      });
      if (!isInt(j)) {
        if (lower[j] > -kInf && upper[j] < kInf) return 0;
        if (nnz == 0) {
          // Valued at its cost-best bound; refused when that bound is infinite.
          const bool up = s * cost[j] < 0.0;
          const double v = std::fabs(cost[j]) <= zTol ? (lower[j] > -kInf ? lower[j] : upper[j])
                                                     : (up ? upper[j] : lower[j]);
          if (std::fabs(v) >= kInf) return 0;
          value[j] = v;
          constant += cost[j] * v;
          continue;
        }
        if (nnz > 1 || std::fabs(cost[j]) > zTol) return 0;
        if (lower[j] <= -kInf && upper[j] >= kInf) return 0;
        if (row[r0].type != 0 || slackOf[r0] >= 0) return 0;
        // a x + a0 y = rhs with y >= lower: a x <= rhs - a0 lower when a0 > 0; with
        // y <= upper the coefficient is turned round.
        double a = a0;
        if (upper[j] >= kInf) {
          rhs[r0] -= a * lower[j];
        } else {
          rhs[r0] -= a * upper[j];
          a = -a;
        }
        slackOf[r0] = j;
        row[r0].type = a > 0.0 ? 1 : -1;
        continue;
      }
      if (lower[j] != 0.0 || upper[j] - lower[j] > 7.0) return 0;
      ints.push_back(j);
      prop_for_column(&lp, j, [&](int r, double) {
        if (rowIn(r)) ++intCount[r];
      });
      if (nnz >= 5 * kk) ++wide;
    }
    if (wide >= 3 * kk + 1 || ints.empty()) return 0;
    {
      int crowded = 0;
      for (int r = 0; r < m; ++r)
        if (intCount[r] > 12 * kk) ++crowded;
      if (crowded > 4 * kk) return 0;
    }
    // Rows without integer columns must already hold.
    for (int r = 0; r < m; ++r) {
      if (!rowIn(r) || intCount[r] > 0) continue;
      const double t = tol * (1.0 + std::fabs(rhs[r]));
      const int ty = row[r].type;
      if ((ty == 1 && rhs[r] < -t) || (ty == -1 && rhs[r] > t) || (ty == 0 && std::fabs(rhs[r]) > t)) {
        *status = 7;
        return 0;
      }
    }
    // Order: columns of few entries by their sparsest row; set and width counts first.
    {
      struct Key {
        long long key;
        int group, col;
      };
      std::vector<Key> keys;
      std::vector<int> tail;
      for (int j : ints) {
        int nnz = 0, keyRow = -1, setCount = 0, width = 0;
        prop_for_column(&lp, j, [&](int r, double a) {
          if (!rowIn(r)) return;
          ++nnz;
          if (keyRow < 0 || intCount[r] < intCount[keyRow] || (intCount[r] == intCount[keyRow] && r < keyRow))
            keyRow = r;
          const int cls = lp.rowClass[r];
          if (cls == 3 || cls == 15 || (cls == 6 && std::fabs(a) == 1.0)) ++setCount;
          if (cls == 6 && std::fabs(a) > 1.0) width += static_cast<int>(lp.rowMatrix[r].size()) - 1;
        });
        if (nnz >= 6) {
          tail.push_back(j);
          continue;
        }
        long long key = keyRow < 0 ? 0 : static_cast<long long>(intCount[keyRow]) * m + keyRow + 1;
        const bool grp = setCount != 0 || width != 0;
        if (grp) key -= setCount + width;
        keys.push_back(Key{key, grp ? 0 : 1, j});
      }
      std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return a.group != b.group ? a.group < b.group : a.key < b.key;
      });
      ints.clear();
      for (const Key &q : keys) ints.push_back(q.col);
      ints.insert(ints.end(), tail.begin(), tail.end());
    }
    const int nI = static_cast<int>(ints.size());
    for (int t = 0; t < nI; ++t) {
      const int j = ints[t];
      prop_for_column(&lp, j, [&](int r, double a) {
        if (!rowIn(r)) return;
        row[r].lastPos = t;
        const double d = a * upper[j];
        if (d > 0.0) row[r].pos += d;
        else row[r].neg += d;
      });
    }
    // The search.
    const int S = 16 * std::min(std::max(k / 2, 1), 10);
    const size_t maxStates = 15000 * static_cast<size_t>(std::max(k, 1));
    const size_t maxRecords = 25000 * static_cast<size_t>(std::max(k, 1));
    std::vector<int> freeSlots;
    for (int q = S - 1; q >= 0; --q) freeSlots.push_back(q);  // smallest on top
    std::vector<int> slotRow(static_cast<size_t>(S), -1);
    std::vector<double> slotSign(static_cast<size_t>(S), 0.0), lim(static_cast<size_t>(S), -1e30),
        clip(static_cast<size_t>(S), 1e30), step(static_cast<size_t>(S), 0.0);
    std::vector<double> vals(static_cast<size_t>(S), 0.0), objs(1, 0.0);
    std::vector<int> recs(1, -1);
    std::vector<Record> pool;
    std::vector<int> open;
    const double T = ctx->has_time_limit ? timeLimit : -1.0;
    auto takeSlot = [&](int r, double sign) {
      if (freeSlots.empty()) return -1;
      const int q = freeSlots.back();
      freeSlots.pop_back();
      slotRow[q] = r;
      slotSign[q] = sign;
      step[q] = 0.0;
      open.push_back(q);
      return q;
    };
    for (int t = 0; t < nI; ++t) {
      const int j = ints[t];
      const int u = static_cast<int>(upper[j]);
      // Open the column's rows and set the steps.
      for (int q : open) step[q] = 0.0;
      bool noSlot = false;
      prop_for_column(&lp, j, [&](int r, double a) {
        if (!rowIn(r) || noSlot) return;
        RowData &R = row[r];
        if (R.slot < 0) {
          if (R.type == 0) {
            R.slot = takeSlot(r, 1.0);
            R.slot2 = R.slot >= 0 ? takeSlot(r, -1.0) : -1;
            if (R.slot2 < 0) noSlot = true;
          } else {
            R.slot = takeSlot(r, R.type == 1 ? -1.0 : 1.0);
            if (R.slot < 0) noSlot = true;
          }
          if (noSlot) return;
        }
        step[R.slot] += slotSign[R.slot] * a;
        if (R.slot2 >= 0) step[R.slot2] += slotSign[R.slot2] * a;
        const double d = a * upper[j];  // this column no longer comes later
        if (d > 0.0) R.pos -= d;
        else R.neg -= d;
      });
      if (noSlot) {
        *status = 1;
        return 0;
      }
      for (int q : open) {
        const RowData &R = row[slotRow[q]];
        const double r = rhs[slotRow[q]], sg = slotSign[q];
        // Values are sg * activity; larger is better.  What later columns can add.
        const double up = sg > 0 ? std::max(R.pos, 0.0) : std::max(-R.neg, 0.0);
        const double down = sg > 0 ? std::min(R.neg, 0.0) : std::min(-R.pos, 0.0);
        const double t0 = tol * (1.0 + std::fabs(r));
        lim[q] = sg * r - t0 - up;
        clip[q] = sg * r + t0 - down;
      }
      {
        const int rc = dec_poll(ctx->work_model, ctx->start_stamp, T);
        if (rc) return rc;
      }
      const double oc = -s * cost[j];
      // Expand, last state first.
      const size_t count = objs.size();
      for (size_t pi = count; pi-- > 0;) {
        for (int v = 1; v <= u; ++v) {
          bool ok = true;
          for (int q : open) {
            const double nv = vals[pi * S + q] + step[q] * v;
            if (nv < lim[q]) {
              ok = false;
              break;
            }
          }
          if (!ok) continue;
          if (objs.size() >= maxStates) {
            *status = 2;
            return 0;
          }
          if (pool.size() >= maxRecords) {
            *status = 3;
            return 0;
          }
          pool.push_back(Record{recs[pi], t + 1, v});
          const size_t ni = objs.size();
          vals.resize((ni + 1) * S);
          for (int q = 0; q < S; ++q) vals[ni * S + q] = vals[pi * S + q];
          for (int q : open) vals[ni * S + q] = std::min(vals[pi * S + q] + step[q] * v, clip[q]);
          objs.push_back(objs[pi] + oc * v);
          recs.push_back(static_cast<int>(pool.size()) - 1);
        }
        // The state itself stands for the value 0.
        bool ok = true;
        for (int q : open) {
          if (vals[pi * S + q] < lim[q]) {
            ok = false;
            break;
          }
          vals[pi * S + q] = std::min(vals[pi * S + q], clip[q]);
        }
        if (!ok) {
          const size_t last = objs.size() - 1;
          if (pi != last) {
            for (int q = 0; q < S; ++q) vals[pi * S + q] = vals[last * S + q];
            objs[pi] = objs[last];
            recs[pi] = recs[last];
          }
          objs.pop_back();
          recs.pop_back();
          vals.resize(objs.size() * S);
        }
      }
      // Dominated states go while there are few.
      if (objs.size() > 1 && objs.size() <= 1000) {
        const size_t N = objs.size();
        std::vector<char> drop(N, 0);
        auto dominates = [&](size_t a, size_t b) {
          if (objs[a] < objs[b]) return false;
          for (int q : open)
            if (vals[a * S + q] < vals[b * S + q]) return false;
          return true;
        };
        for (size_t b = 0; b < N; ++b) {
          if (drop[b]) continue;
          for (size_t a = 0; a < N; ++a) {
            if (a == b || drop[a]) continue;
            if (dominates(a, b) && (a < b || !dominates(b, a))) {
              drop[b] = 1;
              break;
            }
          }
        }
        size_t w = 0;
        for (size_t a = 0; a < N; ++a) {
          if (drop[a]) continue;
          if (w != a) {
            for (int q = 0; q < S; ++q) vals[w * S + q] = vals[a * S + q];
            objs[w] = objs[a];
            recs[w] = recs[a];
          }
          ++w;
        }
        objs.resize(w);
        recs.resize(w);
        vals.resize(w * S);
      }
      // Close the rows that no later column touches.
      for (size_t oi = 0; oi < open.size();) {
        const int q = open[oi];
        RowData &R = row[slotRow[q]];
        if (R.lastPos == t) {
          for (size_t a = 0; a < objs.size(); ++a) vals[a * S + q] = 0.0;
          if (R.slot == q) R.slot = -1;
          if (R.slot2 == q) R.slot2 = -1;
          slotRow[q] = -1;
          freeSlots.push_back(q);
          std::sort(freeSlots.begin(), freeSlots.end(), std::greater<int>());
          open[oi] = open.back();
          open.pop_back();
          lim[q] = -1e30;
          clip[q] = 1e30;
        } else {
          ++oi;
        }
      }
      if (objs.empty()) break;
    }
    if (objs.empty()) {
      *status = 7;
      return 0;
    }
    // The best assignment and the point.
    size_t best = 0;
    for (size_t a = 1; a < objs.size(); ++a)
      if (objs[a] > objs[best]) best = a;
    for (int j = 0; j < n; ++j) x[j] = value[j];
    double obj = constant;
    for (int rec = recs[best]; rec >= 0; rec = pool[rec].parent) {
      const int j = ints[pool[rec].depth - 1];
      x[j] = pool[rec].value;
      obj += cost[j] * x[j];
    }
    for (int r = 0; r < m; ++r) {
      const int j = slackOf[r];
      if (j < 0) continue;
      double act = 0.0, a0 = 0.0;
      for (const BbEntry &e : lp.rowMatrix[r]) {
        if (e.index == j) a0 = e.value;
        else if (e.index >= 0 && e.index < n && lower[e.index] != upper[e.index]) act += e.value * x[e.index];
      }
      if (a0 == 0.0) return 0;
      x[j] = (rhsIn[r] - act) / a0;
      const double t0 = 10.0 * tol * (1.0 + std::fabs(x[j]));
      if (x[j] < lower[j] - t0 || x[j] > upper[j] + t0) return 0;
      x[j] = std::min(std::max(x[j], lower[j]), upper[j]);
    }
    *objective = obj;
    *status = 0;
    return 0;
  } catch (const std::bad_alloc &) {
    *status = 3;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
