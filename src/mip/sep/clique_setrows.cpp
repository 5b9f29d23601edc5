// Clique cuts from set rows at the root.  For three cliques X, Y and Z, the literals that
// lie (with one orientation) in at least two of them form a clique, since any two such
// literals share one of the three.  A base set row is merged with a partner row and a
// third row chosen by the fractional values of the point; the base may be widened by set
// rows that hold one of its binaries with the opposite orientation (the two rows without
// that binary form one clique), and a found cut may be improved by exchanging one row.
// Tight cardinality rows whose capacity left over their literals at one is 1 give "GUB"
// cuts by the same rule.
//
// The state T of a column: sign the orientation of its literal, magnitude the number of
// rows seen holding it (candidates, the fractional binaries, start at 2), m + 2 for a
// linking column left out, and 4 for a column met with both orientations in the cut rule.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/prop/col_access.h"
#include "mip/sep/clique.h"

namespace {

constexpr unsigned kRowOneGub = 0x10000u;  // cardinality row whose literals lie in one GUB

int sgn(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

struct GubCliques {
  CliqueRun &R;
  BnbContext *ctx;
  const BbLpData &lp;
  int n, m;
  std::vector<int> U, T, rowMark, F;
  std::vector<int> &result;
  double runningSum = 0.0;

  GubCliques(CliqueRun &r, std::vector<int> &res)
      : R(r), ctx(r.ctx), lp(r.ctx->lpdata), n(r.n), m(r.m), U(static_cast<size_t>(r.n), 0),
        T(static_cast<size_t>(r.n), 0), rowMark(static_cast<size_t>(r.m), 0), result(res) {}

  bool linking(int c) const { return std::abs(T[c]) == m + 2; }
  double lit_value(int c, int o) const { return o > 0 ? R.x[c] : 1.0 - R.x[c]; }
  // Orientation of the column in set row r (0 when it is no binary of the row).
  template <typename F> void for_row(int r, F f) const {
    const int s = clq_set_row_sign(ctx, r);
    if (s == 0) return;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int c = e.index;
      if (c < 0 || c >= n || e.value == 0.0 || !R.binary(c)) continue;
      f(c, s * e.value > 0.0 ? 1 : -1);
    }
  }
  // Candidate literals of the row that agree with T at level 2, and their number.
  double score(int r, int *cands = nullptr) const {
    double v = 0.0;
    int k = 0;
    for_row(r, [&](int c, int o) {
      if (U[c] && T[c] == 2 * o) {
        v += lit_value(c, o);
        ++k;
      }
    });
    if (cands) *cands = k;
    return v;
  }
  void add_row_literals(int r) {
    for_row(r, [&](int c, int o) {
      if (T[c] != 0) return;
      T[c] = o;
      if (U[c]) {
        T[c] = 2 * o;
        F.push_back(c);
      }
    });
  }
  void merge_row_states(int r) {
    for_row(r, [&](int c, int o) {
      if (linking(c)) return;
      const int t = T[c];
      if (!U[c]) {
        if (t == 0) T[c] = o;
        else if (sgn(t) == o && std::abs(t) < 4) T[c] += o;
      } else {
        if (t == 0) {
          T[c] = 2 * o;
          F.push_back(c);
        } else if (sgn(t) == o) {
          T[c] += o;
        }
      }
    });
  }
  void clear_row_states(int r) {
    for_row(r, [&](int c, int) { T[c] = 0; });
  }
  // The best literal of F (largest value); -1 when F is empty.
  int best_of_F() const {
    int b = -1;
    double bv = -1.0;
    for (int c : F) {
      const double v = lit_value(c, sgn(T[c]));
      if (v > bv) bv = v, b = c;
    }
    return b;
  }
  void drop_from_F(int c) { F.erase(std::remove(F.begin(), F.end(), c), F.end()); }
  // The available set row of column c other than excluded with the largest score
  // (score' folds scores above 0.5 when folded), strictly above 0; its raw score goes to
  // the running sum.
  int best_row_of(int c, int excluded, bool folded) {
    int best = -1;
    double bestScore = 0.0, raw = 0.0;
    prop_for_column(&lp, c, [&](int r, double a) {
      if (a == 0.0 || r == excluded || rowMark[r] != 1 || clq_set_row_sign(ctx, r) == 0) return;
      const double s = score(r);
      const double key = folded && s > 0.5 ? 1.0 - s : s;
      if (key > bestScore) bestScore = key, best = r, raw = s;
    });
    if (best >= 0) runningSum += raw;
    return best;
  }
  int third_row(int partner) {
    F.erase(std::remove_if(F.begin(), F.end(), [&](int c) { return std::abs(T[c]) != 2; }), F.end());
    for (int tries = 0; tries < 3 && !F.empty(); ++tries) {
      const int b = best_of_F();
      const int q = best_row_of(b, partner, false);
      if (q >= 0) return q;
      if (F.size() < 2) break;
      drop_from_F(b);
    }
    return -1;
  }

  struct Cut {
    std::vector<int> cols;
    std::vector<int> orient;
    double viol = -1e300;
  };
  // The cut of the two-of-three rule: X read with the merging rule (literals reaching two
  // rows join), then the base (rows or a literal list) and Z.
  Cut two_of_three(int X, const std::vector<int> &Yrows, const std::vector<int> *Ylits, int Z) {
    Cut cut;
    std::vector<int> joined;
    for_row(X, [&](int c, int o) {
      if (linking(c)) return;
      int &t = T[c];
      if (!U[c]) {
        if (t == 0) {
          t = o;
        } else if (sgn(t) != o) {
          t = 4 * sgn(t);
        } else if (std::abs(t) < 4) {
          t += o;
          if (std::abs(t) >= 2) {
            t *= 2;
            joined.push_back(c);
          }
        }
      } else {
        if (t == 0) {
          t = 2 * o;
        } else if (sgn(t) == o && std::abs(t) < 4) {
          t += 3 * o;
          joined.push_back(c);
        }
      }
    });
    auto read_base = [&](int c, int o) {
      if (linking(c)) return;
      int &t = T[c];
      if (std::abs(t) >= 4 || sgn(t) != o) return;
      if ((!U[c] && std::abs(t) >= 2) || (U[c] && std::abs(t) == 3)) {
        t *= 2;
        joined.push_back(c);
      }
    };
    if (Ylits) {
      for (int l : *Ylits) read_base(l < n ? l : l - n, l < n ? 1 : -1);
    } else {
      for (int r : Yrows) for_row(r, read_base);
    }
    for_row(Z, read_base);
    std::sort(joined.begin(), joined.end());
    joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
    double act = 0.0;
    int neg = 0;
    for (int c : joined) {
      const int o = sgn(T[c]);
      cut.cols.push_back(c);
      cut.orient.push_back(o);
      act += o > 0 ? R.x[c] : -R.x[c];
      if (o < 0) ++neg;
    }
    cut.viol = act - (1.0 - neg);
    return cut;
  }
  // A literal list of the cut (literal codes).
  std::vector<int> literals(const Cut &cut) const {
    std::vector<int> l;
    for (size_t k = 0; k < cut.cols.size(); ++k) l.push_back(cut.orient[k] > 0 ? cut.cols[k] : n + cut.cols[k]);
    return l;
  }

  // Improvement: the cut as a new base E, merged with the row of r, p, q whose score
  // is nearest to half its value, and a third row found for E's remaining literals.
  void improve(Cut *cut, int r, int p, int q, std::vector<int> *cutRows) {
    const std::vector<int> E = literals(*cut);
    std::vector<int> Fp;
    double S = 0.0;
    for (size_t k = 0; k < cut->cols.size(); ++k) {
      const int c = cut->cols[k], o = cut->orient[k];
      T[c] = U[c] ? 2 * o : o;
      if (U[c]) {
        Fp.push_back(c);
        S += lit_value(c, o);
      }
    }
    const double t = std::max(0.5, S / 2.0);
    int chosen = -1, chosenCands = -1;
    double bestDist = 1e300, sE = 0.0;
    for (int row : {r, p, q}) {
      int k = 0;
      const double sc = score(row, &k);
      const double d = std::fabs(sc - t);
      if (chosen < 0 || d < bestDist - 1e-6 || (d <= bestDist + 1e-6 && k > chosenCands)) {
        chosen = row;
        chosenCands = k;
        sE = sc;
        bestDist = d;
      }
    }
    std::swap(F, Fp);
    merge_row_states(chosen);
    F.erase(std::remove_if(F.begin(), F.end(), [&](int c) { return std::abs(T[c]) != 2; }), F.end());
    int w = -1;
    for (int tries = 0; tries < 3 && !F.empty(); ++tries) {
      const int b = best_of_F();
      int best = -1;
      double sW = 0.0;
      prop_for_column(&lp, b, [&](int row, double a) {
        if (a == 0.0 || row == chosen || rowMark[row] != 1 || clq_set_row_sign(ctx, row) == 0) return;
        const double s = score(row);
        if (s > sW) sW = s, best = row;
      });
      if (best >= 0) {
        if (sE + sW - 1.0 > cut->viol) {
          *cut = two_of_three(best, {}, &E, chosen);
          rowMark[best] = 3;
          cutRows->push_back(best);
          w = best;
        }
        break;
      }
      if (F.size() < 2) break;
      drop_from_F(b);
    }
    std::swap(F, Fp);
    for (int l : E) T[l < n ? l : l - n] = 0;
    clear_row_states(chosen);
    if (w >= 0) clear_row_states(w);
  }

  int add(const Cut &cut, const char *tag, const std::vector<std::pair<int, int>> &extra, int extraRhs) {
    std::vector<std::pair<int, double>> e;
    int neg = 0;
    for (size_t k = 0; k < cut.cols.size(); ++k) {
      e.emplace_back(cut.cols[k], static_cast<double>(cut.orient[k]));
      if (cut.orient[k] < 0) ++neg;
    }
    double rhs = 1.0 - neg + extraRhs;
    for (const auto &a : extra) {
      bool merged = false;
      for (auto &q : e)
        if (q.first == a.first) {
          q.second += a.second;
          merged = true;
        }
      if (!merged) e.emplace_back(a.first, static_cast<double>(a.second));
    }
    std::sort(e.begin(), e.end());
    std::vector<int> idx;
    std::vector<double> val;
    for (const auto &q : e) {
      idx.push_back(q.first);
      val.push_back(q.second);
      ctx->lpdata.colFlags[q.first] |= CLQ_COL_IN_CLIQUE_CUT;
    }
    return cut_add_cut(ctx, R.limit, 1, ctx->zero_tol, rhs, static_cast<int>(idx.size()), idx.data(), val.data(),
                       R.count, 0, nullptr, 0, tag);
  }

  int phase2(const std::vector<int> &listed, bool *anyAdded);
  int phase3(const double *modelRhs, const double *slacks, bool *anyAdded);
};

int GubCliques::phase2(const std::vector<int> &listed, bool *anyAdded) {
  for (int r : listed) {
    if (rowMark[r] != 1) continue;
    F.clear();
    int link = 0;
    for_row(r, [&](int c, int o) {
      T[c] = o;
      if (U[c]) {
        T[c] = 2 * o;
        F.push_back(c);
        if ((lp.colFlags[c] & CLQ_COL_BOTH_ORIENTATIONS) && lit_value(c, o) > 0.1) ++link;
      }
    });
    rowMark[r] = 2;
    std::vector<int> group{r};
    if (link > 0) {
      const std::vector<int> base = F;
      for (int c : base) {
        if (group.size() >= 10) break;
        if (std::abs(T[c]) != 2 || !(lp.colFlags[c] & CLQ_COL_BOTH_ORIENTATIONS)) continue;
        const int o = sgn(T[c]);
        if (!(lit_value(c, o) > 0.1)) continue;
        bool same = false;
        int shortest = -1;
        size_t shortLen = 0;
        prop_for_column(&lp, c, [&](int q, double a) {
          const int s = clq_set_row_sign(ctx, q);
          if (a == 0.0 || q == r || s == 0 || rowMark[q] != 1) return;
          if ((s * a > 0.0 ? 1 : -1) == o) {
            same = true;
          } else if (shortest < 0 || lp.rowMatrix[q].size() < shortLen) {
            shortest = q;
            shortLen = lp.rowMatrix[q].size();
          }
        });
        if (same || shortest < 0) continue;
        add_row_literals(shortest);
        group.push_back(shortest);
        rowMark[shortest] = 2;
        T[c] = (m + 2) * o;
      }
      if (group.size() > 1)
        F.erase(std::remove_if(F.begin(), F.end(), [&](int c) { return linking(c); }), F.end());
    }
    int b = best_of_F();
    runningSum = 0.0;
    int p = -1, q = -1;
    bool built = false;
    for (int tries = 0; tries < 3 && b >= 0; ++tries) {
      p = best_row_of(b, -1, true);
      if (p < 0) {
        if (F.size() < 2) break;
        drop_from_F(b);
        b = best_of_F();
        continue;
      }
      merge_row_states(p);
      q = third_row(p);
      if (q < 0 || runningSum <= 0.5) break;
      built = true;
      break;
    }
    if (!built) {
      for (int g : group) clear_row_states(g);
      if (p >= 0) clear_row_states(p);
      if (q >= 0) clear_row_states(q);
      for (size_t k = 1; k < group.size(); ++k) rowMark[group[k]] = 1;
      continue;
    }
    Cut cut = two_of_three(q, group, nullptr, p);
    std::vector<int> cutRows{r, p, q};
    for (int g : group) rowMark[g] = 3;
    rowMark[p] = rowMark[q] = 3;
    for (int g : group) clear_row_states(g);
    clear_row_states(p);
    clear_row_states(q);
    for (size_t k = 1; k < group.size(); ++k) rowMark[group[k]] = 1;
    if (group.size() == 1 && cut.viol > 0.0) improve(&cut, r, p, q, &cutRows);
    if (cut.viol < R.viol) {
      rowMark[r] = 2;
      for (size_t k = 1; k < cutRows.size(); ++k) rowMark[cutRows[k]] = 1;
      continue;
    }
    for (int c : cut.cols) result[c] = U[c] ? 2 : 1;
    const int got = add(cut, "CLIQUE", {}, 0);
    if (got != CUT_ADD_ADDED) return got;
    *anyAdded = true;
  }
  return 0;
}

int GubCliques::phase3(const double *modelRhs, const double *slacks, bool *anyAdded) {
  const CutRowGroups &g = ctx->cut_groups;
  if (!g.rowGroups || g.grpClass1Rows <= 0 || !modelRhs || !slacks) return 0;
  for (int &mk : rowMark)
    if (mk == 2) mk = 1;
  const int start = g.grpAllIntRows + g.grpClass15EqRows + g.grpClass15IneqRows + g.grpClass4Rows + g.grpClass6Rows;
  for (int e = 0; e < g.grpClass1Rows; ++e) {
    const int i = g.rowGroups[start + e];
    if (i < 0 || i >= m || lp.rowClass[i] != 1 || (lp.rowFlags[i] & kRowOneGub)) continue;
    if (!(std::fabs(slacks[i]) < R.viol) || lp.rowSense[i] == BB_SENSE_N) continue;
    const int f = lp.rowSense[i] == BB_SENSE_E ? 1 : lp.rowSense[i];
    double B = f * modelRhs[i];
    std::vector<std::pair<int, int>> atOne;
    std::vector<int> cols;
    F.clear();
    bool usable = true;
    for (const BbEntry &en : lp.rowMatrix[i]) {
      const int c = en.index;
      if (c < 0 || c >= n) {
        usable = false;
        break;
      }
      if (en.value == 0.0) continue;
      if (R.fixed(c)) {
        B -= f * en.value * R.lb[c];
        continue;
      }
      if (!R.binary(c) || std::fabs(en.value) != 1.0) {
        usable = false;
        break;
      }
      const int o = f * en.value > 0.0 ? 1 : -1;
      if (o < 0) B += 1.0;
      cols.push_back(c);
      if (lit_value(c, o) > 0.9999) {
        atOne.emplace_back(c, o);
      } else {
        T[c] = U[c] ? 2 * o : o;
        if (U[c]) F.push_back(c);
      }
    }
    auto clear = [&]() {
      for (int c : cols) T[c] = 0;
      F.clear();
    };
    if (!usable) {
      clear();
      continue;
    }
    int D = static_cast<int>(atOne.size());
    double Z = 0.0;
    for (const auto &a : atOne) Z += 1.0 - lit_value(a.first, a.second);
    int b = best_of_F();
    if (F.size() >= 3 && std::fabs(B - D - 2.0) < 1e-9 && b >= 0 && ctx->col_set_row) {
      // The literals of one GUB count as one literal at one.
      const int grp = ctx->col_set_row[b];
      const int o = sgn(T[b]);
      if (grp != 0 && sgn(grp) == o) {
        double sum = 0.0;
        std::vector<int> mates;
        for (int c : F)
          if (ctx->col_set_row[c] == grp && sgn(T[c]) == o) {
            sum += lit_value(c, o);
            mates.push_back(c);
          }
        if (sum > 0.75) {
          for (int c : mates) {
            atOne.emplace_back(c, o);
            Z += 1.0 - lit_value(c, o);
            T[c] = 0;
            drop_from_F(c);
          }
          D += 1;
          if (F.size() < 2) {
            clear();
            continue;
          }
          b = best_of_F();
        }
      }
    }
    double SF = 0.0;
    for (int c : F) SF += lit_value(c, sgn(T[c]));
    if (std::fabs(B - D - 1.0) < 1e-9 && F.size() >= 2 && SF > 0.9 && b >= 0) {
      for (int tries = 0; tries < 3 && b >= 0; ++tries) {
        runningSum = 0.0;
        const int p = best_row_of(b, -1, true);
        if (p < 0) {
          if (F.size() < 2) break;
          drop_from_F(b);
          b = best_of_F();
          continue;
        }
        merge_row_states(p);
        const int q = third_row(p);
        if (q < 0 || runningSum <= 0.5) {
          clear_row_states(p);
          break;
        }
        // The cardinality row's literals (those not at one) serve as the base.
        std::vector<int> baseLits;
        for (int c : cols) {
          const int t = T[c];
          if (t != 0) baseLits.push_back(t > 0 ? c : n + c);
        }
        Cut cut = two_of_three(q, {}, &baseLits, p);
        clear_row_states(p);
        clear_row_states(q);
        if (cut.viol >= Z + R.viol) {
          std::vector<std::pair<int, int>> extra;
          int comp = 0;
          for (const auto &a : atOne) {
            extra.emplace_back(a.first, a.second);
            if (a.second < 0) ++comp;
          }
          for (int c : cut.cols) result[c] = 1;
          for (int c : cut.cols) U[c] = 0;
          const int got = add(cut, "GUB", extra, D - comp);
          if (got != CUT_ADD_ADDED) {
            clear();
            return got;
          }
          *anyAdded = true;
        }
        break;
      }
    }
    clear();
  }
  return 0;
}

}  // namespace

int sep_gub_clique_cuts(CliqueRun &R, const double *modelRhs, const double *slacks, std::vector<int> &colMark) {
  colMark.assign(static_cast<size_t>(R.n), 0);
  GubCliques G(R, colMark);
  const BbIpData &ip = R.ctx->ipdata;
  std::vector<int> listed;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= R.n || !R.binary(j)) continue;
    const double v = R.x[j];
    if (!(v >= 1e-5 && v <= 0.99999)) continue;
    G.U[j] = 1;
    if (!(v >= 0.1 && v <= 0.9)) continue;
    prop_for_column(&G.lp, j, [&](int r, double a) {
      if (a == 0.0 || G.rowMark[r] != 0 || clq_set_row_sign(R.ctx, r) == 0) return;
      G.rowMark[r] = 1;
      listed.push_back(r);
    });
  }
  if (listed.size() < 3) return 0;
  bool any = false;
  const int r2 = G.phase2(listed, &any);
  if (r2 != 0) return r2;
  const int r3 = G.phase3(modelRhs, slacks, &any);
  if (r3 != 0) return r3;
  return any ? 1 : 0;
}
