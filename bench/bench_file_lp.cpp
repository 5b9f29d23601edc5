// Solves every MPS file of a folder with the file-based LP method (KXsolveFileLP,
// automatic basket sizing) and prints one line per model: rows, columns, passes,
// seconds, the objective read back from the solution file and its relative error
// against the folder's optima.tsv, or the error code and error line of a refused file.
//
//   bench_file_lp [DIR]
//
// DIR defaults to $KAVOR_DATA_DIR/lp.  The relative error is
// |obj - opt| / max(1, |opt|); a model counts as solved when the run returned 0 and
// the error is at most 1e-6.  The solution files go to a temporary folder that is
// removed at the end.  Only the public header is used.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kavor.h"

namespace {

// The folder's model names, without the ".mps".
std::vector<std::string> mps_files(const std::string &dir) {
  std::vector<std::string> names = bench::model_files(dir);
  for (std::string &n : names) n.resize(n.size() - 4);
  return names;
}

}  // namespace

int main(int argc, char **argv) {
  std::string dir;
  if (argc > 1) {
    dir = argv[1];
  } else if (const char *root = std::getenv("KAVOR_DATA_DIR")) {
    dir = std::string(root) + "/lp";
  } else {
    std::fprintf(stderr, "usage: bench_file_lp [DIR] (or set KAVOR_DATA_DIR)\n");
    return 1;
  }
  const std::map<std::string, double> optima = bench::read_optima(dir);
  const std::vector<std::string> models = mps_files(dir);
  if (models.empty()) {
    std::fprintf(stderr, "no MPS files in %s\n", dir.c_str());
    return 1;
  }
  char tmpl[] = "/tmp/bench_file_lp_XXXXXX";
  const char *work = mkdtemp(tmpl);
  if (!work) {
    std::perror("mkdtemp");
    return 1;
  }
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  if (!env) {
    std::fprintf(stderr, "KXcreateEnv failed: %d\n", err);
    return 1;
  }
  std::printf("%-10s %6s %7s %6s %9s %18s %10s  %s\n", "model", "rows", "cols", "passes", "seconds",
              "objective", "rel.err", "result");
  int solved = 0, refused = 0, failed = 0;
  double totalSeconds = 0.0;
  for (const std::string &name : models) {
    const std::string mps = dir + "/" + name + ".mps";
    const std::string sol = std::string(work) + "/" + name + ".sol";
    KXmodel model = KXcreateModel(env, &err);
    int status = 0, rows = 0;
    int64_t cols = 0, line = -1;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = KXsolveFileLP(model, mps.c_str(), sol.c_str(), 0, 0, 0, &status, &rows, &cols, &line);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    KXdeleteModel(&model);
    totalSeconds += seconds;
    if (rc) {
      char text[512] = "";
      KXgetErrorMessage(env, rc, text);
      std::printf("%-10s %6s %7s %6s %9.2f %18s %10s  error %d at line %lld: %s\n", name.c_str(), "-", "-",
                  "-", seconds, "-", "-", rc, static_cast<long long>(line), text);
      ++refused;
      continue;
    }
    int fileStatus = 0, fileRows = 0, structural = 0, passes = 0;
    int64_t fileCols = 0;
    double obj = NAN, fileSeconds = 0.0;
    const int rr = status == KX_STATUS_INFEASIBLE
                       ? -1
                       : KXreadSolutionFileLP(sol.c_str(), 0, 0, 0, &fileStatus, &obj, &fileRows,
                                              &fileCols, &structural, &passes, &fileSeconds,
                                              nullptr, nullptr);
    std::remove(sol.c_str());
    const auto it = optima.find(name);
    const double rel = it == optima.end() || std::isnan(obj)
                           ? NAN
                           : std::fabs(obj - it->second) / std::max(1.0, std::fabs(it->second));
    const bool ok = rr == 0 && rel <= 1e-6;
    ok ? ++solved : ++failed;
    std::printf("%-10s %6d %7lld %6d %9.2f %18.10g %10.2e  %s\n", name.c_str(), rows,
                static_cast<long long>(cols), passes, seconds, obj, rel,
                ok ? "solved" : rr ? "no solution file" : "wrong objective");
  }
  KXdeleteEnv(&env);
  rmdir(work);
  std::printf("\n%d solved, %d refused, %d failed of %zu models; %.2f seconds in all\n", solved,
              refused, failed, models.size(), totalSeconds);
  return failed ? 2 : 0;
}
