// Dominated columns at a node: an integer column with a single row that is not
// redundant at the node can move freely as far as every other row is concerned, so
// that row and the objective decide its value.  A row that does not resist the
// objective's pull fixes it at the cheaper bound; in set-packing, set-cover and
// variable-upper-bound rows it is compared with the other single-row members, and the
// member that a cheaper one can always replace is fixed.  Every fixing goes through the
// node bound recording, so below the root it holds for the node's subtree only.
//
// Binaries in these rows are read through their orientation o (+1 for packing and
// cover rows, -1 for their complemented forms and for 'G' variable-bound rows): the
// oriented literal is the column at 1 when o*a > 0 and at 0 otherwise, and its oriented
// cost is the internal cost of raising that literal.
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/ctx_cols.h"
#include "model/model.h"

namespace {

struct Dom {
  BnbContext *ctx;
  int nodeIndex;
  int *newNodes, *changes, *result;
  int strict;
  int *lowerChild, *upperChild;
  double *lb, *ub;
  const int *rowRedundant;
  const int *active;
  int error = 0;

  BbLpData &lp() const { return ctx->lpdata; }
  BbIpData &ip() const { return ctx->ipdata; }
  bool redundant(int r) const { return rowRedundant[r] > 0; }
  bool held_tight(int r) const { return prop_row_held_tight(ctx, r); }
  double cost(int j) const { return prop_min_cost(ctx, j); }
  bool in_block(int j) const { return prop_in_current_block(ctx, j); }
  bool open_int(int j) const {
    const int k = ip().colToInt[j];
    return k >= 0 && ip().intLower[k] < ip().intUpper[k];
  }
  bool open_binary(int j) const {
    const int k = ip().colToInt[j];
    return k >= 0 && ip().intLower[k] == 0 && ip().intUpper[k] == 1;
  }

  // Lowers (upper) or raises (!upper) an integer bound of column j to v.  False once a
  // working-model change was refused.
  bool set_bound(int j, bool upper, int v) {
    BbIpData &I = ip();
    const int k = I.colToInt[j];
    const int lo = I.intLower[k], up = I.intUpper[k];
    const int lf = lo >= -2147483645, uf = up < 2147483645;
    const double lower = lf ? lo : -1e30, upperD = uf ? up : 1e30;
    const int rc = upper ? prop_record_node_bound(ctx, k, j, 0, lf, lower, lower, lo, lo, 1, uf, upperD, v,
                                                  up, v, nodeIndex, newNodes, changes, result, strict,
                                                  lowerChild, upperChild, lb, ub)
                         : prop_record_node_bound(ctx, k, j, 1, lf, lower, v, lo, v, 0, uf, upperD, upperD,
                                                  up, up, nodeIndex, newNodes, changes, result, strict,
                                                  lowerChild, upperChild, lb, ub);
    if (rc) error = rc;
    return rc == 0;
  }
  // Fixes j at its lower (atLower) or upper bound when that bound is finite.
  bool fix_at(int j, bool atLower) {
    const int k = ip().colToInt[j];
    const int lo = ip().intLower[k], up = ip().intUpper[k];
    if (atLower) return lo >= -2147483645 ? set_bound(j, true, lo) : true;
    return up < 2147483645 ? set_bound(j, false, up) : true;
  }
  // The oriented literal of binary j (oriented coefficient oa) goes to 0.
  bool fix_oriented_zero(int j, double oa) { return fix_at(j, oa > 0); }
};

// Orientation of a set, cover or variable-upper-bound row; 0 for other classes.
int orientation(const BbLpData &d, int r) {
  switch (d.rowClass[r]) {
    case ROWCLASS_SETPACK: case ROWCLASS_SETCOVER: return 1;
    case ROWCLASS_SETPACK_COMP: case ROWCLASS_SETCOVER_COMP: return -1;
    case ROWCLASS_BIN_VUB: return d.rowSense[r] == BB_SENSE_G ? -1 : 1;
    default: return 0;
  }
}

int decode(int index) { return index >= 0 ? index : -1 - index; }

// Whether moving column k in direction dir (+1 up, -1 down) worsens none of its rows
// other than r that are not redundant; every such row must be an inequality that no
// optimal solution is known to meet tightly.
bool other_rows_allow(const Dom &D, int k, int r, int dir) {
  const BbLpData &d = D.lp();
  bool ok = true;
  prop_for_column(&d, k, [&](int i, double a) {
    if (!ok || i == r || D.redundant(i) || a == 0.0) return;
    const int s = d.rowSense[i];
    if (s == BB_SENSE_N) return;
    if (s == BB_SENSE_E || D.held_tight(i) || (d.rowFlags[i] & ROWF_NONLINEAR) || dir * s * a > 0)
      ok = false;
  });
  return ok;
}

// Compares j with the other single-row members of its row r.  True when j was fixed.
bool compare_members(Dom &D, int j, int r, double aj, const std::vector<BbEntry> &row) {
  const BbLpData &d = D.lp();
  const int cls = d.rowClass[r];
  const int o = orientation(d, r);
  const double oaj = o * aj;
  const double dj = oaj > 0 ? D.cost(j) : -D.cost(j);
  for (const BbEntry &e : row) {
    const int k = decode(e.index);
    if (k == j || e.value == 0.0 || D.active[k] != 1 || !D.open_binary(k)) continue;
    if (!D.open_binary(j)) return true;
    const double oak = o * e.value;
    const double dk = oak > 0 ? D.cost(k) : -D.cost(k);
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) {
      // In a packing row one member at most is up: the cheaper one can replace the other.
      if (dk < dj) return D.fix_oriented_zero(j, oaj), true;
      if (!D.fix_oriented_zero(k, oak)) return false;
    } else if (cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP) {
      // A cover needs one member up; a dearer one that costs something can give way.
      if (dk >= dj && dk >= 0) {
        if (!D.fix_oriented_zero(k, oak)) return false;
      } else if (dk < dj && dj >= 0) {
        return D.fix_oriented_zero(j, oaj), true;
      }
    } else if (cls == ROWCLASS_BIN_VUB) {
      // The large literal up excludes every unit; one unit alone always fits, so a
      // large literal no cheaper than a unit can give way to that unit.
      const double eps = std::min(1e-8, D.ctx->feas_tol);
      const double b = std::fabs(D.ctx->row_rhs[r]);
      if (std::fabs(aj) > 1.5 && dj >= dk && std::fabs(aj) > b - eps)
        return D.fix_oriented_zero(j, oaj), true;
      if (std::fabs(e.value) > 1.5 && dk >= dj && std::fabs(e.value) > b - eps)
        return D.fix_oriented_zero(k, oak), false;
    }
    if (D.error) return false;
  }
  return false;
}

// Fixes the dearer members of set row r that j can always replace.
void set_row_partners(Dom &D, int j, int r, double aj, const std::vector<BbEntry> &row) {
  const BbLpData &d = D.lp();
  const int o = orientation(d, r);
  const double dj = o * aj > 0 ? D.cost(j) : -D.cost(j);
  for (const BbEntry &e : row) {
    const int k = decode(e.index);
    if (k == j || e.value == 0.0 || !D.open_int(k) || !D.in_block(k)) continue;
    const int cc = k < static_cast<int>(d.colClass.size()) ? d.colClass[k] : 0;
    if (cc == COLCLASS_NONLINEAR || cc == COLCLASS_EQ_ONLY || cc == COLCLASS_MIXED_EQ) continue;
    const double oak = o * e.value;
    const double dk = oak > 0 ? D.cost(k) : -D.cost(k);
    if (!(dk > dj) || !D.open_binary(k)) continue;
    // The oriented literal of k goes to 0: k moves down when oak > 0, up otherwise.
    if (!other_rows_allow(D, k, r, oak > 0 ? -1 : 1)) continue;
    if (!D.fix_oriented_zero(k, oak)) return;
  }
}

}  // namespace

int prop_dominated_columns(BnbContext *ctx, int nodeIndex, int *newNodes, int *changes, int *result,
                           int strict, int *lowerChild, int *upperChild, double *lb, double *ub,
                           const int *rowRedundant, int *colActiveRows, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  // The arguments compare costs: with quadratic or nonlinear objective terms they do
  // not hold.
  if (!rowRedundant || !colActiveRows || lp.nonlinearObjTerms != 0) return *result;
  Dom D{ctx, nodeIndex, newNodes, changes, result, strict, lowerChild, upperChild, lb, ub,
        rowRedundant, colActiveRows};
  std::vector<int> cols;
  for (int j = 0; j < lp.nCols; ++j) colActiveRows[j] = -1;
  for (int i = 0; i < ip.nIntCols; ++i) {
    const int j = ip.intCols[i];
    if (!D.open_int(j) || !D.in_block(j) ||
        (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & BB_COL_NONLINEAR)))
      continue;
    int n = 0;
    prop_for_column(&lp, j, [&](int r, double) { n += rowRedundant[r] <= 0; });
    colActiveRows[j] = n;
    cols.push_back(i);
  }
  const KXmodel w = ctx->work_model;
  auto failed = [&] { *error = D.error; return *result; };
  for (int i : cols) {
    const int j = ip.intCols[i];
    if (!D.open_int(j)) continue;
    const int cc = j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
    int r = -1;
    double a = 0.0;
    if (colActiveRows[j] == 1 && prop_col_length(&lp, j) >= 2)
      prop_for_column(&lp, j, [&](int row, double v) {
        if (r < 0 && rowRedundant[row] <= 0) { r = row; a = v; }
      });
    if (r >= 0 && lp.rowSense[r] != BB_SENSE_N && !(lp.rowFlags[r] & ROWF_NONLINEAR) &&
        r < static_cast<int>(lp.rowMatrix.size())) {
      const std::vector<BbEntry> &row = lp.rowMatrix[r];
      int s = lp.rowSense[r];
      if ((w && w->pachConTypes && w->pachConTypes[r] == 'E') || D.held_tight(r)) s = 0;
      const double cj = D.cost(j);
      bool partners = true;
      if (s * a > 0 && cj >= 0) {
        // The row and the objective both pull j down.
        if (!D.fix_at(j, true)) return failed();
      } else if (s * a < 0 && cj <= 0) {
        if (!D.fix_at(j, false)) return failed();
      } else if (orientation(lp, r) != 0) {
        int candidates = 0;
        for (const BbEntry &e : row) {
          const int k = decode(e.index);
          if (e.value == 0.0 || !D.open_int(k) || colActiveRows[k] != 1) continue;
          const double ck = D.cost(k);
          if (s == 0 || (ck > 0 && s * e.value < 0) || (ck < 0 && s * e.value > 0)) ++candidates;
        }
        // Without a fixing of j the set-row step below is left out.
        if (candidates >= 2) partners = compare_members(D, j, r, a, row);
        if (D.error) return failed();
      }
      const int rc = lp.rowClass[r];
      if (partners && (rc == ROWCLASS_SETPACK || rc == ROWCLASS_SETPACK_COMP) && D.open_binary(j)) {
        set_row_partners(D, j, r, a, row);
        if (D.error) return failed();
      }
    }
    if (cc != COLCLASS_LOCK_UP && cc != COLCLASS_LOCK_DOWN && D.open_int(j)) {
      const int dir = prop_dual_fix_direction(ctx, j, rowRedundant);
      if (dir > 0 && !D.fix_at(j, true)) return failed();
      if (dir < 0 && !D.fix_at(j, false)) return failed();
    }
  }
  return *result;
}
