// The MPI reader's input layer (block-wise lines, comments, cut lines, word splitting)
// and the operator table of the format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/mpi_format.h"
#include "io/mpi_lines.h"
#include "kavor.h"

namespace {

// The data lines of a text, each with its line number, as the reader hands them out.
std::vector<std::pair<int, std::string>> data_lines(const std::string &text) {
  std::FILE *f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // The reader starts at the current file position, so without the rewind it would meet the end of
  // the file at once.
  std::rewind(f);
  // The vector owns the storage and the block only points to it, so it has to live until the last
  // read.
  std::vector<char> buffer(MPI_BLOCK_SIZE + 2);
  MpiBlock b{};
  b.buffer = buffer.data();
  mpi_reset_block(&b);
  MpiLine l{};
  std::vector<std::pair<int, std::string>> out;
  for (;;) {
    mpi_read_line(f, &b, &l);
    // The end of input shows as a null cursor after the call, so it is tested before l.text is
    // used; no data line belongs to that last call.
    if (!b.cursor) break;
    out.emplace_back(b.line_no, l.text);
  }
  std::fclose(f);
  return out;
}

TEST(MpiLines, CommentsBlanksCarriageReturnsAndTheLastLine) {
  // Skipped lines still count, hence the numbers 4, 5 and 7. A comment mark counts only in the
  // first column, so the indented one is data, and the carriage return turns into a trailing
  // blank.
  const auto lines = data_lines("! c\n\n  \t\nA B\r\n  ! data\n*x\nlast");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::make_pair(4, std::string("A B ")));
  EXPECT_EQ(lines[1], std::make_pair(5, std::string("  ! data")));
  EXPECT_EQ(lines[2], std::make_pair(7, std::string("last")));
  EXPECT_EQ(data_lines("only").size(), 1u);
  EXPECT_TRUE(data_lines("").empty());
}

TEST(MpiLines, LongLinesAreCutAndBlockEndsAreCrossed) {
  const std::string longLine(300, 'q');
  // The 44 characters beyond the limit are dropped, not handed out as a further line.
  auto lines = data_lines(longLine + "\nnext\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second, std::string(256, 'q'));
  // Lines of 99 characters: some straddle the end of the first block.
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    std::string l = "L" + std::to_string(i);
    text += l + std::string(98 - l.size(), '.') + "\n";
  }
  lines = data_lines(text);
  ASSERT_EQ(lines.size(), 3000u);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(lines[i].first, i + 1);
    ASSERT_EQ(lines[i].second.substr(0, lines[i].second.find('.')), "L" + std::to_string(i));
    // The full length is checked too, because a character lost or doubled where two blocks meet
    // could leave the prefix intact.
    ASSERT_EQ(lines[i].second.size(), 98u);
  }
  // Files that end just before or exactly at the end of a block, without a line feed.
  for (int size : {MPI_BLOCK_SIZE - 5, MPI_BLOCK_SIZE}) {
    std::string exact(static_cast<size_t>(size), 'x');
    // The line feed leaves a second line that runs to the end of the file and is longer than 256
    // characters, so the end is reached while the surplus is being skipped.
    exact[100] = '\n';
    lines = data_lines(exact);
    ASSERT_EQ(lines.size(), 2u) << size;
    EXPECT_EQ(lines[1].second, std::string(256, 'x'));
  }
}

TEST(MpiLines, WordCounts) {
  struct Case {
    const char *text;
    int nwords;
    const char *sixth;
  };
  // The count stops at 5, so five words and seven give the same nwords; only the sixth slot tells
  // them apart. A null sixth means that slot is not checked.
  for (const Case &c : {Case{"a", 1, nullptr}, Case{"a\tb  c d", 4, nullptr},
                        Case{"a b c d e", 5, nullptr}, Case{"a b c d e f g", 5, "f"}}) {
    MpiLine l{};
    std::snprintf(l.text, sizeof l.text, "%s", c.text);
    mpi_split_tokens(&l);
    EXPECT_EQ(l.nwords, c.nwords) << c.text;
    EXPECT_STREQ(l.words[0], "a");
    if (c.sixth) {
      EXPECT_STREQ(l.words[5], c.sixth);
    }
  }
  MpiLine blank{};
  std::snprintf(blank.text, sizeof blank.text, "  \t ");
  mpi_split_tokens(&blank);
  EXPECT_EQ(blank.nwords, 0);
  EXPECT_EQ(blank.words[0], nullptr);
}

TEST(MpiFormat, OperatorTable) {
  EXPECT_EQ(mpi_opcode_of_name("EP_PLUS"), EP_PLUS);
  EXPECT_EQ(mpi_opcode_of_name("EP_ERF"), EP_ERF);
  EXPECT_EQ(mpi_opcode_of_name("EP_PUSH_SVAR"), 1092);
  EXPECT_EQ(mpi_opcode_of_name("EP_PUSH_SPAR"), 1092);
  // Names must match exactly: neither another case nor a longer name with a known beginning is
  // accepted.
  EXPECT_EQ(mpi_opcode_of_name("ep_plus"), -1);
  EXPECT_EQ(mpi_opcode_of_name("EP_PLUSX"), -1);
  EXPECT_EQ(mpi_opcode_of_name(nullptr), -1);
  char name[MPI_OPNAME_SIZE];
  int named = 0;
  for (int code = 1000; code <= 1167; ++code) {
    mpi_name_of_opcode(code, name);
    if (!name[0]) continue;
    ++named;
    // Two names share code 1092, and the round trip holds because both map back to it.
    EXPECT_EQ(mpi_opcode_of_name(name), code) << name;
  }
  // The range 1000 to 1167 has 168 codes; the six listed below have no name, which leaves 162.
  EXPECT_EQ(named, 162);
  for (int code : {1096, 1097, 1098, 1099, 1000, 1167}) {
    mpi_name_of_opcode(code, name);
    EXPECT_STREQ(name, "") << code;
  }
  mpi_name_of_opcode(1092, name);
  EXPECT_STREQ(name, "EP_PUSH_SPAR");
  mpi_name_of_opcode(EP_ROUNDDOWN, name);
  EXPECT_STREQ(name, "EP_ROUNDDOWN");
}

}  // namespace
