// Soundness of the bound propagation: on random small models (sums, differences,
// products, SQR, EXP, LN, SIN, ABS, MIN, IF and comparisons) over random boxes, the
// linear-row propagation of the operation model, the propagation through the atomic
// model (plain and extended) and the tightening over the relaxation never remove a
// sampled feasible point (with every auxiliary column at its defining value) and never
// report empty a box that holds one.
//
// KAVOR_PROP_SOUNDNESS_MODELS sets the number of models (a few dozen by default) and
// KAVOR_PROP_SOUNDNESS_SEED the first seed; a failure names the seed of its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "global/box_pool.h"
#include "global/gop.h"
#include "global/interval/prop.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/timestamp.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

long env_long(const char *name, long fallback) {
  const char *s = std::getenv(name);
  return s && *s ? std::strtol(s, nullptr, 10) : fallback;
}

struct Gen {
  std::mt19937_64 g;
  int nvars = 2;
  std::vector<double> *numbers = nullptr;
  explicit Gen(unsigned long long seed) : g(seed) {}
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
  int number(double v) {
    numbers->push_back(v);
    return static_cast<int>(numbers->size()) - 1;
  }
  void leaf(Code &c) {
    if (uni(0, 1) < 0.75) c.var(pick(nvars));
    else c.num(number(std::round(uni(-3, 3) * 4) / 4));
  }
  void comparison(Code &c, int depth) {
    static const int ops[] = {EP_LTHAN, EP_GTHAN, EP_LTOREQ, EP_GTOREQ};
    expr(c, depth - 1);
    expr(c, depth - 1);
    c.op(ops[pick(4)]);
  }
  void expr(Code &c, int depth) {
    if (depth <= 0 || uni(0, 1) < 0.2) return leaf(c);
    static const int binary[] = {EP_PLUS, EP_MINUS, EP_MULTIPLY};
    static const int unary[] = {EP_SQR, EP_EXP, EP_LN, EP_SIN, EP_ABS};
    switch (pick(6)) {
      case 0:
      case 1:
        expr(c, depth - 1);
        expr(c, depth - 1);
        c.op(binary[pick(3)]);
        return;
      case 2:
        expr(c, depth - 1);
        c.op(unary[pick(5)]);
        return;
      case 3: {
        const int k = 2 + pick(2);
        for (int i = 0; i < k; ++i) expr(c, depth - 1);
        c.op(EP_MIN, k);
        return;
      }
      case 4:
        if (uni(0, 1) < 0.6) comparison(c, depth);
        else expr(c, depth - 1);
        expr(c, depth - 1);
        expr(c, depth - 1);
        c.op(EP_IF);
        return;
      default:
        comparison(c, depth);
        return;
    }
  }
};

struct Models {
  KXenv env = nullptr;
  KXmodel I = nullptr, O = nullptr, A = nullptr, C = nullptr;
  ~Models() {
    for (KXmodel *m : {&C, &A, &O, &I})
      if (*m) KXdeleteModel(m);
    if (env) KXdeleteEnv(&env);
  }
};

// Value of function f of set (0 objective, 1 rows) at x; false when it has none.
bool value(KXmodel m, int set, int f, const double *x, double *v) {
  return KXexecuteInstruct(m, 1, set, f, 0, 0, 0, x, nullptr, nullptr, v, nullptr, nullptr, nullptr) == 0 &&
         std::isfinite(*v);
}

// The value at x is a proper one: the interval evaluation over the point x encloses it.
// Where the evaluator puts a stand-in for an infinite value (the logarithm of 0 gives
// -1e30, which no interval holds), the point is no point of the function's domain.
bool proper(KXmodel m, int set, int f, const double *x, double v) {
  double val = 0, lo = -1e30, hi = 1e30;
  if (KXexecuteInstruct(m, 3, set, f, 0, 0, 0, x, x, x, &val, nullptr, &lo, &hi) != 0) return false;
  const double tol = 1e-9 * std::max(1.0, std::fabs(v));
  return lo - tol <= v && v <= hi + tol;
}

bool satisfied(char type, double v, double slack) {
  if (type == 'L') return v <= -slack;
  if (type == 'G') return v >= slack;
  if (type == 'E') return std::fabs(v) <= slack;
  return true;
}

// The row holds within tol.
bool holds(char type, double v, double tol) {
  if (type == 'L') return v <= tol;
  if (type == 'G') return v >= -tol;
  if (type == 'E') return std::fabs(v) <= tol;
  return true;
}

bool inside(double v, double lo, double hi, double rel) {
  const double tl = rel * std::max(1.0, std::fabs(lo)), th = rel * std::max(1.0, std::fabs(hi));
  return v >= lo - tl && v <= hi + th;
}

// The model in readable postfix form, for the failure messages.
std::string describe(const InstModel &im) {
  auto code = [&](const Code &c) {
    std::string t;
    for (size_t k = 0; k < c.w.size(); ++k) {
      const int w = c.w[k];
      if ((w == EP_PUSH_VAR || w == EP_PUSH_NUM || w == EP_MIN) && k + 1 < c.w.size()) {
        t += (w == EP_PUSH_VAR ? "x" : w == EP_PUSH_NUM ? "#" : "MIN/") +
             (w == EP_PUSH_NUM ? std::to_string(im.numbers[c.w[k + 1]]) : std::to_string(c.w[k + 1])) + " ";
        ++k;
      } else {
        t += std::to_string(w) + " ";
      }
    }
    return t;
  };
  std::string t = "obj: " + code(im.objective);
  for (size_t i = 0; i < im.rows.size(); ++i) t += "\n  row " + std::string(1, im.rowTypes[i]) + ": " + code(im.rows[i]);
  for (int j = 0; j < im.nVars; ++j)
    t += "\n  x" + std::to_string(j) + " " + im.varTypes[j] + " [" + std::to_string(im.lower[j]) + ", " +
         std::to_string(im.upper[j]) + "]";
  return t;
}

// The columns from firstCol on that rows of m define (w = expression, the row ending in
// EP_PUSH_VAR w EP_MINUS), at their values at x, in row order.
void define_columns(KXmodel m, int firstCol, std::vector<double> *x) {
  const CodeBlock *rows = m->pInstructList->pRows;
  for (int r = 0; r < rows->nFuncs; ++r) {
    const int b = rows->paiBegin[r], e = rows->paiEnd[r];
    if (e - b < 3 || rows->paiCode[e - 1] != EP_MINUS || rows->paiCode[e - 3] != EP_PUSH_VAR) continue;
    const int y = rows->paiCode[e - 2];
    if (y < firstCol || y >= static_cast<int>(x->size())) continue;
    double v = 0;
    if (KXexecuteInstruct(m, 1, 1, -1, 0, b, e - 3, x->data(), nullptr, nullptr, &v, nullptr, nullptr, nullptr) == 0)
      (*x)[y] = v;
  }
}

struct Sample {
  std::vector<double> o, a;  // the point over the operation and the atomic model
  double obj = 0;
};

struct Stats {
  int models = 0, skipped = 0, samples = 0, narrowed = 0, empty = 0, relaxations = 0;
};

// One random model: builds it, samples it and checks every propagation.  Failures are
// reported with the seed.
void check_model(unsigned long long seed, Stats *st) {
  Gen gen(seed);
  InstModel im;
  const int nBase = 2 + gen.pick(2);
  // Sometimes one more column y defined by an equality row y = f(x), which the other
  // functions may use.
  const bool defined = gen.uni(0, 1) < 0.5;
  im.nVars = nBase + (defined ? 1 : 0);
  gen.nvars = nBase;
  gen.numbers = &im.numbers;
  const bool integer = gen.uni(0, 1) < 0.3;
  im.varTypes.assign(im.nVars, 'C');
  if (integer) im.varTypes[0] = 'I';
  for (int j = 0; j < nBase; ++j) {
    const double lo = std::round(gen.uni(-3, 1) * 4) / 4, w = 0.5 + std::round(gen.uni(0, 4.5) * 4) / 4;
    im.lower.push_back(lo);
    im.upper.push_back(lo + w);
    if (im.varTypes[j] == 'I') {
      im.lower[j] = std::ceil(im.lower[j]);
      im.upper[j] = std::max(im.lower[j] + 1, std::floor(im.upper[j]));
    }
  }
  if (defined) {
    im.lower.push_back(-30);
    im.upper.push_back(30);
    Code r;
    r.var(nBase);
    gen.expr(r, 3);
    r.op(EP_MINUS);
    im.rows.push_back(r);
    im.rowTypes.push_back('E');
    gen.nvars = nBase + 1;
  }
  auto point = [&]() {
    std::vector<double> p(im.nVars, 0.0);
    for (int j = 0; j < nBase; ++j) {
      p[j] = gen.uni(im.lower[j], im.upper[j]);
      if (im.varTypes[j] == 'I') p[j] = std::min(im.upper[j], std::floor(p[j] + 0.5));
    }
    return p;
  };
  // y at its defining value (the row y - f at y = 0 is -f); false without one.
  auto complete = [&](KXmodel m, std::vector<double> *p) {
    if (!defined) return true;
    (*p)[nBase] = 0.0;
    double v = 0;
    if (!value(m, 1, 0, p->data(), &v)) return false;
    (*p)[nBase] = -v;
    return true;
  };
  gen.expr(im.objective, 3);
  const int first = static_cast<int>(im.rows.size()), nrows = first + 1 + gen.pick(3);
  for (int i = first; i < nrows; ++i) {
    Code r;
    gen.expr(r, 3);
    im.rows.push_back(r);
    im.rowTypes.push_back(gen.uni(0, 1) < 0.5 ? 'L' : 'G');
  }
  im.start = point();
  Models md;
  int err = 0;
  md.env = KXcreateEnv(&err);
  md.I = md.env ? KXcreateModel(md.env, &err) : nullptr;
  ASSERT_NE(md.I, nullptr);
  (void)KXsetModelIntParameter(md.I, KX_IPARAM_NLP_LINEARZ, 1);
  (void)KXsetModelIntParameter(md.I, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  // Each row passes through the start point, so that feasible points exist: the row
  // becomes f - c with c the value of f at the start shifted by a little.
  {
    InstModel probe = im;
    KXmodel p = KXcreateModel(md.env, &err);
    ASSERT_NE(p, nullptr);
    (void)KXsetModelIntParameter(p, KX_IPARAM_NLP_LINEARZ, 1);
    (void)KXsetModelIntParameter(p, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
    if (probe.load(p) != 0 || !complete(p, &im.start)) {
      KXdeleteModel(&p);
      ++st->skipped;
      return;
    }
    for (int i = first; i < nrows; ++i) {
      double v = 0;
      if (!value(p, 1, i, im.start.data(), &v) || std::fabs(v) > 1e6) v = 0;
      const double shift = std::fabs(gen.uni(0.05, 1.0)) * (1 + std::fabs(v));
      const int k = gen.number(im.rowTypes[i] == 'L' ? v + shift : v - shift);
      im.rows[i].num(k).op(EP_MINUS);
    }
    KXdeleteModel(&p);
  }
  if (im.load(md.I) != 0) {
    ++st->skipped;
    return;
  }
  if (gop_derive(&md.O, md.I, -1) != 0 || gop_derive(&md.A, md.O, 1) != 0) {
    ++st->skipped;
    return;
  }
  ++st->models;
  KXmodel O = md.O, A = md.A, I = md.I;
  const int nO = O->nVars, nA = A->pInstructList->pVars->nCount;
  // Feasible samples, with the operation and atomic models' columns at their values.
  std::vector<Sample> samples;
  const int wanted = 400;
  for (int s = 0; s < wanted; ++s) {
    std::vector<double> p = s == 0 ? im.start : point();
    bool ok = complete(I, &p);
    for (int j = 0; j < im.nVars && ok; ++j) ok = p[j] >= im.lower[j] && p[j] <= im.upper[j];
    for (int i = 0; i < nrows && ok; ++i) {
      double v = 0;
      ok = value(I, 1, i, p.data(), &v) && proper(I, 1, i, p.data(), v) &&
           satisfied(im.rowTypes[i], v, 1e-6 * (1 + std::fabs(v)));
    }
    double f = 0;
    if (!ok || !value(I, 0, 0, p.data(), &f) || !proper(I, 0, 0, p.data(), f)) continue;
    Sample smp;
    smp.obj = f;
    smp.o.assign(O->pInstructList->pVars->padStart, O->pInstructList->pVars->padStart + nO);
    std::copy(p.begin(), p.end(), smp.o.begin());
    define_columns(O, im.nVars, &smp.o);
    smp.a.assign(A->pInstructList->pVars->padStart, A->pInstructList->pVars->padStart + nA);
    std::copy(smp.o.begin(), smp.o.end(), smp.a.begin());
    define_columns(A, nO, &smp.a);
    // The point satisfies every row of both derived models (the sub-expression values
    // are exact), or it is left out; so is a point where a sub-expression takes the
    // evaluator's stand-in for an infinite value (the logarithm of 0 gives -1e30).
    bool consistent = true;
    for (double v : smp.a) consistent = consistent && std::isfinite(v) && std::fabs(v) < 1e29;
    for (KXmodel m : {O, A}) {
      const std::vector<double> &x = m == O ? smp.o : smp.a;
      const CodeBlock *rows = m->pInstructList->pRows;
      for (int i = 0; i < rows->nFuncs && consistent; ++i) {
        double v = 0;
        consistent = value(m, 1, i, x.data(), &v) && holds(rows->pachType[i], v, 1e-6);
      }
    }
    if (!consistent) continue;
    samples.push_back(std::move(smp));
  }
  st->samples += static_cast<int>(samples.size());
  // The objective cut-off: a threshold among the samples' values, either sense.
  const double sense = gen.uni(0, 1) < 0.5 ? 1.0 : -1.0;
  double threshold = 1e30;
  if (!samples.empty() && gen.uni(0, 1) < 0.7) {
    std::vector<double> f;
    for (const Sample &s : samples) f.push_back(s.obj);
    std::nth_element(f.begin(), f.begin() + f.size() / 2, f.end());
    threshold = f[f.size() / 2];
  }
  const double incumbent = threshold >= 1e30 ? 1e30 : sense * threshold;
  auto kept = [&](const Sample &s) {
    if (threshold >= 1e30) return true;
    const double m = 1e-6 * (1 + std::fabs(threshold));
    return sense > 0 ? s.obj <= threshold - m : s.obj >= threshold + m;
  };
  std::string tag = "seed " + std::to_string(seed) + "\n  " + describe(im);
  std::vector<char> otypes(O->pInstructList->pVars->pachType, O->pInstructList->pVars->pachType + nO);
  // Every check starts from the operation model's box as it was derived (the linear
  // propagation writes its result into the model).
  const NlpVarData *ov = O->pInstructList->pVars;
  const std::vector<double> rootLo(ov->padLower, ov->padLower + nO), rootUp(ov->padUpper, ov->padUpper + nO),
      rootX(ov->padStart, ov->padStart + nO);
  auto fresh_box = [&]() {
    GopBox *b = gop_boxpool_new(1, nO);
    gop_box_init(b, nO, nullptr, nullptr, rootLo.data(), rootUp.data(), rootX.data(), nullptr, nullptr, nullptr);
    return b;
  };
  auto expect_box = [&](const GopBox *b, bool all, double rel, const char *what) {
    for (const Sample &s : samples) {
      if (!all && !kept(s)) continue;
      for (int j = 0; j < nO; ++j)
        ASSERT_TRUE(inside(s.o[j], b->lower[j], b->upper[j], rel))
            << tag << " " << what << ": column " << j << " value " << s.o[j] << " outside [" << b->lower[j]
            << ", " << b->upper[j] << "]";
    }
  };
  bool anyKept = false;
  for (const Sample &s : samples) anyKept = anyKept || kept(s);
  // The linear-row propagation of the operation model.
  {
    GopBox *b = fresh_box();
    const std::vector<double> cost(O->padC, O->padC + O->nVars), vals(O->padAcoef, O->padAcoef + O->nNonz);
    int inf = 0;
    ASSERT_EQ(ia_cons_prop_lp(O, I, b, cost.data(), vals.data(), sense, &incumbent, &inf, 1e-6, tim_now(), 1), 0)
        << tag;
    if (anyKept) EXPECT_EQ(inf, 0) << tag << " linear rows";
    else st->empty += inf;
    if (!inf) expect_box(b, false, 1e-9, "linear rows");
    gop_boxpool_free(b);
  }
  // The atomic model, plain and extended.
  for (int extended = 0; extended < 2; ++extended) {
    GopBox *b = fresh_box();
    ASSERT_EQ(gop_load_box(A, b, otypes.data(), -1, 1), 0) << tag;
    ASSERT_EQ(gop_eval_defined_bounds(A, nO, 1), 0) << tag;
    std::vector<double> before(A->pInstructList->pVars->padUpper, A->pInstructList->pVars->padUpper + nA);
    int inf = 0;
    ASSERT_EQ(ia_cons_prop_nl(A, I, b, nO, sense, &incumbent, &inf, 1e-6, tim_now(), extended), 0) << tag;
    if (anyKept) EXPECT_EQ(inf, 0) << tag << " atomic rows, extended " << extended;
    else st->empty += inf;
    if (!inf) {
      const NlpVarData *v = A->pInstructList->pVars;
      for (const Sample &s : samples) {
        if (!kept(s)) continue;
        for (int j = 0; j < nA; ++j)
          ASSERT_TRUE(inside(s.a[j], v->padLower[j], v->padUpper[j], 1e-9))
              << tag << " atomic rows, extended " << extended << ": column " << j << " value " << s.a[j]
              << " outside [" << v->padLower[j] << ", " << v->padUpper[j] << "]";
      }
      expect_box(b, false, 1e-9, "atomic rows (box)");
      for (int j = 0; j < nA; ++j) st->narrowed += v->padUpper[j] < before[j];
    }
    gop_boxpool_free(b);
  }
  // The tightening over the relaxation of the box (no cut-off: every feasible point).
  // Its bounds are as good as the LP optimum: sub-expressions that reach far (an
  // exponential of a wide square puts tangent rows with coefficients near 1e12 into the
  // relaxation) make the simplex optimum itself unreliable, so such models stop here.
  {
    GopBox *b = fresh_box();
    ASSERT_EQ(gop_load_box(A, b, otypes.data(), -1, 1), 0) << tag;
    ASSERT_EQ(gop_eval_defined_bounds(A, nO, 1), 0) << tag;
    const NlpVarData *av = A->pInstructList->pVars;
    bool moderate = true;
    for (int j = nO; j < nA && moderate; ++j)
      moderate = std::fabs(av->padLower[j]) <= 1e4 && std::fabs(av->padUpper[j]) <= 1e4;
    if (!moderate || gop_derive(&md.C, A, 2) != 0) {
      gop_boxpool_free(b);
      return;
    }
    std::vector<int> nl(static_cast<size_t>(nO), 0);
    for (int j = 0; j < nO; ++j) nl[j] = O->panNLPcols && O->panNLPcols[j] > 0;
    for (int k = 0; k < O->nNLPobj; ++k) nl[O->paiNLPobj[k]] = 1;
    double lp = 0, nlp = 0, mip = 0, sim = 0, ipm = 0, nit = 0, br = 0;
    int ok = 0, stb = 0, tot = 0, inf = -1;
    ASSERT_EQ(var_minmax(md.C, I, b, &inf, nO, 0, nl.data(), otypes.data(), 0, 1e30, nullptr, 0, 1.0, &lp, &nlp, &mip,
                         &sim, &ipm, &nit, &br, &ok, &stb, &tot, tim_now(), 0, nullptr, 0, -1, 0, nullptr),
              0)
        << tag;
    EXPECT_EQ(inf, 0) << tag;
    expect_box(b, true, 1e-6, "relaxation");
    ++st->relaxations;
    gop_boxpool_free(b);
  }
}

TEST(PropagationSoundness, RandomModelsKeepEveryFeasiblePoint) {
  const long count = env_long("KAVOR_PROP_SOUNDNESS_MODELS", 60);
  const long first = env_long("KAVOR_PROP_SOUNDNESS_SEED", 20240601);
  Stats st;
  for (long k = 0; k < count; ++k) {
    check_model(static_cast<unsigned long long>(first + k), &st);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The table is not empty: most models load, and their samples exercise the checks (a
  // run of a few seeds may have none).
  if (count >= 20) {
    EXPECT_GE(st.models, count / 2);
    EXPECT_GT(st.samples, 0);
    EXPECT_GE(st.relaxations, st.models / 3);
  }
  std::printf("models %d (skipped %d), feasible samples %d, narrowed columns %d, empty boxes %d, relaxations %d\n",
              st.models, st.skipped, st.samples, st.narrowed, st.empty, st.relaxations);
}

}  // namespace
