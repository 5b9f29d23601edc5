// Undo writers built from the working matrix: a column computed from an equality row,
// a dropped row, two merged rows and a column substituted through a row.
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_unwind.h"

namespace {

// Live entries of row r (live columns, nonzero coefficients).
std::vector<BbEntry> row_entries(const LpPresolveCtx *ctx, int r) {
  std::vector<BbEntry> out;
  // A negative colCount marks a column already taken out, so its entries stay out of the record
  // although the matrix still holds them.
  for (const BbEntry &e : ctx->work->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) out.push_back(e);
  return out;
}

// Live entries of column j outside row skip.
std::vector<BbEntry> col_entries(const LpPresolveCtx *ctx, int j, int skip) {
  std::vector<BbEntry> out;
  for (const BbEntry &e : ctx->work->colMatrix[j])
    if (e.value != 0.0 && e.index != skip && pre_row_live(ctx, e.index)) out.push_back(e);
  return out;
}

// Reserves both parts of a record; on failure nothing stays reserved.
bool reserve(PresolveRecord *rec, int ni, int nr, int **ip, double **rp) {
  *ip = pre_stack_push_ints(rec, ni);
  if (!*ip) return false;
  // A record without reals, such as a dropped row with no live entries, is still a success; rp is
  // null then and the caller's entry loops do not run.
  if (nr == 0) {
    *rp = nullptr;
    return true;
  }
  *rp = pre_stack_push_reals(rec, nr);
  if (!*rp) {
    // Taking the ints back keeps the two stacks in step; an int part left without its reals would
    // be walked as a full record.
    rec->intTop -= ni;
    return false;
  }
  return true;
}

}  // namespace

// Must run before the working model changes, as the entries, costs, right-hand side and bounds are
// copied in their present state.
int pre_push_col_from_row(LpPresolveCtx *ctx, PresolveRecord *rec, int r, int j, int k) {
  const auto row = row_entries(ctx, r), cj = col_entries(ctx, j, r);
  std::vector<BbEntry> ck;
  if (k >= 0) ck = col_entries(ctx, k, r);
  // nj and nk count the entry in row r too, although it is listed only with the row. With 3 row
  // entries, j in 2 other rows and k in 1, nj = 3 and nk = 2, giving 13 ints and 13 reals; without
  // k it is 11 and 9.
  const int nr = static_cast<int>(row.size()), nj = static_cast<int>(cj.size()) + 1;
  const int nk = static_cast<int>(ck.size()) + 1;
  const int ni = nr + (nj - 1) + (k >= 0 ? nk : 0) + 6;
  const int nv = nr + (nj - 1) + (k >= 0 ? nk + 2 : 0) + 4;
  int *ip;
  double *rp;
  if (!reserve(rec, ni, nv, &ip, &rp)) return 0;
  for (const BbEntry &e : row) { *ip++ = e.index; *rp++ = e.value; }
  for (const BbEntry &e : cj) { *ip++ = e.index; *rp++ = e.value; }
  // This block sits between the entries and the fixed trailer, so the trailer keeps its offsets
  // from the top whether or not k is given.
  if (k >= 0) {
    for (const BbEntry &e : ck) { *ip++ = e.index; *rp++ = e.value; }
    *ip++ = nk;
    *rp++ = ctx->cost[k];
    *rp++ = ctx->ub[k];
    *rp++ = ctx->lb[k];
  }
  *ip++ = nr; *ip++ = nj; *ip++ = j; *ip++ = k; *ip++ = r; *ip = LPU_COL_FROM_ROW;
  *rp++ = ctx->cost[j]; *rp++ = ctx->rhs[r]; *rp++ = ctx->ub[j]; *rp = ctx->lb[j];
  return 1;
}

// Pass -1 for r2 when there is no partner row: -2 to -4 in that slot mark a forcing row, whose
// real length is read differently. With 3 and 2 live entries the record takes 10 ints and 5 reals;
// without a partner, 7 and 3.
int pre_push_dropped_row(LpPresolveCtx *ctx, PresolveRecord *rec, int r, int r2) {
  const auto a = row_entries(ctx, r);
  std::vector<BbEntry> b;
  if (r2 >= 0) b = row_entries(ctx, r2);
  const int k1 = static_cast<int>(a.size()), k2 = static_cast<int>(b.size());
  int *ip;
  double *rp;
  if (!reserve(rec, k1 + (r2 >= 0 ? k2 + 1 : 0) + 4, k1 + (r2 >= 0 ? k2 : 0), &ip, &rp)) return 0;
  for (const BbEntry &e : a) { *ip++ = e.index; *rp++ = e.value; }
  if (r2 >= 0) {
    for (const BbEntry &e : b) { *ip++ = e.index; *rp++ = e.value; }
    *ip++ = k2;
  }
  *ip++ = k1; *ip++ = r2; *ip++ = r; *ip = LPU_ROW_DROPPED;
  return 1;
}

int pre_push_merged_rows(LpPresolveCtx *, PresolveRecord *rec, int r1, int r2, int u,
                         double rho, int n, const int *list) {
  int *ip;
  double *rp;
  // The count is tested before anything is reserved, so a refused call leaves the stacks as they
  // were.
  if (n < 0 || !reserve(rec, n + 5, 1, &ip, &rp)) return 0;
  for (int t = 0; t < n; ++t) *ip++ = list[t];
  *ip++ = n; *ip++ = r1; *ip++ = r2; *ip++ = u; *ip = LPU_ROWS_MERGED;
  *rp = rho;
  return 1;
}

int pre_push_nl_subst(LpPresolveCtx *ctx, PresolveRecord *rec, int r, int j, int k,
                      double gamma) {
  const auto row = row_entries(ctx, r), cj = col_entries(ctx, j, r);
  // As above, kc includes the entry in row r: 4 row entries and one other row of j give kc = 2, 11
  // ints and 10 reals. For k only the index is stored, not its entries.
  const int kr = static_cast<int>(row.size()), kc = static_cast<int>(cj.size()) + 1;
  int *ip;
  double *rp;
  if (!reserve(rec, kr + (kc - 1) + 6, kr + (kc - 1) + 5, &ip, &rp)) return 0;
  for (const BbEntry &e : row) { *ip++ = e.index; *rp++ = e.value; }
  for (const BbEntry &e : cj) { *ip++ = e.index; *rp++ = e.value; }
  *ip++ = kr; *ip++ = kc; *ip++ = j; *ip++ = k; *ip++ = r; *ip = LPU_NL_SUBST;
  *rp++ = gamma; *rp++ = ctx->cost[j]; *rp++ = ctx->rhs[r]; *rp++ = ctx->ub[j]; *rp = ctx->lb[j];
  return 1;
}

int pre_push_forcing_row(PresolveRecord *rec, int r, int marker, const int *cols,
                         const double *coefs, const double *sides, int k) {
  int *ip;
  double *rp;
  // The marker is checked because the reader tells this record from a plain dropped row by that
  // slot alone; another value would make it count k reals instead of 2k.
  if (k < 0 || !forcing_marker(marker) || !reserve(rec, k + 4, 2 * k, &ip, &rp)) return 0;
  for (int t = 0; t < k; ++t) {
    ip[t] = cols[t];
    rp[t] = coefs[t];
    // The sides follow all the coefficients: for k = 2 the reals are two coefficients, then two
    // sides.
    rp[k + t] = sides[t];
  }
  ip[k] = k; ip[k + 1] = marker; ip[k + 2] = r; ip[k + 3] = LPU_ROW_DROPPED;
  return 1;
}
