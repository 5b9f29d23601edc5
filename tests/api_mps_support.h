// Helpers of the MPS file tests: an environment with a model, temporary files, the
// known optima of a data folder, and a snapshot of everything a model holds, read
// through the public getters.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kavor.h"

namespace mpstest {

inline std::string data_path(const std::string &name) {
  return std::string(KAVOR_TEST_DATA) + "/" + name;
}

// The known optima of the data folder's sub/ (KAVOR_DATA_DIR set, the caller checks),
// read from its optima.tsv; *dir is that folder.  A setting that names a folder without
// sub/ or optima.tsv fails the test.
inline std::map<std::string, double> data_optima(const std::string &sub, std::string *dir) {
  std::map<std::string, double> optima;
  *dir = std::string(std::getenv("KAVOR_DATA_DIR")) + "/" + sub;
  struct stat st;
  EXPECT_TRUE(stat(dir->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      << "KAVOR_DATA_DIR names no folder with " << sub << "/: " << *dir;
  std::ifstream in(*dir + "/optima.tsv");
  EXPECT_TRUE(in.good()) << "no optima.tsv in " << *dir;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name;
    double opt;
    if (s >> name >> opt) optima[name] = opt;  // the header line does not parse
  }
  return optima;
}

struct EnvModel {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  EnvModel() {
    int err = -1;
    env = KXcreateEnv(&err);
    model = env ? KXcreateModel(env, &err) : nullptr;
  }
  ~EnvModel() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  KXmodel fresh() {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    extra.push_back(m);
    return m;
  }
  std::vector<KXmodel> extra;
  EnvModel(const EnvModel &) = delete;
  EnvModel &operator=(const EnvModel &) = delete;
};

// A file in the temporary folder, removed at the end of the test.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string &tag) {
    static int counter = 0;
    path = "/tmp/kavor_mps_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter) +
           "_" + tag;
  }
  TempFile(const std::string &tag, const std::string &content) : TempFile(tag) { write(content); }
  ~TempFile() { std::remove(path.c_str()); }
  void write(const std::string &content) const {
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  std::string read() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  const char *c_str() const { return path.c_str(); }
};

// The model's parameter file as text. Writing it also writes a companion table next
// to it (the name up to its last dot, then "_param.csv"); both files are removed.
inline std::string model_parameter_text(KXmodel m, const std::string &tag) {
  TempFile f(tag + ".par");
  EXPECT_EQ(KXwriteModelParameter(m, f.c_str()), 0);
  std::remove((f.path.substr(0, f.path.size() - 3) + "_param.csv").c_str());
  return f.read();
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Everything a loaded model holds, as the getters report it.
struct Snapshot {
  int rc = -1;
  int n = 0, m = 0, cones = 0, nnz = 0, qcnnz = 0, conennz = 0;
  int sense = 0;
  double objConst = 0;
  std::vector<double> c, b, coef, l, u;
  std::vector<char> rowTypes, colTypes;
  std::vector<int> starts, rows;
  std::string title, obj, rhs, rng, bnd;
  std::vector<std::string> rowNames, colNames, coneNames;
  std::vector<int> qrows, qc1, qc2;
  std::vector<double> qv;
  std::vector<char> setTypes;
  std::vector<std::vector<int>> setMembers;
  std::vector<int> scCols;
  std::vector<double> scLower, scUpper;
  std::vector<char> coneTypes;
  std::vector<std::vector<int>> coneMembers;

  // Names with their trailing blanks removed (fixed-form names keep them).
  void trim_names() {
    for (std::string *s : {&title, &obj, &rhs, &rng, &bnd}) *s = rtrim(*s);
    for (auto *v : {&rowNames, &colNames, &coneNames})
      for (std::string &s : *v) s = rtrim(s);
  }
};

inline Snapshot take(KXmodel m) {
  Snapshot s;
  s.rc = KXgetDimensions(m, &s.n, &s.m, &s.cones, &s.nnz, &s.qcnnz, &s.conennz, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
  if (s.rc) return s;
  s.c.resize(s.n);
  s.b.resize(s.m);
  s.rowTypes.resize(s.m + 1);
  s.starts.resize(s.n + 1);
  s.coef.resize(s.nnz + 1);
  s.rows.resize(s.nnz + 1);
  s.l.resize(s.n);
  s.u.resize(s.n);
  s.colTypes.resize(s.n + 1);
  EXPECT_EQ(0, KXgetLPData(m, &s.sense, &s.objConst, s.c.data(), s.b.data(), s.rowTypes.data(),
                           s.starts.data(), nullptr, s.coef.data(), s.rows.data(), s.l.data(),
                           s.u.data()));
  s.rowTypes.resize(s.m);
  s.coef.resize(s.nnz);
  s.rows.resize(s.nnz);
  EXPECT_EQ(0, KXgetVarType(m, s.colTypes.data()));
  s.colTypes.resize(s.n);
  char t[5][300] = {};
  EXPECT_EQ(0, KXgetNameData(m, t[0], t[1], t[2], t[3], t[4], nullptr, nullptr, nullptr, nullptr));
  s.title = t[0], s.obj = t[1], s.rhs = t[2], s.rng = t[3], s.bnd = t[4];
  char name[300];
  for (int i = 0; i < s.m; ++i) {
    name[0] = '\0';
    KXgetConstraintNamei(m, i, name);
    s.rowNames.push_back(name);
  }
  for (int j = 0; j < s.n; ++j) {
    name[0] = '\0';
    KXgetVariableNamej(m, j, name);
    s.colNames.push_back(name);
  }
  for (int k = 0; k < s.cones; ++k) {
    name[0] = '\0';
    KXgetConeNamei(m, k, name);
    s.coneNames.push_back(name);
    char type = 0;
    int len = 0;
    std::vector<int> cols(s.n + 1);
    EXPECT_EQ(0, KXgetConeDatai(m, k, &type, &len, cols.data()));
    cols.resize(len);
    s.coneTypes.push_back(type);
    s.coneMembers.push_back(cols);
  }
  if (s.qcnnz > 0) {
    s.qrows.resize(s.qcnnz);
    s.qc1.resize(s.qcnnz);
    s.qc2.resize(s.qcnnz);
    s.qv.resize(s.qcnnz);
    EXPECT_EQ(0, KXgetQCData(m, s.qrows.data(), s.qc1.data(), s.qc2.data(), s.qv.data()));
  }
  int nSets = 0, nSetNz = 0;
  EXPECT_EQ(0, KXgetSETSData(m, &nSets, &nSetNz, nullptr, nullptr, nullptr, nullptr, nullptr));
  if (nSets > 0) {
    std::vector<char> types(nSets);
    std::vector<int> card(nSets), len(nSets), beg(nSets), members(nSetNz + 1);
    EXPECT_EQ(0, KXgetSETSData(m, &nSets, &nSetNz, types.data(), card.data(), len.data(),
                               beg.data(), members.data()));
    s.setTypes = types;
    for (int k = 0; k < nSets; ++k)
      s.setMembers.emplace_back(members.begin() + beg[k], members.begin() + beg[k] + len[k]);
  }
  int nSC = 0;
  EXPECT_EQ(0, KXgetSemiContData(m, &nSC, nullptr, nullptr, nullptr));
  if (nSC > 0) {
    s.scCols.resize(nSC);
    s.scLower.resize(nSC);
    s.scUpper.resize(nSC);
    EXPECT_EQ(0, KXgetSemiContData(m, &nSC, s.scCols.data(), s.scLower.data(), s.scUpper.data()));
  }
  return s;
}

// Entries of column j as (row, value) pairs in stored order.
inline std::vector<std::pair<int, double>> column(const Snapshot &s, int j) {
  std::vector<std::pair<int, double>> out;
  for (int p = s.starts[j]; p < s.starts[j + 1]; ++p) out.emplace_back(s.rows[p], s.coef[p]);
  return out;
}

// Reads text (written to a temporary file) into the model.
inline int read_text(KXmodel m, const std::string &text, int format, int ordinal = 0,
                     int keepFree = 0) {
  TempFile f("in.mps", text);
  return KXreadMPSFileFR(m, f.c_str(), format, ordinal, keepFree);
}

inline std::pair<int, std::string> file_error(KXmodel m) {
  int line = -1;
  char text[300] = "?";
  EXPECT_EQ(0, KXgetFileError(m, &line, text));
  return {line, text};
}

// The loaded model's rows, bounds and column types, read once through the public
// getters, to judge points a solve reports: rows within 1e-6, bounds, integrality.
struct LoadedRows {
  int n = 0, m = 0, nz = 0;
  std::vector<double> b, l, u, a;
  std::vector<int> starts, rows;
  std::vector<char> rowTypes, colTypes;
  double intTol = 1e-6;

  bool load(KXmodel model) {
    if (KXgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr) != 0)
      return false;
    b.assign(m + 1, 0.0);
    l.assign(n + 1, 0.0);
    u.assign(n + 1, 0.0);
    a.assign(nz + 1, 0.0);
    starts.assign(n + 1, 0);
    rows.assign(nz + 1, 0);
    rowTypes.assign(m + 1, 'E');
    colTypes.assign(n + 1, 'C');
    if (KXgetLPData(model, nullptr, nullptr, nullptr, b.data(), rowTypes.data(), starts.data(), nullptr, a.data(),
                    rows.data(), l.data(), u.data()) != 0)
      return false;
    starts[n] = nz;
    return KXgetVarType(model, colTypes.data()) == 0 &&
           KXgetModelDouParameter(model, KX_DPARAM_MIP_INTTOL, &intTol) == 0;
  }
  // Row activities of x.
  std::vector<double> activities(const double *x) const {
    std::vector<double> act(m + 1, 0.0);
    for (int j = 0; j < n; ++j)
      for (int p = starts[j]; p < starts[j + 1]; ++p) act[rows[p]] += a[p] * x[j];
    return act;
  }
  // The largest violation by x of a bound, or of a row relative to max(1, |rhs|).
  double violation(const double *x) const {
    const std::vector<double> act = activities(x);
    double worst = 0.0;
    for (int j = 0; j < n; ++j) worst = std::fmax(worst, std::fmax(l[j] - x[j], x[j] - u[j]));
    for (int i = 0; i < m; ++i) {
      double v = 0.0;
      if (rowTypes[i] == 'E') v = std::fabs(act[i] - b[i]);
      if (rowTypes[i] == 'L') v = act[i] - b[i];
      if (rowTypes[i] == 'G') v = b[i] - act[i];
      worst = std::fmax(worst, v / std::fmax(1.0, std::fabs(b[i])));
    }
    return worst;
  }
  bool feasible(const double *x) const {
    for (int j = 0; j < n; ++j) {
      if (!(x[j] >= l[j] - 1e-6 && x[j] <= u[j] + 1e-6)) return false;
      if (colTypes[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > intTol) return false;
    }
    const std::vector<double> act = activities(x);
    for (int i = 0; i < m; ++i) {
      const char t = rowTypes[i];
      if ((t == 'E' && std::fabs(act[i] - b[i]) > 1e-6) || (t == 'L' && act[i] > b[i] + 1e-6) ||
          (t == 'G' && act[i] < b[i] - 1e-6))
        return false;
    }
    return true;
  }
};

// The points a MIP callback sees, checked against the loaded data: all of them, the
// presolve rounding's (solution type 9), and those the loaded rows reject.
struct LoadedPoints : LoadedRows {
  int points = 0, presolvePoints = 0, infeasible = 0;
};

// A MIP callback counting into the LoadedPoints it is given.
inline int count_loaded_point(KXmodel model, void *data, double, double *x) {
  LoadedPoints *s = static_cast<LoadedPoints *>(data);
  ++s->points;
  int type = -1;
  if (KXgetInfo(model, KX_IINFO_MIP_LTYPE, &type) == 0 && type == 9) ++s->presolvePoints;
  if (!s->feasible(x)) ++s->infeasible;
  return 0;
}

}  // namespace mpstest
