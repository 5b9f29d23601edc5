// The working copy of an integer model that one MIP presolve call reduces, its room
// for growth, the tolerances the passes read and the shared sort comparators.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "env/options/mip_options.h"
#include "presolve/mip/mip_presolve.h"

double mpre_zero_tol(const MipPresolveCtx *ctx) {
  return ctx->options && ctx->options->dZeroTol > 0.0 ? ctx->options->dZeroTol : 1e-10;
}
double mpre_feas_tol(const MipPresolveCtx *) { return 1e-7; }
double mpre_int_tol(const MipPresolveCtx *ctx) {
  return ctx->options && ctx->options->dIntTol > 0.0 ? ctx->options->dIntTol : 1e-6;
}

void mpre_room(int mL, int nNotE, int nL, int nzL, int *XR, int *XC, int *XNZ) {
  *XR = std::max(mL / 10, 100);
  *XC = nNotE + std::min(mL / 5, 200);
  if (nzL / (mL + 1) < 501) *XNZ = nL + std::max(1000, mL) + nzL / 2;
  else *XNZ = nL / 10 + std::max(1000, mL) + nzL / 100;
}

int mpre_ctx_build(MipPresolveCtx *ctx, KXmodel model, double dropTol, int *dropped) {
  *dropped = 0;
  int n = 0, m = 0, nz = 0;
  int err = KXgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
  if (err) return err;
  try {
    int sense = KX_MIN;
    double objConst = 0.0;
    std::vector<double> c(n + 1), b(m + 1), a(nz + 1), l(n + 1), u(n + 1);
    std::vector<int> starts(n + 1), rowIdx(nz + 1);
    std::vector<char> types(m + 1), vtypes(n + 1, 'C');
    err = KXgetLPData(model, &sense, &objConst, c.data(), b.data(), types.data(), starts.data(),
                      nullptr, a.data(), rowIdx.data(), l.data(), u.data());
    if (err) return err;
    if (n > 0 && KXgetVarType(model, vtypes.data()) != 0) std::fill(vtypes.begin(), vtypes.end(), 'C');
    int nNotE = 0;
    for (int i = 0; i < m; ++i) nNotE += types[i] != 'E';
    int XNZ = 0;
    mpre_room(m, nNotE, n, nz, &ctx->XR, &ctx->XC, &XNZ);
    ctx->model = model;
    ctx->mL = ctx->m = m;
    ctx->nL = ctx->n = n;
    ctx->nzL = nz;
    ctx->objSign = sense == KX_MAX ? -1.0 : 1.0;
    ctx->objConstant = objConst;
    ctx->lb.assign(l.begin(), l.begin() + n);
    ctx->ub.assign(u.begin(), u.begin() + n);
    ctx->loadedLb = ctx->lb;
    ctx->loadedUb = ctx->ub;
    ctx->cost.assign(c.begin(), c.begin() + n);
    ctx->rhs.assign(b.begin(), b.begin() + m);
    ctx->sense.assign(m, MPRE_SENSE_E);
    for (int i = 0; i < m; ++i)
      ctx->sense[i] = types[i] == 'E' ? MPRE_SENSE_E : types[i] == 'L' ? MPRE_SENSE_L
                      : types[i] == 'G' ? MPRE_SENSE_G : MPRE_SENSE_N;
    ctx->rowRemoved.assign(m, 0);
    ctx->isInt.assign(n, 0);
    ctx->isBinary.assign(n, 0);
    ctx->impliedInt.assign(n, 0);
    ctx->touched.assign(n, 0u);
    ctx->colCount.assign(n, 0);
    ctx->cols.assign(n, {});
    ctx->rows.assign(m, {});
    std::vector<int> lastCol(m, -1), slot(m, 0);
    for (int j = 0; j < n; ++j) {
      ctx->isInt[j] = vtypes[j] == 'I' || vtypes[j] == 'B';
      const int end = j + 1 < n ? starts[j + 1] : nz;
      for (int p = starts[j]; p < end; ++p) {
        const double v = a[p];
        if (!(std::fabs(v) > dropTol)) {
          ++*dropped;
          continue;
        }
        const int i = rowIdx[p];
        if (i < 0 || i >= m) return KXERR_INTERNAL_ERROR;
        // Entries of one column with the same row add up.
        auto &col = ctx->cols[j];
        if (lastCol[i] == j) {
          col[slot[i]].value += v;
        } else {
          lastCol[i] = j;
          slot[i] = static_cast<int>(col.size());
          col.push_back({i, v});
        }
      }
      auto &col = ctx->cols[j];
      col.erase(std::remove_if(col.begin(), col.end(), [](const MpreEntry &e) { return e.value == 0.0; }),
                col.end());
      for (const MpreEntry &e : col) ctx->rows[e.index].push_back({j, e.value});
      ctx->colCount[j] = static_cast<int>(ctx->cols[j].size());
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int mpre_cmp_f64_tol_then_int(const void *a, const void *b) {
  struct E { int i; int key2; double key1; };
  const E *x = static_cast<const E *>(a), *y = static_cast<const E *>(b);
  if (x->key1 > y->key1 + 1e-10) return 1;
  if (x->key1 < y->key1 - 1e-10) return -1;
  return x->key2 < y->key2 ? -1 : x->key2 > y->key2 ? 1 : 0;
}

int mpre_cmp_rec_f64_asc(const void *a, const void *b) {
  const double x = static_cast<const double *>(a)[1], y = static_cast<const double *>(b)[1];
  return x < y ? -1 : x > y ? 1 : 0;
}

int mpre_cmp_f64_asc(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int mpre_cmp_abs_second_asc(const void *a, const void *b) {
  const long long x = std::llabs(static_cast<long long>(static_cast<const int *>(a)[1]));
  const long long y = std::llabs(static_cast<long long>(static_cast<const int *>(b)[1]));
  return x < y ? -1 : x > y ? 1 : 0;
}
