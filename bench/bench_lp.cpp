// Solves every MPS file of a folder of LP models (the netlib set of the benchmark data)
// with one method and one presolve level, and prints one line per model and a totals
// line, so that methods, presolve levels and versions of the library can be compared.
//
//   bench_lp [--method primal|dual|barrier|auto] [--presolve LEVEL] [--time-limit SEC]
//            [--cpu] [--min-time SEC] [DIR]
//
// DIR defaults to $KAVOR_DATA_DIR/lp.  Known optima come from DIR/optima.tsv; the
// relative error is |obj - opt| / max(1, |opt|), and a model counts as solved when
// KXoptimize returned 0 and the error is at most 1e-6.  After an error of KXoptimize
// the line shows the error instead of an objective.  --presolve sets
// KX_IPARAM_LP_PRELEVEL (0 turns presolve off; without the option the library's own
// default stays).  --time-limit sets KX_DPARAM_SOLVER_TIMLMT for each model (default
// 600 s).  --cpu shows the processor time of the solve instead of the elapsed time:
// on a machine shared with other work it varies much less between runs.  --min-time
// solves each model again from a fresh read until the solves took SEC seconds together
// (at most 10000 solves) and shows the fastest solve, so that models solved in a
// millisecond or less can be compared to a few per cent.
//
// With --method barrier each line also shows the barrier's iterations, its time, the
// share of that time spent in numeric factorizations, and the crossover time, read from
// the barrier's summary line in the log (the log is switched on for that and not
// printed); without a summary line only the iterations, from KX_IINFO_BAR_ITER.
//
// Each model is solved in a child process, so a model on which the library fails
// badly (a crash, or a solve that does not stop at its time limit) is reported and
// the run goes on with the next one.  Only the public header is used.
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
#include <ctime>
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
  std::string methodName = "dual";
  int method = KX_METHOD_DUAL_SIMPLEX;
  bool setPresolve = false;
  int presolve = 0;
  double timeLimit = 600.0;
  bool cpu = false;
  double minTime = 0.0;
};

// What the child process reports for one model (sent through a pipe as raw bytes).
struct Result {
  int readRc = 0;
  int optRc = 0;
  int status = KX_STATUS_UNKNOWN;
  int rows = 0, cols = 0, nnz = 0;
  int simIter = 0, barIter = 0;
  int haveObj = 0;
  double obj = 0.0;
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  // From the barrier's summary lines (summed over all barrier runs of the solve).
  int summaries = 0;
  double barSeconds = 0.0, factorSeconds = 0.0, crossoverSeconds = 0.0;
  int summaryIter = 0;
  char message[160] = "";
};

// Reads "Barrier summary: iterations N, barrier B s, factor F s, crossover C s ..." lines.
void summary_reader(KXmodel, const char *line, void *data) {
  Result *r = static_cast<Result *>(data);
  const char *p = line ? std::strstr(line, "Barrier summary:") : nullptr;
  if (!p) return;
  int it = 0;
  double b = 0.0, f = 0.0, c = 0.0;
  if (std::sscanf(p, "Barrier summary: iterations %d, barrier %lf s, factor %lf s, crossover %lf s",
                  &it, &b, &f, &c) == 4) {
    r->summaries++;
    r->summaryIter += it;
    r->barSeconds += b;
    r->factorSeconds += f;
    r->crossoverSeconds += c;
  }
}

const char *status_name(int s) {
  switch (s) {
    case KX_STATUS_OPTIMAL: return "OPTIMAL";
    case KX_STATUS_BASIC_OPTIMAL: return "BASIC_OPTIMAL";
    case KX_STATUS_INFEASIBLE: return "INFEASIBLE";
    case KX_STATUS_UNBOUNDED: return "UNBOUNDED";
    case KX_STATUS_FEASIBLE: return "FEASIBLE";
    case KX_STATUS_INFORUNB: return "INFORUNB";
    case KX_STATUS_LOCAL_OPTIMAL: return "LOCAL_OPTIMAL";
    case KX_STATUS_LOCAL_INFEASIBLE: return "LOCAL_INFEASIBLE";
    case KX_STATUS_CUTOFF: return "CUTOFF";
    case KX_STATUS_NUMERICAL_ERROR: return "NUMERICAL_ERROR";
    case KX_STATUS_UNLOADED: return "UNLOADED";
    case KX_STATUS_LOADED: return "LOADED";
    default: return "UNKNOWN";
  }
}

void usage(const char *prog) {
  std::fprintf(stderr,
               "usage: %s [--method primal|dual|barrier|auto] [--presolve LEVEL] "
               "[--time-limit SEC] [--cpu] [--min-time SEC] [DIR]\n",
               prog);
}

bool parse_number(const char *text, double *out) {
  char *end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_args(int argc, char **argv, Options *o) {
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    const bool hasValue = a + 1 < argc;
    if (arg == "--method" && hasValue) {
      const std::string v = argv[++a];
      if (v == "primal") o->method = KX_METHOD_PRIMAL_SIMPLEX;
      else if (v == "dual") o->method = KX_METHOD_DUAL_SIMPLEX;
      else if (v == "barrier") o->method = KX_METHOD_BARRIER;
      else if (v == "auto") o->method = KX_METHOD_AUTO;
      else return false;
      o->methodName = v;
    } else if (arg == "--presolve" && hasValue) {
      double v = 0;
      if (!parse_number(argv[++a], &v) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
      o->setPresolve = true;
      o->presolve = static_cast<int>(v);
    } else if (arg == "--time-limit" && hasValue) {
      if (!parse_number(argv[++a], &o->timeLimit) || o->timeLimit < 0) return false;
    } else if (arg == "--cpu") {
      o->cpu = true;
    } else if (arg == "--min-time" && hasValue) {
      if (!parse_number(argv[++a], &o->minTime) || o->minTime < 0) return false;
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
    o->dir = std::string(root) + "/lp";
  }
  return true;
}

double process_cpu_seconds() {
  timespec ts;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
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
    // Not a valid fixed-form file: try the free form on a fresh model.
    KXdeleteModel(&model);
    model = KXcreateModel(env, &err);
    r.readRc = model ? KXreadMPSFile(model, path.c_str(), 0) : err;
  }
  if (r.readRc != 0) {
    bench::copy_message(env, r.readRc, &r);
  } else {
    KXgetDimensions(model, &r.cols, &r.rows, nullptr, &r.nnz, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    int rc = KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, o.timeLimit);
    if (rc == 0 && o.method == KX_METHOD_BARRIER) {
      rc = KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1);
      if (rc == 0) rc = KXsetModelLogfunc(model, summary_reader, &r);
    }
    if (rc == 0 && o.setPresolve) rc = KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, o.presolve);
    if (rc != 0) {
      r.optRc = rc;
      bench::copy_message(env, rc, &r);
    } else {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = process_cpu_seconds();
      r.optRc = KXoptimize(model, o.method, &r.status);
      r.cpuSeconds = process_cpu_seconds() - c0;
      r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (r.optRc != 0) bench::copy_message(env, r.optRc, &r);
      r.haveObj = KXgetObjective(model, &r.obj) == 0;
      if (KXgetInfo(model, KX_IINFO_SIM_ITER, &r.simIter) != 0) r.simIter = 0;
      if (KXgetInfo(model, KX_IINFO_BAR_ITER, &r.barIter) != 0) r.barIter = 0;
    }
  }
  if (model) KXdeleteModel(&model);
  KXdeleteEnv(&env);
  return r;
}

// Solves the model once, or with --min-time again and again until the solves took that
// long together; the fastest solve's times go with the first solve's results.
Result solve_repeated(const Options &o, const std::string &path) {
  Result first = solve_one(o, path);
  if (o.minTime <= 0.0 || first.readRc != 0 || first.optRc != 0) return first;
  double spent = o.cpu ? first.cpuSeconds : first.seconds;
  for (int k = 1; k < 10000 && spent < o.minTime; ++k) {
    const Result again = solve_one(o, path);
    if (again.readRc != 0 || again.optRc != 0) break;
    spent += o.cpu ? again.cpuSeconds : again.seconds;
    first.seconds = std::min(first.seconds, again.seconds);
    first.cpuSeconds = std::min(first.cpuSeconds, again.cpuSeconds);
  }
  return first;
}

// Runs solve_repeated in a child process.
Result solve_isolated(const Options &o, const std::string &path) {
  const double limit = o.minTime > 0.0 ? o.timeLimit + 2.0 * o.minTime + 60.0 : o.timeLimit;
  return bench::run_isolated<Result>(limit, [&] { return solve_repeated(o, path); });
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
  std::printf("KAVOR %s, method %s, presolve %s, time limit %g s per model, %s%s\n", version,
              o.methodName.c_str(), o.setPresolve ? std::to_string(o.presolve).c_str() : "default",
              o.timeLimit, o.dir.c_str(), o.cpu ? ", processor seconds" : "");
  const bool barrier = o.method == KX_METHOD_BARRIER;
  std::printf("%-10s %7s %7s %8s %-16s %22s %10s %8s %9s", "model", "rows", "cols", "nonzeros",
              "status", "objective", "rel.error", "iter", "seconds");
  if (barrier) std::printf(" %6s %8s %6s %9s", "b.iter", "bar.s", "fact%", "xover.s");
  std::printf("\n");

  int solved = 0, count = 0;
  double totalSeconds = 0.0, totalFactor = 0.0, totalBarrier = 0.0, totalCrossover = 0.0;
  long long totalIter = 0, totalBarIter = 0;
  for (const std::string &file : files) {
    const std::string name = file.substr(0, file.size() - 4);
    Result r = solve_isolated(o, o.dir + "/" + file);
    if (o.cpu && r.readRc == 0) r.seconds = r.cpuSeconds;
    ++count;
    totalSeconds += r.seconds;
    totalIter += r.simIter;
    const auto opt = optima.find(name);
    char objText[32] = "-", errText[16] = "-";
    double relErr = INFINITY;
    if (r.readRc == 0 && r.optRc == 0 && r.haveObj) {
      std::snprintf(objText, sizeof objText, "%.10e", r.obj);
      if (opt != optima.end()) {
        relErr = std::fabs(r.obj - opt->second) / std::max(1.0, std::fabs(opt->second));
        std::snprintf(errText, sizeof errText, "%.2e", relErr);
      }
    }
    const bool ok = r.readRc == 0 && r.optRc == 0 && relErr <= 1e-6;
    solved += ok;
    const char *status = r.readRc != 0 ? "READ_FAILED" : status_name(r.status);
    std::printf(o.minTime > 0.0 ? "%-10s %7d %7d %8d %-16s %22s %10s %8d %9.6f"
                                : "%-10s %7d %7d %8d %-16s %22s %10s %8d %9.3f",
                name.c_str(), r.rows, r.cols, r.nnz, status, objText, errText, r.simIter, r.seconds);
    if (barrier) {
      if (r.summaries > 0) {
        std::printf(" %6d %8.3f %5.1f%% %9.3f", r.summaryIter, r.barSeconds,
                    r.barSeconds > 0.0 ? 100.0 * r.factorSeconds / r.barSeconds : 0.0,
                    r.crossoverSeconds);
        totalBarIter += r.summaryIter;
        totalFactor += r.factorSeconds;
        totalBarrier += r.barSeconds;
        totalCrossover += r.crossoverSeconds;
      } else if (r.barIter > 0) {
        // A library without the summary line still counts its barrier iterations.
        std::printf(" %6d %8s %6s %9s", r.barIter, "-", "-", "-");
        totalBarIter += r.barIter;
      } else {
        std::printf(" %6s %8s %6s %9s", "-", "-", "-", "-");
      }
    }
    if (r.message[0]) std::printf("  (%s)", r.message);
    if (opt == optima.end()) std::printf("  (no known optimum)");
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("total: %d of %d models solved to 1e-6, %.3f s, %lld simplex iterations", solved,
              count, totalSeconds, totalIter);
  if (barrier)
    std::printf("; barrier %lld iterations, factor %.1f%% of %.3f s barrier time, crossover %.3f s",
                totalBarIter, totalBarrier > 0.0 ? 100.0 * totalFactor / totalBarrier : 0.0,
                totalBarrier, totalCrossover);
  std::printf("\n");
  return 0;
}
