// KXfindIIS on models that one member alone makes infeasible: a row that no finite point
// meets ('L' at -1e30, 'G' at +1e30, 'E' at either, a range at the infinity) or a column
// that can take no value (lower bound +1e30, upper bound -1e30).  The solve gives that
// verdict without running a solver, so no basis is left: the analysis ended with 2015
// for linear models, found nothing for the quadratic one, and on a MIP kept bounds
// beside the row or missed the column's bound.  The IIS is the member alone, whatever
// solve road gave the verdict (the global solve included, whose reduction finds the
// column without a value) and whichever filter is asked for.  A model infeasible by two
// ordinary rows is the control.  Afterwards every model answers with its own verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

// The IIS known by construction: its rows (with how many of them alone repair the
// model) and its bounds as (column, type).
struct Expected {
  std::vector<int> rows;
  int sufRows;
  std::vector<std::pair<int, int>> bounds;
  int sufBnds;
};

struct UnmetCase {
  const char *file;
  bool mip;         // solved by KXsolveMIP, else by every KXoptimize method
  bool quadratic;   // the simplex methods take no quadratic objective
  Expected level1;  // necessary rows
  Expected level2;  // necessary bounds
  Expected level15; // both, and the sufficiency of each member
};

const Expected kNone{{}, 0, {}, 0};
const Expected kRow1{{1}, 0, {}, 0};
const Expected kRow1Suf{{1}, 1, {}, 0};
const Expected kLowerOf1{{}, 0, {{1, -1}}, 0};
const Expected kLowerOf1Suf{{}, 0, {{1, -1}}, 1};

const UnmetCase kCases[] = {
    {"lp_rows_rhs_never_met_le.mps", false, false, kRow1, kNone, kRow1Suf},
    {"lp_rows_rhs_never_met_ge.mps", false, false, kRow1, kNone, kRow1Suf},
    {"lp_rows_rhs_never_met_eq_singleton.mps", false, false, kRow1, kNone, kRow1Suf},
    {"lp_rows_rhs_never_met_eq_below.mps", false, false, kRow1, kNone, kRow1Suf},
    {"lp_rows_rhs_never_met_ranged.mps", false, false, kRow1, kNone, kRow1Suf},
    {"qp_rows_rhs_never_met_eq_singleton.mps", false, true, kRow1, kNone, kRow1Suf},
    {"lp_column_without_value.mps", false, false, kNone, kLowerOf1, kLowerOf1Suf},
    {"lp_column_without_value_up.mps", false, false, kNone, {{}, 0, {{1, 1}}, 0},
     {{}, 0, {{1, 1}}, 1}},
    {"mip_rows_rhs_never_met_le.mps", true, false, kRow1, kNone, kRow1Suf},
    {"mip_column_without_value.mps", true, false, kNone, kLowerOf1, kLowerOf1Suf},
    // x0 + x1 >= 5 and x0 + x1 <= 2: both rows, each alone repairs the model; the
    // conflict needs no bound.
    {"lp_iis_two_rows_plain.mps", false, false, {{0, 1}, 0, {}, 0}, kNone,
     {{0, 1}, 2, {}, 0}},
};

struct Found {
  int rc = -1, sufRows = 0, sufBnds = 0, status = -1;
  std::vector<int> rows;
  std::vector<std::pair<int, int>> bounds;
};

// Solve roads besides the KXoptimize methods.
constexpr int kRoadMip = -1;
constexpr int kRoadGlobal = -2;

Found analyse(const UnmetCase &c, int solveMethod, int iisMethod, int level) {
  Found f;
  EnvModel s;
  EXPECT_NE(s.model, nullptr);
  if (!s.model) return f;
  EXPECT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0));
  EXPECT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_IIS_PRINT_LEVEL, 0));
  int status = -1;
  EXPECT_EQ(0, solveMethod == kRoadGlobal ? KXsolveGOP(s.model, &status)
               : solveMethod == kRoadMip  ? KXsolveMIP(s.model, &status)
                                          : KXoptimize(s.model, solveMethod, &status));
  EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
  EXPECT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_IIS_METHOD, iisMethod));
  f.rc = KXfindIIS(s.model, level);
  int nIis = 0, nB = 0;
  std::vector<int> rows(8), cols(8), types(8);
  EXPECT_EQ(0, KXgetIIS(s.model, &f.sufRows, &nIis, rows.data(), &f.sufBnds, &nB, cols.data(),
                        types.data()));
  f.rows.assign(rows.begin(), rows.begin() + nIis);
  std::sort(f.rows.begin(), f.rows.end());
  for (int k = 0; k < nB; ++k) f.bounds.emplace_back(cols[k], types[k]);
  EXPECT_EQ(0, KXgetInfo(s.model, c.mip ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, &f.status));
  return f;
}

TEST(IisUnmetMember, TheMemberAloneByEveryRoadAndMethod) {
  const int iisMethods[] = {0, 1, 3, 4, 5, 6};
  for (const UnmetCase &c : kCases) {
    std::vector<int> roads;
    if (c.mip)
      roads = {kRoadMip, kRoadGlobal};
    else if (c.quadratic)
      roads = {KX_METHOD_BARRIER, KX_METHOD_AUTO, kRoadGlobal};
    else
      roads = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER, KX_METHOD_AUTO,
               kRoadGlobal};
    for (int road : roads) {
      for (int iisMethod : iisMethods) {
        const struct {
          int level;
          const Expected &want;
        } levels[] = {{1, c.level1}, {2, c.level2}, {15, c.level15}};
        for (const auto &lv : levels) {
          SCOPED_TRACE(std::string(c.file) + " road " + std::to_string(road) + " IIS method " +
                       std::to_string(iisMethod) + " level " + std::to_string(lv.level));
          const Found f = analyse(c, road, iisMethod, lv.level);
          // The fast scan takes pure LPs only.
          if (iisMethod == 5 && (c.mip || c.quadratic)) {
            EXPECT_EQ(KXERR_FEATURE_NOT_YET_SUPPORTED, f.rc);
            continue;
          }
          EXPECT_EQ(0, f.rc);
          if (f.rc != 0) continue;
          // The fast scan finds the rows at every level.
          const Expected &rowsWant = iisMethod == 5 ? c.level1 : lv.want;
          EXPECT_EQ(rowsWant.rows, f.rows);
          EXPECT_EQ(lv.want.sufRows, f.sufRows);
          EXPECT_EQ(lv.want.bounds, f.bounds);
          EXPECT_EQ(lv.want.sufBnds, f.sufBnds);
          // The model answers with its own verdict afterwards.
          EXPECT_EQ(KX_STATUS_INFEASIBLE, f.status);
        }
      }
    }
  }
}

}  // namespace
