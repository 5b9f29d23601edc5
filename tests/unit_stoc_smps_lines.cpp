// The line reader and field splitters of the SMPS files, the paths of their readers,
// and the distribution and rule keywords in both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "stoch/line_reader.h"
#include "stoch/smps_io.h"

namespace {

// The data lines of a text (with their line numbers), or the code that ended them.
struct Lines {
  std::vector<std::string> text;
  std::vector<int> number;
  int rc = 0;
};

Lines read_all(const std::string &content, int overlong, size_t buffer = SP_READ_AHEAD) {
  Lines out;
  std::FILE *f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  SpLineReader r;
  EXPECT_EQ(sp_reader_open(&r, f, buffer), 0);
  r.overlongCode = overlong;
  for (;;) {
    out.rc = sp_next_data_line(&r);
    if (out.rc || !r.line) break;
    out.text.push_back(r.line);
    out.number.push_back(r.lineNumber);
  }
  std::fclose(f);
  return out;
}

TEST(StocSmpsLines, CommentsBlanksCarriageReturnsAndTheLastLine) {
  // A '*' in column 1 is a comment, " *" is data; blank lines count in the numbers; a
  // carriage return becomes a blank; the last line needs no line feed.  A buffer of 7
  // bytes makes lines cross refills.
  const std::string text = "* c\nNAME X\r\n\n   \n *data\nLAST";
  for (size_t buffer : {SP_READ_AHEAD, size_t(7)}) {
    const Lines l = read_all(text, 0, buffer);
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(l.text, (std::vector<std::string>{"NAME X ", " *data", "LAST"}));
    EXPECT_EQ(l.number, (std::vector<int>{2, 5, 6}));
  }
}

TEST(StocSmpsLines, LongLines) {
  const std::string fits(SP_LINE_MAX, 'a'), over(SP_LINE_MAX + 1, 'b');
  struct Case {
    std::string text;
    int overlong, rc, lines;
  } cases[] = {
      {fits + "\n" + fits + "\r\n", KXERR_TIME_FILE_ERROR, 0, 2},  // the carriage return is not counted
      {"A\n" + over + "\nB\n", KXERR_STOC_FILE_ERROR, KXERR_STOC_FILE_ERROR, 1},
      {"*" + over + "\nB\n", KXERR_STOC_FILE_ERROR, 0, 1},  // a comment is not read
      {"A\n" + over + "\n", 0, 0, 2},                        // without a limit
  };
  for (const Case &c : cases) {
    const Lines l = read_all(c.text, c.overlong);
    EXPECT_EQ(l.rc, c.rc);
    EXPECT_EQ(static_cast<int>(l.text.size()), c.lines);
  }
}

TEST(StocSmpsLines, FieldsAndPaths) {
  std::string f[6];
  int n = -1;
  sp_tokenize_stoc("  a\tb  c d e f g h", f, &n);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(f[5], "f");
  std::string g[3];
  sp_split_fields3(" x ", g, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(g[1], "");
  std::string expanded;
  char dir[255], file[255];
  ASSERT_TRUE(sp_expand_split_path("/a/b/c.cor", &expanded, dir, file));
  EXPECT_STREQ(dir, "/a/b");
  EXPECT_STREQ(file, "c.cor");
  ASSERT_TRUE(sp_expand_split_path("c.cor", &expanded, dir, file));
  EXPECT_STREQ(dir, "");
  EXPECT_FALSE(sp_expand_split_path(("/" + std::string(255, 'f')).c_str(), &expanded, dir, file));
  EXPECT_FALSE(sp_expand_split_path(nullptr, &expanded, dir, file));
}

TEST(StocSmpsLines, Keywords) {
  const std::pair<const char *, int> dists[] = {
      {"BINOMIAL", KX_DIST_BINOMIAL}, {"POISSON", KX_DIST_POISSON},   {"NORMAL", KX_DIST_NORMAL},
      {"TRIANGULAR", KX_DIST_TRIANGULAR}, {"WILCOXON", KX_DIST_WILCOXON}, {"DISCRETE", KX_DIST_DISCRETE}};
  for (const auto &d : dists) {
    EXPECT_EQ(sp_dist_code(d.first, 0), d.second) << d.first;
    EXPECT_STREQ(sp_dist_name(d.second), d.first);
  }
  EXPECT_EQ(sp_dist_code("normal", 0), KX_DIST_UNKNOWN);
  EXPECT_EQ(sp_dist_code("DISCRETE", SP_SECTION_BLOCKS), KX_DIST_DISCRETE_BLOCK);
  EXPECT_EQ(sp_dist_code("LINTRAN", SP_SECTION_BLOCKS), KX_DIST_LINTRAN);
  EXPECT_EQ(sp_dist_code("NORMAL", SP_SECTION_BLOCKS), KX_DIST_BLOCK_OTHER);
  for (int code : {KX_DIST_DISCRETE_BLOCK, KX_DIST_BLOCK_OTHER, KX_DIST_LINTRAN, KX_DIST_UNKNOWN, 999})
    EXPECT_STREQ(sp_dist_name(code), "UNKNOWN");
  EXPECT_EQ(sp_rule_code("MULTIPLY"), KX_MULTIPLY);
  EXPECT_EQ(sp_rule_code("DIVIDE"), KX_DIVIDE);
  EXPECT_EQ(sp_rule_code("other"), KX_REPLACE);
  EXPECT_STREQ(sp_rule_name(KX_ADD), "ADD");
}

}  // namespace
