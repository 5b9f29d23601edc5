// gopquadsub: classifies a model whose only nonlinear content is quadratic terms as
// convex, conic or other, and builds the sub-model a standard solver takes: the linear
// part reduced, dense blocks of quadratic terms rewritten in separable form through a
// Cholesky or eigen factorisation, and, for a conic model, cones in place of the terms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>

#include "driver/ipm/qc_compact.h"
#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "factor/dense.h"
#include "global/gop.h"
#include "global/qp_sub.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "runtime/timestamp.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kInf = 1e30;
constexpr int kMaxBlock = 200;

// Developer trace "gopquadsub.log" (bit 0x4000 of the print level, 0x10000 clear).
struct Trace {
  FILE *fp = nullptr;
  TimeStamp start = tim_now();
  ~Trace() {
    if (fp) std::fclose(fp);
  }
};

// A connected block of quadratic terms over its local columns.
struct Block {
  std::vector<int> cols;
  std::vector<QsubEntry> terms;
};

// Merges repeated terms (same columns, smaller first) and splits the rest into
// connected blocks, in order of first appearance.
std::vector<Block> split_blocks(const std::vector<QsubEntry> &in) {
  std::map<std::pair<int, int>, double> merged;
  std::vector<std::pair<int, int>> order;
  for (const QsubEntry &t : in) {
    const auto key = std::make_pair(std::min(t.i, t.j), std::max(t.i, t.j));
    auto it = merged.find(key);
    if (it == merged.end()) {
      merged[key] = t.q;
      order.push_back(key);
    } else {
      it->second += t.q;
    }
  }
  std::map<int, int> parent;
  auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (const auto &k : order) {
    if (!parent.count(k.first)) parent[k.first] = k.first;
    if (!parent.count(k.second)) parent[k.second] = k.second;
    const int a = find(k.first), b = find(k.second);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
  std::vector<Block> blocks;
  std::map<int, int> blockOf;
  for (const auto &k : order) {
    const double q = merged[k];
    if (q == 0.0) continue;
    const int root = find(k.first);
    auto it = blockOf.find(root);
    int b;
    if (it == blockOf.end()) {
      b = static_cast<int>(blocks.size());
      blockOf[root] = b;
      blocks.emplace_back();
    } else {
      b = it->second;
    }
    Block &blk = blocks[b];
    for (int c : {k.first, k.second})
      if (std::find(blk.cols.begin(), blk.cols.end(), c) == blk.cols.end()) blk.cols.push_back(c);
    blk.terms.push_back(QsubEntry{in.empty() ? -1 : in[0].row, k.first, k.second, q});
  }
  return blocks;
}

// The block's eigen decomposition and its dense matrix (row-major, upper cells set).
struct Eigen {
  int s = 0;
  std::vector<double> A, w, Z;  // Z: eigenvector k at Z[k*s ..]
  bool ok = false;
  double lmin() const { return w.front(); }
  double lmax() const { return w.back(); }
  int count_below(double t) const {
    return static_cast<int>(std::count_if(w.begin(), w.end(), [t](double v) { return v < t; }));
  }
  // Eigenvalues within tol times the block's scale are rounding of a zero eigenvalue of
  // a singular matrix (a sum of fewer squares than columns) and become exactly 0.  Left
  // as they are, one of the wrong sign makes a convex row look nonconvex, and a rewrite
  // lam*y^2 with y shifted by d/lam puts a term of order d^2/lam into the right-hand
  // side, which breaks the cone and the convex forms alike.
  void snap_zeros(double tol) {
    double scale = 1.0;
    for (double v : w) scale = std::max(scale, std::fabs(v));
    for (double &v : w)
      if (std::fabs(v) <= tol * scale) v = 0.0;
  }
};

int local_index(const Block &b, int col) {
  return static_cast<int>(std::find(b.cols.begin(), b.cols.end(), col) - b.cols.begin());
}

Eigen decompose(const Block &b) {
  Eigen e;
  const int s = e.s = static_cast<int>(b.cols.size());
  e.A.assign(static_cast<size_t>(s) * s, 0.0);
  for (const QsubEntry &t : b.terms) {
    int i = local_index(b, t.i), j = local_index(b, t.j);
    if (i > j) std::swap(i, j);
    e.A[static_cast<size_t>(i) * s + j] += t.q;
  }
  e.w.assign(static_cast<size_t>(s), 0.0);
  e.Z.assign(static_cast<size_t>(s) * s, 0.0);
  e.ok = la_dense_sym_eigen(s, 'U', e.A.data(), e.w.data(), e.Z.data()) == 0;
  if (!e.ok) return e;
  for (int k = 0; k < s; ++k) {
    if (!std::isfinite(e.w[k])) e.ok = false;
    // The eigenvector's largest entry is made positive, so that a head column that is
    // a signed copy of a nonnegative column keeps its sign.
    double *v = &e.Z[static_cast<size_t>(k) * s];
    int big = 0;
    for (int i = 1; i < s; ++i)
      if (std::fabs(v[i]) > std::fabs(v[big])) big = i;
    if (v[big] < 0)
      for (int i = 0; i < s; ++i) v[i] = -v[i];
  }
  return e;
}

// Upper Cholesky factor U (row-major) of sign*A, A = U'U; false when it fails.
bool cholesky(const Eigen &e, double sign, std::vector<double> &U) {
  const int s = e.s;
  U.assign(static_cast<size_t>(s) * s, 0.0);
  for (size_t k = 0; k < U.size(); ++k) U[k] = sign * e.A[k];
  if (la_dense_cholesky(s, 'U', U.data()) != 0) return false;
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < i; ++j) U[static_cast<size_t>(i) * s + j] = 0.0;
  for (double v : U)
    if (!std::isfinite(v)) return false;
  return true;
}

struct Builder {
  QsubWork &w;
  bool convex = true, conic = true;
  bool minimise = true;
  std::vector<QsubBlock> qblocks;

  explicit Builder(QsubWork &work) : w(work) {}

  // The interval of sum_j F[j]*x_j over the columns' bounds.
  void interval(const Block &b, const double *F, double *lo, double *hi) {
    double l = 0.0, u = 0.0;
    for (size_t j = 0; j < b.cols.size(); ++j) {
      const double f = F[j];
      if (std::fabs(f) < kEps) continue;
      // An infinite column bound makes that end infinite whatever the factor.
      const double a = w.lb[b.cols[j]], z = w.ub[b.cols[j]];
      const double fl = f > 0 ? (a <= -kInf ? -kInf : f * a) : (z >= kInf ? -kInf : f * z);
      const double fu = f > 0 ? (z >= kInf ? kInf : f * z) : (a <= -kInf ? kInf : f * a);
      l = (l <= -kInf || fl <= -kInf) ? -kInf : l + fl;
      u = (u >= kInf || fu >= kInf) ? kInf : u + fu;
    }
    *lo = l;
    *hi = u;
  }

  // New column y = F x + shift with its defining row F x - y = -shift.
  int define(const Block &b, const double *F, double shift) {
    double lo, hi;
    interval(b, F, &lo, &hi);
    const int y = w.add_column(0.0, lo <= -kInf ? -kInf : lo + shift, hi >= kInf ? kInf : hi + shift, 'C');
    const int r = w.add_row('E', -shift);
    for (size_t j = 0; j < b.cols.size(); ++j)
      if (std::fabs(F[j]) >= kEps) w.lin.push_back(QsubEntry{r, b.cols[j], 0, F[j]});
    w.lin.push_back(QsubEntry{r, y, 0, -1.0});
    return y;
  }

  // The row's linear entries on the block's columns, removed from the row.
  std::vector<double> take_linear(int row, const Block &b) {
    std::vector<double> a(b.cols.size(), 0.0);
    if (row < 0) return a;
    for (QsubEntry &e : w.lin) {
      if (e.row != row) continue;
      const int k = local_index(b, e.i);
      if (k < static_cast<int>(b.cols.size())) {
        a[k] += e.q;
        e.row = -2;  // dropped
      }
    }
    return a;
  }

  void keep(int row, const Block &b) {
    for (const QsubEntry &t : b.terms)
      if (std::fabs(t.q) > kEps) w.quad.push_back(QsubEntry{row, t.i, t.j, t.q});
  }

  // Rewrites the block in separable form; returns the columns y (in eigenvalue order
  // for the eigen form).  The row's right-hand side absorbs the constant of the shifts.
  // method 1: Cholesky of Q, -1: Cholesky of -Q, 0: eigenvectors.
  std::vector<int> rewrite(int row, const Block &b, const Eigen &e, int method, const std::vector<double> &U) {
    const int s = e.s;
    std::vector<double> a = take_linear(row, b);
    std::vector<int> ys;
    if (method != 0) {
      // c solves U'c = a (forward substitution on the lower triangle U').
      std::vector<double> c(static_cast<size_t>(s), 0.0);
      for (int i = 0; i < s; ++i) {
        double v = a[i];
        for (int k = 0; k < i; ++k) v -= U[static_cast<size_t>(k) * s + i] * c[k];
        c[i] = v / U[static_cast<size_t>(i) * s + i];
      }
      double sq = 0.0;
      for (int i = 0; i < s; ++i) {
        const double shift = method > 0 ? c[i] : -c[i];
        ys.push_back(define(b, &U[static_cast<size_t>(i) * s], shift));
        w.quad.push_back(QsubEntry{row, ys.back(), ys.back(), method > 0 ? 1.0 : -1.0});
        sq += c[i] * c[i];
      }
      if (row >= 0) w.rhs[row] += method > 0 ? 0.5 * sq : -0.5 * sq;
      return ys;
    }
    // A linear part orthogonal to an eigenvector leaves only rounding in its d; such a
    // d stays out of the row, where an entry many orders below the others derails the
    // barrier solve of the sub-model.
    double aBig = 0.0;
    for (double v : a) aBig = std::max(aBig, std::fabs(v));
    for (int i = 0; i < s; ++i) {
      const double *v = &e.Z[static_cast<size_t>(i) * s];
      double d = 0.0;
      for (int j = 0; j < s; ++j) d += v[j] * a[j];
      if (std::fabs(d) <= w.fltTol * aBig) d = 0.0;
      double lam = e.w[i];
      // In the objective, an eigenvalue of the wrong sign for the sense but within the
      // tolerance that the convexity test allows is rounding of a zero one: a term
      // lam*y^2 for it would make the sub-model of a convex objective nonconvex.
      if (row < 0 && (minimise ? lam < 0.0 : lam > 0.0) && std::fabs(lam) <= w.fltTol) lam = 0.0;
      if (std::fabs(lam) >= kEps) {
        ys.push_back(define(b, v, d / lam));
        w.quad.push_back(QsubEntry{row, ys.back(), ys.back(), lam});
        if (row >= 0) w.rhs[row] += 0.5 * d * d / lam;
      } else {
        ys.push_back(define(b, v, 0.0));
        if (row >= 0 && d != 0.0) w.lin.push_back(QsubEntry{row, ys.back(), 0, d});
        else if (row < 0) w.c[ys.back()] += d;
      }
    }
    return ys;
  }

  int method_of(const Eigen &e, std::vector<double> &U) {
    if (e.lmin() > 0 && cholesky(e, 1.0, U)) return 1;
    if (e.lmax() < 0 && cholesky(e, -1.0, U)) return -1;
    return 0;
  }

  // The block's decomposition; false when it failed: the block keeps its terms and the
  // model counts as neither convex nor conic.
  bool decomposed(int row, const Block &b, Eigen &e) {
    e = decompose(b);
    if (e.ok) return true;
    convex = conic = false;
    keep(row, b);
    return false;
  }

  // Objective blocks.  Returns false when a block is too large.
  bool objective(const std::vector<QsubEntry> &terms) {
    const double tol = w.fltTol;
    for (const Block &b : split_blocks(terms)) {
      const int s = static_cast<int>(b.cols.size());
      if (s > kMaxBlock) return false;
      Eigen e;
      if (!decomposed(-1, b, e)) continue;
      e.snap_zeros(tol);
      if (minimise ? e.lmin() < -tol : e.lmax() > tol) convex = conic = false;
      const int below = e.count_below(-tol);
      const bool keepAsIs = static_cast<int>(b.terms.size()) <= s || (minimise && below > 5) ||
                            (!minimise && s - below > 5);
      if (keepAsIs) {
        keep(-1, b);
        continue;
      }
      std::vector<double> U;
      rewrite(-1, b, e, method_of(e, U), U);
    }
    return true;
  }

  double linear_left(int row) const {
    double big = 0.0;
    for (const QsubEntry &e : w.lin)
      if (e.row == row) big = std::max(big, std::fabs(e.q));
    return big;
  }

  // The blocks of one row.  Returns false when a block is too large.
  bool row(int r, const std::vector<QsubEntry> &terms) {
    const char t = w.rtype[r];
    if (t == 'E') convex = conic = false;
    bool nonconvexSeen = false, passed = false;
    for (const Block &b : split_blocks(terms)) {
      const int s = static_cast<int>(b.cols.size());
      if (s > kMaxBlock) return false;
      Eigen e;
      if (!decomposed(r, b, e)) continue;
      e.snap_zeros(w.fltTol);
      const bool nonconvex = (t == 'G' && e.lmax() > 0) || (t == 'L' && e.lmin() < 0);
      bool thisPassed = false;
      if (nonconvex) {
        convex = false;
        if (conic) {
          if (nonconvexSeen) {
            conic = false;
          } else {
            bool pass = s == 1 || (t == 'G' ? (s < 2 || e.w[s - 2] <= kEps) : (s < 2 || e.w[1] >= -kEps));
            if (s == 2 && b.terms.size() == 1 && b.terms[0].i != b.terms[0].j)
              pass = w.lb[b.cols[0]] >= 0 && w.lb[b.cols[1]] >= 0;
            if (pass) thisPassed = passed = true;
            else conic = false;
          }
        }
        nonconvexSeen = true;
      }
      const int below = e.count_below(-w.fltTol);
      const bool more = static_cast<int>(b.terms.size()) > s;
      const bool doRewrite = conic || (more && ((t == 'L' && below < 6) || (t == 'G' && s - below < 6) ||
                                                (t != 'L' && t != 'G')));
      if (!doRewrite) {
        keep(r, b);
        continue;
      }
      std::vector<double> U;
      rewrite(r, b, e, method_of(e, U), U);
      (void)thisPassed;
    }
    if (conic) {
      if ((t == 'L' && w.rhs[r] > kEps) || (t == 'G' && w.rhs[r] < -kEps)) conic = false;
      if (passed && linear_left(r) > kEps) conic = false;
    }
    bool any = false;
    for (const QsubEntry &q : w.quad) any = any || q.row == r;
    if (any) qblocks.push_back(QsubBlock{r, passed ? 'Q' : 'R', {}});
    return true;
  }
};

void inherit(KXmodel sub, KXmodel m) {
  mdl_forward_hooks(sub, m, HOOK_PROGRESS | HOOK_LOG | HOOK_GOP);
  sub->pfFuncEval = m->pfFuncEval;
  sub->pvFuncEvalData = m->pvFuncEvalData;
  sub->pfFuncalc = m->pfFuncalc;
  sub->pvFuncalcData = m->pvFuncalcData;
  sub->pfGradcalc = m->pfGradcalc;
  sub->pfGradcalcFP = m->pfGradcalcFP;
  sub->pvGradData = m->pvGradData;
  sub->pfHessdc = m->pfHessdc;
  sub->pvHessData = m->pvHessData;
  sub->dObjPrintMul = m->dObjPrintMul;
  sub->pParentModel = m->pParentModel ? m->pParentModel : m;
  sub->pTopParent = m->pTopParent ? m->pTopParent : m;
  sub->pUnreducedModel = m->pUnreducedModel;
  gop_qsub_copy_options(sub, m);
}

}  // namespace

void gop_qsub_copy_options(KXmodel sub, KXmodel m) {
  if (sub->pdTimeLimit && m->pdTimeLimit) *sub->pdTimeLimit = *m->pdTimeLimit;
  if (sub->pLpOptions && m->pLpOptions) *sub->pLpOptions = *m->pLpOptions;
  if (sub->pMipOptions && m->pMipOptions) *sub->pMipOptions = *m->pMipOptions;
  if (sub->pNlpOptions && m->pNlpOptions) *sub->pNlpOptions = *m->pNlpOptions;
  if (sub->pGopOptions && m->pGopOptions) *sub->pGopOptions = *m->pGopOptions;
}

int gop_qsub_load(KXmodel sub, KXmodel m, QsubWork &w, int cls) {
  const int n = static_cast<int>(w.c.size()), rows = static_cast<int>(w.rtype.size());
  std::vector<std::vector<std::pair<int, double>>> cols(static_cast<size_t>(n));
  for (const QsubEntry &e : w.lin) {
    if (e.row < 0 || e.q == 0.0) continue;
    auto &col = cols[e.i];
    bool merged = false;
    for (auto &p : col)
      if (p.first == e.row) {
        p.second += e.q;
        merged = true;
        break;
      }
    if (!merged) col.emplace_back(e.row, e.q);
  }
  std::vector<int> beg(static_cast<size_t>(n) + 1, 0), idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    std::sort(cols[j].begin(), cols[j].end());
    for (const auto &p : cols[j]) {
      idx.push_back(p.first);
      val.push_back(p.second);
    }
    beg[j + 1] = static_cast<int>(idx.size());
  }
  std::vector<char> rtypes(w.rtype);
  rtypes.push_back('\0');
  int rc = KXloadLPData(sub, rows, n, m->nObjSense, w.objConst, w.c.data(), w.rhs.data(), rtypes.data(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(), w.lb.data(),
                        w.ub.data());
  if (rc) return rc;
  std::vector<char> types(w.ctype);
  types.push_back('\0');
  if ((rc = KXloadVarType(sub, types.data()))) return rc;
  if (cls == QSUB_CLASS_CONIC) {
    gop_trace(w.trace, "%6d: setup cone data to model, time_used = %f\n", 620, w.trace_time());
    if (!w.coneType.empty()) {
      std::vector<char> ct(w.coneType);
      ct.push_back('\0');
      if ((rc = KXloadConeData(sub, static_cast<int>(w.coneType.size()), ct.data(), w.coneBeg.data(),
                               w.coneCols.data())))
        return rc;
    }
    const int h = static_cast<int>(w.headCol.size());
    if (h > 0) {
      if (mem_malloc_ints(&sub->paiQsubHeadCol, h, MEM_HERE) ||
          mem_malloc_ints(&sub->paiQsubHeadCone, h, MEM_HERE))
        return KXERR_NOT_ENOUGH_MEMORY;
      for (int k = 0; k < h; ++k) {
        sub->paiQsubHeadCol[k] = w.headCol[k];
        sub->paiQsubHeadCone[k] = w.headCone[k];
      }
      sub->nQsubFreeHeads = h;
    }
    return 0;
  }
  if (w.quad.empty()) return 0;
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (const QsubEntry &q : w.quad) {
    qr.push_back(q.row);
    q1.push_back(std::min(q.i, q.j));
    q2.push_back(std::max(q.i, q.j));
    qv.push_back(q.q);
  }
  return KXloadQCData(sub, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data());
}

namespace {

int build(KXmodel *sub, KXmodel m, int *cls, Trace &tr) {
  const int n = m->nVars, mr = m->nCons;
  QsubWork w;
  w.model = m;
  w.n0 = n;
  w.m0 = mr;
  if (m->pGopOptions) w.fltTol = m->pGopOptions->dFltTol;
  for (int j = 0; j < n; ++j)
    w.add_column(m->padC ? m->padC[j] : 0.0, m->padL[j], m->padU[j], m->pachVarTypes ? m->pachVarTypes[j] : 'C');
  for (int i = 0; i < mr; ++i) w.add_row(m->pachConTypes[i], m->padB[i]);
  w.objConst = m->dObjConst;
  w.quadMark.assign(static_cast<size_t>(n), 0);
  w.rowQuad.assign(static_cast<size_t>(mr), 0);
  w.rowRecord.assign(static_cast<size_t>(mr), -1);
  // Terms of each row (index mr is the objective); incidences counted once per pair.
  std::vector<std::vector<QsubEntry>> terms(static_cast<size_t>(mr) + 1);
  std::map<std::pair<int, int>, char> incid;
  for (int k = 0; k < m->nQCnnz; ++k) {
    const int r = m->paiQCrows[k];
    const QsubEntry t{r, m->paiQCcols1[k], m->paiQCcols2[k], m->padQCcoef[k]};
    terms[r < 0 ? mr : r].push_back(t);
    w.quadMark[t.i] = w.quadMark[t.j] = 1;
    if (r >= 0) w.rowQuad[r] = 1;
    incid[{t.i, r}] = incid[{t.j, r}] = 1;
  }
  const int N = static_cast<int>(incid.size());
  w.trace = tr.fp;
  w.traceStart = tr.start;
  gop_qsub_reduce(w);
  gop_trace(tr.fp, "%6d: linear term in triplet format, Annz = %d\n", 611, static_cast<int>(w.lin.size()));
  Builder b(w);
  b.minimise = m->nObjSense != KX_MAX;
  // The objective with the quadratic terms of the rows consolidated into it.
  std::vector<QsubEntry> obj = terms[mr];
  for (const QsubRecord &rec : w.recs) {
    if (rec.kind != -1 || !w.rowQuad[rec.row]) continue;
    for (const QsubEntry &t : terms[rec.row]) obj.push_back(QsubEntry{-1, t.i, t.j, -rec.ratio * t.q});
  }
  gop_trace(tr.fp, "%6d: Start checking quadratic objective, time_used = %f\n", 612, w.trace_time());
  if (!b.objective(obj)) return 0;
  if (!w.quad.empty()) b.qblocks.push_back(QsubBlock{-1, 'R', {}});
  gop_trace(tr.fp, "%6d: End checking quadratic objective, time_used = %f\n", 613, w.trace_time());
  const auto counts = [&](int line) {
    gop_trace(tr.fp, "%6d: QCnnz = %d, is_convex = %d, is_cone = %d, ncone = %d\n", line,
              static_cast<int>(w.quad.size()), b.convex ? 1 : 0, b.conic ? 1 : 0, static_cast<int>(b.qblocks.size()));
  };
  counts(614);
  gop_trace(tr.fp, "%6d: Start checking quadratic constraint\n", 615);
  for (int r = 0; r < mr; ++r) {
    const int rec = w.rowRecord[r];
    if (rec >= 0 && w.recs[rec].kind != -2) continue;
    std::vector<QsubEntry> rt = terms[r];
    if (w.rtype[r] != 'E')
      for (const QsubRecord &q : w.recs) {
        if (q.kind != r || !w.rowQuad[q.row]) continue;
        for (const QsubEntry &t : terms[q.row]) rt.push_back(QsubEntry{r, t.i, t.j, -q.ratio * t.q});
      }
    if (rt.empty()) continue;
    for (QsubEntry &t : rt) t.row = r;
    if (!b.row(r, rt)) return 0;
  }
  gop_trace(tr.fp, "%6d: End checking quadratic constraint, time_used = %f\n", 616, w.trace_time());
  counts(617);
  const int cl = b.convex ? QSUB_CLASS_CONVEX : b.conic ? QSUB_CLASS_CONIC : QSUB_CLASS_OTHER;
  gop_trace(tr.fp, "%6d: status = %d, qpsub = %d\n", 618, cl, static_cast<int>(w.recs.size()));
  if (cls) *cls = cl;
  int rc = gop_qsub_store_eliminated(w);
  if (rc) return rc;
  int err = 0;
  *sub = KXcreateModel(m->pEnv, &err);
  if (!*sub || err) {
    if (*sub) KXdeleteModel(sub);
    *sub = nullptr;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  inherit(*sub, m);
  if (cl == QSUB_CLASS_CONIC) {
    const size_t rows0 = w.rtype.size();
    for (QsubBlock &q : b.qblocks) {
      for (const QsubEntry &t : w.quad)
        if (t.row == q.row) q.terms.push_back(t);
    }
    gop_qsub_make_cones(w, b.qblocks);
    if (w.rtype.size() - rows0 > static_cast<size_t>(2 * N)) return KXERR_INTERNAL_ERROR;
  }
  if (m->nSets > 0 || m->nSCVars > 0) gop_qsub_write_reform(m, w);
  gop_trace(tr.fp, "%6d: load data to model, time_used = %f\n", 619, w.trace_time());
  rc = gop_qsub_load(*sub, m, w, cl);
  // The sub-model counts as a model with nonlinear data; it has no instruction list, so
  // every reader of the flag also asks for the list before it takes the nonlinear road.
  if (!rc) (*sub)->nInstructLoaded = 1;
  gop_trace(tr.fp, "%6d: End load data to model, time_used = %f\n", 621, w.trace_time());
  return rc;
}

}  // namespace

int gopquadsub(KXmodel *sub, KXmodel m, int *cls) {
  if (cls) *cls = QSUB_CLASS_OTHER;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nNLPnnz > 0) return 0;
  // Deleted quadratic terms stay in the term arrays until compaction; the sub-model is
  // built from those arrays, so they are compacted first.
  if (m->nQCCompactPending) opt_compact_qc_terms(m);
  if (m->nQCnnz <= 0) {
    if (cls) *cls = QSUB_CLASS_LINEAR;
    return 0;
  }
  // A list of an earlier classification would recompute columns from records that no
  // longer hold.
  mem_free(&m->paiQsubElimRow);
  mem_free(&m->paiQsubElimCol);
  m->nQsubElim = 0;
  Trace tr;
  const int level = m->pGopOptions ? m->pGopOptions->nPrintLevel : 0;
  if ((level & 0x4000) && !(level & 0x10000)) tr.fp = std::fopen("gopquadsub.log", "w");
  gop_trace(tr.fp, "%6d: Start gopquadsub\n", 600);
  KXmodel made = nullptr;
  int rc;
  try {
    rc = build(&made, m, cls, tr);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (sub) *sub = made;
  else if (made) KXdeleteModel(&made);
  return rc;
}

int gop_soc_union_count(KXmodel sub) { return sub ? sub->nQsubFreeHeads : 0; }
