// The progress table of the global optimiser: when a line is due, when the header
// comes first, the event marks, the ITERS column of the detailed flag word, and the
// bounds shown in the model's own sense.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/box_pool.h"
#include "global/progress.h"
#include "kavor.h"

namespace {

void collect(KXmodel, const char *line, void *data) { static_cast<std::vector<std::string> *>(data)->push_back(line); }

struct Table {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  GopBox *box = nullptr;
  std::vector<std::string> lines;
  Table() {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    KXsetModelLogfunc(model, collect, &lines);
    box = gop_boxpool_new(1, 1);
    box->node_id[0] = 7;
  }
  ~Table() {
    gop_boxpool_free(box);
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  // One call with the box-loop settings (frequency 100, header every 40 of them).
  void print(int niter, int flags, int outcome = 0, int newsol = 0, int error = 0, int check = 0,
             double sense = 1.0, double upper = 1e30, double lower = -5.0, int freq = 100) {
    char text[256], marks[64];
    gop_print_progress(model, box, niter, 1234.9, freq, flags, 40, outcome, newsol, error, check, 0, 3, text,
                       sizeof text, marks, sizeof marks, sense, upper, lower);
  }
  std::string all() const {
    std::string s;
    for (const std::string &l : lines) s += l;
    return s;
  }
};

bool has_header(const std::string &s) { return s.find("#NODEs  BOXES") != std::string::npos; }

}  // namespace

TEST(GopProgress, LinesAndHeadersByIteration) {
  struct Row {
    int niter;
    bool line, header;
  } rows[] = {{1, true, true}, {2, false, false}, {37, false, false}, {100, true, false},
              {200, true, false}, {4000, true, true}, {8000, true, true}, {0, false, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.niter);
    Table t;
    t.print(row.niter, 3);
    EXPECT_EQ(!t.lines.empty(), row.line);
    EXPECT_EQ(has_header(t.all()), row.header);
  }
}

TEST(GopProgress, MarksOfEventsAndTheFinalLine) {
  {
    Table t;
    t.print(37, 3, 0, 1);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_NE(t.lines[0].find("(*N) \n"), std::string::npos) << t.lines[0];
  }
  {
    Table t;
    t.print(37, 3, 4, 1, 5, 13);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_NE(t.lines[0].find("(*WM)(*N)(*E5)(*M13)"), std::string::npos) << t.lines[0];
  }
  {
    // Check 19 has no text and prints an unmarked line.
    Table t;
    t.print(37, 3, 0, 0, 0, 19);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.lines[0].find("(*"), std::string::npos) << t.lines[0];
  }
  for (int niter : {1, 4000, 57}) {
    SCOPED_TRACE(niter);
    Table t;
    t.print(niter, 3, 0, GOP_PROGRESS_FINAL, 0, 0, 1.0, 1e30, -5.0, niter);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_FALSE(has_header(t.all()));
    EXPECT_NE(t.lines[0].find("(*F) \n"), std::string::npos);
  }
}

TEST(GopProgress, ColumnsAndBoundsInTheModelsSense) {
  {
    // Print level 1: no ITERS column.
    Table t;
    t.print(1, 3);
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[1], "LOWER BOUND     UPPER BOUND      RGAP   TIME(s)\n\n");
    EXPECT_EQ(t.lines[2], "     1       7  -5.000000e+00  +1.000000e+30  1.0e+00      3  \n");
  }
  {
    // Print level 7: the iteration sum after the box number.
    Table t;
    t.print(1, 7);
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[1], "ITERS    LOWER BOUND     UPPER BOUND      RGAP   TIME(s)\n\n");
    EXPECT_EQ(t.lines[2], "     1       7    1234  -5.000000e+00  +1.000000e+30  1.0e+00      3  \n");
  }
  {
    // A maximisation with incumbent 10 and bound 12 (internally -10 and -12).
    Table t;
    t.print(100, 3, 0, 0, 0, 0, -1.0, -10.0, -12.0);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_NE(t.lines[0].find("+1.000000e+01  +1.200000e+01  1.7e-01"), std::string::npos) << t.lines[0];
  }
  {
    // Without bit 2, or without a log callback, nothing is sent.
    Table t;
    t.print(1, 1);
    t.print(100, 0, 1, 1);
    EXPECT_TRUE(t.lines.empty());
  }
}
