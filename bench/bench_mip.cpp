// Solves every MPS file of a folder of MIP models (the MIPLIB set of the benchmark data)
// with KXsolveMIP and prints one line per model and a totals line.
//
//   bench_mip [--time-limit SEC] [--pre-level LEVEL] [--heu-level LEVEL] [--cut-level LEVEL]
//             [--cut-level-tree LEVEL] [--preheu-level LEVEL] [--root] [DIR]
//
// DIR defaults to $KAVOR_DATA_DIR/mip.  Each model runs with KX_DPARAM_MIP_TIMLIM set to
// the time limit (default 60 s).  Per model: name, rows, columns, integer columns, MIP
// status, objective, best bound, relative error |obj - opt| / max(1, |opt|) against
// DIR/optima.tsv, branches, LPs, simplex iterations and seconds.  A model counts as
// solved when KXsolveMIP returned 0 with status optimal and the error is at most 1e-6.
// The totals give the solved count and the shifted geometric mean of the seconds
// (shift 1 s; an unsolved model counts with the time limit).
//
// --pre-level sets KX_IPARAM_MIP_PRELEVEL, --heu-level KX_IPARAM_MIP_HEULEVEL and --cut-level
// both KX_IPARAM_MIP_CUTLEVEL_TOP and KX_IPARAM_MIP_CUTLEVEL_TREE (default: the library's);
// --cut-level-tree then sets KX_IPARAM_MIP_CUTLEVEL_TREE alone.  --preheu-level sets
// KX_IPARAM_MIP_PREHEU_LEVEL (-1 to 3; 0 switches the pre-relaxation pass off).
// --root stops every model after the root (KX_IPARAM_MIP_BRANCH_LIMIT 0, its cut rounds
// included): the best bound column then holds the root bound, and each line ends with the
// clique, GUB cover, objective, disaggregation and flow cover cut counts of KXgetInfo,
// then the number of incumbents handed to the MIP callback with KX_IINFO_MIP_LTYPE 7
// ("lt7"), the relative gap |objective - bound| / max(1, |objective|) after the root
// ("gap", "-" without an incumbent), KX_DINFO_MIP_HEU_TIME in seconds ("heu") and its
// share of KX_DINFO_MIP_TOT_TIME in percent ("heu%").
// The column "first" gives the seconds to the first incumbent handed to the MIP callback
// and "lt" its KX_IINFO_MIP_LTYPE ("-" none).  Each line also
// gives the nonzeros and the reduced rows, columns and nonzeros after MIP presolve,
// and the number of points checked and found infeasible: every incumbent handed to
// the MIP callback and the final point are checked against the benchmark's own copy
// of the loaded data (rows and bounds within 1e-6, integrality within
// KX_DPARAM_MIP_INTTOL).  A model with an infeasible point does not count as solved.
//
// Each model is solved in a child process, so a model on which the library fails
// badly (a crash, or a solve that does not stop at its time limit) is reported and the
// run goes on with the next one.  Only the public header is used.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "kavor.h"

namespace {

struct Options {
  std::string dir;
  double timeLimit = 60.0;
  int preLevel = -1;  // -1: the library's default
  int heuLevel = -1;  // -1: the library's default
  int cutLevel = -1;  // -1: the library's default
  int cutLevelTree = -1;  // -1: as cutLevel
  bool preHeuSet = false;  // false: the library's default pre-relaxation level
  int preHeuLevel = -1;
  bool root = false;  // stop after the root
};

// The loaded data, kept to check every point the solver hands back.
struct Checker {
  int n = 0, m = 0;
  std::vector<double> b, l, u, a;
  std::vector<int> starts, rows;
  std::vector<char> rowTypes, colTypes;
  double intTol = 1e-6;
  int checked = 0, bad = 0;
  std::chrono::steady_clock::time_point start;
  double firstSeconds = -1.0;
  int firstType = -1;
  int type7 = 0;  // incumbents found by the tree heuristics (KX_IINFO_MIP_LTYPE 7)
  bool load(KXmodel model, int nz) {
    b.assign(m + 1, 0.0);
    l.assign(n + 1, 0.0);
    u.assign(n + 1, 0.0);
    a.assign(nz + 1, 0.0);
    starts.assign(n + 1, 0);
    rows.assign(nz + 1, 0);
    rowTypes.assign(m + 1, 'E');
    colTypes.assign(n + 1, 'C');
    if (KXgetLPData(model, nullptr, nullptr, nullptr, b.data(), rowTypes.data(), starts.data(),
                    nullptr, a.data(), rows.data(), l.data(), u.data()) != 0)
      return false;
    starts[n] = nz;
    if (n > 0 && KXgetVarType(model, colTypes.data()) != 0) return false;
    return KXgetModelDouParameter(model, KX_DPARAM_MIP_INTTOL, &intTol) == 0;
  }
  bool feasible(const double *x) const {
    std::vector<double> act(m + 1, 0.0);
    for (int j = 0; j < n; ++j) {
      if (!(x[j] >= l[j] - 1e-6 && x[j] <= u[j] + 1e-6)) return false;
      if (colTypes[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > intTol) return false;
      for (int p = starts[j]; p < starts[j + 1]; ++p) act[rows[p]] += a[p] * x[j];
    }
    for (int i = 0; i < m; ++i) {
      const double tol = 1e-6 * std::max(1.0, std::fabs(b[i]));
      const char t = rowTypes[i];
      if ((t == 'E' && std::fabs(act[i] - b[i]) > tol) || (t == 'L' && act[i] > b[i] + tol) ||
          (t == 'G' && act[i] < b[i] - tol))
        return false;
    }
    return true;
  }
  void check(const double *x) {
    ++checked;
    if (!feasible(x)) ++bad;
  }
};

int check_incumbent(KXmodel model, void *data, double, double *x) {
  Checker *c = static_cast<Checker *>(data);
  if (c->firstSeconds < 0.0) {
    c->firstSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - c->start).count();
    if (KXgetInfo(model, KX_IINFO_MIP_LTYPE, &c->firstType) != 0) c->firstType = -1;
  }
  int type = -1;
  if (KXgetInfo(model, KX_IINFO_MIP_LTYPE, &type) == 0 && type == 7) ++c->type7;
  c->check(x);
  return 0;
}

// What the child process reports for one model (sent through a pipe as raw bytes).
struct Result {
  int readRc = 0;
  int solveRc = 0;
  int status = KX_STATUS_UNKNOWN;
  int rows = 0, cols = 0, ints = 0, nnz = 0;
  int rdRows = 0, rdCols = 0, rdNnz = 0;
  int checked = 0, bad = 0;
  double firstSeconds = -1.0;
  int firstType = -1;
  int type7 = 0;
  double heuTime = 0.0, totTime = 0.0;
  int haveObj = 0, haveBound = 0;
  double obj = 0.0, bound = 0.0;
  int branches = 0, lps = 0, simIter = 0;
  int cliqueCuts = 0, gubCuts = 0, objCuts = 0, disaggCuts = 0, flowCuts = 0;
  double seconds = 0.0;
  char message[160] = "";
};

const char *status_name(int s) {
  switch (s) {
    case KX_STATUS_OPTIMAL: return "OPTIMAL";
    case KX_STATUS_INFEASIBLE: return "INFEASIBLE";
    case KX_STATUS_UNBOUNDED: return "UNBOUNDED";
    case KX_STATUS_FEASIBLE: return "FEASIBLE";
    case KX_STATUS_LOCAL_OPTIMAL: return "LOCAL_OPTIMAL";
    case KX_STATUS_LOCAL_INFEASIBLE: return "LOCAL_INFEASIBLE";
    case KX_STATUS_NUMERICAL_ERROR: return "NUMERICAL_ERROR";
    default: return "UNKNOWN";
  }
}

void usage(const char *prog) {
  std::fprintf(stderr,
               "usage: %s [--time-limit SEC] [--pre-level LEVEL] [--heu-level LEVEL] [--cut-level LEVEL] "
               "[--cut-level-tree LEVEL] [--preheu-level LEVEL] [--root] [DIR]\n",
               prog);
}

bool parse_args(int argc, char **argv, Options *o) {
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--time-limit" && a + 1 < argc) {
      char *end = nullptr;
      const double v = std::strtod(argv[++a], &end);
      if (end == argv[a] || *end != '\0' || !std::isfinite(v) || v < 0) return false;
      o->timeLimit = v;
    } else if (arg == "--pre-level" && a + 1 < argc) {
      char *end = nullptr;
      const long v = std::strtol(argv[++a], &end, 0);
      if (end == argv[a] || *end != '\0' || v < 0 || v > 0x7fffffffL) return false;
      o->preLevel = static_cast<int>(v);
    } else if (arg == "--heu-level" && a + 1 < argc) {
      char *end = nullptr;
      const long v = std::strtol(argv[++a], &end, 0);
      if (end == argv[a] || *end != '\0' || v < 0 || v > 0x7fffffffL) return false;
      o->heuLevel = static_cast<int>(v);
    } else if (arg == "--cut-level" && a + 1 < argc) {
      char *end = nullptr;
      const long v = std::strtol(argv[++a], &end, 0);
      if (end == argv[a] || *end != '\0' || v < 0 || v > 0x7fffffffL) return false;
      o->cutLevel = static_cast<int>(v);
    } else if (arg == "--cut-level-tree" && a + 1 < argc) {
      char *end = nullptr;
      const long v = std::strtol(argv[++a], &end, 0);
      if (end == argv[a] || *end != '\0' || v < 0 || v > 0x7fffffffL) return false;
      o->cutLevelTree = static_cast<int>(v);
    } else if (arg == "--preheu-level" && a + 1 < argc) {
      char *end = nullptr;
      const long v = std::strtol(argv[++a], &end, 0);
      if (end == argv[a] || *end != '\0' || v < -1 || v > 3) return false;
      o->preHeuSet = true;
      o->preHeuLevel = static_cast<int>(v);
    } else if (arg == "--root") {
      o->root = true;
    } else if (!arg.empty() && arg[0] != '-' && o->dir.empty()) {
      o->dir = arg;
    } else {
      return false;
    }
  }
  if (o->dir.empty()) {
    const char *root = std::getenv("KAVOR_DATA_DIR");
    if (!root || !*root) {
      std::fprintf(stderr, "no folder given and KAVOR_DATA_DIR is not set\n");
      return false;
    }
    o->dir = std::string(root) + "/mip";
  }
  return true;
}

int integer_columns(KXmodel model, int n) {
  std::vector<char> types(static_cast<size_t>(n) + 1, 'C');
  if (n > 0 && KXgetVarType(model, types.data()) != 0) return 0;
  return static_cast<int>(std::count_if(types.begin(), types.begin() + n,
                                        [](char t) { return t != 'C'; }));
}

// Reads and solves one model; runs in the child process.
Result solve_one(const Options &o, const std::string &path) {
  Result r;
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  if (!env) {
    r.readRc = err ? err : -1;
    std::snprintf(r.message, sizeof r.message, "KXcreateEnv failed with %d", err);
    return r;
  }
  KXmodel model = KXcreateModel(env, &err);
  if (!model) {
    r.readRc = err ? err : -1;
    bench::copy_message(env, r.readRc, &r);
    KXdeleteEnv(&env);
    return r;
  }
  r.readRc = KXreadMPSFile(model, path.c_str(), 1);
  if (r.readRc == KXERR_ERROR_IN_MPS_FILE) {
    KXdeleteModel(&model);
    model = KXcreateModel(env, &err);
    r.readRc = model ? KXreadMPSFile(model, path.c_str(), 0) : err;
  }
  if (r.readRc != 0) {
    bench::copy_message(env, r.readRc, &r);
  } else {
    KXgetDimensions(model, &r.cols, &r.rows, nullptr, &r.nnz, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    r.ints = integer_columns(model, r.cols);
    Checker checker;
    checker.n = r.cols;
    checker.m = r.rows;
    int rc = checker.load(model, r.nnz) ? 0 : -1;
    if (rc == 0) rc = KXsetModelDouParameter(model, KX_DPARAM_MIP_TIMLIM, o.timeLimit);
    if (rc == 0 && o.preLevel >= 0) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_PRELEVEL, o.preLevel);
    if (rc == 0 && o.heuLevel >= 0) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_HEULEVEL, o.heuLevel);
    if (rc == 0 && o.cutLevel >= 0) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_CUTLEVEL_TOP, o.cutLevel);
    if (rc == 0 && o.cutLevel >= 0) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_CUTLEVEL_TREE, o.cutLevel);
    if (rc == 0 && o.cutLevelTree >= 0)
      rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_CUTLEVEL_TREE, o.cutLevelTree);
    if (rc == 0 && o.preHeuSet) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_PREHEU_LEVEL, o.preHeuLevel);
    if (rc == 0 && o.root) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_BRANCH_LIMIT, 0);
    if (rc == 0) rc = KXsetMIPCallback(model, check_incumbent, &checker);
    if (rc != 0) {
      r.solveRc = rc;
      bench::copy_message(env, rc, &r);
    } else {
      const auto t0 = std::chrono::steady_clock::now();
      checker.start = t0;
      r.solveRc = KXsolveMIP(model, &r.status);
      r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (r.solveRc != 0) bench::copy_message(env, r.solveRc, &r);
      r.haveObj = KXgetMIPSolution(model, &r.obj, nullptr) == 0;
      r.haveBound = KXgetInfo(model, KX_DINFO_MIP_BESTBOUND, &r.bound) == 0;
      if (KXgetInfo(model, KX_IINFO_MIP_BRANCHCOUNT, &r.branches) != 0) r.branches = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_LPCOUNT, &r.lps) != 0) r.lps = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_SIM_ITER, &r.simIter) != 0) r.simIter = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_CLIQUE_CUTS, &r.cliqueCuts) != 0) r.cliqueCuts = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_GUB_COVER_CUTS, &r.gubCuts) != 0) r.gubCuts = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_OBJ_CUT, &r.objCuts) != 0) r.objCuts = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_DISAGG_CUTS, &r.disaggCuts) != 0) r.disaggCuts = 0;
      if (KXgetInfo(model, KX_IINFO_MIP_FLOW_COVER_CUTS, &r.flowCuts) != 0) r.flowCuts = 0;
      if (KXgetInfo(model, KX_IINFO_NUM_RDCONS, &r.rdRows) != 0) r.rdRows = -1;
      if (KXgetInfo(model, KX_IINFO_NUM_RDVARS, &r.rdCols) != 0) r.rdCols = -1;
      if (KXgetInfo(model, KX_IINFO_NUM_RDNONZ, &r.rdNnz) != 0) r.rdNnz = -1;
      std::vector<double> x(static_cast<size_t>(r.cols) + 1, 0.0);
      if (r.haveObj && KXgetMIPSolution(model, nullptr, x.data()) == 0) checker.check(x.data());
      r.checked = checker.checked;
      r.bad = checker.bad;
      r.firstSeconds = checker.firstSeconds;
      r.firstType = checker.firstType;
      r.type7 = checker.type7;
      if (KXgetInfo(model, KX_DINFO_MIP_HEU_TIME, &r.heuTime) != 0) r.heuTime = 0.0;
      if (KXgetInfo(model, KX_DINFO_MIP_TOT_TIME, &r.totTime) != 0) r.totTime = 0.0;
    }
  }
  if (model) KXdeleteModel(&model);
  KXdeleteEnv(&env);
  return r;
}

// Runs solve_one in a child process.
Result solve_isolated(const Options &o, const std::string &path) {
  return bench::run_isolated<Result>(o.timeLimit, [&] { return solve_one(o, path); });
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parse_args(argc, argv, &o)) {
    usage(argv[0]);
    return 2;
  }
  struct stat st;
  if (stat(o.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "no such folder: %s\n", o.dir.c_str());
    return 2;
  }
  const std::map<std::string, double> optima = bench::read_optima(o.dir);
  const std::vector<std::string> files = bench::model_files(o.dir);
  if (files.empty()) {
    std::fprintf(stderr, "no .mps file in %s\n", o.dir.c_str());
    return 2;
  }
  char version[16] = "", build[256] = "";
  KXgetVersionInfo(version, build);
  std::printf("KAVOR %s, KXsolveMIP, time limit %g s per model, %s\n", version, o.timeLimit,
              o.dir.c_str());
  std::printf("%-10s %6s %6s %6s %7s %6s %6s %7s %-10s %17s %17s %9s %8s %6s %9s %8s %5s %4s %7s %3s\n",
              "model", "rows", "cols", "ints", "nnz", "rdrows", "rdcols", "rdnnz", "status",
              "objective", "best bound", "rel.error", "branches", "LPs", "iter", "seconds",
              "chkd", "bad", "first", "lt");
  if (o.root)
    std::printf("%-10s root mode: the best bound is the root bound; then clique, gub, obj, disagg, flow cuts, "
                "lt7, gap, heu, heu%%\n",
                "");
  int solved = 0, count = 0, badPoints = 0;
  double logSum = 0.0;
  for (const std::string &file : files) {
    const std::string name = file.substr(0, file.size() - 4);
    const Result r = solve_isolated(o, o.dir + "/" + file);
    ++count;
    const auto opt = optima.find(name);
    char objText[32] = "-", boundText[32] = "-", errText[16] = "-";
    double relErr = INFINITY;
    if (r.readRc == 0 && r.haveObj) {
      std::snprintf(objText, sizeof objText, "%.9e", r.obj);
      if (opt != optima.end()) {
        relErr = std::fabs(r.obj - opt->second) / std::max(1.0, std::fabs(opt->second));
        std::snprintf(errText, sizeof errText, "%.2e", relErr);
      }
    }
    if (r.readRc == 0 && r.haveBound) std::snprintf(boundText, sizeof boundText, "%.9e", r.bound);
    const bool ok = r.readRc == 0 && r.solveRc == 0 && r.status == KX_STATUS_OPTIMAL &&
                    relErr <= 1e-6 && r.bad == 0;
    badPoints += r.bad;
    solved += ok;
    logSum += std::log((ok ? r.seconds : std::max(r.seconds, o.timeLimit)) + 1.0);
    const char *status = r.readRc != 0 ? "READ_FAIL" : status_name(r.status);
    char firstText[16] = "-", typeText[8] = "-";
    if (r.readRc == 0 && r.firstSeconds >= 0.0) {
      std::snprintf(firstText, sizeof firstText, "%.2f", r.firstSeconds);
      std::snprintf(typeText, sizeof typeText, "%d", r.firstType);
    }
    std::printf("%-10s %6d %6d %6d %7d %6d %6d %7d %-10s %17s %17s %9s %8d %6d %9d %8.2f %5d %4d %7s %3s",
                name.c_str(), r.rows, r.cols, r.ints, r.nnz, r.rdRows, r.rdCols, r.rdNnz, status,
                objText, boundText, errText, r.branches, r.lps, r.simIter, r.seconds, r.checked,
                r.bad, firstText, typeText);
    if (o.root) {
      std::printf(" %5d %5d %3d %5d %5d", r.cliqueCuts, r.gubCuts, r.objCuts, r.disaggCuts, r.flowCuts);
      char gapText[16] = "-";
      if (r.readRc == 0 && r.haveObj && r.haveBound)
        std::snprintf(gapText, sizeof gapText, "%.2e",
                      std::fabs(r.obj - r.bound) / std::max(1.0, std::fabs(r.obj)));
      std::printf(" %4d %9s %7.2f %5.1f", r.type7, gapText, r.heuTime,
                  r.totTime > 0.0 ? 100.0 * r.heuTime / r.totTime : 0.0);
    }
    if (r.message[0]) std::printf("  (%s)", r.message);
    if (opt == optima.end()) std::printf("  (no known optimum)");
    std::printf("\n");
    std::fflush(stdout);
  }
  const double sgm = std::exp(logSum / std::max(count, 1)) - 1.0;
  std::printf("total: %d of %d models solved to 1e-6, shifted geometric mean %.2f s (shift 1 s), "
              "%d infeasible points\n",
              solved, count, sgm, badPoints);
  return 0;
}
