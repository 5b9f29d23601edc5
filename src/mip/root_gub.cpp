// Root detectors over the GUB rows (set packing rows, at most one binary at 1): rows
// whose linked columns or binaries lie in one GUB, with the variable-bound records
// such a row gives, rows made redundant once one GUB contributes only its largest
// coefficient, and the sign test of the binaries against their GUB rows.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/root_util.h"
#include "runtime/mem.h"

using namespace rootutil;

namespace {

constexpr unsigned kRowSharedGub = 0x8000u;
constexpr unsigned kRowOneGub = 0x10000u;

bool gub_class(int c) { return c == ROWCLASS_SETPACK || c == ROWCLASS_SETPACK_COMP; }

// The GUB (1-based row index of the GUB row) that a literal lies in, or 0: a direct
// literal lies in its binary's GUB when the membership is positive, a complemented one
// when it is negative.
int gub_of_literal(const BnbContext *ctx, int code) {
  const int n = ctx->lpdata.nCols;
  bool comp = false;
  const int y = lit_binary(n, code, &comp);
  if (y < 0) return 0;
  const int g = ctx->col_set_row[y];
  if (!comp && g > 0) return g;
  if (comp && g < 0) return -g;
  return 0;
}

struct Record {
  int binary, column;
  double bound;
};

// Appends the records to the context's list: they become the list when it is empty,
// else only records whose binary and column have none yet are added.
void store_records(BnbContext *ctx, const std::vector<Record> &recs) {
  VubList &L = ctx->vub_rows;
  const int n = ctx->lpdata.nCols;
  const mem_count_t mapLen = static_cast<mem_count_t>(n) + ctx->lpdata.extraCols + 1;
  if (L.count == 0) {
    if (L.recordOf) {
      for (mem_count_t j = 0; j < mapLen; ++j) L.recordOf[j] = 0;
    } else if (mem_calloc_ints(&L.recordOf, mapLen, MEM_HERE) != 0) {
      return;
    }
  }
  if (!L.recordOf) return;
  for (const Record &r : recs) {
    if (L.recordOf[r.binary] != 0 || L.recordOf[r.column] != 0) continue;
    if (L.count >= L.capacity) {
      const int cap = L.capacity + std::min(1000, std::max(static_cast<int>(recs.size()), 1));
      char *p = reinterpret_cast<char *>(L.records);
      if (!L.capacity) p = nullptr;
      if (mem_realloc_chars(&p, static_cast<mem_count_t>(cap) * sizeof(VubRecord), MEM_HERE) != 0)
        return;
      L.records = reinterpret_cast<VubRecord *>(p);
      L.capacity = cap;
    }
    double v = r.bound;
    if (is_integer(ctx, r.column)) v = std::floor(v + 0.99);
    L.records[L.count] = VubRecord{r.binary, r.column, -1, -1, v};
    ++L.count;
    L.recordOf[r.binary] = L.count;
    L.recordOf[r.column] = L.count;
  }
}

}  // namespace

int bnb_find_gub_rows(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BnbRootData &R = ctx->root;
  const int n = lp.nCols, m = lp.nRows;
  if (!ctx->col_set_row || R.nGub == 0 || lp.rowMatrix.empty()) return 0;
  const int *link = ctx->bin_link;
  const double *W = R.linkBound;
  auto unbounded = [&](int j) { return link && link[j] != 0 && (!W || W[j] == 0.0); };
  int flagged = 0;
  std::vector<Record> recs;
  std::vector<unsigned char> used(static_cast<size_t>(n), 0);
  // 1. Mixed and continuous rows over linked columns.
  for (int i = 0; i < m && link; ++i) {
    const int cls = lp.rowClass[i];
    if (cls != 16 && cls != 24 && cls != 9 && cls != 33 && cls != 8 && cls != 25 && cls != 28)
      continue;
    const int sense = lp.rowSense[i];
    const std::vector<BbEntry> &row = lp.rowMatrix[i];
    std::vector<std::pair<int, double>> side[2];  // 0 positive, 1 non-positive
    int nLinked[2] = {0, 0};
    double b = ctx->row_rhs[i];
    bool allLbFinite = true;
    for (const BbEntry &e : row) {
      const int j = e.index;
      if (ctx->col_lb[j] >= -1e28) b -= e.value * ctx->col_lb[j];
      if (is_fixed(ctx, j)) continue;
      if (ctx->col_lb[j] < -1e28) allLbFinite = false;
      const int k = e.value > 0.0 ? 0 : 1;
      side[k].emplace_back(j, e.value);
      if (unbounded(j)) ++nLinked[k];
    }
    // Two or more linked columns of one side sharing a GUB.
    for (int k = 0; k < 2; ++k) {
      const bool tested = k == 0 ? (sense == BB_SENSE_E || sense == BB_SENSE_G)
                                 : (sense == BB_SENSE_E || sense == BB_SENSE_L);
      if (!tested || nLinked[k] < 2) continue;
      std::map<int, int> per;
      bool stop = false;
      for (const auto &ja : side[k]) {
        if (!unbounded(ja.first)) {
          if (ctx->col_ub[ja.first] > 1e8) stop = true;
          continue;
        }
        const int g = gub_of_literal(ctx, std::abs(link[ja.first]));
        if (g) ++per[g];
      }
      for (const auto &ja : side[1 - k])
        if (ctx->col_lb[ja.first] < -1e8) stop = true;
      if (stop) continue;
      int most = 0;
      for (const auto &gc : per) most = std::max(most, gc.second);
      if (most >= 2) {
        lp.rowFlags[i] |= kRowSharedGub;
        R.maxSharedGub = std::max(R.maxSharedGub, most);
      }
    }
    // A side whose columns all stand for literals of one GUB.
    bool oneGub = false;
    for (int k = 0; k < 2; ++k) {
      if (side[k].size() < 2) continue;
      int gub = 0;
      bool ok = true;
      std::set<int> binaries;
      for (const auto &ja : side[k]) {
        const int j = ja.first;
        int code;
        if (unbounded(j)) code = std::abs(link[j]);
        else if (is_binary(ctx, j)) code = lit_direct(j);
        else {
          ok = false;
          break;
        }
        const int g = gub_of_literal(ctx, code);
        if (g == 0 || (gub && g != gub)) {
          ok = false;
          break;
        }
        gub = g;
        bool comp = false;
        binaries.insert(lit_binary(n, code, &comp));
      }
      if (!ok || binaries.size() < 2) continue;
      oneGub = true;
      // x >= b'/a_x when its binary is 1: the other columns of the side are then 0.
      // Every column of the side must start at 0 for that.
      const bool rhsOk = k == 0 ? (b > 1e-4 && (sense == BB_SENSE_G || sense == BB_SENSE_E))
                                : (-b > 1e-4 && (sense == BB_SENSE_L || sense == BB_SENSE_E));
      bool zeroStart = allLbFinite;
      for (const auto &ja : side[k])
        if (ctx->col_lb[ja.first] != 0.0) zeroStart = false;
      if (binaries.size() != side[k].size() || !rhsOk || !zeroStart) continue;
      for (const auto &ja : side[k]) {
        const int x = ja.first;
        if (!unbounded(x)) continue;
        bool comp = false;
        const int y = lit_binary(n, std::abs(link[x]), &comp);
        if (y < 0 || comp || used[x] || used[y]) continue;
        recs.push_back(Record{y, x, b / ja.second});
        used[x] = used[y] = 1;
      }
    }
    if (oneGub) {
      lp.rowFlags[i] |= kRowOneGub;
      ++flagged;
    }
  }
  // 2. Binary rows whose columns on one side all lie in one GUB.
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    if (cls != 1 && cls != 2 && cls != 4 && cls != 22) continue;
    const double s = row_sign(ctx, i);
    auto side_in_one = [&](bool positive, int want) {
      int count = 0, g = 0;
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int j = e.index;
        if (is_fixed(ctx, j) || ((s * e.value > 0.0) != positive)) continue;
        const int v = ctx->col_set_row[j];
        if (v == 0 || (want > 0) != (v > 0) || (g && v != g)) return false;
        g = v;
        ++count;
      }
      return count >= 2;
    };
    bool hit = side_in_one(true, 1) || side_in_one(false, 1);
    if (!hit && lp.rowSense[i] == BB_SENSE_E) hit = side_in_one(true, -1) || side_in_one(false, -1);
    if (hit && !(lp.rowFlags[i] & kRowOneGub)) {
      lp.rowFlags[i] |= kRowOneGub;
      ++flagged;
    }
  }
  // 3. The records.
  if (!recs.empty()) store_records(ctx, recs);
  return flagged;
}

int bnb_mark_gub_dominated_rows(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int m = lp.nRows;
  if (lp.rowMatrix.empty()) return 0;
  const int *gub = ctx->col_set_row;
  // 1. Mixed rows of one one-sided continuous column and binaries that their largest
  // activity cannot violate once each GUB gives only its largest coefficient.
  int eqGub = 0;
  for (int i = 0; i < m; ++i) {
    unsigned &f = lp.rowFlags[i];
    if (f & ROWF_BOUND_REDUNDANT) continue;
    const int cls = lp.rowClass[i];
    if (lp.rowSense[i] == BB_SENSE_E && gub_class(cls)) ++eqGub;
    if (cls != ROWCLASS_MIXED || !is_inequality(ctx, i) || !gub) continue;
    const double s = row_sign(ctx, i);
    int x = -1;
    double ax = 0.0;
    bool ok = true;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (is_binary(ctx, j)) continue;
      const int cc = lp.colClass[j];
      if (x >= 0 || is_integer(ctx, j) || (cc != COLCLASS_LOCK_UP && cc != COLCLASS_LOCK_DOWN)) {
        ok = false;
        break;
      }
      x = j;
      ax = e.value;
    }
    if (!ok || x < 0) continue;
    double sum = 0.0;
    std::map<int, double> best;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (j == x || !(s * e.value > 0.0)) continue;
      if (gub[j] > 0) {
        double &v = best[gub[j]];
        v = std::max(v, s * e.value);
      } else {
        sum += s * e.value;
      }
    }
    for (const auto &gv : best) sum += gv.second;
    const double xb = lp.colClass[x] == COLCLASS_LOCK_DOWN ? ctx->col_ub[x] : ctx->col_lb[x];
    if (std::fabs(xb) >= 1e30) continue;
    if (sum <= s * ctx->row_rhs[i] - s * ax * xb) f |= ROWF_BOUND_REDUNDANT;
  }
  // 2.
  if (eqGub == 0) return 0;
  if (ip.nIntCols == 0) return 1;
  // 3. GUB sign test of the binaries.
  for (int t = 0; t < ip.nIntCols; ++t) {
    const int j = ip.intCols[t];
    const int cc = lp.colClass[j];
    if (is_fixed(ctx, j) || cc == 4 || cc == 3 || cc == 22 || cc == 21 || cc == 18 || cc == 17)
      continue;
    if ((lp.colFlags[j] & BB_COL_NONLINEAR) || !is_binary(ctx, j)) return 0;
    bool gPos = false, gNeg = false, iPos = false, iNeg = false, zero = false;
    prop_for_column(&lp, j, [&](int i, double a) {
      if (zero || (lp.rowFlags[i] & ROWF_BOUND_REDUNDANT) || lp.rowSense[i] == BB_SENSE_N) return;
      const int cls = lp.rowClass[i];
      if (lp.rowSense[i] == BB_SENSE_E) {
        if (!gub_class(cls)) {
          zero = true;
          return;
        }
        const double sp = cls == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
        (sp * a > 0.0 ? gPos : gNeg) = true;
      } else {
        (row_sign(ctx, i) * a > 0.0 ? iPos : iNeg) = true;
      }
      if ((iPos && iNeg) || (gPos && gNeg)) zero = true;
    });
    if (zero) return 0;
    if ((gPos && iNeg) || (!gPos && !gNeg) || (gNeg && iPos)) return 1;
  }
  return 1;
}
