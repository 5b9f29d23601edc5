// The "HEU" rows of the heuristics and the "ENUM" rows of the enumeration heuristic
// that a MIP solve leaves in the cut pool, watched from the progress callback at
// KX_LOC_MIP while dev models of $KAVOR_DATA_DIR/mip are solved with KXsolveMIP.
//
// The callback receives the model the search polls on: the caller's model, the reduced
// working model of the top-level search, or the model of a nested sub-MIP.  Nested
// searches run with a positive nesting depth in the model's MIP record and detach the
// working model's pool, so only depth-0 models are looked at; of those, the working
// model is the one whose pool grows (the caller's model keeps an empty pool while a
// reduced model is searched).  A callback frequency of 0 makes every poll call the
// callback, so the observations do not depend on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api_mps_support.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "model/model.h"
#include "model/solution.h"

using mpstest::EnvModel;

namespace {

// A pool row by content (pool indices move when rows are deleted).
struct PoolRow {
  int cls = 0;
  char sense = 0;
  double rhs = 0.0;
  std::vector<std::pair<int, double>> entries;  // sorted by column
  bool operator<(const PoolRow &o) const {
    return std::tie(cls, sense, rhs, entries) < std::tie(o.cls, o.sense, o.rhs, o.entries);
  }
};

// "ENUM" rows share their class with the cardinality cuts; those are 'G' rows, and the
// cardinality probe row ('L') keeps zero entries, while an "ENUM" row is an 'L' row of
// +1 and -1 entries only.
bool all_unit(const PoolRow &r) {
  return std::all_of(r.entries.begin(), r.entries.end(),
                     [](const std::pair<int, double> &e) { return std::fabs(e.second) == 1.0; });
}
bool is_heu(const PoolRow &r) { return r.cls == CUT_CLASS_HEU; }
bool is_enum(const PoolRow &r) { return r.cls == CUT_CLASS_CARD && r.sense == 'L' && all_unit(r); }

// On binary columns both kinds exclude one 0/1 assignment of their columns:
// sum(+1 part) - sum(-1 part) <= |+1 part| - 1, or as a 'G' row
// sum(+1 part) - sum(-1 part) >= 1 - |-1 part|.
bool is_no_good(const PoolRow &r) {
  if (!all_unit(r) || r.entries.empty()) return false;
  int plus = 0, minus = 0;
  for (const auto &e : r.entries) (e.second > 0.0 ? plus : minus) += 1;
  if (r.sense == 'L') return r.rhs == plus - 1;
  if (r.sense == 'G') return r.rhs == 1 - minus;
  return false;
}

struct ModelWatch {
  int maxPool = 0;
  std::map<PoolRow, int> firstBranches;  // branch count when a row was first seen
  std::set<PoolRow> last;                // rows of interest at the latest callback
};

struct Watch {
  std::map<KXmodel, ModelWatch> models;
};

int watch_pool(KXmodel m, int location, void *data) {
  if (location != KX_LOC_MIP) return 0;
  Watch *w = static_cast<Watch *>(data);
  if (!m->pMipSolution || m->pMipSolution->nNestDepth != 0 || !m->pCutPool) return 0;
  ModelWatch &mw = w->models[m];
  int count = 0;
  pool_get_count(m, &count, nullptr);
  mw.maxPool = std::max(mw.maxPool, count);
  int branches = -1;
  (void)KXgetCallbackInfo(m, KX_LOC_MIP, KX_IINFO_MIP_BRANCHCOUNT, &branches);
  mw.last.clear();
  for (int k = 0; k < count; ++k) {
    PoolRow r;
    int state = 0, nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    pool_peek_cut(m, k, &state, &r.sense, &r.cls, &nnz, &idx, &val, &r.rhs);
    if (r.cls != CUT_CLASS_HEU && r.cls != CUT_CLASS_CARD) continue;
    for (int i = 0; i < nnz; ++i) r.entries.emplace_back(idx[i], val[i]);
    std::sort(r.entries.begin(), r.entries.end());
    mw.firstBranches.emplace(r, branches);
    mw.last.insert(r);
  }
  return 0;
}

struct Outcome {
  int rc = -1, status = -1, branches = -1;
  double obj = 0.0;
  // Of the working model's pool: the rows at the last callback with the branch count at
  // which each was first seen, and every row of interest ever seen.
  std::vector<std::pair<PoolRow, int>> last;
  std::vector<PoolRow> ever;
};

Outcome solve(const std::string &file, int param, int value) {
  Outcome out;
  EnvModel em;
  if (KXreadMPSFile(em.model, file.c_str(), 0) != 0) return out;
  if (param >= 0 && KXsetModelIntParameter(em.model, param, value) != 0) return out;
  if (KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0) != 0) return out;
  Watch w;
  if (KXsetCallback(em.model, watch_pool, &w) != 0) return out;
  out.rc = KXsolveMIP(em.model, &out.status);
  KXsetCallback(em.model, nullptr, nullptr);
  KXgetMIPSolution(em.model, &out.obj, nullptr);
  KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &out.branches);
  const ModelWatch *work = nullptr;
  for (const auto &kv : w.models)
    if (!work || kv.second.maxPool > work->maxPool) work = &kv.second;
  if (work) {
    for (const PoolRow &r : work->last) out.last.emplace_back(r, work->firstBranches.at(r));
    for (const auto &kv : work->firstBranches) out.ever.push_back(kv.first);
  }
  // An "ENUM" row in any top-level model counts, not only in the working one.
  for (const auto &kv : w.models)
    if (&kv.second != work)
      for (const auto &r : kv.second.firstBranches) out.ever.push_back(r.first);
  return out;
}

}  // namespace

TEST(MipHeurPoolRows, HeuAndEnumRowsStayInThePoolToTheEnd) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  struct Case {
    const char *model, *setting;
    int param, value;
    bool heuKept;  // a "HEU" row made at the root is still in the pool at the end
    bool enumKept;  // likewise an "ENUM" row
    bool enumNone;  // no "ENUM" row is ever made
  };
  const Case cases[] = {
      {"fiber", "default", -1, 0, true, false, false},
      {"mod008", "default", -1, 0, true, true, false},
      {"mod008", "enumeration off", KX_IPARAM_MIP_ENUM_HEUMODE, 0, true, false, true},
      // The enumeration heuristic has its own switch: with the other heuristics off its
      // rows are still made and kept.
      {"mod008", "heuristics off", KX_IPARAM_MIP_HEULEVEL, 0, false, true, false},
      {"lseu", "enumeration with cuts", KX_IPARAM_MIP_ENUM_HEUMODE, 4, false, true, false},
      {"lseu", "enumeration off", KX_IPARAM_MIP_ENUM_HEUMODE, 0, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.model) + ", " + c.setting);
    const auto it = optima.find(c.model);
    ASSERT_NE(optima.end(), it);
    const Outcome r = solve(dir + "/" + c.model + ".mps", c.param, c.value);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_LE(std::fabs(r.obj - it->second) / std::max(1.0, std::fabs(it->second)), 1e-6) << r.obj;
    int heuRoot = 0, enumRoot = 0, enumEver = 0;
    for (const auto &e : r.last) {
      const PoolRow &row = e.first;
      if (is_heu(row) || is_enum(row)) {
        EXPECT_TRUE(is_no_good(row)) << row.sense << " " << row.rhs;
      }
      // Made at the root (no branch yet) and still there after the tree search.
      if (e.second == 0 && is_heu(row)) ++heuRoot;
      if (e.second == 0 && is_enum(row)) ++enumRoot;
    }
    for (const PoolRow &row : r.ever) enumEver += is_enum(row);
    if (c.heuKept || c.enumKept) {
      EXPECT_GT(r.branches, 0);
    }
    if (c.heuKept) {
      EXPECT_GT(heuRoot, 0);
    }
    if (c.enumKept) {
      EXPECT_GT(enumRoot, 0);
    }
    if (c.enumNone) {
      EXPECT_EQ(enumEver, 0);
    }
  }
}
