// Shared pieces of the IIS and IUS tests: the two hand models with a single IIS each, a
// run of KXfindIIS on a solved model, the check that a set of rows and bounds is an
// irreducible infeasible set of a linear model, the host's log while a test listens,
// and a scripted external LP engine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace iis_test {

constexpr double kInf = 1e30;

// A: x in [2, 10], y, z in [0, 10]; r0: x + z <= 12, r1: y >= 2, r2: z >= 1,
// r3: x + y <= 3, r4: y + z <= 9.  The IIS: r1, r3 and the lower bound of x.
inline kxtest::DenseLp model_a() {
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  lp.l = {2, 0, 0};
  lp.u = {10, 10, 10};
  lp.b = {12, 2, 1, 3, 9};
  lp.types = "LGGLL";
  lp.a = {{1, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
  return lp;
}

// B: min x0 + x1, r0: x0 + x1 >= 3, r1: x0 + 2 x1 <= 10, 0 <= x <= 1.  The IIS: r0
// and the upper bounds of x0 and x1.
inline kxtest::DenseLp model_b() {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {0, 0};
  lp.u = {1, 1};
  lp.b = {3, 10};
  lp.types = "GL";
  lp.a = {{1, 1}, {1, 2}};
  return lp;
}

// The linear data of a loaded model.
inline kxtest::DenseLp read_lp(KXmodel m) {
  int n = 0, rows = 0, nnz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  kxtest::DenseLp lp;
  lp.c.resize(n);
  lp.b.resize(rows);
  lp.l.resize(n);
  lp.u.resize(n);
  std::string types(rows + 1, '\0');
  std::vector<int> starts(n + 1), lens(n + 1), idx(nnz + 1);
  std::vector<double> vals(nnz + 1);
  EXPECT_EQ(KXgetLPData(m, &lp.sense, &lp.objConst, lp.c.data(), lp.b.data(), &types[0],
                        starts.data(), lens.data(), vals.data(), idx.data(), lp.l.data(),
                        lp.u.data()),
            0);
  lp.types = types.substr(0, rows);
  lp.a.assign(rows, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int p = starts[j]; p < starts[j] + lens[j]; ++p) lp.a[idx[p]][j] += vals[p];
  return lp;
}

// The IIS as KXgetIIS reports it.
struct Iis {
  int sufRows = 0, rowsN = 0, sufBnds = 0, bndsN = 0;
  std::vector<int> rows, cols, types;
  std::vector<int> sorted_rows() const {
    std::vector<int> r = rows;
    std::sort(r.begin(), r.end());
    return r;
  }
};

inline Iis get_iis(KXmodel m) {
  int n = 0, rows = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &rows), 0);
  Iis s;
  s.rows.resize(rows + 1);
  s.cols.resize(n + 1);
  s.types.resize(n + 1);
  EXPECT_EQ(KXgetIIS(m, &s.sufRows, &s.rowsN, s.rows.data(), &s.sufBnds, &s.bndsN, s.cols.data(),
                     s.types.data()),
            0);
  s.rows.resize(s.rowsN);
  s.cols.resize(s.bndsN);
  s.types.resize(s.bndsN);
  return s;
}

// The sub-model of lp with the given rows and a zero objective, with only the given
// bounds (every other bound free) when boundsAnalysed, else every bound of lp.
inline kxtest::DenseLp subset_lp(const kxtest::DenseLp &lp, const std::vector<int> &rows,
                                 const std::vector<int> &cols, const std::vector<int> &types,
                                 bool boundsAnalysed) {
  kxtest::DenseLp sub;
  sub.sense = KX_MIN;
  sub.c.assign(lp.cols(), 0.0);
  sub.l = lp.l;
  sub.u = lp.u;
  if (boundsAnalysed) {
    sub.l.assign(lp.cols(), -kInf);
    sub.u.assign(lp.cols(), kInf);
    for (size_t k = 0; k < cols.size(); ++k) {
      if (types[k] < 0)
        sub.l[cols[k]] = lp.l[cols[k]];
      else
        sub.u[cols[k]] = lp.u[cols[k]];
    }
  }
  for (int r : rows) {
    sub.b.push_back(lp.b[r]);
    sub.types += lp.types[r];
    sub.a.push_back(lp.a[r]);
  }
  return sub;
}

// Status of the sub-model of lp with the given rows and, when boundsAnalysed, only
// the given bounds (every other bound free); else every bound of lp.
inline int solve_subset(KXenv env, const kxtest::DenseLp &lp, const std::vector<int> &rows,
                        const std::vector<int> &cols, const std::vector<int> &types,
                        bool boundsAnalysed) {
  const kxtest::DenseLp sub = subset_lp(lp, rows, cols, types, boundsAnalysed);
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_NE(m, nullptr);
  int status = -1;
  EXPECT_EQ(kxtest::load(m, sub), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  KXdeleteModel(&m);
  return status;
}

inline bool feasible(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
}

// The rows and bounds of iis are infeasible together and feasible without any one.
inline void expect_irreducible(KXenv env, const kxtest::DenseLp &lp, const Iis &iis,
                               bool boundsAnalysed) {
  EXPECT_EQ(solve_subset(env, lp, iis.rows, iis.cols, iis.types, boundsAnalysed),
            KX_STATUS_INFEASIBLE);
  for (size_t k = 0; k < iis.rows.size(); ++k) {
    std::vector<int> rows = iis.rows;
    rows.erase(rows.begin() + static_cast<long>(k));
    EXPECT_TRUE(feasible(solve_subset(env, lp, rows, iis.cols, iis.types, boundsAnalysed)))
        << "without row " << iis.rows[k];
  }
  if (!boundsAnalysed) return;
  for (size_t k = 0; k < iis.cols.size(); ++k) {
    std::vector<int> cols = iis.cols, types = iis.types;
    cols.erase(cols.begin() + static_cast<long>(k));
    types.erase(types.begin() + static_cast<long>(k));
    EXPECT_TRUE(feasible(solve_subset(env, lp, iis.rows, cols, types, boundsAnalysed)))
        << "without the bound of column " << iis.cols[k];
  }
}

// Loads lp and solves it with presolve off; the status of the solve.
inline int load_and_solve(KXmodel m, const kxtest::DenseLp &lp) {
  EXPECT_EQ(kxtest::load(m, lp), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  return status;
}

// The host's log, while a test listens: keep_log appends every line to *g_log.
inline std::vector<std::string> *g_log = nullptr;
inline void keep_log(KXmodel, const char *line, void *) {
  if (g_log) g_log->push_back(line);
}

inline bool logged(const std::vector<std::string> &log, const std::string &text) {
  for (const std::string &l : log)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The task entries of a scripted external LP engine: the task is the engine's data
// itself.  Every load and setting succeeds through the shared ext_stub entries.
namespace engine_stub {
inline void *create_task(KXmodel, void *solverData, int *error) {
  *error = 0;
  return solverData;
}
inline void release_task(void **data, ExtSolverRecord *) { *data = nullptr; }
}  // namespace engine_stub

// Installs on env the engine of the given solve, information and solution entries
// over data; the return code of the installation.
inline int install_engine(KXenv env, void *data, KXextOptimizeFunc_t optimize,
                          KXextGetInfoFunc_t get_info, KXextGetSolutionFunc_t get_solution) {
  return KXinstalExternalSolver(env, data, nullptr, engine_stub::create_task,
                                engine_stub::release_task, ext_stub::load_data, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, ext_stub::load_basis, ext_stub::set_int,
                                ext_stub::set_dou, optimize, get_info, get_solution, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                ext_stub::set_callback, ext_stub::set_log);
}

// min -x0 - x2 over x0 - x1 <= 1, x2 <= 3, x >= 0: unbounded along x0 = x1 + t.
inline kxtest::DenseLp unbounded_lp() {
  kxtest::DenseLp lp;
  lp.c = {-1, 0, -1};
  lp.l = {0, 0, 0};
  lp.u = {kInf, kInf, kInf};
  lp.b = {1, 3};
  lp.types = "LL";
  lp.a = {{1, -1, 0}, {0, 0, 1}};
  return lp;
}

}  // namespace iis_test
