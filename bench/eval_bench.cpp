// Times the gradient of a long sum of products, f = sum over i of x_i * x_(i+1), by
// forward derivatives (one pass per variable) and by the reverse-mode tape (one pass),
// through KXexecuteInstruct, and checks both against the exact gradient.
//
//   eval_bench [--vars N] [--repeat R]
//
// --vars sets the number of variables (default 2000); --repeat the number of gradient
// evaluations per method (default 20; the median seconds are shown).  Only the public
// header is used.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kavor.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  int n = 2000, repeat = 20;
  for (int a = 1; a + 1 < argc; a += 2) {
    if (!std::strcmp(argv[a], "--vars")) n = std::max(2, std::atoi(argv[a + 1]));
    if (!std::strcmp(argv[a], "--repeat")) repeat = std::max(1, std::atoi(argv[a + 1]));
  }
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = env ? KXcreateModel(env, &err) : nullptr;
  if (!model) {
    std::fprintf(stderr, "no model: %d\n", err);
    return 1;
  }
  std::vector<int> code;
  for (int i = 0; i + 1 < n; ++i) {
    code.insert(code.end(), {EP_PUSH_VAR, i, EP_PUSH_VAR, i + 1, EP_MULTIPLY});
    if (i > 0) code.push_back(EP_PLUS);
  }
  std::vector<double> lo(n, -10.0), up(n, 10.0), x(n);
  for (int j = 0; j < n; ++j) x[j] = std::sin(0.37 * j);
  const int sense[1] = {KX_MIN}, beg[1] = {0}, len[1] = {static_cast<int>(code.size())};
  err = KXloadInstruct(model, 0, 1, n, 0, sense, nullptr, nullptr, code.data(),
                       static_cast<int>(code.size()), nullptr, nullptr, x.data(), beg, len,
                       nullptr, nullptr, lo.data(), up.data());
  if (err) {
    std::fprintf(stderr, "load: %d\n", err);
    return 1;
  }
  std::vector<double> exact(n, 0.0), g(n, 0.0);
  for (int j = 0; j < n; ++j) exact[j] = (j > 0 ? x[j - 1] : 0.0) + (j + 1 < n ? x[j + 1] : 0.0);

  std::vector<double> tf, tr;
  double errF = 0.0, errR = 0.0;
  for (int r = 0; r < repeat; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int j = 0; j < n; ++j)
      if (KXexecuteInstruct(model, 2, 0, 0, j, 0, 0, x.data(), nullptr, nullptr, nullptr, &g[j],
                            nullptr, nullptr))
        return 1;
    tf.push_back(seconds_since(t0));
    for (int j = 0; j < n; ++j) errF = std::max(errF, std::fabs(g[j] - exact[j]));
    t0 = std::chrono::steady_clock::now();
    if (KXexecuteInstruct(model, -2, 0, 0, 0, 0, 0, x.data(), nullptr, nullptr, nullptr, g.data(),
                          nullptr, nullptr))
      return 1;
    tr.push_back(seconds_since(t0));
    for (int j = 0; j < n; ++j) errR = std::max(errR, std::fabs(g[j] - exact[j]));
  }
  std::printf("sum of %d products over %d variables, %zu code words\n", n - 1, n, code.size());
  std::printf("%-8s %14s %12s\n", "method", "seconds", "max error");
  std::printf("%-8s %14.6f %12.3g\n", "forward", median(tf), errF);
  std::printf("%-8s %14.6f %12.3g\n", "reverse", median(tr), errR);
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
  return 0;
}
