// The callbacks of the local solve on their own: the matrix and start values handed to
// the layer, the option sequence, the message filter, the status mapping, second
// derivatives, the solution record and the progress callback's time limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "env/options/nlp_options.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/nls_callbacks.h"
#include "platform/coi/coi.h"
#include "runtime/timestamp.h"

namespace {

// Calls the conopt_ callbacks directly with hand-made arguments, so each one is checked without a
// solve being run. Every test builds its own Env, which creates the environment before the model
// and deletes them in reverse order, and load() gives it a small model of 2 rows and 4 columns.
// Tests that look at the solution record call mdl_init_lp_solution first and then read what the
// callback left in pSolution. Logged text gathers in the shared log_text, which has to be cleared
// before each check.
struct Env {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
  }
  ~Env() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

// Columns with bounds [0, 5], [0, 50], [2, 8], free; rows r0: x0 + x3 >= 1 (x0 nonlinear
// there), r1: x1 - x2 = 2; objective 3 x0 + 2 x1 (+ nonlinear in x3), constant 4.
void load(KXmodel m) {
  const double c[] = {3, 2, 1e-12, 0}, b[] = {1, 2}, l[] = {0, 0, 2, -1e30}, u[] = {5, 50, 8, 1e30};
  const double a[] = {1, 1, -1, 1};
  const int beg[] = {0, 1, 2, 3, 4}, idx[] = {0, 1, 1, 0};
  ASSERT_EQ(KXloadLPData(m, 2, 4, KX_MIN, 4.0, c, b, "GE", 4, beg, nullptr, a, idx, l, u), 0);
  // nb holds the column starts into nr and nl the counts, so the one nonlinear matrix entry is
  // column 0 in row 0. obj names column 3 as nonlinear in the objective although its cost is 0.
  const int nb[] = {0, 1, 1, 1, 1}, nl[] = {1, 0, 0, 0}, nr[] = {0}, obj[] = {3};
  ASSERT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, 1, obj, nullptr), 0);
}

std::string log_text;
// Lines are appended as they come, so a line break found in log_text was part of the message
// itself.
void logger(KXmodel, const char *line, void *) { log_text += line; }

}  // namespace

TEST(NlpCallbacks, ReadMatrixStartValuesAndPattern) {
  Env e;
  load(e.m);
  ASSERT_EQ(mdl_init_lp_solution(e.m), 0);
  double *x = e.m->pSolution->padX;
  // -3 lies below the lower bounds of columns 0 to 2, so their start values have to be replaced;
  // column 3 is free and its 7 can stand.
  x[0] = -3;
  x[1] = -3;
  x[2] = -3;
  x[3] = 7;
  // The objective is passed as a row of its own, giving 1 + 2 = 3 rows. The 7 entries are the 4
  // matrix coefficients plus 3 in the objective: two costs and nonlinear column 3.
  const int n = 4, m = 3, nz = 7;
  std::vector<double> lo(n, -1e30), cur(n, 0), up(n, 1e30), rhs(m), val(nz);
  // esta starts at 9 so that the zeros expected later must have been written by the callback.
  std::vector<int> vsta(n), type(m), esta(m, 9), colsta(n + 1), rowno(nz), nlflag(nz);
  auto read = [&](int capacity) {
    return conopt_read_matrix(lo.data(), cur.data(), up.data(), vsta.data(), type.data(),
                              rhs.data(), esta.data(), colsta.data(), rowno.data(), val.data(),
                              nlflag.data(), n, m, capacity, e.m);
  };
  // Room for fewer entries than the model has is refused, not overrun.
  EXPECT_NE(read(nz - 1), 0);
  ASSERT_EQ(read(nz), 0);
  // [0, 5] from -3 starts at 5; [0, 50] at 1; [2, 8] at 2; a free column where it is.
  EXPECT_EQ(cur, (std::vector<double>{5, 1, 2, 7}));
  EXPECT_EQ(lo[3], -1e30);
  EXPECT_EQ(up[1], 50.0);
  EXPECT_EQ(type, (std::vector<int>{3, 1, 0}));
  // The objective constant 4 appears negated as the right-hand side of row 0; the model's own 1
  // and 2 follow.
  EXPECT_EQ(rhs, (std::vector<double>{-4, 1, 2}));
  EXPECT_EQ(esta, (std::vector<int>{0, 0, 0}));
  // Column 0: objective 3, r0 nonlinear; column 1: objective 2, r1; column 2: its cost
  // 1e-12 counts as zero, r1; column 3: the objective (nonlinear), r0.
  EXPECT_EQ(colsta, (std::vector<int>{0, 2, 4, 5, 7}));
  // The objective takes row 0, so each model row moves up by one. Column 1, for example, owns
  // positions 2 and 3: row 0 with its cost 2, then row 2 (r1) with coefficient 1.
  EXPECT_EQ(rowno, (std::vector<int>{0, 1, 0, 2, 2, 0, 1}));
  EXPECT_EQ(nlflag, (std::vector<int>{0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(val, (std::vector<double>{3, 1, 2, 1, -1, 0, 1}));
}

TEST(NlpCallbacks, OptionSequence) {
  Env e;
  load(e.m);
  std::vector<std::string> names;
  double r = 0;
  int i = 0, l = 0;
  char name[9];
  for (int k = 0; k < 14; ++k) {
    // The x's make sure that the blanks padding a name to 8 characters come from the callback and
    // are not left over.
    std::memset(name, 'x', 8);
    name[8] = '\0';
    conopt_option(k + 1, &r, &i, &l, e.m, name);
    names.emplace_back(name, 8);
    if (k == 2) {
      EXPECT_DOUBLE_EQ(r, 1e-7);  // RTREDG
    }
    if (k == 7) {
      EXPECT_DOUBLE_EQ(r, 2e-6);  // RTNWMA
    }
  }
  EXPECT_EQ(names[0], "LSSCAL  ");
  EXPECT_EQ(names[1], "LSPOST  ");
  EXPECT_EQ(names[10], "RTMAXJ  ");
  EXPECT_EQ(names[11], "RTMAXV  ");
  // The blank name on call 13 ends the list; call 14 begins it again even though the number passed
  // in keeps rising.
  EXPECT_EQ(names[12], "        ");
  EXPECT_EQ(names[13], "LSSCAL  ");  // the next run starts over
}

TEST(NlpCallbacks, MessageFilter) {
  Env e;
  load(e.m);
  ASSERT_EQ(KXsetModelLogfunc(e.m, logger, nullptr), 0);
  const int width = 40;
  // The messages lie in one buffer as blank-padded records of 40 characters without terminators,
  // so len alone tells where each text ends.
  std::vector<char> text(3 * width, ' ');
  const char *lines[3] = {"summary line", "  " COI_BANNER_TITLE " banner", "detail line"};
  std::vector<int> len(3);
  for (int k = 0; k < 3; ++k) {
    std::memcpy(text.data() + k * width, lines[k], std::strlen(lines[k]));
    len[k] = static_cast<int>(std::strlen(lines[k]));
  }
  auto send = [&](int level) {
    log_text.clear();
    EXPECT_EQ(KXsetModelIntParameter(e.m, KX_IPARAM_NLP_PRINTLEVEL, level), 0);
    conopt_message(0, 3, 2, len.data(), e.m, text.data(), width);
    return log_text;
  };
  EXPECT_EQ(send(1), "");
  EXPECT_EQ(send(2), "\nsummary line");
  EXPECT_EQ(send(11), std::string("\nsummary line\n  ") + COI_BANNER_TITLE + " banner\ndetail line");
  log_text.clear();
  // The length 4 cuts off the exclamation mark, and row 3 with column -1 makes the text name an
  // equation.
  conopt_error_message(3, -1, 0, 4, e.m, "oops!");
  EXPECT_EQ(log_text, "\nEquation 3 : \noops");
}

TEST(NlpCallbacks, StatusMapping) {
  struct Case {
    int modsta, solsta, model, primal, lastError;
  };
  // Model status 6 is listed four times because the solver status decides there: 2, 8 and 3 keep
  // LOADED and set an error, while 5 gives a numerical error status and leaves nLastError at 0.
  const Case cases[] = {
      {2, 1, KX_STATUS_LOCAL_OPTIMAL, KX_STATUS_LOCAL_OPTIMAL, 0},
      {1, 1, KX_STATUS_OPTIMAL, KX_STATUS_OPTIMAL, 0},
      {7, 2, KX_STATUS_FEASIBLE, KX_STATUS_FEASIBLE, 0},
      {5, 1, KX_STATUS_LOCAL_INFEASIBLE, KX_STATUS_LOCAL_INFEASIBLE, 0},
      {6, 2, KX_STATUS_LOADED, KX_STATUS_LOADED, KXERR_ITERATION_LIMIT_REACHED},
      {6, 8, KX_STATUS_LOADED, KX_STATUS_LOADED, KXERR_USER_INTERRUPT},
      {6, 3, KX_STATUS_LOADED, KX_STATUS_LOADED, KXERR_NOT_ENOUGH_MEMORY},
      {6, 5, KX_STATUS_NUMERICAL_ERROR, KX_STATUS_NUMERICAL_ERROR, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.modsta * 10 + c.solsta);
    // A fresh model for each case keeps an nLastError set by one case out of the next.
    Env e;
    load(e.m);
    ASSERT_EQ(mdl_init_lp_solution(e.m), 0);
    LpNlpSolution *s = e.m->pSolution;
    s->nPrimalStatus = KX_STATUS_LOADED;
    s->dNlpIter = 4;
    conopt_status(c.modsta, c.solsta, 9, 1.5, e.m);
    EXPECT_EQ(s->nModelStatus, c.model);
    EXPECT_EQ(s->nPrimalStatus, c.primal);
    EXPECT_EQ(e.m->nLastError, c.lastError);
    EXPECT_EQ(s->nNlpStatus, c.model);
    EXPECT_EQ(s->dNlpIter, 9.0);
    EXPECT_EQ(s->dPobj, 1.5);
  }
  // A time limit met before keeps its error, and its iteration mark turns positive.
  Env e;
  load(e.m);
  ASSERT_EQ(mdl_init_lp_solution(e.m), 0);
  e.m->nLastError = KXERR_TIME_LIMIT_REACHED;
  // A negative count marks the iteration at which the limit was met, stored as -(iteration + 1) so
  // that iteration 0 can be marked too. Here -13 becomes 13, not the 12 passed in.
  e.m->pSolution->dNlpIter = -(12 + 1);
  conopt_status(6, 8, 12, 0.0, e.m);
  EXPECT_EQ(e.m->nLastError, KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(e.m->pSolution->dNlpIter, 13.0);
}

namespace {

int failing_hessian(KXmodel, void *, int, double *, double *, double *, double *, int, int,
                    int *, double *values) {
  // Writes before failing, so the test can tell whether values of a failed call reach d2g.
  values[0] = 99.0;
  return 1;
}

int good_hessian(KXmodel, void *, int, double *, double *dir, double *, double *, int, int count,
                 int *, double *values) {
  for (int k = 0; k < count; ++k) values[k] = 2.0 * dir[0];
  return 0;
}

}  // namespace

TEST(NlpCallbacks, SecondDerivatives) {
  Env e;
  load(e.m);
  double x[4] = {1, 1, 1, 1}, dx[4] = {1, 0, 0, 0}, d2g[4] = {-7, -7, -7, -7};
  const int cols[1] = {0};
  int nodrv = 0;
  // Without a routine there are none.
  conopt_2d_dir(x, dx, d2g, 1, cols, 1, &nodrv, 4, 1, e.m);
  EXPECT_EQ(nodrv, 1);
  // A routine that fails writes nothing and reports none.
  ASSERT_EQ(KXsetHessdccalc(e.m, failing_hessian, nullptr), 0);
  nodrv = 0;
  conopt_2d_dir(x, dx, d2g, 1, cols, 1, &nodrv, 4, 1, e.m);
  EXPECT_EQ(nodrv, 1);
  EXPECT_EQ(d2g[0], -7.0);
  ASSERT_EQ(KXsetHessdccalc(e.m, good_hessian, nullptr), 0);
  nodrv = 0;
  conopt_2d_dir(x, dx, d2g, 1, cols, 1, &nodrv, 4, 1, e.m);
  EXPECT_EQ(nodrv, 0);
  EXPECT_EQ(d2g[0], 2.0);

  // Quadratic terms: the pattern by column, the values times the block multipliers.
  Env q;
  const double c[] = {0, 0}, b[] = {1}, l[] = {0, 0}, u[] = {1, 1}, a[] = {1, 1};
  const int beg[] = {0, 1, 2}, idx[] = {0, 0};
  ASSERT_EQ(KXloadLPData(q.m, 1, 2, KX_MIN, 0.0, c, b, "L", 2, beg, nullptr, a, idx, l, u), 0);
  // Row -1 stands for the objective. The three terms fill only two positions: (0,0) with 2, and
  // (0,1) with 3 from the objective and 5 from row 0, hence the count of 2 below.
  const int qr[] = {-1, -1, 0}, q1[] = {0, 0, 0}, q2[] = {0, 1, 1};
  const double qv[] = {2, 3, 5};
  ASSERT_EQ(KXloadQCData(q.m, 3, qr, q1, q2, qv), 0);
  int nh = -1;
  // The last number selects the step: 1 counts the entries, 2 fills the pattern, 3 the values.
  // Counting works with null arrays, so a caller can size them first.
  conopt_2d_lagr(nullptr, nullptr, nullptr, nullptr, nullptr, &nodrv, 2, 2, &nh, 1, q.m);
  ASSERT_EQ(nh, 2);
  int hr[2], hc[2];
  double hv[2] = {0, 0};
  conopt_2d_lagr(nullptr, nullptr, hr, hc, hv, &nodrv, 2, 2, &nh, 2, q.m);
  EXPECT_EQ(hc[0], 0);
  EXPECT_EQ(hr[0], 0);
  EXPECT_EQ(hc[1], 0);
  EXPECT_EQ(hr[1], 1);
  // mult[0] weighs the objective and mult[1] row 0, so position (0,1) becomes 1 * 3 - 2 * 5 = -7.
  const double mult[2] = {1.0, -2.0};
  conopt_2d_lagr(nullptr, mult, hr, hc, hv, &nodrv, 2, 2, &nh, 3, q.m);
  EXPECT_DOUBLE_EQ(hv[0], 2.0);
  EXPECT_DOUBLE_EQ(hv[1], 3.0 - 2.0 * 5.0);
}

TEST(NlpCallbacks, ProgressAndTimeLimit) {
  Env e;
  load(e.m);
  ASSERT_EQ(mdl_init_lp_solution(e.m), 0);
  LpNlpSolution *s = e.m->pSolution;
  s->tsSolveStart = tim_now();
  ASSERT_EQ(KXsetModelLogfunc(e.m, logger, nullptr), 0);
  log_text.clear();
  // The first integer is the iteration and the third the number of infeasible rows; the first two
  // reals are the infeasibility and the objective.
  const int ints[3] = {0, 0, 1};
  const double reals[3] = {0.5, 7.0, 1e-3};
  EXPECT_EQ(conopt_progress(3, ints, 3, reals, nullptr, e.m), 0);
  EXPECT_NE(log_text.find("Iter"), std::string::npos);
  EXPECT_EQ(s->dPobj, 7.0);
  EXPECT_EQ(s->dPinfeas, 0.5);
  EXPECT_EQ(s->nProgressInfeasRows, 1);
  // A limit of 0 is used up at once, so the next call returns 1 without any waiting and marks
  // iteration 6 as -7.
  ASSERT_EQ(KXsetModelDouParameter(e.m, KX_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  const int later[3] = {6, 0, 0};
  EXPECT_EQ(conopt_progress(3, later, 3, reals, nullptr, e.m), 1);
  EXPECT_EQ(e.m->nLastError, KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(s->dNlpIter, -7.0);
}
