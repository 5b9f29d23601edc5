// The progress log of KXsolveMIP through kavor.h: at MIP print level 1 the header comes
// before the first progress line, the regular lines come at branch counts 200, 400, ...
// and every new incumbent has its tagged line (a point of the pre-relaxation pass its
// own line before the table); at print level 0 no line arrives while
// the progress items still move in the progress callback.  The proven optimum reports
// its objective as the best bound.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "api_mps_support.h"

namespace {

const char *kHeader = "\n\n#BRANCHs  #NODEs    #LPs    BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n";

struct Seen {
  std::vector<std::string> lines;
  int incumbents = 0;
  std::vector<int> branches, lps, active;
};

void on_log(KXmodel, const char *line, void *data) { static_cast<Seen *>(data)->lines.emplace_back(line); }

int on_progress(KXmodel model, int location, void *data) {
  if (location != KX_LOC_MIP) return 0;
  Seen *s = static_cast<Seen *>(data);
  int b = -1, l = -1, a = -1;
  if (KXgetCallbackInfo(model, location, KX_IINFO_MIP_BRANCHCOUNT, &b) == 0) s->branches.push_back(b);
  if (KXgetCallbackInfo(model, location, KX_IINFO_MIP_LPCOUNT, &l) == 0) s->lps.push_back(l);
  if (KXgetCallbackInfo(model, location, KX_IINFO_MIP_ACTIVENODES, &a) == 0) s->active.push_back(a);
  return 0;
}

int on_incumbent(KXmodel, void *data, double, double *) {
  static_cast<Seen *>(data)->incumbents += 1;
  return 0;
}

// A progress-table line: a newline, blanks, then the branch count.  -1 for other lines.
long first_count(const std::string &line) {
  if (line.size() < 3 || line[0] != '\n' || line[1] != ' ') return -1;
  size_t p = 1;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p == line.size() || !std::isdigit(static_cast<unsigned char>(line[p]))) return -1;
  return std::strtol(line.c_str() + p, nullptr, 10);
}

struct Solved {
  mpstest::EnvModel em;
  Seen seen;
  int status = -1, branches = 0;
  double objective = 0.0, bound = 0.0;
  explicit Solved(int printLevel) {
    EXPECT_EQ(KXreadMPSFile(em.model, mpstest::data_path("p0033.mps").c_str(), 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, printLevel), 0);
    // Without strong branching, its dual-penalty look (branching rule 3) and the row
    // tightening in the tree (bit 2 of the tree presolve level), so that the tree is
    // large enough for periodic lines.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_STRONGBRANCHLEVEL, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCHRULE, 3), 0);
    // And without probing (bit 4 of the tree level), which shrinks the tree as well.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, 686 & ~2 & ~4), 0);
    // And without the coefficient step of the presolve, whose knapsack rows and
    // tightened coefficients shrink it too.
    int preLevel = 0;
    EXPECT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, &preLevel), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, preLevel & ~8), 0);
    // And without cut rounds, whose GUB cover and clique cuts close much of the gap.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    // And at heuristic level 1, without the tree heuristics, whose nested searches print
    // tables of their own.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 1), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, 0), 0);
    // The pre-relaxation pass announces its point in a line of its own, before the
    // table.
    if (printLevel > 0) {
      EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_PRINT_LEVEL, 1), 0);
    }
    EXPECT_EQ(KXsetModelLogfunc(em.model, on_log, &seen), 0);
    EXPECT_EQ(KXsetCallback(em.model, on_progress, &seen), 0);
    EXPECT_EQ(KXsetMIPCallback(em.model, on_incumbent, &seen), 0);
    EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    EXPECT_EQ(KXgetMIPSolution(em.model, &objective, nullptr), 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
  }
};

}  // namespace

TEST(MipProgress, PrintLevelOneWritesTheTableWithTaggedIncumbents) {
  Solved r(1);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_DOUBLE_EQ(r.objective, 3089.0);
  EXPECT_DOUBLE_EQ(r.bound, r.objective);  // the exhausted tree proves the optimum
  ASSERT_GT(r.branches, 200) << "p0033 without strong branching should need some hundred branches";
  const auto &L = r.seen.lines;
  const auto header = std::find(L.begin(), L.end(), std::string(kHeader));
  ASSERT_NE(header, L.end());
  const auto first = std::find_if(L.begin(), L.end(), [](const std::string &l) { return first_count(l) >= 0; });
  ASSERT_NE(first, L.end());
  EXPECT_LT(header - L.begin(), first - L.begin());
  std::set<long> regular;
  int tagged = 0;
  // The driver's closing line after the search shows the final count.
  const auto last = std::find_if(L.rbegin(), L.rend(), [](const std::string &l) { return first_count(l) >= 0; });
  for (auto it = L.begin(); it != last.base() - 1; ++it) {
    const std::string &l = *it;
    const long b = first_count(l);
    if (b < 0) continue;
    if (l.find("(*") != std::string::npos) {
      ++tagged;
    } else if (b > 0) {
      EXPECT_EQ(b % 200, 0) << l;
      regular.insert(b);
    }
  }
  for (long b = 200; b <= r.branches - 1; b += 200) EXPECT_EQ(regular.count(b), 1u) << b;
  // Every incumbent the host hears is announced once: by a tagged line of the table, or
  // by the pre-relaxation pass's line when that pass found it.
  int preRelax = 0;
  for (const std::string &l : L) preRelax += l.find("FOUND MIP solution in PRERELAX HEU") != std::string::npos;
  EXPECT_GE(r.seen.incumbents, 1);
  EXPECT_EQ(tagged + preRelax, r.seen.incumbents);
}

TEST(MipProgress, PrintLevelZeroWritesNoLineButTheItemsMove) {
  Solved r(0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  for (const std::string &l : r.seen.lines) {
    EXPECT_EQ(first_count(l), -1) << l;
    EXPECT_EQ(l.find("#BRANCHs"), std::string::npos) << l;
  }
  ASSERT_FALSE(r.seen.branches.empty());
  EXPECT_LT(*std::min_element(r.seen.branches.begin(), r.seen.branches.end()),
            *std::max_element(r.seen.branches.begin(), r.seen.branches.end()));
  EXPECT_LT(*std::min_element(r.seen.lps.begin(), r.seen.lps.end()),
            *std::max_element(r.seen.lps.begin(), r.seen.lps.end()));
  EXPECT_GT(*std::max_element(r.seen.active.begin(), r.seen.active.end()), 1);
}
