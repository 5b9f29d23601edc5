// Root structure detectors: each looks for one pattern in the rows and columns of the
// branch-and-bound record and leaves its findings as flags or context arrays; none
// changes the model.
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/root_util.h"
#include "model/model.h"
#include "runtime/mem.h"

using namespace rootutil;

namespace {
// Scans rows and columns for structure that later stages can use, and records it as flag bits,
// arrays in the root data or a returned code. The passes share some of these marks, so their order
// matters. The row bit 0x40000 from the equality-row pass is read again when lock rows are
// collected, and the implied-integer mark from the network test lets the fixed-charge search
// accept continuous columns. Column tests mostly walk the entries through prop_for_column and
// combine row class, sense and flags.
bool binary(const BnbContext *ctx, int j) { return is_binary(ctx, j); }
bool fixed(const BnbContext *ctx, int j) { return is_fixed(ctx, j); }
}  // namespace

// Looks for rows with at least two unfixed binaries and exactly one unfixed column of another
// kind, and stores that column + 1 per row. For 3y1 + 4y2 - x <= 0 with x as column 7, the row's
// entry is 8. The table is allocated only when some row qualifies.
void bnb_find_single_cont_rows(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  std::vector<int> found(static_cast<size_t>(m), 0);
  bool any = false;
  const double *c = ctx->work_model->padC;
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    if (cls != ROWCLASS_MIXED && cls != ROWCLASS_INT_GENERAL) continue;
    int nBin = 0, x = -1;
    bool reject = false;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      // A fixed column only shifts the right-hand side, so it counts neither as a binary nor as
      // the single other column.
      if (fixed(ctx, j)) continue;
      if (binary(ctx, j)) {
        ++nBin;
      } else if (x < 0) {
        x = j;
      } else {
        reject = true;
        break;
      }
    }
    if (reject || x < 0 || nBin < 2) continue;
    // A column that has no cost and appears in no other row ties this row to nothing else, so the
    // row is not recorded.
    if (prop_col_length(&lp, x) > 1 || std::fabs(c[x]) > ctx->zero_tol) {
      found[i] = x + 1;
      any = true;
    }
  }
  if (!any) return;
  mem_free(&ctx->root.singleContCol);
  if (mem_malloc_ints(&ctx->root.singleContCol, m, MEM_HERE) != 0) return;
  for (int i = 0; i < m; ++i) ctx->root.singleContCol[i] = found[i];
}

// Works in two stages: equality rows that hold a slack-like column are marked first, then columns
// whose live equality rows are all marked. The second stage relies on the first being complete for
// every row.
void bnb_mark_eq_singleton_rows(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  std::vector<int> len(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) len[j] = prop_col_length(&lp, j);
  for (int i = 0; i < lp.nRows; ++i) {
    if (lp.rowSense[i] != BB_SENSE_E || (lp.rowFlags[i] & (ROWF_NONLINEAR | 0x40000u))) continue;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const unsigned f = lp.colFlags[e.index];
      // A column found only in this row can take up whatever the others leave: in x + s = 5, s
      // follows as 5 - x as far as its bounds allow.
      if ((len[e.index] == 1 || (f & COLF_EXCEPTION_ROW)) && !(f & BB_COL_NONLINEAR)) {
        lp.rowFlags[i] |= 0x40000u;
        break;
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    const int cls = lp.colClass[j];
    if ((cls != 7 && cls != 5) || (lp.colFlags[j] & (COLF_EXCEPTION_ROW | BB_COL_NONLINEAR)))
      continue;
    // Only a live equality row without the mark clears this. Inequalities do not count against the
    // column, and a column without entries passes.
    bool all = true;
    prop_for_column(&lp, j, [&](int i, double) {
      const unsigned f = lp.rowFlags[i];
      if (!((f & ROWF_REMOVED) || lp.rowSense[i] != BB_SENSE_E || (f & 0x40000u))) all = false;
    });
    if (all) lp.colFlags[j] |= 0x200000u;
  }
}

// Free cone heads: a continuous head of a 'Q' or 'R' cone, open towards +infinity or
// -infinity, in no linear row and in no other cone, is flagged; so is every member
// whose cones all have such a head.
void bnb_mark_cone_heads(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols, nc = w ? w->nCones : 0;
  if (nc <= 0 || n == 0) return;
  std::vector<int> inCones(static_cast<size_t>(n), 0), cols(static_cast<size_t>(n) + 1);
  std::vector<char> types(static_cast<size_t>(nc), 0);
  std::vector<std::vector<int>> members(static_cast<size_t>(nc));
  for (int k = 0; k < nc; ++k) {
    int nnz = 0;
    // All cones are read before the first flag is set, so a failed or out-of-range answer leaves
    // the column flags unchanged.
    if (KXgetConeDatai(w, k, &types[k], &nnz, cols.data()) != 0 || nnz < 0 || nnz > n) return;
    members[k].assign(cols.begin(), cols.begin() + nnz);
    for (const int j : members[k])
      if (j >= 0 && j < n) ++inCones[j];
  }
  const double *lb = ctx->col_lb, *ub = ctx->col_ub;
  auto qualifies = [&](int j) {
    if (j < 0 || j >= n || is_integer(ctx, j) || lb[j] == ub[j]) return false;
    // The range must be unbounded on one side and contain 0: [0, inf) qualifies, [1, inf) does
    // not.
    if (!((ub[j] >= 1e30 && lb[j] <= 0.0) || (ub[j] >= 0.0 && lb[j] <= -1e30))) return false;
    return (lp.colFlags[j] & BB_COL_CONE_HEAD) && prop_col_length(&lp, j) == 0 && inCones[j] == 1;
  };
  for (int k = 0; k < nc; ++k) {
    const char t = types[k];
    if ((t != 'Q' && t != 'R') || members[k].empty()) continue;
    // The heads are the leading members: positions 0 and 1 in an 'R' cone, position 0 in a 'Q'
    // cone. One qualifying head is enough for the cone.
    const int heads = t == 'R' ? 2 : 1;
    bool any = false;
    for (int p = 0; p < heads && p < static_cast<int>(members[k].size()); ++p)
      if (qualifies(members[k][p])) {
        lp.colFlags[members[k][p]] |= 0x40000u;
        any = true;
      }
    if (!any) continue;
    for (size_t p = heads; p < members[k].size(); ++p) {
      const int j = members[k][p];
      if (j < 0 || j >= n) continue;
      // The count drops once for each cone with a free head, so it reaches 0 only when all cones
      // of this member have one. A member of two cones of which one qualifies stays at 1 and is
      // not flagged.
      if (--inCones[j] == 0) lp.colFlags[j] |= 0x40000u;
    }
  }
}

// Flags columns of classes 5 to 7 that at most one row really restricts. Removed rows and
// inequalities marked bound-redundant do not count, while an equality counts even with that mark.
// A column in one equality and two redundant inequalities therefore has the sum 1 and is flagged.
void bnb_mark_single_row_cols(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  for (int j = 0; j < lp.nCols; ++j) {
    const int cls = lp.colClass[j];
    if ((cls != 7 && cls != 6 && cls != 5) || (lp.colFlags[j] & BB_COL_NONLINEAR)) continue;
    int sum = 0;
    bool fail = false;
    prop_for_column(&lp, j, [&](int i, double) {
      if (fail || (lp.rowFlags[i] & ROWF_REMOVED)) return;
      sum += 1;
      if (lp.rowSense[i] != BB_SENSE_E && (lp.rowFlags[i] & ROWF_BOUND_REDUNDANT)) sum -= 1;
      if (sum > 1) fail = true;
    });
    if (!fail) lp.colFlags[j] |= 0x800000u;
  }
}

// Network rows with switched arcs: every row that is not a switching row of one binary
// and one arc (x <= q y with integral q) has an integral right-hand side, and every
// other column is an arc with one +1 and one -1 entry in those rows (a column of a
// network matrix).  Fixing the binaries then leaves a network problem with integral
// data, whose vertices are integral: the continuous columns are marked implied
// integer.  The opposite signs are required: two entries of one sign do not make a
// network matrix (x1 + x2 = 1, x2 + x3 = 1, x1 + x3 = 1 has the vertex 1/2, 1/2, 1/2).
int bnb_detect_network_sb(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  const double tol = ctx->zero_tol;
  if (ctx->is_nonlinear || n == 0 || lp.rowMatrix.empty()) return 0;
  std::vector<unsigned char> marked(static_cast<size_t>(m), 0);
  std::vector<int> count(static_cast<size_t>(n), 0);
  // 1. Switching rows x <= q y.
  for (int i = 0; i < m; ++i) {
    if (lp.rowClass[i] != ROWCLASS_VARBOUND || !is_inequality(ctx, i)) continue;
    int y, x;
    double ay, ax, r;
    if (!bnb_row_single_binary(ctx, i, &y, &x, &ay, &ax, &r)) continue;
    if (!(ax > 0.0) || ctx->col_lb[x] != 0.0) continue;
    // Two forms are accepted: x - q y <= 0, where y = 1 opens the arc, and x + q y <= q, where y =
    // 0 opens it.
    if (!((std::fabs(r) < tol && ay < 0.0) || (ay > 0.0 && std::fabs(r - ay) < tol))) continue;
    // A fractional q matters only when it is below the arc's own upper bound. With q = 2.5, a
    // bound of 4 ends the detection, while a bound of 2 makes q irrelevant. Adding tol before the
    // floor also accepts a value just below an integer.
    const double q = std::fabs(ay / ax);
    if (q < ctx->col_ub[x] && std::fabs(std::floor(tol + q) - q) > tol) return 0;
    marked[i] = 1;
    // Step 3 compares this count with the column length to show that the binary stands in no other
    // row.
    ++count[y];
  }
  // 2. Integral right-hand sides elsewhere.
  for (int i = 0; i < m; ++i) {
    if (marked[i] || lp.rowSense[i] == BB_SENSE_N) continue;
    const double sb = row_sign(ctx, i) * ctx->row_rhs[i];
    if (sb < -tol || std::fabs(sb - std::round(sb)) > tol) return 0;
  }
  // 3. Columns.
  for (int j = 0; j < n; ++j) {
    // The zero lower bound is required of binaries too, so one that is fixed at 1 ends the
    // detection.
    if (ctx->col_lb[j] != 0.0) return 0;
    if (is_integer(ctx, j) && ctx->col_ub[j] == 1.0) {
      if (prop_col_length(&lp, j) != count[j]) return 0;
      continue;
    }
    int entries = 0;
    double sum = 0.0;
    bool ok = true;
    prop_for_column(&lp, j, [&](int i, double a) {
      if (marked[i] || lp.rowSense[i] == BB_SENSE_N) return;
      if (std::fabs(std::fabs(a) - 1.0) > tol) ok = false;
      // With both magnitudes equal to 1, a sum of 0 over two entries proves opposite signs; +1 and
      // +1 would give 2. Switching rows and free rows are left out.
      sum += a;
      ++entries;
    });
    if (!ok || entries != 2 || std::fabs(sum) > tol) return 0;
    const double u = ctx->col_ub[j];
    // A vertex can lie on an upper bound, so a finite bound must be integral as well. Finite
    // bounds above 1e8 are refused.
    if (u < 1e30 && (u > 1e8 || std::fabs(u - std::round(u)) > tol)) return 0;
  }
  // 4.
  for (int j = 0; j < n; ++j)
    if (!is_integer(ctx, j)) lp.colFlags[j] |= COLF_COMPLEMENT;
  return 1;
}

// Finds integer-valued columns x that can be positive only when a binary takes its costly value,
// and stores for x the literal that pays the charge. The result counts binaries, so when two of
// them switch the same x it counts 2 while x keeps the later code.
int bnb_find_fixed_charge(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  const double *c = ctx->work_model->padC, tol = ctx->zero_tol;
  int found = 0;
  for (int t = 0; t < ip.nIntCols; ++t) {
    const int y = ip.intCols[t];
    int row = -1, len = 0;
    prop_for_column(&lp, y, [&](int r, double) {
      ++len;
      row = r;
    });
    // The length test must come first: it keeps the initial row -1 from being used as an index and
    // ensures that the row kept is the binary's only one.
    if (len != 1 || lp.rowClass[row] != ROWCLASS_VARBOUND || lp.rowSense[row] == BB_SENSE_E)
      continue;
    int yy, x;
    double ay, ax, r;
    if (!bnb_row_single_binary(ctx, row, &yy, &x, &ay, &ax, &r) || yy != y) continue;
    // COLF_COMPLEMENT is the bit that bnb_detect_network_sb sets on implied-integer columns, so
    // such columns are found only if that detector ran before.
    const bool xInt = ip.colToInt[x] >= 0 || (lp.colFlags[x] & COLF_COMPLEMENT);
    // The product is negative when the cost pulls y against the row. In x - 5y <= 0, ay is -5, so
    // a positive signed cost keeps y at 0 until x needs it at 1.
    if (!xInt || !(ax > 0.0) || ctx->col_lb[x] != 0.0 || !(lp.objSense * ay * c[y] < 0.0)) continue;
    if (!((ay < 0.0 && std::fabs(r) < tol) || (ay > 0.0 && std::fabs(r - ay) < tol))) continue;
    BnbRootData &R = ctx->root;
    if (!R.fixedChargeCode) {
      // Both arrays exist or neither does. This happens at the first hit, so returning 0 on
      // failure loses no earlier finding.
      if (mem_calloc_ints(&R.fixedChargeCode, n, MEM_HERE) != 0 ||
          mem_calloc_doubles(&R.fixedChargeThreshold, n, MEM_HERE) != 0) {
        mem_free(&R.fixedChargeCode);
        mem_free(&R.fixedChargeThreshold);
        return 0;
      }
    }
    // With n = 10 and y = 3, the code is 4 when y = 1 opens x and 14 when y = 0 does. The
    // threshold 1 is the smallest positive value of an integer x.
    R.fixedChargeCode[x] = ay < 0.0 ? y + 1 : n + 1 + y;
    R.fixedChargeThreshold[x] = 1.0;
    ++found;
  }
  return found;
}

// Rows that hold a one-sided column (class 3 or 4), and equality rows that hold a
// column whose other rows all lock it one way; only when the context keeps the list.
void bnb_collect_lock_rows(BnbContext *ctx) {
  BnbRootData &R = ctx->root;
  const BbLpData &lp = ctx->lpdata;
  // The caller provides the array with room for every row, since each row can be listed once.
  if (!R.lockRows) return;
  R.nLockRows = 0;
  std::vector<int> len(static_cast<size_t>(lp.nCols));
  for (int j = 0; j < lp.nCols; ++j) len[j] = prop_col_length(&lp, j);
  for (int i = 0; i < lp.nRows; ++i) {
    const unsigned f = lp.rowFlags[i];
    const int sense = lp.rowSense[i];
    if ((f & ROWF_NONLINEAR) || sense == BB_SENSE_N) continue;
    // An equality that is flagged as needed in one direction only is judged like an inequality.
    const bool asIneq = sense != BB_SENSE_E || (f & (ROWF_EQ_AS_LE | ROWF_EQ_AS_GE));
    // Other equalities take part only when dominated or when they carry the mark of
    // bnb_mark_eq_singleton_rows, which therefore has to run first.
    if (sense == BB_SENSE_E && !(f & (ROWF_EQ_AS_LE | ROWF_EQ_AS_GE | ROWF_DOMINATED | 0x40000u)))
      continue;
    bool listed = false;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index, c = lp.colClass[j];
      if (asIneq ? (c == 3 || c == 4)
                 : (lp.downLockCount[j] == len[j] - 1 || lp.upLockCount[j] == len[j] - 1)) {
        listed = true;
        break;
      }
    }
    if (listed) R.lockRows[R.nLockRows++] = i;
  }
}

// The model structure code: 12, 5, 3, 6, 7, 8 for models of set-like rows by the kinds
// of rows and the monotonicity of the columns, 9 for GUB models whose integer columns
// are consistent with their GUB rows, else 1 when every column is fixed or one-sided,
// else 0.
int bnb_model_structure_code(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (m == 0 || lp.rowMatrix.empty()) return 0;
  // This is the fallback answer, returned whenever neither the set-like codes nor the GUB code
  // applies.
  int cont = 1;
  for (int j = 0; j < n && cont; ++j)
    if (!is_fixed(ctx, j) && lp.colClass[j] != 4 && lp.colClass[j] != 3) cont = 0;
  auto counted = [&](int i) {
    return lp.rowSense[i] != BB_SENSE_N && lp.rowClass[i] != 10 && !(lp.rowFlags[i] & ROWF_REMOVED);
  };
  int c28 = 0, c1 = 0, cG = 0, cL = 0, c11 = 0, cO = 0;
  bool all = true;
  for (int i = 0; i < m; ++i) {
    // Tested before the counted filter, so even a removed nonlinear row clears the flag and leaves
    // only the fallback.
    if (lp.rowFlags[i] & ROWF_NONLINEAR) {
      all = false;
      break;
    }
    if (!counted(i)) continue;
    switch (lp.rowClass[i]) {
      case 28: ++c28; break;
      case 1: ++c1; break;
      case 15: case 3: ++cG; break;
      case 4: case 22: ++cL; break;
      case 11: ++c11; break;
      default: ++cO;
    }
  }
  // Every counted row is of a set-like class here. N counts the unfixed columns, M0 those with one
  // direction throughout and no equality, M1 those with one direction and exactly one equality.
  if (all && c11 + cO == 0) {
    int N = 0, M0 = 0, M1 = 0;
    for (int j = 0; j < n; ++j) {
      if (is_fixed(ctx, j)) continue;
      ++N;
      int sign = 0, eq = 0;
      bool mono = true;
      prop_for_column(&lp, j, [&](int i, double a) {
        if (a == 0.0 || !counted(i)) return;
        // Class 15 and 'G' rows are turned round, so that equal signs mean the same direction in
        // every row.
        const double s = (lp.rowClass[i] == 15 || lp.rowSense[i] == BB_SENSE_G) ? -1.0 : 1.0;
        const int sg = s * a > 0.0 ? 1 : -1;
        if (sign && sg != sign) mono = false;
        sign = sg;
        if (lp.rowSense[i] == BB_SENSE_E) ++eq;
      });
      if (!mono) continue;
      if (eq == 0) ++M0;
      else if (eq == 1) ++M1;
    }
    // The counts are not negative, so a zero sum means that each of them is zero; the factor 2 has
    // no effect. With every column fixed, N and M0 are both 0 and M0 == N holds. With N = 4, M0 =
    // 3 and M1 = 1, the later lines give 8.
    if (cG + c1 + 2 * c28 == 0 && M0 == N) return 12;
    if (c1 + 2 * c28 + cL == 0) return M0 == N ? 5 : (N == M0 + M1 ? 8 : 3);
    if (c28 > 0) return M0 == N ? 7 : (N == M0 + M1 ? 8 : 4);
    return M0 == N ? 6 : (N == M0 + M1 ? 8 : 3);
  }
  if (cG > 0 && all) {
    const BbIpData &ip = ctx->ipdata;
    for (int t = 0; t < ip.nIntCols; ++t) {
      const int j = ip.intCols[t];
      // k is the number of GUB rows that hold the column, and it decides which rules apply below.
      int k = 0;
      prop_for_column(&lp, j, [&](int i, double a) {
        if (a != 0.0 && counted(i) && (lp.rowClass[i] == 15 || lp.rowClass[i] == 3)) ++k;
      });
      const int cls = lp.colClass[j];
      if (k == 0 && (cls == 4 || cls == 3)) continue;
      int nEq = 0, nPos = 0, nNeg = 0, eqRow = -1, posRow = -1, negRow = -1;
      bool pass = false, fail = false, eq11 = false;
      prop_for_column(&lp, j, [&](int i, double a) {
        // Once one flag is set the remaining entries are ignored, so if a column has both a class
        // 11 equality and a failing one, the first met decides.
        if (fail || eq11 || a == 0.0 || !counted(i)) return;
        const bool isGub = lp.rowClass[i] == 15 || lp.rowClass[i] == 3;
        if (lp.rowSense[i] == BB_SENSE_E) {
          if (lp.rowClass[i] == 11) {
            eq11 = true;
            return;
          }
          if (k <= 1 && !isGub) {
            fail = true;
            return;
          }
          ++nEq;
          eqRow = i;
          if (nEq > 1) fail = true;
          return;
        }
        // A column's only GUB row is left out, so the sign counts describe its other rows.
        if (k <= 1 && isGub) return;
        const bool pos = lp.rowSense[i] * a > 0.0;
        if (pos) {
          ++nPos;
          posRow = i;
        } else {
          ++nNeg;
          negRow = i;
        }
      });
      if (eq11) continue;
      if (fail) return cont;
      if (k <= 1) {
        // A column in at most one GUB row needs its other inequalities to point one way.
        if (nPos > 0 && nNeg > 0) return cont;
        continue;
      }
      if ((nPos > 0 && nNeg > 0 && nEq > 0) || (nPos >= 2 && nNeg >= 2)) return cont;
      auto gubRow = [&](int i) { return i >= 0 && (lp.rowClass[i] == 15 || lp.rowClass[i] == 3); };
      // A column in several GUB rows passes when its equality, its positive side or its negative
      // side consists of a single row and that row is a GUB row. One positive GUB row against
      // three negative rows passes; two positive rows alone do not. The stored row number is used
      // only when its count is 1, so it names that row.
      if (nEq == 1 && gubRow(eqRow)) pass = true;
      else if (nPos == 1 && gubRow(posRow)) pass = true;
      else if (nNeg == 1 && gubRow(negRow)) pass = true;
      if (!pass) return cont;
    }
    return 9;
  }
  return cont;
}
