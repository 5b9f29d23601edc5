// Parameter files through the public interface: a model's parameters written and
// read back, environment files, the log echo of applied values, the companion
// comma-separated file, and malformed or missing files.
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> cells_of(const std::string &line) {
  std::vector<std::string> cells;
  std::string cell;
  for (char c : line) {
    if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  EXPECT_TRUE(cell.empty()) << "every cell ends with a comma";
  return cells;
}

std::string g_log;
void env_log(KXenv, const char *line, void *data) {
  EXPECT_EQ(data, &g_log);
  g_log += line;
}
void model_log(KXmodel, const char *line, void *data) {
  EXPECT_EQ(data, &g_log);
  g_log += line;
}

class ParamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "kavor_parfile_" + std::to_string(getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir;
    int err = -1;
    env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    model = KXcreateModel(env, &err);
    ASSERT_NE(model, nullptr);
    g_log.clear();
  }
  void TearDown() override {
    EXPECT_EQ(KXdeleteModel(&model), 0);
    EXPECT_EQ(KXdeleteEnv(&env), 0);
    for (const std::string &f : created) std::remove(f.c_str());
    // The writer also leaves a companion file beside each parameter file.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // Some values applied here install the break handler; give SIGINT back.
    std::signal(SIGINT, SIG_DFL);
  }
  std::string path(const std::string &name) {
    std::string p = dir + "/" + name;
    created.push_back(p);
    return p;
  }
  int envI(int id) {
    int v = -12345;
    EXPECT_EQ(KXgetEnvIntParameter(env, id, &v), 0) << id;
    return v;
  }
  double envD(int id) {
    double v = -12345.0;
    EXPECT_EQ(KXgetEnvDouParameter(env, id, &v), 0) << id;
    return v;
  }
  int modelI(int id) {
    int v = -12345;
    EXPECT_EQ(KXgetModelIntParameter(model, id, &v), 0) << id;
    return v;
  }
  double modelD(int id) {
    double v = -12345.0;
    EXPECT_EQ(KXgetModelDouParameter(model, id, &v), 0) << id;
    return v;
  }

  std::string dir;
  std::vector<std::string> created;
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

// Every parameter that a model can read, found by asking for every identifier.
struct Value {
  char kind;
  int i;
  double d;
};
using Snapshot = std::map<int, Value>;

Snapshot snapshot(KXmodel m) {
  Snapshot s;
  for (int id = 0; id < 5000; ++id) {
    int i = 0;
    double d = 0.0;
    if (KXgetModelIntParameter(m, id, &i) == 0)
      s[id] = {'I', i, 0.0};
    else if (KXgetModelDouParameter(m, id, &d) == 0)
      s[id] = {'D', 0, d};
  }
  return s;
}

// Gives every parameter in the list a value other than its current one and other
// than the one in avoid, trying small values that a file keeps exactly.
void change_all(KXmodel m, const Snapshot &ids, const Snapshot *avoid) {
  static const int ints[] = {1, 2, 3, 0, 4, 5, 7, 10, 100, -1, 1000};
  static const double dous[] = {0.5, 0.25, 2.0, 0.125, 3.0, 1e-5, 1e-6, 1e-7, 10.0,
                                100.0, 0.0, 1e3, 1e6, 1e11, 1e29};
  for (const auto &entry : ids) {
    const int id = entry.first;
    if (entry.second.kind == 'I') {
      int cur = 0;
      ASSERT_EQ(KXgetModelIntParameter(m, id, &cur), 0);
      for (int c : ints) {
        if (c == cur || (avoid && c == avoid->at(id).i)) continue;
        if (KXsetModelIntParameter(m, id, c) != 0) continue;
        int now = 0;
        KXgetModelIntParameter(m, id, &now);
        if (now != cur && (!avoid || now != avoid->at(id).i)) break;
      }
    } else {
      double cur = 0;
      ASSERT_EQ(KXgetModelDouParameter(m, id, &cur), 0);
      for (double c : dous) {
        if (c == cur || (avoid && c == avoid->at(id).d)) continue;
        if (KXsetModelDouParameter(m, id, c) != 0) continue;
        double now = 0;
        KXgetModelDouParameter(m, id, &now);
        if (now != cur && (!avoid || now != avoid->at(id).d)) break;
      }
    }
  }
}

// Position of the line that sets the named parameter, or -1.
int line_of(const std::vector<std::string> &lines, const char *name) {
  const std::string head = std::string(name) + " ";
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind(head, 0) == 0) return static_cast<int>(k);
  return -1;
}

// Parameters of increasing identifier, from several families, appear in that order.
void expect_identifier_order(const std::vector<std::string> &lines) {
  static const char *const kRising[] = {
      "KX_IPARAM_OBJSENSE",       "KX_IPARAM_LP_SCALE",   "KX_DPARAM_SOLVER_FEASTOL",
      "KX_IPARAM_NLP_SOLVER",     "KX_IPARAM_MIP_PRELEVEL", "KX_DPARAM_GOP_OPTTOL",
      "KX_IPARAM_IIS_ANALYZE_LEVEL", "KX_IPARAM_VER_NUMBER", "KX_DPARAM_LP_PIV_ZEROTOL"};
  int last = -1;
  for (const char *name : kRising) {
    const int at = line_of(lines, name);
    ASSERT_GE(at, 0) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
}

bool same(const Value &a, const Value &b) {
  if (a.kind != b.kind) return false;
  if (a.kind == 'I') return a.i == b.i;
  // Values are written so that they read back exactly.
  return a.d == b.d;
}

TEST_F(ParamFiles, ModelRoundTripRestoresEveryParameter) {
  const Snapshot defaults = snapshot(model);
  ASSERT_GT(defaults.size(), 250u);
  change_all(model, defaults, nullptr);
  const Snapshot written = snapshot(model);
  ASSERT_EQ(written.size(), defaults.size());

  const std::string file = path("model.par");
  path("model._param.csv");
  ASSERT_EQ(KXwriteModelParameter(model, file.c_str()), 0);

  // One line per readable parameter, in the written form.
  const std::vector<std::string> lines = lines_of(read_file(file));
  EXPECT_EQ(lines.size(), written.size());
  char expected[128];
  std::snprintf(expected, sizeof expected, "%-42s = %d", "KX_IPARAM_LP_SCALE",
                written.at(KX_IPARAM_LP_SCALE).i);
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  std::snprintf(expected, sizeof expected, "%-42s = ", "KX_DPARAM_SOLVER_FEASTOL");
  auto feas = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string &l) { return l.rfind(expected, 0) == 0; });
  ASSERT_NE(feas, lines.end());
  EXPECT_EQ(std::strtod(feas->c_str() + std::strlen(expected), nullptr),
            written.at(KX_DPARAM_SOLVER_FEASTOL).d);
  // The writer walks the process-wide parameter table. In its first order the
  // objective sense comes first and the version number last; once a parameter
  // listing has run anywhere in the process, the table is in identifier order.
  if (lines.back().rfind("KX_IPARAM_VER_NUMBER ", 0) == 0) {
    EXPECT_EQ(lines.front().rfind("KX_IPARAM_OBJSENSE ", 0), 0u);
  } else {
    expect_identifier_order(lines);
  }

  // Change everything again, and make sure that most values really differ.
  change_all(model, written, &written);
  const Snapshot changed = snapshot(model);
  int differing = 0;
  for (const auto &e : written) differing += same(e.second, changed.at(e.first)) ? 0 : 1;
  EXPECT_GT(differing, static_cast<int>(written.size()) * 9 / 10);

  // The read-only version numbers at the end of the file are passed over, so the
  // library's own file reads back cleanly.
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  const Snapshot restored = snapshot(model);
  ASSERT_EQ(restored.size(), written.size());
  for (const auto &e : written) {
    const Value &r = restored.at(e.first);
    EXPECT_TRUE(same(e.second, r))
        << "parameter " << e.first << ": written " << e.second.i << "/" << e.second.d
        << ", read " << r.i << "/" << r.d;
  }
}

// The parameter listing of KXgetFormattedInfo sorts the process-wide table by
// identifier; files written afterwards follow that order and still read back whole.
TEST_F(ParamFiles, ListingPutsLaterFilesInIdentifierOrder) {
  std::vector<char> header(KX_FORMATTED_INFO_BUFLEN), values(KX_FORMATTED_INFO_BUFLEN);
  ASSERT_EQ(KXgetFormattedInfo(model, nullptr, header.data(), values.data(), 10), 0);
  const Snapshot defaults = snapshot(model);
  change_all(model, defaults, nullptr);
  const Snapshot written = snapshot(model);
  const std::string file = path("sorted.par");
  path("sorted._param.csv");
  ASSERT_EQ(KXwriteModelParameter(model, file.c_str()), 0);
  const std::vector<std::string> lines = lines_of(read_file(file));
  EXPECT_EQ(lines.size(), written.size());
  expect_identifier_order(lines);

  change_all(model, written, &written);
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  const Snapshot restored = snapshot(model);
  ASSERT_EQ(restored.size(), written.size());
  for (const auto &e : written)
    EXPECT_TRUE(same(e.second, restored.at(e.first))) << "parameter " << e.first;
}

TEST_F(ParamFiles, CompanionFileHoldsTheSameValues) {
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 2), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_OPTTOL, 2.5e-8), 0);
  const std::string file = path("run.par");
  const std::string csv = path("run._param.csv");
  ASSERT_EQ(KXwriteModelParameter(model, file.c_str()), 0);
  ASSERT_TRUE(exists(csv));

  const std::vector<std::string> parLines = lines_of(read_file(file));
  const std::vector<std::string> csvLines = lines_of(read_file(csv));
  ASSERT_EQ(csvLines.size(), 2u);
  const std::vector<std::string> names = cells_of(csvLines[0]);
  const std::vector<std::string> values = cells_of(csvLines[1]);
  ASSERT_EQ(names.size(), parLines.size());
  ASSERT_EQ(values.size(), parLines.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    char expected[128];
    std::snprintf(expected, sizeof expected, "%-42s = %s", names[k].c_str(), values[k].c_str());
    EXPECT_EQ(parLines[k], expected);
  }
  // Parameters without a table record never appear.
  const std::string text = read_file(file);
  EXPECT_EQ(text.find("KX_DPARAM_MIP_CUTOFFOBJ"), std::string::npos);
  EXPECT_EQ(text.find("CORRIND"), std::string::npos);
  EXPECT_NE(text.find("2.5e-08"), std::string::npos);

  // A name without an extension gets the suffix appended; a dot in a directory name
  // is not an extension.
  const std::string plain = path("params");
  path("params_param.csv");
  ASSERT_EQ(KXwriteModelParameter(model, plain.c_str()), 0);
  EXPECT_TRUE(exists(dir + "/params_param.csv"));
  const std::string dotted = dir + "/sub.dir";
  ASSERT_EQ(mkdir(dotted.c_str(), 0700), 0);
  const std::string inDotted = dotted + "/params";
  const std::string inDottedCsv = dotted + "/params_param.csv";
  ASSERT_EQ(KXwriteModelParameter(model, inDotted.c_str()), 0);
  EXPECT_TRUE(exists(inDottedCsv));
  EXPECT_FALSE(exists(dir + "/sub._param.csv"));
  std::remove(inDotted.c_str());
  std::remove(inDottedCsv.c_str());
  rmdir(dotted.c_str());
}

TEST_F(ParamFiles, EnvironmentFileIsAppliedAndEchoed) {
  const std::string file = path("env.par");
  write_file(file,
             "# comment line\n"
             "KX_IPARAM_LP_SCALE = 2\n"
             "KX_DPARAM_SOLVER_FEASTOL = 1e-05\n"
             "KX_IPARAM_LP_SCALE = 1\n"
             "KX_IPARAM_OBJSENSE = -1\n");
  ASSERT_EQ(KXsetEnvLogfunc(env, env_log, &g_log), 0);
  EXPECT_EQ(KXreadEnvParameter(env, file.c_str()), 0);
  EXPECT_EQ(envI(KX_IPARAM_LP_SCALE), 2);  // the first line for a parameter counts
  EXPECT_EQ(envD(KX_DPARAM_SOLVER_FEASTOL), 1e-5);
  // The objective sense is a model field: an environment has no handler for it, and
  // the environment echo shows the refusal.
  EXPECT_EQ(g_log, "\nReading environment parameters from " + file + "\n" +
                       "\nOption objective sense: error=2011"
                       "\nOption LP scale level: 2"
                       "\nOption LP feasibility tolerance: 1.0e-05"
                       "\n\n");

  // A model created afterwards starts with these values; an older one does not.
  int err = -1;
  KXmodel later = KXcreateModel(env, &err);
  ASSERT_NE(later, nullptr);
  int v = 0;
  EXPECT_EQ(KXgetModelIntParameter(later, KX_IPARAM_LP_SCALE, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(KXdeleteModel(&later), 0);
  EXPECT_NE(modelI(KX_IPARAM_LP_SCALE), 2);
}

TEST_F(ParamFiles, RefusedValuesAreSkippedAndReported) {
  const std::string file = path("bad.par");
  write_file(file, "KX_IPARAM_LP_SCALE = 9\n");
  const int before = envI(KX_IPARAM_LP_SCALE);
  ASSERT_EQ(KXsetEnvLogfunc(env, env_log, &g_log), 0);
  EXPECT_EQ(KXreadEnvParameter(env, file.c_str()), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(envI(KX_IPARAM_LP_SCALE), before);
  EXPECT_EQ(g_log, "\nReading environment parameters from " + file + "\n" +
                       "\nOption LP scale level: error=2024\n\n");

  // A model echoes the value it keeps, and a later good line decides the result.
  write_file(file, "KX_IPARAM_LP_SCALE = 9\nKX_IPARAM_LP_PRELEVEL = 3\n");
  ASSERT_EQ(KXsetModelLogfunc(model, model_log, &g_log), 0);
  const int modelBefore = modelI(KX_IPARAM_LP_SCALE);
  g_log.clear();
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  EXPECT_EQ(modelI(KX_IPARAM_LP_SCALE), modelBefore);
  EXPECT_EQ(modelI(KX_IPARAM_LP_PRELEVEL), 3);
  EXPECT_EQ(g_log, "\nReading model parameters from " + file + "\n" +
                       "\nOption LP scale level: " + std::to_string(modelBefore) +
                       "\nOption LP presolve level: 3\n\n");
}

// A model's file read into an environment: the environment takes every value it
// holds; the records only a model holds (the objective sense, the stochastic
// parameters, which the file lists last) are refused and echoed, but do not make the
// load fail.  A value only a model accepts (dual pricing 5) is refused and skipped.
TEST_F(ParamFiles, ModelFileReadsIntoAnEnvironment) {
  for (const int dpricing : {1, 5}) {
    const std::string file = path("model" + std::to_string(dpricing) + ".par");
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 0), 0);
    ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, 3e-6), 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_MIP_NODESELRULE, 3), 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_STOC_NSAMPLE_STAGE, 7), 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SPLEX_DPRICING, dpricing), 0);
    ASSERT_EQ(KXwriteModelParameter(model, file.c_str()), 0);
    const int pricingBefore = envI(KX_IPARAM_SPLEX_DPRICING);
    EXPECT_EQ(KXreadEnvParameter(env, file.c_str()), 0) << dpricing;
    EXPECT_EQ(envI(KX_IPARAM_LP_SCALE), 0);
    EXPECT_EQ(envD(KX_DPARAM_SOLVER_FEASTOL), 3e-6);
    EXPECT_EQ(envI(KX_IPARAM_MIP_NODESELRULE), 3);
    EXPECT_EQ(envI(KX_IPARAM_SPLEX_DPRICING), dpricing == 5 ? pricingBefore : dpricing);
  }
  // The same with a model-only record after the last value the environment holds, in
  // either order of the parameter table.
  const std::string file = path("tail.par");
  write_file(file, "KX_IPARAM_LP_SCALE = 1\nKX_IPARAM_FMT_ISSQL = 0\n");
  EXPECT_EQ(KXreadEnvParameter(env, file.c_str()), 0);
  EXPECT_EQ(envI(KX_IPARAM_LP_SCALE), 1);
}

TEST_F(ParamFiles, LinesMatchOnlyTheWholeName) {
  const std::string file = path("match.par");
  write_file(file,
             "   KX_IPARAM_LP_PRELEVEL=5\n"
             "#KX_IPARAM_LP_SCALE = 1\n"
             " x KX_IPARAM_SPLEX_REFACFRQ = 77\n"
             "KX_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE = 0.5\n"
             "KX_IPARAM_LP_PRINTLEVEL\t=\t4 trailing text is ignored\n"
             "KX_IPARAM_LP_SCALE3 = 3\n");
  const int scale = modelI(KX_IPARAM_LP_SCALE);
  const int refac = modelI(KX_IPARAM_SPLEX_REFACFRQ);
  const double cutoff = modelD(KX_DPARAM_MIP_REDCOSTFIX_CUTOFF);
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  EXPECT_EQ(modelI(KX_IPARAM_LP_PRELEVEL), 5);
  EXPECT_EQ(modelI(KX_IPARAM_LP_PRINTLEVEL), 4);
  EXPECT_EQ(modelI(KX_IPARAM_LP_SCALE), scale);
  EXPECT_EQ(modelI(KX_IPARAM_SPLEX_REFACFRQ), refac);
  EXPECT_EQ(modelD(KX_DPARAM_MIP_REDCOSTFIX_CUTOFF), cutoff);
  EXPECT_EQ(modelD(KX_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE), 0.5);
}

TEST_F(ParamFiles, MalformedFilesApplyNothingBroken) {
  const int scale = modelI(KX_IPARAM_LP_SCALE);
  const int prelevel = modelI(KX_IPARAM_LP_PRELEVEL);
  const int refac = modelI(KX_IPARAM_SPLEX_REFACFRQ);
  const double feastol = modelD(KX_DPARAM_SOLVER_FEASTOL);
  const double opttol = modelD(KX_DPARAM_SOLVER_OPTTOL);
  const std::string file = path("broken.par");
  std::string text;
  text += std::string(10000, 'A') + "\n";                  // a very long line
  text += "KX_IPARAM_LP_SCALE = \n";                        // no number
  text += "KX_IPARAM_LP_PRELEVEL 3\n";                      // no "="
  text += "KX_IPARAM_SPLEX_REFACFRQ = 99999999999999999\n";  // beyond int
  text += "KX_DPARAM_SOLVER_FEASTOL = abc\n";               // not a number
  text += std::string("\0\x01\xff garbage \0\n", 14);
  text += "KX_DPARAM_SOLVER_OPTTOL";                        // name at the end of file
  write_file(file, text);
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  EXPECT_EQ(modelI(KX_IPARAM_LP_SCALE), scale);
  EXPECT_EQ(modelI(KX_IPARAM_LP_PRELEVEL), prelevel);
  EXPECT_EQ(modelI(KX_IPARAM_SPLEX_REFACFRQ), refac);
  EXPECT_EQ(modelD(KX_DPARAM_SOLVER_FEASTOL), feastol);
  EXPECT_EQ(modelD(KX_DPARAM_SOLVER_OPTTOL), opttol);

  // A line longer than 255 characters is read in pieces of 255, each a line of its
  // own: a name that begins a piece is applied, one inside a piece is not.
  write_file(file, std::string(255, ' ') + "KX_IPARAM_LP_SCALE = 2\n" +
                       std::string(250, ' ') + "KX_IPARAM_LP_PRELEVEL = 4\n");
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  EXPECT_EQ(modelI(KX_IPARAM_LP_SCALE), 2);
  EXPECT_EQ(modelI(KX_IPARAM_LP_PRELEVEL), prelevel);

  // An empty file.
  write_file(file, "");
  EXPECT_EQ(KXreadModelParameter(model, file.c_str()), 0);
}

TEST_F(ParamFiles, MissingFilesAndBadArguments) {
  ASSERT_EQ(KXsetEnvLogfunc(env, env_log, &g_log), 0);
  const std::string missing = dir + "/missing.par";
  EXPECT_EQ(KXreadEnvParameter(env, missing.c_str()), 0);
  EXPECT_EQ(g_log, "\nReading environment parameters from " + missing + "\n");
  EXPECT_EQ(KXreadModelParameter(model, missing.c_str()), 0);

  const int P = KXERR_ILLEGAL_NULL_POINTER;
  EXPECT_EQ(KXreadEnvParameter(nullptr, missing.c_str()), P);
  EXPECT_EQ(KXreadEnvParameter(env, nullptr), P);
  EXPECT_EQ(KXreadModelParameter(nullptr, missing.c_str()), P);
  EXPECT_EQ(KXreadModelParameter(model, nullptr), P);
  EXPECT_EQ(KXwriteModelParameter(nullptr, missing.c_str()), P);
  EXPECT_EQ(KXwriteModelParameter(model, nullptr), P);
  EXPECT_EQ(KXloadEnvParameter(nullptr, missing.c_str(), 0, nullptr), P);
  EXPECT_EQ(KXloadModelParameter(nullptr, missing.c_str(), 0, nullptr), P);
  EXPECT_EQ(KXloadModelParameter(model, missing.c_str(), 1, nullptr), P);

  // Files that cannot be created, and names beyond the limits.
  EXPECT_EQ(KXwriteModelParameter(model, (dir + "/no/such/dir/p.par").c_str()),
            KXERR_COULD_NOT_OPEN_FILE);
  const std::string longName = dir + "/" + std::string(1100, 'n');
  EXPECT_EQ(KXwriteModelParameter(model, longName.c_str()), KXERR_COULD_NOT_OPEN_FILE);
  const std::string readName = dir + "/" + std::string(300, 'r');
  EXPECT_EQ(KXreadModelParameter(model, readName.c_str()), KXERR_COULD_NOT_OPEN_FILE);
}

TEST_F(ParamFiles, HostTablesAndTheDefaultFileName) {
  const std::string file = path("host.par");
  write_file(file, "KX_IPARAM_LP_SCALE = 3\nKX_IPARAM_LP_PRELEVEL = 6\nMY_PARAM = 1\n");
  ParamInfo table[] = {
      {KX_IPARAM_LP_PRELEVEL, "KX_IPARAM_LP_PRELEVEL", nullptr, 4},
      {0, nullptr, "no name: skipped", 4},
      {KX_IPARAM_LP_SCALE, "KX_IPARAM_LP_SCALE", "scale", 4},
      {KX_IPARAM_LP_PRINTLEVEL, "MY_PARAM", "odd size", 2},
      {KX_IPARAM_LP_SCALE, "KX_IPARAM_LP_SCALE", "never reached", 4},
  };
  ASSERT_EQ(KXsetModelLogfunc(model, model_log, &g_log), 0);
  // A record of unknown size ends the load; the records before it stay applied.
  EXPECT_EQ(KXloadModelParameter(model, file.c_str(), 5, table), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(modelI(KX_IPARAM_LP_PRELEVEL), 6);
  EXPECT_EQ(modelI(KX_IPARAM_LP_SCALE), 3);
  // Only records with a description are echoed, and the load ended before the end.
  EXPECT_EQ(g_log, "\nReading model parameters from " + file + "\n" + "\nscale: 3");

  // Without a file name the loaders read kavor.par in the working directory.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  write_file("kavor.par", "KX_IPARAM_LP_SCALE = 1\n");
  path("kavor.par");
  EXPECT_EQ(KXloadEnvParameter(env, nullptr, 3, table), 0);
  EXPECT_EQ(chdir(cwd), 0);
  EXPECT_EQ(envI(KX_IPARAM_LP_SCALE), 1);
}

}  // namespace

TEST_F(ParamFiles, LargeAndFineValuesReadBackExactly) {
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 123456789), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_OPTTOL, 1.2345678912345e-7), 0);
  const std::string file = path("exact.par");
  path("exact._param.csv");
  ASSERT_EQ(KXwriteModelParameter(model, file.c_str()), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 5), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_OPTTOL, 1e-6), 0);
  ASSERT_EQ(KXreadModelParameter(model, file.c_str()), 0);
  EXPECT_EQ(modelI(KX_IPARAM_LP_ITRLMT), 123456789);
  EXPECT_EQ(modelD(KX_DPARAM_SOLVER_OPTTOL), 1.2345678912345e-7);
}
