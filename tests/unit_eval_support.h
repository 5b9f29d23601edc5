// A model of instruction lists for the evaluator's tests: one objective and rows over
// nVars variables with bounds, loaded through KXloadInstruct, and shorthands for the
// calls of KXexecuteInstruct.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace evaltest {

using Words = std::vector<int>;

inline Words var(int j) { return {EP_PUSH_VAR, j}; }
inline Words num(int k) { return {EP_PUSH_NUM, k}; }
inline Words op(int code) { return {code}; }
inline Words op(int code, int w) { return {code, w}; }
inline Words cat(std::initializer_list<Words> parts) {
  Words w;
  for (const Words &p : parts) w.insert(w.end(), p.begin(), p.end());
  return w;
}

class EvalModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(env, nullptr);
    ASSERT_NE(model, nullptr);
    // Linear models keep their code too.
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  }
  // Replaces the model by a fresh one that keeps the code of linear models too.
  void fresh_model() {
    if (model) KXdeleteModel(&model);
    int err = 0;
    model = KXcreateModel(env, &err);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  }
  // Loads obj and rows ('L' rows) over nVars variables in [lo, up].
  int load(const Words &obj, const std::vector<Words> &rows, int nVars,
           const std::vector<double> &numbers = {}, double lo = -10.0, double up = 10.0) {
    Words code = obj;
    std::vector<int> beg, len;
    for (const Words &r : rows) {
      beg.push_back(static_cast<int>(code.size()));
      len.push_back(static_cast<int>(r.size()));
      code.insert(code.end(), r.begin(), r.end());
    }
    const int sense[1] = {KX_MIN}, objBeg[1] = {0}, objLen[1] = {static_cast<int>(obj.size())};
    std::vector<double> l(nVars, lo), u(nVars, up), x(nVars, 0.5);
    types.assign(rows.size(), 'L');
    // The functions are examined as written: no linearisation on load.
    if (int rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, 1)) return rc;
    return KXloadInstruct(model, static_cast<int>(rows.size()), 1, nVars,
                          static_cast<int>(numbers.size()), sense,
                          rows.empty() ? nullptr : types.c_str(), nullptr, code.data(),
                          static_cast<int>(code.size()), nullptr,
                          numbers.empty() ? nullptr : numbers.data(), x.data(), objBeg, objLen,
                          beg.empty() ? nullptr : beg.data(), len.empty() ? nullptr : len.data(),
                          l.data(), u.data());
  }
  // Value of function (set, index) at x; the status in *rc.
  double value(int set, int index, const std::vector<double> &x, int *rc = nullptr) {
    double v = -7.0;
    const int r = KXexecuteInstruct(model, 1, set, index, 0, 0, 0, x.data(), nullptr, nullptr, &v,
                                    nullptr, nullptr, nullptr);
    if (rc) *rc = r;
    return v;
  }
  std::vector<double> reverse(int set, int index, const std::vector<double> &x, int n) {
    std::vector<double> g(n, -7.0);
    EXPECT_EQ(KXexecuteInstruct(model, -2, set, index, 0, 0, 0, x.data(), nullptr, nullptr,
                                nullptr, g.data(), nullptr, nullptr),
              0);
    return g;
  }
  // The forward partial of function (set, index) in variable j at x (-7 when not
  // written); the status in *rc.
  double forward_partial(int set, int index, const std::vector<double> &x, int j,
                         int *rc = nullptr) {
    double d = -7.0;
    const int r = KXexecuteInstruct(model, 2, set, index, j, 0, 0, x.data(), nullptr, nullptr,
                                    nullptr, &d, nullptr, nullptr);
    if (rc) *rc = r;
    return d;
  }
  std::vector<double> forward(int set, int index, const std::vector<double> &x, int n) {
    std::vector<double> g(n, -7.0);
    for (int j = 0; j < n; ++j)
      EXPECT_EQ(KXexecuteInstruct(model, 2, set, index, j, 0, 0, x.data(), nullptr, nullptr,
                                  nullptr, &g[j], nullptr, nullptr),
                0);
    return g;
  }
  // Runs the Taylor work of the given order for function (set, index) at x; the status.
  int run_taylor(int set, int index, int order, const std::vector<double> &x) {
    return KXexecuteInstruct(model, 4, set, index, order, 0, 0, x.data(), nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
  }
  std::vector<double> taylor_gradient(int set, int index, const std::vector<double> &x, int n) {
    std::vector<double> g(n, -7.0);
    EXPECT_EQ(KXexecuteInstruct(model, 4, set, index, 1, 0, 0, x.data(), nullptr, nullptr,
                                nullptr, g.data(), nullptr, nullptr),
              0);
    return g;
  }
  EnvModel em;
  KXenv &env = em.env;
  KXmodel &model = em.model;
  std::string types;
};

}  // namespace evaltest
