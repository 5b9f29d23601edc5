// The evaluation forwarders of a reduced nonlinear MIP: the loaded model
//   min x0^2 + x1 + 3 x2   s.t.  x0 x1 + x2 = 0 (nonlinear),  x0 + x2 <= 5,  x2 integer = 2
// reduced to x0, x1 with the MIP records "x2 fixed at the integer 2" and the column map;
// the loaded model's callbacks must see the point the MIP postsolve makes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/model.h"
#include "presolve/mip/nonlinear_data.h"
#include "presolve/presolve_nl_forward.h"

namespace {

struct Host {
  KXmodel full = nullptr;
  int calls = 0, hessCalls = 0, row = -9;
  std::vector<double> x, dir;
  int failWith = 0;
};

int host_fde(KXmodel m, void *data, int, int row, int mode, double *x, int, int *cols, int count,
             double *value, double *jac, int *) {
  Host *h = static_cast<Host *>(data);
  ++h->calls;
  h->row = row;
  h->x.assign(x, x + 3);
  if (mode != 2 && value) *value = row < 0 ? x[0] * x[0] + x[1] + 3 * x[2] : x[0] * x[1] + x[2];
  for (int k = 0; mode > 1 && k < count; ++k) {
    const int j = cols[k];
    const double g0[3] = {2 * x[0], 1, 3}, g1[3] = {x[1], x[0], 1};
    jac[j] = row < 0 ? g0[j] : g1[j];
  }
  if (h->failWith) m->nLastError = h->failWith;
  return 0;
}

int host_hess(KXmodel, void *data, int row, double *x, double *dir, double *, double *, int,
              int count, int *cols, double *out) {
  Host *h = static_cast<Host *>(data);
  ++h->hessCalls;
  h->row = row;
  h->x.assign(x, x + 3);
  h->dir.assign(dir, dir + 3);
  for (int k = 0; k < count; ++k) out[k] = row < 0 ? (cols[k] == 0 ? 2 * dir[0] : 0) : 0;
  return 0;
}

}  // namespace

TEST(MipForwarders, PointsGoThroughTheMipUndoStack) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel F = KXcreateModel(env, &err), R = KXcreateModel(env, &err);
  Host host;
  host.full = F;
  {
    const double c[] = {0, 1, 3}, b[] = {0, 5}, l[] = {-10, -10, 2}, u[] = {10, 10, 2};
    const double a[] = {0, 1, 0, 1, 1};
    const int beg[] = {0, 2, 3, 5}, idx[] = {0, 1, 0, 0, 1};
    ASSERT_EQ(KXloadLPData(F, 2, 3, KX_MIN, 0.0, c, b, "EL", 5, beg, nullptr, a, idx, l, u), 0);
    const int nb[] = {0, 1, 2}, nl[] = {1, 1, 0}, nr[] = {0, 0}, obj[] = {0};
    ASSERT_EQ(KXloadNLPData(F, nb, nl, nullptr, nr, 1, obj, nullptr), 0);
    ASSERT_EQ(KXsetFDECallback(F, host_fde, &host), 0);
    ASSERT_EQ(KXsetHessdccalc(F, host_hess, &host), 0);
  }
  {
    const double c[] = {0, 1}, b[] = {-2, 3}, l[] = {-10, -10}, u[] = {10, 10};
    const double a[] = {0, 1, 0};
    const int beg[] = {0, 2, 3}, idx[] = {0, 1, 0};
    ASSERT_EQ(KXloadLPData(R, 2, 2, KX_MIN, 6.0, c, b, "EL", 3, beg, nullptr, a, idx, l, u), 0);
    const int nb[] = {0, 1}, nl[] = {1, 1}, nr[] = {0, 0}, obj[] = {0};
    ASSERT_EQ(KXloadNLPData(R, nb, nl, nullptr, nr, 1, obj, nullptr), 0);
  }
  PresolveRecord rec;
  std::memset(&rec, 0, sizeof rec);
  ASSERT_EQ(pre_record_init(&rec, 16), 1);
  rec.model = F;
  rec.nCols = 3;
  rec.nRows = 2;
  ASSERT_EQ(pre_push_fix_int(&rec, 2, 2), 1);
  const int colMap[] = {0, 1}, rowMap[] = {0, 1};
  int *ip = pre_stack_push_ints(&rec, 4);
  ASSERT_NE(ip, nullptr);
  ip[0] = 0, ip[1] = 1, ip[2] = 2, ip[3] = MIP_UNDO_COLMAP;
  // The record is the forwarders' data: the loaded model's own presolve fields stay
  // empty.
  ASSERT_EQ(mpre_nl_forward_install(&rec, F, R, colMap, 2, rowMap, 2), 0);
  EXPECT_EQ(R->pvFuncEvalData, &rec);

  double x[2] = {1.5, -4.0}, v = 0, jac[2] = {-7, -7};
  int cols[2] = {0, 1}, errs = 0;
  ASSERT_EQ(mpre_fde_forward(R, &rec, 0, 0, 3, x, 1, cols, 2, &v, jac, &errs), 0);
  EXPECT_EQ(host.row, 0);
  EXPECT_EQ(host.x, (std::vector<double>{1.5, -4.0, 2.0}));
  EXPECT_DOUBLE_EQ(jac[0], -4.0);
  EXPECT_DOUBLE_EQ(jac[1], 1.5);
  // The objective as the reduced model sees it: the constant 6 lives in R.
  ASSERT_EQ(mpre_fde_forward(R, &rec, 0, -1, 3, x, 0, cols, 2, &v, jac, &errs), 0);
  EXPECT_DOUBLE_EQ(v, 1.5 * 1.5 - 4.0);
  EXPECT_DOUBLE_EQ(jac[0], 3.0);
  // Second derivatives along a direction: the direction in loaded columns, 0 for x2.
  double dir[2] = {1.0, 0.5}, out[2] = {0, 0};
  ASSERT_EQ(mpre_hess_forward(R, &rec, -1, x, dir, nullptr, nullptr, 0, 2, cols, out), 0);
  EXPECT_EQ(host.hessCalls, 1);
  EXPECT_EQ(host.dir, (std::vector<double>{1.0, 0.5, 0.0}));
  EXPECT_DOUBLE_EQ(out[0], 2.0);
  // An error left in the loaded model moves to the reduced model.
  host.failWith = 2015;
  x[0] = 2.0;
  ASSERT_EQ(mpre_fde_forward(R, &rec, 0, 0, 1, x, 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_EQ(R->nLastError, 2015);
  EXPECT_EQ(F->nLastError, 0);

  pre_record_free(&rec);
  KXdeleteModel(&R);
  KXdeleteModel(&F);
  KXdeleteEnv(&env);
}
