// The file writers and readers when memory runs out: whichever allocation of the call
// fails (the stream the C library opens included), the call gives 2001 or does its
// whole work, and once the environment is deleted nothing it took stays on the heap.
// A stream that could not be opened for want of memory was reported as a file that
// cannot be opened (2002); the stochastic writer left its stream open when memory ran
// out part-way through the stoch file; the basis token writer let std::bad_alloc out
// of KXwriteBasis; the parameter writer and reader and the start-point reader skipped
// what they could not read and reported success.  The block-file and time-file readers
// took a name table that could not be made for a name the model lacks (2302).  The
// KAVOR, BRAXE and solution writers reported the stream they could not make as a file
// that cannot be opened (2002); the dual writers wrote a dual whose names could not be
// stored, under made-up names, and reported success.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "api_alloc_failure.h"
#include "api_instruct_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using mpstest::TempFile;

// Newsvendor with an integer order: order x (cost 2, x <= 5), buy y (cost 3) with
// x + y >= d, d = 2.5, 4, 6 with probabilities 0.3, 0.3, 0.4.
int load_newsvendor(KXmodel m) {
  const double c[2] = {2, 3}, b[2] = {5, 0}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
  const double val[3] = {1, 1, 1};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u);
  if (!rc) rc = KXloadVarType(m, "IC");
  const int rowStages[2] = {0, 1}, colStages[2] = {0, 1};
  if (!rc) rc = KXloadStageData(m, 2, rowStages, colStages);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double probs[] = {0.3, 0.3, 0.4}, vals[] = {2.5, 4, 6};
  if (!rc) rc = KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 3, probs, vals, KX_REPLACE);
  return rc;
}


int load_p0033(KXmodel m) { return KXreadMPSFile(m, mpstest::data_path("p0033.mps").c_str(), 1); }

// The files of one call, for the comparison with the call that nothing disturbed (the
// first line of an instruction-list file names the file, which differs from run to run).
struct Files {
  TempFile a{"a"}, b{"b"}, c{"c"};
  static std::string body(std::string t) {
    if (t.rfind("BEGINMODEL", 0) == 0) t.erase(0, t.find('\n'));
    return t;
  }
  std::string text() const { return body(a.read()) + "|" + b.read() + "|" + c.read(); }
};

struct Case {
  const char *name;
  int (*load)(KXmodel);               // null: the call starts from an empty model
  int (*call)(KXmodel, const Files &);  // 0 or an error code
  // 0: the heap is checked after every failure; else only up to this allocation (past
  // it Clp solves, whose model cannot be destroyed once one of its own allocations failed).
  long heapUntil = 0;
};

int write_smps(KXmodel m, const Files &f) { return KXwriteSMPSFile(m, f.a.c_str(), f.b.c_str(), f.c.c_str(), 0); }
int write_mps(KXmodel m, const Files &f) { return KXwriteMPSFile(m, f.a.c_str(), 0); }
int write_mpi(KXmodel m, const Files &f) { return KXwriteMPIFile(m, f.a.c_str()); }
// The reader's model, kept in plain ints while the heap is watched.
int g_read[3];
const std::string kAfiro = mpstest::data_path("lp/afiro.lp");
int read_lp(KXmodel m, const Files &) {
  const int rc = KXreadLPFile(m, kAfiro.c_str());
  if (rc) return rc;
  if (KXgetInfo(m, KX_IINFO_NUM_CONS, &g_read[0]) || KXgetInfo(m, KX_IINFO_NUM_VARS, &g_read[1]) ||
      KXgetInfo(m, KX_IINFO_NUM_NONZ, &g_read[2]))
    return -1;
  return 0;
}

// Small LPs for the reports: x + y >= 4 with x + y <= 2 has no solution; max x + y
// with x - y <= 1 is unbounded.
int load_two_columns(KXmodel m, int sense, const char *types, const double *val) {
  const double c[2] = {1, 1}, b[2] = {4, 2}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int rows = types[1] ? 2 : 1;
  const int beg[3] = {0, rows, 2 * rows}, idx[4] = {0, rows - 1, 0, rows - 1};
  const double rhs[1] = {1};
  return KXloadLPData(m, rows, 2, sense, 0, c, rows == 2 ? b : rhs, types, 2 * rows, beg, nullptr, val,
                      idx, l, u);
}
int load_iis(KXmodel m) {
  const double val[4] = {1, 1, 1, 1};
  int rc = load_two_columns(m, KX_MIN, "GL", val);
  int status = 0;
  if (!rc) rc = KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status);
  if (!rc && status != KX_STATUS_INFEASIBLE) rc = -1;
  return rc ? rc : KXfindIIS(m, 1);
}
int load_ius(KXmodel m) {
  const double val[2] = {1, -1};
  int rc = load_two_columns(m, KX_MAX, "L", val);
  int status = 0;
  if (!rc) rc = KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status);
  if (!rc && status != KX_STATUS_UNBOUNDED) rc = -1;
  return rc ? rc : KXfindIUS(m, 1);
}
int load_solved_afiro(KXmodel m) {
  int rc = KXreadMPSFile(m, mpstest::data_path("afiro.mps").c_str(), 1);
  int status = 0;
  if (!rc) rc = KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status);
  return rc ? rc : status == KX_STATUS_BASIC_OPTIMAL ? 0 : -1;
}
int load_afiro(KXmodel m) { return KXreadMPSFile(m, mpstest::data_path("afiro.mps").c_str(), 1); }

// Files the readers read, written by the case's load (outside the failing window).
const TempFile kIn{"in"};
int load_afiro_basis(KXmodel m) {
  const int rc = load_solved_afiro(m);
  return rc ? rc : KXwriteBasis(m, kIn.c_str(), 1);
}
int load_afiro_blocks(KXmodel m) {
  const int rc = load_afiro(m);
  return rc ? rc : KXfindBlockStructure(m, 0, 2);
}
int load_afiro_param_file(KXmodel m) {
  int rc = load_afiro(m);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0);
  if (!rc) rc = KXwriteModelParameter(m, kIn.c_str());
  char companion[512];
  std::snprintf(companion, sizeof companion, "%s_param.csv", kIn.c_str());
  std::remove(companion);
  return rc ? rc : KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 126);
}

int load_afiro_start_file(KXmodel m) {
  kIn.write("X01 1.5\nX02 2.5\n");
  return load_afiro(m);
}
int load_afiro_priority_file(KXmodel m) {
  kIn.write("X01 5\nX02 7\n");
  return load_afiro(m);
}

int write_iis(KXmodel m, const Files &f) { return KXwriteIIS(m, f.a.c_str()); }
int write_ius(KXmodel m, const Files &f) { return KXwriteIUS(m, f.a.c_str()); }
int write_basis_binary(KXmodel m, const Files &f) { return KXwriteBasis(m, f.a.c_str(), 1); }
int write_basis_matrix(KXmodel m, const Files &f) { return KXwriteBasis(m, f.a.c_str(), 2); }
int write_basis_tokens(KXmodel m, const Files &f) { return KXwriteBasis(m, f.a.c_str(), 3); }
int write_blocks(KXmodel m, const Files &f) { return KXwriteBlockStructure(m, f.a.c_str()); }
int write_kavor(KXmodel m, const Files &f) { return KXwriteKAVORFile(m, f.a.c_str()); }
int write_dual_kavor(KXmodel m, const Files &f) { return KXwriteDualKAVORFile(m, f.a.c_str(), KX_MIN); }
int write_dual_mps(KXmodel m, const Files &f) { return KXwriteDualMPSFile(m, f.a.c_str(), 0, KX_MIN); }
int write_braxe(KXmodel m, const Files &f) { return KXwriteBRAXEFile(m, f.a.c_str()); }
int write_solution(KXmodel m, const Files &f) { return KXwriteSolution(m, f.a.c_str()); }
int write_short_solution(KXmodel m, const Files &f) { return KXwriteSolutionOfType(m, f.a.c_str(), 3); }
int write_params(KXmodel m, const Files &f) {
  const int rc = KXwriteModelParameter(m, f.a.c_str());
  char companion[512];
  std::snprintf(companion, sizeof companion, "%s_param.csv", f.a.c_str());
  std::remove(companion);
  return rc;
}
int read_basis(KXmodel m, const Files &) {
  const int rc = KXreadBasis(m, kIn.c_str(), 1);
  int cs[32], rs[27];
  if (rc || KXgetBasis(m, cs, rs)) return rc ? rc : -1;
  g_read[0] = g_read[1] = 0;
  for (int j = 0; j < 32; ++j) g_read[0] += cs[j] >= 0;
  for (int i = 0; i < 27; ++i) g_read[1] += rs[i] >= 0;
  return 0;
}
const std::string kAfiroMps = mpstest::data_path("afiro.mps");
int read_start(KXmodel m, const Files &) {
  const int rc = KXreadVarStartPoint(m, kIn.c_str());
  double x[32];
  if (rc || KXgetVarStartPoint(m, x)) return rc ? rc : -1;
  g_read[0] = static_cast<int>(x[0] * 10);
  g_read[1] = static_cast<int>(x[1] * 10);
  return 0;
}
int read_priorities(KXmodel m, const Files &) { return KXreadVarPriorities(m, kIn.c_str()); }
int read_mps(KXmodel m, const Files &) {
  const int rc = KXreadMPSFile(m, kAfiroMps.c_str(), 1);
  if (rc) return rc;
  return KXgetInfo(m, KX_IINFO_NUM_CONS, &g_read[0]) || KXgetInfo(m, KX_IINFO_NUM_NONZ, &g_read[1]);
}
int read_params(KXmodel m, const Files &) {
  const int rc = KXreadModelParameter(m, kIn.c_str());
  if (rc) return rc;
  return KXgetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, &g_read[0]);
}

// The block file of afiro's found structure, written from a model of its own: a model
// that has stage names does not read another block file.
int load_afiro_block_file(KXmodel m) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel w = env ? KXcreateModel(env, &err) : nullptr;
  int rc = w ? load_afiro_blocks(w) : -1;
  if (!rc) rc = KXwriteBlockStructure(w, kIn.c_str());
  if (w) KXdeleteModel(&w);
  if (env) KXdeleteEnv(&env);
  return rc ? rc : load_afiro(m);
}
int read_blocks(KXmodel m, const Files &) {
  const int rc = KXreadBlockStructure(m, kIn.c_str());
  if (rc) return rc;
  int type = 0, rb[27], cb[32];
  if (KXgetBlockStructure(m, &g_read[0], rb, cb, &type)) return -1;
  g_read[1] = rb[26];
  g_read[2] = cb[31];
  return 0;
}
const std::string kBugCore = mpstest::data_path("stoch/bug.cor"),
                  kBugTime = mpstest::data_path("stoch/bug.time"),
                  kBugStoch = mpstest::data_path("stoch/bug.stoch");
int read_smps(KXmodel m, const Files &) {
  const int rc = KXreadSMPSFile(m, kBugCore.c_str(), kBugTime.c_str(), kBugStoch.c_str(), 0);
  if (rc) return rc;
  // (The scenario count builds the event tree, which allocates.)
  return KXgetInfo(m, KX_IINFO_NUM_CONS, &g_read[0]) || KXgetInfo(m, KX_IINFO_NUM_VARS, &g_read[1]) ||
         KXgetStocInfo(m, KX_IINFO_STOC_NUM_STAGES, -1, &g_read[2]);
}
// A template file of two items; the values line is the model's and not compared.
int load_solved_afiro_template(KXmodel m) {
  kIn.write("Objective %g PRIMAL_OBJ\nIterations %d SIM_ITER\n");
  return load_solved_afiro(m);
}
int formatted_info(KXmodel m, const Files &) {
  char header[1024], values[1024];
  const int rc = KXgetFormattedInfo(m, kIn.c_str(), header, values, 0);
  if (!rc) g_read[0] = static_cast<int>(std::string(header).size());
  return rc;
}
int solved_bug(KXmodel m) {
  int rc = KXreadSMPSFile(m, kBugCore.c_str(), kBugTime.c_str(), kBugStoch.c_str(), 0), status = 0;
  if (!rc) rc = KXsolveSP(m, &status);
  return rc;
}
int write_scenario_solution(KXmodel m, const Files &f) {
  return KXwriteScenarioSolutionFile(m, 1, f.a.c_str());
}
const std::string kAfiroPath = mpstest::data_path("afiro.mps");
// The file-based LP method on max x + 2y with x + y <= 4, x, y <= 3 (written by the
// load); the solution file holds the run's time, so only the counts are compared.
const TempFile kSolution{"sol"};
int load_small_mps_file(KXmodel) {
  kIn.write("NAME SMALL\nROWS\n N OBJ\n L R1\nCOLUMNS\n X OBJ -1 R1 1\n Y OBJ -2 R1 1\nRHS\n"
            " RHS R1 4\nBOUNDS\n UP BND X 3\n UP BND Y 3\nENDATA\n");
  return 0;
}
int solve_file_lp(KXmodel m, const Files &) {
  int status = 0, cons = 0;
  int64_t vars = 0, line = 0;
  const int rc = KXsolveFileLP(m, kIn.c_str(), kSolution.c_str(), 0, 0, 0, &status, &cons, &vars, &line);
  if (rc) return rc;
  g_read[0] = status;
  g_read[1] = cons;
  g_read[2] = static_cast<int>(vars);
  return 0;
}
int load_afiro_solution_file(KXmodel m) {
  int status = 0;
  return KXsolveFileLP(m, kAfiroPath.c_str(), kIn.c_str(), 0, 0, 0, &status, nullptr, nullptr, nullptr);
}
int read_solution_file(KXmodel, const Files &) {
  int status = 0, cons = 0;
  int64_t vars = 0;
  double obj = 0.0;
  const int rc = KXreadSolutionFileLP(kIn.c_str(), 0, 0, 0, &status, &obj, &cons, &vars, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  if (rc) return rc;
  g_read[0] = status;
  g_read[1] = cons;
  g_read[2] = static_cast<int>(obj * 1000);
  return 0;
}

// A new sparse-vector store (its index and data files); the names are made by the
// load, outside the failing window.
std::string g_store, g_storeIndex, g_storeData;
int load_store_names(KXmodel) {
  g_store = kIn.path + "_store";
  g_storeIndex = g_store + ".coff";
  g_storeData = g_store + ".spv";
  return 0;
}
int new_spv_store(KXmodel, const Files &) {
  int rc = 0;
  SpvFile *store = KXbioNewFile(nullptr, g_store.c_str(), &rc);
  if (store) {
    g_read[0] = KXbioGetSPVCount(store);
    rc = KXbioCloseFile(store);
  }
  std::remove(g_storeIndex.c_str());
  std::remove(g_storeData.c_str());
  return rc;
}

class FileAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(FileAllocFailure, AFailedAllocationGives2001AndLeavesNothingOnTheHeap) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  // One run in a fresh environment: its result, the files it wrote and the heap it left.
  auto run = [&](long k, long *total, int *rc, std::string *files, long *left) {
    const Files f;
    g_read[0] = g_read[1] = g_read[2] = -1;
    {
      kxtest::HeapBalance heap;
      {
        int err = 0;
        KXenv env = KXcreateEnv(&err);
        KXmodel m = env ? KXcreateModel(env, &err) : nullptr;
        *rc = m && (!c.load || c.load(m) == 0) ? 0 : -2;
        if (*rc == 0) {
          if (k > 0) {
            kxtest::AllocFailure fail(k, true);
            *rc = c.call(m, f);
          } else {
            kxtest::AllocCount count(true);
            *rc = c.call(m, f);
            *total = kxtest::AllocCount::count();
          }
        }
        if (m) KXdeleteModel(&m);
        if (env) KXdeleteEnv(&env);
      }
      *left = heap.bytes();
    }
    *files = f.text() + std::to_string(g_read[0]) + " " + std::to_string(g_read[1]) + " " +
             std::to_string(g_read[2]);
  };
  long total = 0, left = 0;
  int rc = -1;
  std::string want;
  run(0, &total, &rc, &want, &left);  // what the first call of the process sets up once
  run(0, &total, &rc, &want, &left);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(left, 0);
  ASSERT_GT(total, 0);
  std::string wrong, leaks;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    std::string got;
    run(k, &total, &rc, &got, &left);
    const std::string at = " k" + std::to_string(k);
    if (rc != 0) {
      ++failures;
      if (rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
    } else if (got != want) {
      wrong += at + ": other files";
    }
    if (left != 0 && (c.heapUntil == 0 || k <= c.heapUntil)) leaks += at + ": " + std::to_string(left);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(leaks, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, FileAllocFailure,
                         ::testing::Values(Case{"write_smps", load_newsvendor, write_smps},
                                           Case{"write_mps", load_p0033, write_mps},
                                           Case{"write_mpi", kxinst::load_log_line, write_mpi},
                                           Case{"read_lp", nullptr, read_lp},
                                           Case{"write_iis", load_iis, write_iis},
                                           Case{"write_ius", load_ius, write_ius},
                                           Case{"write_basis_binary", load_solved_afiro, write_basis_binary},
                                           Case{"write_basis_matrix", load_solved_afiro, write_basis_matrix},
                                           Case{"write_basis_tokens", load_solved_afiro, write_basis_tokens},
                                           Case{"write_blocks", load_afiro_blocks, write_blocks},
                                           Case{"write_kavor", load_afiro, write_kavor},
                                           Case{"write_dual_kavor", load_afiro, write_dual_kavor},
                                           Case{"write_dual_mps", load_afiro, write_dual_mps},
                                           Case{"write_braxe", load_afiro, write_braxe},
                                           Case{"write_solution", load_solved_afiro, write_solution},
                                           Case{"write_short_solution", load_solved_afiro,
                                                write_short_solution},
                                           Case{"write_params", load_afiro, write_params},
                                           Case{"read_basis", load_afiro_basis, read_basis},
                                           Case{"read_start", load_afiro_start_file, read_start},
                                           Case{"read_priorities", load_afiro_priority_file, read_priorities},
                                           Case{"read_mps", nullptr, read_mps},
                                           Case{"read_params", load_afiro_param_file, read_params},
                                           Case{"read_blocks", load_afiro_block_file, read_blocks},
                                           Case{"read_smps", nullptr, read_smps},
                                           Case{"formatted_info", load_solved_afiro_template, formatted_info},
                                           Case{"write_scenario_solution", solved_bug,
                                                write_scenario_solution},
                                           Case{"solve_file_lp", load_small_mps_file, solve_file_lp, 500},
                                           Case{"new_spv_store", load_store_names, new_spv_store},
                                           Case{"read_solution_file", load_afiro_solution_file,
                                                read_solution_file}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
