// Column rules on the variable-upper-bound list and on binaries whose rows all agree:
// switching binaries at 0 or 1 whose switched column sits at 0, binaries at a side
// that every row of theirs approves of, and switches whose column stays far below its
// switched bound.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/dive_rules_work.h"
#include "mip/heur/tree_fixing.h"

using heu_dive::Rec;
using heu_dive::cmp_desc;

namespace {

bool free_binary(const BbIpData &ip, int j) {
  const int k = ip.colToInt[j];
  return k >= 0 && ip.intLower[k] == 0 && ip.intUpper[k] == 1;
}

// The switched column of record v is at lower bound 0 (the node bound of a continuous
// column, the integer bound of an integer one).
bool partner_at_zero(const BnbContext *ctx, const VubRecord &v) {
  const int k = ctx->ipdata.colToInt[v.column];
  return k >= 0 ? ctx->ipdata.intLower[k] == 0 : ctx->col_lb[v.column] == 0.0;
}

// Fixes binary j at x_j (0 or 1); false when x_j is neither.
bool fix_at_value(BnbContext *ctx, int j, double xj) {
  const int k = ctx->ipdata.colToInt[j];
  if (xj == 0.0) heu_set_int_upper(ctx, k, 0);
  else if (xj == 1.0) heu_set_int_lower(ctx, k, 1);
  else return false;
  return true;
}

// The bound u of o <= u b from the record's upper row (0 when it has none).
double switched_bound(const BnbContext *ctx, const VubRecord &v) {
  const BbLpData &lp = ctx->lpdata;
  if (v.upperRow < 0 || v.upperRow >= lp.nRows || lp.rowMatrix.empty()) return 0.0;
  double ab = 0.0, ao = 0.0;
  for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(v.upperRow)]) {
    if (e.index == v.binary) ab = e.value;
    if (e.index == v.column) ao = e.value;
  }
  return ao != 0.0 ? -ab / ao : 0.0;
}

}  // namespace

int heu_rule_vub_settled(BnbContext *ctx, const double *x, const double *d, void *records, int limit) {
  const VubList &list = ctx->vub_rows;
  const BbIpData &ip = ctx->ipdata;
  Rec *rec = static_cast<Rec *>(records);
  int count = 0;
  for (int i = 0; i < list.count && count < ctx->lpdata.nCols; ++i) {
    const VubRecord &v = list.records[i];
    if (!free_binary(ip, v.binary) || !partner_at_zero(ctx, v)) continue;
    const int j = v.binary;
    rec[count++] = Rec{x[j] == 1.0 ? -1 - j : j, static_cast<float>(std::fabs(d[j]))};
  }
  if (count > 1) std::qsort(rec, static_cast<size_t>(count), sizeof(Rec), cmp_desc);
  int made = 0;
  for (int i = 0; i < count && made < limit; ++i) {
    const int code = rec[i].index;
    if (code >= 0 && !(rec[i].score > 1e-6f)) continue;
    const int j = code >= 0 ? code : -1 - code;
    if (free_binary(ip, j) && fix_at_value(ctx, j, x[j])) ++made;
  }
  return made;
}

int heu_rule_binary_side(BnbContext *ctx, const double *x, const double *v, void *records, int limit) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows;
  if (!(ip.nIntCols < std::min<long long>(m, 5LL * n)) || lp.colMatrix.empty()) return 0;
  Rec *rec = static_cast<Rec *>(records);
  int count = 0;
  for (int j = 0; j < n; ++j) {
    if (!free_binary(ip, j) || (x[j] != 0.0 && x[j] != 1.0)) continue;
    const bool one = x[j] == 1.0;
    int a = 0, b = 0;
    for (const BbEntry &ce : lp.colMatrix[static_cast<size_t>(j)]) {
      const int r = ce.index;
      if (r < 0 || r >= m) continue;
      const int cls = lp.rowClass[static_cast<size_t>(r)];
      const int s = lp.rowSense[static_cast<size_t>(r)];
      if (cls == 7 || cls == 19 || cls == 27) {
        const double e = s * ce.value;
        if (one ? e >= 0 : e <= 0) ++a;
        else ++b;
      } else if (cls == 12 && s != 0) {
        const double e = (ctx->row_rhs ? ctx->row_rhs[r] : 0.0) * s, f = ce.value * s;
        if (e == 0 && f < 0) {
          if (one) ++b;
          else ++a;
        } else if (e - f == 0 && f > 0) {
          if (one) ++a;
          else ++b;
        }
      }
    }
    if ((a > 0) != (b > 0)) rec[count++] = Rec{j, static_cast<float>(std::fabs(v[j]))};
  }
  if (count > 1) std::qsort(rec, static_cast<size_t>(count), sizeof(Rec), cmp_desc);
  int made = 0;
  for (int i = 0; i < count && made < limit; ++i) {
    if (!(rec[i].score > 1e-6f)) break;
    const int j = rec[i].index;
    if (free_binary(ip, j) && fix_at_value(ctx, j, x[j])) ++made;
  }
  return made;
}

int heu_rule_vub_close(BnbContext *ctx, const double *x, void *records, int limit) {
  const VubList &list = ctx->vub_rows;
  const BbIpData &ip = ctx->ipdata;
  Rec *rec = static_cast<Rec *>(records);
  int count = 0;
  for (int i = 0; i < list.count && count < ctx->lpdata.nCols; ++i) {
    const VubRecord &v = list.records[i];
    if (!free_binary(ip, v.binary) || !partner_at_zero(ctx, v)) continue;
    const double u = switched_bound(ctx, v);
    if (!(u > 0.0) || !(x[v.column] < 0.1 * u)) continue;
    rec[count++] = Rec{v.binary, static_cast<float>(std::fabs((u - x[v.column]) / u))};
  }
  if (count > 1) std::qsort(rec, static_cast<size_t>(count), sizeof(Rec), cmp_desc);
  int made = 0;
  for (int i = 0; i < count && made < limit; ++i) {
    const int j = rec[i].index, k = ip.colToInt[j];
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    heu_set_int_upper(ctx, k, ip.intLower[k]);
    ++made;
  }
  return made;
}
