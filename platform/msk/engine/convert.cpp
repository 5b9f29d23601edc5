// Conversion of the user's problem to the internal conic form (see conic.h), and the
// check of its data.
#include <algorithm>
#include <cmath>
#include <new>

#include "factor/dense.h"
#include "kavor.h"
#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/qrow_centre.h"

namespace ipm {

namespace {

bool csc_ok(const CscMatrix &a, int rows, int cols) {
  if (a.colStart.empty() && a.rowIndex.empty()) return true;  // empty matrix
  if (a.rows != rows || a.cols != cols || (int)a.colStart.size() != cols + 1) return false;
  if (a.colStart[0] != 0) return false;
  for (int j = 0; j < cols; ++j)
    if (a.colStart[j + 1] < a.colStart[j]) return false;
  const size_t nz = (size_t)a.colStart[cols];
  if (a.rowIndex.size() < nz || a.value.size() < nz) return false;
  for (size_t k = 0; k < nz; ++k) {
    if (a.rowIndex[k] < 0 || a.rowIndex[k] >= rows) return false;
    if (!std::isfinite(a.value[k])) return false;
  }
  return true;
}

bool bounds_ok(const std::vector<BoundType> &t, const std::vector<double> &lo,
               const std::vector<double> &up, int count) {
  if ((int)t.size() != count || (int)lo.size() != count || (int)up.size() != count) return false;
  for (int i = 0; i < count; ++i) {
    switch (t[i]) {
      case kFree: break;
      case kLower: if (!std::isfinite(lo[i])) return false; break;
      case kUpper: if (!std::isfinite(up[i])) return false; break;
      case kRanged:
        if (!std::isfinite(lo[i]) || !std::isfinite(up[i]) || lo[i] > up[i]) return false;
        break;
      case kFixed: if (!std::isfinite(lo[i])) return false; break;
      default: return false;
    }
  }
  return true;
}

// Dense symmetric matrix of the entries of the lower triangle q restricted to `idx`.
// Returns F (k x idx.size(), row major) with Q = F'F, dropping null directions.
bool factor_psd(const CscMatrix &q, int n, std::vector<int> &idx, std::vector<double> &F,
                int &k) {
  std::vector<int> pos(n, -1);
  idx.clear();
  for (int j = 0; j < n; ++j)
    for (int p = q.colStart[j]; p < q.colStart[j + 1]; ++p) {
      const int i = q.rowIndex[p];
      if (pos[i] < 0) { pos[i] = (int)idx.size(); idx.push_back(i); }
      if (pos[j] < 0) { pos[j] = (int)idx.size(); idx.push_back(j); }
    }
  const int d = (int)idx.size();
  k = 0;
  F.clear();
  if (d == 0) return true;
  std::vector<double> a((size_t)d * d, 0.0);
  for (int j = 0; j < n; ++j)
    for (int p = q.colStart[j]; p < q.colStart[j + 1]; ++p) {
      const int i = q.rowIndex[p];
      if (i < j) return false;  // not a lower triangle
      a[(size_t)pos[i] + (size_t)pos[j] * d] = q.value[p];
      a[(size_t)pos[j] + (size_t)pos[i] * d] = q.value[p];
    }
  double amax = 0.0;
  for (double v : a) amax = std::max(amax, std::fabs(v));
  // a is symmetric, so its row-major upper triangle is the column-major lower one.
  std::vector<double> w(d), z((size_t)d * d);
  const int info = la_dense_sym_eigen(d, 'U', a.data(), w.data(), z.data());
  if (info == KXERR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
  if (info != 0) return false;
  const double tol = 1e-12 * std::max(1.0, amax) * d;
  for (int e = 0; e < d; ++e)
    if (w[e] < -std::sqrt(tol) * std::max(1.0, amax)) return false;  // clearly not convex
  for (int e = 0; e < d; ++e) {
    if (w[e] <= tol) continue;
    const double r = std::sqrt(w[e]);
    for (int t = 0; t < d; ++t) F.push_back(r * z[(size_t)t + (size_t)e * d]);
    ++k;
  }
  return true;
}

bool is_fixed(const Problem &p, int j) {
  return p.colType[j] == kFixed || (p.colType[j] == kRanged && p.blx[j] == p.bux[j]);
}

// The terms of the lower-triangle row quadratic q among columns that are not fixed.  The
// terms with a fixed column are moved into the linear part a (sorted by column) and the
// bound u, at the column's value.
CscMatrix free_part(const Problem &p, const CscMatrix &q, std::vector<std::pair<int, double>> &a,
                    double &u) {
  const int n = p.n;
  CscMatrix f;
  f.rows = f.cols = n;
  f.colStart.assign(1, 0);
  if (q.colStart.empty()) {
    f.colStart.assign(n + 1, 0);
    return f;
  }
  std::vector<double> extra(n, 0.0);
  bool moved = false;
  for (int j = 0; j < n; ++j) {
    for (int k = q.colStart[j]; k < q.colStart[j + 1]; ++k) {
      const int i = q.rowIndex[k];
      const double v = q.value[k];
      const bool fi = is_fixed(p, i), fj = is_fixed(p, j);
      if (!fi && !fj) {
        f.rowIndex.push_back(i);
        f.value.push_back(v);
        continue;
      }
      moved = true;
      if (fi && fj)
        u -= (i == j ? 0.5 : 1.0) * v * p.blx[i] * p.blx[j];
      else if (fi)
        extra[j] += v * p.blx[i];
      else
        extra[i] += v * p.blx[j];
    }
    f.colStart.push_back((int)f.rowIndex.size());
  }
  if (moved) {
    for (auto &e : a) {
      e.second += extra[e.first];
      extra[e.first] = 0.0;
    }
    for (int j = 0; j < n; ++j)
      if (extra[j] != 0.0) a.push_back({j, extra[j]});
    std::sort(a.begin(), a.end());
  }
  return f;
}

struct RowBuilder {
  std::vector<std::vector<std::pair<int, double>>> g;
  std::vector<double> h;
  std::vector<ConicRow> origin;
  void add(std::vector<std::pair<int, double>> row, double rhs, ConicRow o) {
    g.push_back(std::move(row));
    h.push_back(rhs);
    origin.push_back(o);
  }
};

}  // namespace

int validate(const Problem &p, const char **why) {
  const char *dummy;
  if (!why) why = &dummy;
  *why = nullptr;
  if (p.n < 0 || p.m < 0) { *why = "negative size"; return kInvalidInput; }
  if (!csc_ok(p.a, p.m, p.n)) { *why = "malformed constraint matrix"; return kInvalidInput; }
  if ((int)p.c.size() != p.n) { *why = "objective size"; return kInvalidInput; }
  for (double v : p.c)
    if (!std::isfinite(v)) { *why = "objective not finite"; return kInvalidInput; }
  if (!csc_ok(p.q, p.n, p.n)) { *why = "malformed objective quadratic"; return kInvalidInput; }
  if (!bounds_ok(p.rowType, p.blc, p.buc, p.m)) { *why = "row bounds"; return kInvalidInput; }
  if (!bounds_ok(p.colType, p.blx, p.bux, p.n)) { *why = "column bounds"; return kInvalidInput; }
  std::vector<char> seen(p.m, 0);
  for (const QuadRow &r : p.qrows) {
    if (r.row < 0 || r.row >= p.m || seen[r.row]) { *why = "quadratic row index"; return kInvalidInput; }
    seen[r.row] = 1;
    if (!csc_ok(r.q, p.n, p.n)) { *why = "malformed row quadratic"; return kInvalidInput; }
    if (p.rowType[r.row] != kUpper) { *why = "quadratic row not of type upper"; return kInvalidInput; }
  }
  std::vector<char> inCone(p.n, 0);
  for (const Cone &c : p.cones) {
    const size_t need = c.type == kRotatedCone ? 2 : 1;
    if ((c.type != kQuadraticCone && c.type != kRotatedCone) || c.members.size() < need) {
      *why = "cone type or size";
      return kInvalidInput;
    }
    for (int j : c.members) {
      if (j < 0 || j >= p.n || inCone[j]) { *why = "cone member"; return kInvalidInput; }
      inCone[j] = 1;
    }
  }
  return 0;
}

int build_conic(const Problem &p, ConicForm &cf, const char **why,
                const std::vector<double> *coneLifts, const std::vector<double> *qrowLifts) {
  try {
    if (int rc = validate(p, why)) return rc;
    const int n = p.n;
    cf = ConicForm();
    cf.n = n;
    cf.q = p.c;
    cf.cfix = p.cfix;
    // Objective quadratic, lower triangle, sorted, duplicates summed.
    {
      std::vector<std::vector<std::pair<int, double>>> cols(n);
      if (!p.q.colStart.empty())
        for (int j = 0; j < n; ++j)
          for (int k = p.q.colStart[j]; k < p.q.colStart[j + 1]; ++k) {
            int i = p.q.rowIndex[k], jj = j;
            if (i < jj) std::swap(i, jj);
            cols[jj].push_back({i, p.q.value[k]});
          }
      cf.P.rows = cf.P.cols = n;
      cf.P.colStart.assign(1, 0);
      for (int j = 0; j < n; ++j) {
        std::sort(cols[j].begin(), cols[j].end());
        for (size_t t = 0; t < cols[j].size(); ++t) {
          if (t > 0 && cols[j][t].first == cols[j][t - 1].first) {
            cf.P.value.back() += cols[j][t].second;
            continue;
          }
          cf.P.rowIndex.push_back(cols[j][t].first);
          cf.P.value.push_back(cols[j][t].second);
        }
        cf.P.colStart.push_back((int)cf.P.rowIndex.size());
      }
    }
    // Rows of A.
    std::vector<std::vector<std::pair<int, double>>> arow(p.m);
    if (!p.a.colStart.empty())
      for (int j = 0; j < n; ++j)
        for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
          if (p.a.value[k] != 0.0) {
            auto &r = arow[p.a.rowIndex[k]];
            if (!r.empty() && r.back().first == j)
              r.back().second += p.a.value[k];  // repeated entry: summed
            else
              r.push_back({j, p.a.value[k]});
          }
    std::vector<char> isQ(p.m, 0);
    for (const QuadRow &r : p.qrows) isQ[r.row] = 1;
    auto neg = [](std::vector<std::pair<int, double>> v) {
      for (auto &e : v) e.second = -e.second;
      return v;
    };
    RowBuilder zero, lin;
    for (int i = 0; i < p.m; ++i) {
      if (isQ[i]) continue;
      switch (p.rowType[i]) {
        case kFree: break;
        case kLower: lin.add(neg(arow[i]), -p.blc[i], {kRowLower, i, 0}); break;
        case kUpper: lin.add(arow[i], p.buc[i], {kRowUpper, i, 0}); break;
        case kRanged:
          if (p.blc[i] == p.buc[i]) { zero.add(arow[i], p.blc[i], {kRowFix, i, 0}); break; }
          lin.add(neg(arow[i]), -p.blc[i], {kRowLower, i, 0});
          lin.add(arow[i], p.buc[i], {kRowUpper, i, 0});
          break;
        case kFixed: zero.add(arow[i], p.blc[i], {kRowFix, i, 0}); break;
      }
    }
    for (int j = 0; j < n; ++j) {
      switch (p.colType[j]) {
        case kFree: break;
        case kLower: lin.add({{j, -1.0}}, -p.blx[j], {kColLower, j, 0}); break;
        case kUpper: lin.add({{j, 1.0}}, p.bux[j], {kColUpper, j, 0}); break;
        case kRanged:
          if (p.blx[j] == p.bux[j]) { zero.add({{j, 1.0}}, p.blx[j], {kColFix, j, 0}); break; }
          lin.add({{j, -1.0}}, -p.blx[j], {kColLower, j, 0});
          lin.add({{j, 1.0}}, p.bux[j], {kColUpper, j, 0});
          break;
        case kFixed: zero.add({{j, 1.0}}, p.blx[j], {kColFix, j, 0}); break;
      }
    }
    // Cone blocks: s = T x_K (T mixes the first two members of a rotated cone, lifted
    // to (l t1, t2 / l) by the cone's lift l).
    const double r2 = std::sqrt(0.5);
    RowBuilder soc;
    std::vector<int> blockStart;
    cf.coneBlock.resize(p.cones.size());
    cf.coneLift.assign(p.cones.size(), 1.0);
    for (size_t c = 0; c < p.cones.size(); ++c) {
      const Cone &k = p.cones[c];
      cf.coneBlock[c] = (int)blockStart.size();
      blockStart.push_back((int)soc.h.size());
      const bool rot = k.type == kRotatedCone;
      const double lift = rot && coneLifts && c < coneLifts->size() && (*coneLifts)[c] > 0.0 &&
                                  std::isfinite((*coneLifts)[c])
                              ? (*coneLifts)[c]
                              : 1.0;
      cf.coneLift[c] = lift;
      for (size_t t = 0; t < k.members.size(); ++t) {
        std::vector<std::pair<int, double>> row;
        if (rot && t < 2) {
          const int a = k.members[0], b = k.members[1];
          row = {{a, -r2 * lift}, {b, t == 0 ? -r2 / lift : r2 / lift}};
          if (a > b) std::swap(row[0], row[1]);
        } else {
          row = {{k.members[t], -1.0}};
        }
        soc.add(row, 0.0, {kConeMember, (int)c, (int)t});
      }
    }
    // Quadratic rows: u - a'x >= 1/2 |Fx|^2 as (t1, t2, w) = ((u - a'x) / L, L, Fx) in the
    // rotated cone, mixed by T into a standard one.  The lift L = sqrt(max(1, |u|))
    // keeps t1 and t2 of one size where the row is active (|Fx|^2 of the order of |u|):
    // with t2 = 1 a row of terms of 5e8 holds t2 only as the difference of two members
    // of 3.6e8, whose residuals of a few 1e-9 of their size already move t2, and with it
    // the row, by a third.  A row whose quadratic part lies on
    // fixed columns only is an ordinary linear row, those columns substituted at their
    // values (their terms become linear terms and a constant): its cone would hold no
    // member that can move but through tau, like the lifting's t2, and such cones make
    // the iterations cycle without converging.
    cf.qrowBlock.assign(p.qrows.size(), -1);
    cf.qrowLift.assign(p.qrows.size(), 1.0);
    for (size_t r = 0; r < p.qrows.size(); ++r) {
      const QuadRow &qr = p.qrows[r];
      std::vector<std::pair<int, double>> a = arow[qr.row];
      double u = p.buc[qr.row];
      {
        std::vector<std::pair<int, double>> sa = a;
        double su = u;
        const CscMatrix rest = free_part(p, qr.q, sa, su);
        if (rest.rowIndex.empty() && !qr.q.rowIndex.empty()) {
          lin.add(sa, su, {kRowUpper, qr.row, 0});
          continue;
        }
      }
      std::vector<int> idx;
      std::vector<double> F;
      int k = 0;
      if (!factor_psd(qr.q, n, idx, F, k)) {
        if (why) *why = "row quadratic not positive semidefinite";
        return kInvalidInput;
      }
      cf.qrowBlock[r] = (int)blockStart.size();
      blockStart.push_back((int)soc.h.size());
      const int d = (int)idx.size();
      // Columns far from zero in narrow boxes: the cone measures Fx about the boxes'
      // centre x0 (w = F (x - x0)), the row's linear part and bound take the rest.
      std::vector<double> x0;
      double lift = std::sqrt(std::max(1.0, std::fabs(u)));
      std::vector<double> hw(k, 0.0);
      if (qrow_centre(p, idx, x0)) {
        std::vector<double> qx0(n, 0.0);
        for (int j = 0; j < n; ++j)
          for (int t = qr.q.colStart[j]; t < qr.q.colStart[j + 1]; ++t) {
            const int i = qr.q.rowIndex[t];
            qx0[i] += qr.q.value[t] * x0[j];
            if (i != j) qx0[j] += qr.q.value[t] * x0[i];
          }
        double x0qx0 = 0.0;
        for (int j = 0; j < n; ++j) x0qx0 += x0[j] * qx0[j];
        for (auto &e : a) {
          e.second += qx0[e.first];
          qx0[e.first] = 0.0;
        }
        for (int j = 0; j < n; ++j)
          if (qx0[j] != 0.0) a.push_back({j, qx0[j]});
        std::sort(a.begin(), a.end());
        u += 0.5 * x0qx0;
        for (int e = 0; e < k; ++e)
          for (int t = 0; t < d; ++t) hw[e] -= F[(size_t)e * d + t] * x0[idx[t]];
        // Where the row is active, |F (x - x0)|^2 is at most twice the spread, which
        // may be far below |u| now: the lift keeps t1 and t2 of the spread's size.
        lift = std::sqrt(std::max(1.0, std::min(std::fabs(u), qrow_centred_spread(p, idx, F, k, x0))));
      }
      if (qrowLifts && r < qrowLifts->size() && (*qrowLifts)[r] > 0.0 && std::isfinite((*qrowLifts)[r]))
        lift = (*qrowLifts)[r];  // the balance found at an earlier solve's point
      cf.qrowLift[r] = lift;
      for (auto &e : a) e.second *= r2 / lift;
      soc.add(a, (u / lift + lift) * r2, {kQRowPart, (int)r, 0});
      soc.add(a, (u / lift - lift) * r2, {kQRowPart, (int)r, 1});
      for (int e = 0; e < k; ++e) {
        std::vector<std::pair<int, double>> row;
        for (int t = 0; t < d; ++t)
          if (F[(size_t)e * d + t] != 0.0) row.push_back({idx[t], -F[(size_t)e * d + t]});
        std::sort(row.begin(), row.end());
        soc.add(row, hw[e], {kQRowPart, (int)r, 2 + e});
      }
    }
    // Assemble G row-wise into CSC.
    cf.nzero = (int)zero.h.size();
    cf.nlin = (int)lin.h.size();
    const int rows = cf.nzero + cf.nlin + (int)soc.h.size();
    cf.rows = rows;
    std::vector<const std::vector<std::pair<int, double>> *> all;
    all.reserve(rows);
    for (auto *b : {&zero, &lin, &soc}) {
      for (size_t i = 0; i < b->h.size(); ++i) {
        all.push_back(&b->g[i]);
        cf.h.push_back(b->h[i]);
        cf.origin.push_back(b->origin[i]);
      }
    }
    const int socBase = cf.nzero + cf.nlin;
    for (size_t b = 0; b < blockStart.size(); ++b) cf.socStart.push_back(socBase + blockStart[b]);
    cf.socStart.push_back(rows);
    std::vector<int> cnt(n + 1, 0);
    for (int i = 0; i < rows; ++i)
      for (auto &e : *all[i]) cnt[e.first + 1]++;
    for (int j = 0; j < n; ++j) cnt[j + 1] += cnt[j];
    cf.G.rows = rows;
    cf.G.cols = n;
    cf.G.colStart = cnt;
    cf.G.rowIndex.resize(cnt[n]);
    cf.G.value.resize(cnt[n]);
    std::vector<int> fill(cnt.begin(), cnt.end() - 1);
    for (int i = 0; i < rows; ++i)
      for (auto &e : *all[i]) {
        cf.G.rowIndex[fill[e.first]] = i;
        cf.G.value[fill[e.first]++] = e.second;
      }
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
