// Fuzz target of the streaming MPS reader of the file-based LP method.
//
// The whole input is the MPS file.  Checked for every input: the solve ends with a code
// and never harms memory; a syntax error names a line of the file; a solve that reports
// an optimum leaves a solution file that reads back with the file's dimensions, and its
// objective agrees with the one of the same file read whole by the MPS reader and solved;
// both solves agree on whether the model is feasible (models whose numbers are all of a
// moderate size).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_in[128], g_sol[128];

void fail(const char *what) {
  std::fprintf(stderr, "sprint_fuzz: %s\n", what);
  std::abort();
}

KXmodel make_model() {
  int err = 0;
  KXmodel m = KXcreateModel(g_env, &err);
  if (!m) fail("no model");
  return m;
}

bool optimal(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
}

bool moderate(double v, bool bound) {
  const double a = std::fabs(v);
  return (bound && a >= 1e30) || a == 0.0 || (a >= 1e-3 && a <= 1e4);
}

// Whether every number of the model is 0 or of a moderate size: the two methods are
// compared on such models only, since their tolerances differ on badly scaled ones.
bool well_scaled(KXmodel m) {
  int n = 0, rows = 0, nnz = 0;
  if (KXgetDimensions(m, &n, &rows, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr) != 0)
    return false;
  std::vector<double> c(n + 1), b(rows + 1), a(nnz + 1), l(n + 1), u(n + 1);
  std::vector<char> t(rows + 1);
  std::vector<int> starts(n + 1), idx(nnz + 1);
  int sense = 0;
  double k = 0;
  if (KXgetLPData(m, &sense, &k, c.data(), b.data(), t.data(), starts.data(), nullptr, a.data(),
                  idx.data(), l.data(), u.data()) != 0)
    return false;
  for (int j = 0; j < n; ++j)
    if (!moderate(c[j], false) || !moderate(l[j], true) || !moderate(u[j], true)) return false;
  for (int i = 0; i < rows; ++i)
    if (!moderate(b[i], false)) return false;
  for (int p = 0; p < nnz; ++p)
    if (!moderate(a[p], false)) return false;
  return true;
}

// The status of the file read whole and solved (0 when it does not read or solve, or
// when it is badly scaled) and its optimum (NaN without one).
int whole_file_solve(double *obj) {
  KXmodel m = make_model();
  *obj = NAN;
  int status = 0;
  if (KXreadMPSFile(m, g_in, 0) != 0 || !well_scaled(m) || KXoptimize(m, 0, &status) != 0)
    status = 0;
  if (optimal(status)) KXgetInfo(m, KX_DINFO_POBJ, obj);
  KXdeleteModel(&m);
  return status;
}

bool decided(int status) {
  return optimal(status) || status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFEASIBLE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_in, sizeof g_in, "kavor_sprint_fuzz", ".mps");
  fuzz_scratch_path(g_sol, sizeof g_sol, "kavor_sprint_fuzz", ".sol");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::FILE *fp = std::fopen(g_in, "wb");
  if (!fp) fail("cannot write input");
  if (size > 0) std::fwrite(data, 1, size, fp);
  std::fclose(fp);
  std::size_t lines = 0;
  for (std::size_t k = 0; k < size; ++k) lines += data[k] == '\n';

  KXmodel model = make_model();
  int status = -99, cons = -1;
  std::int64_t vars = -1, errLine = -2;
  const int rc = KXsolveFileLP(model, g_in, g_sol, 0, 0, 0, &status, &cons, &vars, &errLine);
  KXdeleteModel(&model);
  if (errLine < -1 || errLine > static_cast<std::int64_t>(lines)) fail("error line out of range");
  if (rc != 0) return 0;
  double whole = NAN;
  const int wholeStatus = whole_file_solve(&whole);
  // Infeasibility and unboundedness are properties of the model, whichever method finds them.
  if (decided(status) && decided(wholeStatus) && (status == KX_STATUS_INFEASIBLE) !=
                                                     (wholeStatus == KX_STATUS_INFEASIBLE))
    fail("feasibility differs from the whole-file solve");
  if (!optimal(status)) return 0;
  int fStatus = 0, fCons = 0, structural = 0, passes = 0;
  std::int64_t fVars = 0;
  double obj = 0, seconds = 0;
  if (KXreadSolutionFileLP(g_sol, 0, 0, 0, &fStatus, &obj, &fCons, &fVars, &structural, &passes,
                           &seconds, nullptr, nullptr) != 0)
    fail("no solution file after an optimum");
  if (fCons != cons || fVars != vars) fail("solution file dimensions differ");
  if (std::isfinite(whole) && std::isfinite(obj) &&
      std::fabs(whole - obj) > 1e-6 * (1.0 + std::fabs(whole)))
    fail("objective differs from the whole-file solve");
  return 0;
}
