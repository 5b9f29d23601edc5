// Every netlib model in $KAVOR_DATA_DIR/lp reads without error, with the rows,
// columns, nonzeros and objective constant that an independent count of the file
// gives.  Without KAVOR_DATA_DIR the folder test is skipped; a setting that names a
// missing folder fails.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

struct Counted {
  int rows = 0, cols = 0, nnz = 0;
  double objConst = 0;
};

std::string field(const std::string &line, size_t start, size_t width) {
  std::string s = line.size() > start ? line.substr(start, width) : "";
  s.resize(width, ' ');
  return s;
}

bool blank(const std::string &s) { return s.find_first_not_of(" \t") == std::string::npos; }

// A plain count of a fixed-form file: the objective is the first free row, other
// free rows are dropped, a row named twice in a column counts once, and every ranged
// row adds a slack column with one entry.
Counted count_fixed(const std::string &path) {
  std::ifstream in(path);
  std::string line, section, obj, prevCol;
  std::map<std::string, char> rowType;
  std::set<std::string> dropped, cols;
  std::set<std::pair<std::string, std::string>> entries;
  std::map<std::string, double> ranges;
  Counted c;
  bool rhsSeen = false;
  std::string rhsSet;
  while (std::getline(in, line)) {
    for (char &ch : line)
      if (ch == '\r') ch = ' ';
    if (line.empty() || line[0] == '*' || blank(line)) continue;
    if (line[0] != ' ') {
      section = line.substr(0, line.find(' '));
      continue;
    }
    if (section == "ROWS") {
      const std::string t = field(line, 1, 2);
      const char type = t[0] == ' ' ? t[1] : t[0];
      const std::string name = field(line, 4, 8);
      if (type == 'N') {
        if (obj.empty()) obj = name;
        else dropped.insert(name);
      } else {
        rowType[name] = type;
      }
    } else if (section == "COLUMNS") {
      if (field(line, 14, 8) == "'MARKER'") continue;
      const std::string col = field(line, 4, 8);
      cols.insert(col);
      for (size_t at : {14u, 39u}) {
        const std::string row = field(line, at, 8);
        if (!blank(row) && rowType.count(row)) entries.insert({col, row});
      }
    } else if (section == "RHS") {
      const std::string set = field(line, 4, 8);
      if (!rhsSeen) rhsSet = set, rhsSeen = true;
      if (set != rhsSet) continue;
      for (size_t at : {14u, 39u})
        if (field(line, at, 8) == obj) c.objConst = -std::atof(field(line, at + 10, 12).c_str());
    } else if (section == "RANGES") {
      for (size_t at : {14u, 39u}) {
        const std::string row = field(line, at, 8);
        if (!blank(row)) ranges[row] = std::atof(field(line, at + 10, 12).c_str());
      }
    } else if (section == "BOUNDS") {
      cols.insert(field(line, 14, 8));
    }
  }
  int slacks = 0;
  for (const auto &r : ranges) slacks += r.second != 0.0 || rowType[r.first] != 'E';
  c.rows = static_cast<int>(rowType.size());
  c.cols = static_cast<int>(cols.size()) + slacks;
  c.nnz = static_cast<int>(entries.size()) + slacks;
  return c;
}

void expect_counts(const std::string &path) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, path.c_str(), 1)) << path;
  int n = 0, m = 0, nnz = 0;
  ASSERT_EQ(0, KXgetDimensions(em.model, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr));
  double objConst = 0;
  ASSERT_EQ(0, KXgetLPData(em.model, nullptr, &objConst, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr));
  const Counted c = count_fixed(path);
  EXPECT_EQ(c.rows, m) << path;
  EXPECT_EQ(c.cols, n) << path;
  EXPECT_EQ(c.nnz, nnz) << path;
  EXPECT_DOUBLE_EQ(c.objConst, objConst) << path;
}

TEST(MpsNetlib, CopiedModels) {
  // Published sizes, counting the objective row and its nonzeros: sc50b 51 rows, 48
  // columns, 119 nonzeros; afiro 28, 32, 88.
  for (const char *name : {"afiro.mps", "sc50b.mps"}) expect_counts(data_path(name));
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("sc50b.mps").c_str(), 1));
  Snapshot s = take(em.model);
  int costs = 0;
  for (double v : s.c) costs += v != 0.0;
  EXPECT_EQ(51, s.m + 1);
  EXPECT_EQ(48, s.n);
  EXPECT_EQ(119, s.nnz + costs);
}

TEST(MpsNetlib, EveryModelOfTheDataFolder) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string dir = std::string(root) + "/lp";
  struct stat st;
  ASSERT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      << "KAVOR_DATA_DIR names no folder with lp/: " << dir;
  DIR *d = opendir(dir.c_str());
  ASSERT_NE(nullptr, d);
  std::vector<std::string> files;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".mps") files.push_back(name);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no .mps file in " << dir;
  for (const std::string &f : files) expect_counts(dir + "/" + f);
}

}  // namespace
