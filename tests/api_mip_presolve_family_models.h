// Seeded generators of structured MIP presolve families: models that dual reductions
// act on, structured rows of continuous or integer columns, and variable-bound groups.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

namespace mipfam {

inline Family dual_model(uint64_t seed) {
  Lcg g(seed * 7919 + 13);
  Family f;
  const int n = g.next(2, 5), m = g.next(1, 4);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    const bool isInt = g.next(0, 9) < 6;
    double l, u;
    if (isInt) {
      l = g.next(-2, 1);
      u = l + g.next(1, 5);
    } else {
      l = g.next(0, 3) == 0 ? -1 : 0;
      u = g.next(0, 4) == 0 ? 1e30 : l + g.next(1, 6);
    }
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 3) == 0 ? 0.0 : g.next(-4, 4));
    f.types += isInt ? 'I' : 'C';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const bool even = g.next(0, 9) == 0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 4) < 3) row[j] = g.next(-3, 3) * (even ? 2 : 1);
    f.lp.a.push_back(row);
    f.lp.b.push_back(g.next(-3, 8));
    const int s = g.next(0, 9);
    f.lp.types += s < 3 ? 'E' : s < 6 ? 'L' : 'G';
  }
  // Continuous singletons, one per row at most, that can absorb the row's slack.
  for (int i = 0; i < m; ++i) {
    if (g.next(0, 1) == 0) continue;
    for (int r = 0; r < m; ++r) f.lp.a[r].push_back(r == i ? g.next(1, 2) * (g.next(0, 1) ? 1 : -1) : 0.0);
    f.lp.l.push_back(0.0);
    f.lp.u.push_back(g.next(0, 3) == 0 ? 1e30 : g.next(1, 6));
    f.lp.c.push_back(g.next(-2, 2));
    f.types += 'C';
  }
  return f;
}


// Models with variable-bound rows x <= u y (or x <= u (1 - y)) over binaries, equality
// knapsacks whose right-hand side some point meets, three-entry equalities whose two
// continuous singletons sum to a bounded column, and a few general rows.  With
// continuous false every column is integer and the optimum is enumerated.
inline Family structured_model(uint64_t seed, bool continuous) {
  Lcg g(seed * 104729 + 7);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  const int nb = g.next(1, 2), ng = g.next(2, continuous ? 4 : 3);
  auto add_col = [&](double l, double u, char t) {
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 4) == 0 ? 0.0 : g.next(-4, 4));
    f.types += t;
    for (auto &row : f.lp.a) row.push_back(0.0);
    return static_cast<int>(f.lp.l.size()) - 1;
  };
  auto add_row = [&](std::vector<double> row, char sense, double b) {
    row.resize(f.lp.l.size(), 0.0);
    f.lp.a.push_back(row);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  std::vector<int> bins, gens;
  for (int k = 0; k < nb; ++k) bins.push_back(add_col(0, 1, 'I'));
  for (int k = 0; k < ng; ++k) {
    const bool c = continuous && g.next(0, 1) == 0;
    const double l = g.next(0, 3) == 0 ? g.next(-1, 1) : 0;
    gens.push_back(add_col(l, l + g.next(1, continuous ? 5 : 3), c ? 'C' : 'I'));
  }
  // A point that the knapsacks and the variable-bound rows are built around.
  std::vector<double> pt(f.lp.l.size());
  for (size_t j = 0; j < pt.size(); ++j) pt[j] = f.lp.l[j] + g.next(0, static_cast<int>(f.lp.u[j] - f.lp.l[j]));
  for (int x : gens) {
    if (g.next(0, 1) == 0) continue;
    const int y = bins[g.next(0, nb - 1)];
    std::vector<double> row(f.lp.l.size(), 0.0);
    const double u = f.lp.u[x];
    row[x] = 1;
    if (g.next(0, 1)) {
      row[y] = -u;
      add_row(row, 'L', 0);
    } else {
      row[y] = u;
      add_row(row, 'L', u);
    }
  }
  for (int t = g.next(0, 2); t > 0; --t) {
    std::vector<double> row(f.lp.l.size(), 0.0);
    double b = 0;
    for (size_t j = 0; j < row.size(); ++j)
      if (g.next(0, 2) == 0) row[j] = g.next(-3, 3), b += row[j] * pt[j];
    add_row(row, 'E', b + (g.next(0, 5) == 0 ? 1 : 0));
  }
  if (continuous && g.next(0, 1) == 0) {
    // x1 + x2 - x3 = 0 with singletons x1, x2 and x3 bounded by a binary.
    const int x3 = add_col(0, g.next(4, 10), 'C');
    const int x1 = add_col(0, g.next(1, 4), 'C'), x2 = add_col(0, g.next(1, 6), 'C');
    std::vector<double> row(f.lp.l.size(), 0.0);
    row[x1] = 1;
    row[x2] = 1;
    row[x3] = -1;
    add_row(row, 'E', 0);
    std::vector<double> vb(f.lp.l.size(), 0.0);
    vb[x3] = 1;
    vb[bins[0]] = -f.lp.u[x3];
    add_row(vb, 'L', 0);
    std::vector<double> other(f.lp.l.size(), 0.0);
    other[x3] = 1;
    other[gens[0]] = g.next(-2, 2);
    add_row(other, g.next(0, 1) ? 'L' : 'G', g.next(0, 6));
  }
  if (continuous && g.next(0, 2) == 0) {
    // x >= u_t y_t (or x <= b_t - a_t y_t) over new binaries that a set row ties.
    const int x = add_col(0, 10, 'C');
    const bool lower = g.next(0, 1) == 0;
    std::vector<int> ys;
    for (int t = g.next(2, 3); t > 0; --t) ys.push_back(add_col(0, 1, 'I'));
    for (int y : ys) {
      std::vector<double> row(f.lp.l.size(), 0.0);
      row[x] = 1;
      if (lower) {
        row[y] = -g.next(1, 6);
        add_row(row, 'G', 0);
      } else {
        row[y] = g.next(1, 4);
        add_row(row, 'L', g.next(5, 9));
      }
    }
    std::vector<double> set(f.lp.l.size(), 0.0);
    for (int y : ys) set[y] = 1;
    const int kind = g.next(0, 2);
    add_row(set, kind == 0 ? 'E' : kind == 1 ? 'G' : 'L', kind == 0 ? 1 : g.next(1, 2));
    std::vector<double> link(f.lp.l.size(), 0.0);
    link[x] = 1;
    link[gens[0]] = g.next(-2, 2);
    add_row(link, g.next(0, 1) ? 'L' : 'G', g.next(0, 8));
  }
  for (int t = g.next(1, 2); t > 0; --t) {
    std::vector<double> row(f.lp.l.size(), 0.0);
    for (size_t j = 0; j < row.size(); ++j)
      if (g.next(0, 2) > 0) row[j] = g.next(-3, 3);
    const int s = g.next(0, 2);
    add_row(row, s == 0 ? 'E' : s == 1 ? 'L' : 'G', g.next(-2, 6));
  }
  return f;
}

// Models built around the structures of the variable-bound group and its neighbours,
// each placed at random around a point that satisfies it: switching rows of a binary
// that share columns with each other and with bound rows x <= u y; unit binaries
// bounded by a larger one; a binary in its bound row and a three-entry set row only; a
// bound by the complement of a binary; variable lower bounds over a set row (some on
// complements); two-column rows bounding one column from the same side; an equality
// with two continuous singletons; an equality knapsack over a switched column; a general
// integer tied to a binary and a partner column; and a few general rows.  With
// integers set, every column is integer on a small range (the optimum is enumerated).
inline Family vb_group_model(uint64_t seed, bool integers) {
  Lcg g(seed * 2654435761ULL + 17);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  std::vector<double> pt;
  auto col = [&](double l, double u, char t, double v) {
    if (integers) t = 'I';
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 3) == 0 ? 0.0 : g.next(-4, 4));
    f.types += t;
    for (auto &row : f.lp.a) row.push_back(0.0);
    pt.push_back(v);
    return static_cast<int>(pt.size()) - 1;
  };
  auto bin = [&]() { return col(0, 1, 'I', g.next(0, 1)); };
  // Adds a row that pt meets: 'E' exactly, an inequality with a random slack unless tight.
  auto row = [&](std::vector<std::pair<int, double>> terms, char sense, bool tight, double b = 0.0, bool useB = false) {
    std::vector<double> r(pt.size(), 0.0);
    double act = 0.0;
    for (auto &t : terms) r[t.first] += t.second, act += t.second * pt[t.first];
    if (!useB) {
      b = act;
      if (!tight && sense == 'L') b += g.next(0, 2);
      if (!tight && sense == 'G') b -= g.next(0, 2);
    }
    f.lp.a.push_back(r);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  const int parts = g.next(2, 4);
  for (int part = 0; part < parts; ++part) {
    switch (g.next(0, 10)) {
      case 0: {
        // Switching rows of y sharing columns, and bound rows of some of them.
        const int y = bin();
        std::vector<int> xs;
        for (int t = g.next(2, 4); t > 0; --t) {
          const double u = g.next(1, 3);
          xs.push_back(col(0, u, g.next(0, 1) ? 'C' : 'I', pt[y] ? g.next(0, static_cast<int>(u)) : 0));
        }
        for (int q = g.next(1, 2); q > 0; --q) {
          std::vector<std::pair<int, double>> t;
          double M = 0;
          for (int x : xs)
            if (g.next(0, 2) > 0) t.push_back({x, 1.0}), M += f.lp.u[x];
          if (t.empty()) continue;
          t.push_back({y, -(M + g.next(0, 1))});
          row(t, 'L', true, 0.0, true);
        }
        for (int x : xs)
          if (g.next(0, 1)) row({{x, 1.0}, {y, -f.lp.u[x]}}, 'L', true, 0.0, true);
        break;
      }
      case 1: {
        // Unit binaries bounded by a larger binary, in two overlapping rows.
        const int w = bin();
        std::vector<int> ys;
        for (int t = g.next(3, 4); t > 0; --t) ys.push_back(col(0, 1, 'I', pt[w] ? g.next(0, 1) : 0));
        for (int q = 0; q < 2; ++q) {
          std::vector<std::pair<int, double>> t;
          for (size_t i = q; i < ys.size(); ++i) t.push_back({ys[i], 1.0});
          t.push_back({w, -static_cast<double>(t.size())});
          row(t, 'L', true, 0.0, true);
        }
        // One of them cannot be 1 with another: a pair row.
        row({{ys[0], 1.0}, {ys[1], 1.0}}, 'L', false, 1.0 + (pt[ys[0]] + pt[ys[1]] > 1 ? 1 : 0), true);
        break;
      }
      case 2: {
        // A binary in its bound row and a three-entry set row only.
        const int c1 = bin(), c2 = col(0, 1, 'I', pt[c1] ? 0 : g.next(0, 1));
        const int y = col(0, 1, 'I', 1 - pt[c1] - pt[c2]);
        f.lp.c[y] = 0.0;
        const double u = g.next(1, 4);
        const int x = col(0, u, g.next(0, 1) ? 'C' : 'I', pt[y] ? g.next(0, static_cast<int>(u)) : 0);
        row({{x, 1.0}, {y, -u}}, 'L', true, 0.0, true);
        row({{y, 1.0}, {c1, 1.0}, {c2, 1.0}}, 'E', true, 1.0, true);
        row({{c1, 1.0}, {x, g.next(-1, 1)}}, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      case 3: {
        // x <= u (1 - y), y in one more row with a binary.
        const int y = bin(), w = bin();
        const double u = g.next(1, 5);
        const int x = col(0, u, g.next(0, 1) ? 'C' : 'I', pt[y] ? 0 : g.next(0, static_cast<int>(u)));
        row({{x, 1.0}, {y, u}}, 'L', true, u, true);
        row({{y, 1.0}, {w, 1.0}}, 'L', false, 1.0 + (pt[y] + pt[w] > 1 ? 1 : 0), true);
        break;
      }
      case 4: {
        // Variable lower bounds x >= u y (or u (1 - y)) over binaries of a set row.
        std::vector<int> ys;
        std::vector<double> us;
        std::vector<bool> comp;
        double need = 0;
        for (int t = g.next(2, 3); t > 0; --t) {
          ys.push_back(bin());
          us.push_back(g.next(1, 6));
          comp.push_back(g.next(0, 3) == 0);
          need = std::max(need, us.back() * (comp.back() ? 1 - pt[ys.back()] : pt[ys.back()]));
        }
        const int x = col(0, 8, g.next(0, 2) ? 'C' : 'I', std::min(8.0, need + g.next(0, 1)));
        for (size_t t = 0; t < ys.size(); ++t) {
          if (us[t] > f.lp.u[x]) us[t] = f.lp.u[x];
          if (comp[t]) row({{x, 1.0}, {ys[t], us[t]}}, 'G', true, us[t], true);
          else row({{x, 1.0}, {ys[t], -us[t]}}, 'G', true, 0.0, true);
        }
        std::vector<std::pair<int, double>> set;
        for (int y : ys) set.push_back({y, 1.0});
        const int k = g.next(0, 2);
        row(set, k == 0 ? 'E' : k == 1 ? 'G' : 'L', k == 0);
        break;
      }
      case 5: {
        // Two-column rows x <= b - a y over binaries on one column, a set row over them
        // and a row that links x with them.
        const int x = col(0, 10, g.next(0, 2) ? 'C' : 'I', 0);
        std::vector<int> ys;
        double cap = 10;
        for (int t = g.next(2, 3); t > 0; --t) {
          const int y = bin();
          ys.push_back(y);
          const double a = g.next(1, 4), b = g.next(5, 9);
          cap = std::min(cap, b - a * pt[y]);
          row({{x, 1.0}, {y, a}}, 'L', false, b, true);
        }
        pt[x] = std::max(0.0, std::floor(cap));
        std::vector<std::pair<int, double>> set, link = {{x, 1.0}};
        for (int y : ys) set.push_back({y, 1.0}), link.push_back({y, static_cast<double>(g.next(-3, 3))});
        row(set, g.next(0, 1) ? 'G' : 'L', false);
        row(link, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      case 6: {
        // An equality with two continuous singletons and a general rest.
        const int z = col(0, 3, 'I', g.next(0, 3));
        const double u1 = g.next(1, 4), u2 = g.next(1, 4);
        const int x1 = col(0, u1, 'C', 0), x2 = col(0, u2, 'C', 0);
        const double a1 = g.next(0, 1) ? 1.5 : -1, a2 = g.next(0, 1) ? 0.7 : -2;
        pt[x1] = integers ? g.next(0, static_cast<int>(u1)) : u1 * 0.5;
        pt[x2] = integers ? g.next(0, static_cast<int>(u2)) : u2 * 0.25;
        row({{x1, a1}, {x2, a2}, {z, 1.0}}, 'E', true);
        row({{z, 1.0}, {0, g.next(-1, 1)}}, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      case 7: {
        // An equality knapsack x + x2 = 3 y1 + a y2 over a column that a binary switches
        // (x = 0 or x >= v); the positive side never covers both steps.
        const int b = bin();
        const double v = g.next(1, 4), a = g.next(4, 5);
        const int x = col(0, 5, 'I', 0), x2 = col(0, 1, 'I', g.next(0, 1));
        const int y1 = col(0, 1, 'I', 0), y2 = col(0, 1, 'I', 0);
        // One of the steps, when x can take what x2 leaves of it.
        const int pick = g.next(0, 2);
        const double need = pick == 1 ? 3 : pick == 2 ? a : 0;
        if (need > 0 && need - pt[x2] >= v) {
          pt[x] = need - pt[x2];
          pt[b] = 1;
          pt[pick == 1 ? y1 : y2] = 1;
        } else {
          pt[x2] = 0;
          pt[b] = 0;
        }
        row({{x, 1.0}, {b, -5.0}}, 'L', true, 0.0, true);
        row({{x, 1.0}, {b, -v}}, 'G', true, 0.0, true);
        row({{x, 1.0}, {x2, 1.0}, {y1, -3.0}, {y2, -a}}, 'E', true, 0.0, true);
        break;
      }
      case 8: {
        // A general integer x <= 3 c1 tied to c2: x <= c2 and c2 <= x + 1 - c1.
        const int c1 = bin();
        const int x = col(0, 3, 'I', pt[c1] ? g.next(0, 3) : 0);
        const int c2 = col(0, 3, 'I', pt[c1] ? pt[x] : g.next(0, 1));
        row({{x, 1.0}, {c1, -3.0}}, 'L', true, 0.0, true);
        row({{x, 1.0}, {c2, -1.0}}, 'L', true, 0.0, true);
        row({{x, -1.0}, {c2, 1.0}, {c1, 1.0}}, 'L', true, 1.0, true);
        break;
      }
      case 9: {
        // x = min(l1, l2) through x <= l1, x <= l2 and x >= l1 + l2 - 1, l a binary or
        // its complement.
        const int y1 = bin(), y2 = bin();
        const bool c1 = g.next(0, 1), c2 = g.next(0, 1);
        const double l1 = c1 ? 1 - pt[y1] : pt[y1], l2 = c2 ? 1 - pt[y2] : pt[y2];
        const int x = col(0, 1, g.next(0, 1) ? 'C' : 'I', std::min(l1, l2));
        if (g.next(0, 2)) f.lp.c[x] = 0.0;
        // l = y: x - y <= 0; l = 1 - y: x + y <= 1.
        row({{x, 1.0}, {y1, c1 ? 1.0 : -1.0}}, 'L', true, c1 ? 1.0 : 0.0, true);
        row({{x, 1.0}, {y2, c2 ? 1.0 : -1.0}}, 'L', true, c2 ? 1.0 : 0.0, true);
        // x - l1 - l2 >= -1.
        row({{x, 1.0}, {y1, c1 ? 1.0 : -1.0}, {y2, c2 ? 1.0 : -1.0}}, 'G', true, -1.0 + (c1 ? 1 : 0) + (c2 ? 1 : 0),
            true);
        row({{y1, 1.0}, {y2, static_cast<double>(g.next(-2, 2))}}, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      default: {
        // x in [0, 3] stopped at 0 or 3 by x - 3z >= 0 rows, and a row the other way.
        const int z1 = bin(), z2 = bin();
        const int x = col(0, 3, 'I', pt[z1] || pt[z2] ? 3 : 0);
        const int w1 = bin(), w2 = bin();
        if (pt[x] > 0) pt[w2] = 1;
        row({{x, 1.0}, {z1, -3.0}}, 'G', true, 0.0, true);
        row({{x, 1.0}, {z2, -3.0}}, 'G', true, 0.0, true);
        row({{x, 1.0}, {w1, -1.0}, {w2, -static_cast<double>(g.next(3, 5))}}, 'L', true, 0.0, true);
        break;
      }
    }
  }
  // General rows over everything.
  for (int t = g.next(0, 2); t > 0; --t) {
    std::vector<std::pair<int, double>> terms;
    for (size_t j = 0; j < pt.size(); ++j)
      if (g.next(0, 3) == 0) terms.push_back({static_cast<int>(j), static_cast<double>(g.next(-3, 3))});
    const int s = g.next(0, 2);
    row(terms, s == 0 ? 'E' : s == 1 ? 'L' : 'G', false);
  }
  return f;
}

}  // namespace mipfam
