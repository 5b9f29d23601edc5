// Every model of $KAVOR_DATA_DIR (the netlib LPs of lp/, the MIPLIB models of mip/,
// the Maros-Meszaros QPs of qp/) reads without error, with the rows, columns,
// nonzeros, integer columns, quadratic terms and objective constant that an
// independent count of the file gives.  Without KAVOR_DATA_DIR the folder tests are
// skipped; a setting that names a missing folder fails.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

struct Counted {
  int rows = 0, cols = 0, nnz = 0, integers = 0;
  double objConst = 0;
  // The quadratic terms: (first column, second column, value) as the file lists them.
  std::vector<std::tuple<std::string, std::string, double>> quad;
};

std::string field(const std::string &line, size_t start, size_t width) {
  std::string s = line.size() > start ? line.substr(start, width) : "";
  s.resize(width, ' ');
  return s;
}

bool blank(const std::string &s) { return s.find_first_not_of(" \t") == std::string::npos; }

bool is_quad_section(const std::string &s) {
  return s == "QUADOBJ" || s == "QMATRIX" || s == "QUADS" || s == "QSECTION";
}

// A plain count of a fixed-form file: the objective is the first free row, other
// free rows are dropped, a row named twice in a column counts once, and every ranged
// row adds a slack column with one entry.  Columns between integer markers and those
// of BV, LI and UI bounds are integer.  The terms of the quadratic sections are taken
// as blank-separated tokens, since some files place their numbers off the columns.
Counted count_fixed(const std::string &path) {
  std::ifstream in(path);
  std::string line, section, obj, prevCol;
  std::map<std::string, char> rowType;
  std::set<std::string> dropped, cols, integers;
  bool intMarked = false;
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
      if (field(line, 14, 8) == "'MARKER'") {
        intMarked = field(line, 39, 8) == "'INTORG'";
        continue;
      }
      const std::string col = field(line, 4, 8);
      cols.insert(col);
      if (intMarked) integers.insert(col);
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
      const std::string col = field(line, 14, 8), type = field(line, 1, 2);
      cols.insert(col);
      if (type == "BV" || type == "LI" || type == "UI") integers.insert(col);
    } else if (is_quad_section(section)) {
      std::istringstream tokens(line);
      std::string a, b;
      double v = 0;
      tokens >> a >> b >> v;
      c.quad.emplace_back(a, b, v);
      cols.insert(field(line, 4, 8));
      cols.insert(field(line, 14, 8));
    }
  }
  int slacks = 0;
  for (const auto &r : ranges) slacks += r.second != 0.0 || rowType[r.first] != 'E';
  c.rows = static_cast<int>(rowType.size());
  c.cols = static_cast<int>(cols.size()) + slacks;
  c.nnz = static_cast<int>(entries.size()) + slacks;
  c.integers = static_cast<int>(integers.size());
  return c;
}

// Reads the file in the given form (1 fixed, 0 free) and compares the model with the
// count of the file.
void expect_counts(const std::string &path, int format = 1) {
  SCOPED_TRACE(path + (format == 1 ? " (fixed form)" : " (free form)"));
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, path.c_str(), format));
  const Snapshot s = take(em.model);
  ASSERT_EQ(0, s.rc);
  const Counted c = count_fixed(path);
  EXPECT_EQ(c.rows, s.m);
  EXPECT_EQ(c.cols, s.n);
  EXPECT_EQ(c.nnz, s.nnz);
  EXPECT_DOUBLE_EQ(c.objConst, s.objConst);
  EXPECT_EQ(c.integers, static_cast<int>(std::count(s.colTypes.begin(), s.colTypes.end(), 'I') +
                                         std::count(s.colTypes.begin(), s.colTypes.end(), 'B')));
  // Every term of the objective's quadratic sections, with its two columns and value.
  ASSERT_EQ(c.quad.size(), static_cast<size_t>(s.qcnnz));
  std::map<std::string, int> index;  // names without the blanks the fixed form keeps
  for (int j = 0; j < s.n; ++j) index[rtrim(s.colNames[j])] = j;
  std::multiset<std::tuple<int, int, double>> want, got;
  for (const auto &t : c.quad) {
    const auto a = index.find(std::get<0>(t)), b = index.find(std::get<1>(t));
    ASSERT_TRUE(a != index.end() && b != index.end()) << std::get<0>(t) << " " << std::get<1>(t);
    want.insert({std::max(a->second, b->second), std::min(a->second, b->second), std::get<2>(t)});
  }
  for (int k = 0; k < s.qcnnz; ++k) {
    EXPECT_EQ(-1, s.qrows[k]);
    got.insert({std::max(s.qc1[k], s.qc2[k]), std::min(s.qc1[k], s.qc2[k]), s.qv[k]});
  }
  EXPECT_EQ(want, got);
}

// The files of $KAVOR_DATA_DIR/<sub> with one of the suffixes, sorted; the test fails
// when the folder or its files are missing.
std::vector<std::string> data_files(const std::string &sub, const std::vector<std::string> &suffixes) {
  std::vector<std::string> files;
  const char *root = std::getenv("KAVOR_DATA_DIR");
  const std::string dir = std::string(root ? root : "") + "/" + sub;
  struct stat st;
  EXPECT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      << "KAVOR_DATA_DIR names no folder with " << sub << "/: " << dir;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      for (const std::string &suffix : suffixes)
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
          files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty()) << "no model file in " << dir;
  return files;
}

bool have_data_dir() {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  return root && *root;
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
  if (!have_data_dir()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const std::string &f : data_files("lp", {".mps"})) expect_counts(f);
}

TEST(MpsNetlib, EveryModelOfTheMipFolder) {
  if (!have_data_dir()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const std::string &f : data_files("mip", {".mps"})) expect_counts(f);
}

// The fixed form reads numbers right-aligned in their fields.  Some of the QP files
// place the numbers of their quadratic section left of the field's end, with blanks
// after them: the fixed form refuses those lines, and since no name of these files
// holds a blank they are free-form files, which read.  Every other file reads in both
// forms into the same model.
TEST(MpsNetlib, EveryModelOfTheQpFolder) {
  if (!have_data_dir()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  int fixedRefused = 0, files = 0;
  for (const std::string &f : data_files("qp", {".qps", ".mps"})) {
    SCOPED_TRACE(f);
    ++files;
    EnvModel em;
    const int rc = KXreadMPSFile(em.model, f.c_str(), 1);
    if (rc == 0) {
      expect_counts(f, 1);
    } else {
      EXPECT_EQ(KXERR_ERROR_IN_MPS_FILE, rc);
      const std::pair<int, std::string> where = file_error(em.model);
      const std::string number = field(where.second, 24, 12);
      EXPECT_TRUE(!blank(number) && number.back() == ' ')
          << "line " << where.first << " is refused for another reason: " << where.second;
      ++fixedRefused;
    }
    expect_counts(f, 0);
  }
  // QADLITTL, QAFIRO, QSC205, QSCAGR7, QSHARE1B and QSHARE2B in the collection.
  EXPECT_LE(fixedRefused, 6);
  EXPECT_GT(files, fixedRefused);
}

}  // namespace
