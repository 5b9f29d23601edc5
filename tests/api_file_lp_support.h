// Helpers of the file-based LP tests: a temporary folder, one run of KXsolveFileLP with
// its progress lines, and the checks of a run against the optimum and against the
// primal simplex method on the whole file.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "api_mps_support.h"

namespace filelptest {

using namespace mpstest;

// A fresh folder under /tmp, removed with its files at the end of the test.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kavor_file_lp_XXXXXX";
    const char *p = mkdtemp(tmpl);
    EXPECT_NE(nullptr, p);
    path = p ? p : "/tmp";
  }
  ~TempDir() {
    for (const std::string &f : files()) std::remove((path + "/" + f).c_str());
    rmdir(path.c_str());
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
      while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  std::string file(const std::string &name) const { return path + "/" + name; }
  std::string write(const std::string &name, const std::string &text) const {
    std::ofstream(file(name)) << text;
    return file(name);
  }
};

struct FileRun {
  int rc = -1, status = -7, rows = -7;
  std::int64_t cols = -7, line = -7;
  std::string log;
};

inline void collect_log(KXmodel, const char *line, void *data) {
  *static_cast<std::string *>(data) += line;
}

inline FileRun solve_file(const std::string &mps, const std::string &sol, int basket = 0, int select = 0) {
  FileRun r;
  EnvModel em;
  KXsetModelLogfunc(em.model, collect_log, &r.log);
  r.rc = KXsolveFileLP(em.model, mps.c_str(), sol.c_str(), basket, select, 0, &r.status, &r.rows,
                       &r.cols, &r.line);
  return r;
}

inline double rel_error(double value, double optimum) {
  return std::fabs(value - optimum) / std::max(1.0, std::fabs(optimum));
}

inline long file_size(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Costs and objective constant of an MPS file, read by the library's own reader.
inline void read_costs(const std::string &mps, std::vector<double> *c, double *constant) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, mps.c_str(), 0)) << mps;
  int n = 0;
  ASSERT_EQ(0, KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n));
  c->assign(n, 0.0);
  int sense = 0;
  ASSERT_EQ(0, KXgetLPData(em.model, &sense, constant, c->data(), nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A run reaches the optimum, and the solution file holds it: 44 + 8 (n + m) bytes,
// the primal values of all columns giving the objective with the file's constant, and
// every single column reading alone as in the whole.
inline void expect_solved(const std::string &mps, double optimum, const TempDir &dir) {
  SCOPED_TRACE(mps);
  const std::string sol = dir.file("x.sol");
  const FileRun r = solve_file(mps, sol);
  ASSERT_EQ(0, r.rc) << r.log;
  EXPECT_TRUE(r.status == KX_STATUS_OPTIMAL || r.status == KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(-1, r.line);
  ASSERT_EQ(44 + 8 * (r.cols + r.rows), file_size(sol));
  const int n = static_cast<int>(r.cols);
  std::vector<double> x(n, NAN), y(r.rows, NAN), c;
  int status = 0, rows = 0, structural = 0, passes = 0;
  std::int64_t cols = 0;
  double obj = NAN, seconds = -1, constant = 0;
  ASSERT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, 0, n - 1, &status, &obj, &rows, &cols,
                                    &structural, &passes, &seconds, x.data(), y.data()));
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.rows, rows);
  EXPECT_EQ(r.cols, cols);
  EXPECT_GT(passes, 0);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(rel_error(obj, optimum), 1e-6) << obj;
  read_costs(mps, &c, &constant);
  ASSERT_EQ(static_cast<std::size_t>(n), c.size());
  double cx = constant;
  int nonzero = 0;
  for (int j = 0; j < n; ++j) {
    cx += c[j] * x[j];
    nonzero += x[j] != 0.0;
  }
  EXPECT_LT(rel_error(cx, optimum), 1e-6) << cx;
  EXPECT_LE(nonzero, structural);
  for (int j : {0, n / 2, n - 1}) {
    double v = NAN;
    EXPECT_EQ(0, KXreadSolutionFileLP(sol.c_str(), 0, j, j, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, &v, nullptr));
    EXPECT_EQ(x[j], v) << "column " << j;
  }
}

// A file's case as the primal simplex on the whole model and the file-based run see it:
// NAN for an infeasible model (no solution file), else the optimum within tol.
inline void expect_file_case(const std::string &mps, double optimum, double tol, const TempDir &dir) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, mps.c_str(), 0));
  int status = -1;
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status));
  if (std::isnan(optimum)) {
    EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
    const FileRun r = solve_file(mps, dir.file("x.sol"));
    ASSERT_EQ(0, r.rc) << r.log;
    EXPECT_EQ(KX_STATUS_INFEASIBLE, r.status);
    EXPECT_EQ(-1, file_size(dir.file("x.sol")));
    return;
  }
  double obj = NAN;
  ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(optimum, obj, tol);
  expect_solved(mps, optimum, dir);
  std::remove(dir.file("x.sol").c_str());
}

// A table of files and their cases (see expect_file_case), each written under name.
struct FileCase {
  const char *what;
  std::string text;
  double optimum;  // NAN: infeasible
};

inline void expect_file_cases(const std::vector<FileCase> &cases, const char *name, double tol,
                              const TempDir &dir) {
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.what);
    expect_file_case(dir.write(name, c.text), c.optimum, tol, dir);
  }
}

// A small file in the method's format: rows, COLUMNS lines, RHS lines and BOUNDS lines.
inline std::string small_file(const std::string &rows, const std::string &columns,
                       const std::string &rhs, const std::string &bounds = "") {
  return "NAME SMALL\nROWS\n N OBJ\n" + rows + "COLUMNS\n" + columns + "RHS\n" + rhs +
         (bounds.empty() ? "" : "BOUNDS\n" + bounds) + "ENDATA\n";
}

}  // namespace filelptest
