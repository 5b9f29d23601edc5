// Variable-bound rows at the root: where a two-column row x - a z <= r with a binary z
// (or a switch row of class 27) already holds a column's upper bound for every value of
// the binary, the explicit bound is moved out of the way in the working model (the row
// keeps it, in the relaxation too); in detect mode such rows are recorded and the rows
// through their binaries that were made tight get their inequality back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

const short kClassVubBinary = 14;
const unsigned kImpliedInteger = 8;
const unsigned kRowTight = 0x20;

}  // namespace

// Walks the rows once and returns 1 when at least one edit was accepted; 0 covers both nothing to
// do and a refused edit. Mode 0 gathers binaries during the walk and changes row types after it.
// Other modes raise upper bounds on the way, and switch rows are looked at in mode 1 alone.
int mip_relax_vub_bounds(BnbContext *ctx, int mode) {
  if (ctx->is_nonlinear) return 0;
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  if (!w || !w->padU || !w->padC || !ctx->col_lb || !ip.colToInt) return 0;
  const int m = std::min(lp.nRows, static_cast<int>(lp.rowMatrix.size()));
  const int n = lp.nCols;
  const double zt = ctx->zero_tol;
  const double *L = ctx->col_lb, *U = ctx->col_ub;
  auto isInt = [&](int j) { return ip.colToInt[j] >= 0; };
  auto binaryAtRoot = [&](int j) { return isInt(j) && L[j] == 0.0 && U[j] == 1.0; };
  auto cls = [&](int j) { return j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : -1; };
  std::vector<char> marked(static_cast<size_t>(n), 0);
  std::vector<int> recorded;
  int result = 0;
  auto raise = [&](int j, double v) {
    if (node_modify_upper_bounds(ctx, 1, &j, &v) == 0) result = 1;
  };
  for (int i = 0; i < m; ++i) {
    const int sense = lp.rowSense[i];
    const double s = sense >= 0 ? 1.0 : -1.0;
    const double r = ctx->row_rhs[i];
    const std::vector<BbEntry> &row = lp.rowMatrix[i];
    if (row.size() == 2 && sense != BB_SENSE_N) {
      const int p = row[0].index, q = row[1].index;
      if (L[p] == U[p] || L[q] == U[q]) continue;
      const int kq = ip.colToInt[q];
      // With two integer columns, q is taken if its integer bounds are 0 and 1, otherwise p; the
      // root-bound test below rejects a pick that is not binary.
      const bool zIsQ = kq >= 0 && (!isInt(p) || (ip.intLower[kq] == 0 && ip.intUpper[kq] == 1));
      const int z = zIsQ ? q : p, y = zIsQ ? p : q;
      const double az = zIsQ ? row[1].value : row[0].value, ay = zIsQ ? row[0].value : row[1].value;
      if (!binaryAtRoot(z)) continue;
      if (!(std::fabs(az) < 1e8 && std::fabs(az) > 1e-5 && std::fabs(ay) < 1e8 && std::fabs(ay) > 1e-5))
        continue;
      const double cz = w->padC[z], u = U[y];
      const bool costOk = lp.objSign * cz > -zt;
      // The row limits y to r / ay at z = 0 and to (r - az) / ay at z = 1, and neither may exceed
      // u. For y - 10 z <= 0 the limits are 0 and 10, so u = 10 is covered and u = 8 is not. The
      // uses below require s * ay > 0, which makes these upper limits for 'G' rows too.
      const bool covers = u >= r / ay - zt && u >= (r - az) / ay - zt;
      if (mode == 0) {
        if (cls(z) == kClassVubBinary && costOk && s * ay > 0.0 && u < BB_ACT_INF && covers && !marked[z]) {
          marked[z] = 1;
          recorded.push_back(z);
        }
      } else if (s * ay > 0.0) {
        if (u < BB_ACT_INF && cls(z) == kClassVubBinary && costOk && covers && isInt(y)) {
          if (w->padU[y] < u + 1e-5) raise(y, u + 1.0);
        } else if (u > 0.0 && u < 1e30 && covers && !isInt(y) &&
                   !(y < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[y] & kImpliedInteger))) {
          // The first test keeps a bound that an earlier row raised from being raised again. u =
          // 50 becomes 51, u = 500 becomes 505.
          if (w->padU[y] < u + 1e-5) raise(y, u + std::max(1.0, u / 100.0));
        }
      }
      continue;
    }
    if (mode != 1 || lp.rowClass[i] != 27) continue;
    int z = -1;
    double a = 0.0;
    for (const BbEntry &e : row)
      if (e.value != 0.0 && binaryAtRoot(e.index)) {
        z = e.index;
        a = e.value;
        break;
      }
    if (z < 0) continue;
    const double t = s * a;
    // In an 'L' row the accepted forms switch the room of the other terms between 0 and |a|: -10 z
    // with r = 0 leaves 10 z, and +10 z with r = 10 leaves 10 (1 - z).
    if (!((t <= 0.0 && std::fabs(r) < zt) || (t > 0.0 && std::fabs(r - t) < zt))) continue;
    for (const BbEntry &e : row) {
      const int k = e.index;
      if (k == z || e.value == 0.0 || isInt(k) || L[k] != 0.0) continue;
      const double uk = U[k];
      if (!(uk > zt) || std::fabs(a) / std::fabs(e.value) > uk + zt || w->padU[k] > uk + 1e-5) continue;
      raise(k, uk >= 10000.0 ? 1e30 : uk + std::max(1.0, uk / 100.0));
    }
  }
  if (mode == 0) {
    std::vector<int> rows;
    std::vector<double> coefs;
    for (int z : recorded) {
      prop_col_terms(&lp, z, &rows, &coefs);
      for (int i : rows) {
        if (i >= lp.nRows || !(lp.rowFlags[i] & kRowTight)) continue;
        const int sense = lp.rowSense[i];
        if (sense != BB_SENSE_L && sense != BB_SENSE_G) continue;
        // mip_restore_working_model tests the same bit, so it passes over a row whose flag is
        // cleared here. rowSense still holds the inequality while the working model has the row as
        // an equality.
        lp.rowFlags[i] &= ~kRowTight;
        const char ty = sense == BB_SENSE_G ? 'G' : 'L';
        if (KXmodifyConstraintType(w, 1, &i, &ty) == 0) result = 1;
      }
    }
  }
  return result;
}
