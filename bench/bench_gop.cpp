// Solves a table of small nonconvex models with KXsolveGOP and prints per model the
// global status, objective, best bound, their gap (relative difference, mode 2), the
// boxes made (KX_IINFO_GOP_BOX), the box iterations (KX_IINFO_GOP_BBITER), the LP and
// NLP sub-solves with the NLP iterations, the error against the known optimum and the
// seconds.
//
//   bench_gop [--time-limit SEC] [--order BBSRCHMD] [--print-level LEVEL] [--no-prop] [NAME ...]
//
// --print-level sets KX_IPARAM_GOP_PRINTLEVEL (0 by default; bit 0x4000 writes the
// developer trace files into the working folder).
// --no-prop clears the box propagation bits (4, 8 and 16 of KX_IPARAM_GOP_PRELEVEL and 4
// of KX_IPARAM_GOP_POSTLEVEL) from their defaults.  Each model is started in the basin
// of a worse local minimum.  With names, only those models run.  Only the public header
// is used.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

// Builds an expression as a flat list of integer words in postfix order: operands come first and
// the operator that consumes them follows. The methods return the object itself, so calls chain in
// evaluation order. For instance var(0).num(0).op(EP_MINUS) means variable 0 minus the constant
// numbers[0].
struct Code {
  std::vector<int> w;
  Code &var(int j) { return op(EP_PUSH_VAR, j); }
  // k is a position in the model's numbers list, not the constant itself, so reordering that list
  // changes the expressions that use it.
  Code &num(int k) { return op(EP_PUSH_NUM, k); }
  Code &op(int c) {
    w.push_back(c);
    return *this;
  }
  // Appends an opcode and its argument word. Besides operand pushes this serves EP_MAX, whose
  // argument 2 matches the two values stacked before it.
  Code &op(int c, int a) {
    w.push_back(c);
    w.push_back(a);
    return *this;
  }
};

// One test problem with its known answer. Vectors left empty mean that the model lacks that part;
// load() then passes a null pointer or skips the call. lower and upper need nVars entries, and
// rowTypes needs one letter per entry of rows.
struct Model {
  const char *name = "";
  // A value of 1e30 or more marks a model with no feasible point; main() then expects an
  // infeasible status instead of comparing objectives.
  double optimum = 0;
  int nVars = 0;
  Code obj;
  std::vector<Code> rows;
  std::string rowTypes;
  std::vector<double> numbers, lower, upper, start;
  std::string types;
  // Indices of the semicontinuous variables; scLower and scUpper run parallel to this list, not to
  // the full variable list.
  std::vector<int> sc;
  std::vector<double> scLower, scUpper;
  int sense = KX_MIN;
  int row0Property = -1;  // KXsetConstraintProperty code of row 0, -1 none
};

// Packs the objective and the rows into one code array and describes each piece by its start and
// length. Returns the first nonzero code of the library calls, and later steps are skipped after
// an error.
int load(KXmodel m, const Model &d) {
  std::vector<int> code = d.obj.w, ob = {0}, ol = {static_cast<int>(d.obj.w.size())}, cb, cl;
  for (const Code &r : d.rows) {
    // The start has to be taken before the row's words are appended. For "disk" the objective
    // takes 6 words and the row 10, so the row gets start 6 and length 10.
    cb.push_back(static_cast<int>(code.size()));
    cl.push_back(static_cast<int>(r.w.size()));
    code.insert(code.end(), r.w.begin(), r.w.end());
  }
  int sense = d.sense;
  int rc = KXloadInstruct(m, static_cast<int>(d.rows.size()), 1, d.nVars, static_cast<int>(d.numbers.size()), &sense,
                          d.rows.empty() ? nullptr : d.rowTypes.c_str(), d.types.empty() ? nullptr : d.types.c_str(),
                          code.data(),
                          static_cast<int>(code.size()), nullptr, d.numbers.empty() ? nullptr : d.numbers.data(),
                          d.start.empty() ? nullptr : d.start.data(), ob.data(), ol.data(),
                          cb.empty() ? nullptr : cb.data(), cl.empty() ? nullptr : cl.data(), d.lower.data(),
                          d.upper.data());
  // Semicontinuous ranges and the row property refer to variables and rows by index, so they are
  // set after the model is loaded.
  if (!rc && !d.sc.empty())
    rc = KXloadSemiContData(m, static_cast<int>(d.sc.size()), d.sc.data(), d.scLower.data(), d.scUpper.data());
  if (!rc && d.row0Property >= 0) rc = KXsetConstraintProperty(m, 0, d.row0Property);
  return rc;
}

// Starts from a fresh Model, so assigning its result to a reused variable also clears the start
// point, types, sense and semicontinuous data of the preceding entry.
Model named(const char *name, double optimum) {
  Model m;
  m.name = name;
  m.optimum = optimum;
  return m;
}

// Builds the table in print order. Rows are written as an expression compared with zero, so
// right-hand sides are subtracted inside the code.
std::vector<Model> models() {
  std::vector<Model> v;
  Model m;
  m = named("quartic", -78.332331);
  m.nVars = 1;
  m.numbers = {16, 5};
  // x^4 - 16x^2 + 5x. The start at 3 lies near the local minimum of about -50.06 at x = 2.75,
  // while the global one is near x = -2.90.
  m.obj.var(0).op(EP_SQR).op(EP_SQR).num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).op(EP_MINUS).num(1).var(0)
      .op(EP_MULTIPLY).op(EP_PLUS);
  m.lower = {-5};
  m.upper = {5};
  m.start = {3};
  v.push_back(m);
  m = named("sines", -1.899599);
  m.nVars = 1;
  m.numbers = {10, 3};
  m.obj.var(0).op(EP_SIN).num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_DIVIDE).op(EP_SIN).op(EP_PLUS);
  m.lower = {2.7};
  m.upper = {7.5};
  m.start = {3};
  v.push_back(m);
  m = named("camel", -1.0316284535);
  m.nVars = 2;
  m.numbers = {4, 2.1, 3, 6};
  // 4x^2 - 2.1x^4 + x^6/3 + xy - 4y^2 + 4y^4. The constant numbers[0] = 4 serves both as a
  // coefficient and as an exponent, so changing it alters both.
  m.obj.num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).num(1).var(0).num(0).op(EP_POWER).op(EP_MULTIPLY).op(EP_MINUS)
      .var(0).num(3).op(EP_POWER).num(2).op(EP_DIVIDE).op(EP_PLUS).var(0).var(1).op(EP_MULTIPLY).op(EP_PLUS)
      .num(0).var(1).op(EP_SQR).op(EP_MULTIPLY).op(EP_MINUS).num(0).var(1).num(0).op(EP_POWER).op(EP_MULTIPLY)
      .op(EP_PLUS);
  m.lower = {-3, -2};
  m.upper = {3, 2};
  m.start = {1.5, -0.5};
  v.push_back(m);
  m = named("quartic_power", -6.54296875);
  m.nVars = 1;
  m.numbers = {4, 3, 2};
  // x^4 - 3x^3 + 2, smallest at x = 2.25. The derivative 4x^3 - 9x^2 is zero at the start point 0,
  // so a purely local method can stall there.
  m.obj.var(0).num(0).op(EP_POWER).num(1).var(0).num(1).op(EP_POWER).op(EP_MULTIPLY).op(EP_MINUS).num(2)
      .op(EP_PLUS);
  m.lower = {-2};
  m.upper = {3};
  m.start = {0};
  v.push_back(m);
  m = named("haverly", -400);
  m.nVars = 7;
  m.numbers = {3, 2, 2.5, 1.5, 100, 200, 6, 16, 9, 15, 5};
  // 6a + 16b - 9c - 15d + e - 5f for variables 0 to 5. Variable 6 appears only in the rows, where
  // its products with variables 2 and 3 make the model nonconvex.
  m.obj.num(6).var(0).op(EP_MULTIPLY).num(7).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(8).var(2).op(EP_MULTIPLY)
      .op(EP_MINUS).num(9).var(3).op(EP_MULTIPLY).op(EP_MINUS).var(4).op(EP_PLUS).num(10).var(5).op(EP_MULTIPLY)
      .op(EP_MINUS);
  m.rows.push_back(Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_MINUS).var(3).op(EP_MINUS));
  m.rows.push_back(Code().var(6).var(2).op(EP_MULTIPLY).var(6).var(3).op(EP_MULTIPLY).op(EP_PLUS).num(0).var(0)
                       .op(EP_MULTIPLY).op(EP_MINUS).var(1).op(EP_MINUS));
  m.rows.push_back(Code().var(6).var(2).op(EP_MULTIPLY).num(1).var(4).op(EP_MULTIPLY).op(EP_PLUS).num(2).var(2)
                       .var(4).op(EP_PLUS).op(EP_MULTIPLY).op(EP_MINUS));
  m.rows.push_back(Code().var(6).var(3).op(EP_MULTIPLY).num(1).var(5).op(EP_MULTIPLY).op(EP_PLUS).num(3).var(3)
                       .var(5).op(EP_PLUS).op(EP_MULTIPLY).op(EP_MINUS));
  m.rows.push_back(Code().var(2).var(4).op(EP_PLUS).num(4).op(EP_MINUS));
  m.rows.push_back(Code().var(3).var(5).op(EP_PLUS).num(5).op(EP_MINUS));
  m.rowTypes = "EELLLL";
  m.lower = {0, 0, 0, 0, 0, 0, 1};
  m.upper = {300, 300, 100, 200, 100, 200, 3};
  // This point satisfies the rows and gives 300 - 450 + 50 = -100, well above the optimum of -400,
  // which is reached at (0, 100, 0, 100, 0, 100, 1).
  m.start = {50, 0, 50, 0, 50, 0, 3};
  v.push_back(m);
  m = named("x*y", -4);
  m.nVars = 2;
  // The minimum lies at a corner of the box: 2 * -2 = -4 beats -1 * 3 = -3.
  m.obj.var(0).var(1).op(EP_MULTIPLY);
  m.lower = {-1, -2};
  m.upper = {2, 3};
  v.push_back(m);
  m = named("x/y", 0.25);
  m.nVars = 2;
  m.obj.var(0).var(1).op(EP_DIVIDE);
  m.lower = {1, 1};
  m.upper = {2, 4};
  v.push_back(m);
  m = named("max", 1);
  m.nVars = 1;
  m.numbers = {2};
  m.obj.var(0).num(0).var(0).op(EP_MINUS).op(EP_MAX, 2);
  m.lower = {0};
  m.upper = {3};
  v.push_back(m);
  m = named("cubic", -2);
  m.nVars = 1;
  m.numbers = {3};
  // x^3 - 3x reaches -2 twice, at the interior point x = 1 and at the bound x = -2, so two
  // separate points are optimal.
  m.obj.var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS);
  m.lower = {-2};
  m.upper = {2};
  v.push_back(m);
  m = named("floor", 2);
  m.nVars = 1;
  m.numbers = {2};
  m.obj.var(0);
  m.rows.push_back(Code().var(0).op(EP_FLOOR).num(0).op(EP_MINUS));
  m.rowTypes = "G";
  m.lower = {0};
  m.upper = {5};
  v.push_back(m);
  m = named("ln_infeasible", 1e30);
  m.nVars = 1;
  m.numbers = {5};
  m.obj.var(0);
  // Asks for ln(x) >= 5 while x is at most 100, where ln(x) is about 4.605, so no point is
  // feasible.
  m.rows.push_back(Code().var(0).op(EP_LN).num(0).op(EP_MINUS));
  m.rowTypes = "G";
  m.lower = {0};
  m.upper = {100};
  m.start = {50};
  v.push_back(m);
  m = named("neg_sin", -1);
  m.nVars = 1;
  m.obj.var(0).op(EP_SIN).op(EP_NEGATE);
  m.lower = {-100};
  m.upper = {100};
  m.start = {3};
  v.push_back(m);
  m = named("int_square", 0.16);
  m.nVars = 1;
  m.numbers = {2.4};
  // Without the integer type the minimum would be 0 at x = 2.4; the nearest integer, 2, gives
  // 0.16.
  m.obj.var(0).num(0).op(EP_MINUS).op(EP_SQR);
  m.lower = {0};
  m.upper = {5};
  m.types = "I";
  v.push_back(m);
  m = named("semicontinuous", 0.64);
  m.nVars = 1;
  m.numbers = {1.2};
  m.obj.var(0).num(0).op(EP_MINUS).op(EP_SQR);
  m.lower = {0};
  m.upper = {5};
  // x is either 0 or between 2 and 5. Zero gives 1.44 and 2 gives 0.64, so the optimum is at the
  // lower end of the range; x = 1.2 itself is excluded.
  m.sc = {0};
  m.scLower = {2};
  m.scUpper = {5};
  v.push_back(m);
  m = named("normal_cdf", 0.841344746);
  m.nVars = 1;
  m.sense = KX_MAX;
  m.obj.var(0).op(EP_PSN);
  m.lower = {-5};
  m.upper = {1};
  m.start = {-4};
  v.push_back(m);
  // min -x - y over the unit disk, its row left as it is and declared convex.
  m = named("disk", -1.414213562);
  m.nVars = 2;
  m.numbers = {1};
  m.obj.var(0).op(EP_NEGATE).var(1).op(EP_MINUS);
  m.rows.push_back(Code().var(0).op(EP_SQR).var(1).op(EP_SQR).op(EP_PLUS).num(0).op(EP_MINUS));
  m.rowTypes = "L";
  m.lower = {-2, -2};
  m.upper = {2, 2};
  m.start = {-1, 1};
  v.push_back(m);
  // Reuses m, changing just the name and the row property. The entry pushed before is a copy and
  // keeps -1, so the two runs differ only in that setting.
  m.name = "disk_convex";
  m.row0Property = 2;
  v.push_back(m);
  return v;
}

// Signed gap of a over b: the relative or the absolute difference, whichever is smaller in size.
// With 0.16 and 0.15 the relative value is 0.0625, so the absolute 0.01 is returned; with -400 and
// -404 it is 4 / 404, about 0.0099. Below a magnitude of 1e-10 the division is skipped.
double gap2(double a, double b) {
  const double d = a - b, m = std::max(std::fabs(a), std::fabs(b));
  const double r = m >= 1e-10 ? d / m : d;
  return std::fabs(r) <= std::fabs(d) ? r : d;
}

}  // namespace

int main(int argc, char **argv) {
  // Negative values for the time limit and the order mean "not given" and leave the library's
  // setting untouched.
  double timeLimit = -1;
  int order = -1;
  bool noProp = false;
  int printLevel = 0;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--time-limit") && i + 1 < argc) timeLimit = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--order") && i + 1 < argc) order = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--no-prop")) noProp = true;
    else if (!std::strcmp(argv[i], "--print-level") && i + 1 < argc) printLevel = std::atoi(argv[++i]);
    else names.push_back(argv[i]);
  }
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  if (!env) return 1;
  std::printf("%-15s %3s %6s %18s %18s %10s %7s %7s %6s %6s %7s %9s %8s\n", "model", "rc", "status", "objective",
              "bound", "gap", "boxes", "iters", "LPs", "NLPs", "NLPit", "error", "seconds");
  int solved = 0, total = 0;
  for (const Model &d : models()) {
    if (!names.empty() && std::find(names.begin(), names.end(), d.name) == names.end()) continue;
    KXmodel m = KXcreateModel(env, &err);
    if (!m) continue;
    (void)KXsetModelIntParameter(m, KX_IPARAM_GOP_PRINTLEVEL, printLevel);
    if (timeLimit >= 0) (void)KXsetModelDouParameter(m, KX_DPARAM_GOP_TIMLIM, timeLimit);
    if (order >= 0) (void)KXsetModelIntParameter(m, KX_IPARAM_GOP_BBSRCHMD, order);
    // The levels are read first so that just the propagation bits are cleared and the other
    // default bits survive: a level of 30 would become 2.
    if (noProp) {
      int pre = 0, post = 0;
      (void)KXgetModelIntParameter(m, KX_IPARAM_GOP_PRELEVEL, &pre);
      (void)KXgetModelIntParameter(m, KX_IPARAM_GOP_POSTLEVEL, &post);
      (void)KXsetModelIntParameter(m, KX_IPARAM_GOP_PRELEVEL, pre & ~(4 | 8 | 16));
      (void)KXsetModelIntParameter(m, KX_IPARAM_GOP_POSTLEVEL, post & ~4);
    }
    int rc = load(m, d), status = 0, boxes = 0, iters = 0, lps = 0, nlps = 0, nlpIter = 0;
    // These values stay when loading fails, so such a line shows 1e30 and -1e30, with a gap of
    // 2e30 / 1e30 = 2.
    double obj = 1e30, bound = -1e30, secs = 0;
    if (!rc) {
      const auto t0 = std::chrono::steady_clock::now();
      rc = KXsolveGOP(m, &status);
      secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      (void)KXgetInfo(m, KX_DINFO_GOP_OBJ, &obj);
      (void)KXgetInfo(m, KX_DINFO_GOP_BESTBOUND, &bound);
      (void)KXgetInfo(m, KX_IINFO_GOP_BOX, &boxes);
      (void)KXgetInfo(m, KX_IINFO_GOP_BBITER, &iters);
      (void)KXgetInfo(m, KX_IINFO_GOP_LPCOUNT, &lps);
      (void)KXgetInfo(m, KX_IINFO_GOP_NLPCOUNT, &nlps);
      (void)KXgetInfo(m, KX_IINFO_GOP_NLP_ITER, &nlpIter);
    }
    // A model without a feasible point counts as solved when the run proves it so.
    const bool infeasibleModel = d.optimum >= 1e30;
    // The divisor is at least 1, so small optima are judged by absolute error: for 0.16 a
    // deviation of 1e-6 is just the tolerance, for -400 it is 4e-4.
    const double error =
        infeasibleModel ? 0.0 : std::fabs(obj - d.optimum) / std::max(1.0, std::fabs(d.optimum));
    ++total;
    if (rc == 0 && status == (infeasibleModel ? KX_STATUS_INFEASIBLE : KX_STATUS_OPTIMAL) && error <= 1e-6)
      ++solved;
    std::printf("%-15s %3d %6d %18.10g %18.10g %10.2e %7d %7d %6d %6d %7d %9.2e %8.2f\n", d.name, rc, status, obj,
                bound, gap2(obj, bound), boxes, iters, lps, nlps, nlpIter, error, secs);
    // The model goes before its environment, which is shared by the whole loop and released after
    // it.
    KXdeleteModel(&m);
  }
  std::printf("solved %d of %d\n", solved, total);
  KXdeleteEnv(&env);
  return 0;
}
