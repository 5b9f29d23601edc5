// The built-in report templates and the parameter descriptions against lists kept
// apart from the code (tests/data): every row's item, identifier, label and formats,
// and every parameter's description text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "env/formatted_info.h"
#include "kavor.h"

namespace {

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

// Tab-separated fields of a line; an empty trailing field is kept.
std::vector<std::string> fields(const std::string &line) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t tab = line.find('\t', pos);
    // With no tab left the count is npos, so substr takes the rest of the line. For "a" plus a
    // trailing tab, pos becomes 2, the line's length, which substr still accepts, giving "a" and
    // "".
    out.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
    if (tab == std::string::npos) return out;
    pos = tab + 1;
  }
}

TEST(ReportTemplates, EveryRowOfEveryBuiltInTemplate) {
  std::ifstream in(data_path("report_templates.tsv"));
  ASSERT_TRUE(in.good());
  std::map<int, std::vector<std::vector<std::string>>> expected;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields(line);
    // Guards the indexing up to f[5]; a blank line yields one empty field and fails here too.
    ASSERT_EQ(6u, f.size()) << line;
    // Rows keep their file order within a template, because they are compared by position below.
    expected[std::stoi(f[0])].push_back(f);
  }
  ASSERT_EQ(14u, expected.size());  // 0 to 15 without the listing (10) and 12 (= 11)
  for (int index = 0; index <= 15; ++index) {
    if (index == 10) continue;
    SCOPED_TRACE("template " + std::to_string(index));
    const auto &want = expected[index == 12 ? 11 : index];
    const FormattedInfo *rows = fmt_builtin_template(index);
    ASSERT_NE(rows, nullptr);
    size_t n = 0;
    // An empty name ends the built-in table. The bound check stops a table longer than the list
    // before want[n] is read, and the size comparison after the loop catches a shorter one.
    for (; rows[n].name[0]; ++n) {
      ASSERT_LT(n, want.size());
      const std::vector<std::string> &w = want[n];
      EXPECT_EQ(w[1], rows[n].name) << n;
      EXPECT_EQ(std::stoi(w[2]), rows[n].id) << n;
      EXPECT_EQ(w[3], rows[n].label) << n;
      EXPECT_EQ(w[4], rows[n].format) << n;
      EXPECT_EQ(w[5], rows[n].sqlFormat) << n;
    }
    EXPECT_EQ(want.size(), n);
  }
}

TEST(ReportTemplates, EveryParameterDescription) {
  std::ifstream in(data_path("param_descriptions.tsv"));
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0, dummy = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields(line);
    ASSERT_EQ(3u, f.size()) << line;
    char text[128];
    // The first argument is just the address of a local int, not a created environment.
    ASSERT_EQ(0, KXgetParamDescription(&dummy, std::stoi(f[0]), text));
    EXPECT_EQ(f[2], text) << f[1];
    ++count;
  }
  // The loop checks only the lines it reads, so this total catches a truncated list.
  EXPECT_EQ(296, count);
}

}  // namespace
