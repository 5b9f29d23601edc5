// The fixture of the model-loading tests: an environment and a model, a small base
// model, and readers of the model's terms, cones, sets and types.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "kavor.h"

namespace kxload {

// Owns the environment and the model and releases both. The model's log callback keeps the address
// of this object, so a Fixture must stay where it was built, and a copy would delete the same two
// handles a second time.
struct Fixture {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  std::vector<std::string> lines;

  // The print level goes to the environment before the model is created from it; the report tests
  // read their log with this order. Level 0 leaves the parameter untouched. If a create call
  // fails, `model` stays null and no log function is installed.
  explicit Fixture(int printLevel = 0) {
    int err = -1;
    env = KXcreateEnv(&err);
    if (env && printLevel) KXsetEnvIntParameter(env, KX_IPARAM_LP_PRINTLEVEL, printLevel);
    model = env ? KXcreateModel(env, &err) : nullptr;
    if (model)
      KXsetModelLogfunc(
          model,
          [](KXmodel, const char *line, void *data) {
            // `data` is the `this` pointer given at registration. The push builds a std::string
            // from the text, so the entry stays valid after the callback returns.
            static_cast<Fixture *>(data)->lines.push_back(line);
          },
          this);
  }
  ~Fixture() {
    // The model goes first because it was created from the environment. `lines` still exists while
    // this body runs, so a late log call would have a place to write.
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  std::string log() const {
    std::string s;
    // No separator is added, since the logged text brings its own newlines.
    for (const auto &l : lines) s += l;
    return s;
  }
};

// Six rows "LGELGN" and eight columns; column j's rows are listed in ascending order.
//   col0: rows 0, 2   col1: 1, 3   col2: 0, 4   col3: 2, 5
//   col4: 1           col5: 3, 4   col6: 5      col7: 0, 5
inline int load_base(KXmodel m) {
  const double c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const double b[6] = {10, 2, 3, 4, 5, 6};
  // Column j owns entries starts[j] up to but not including starts[j + 1]. Column 4 runs from 8 to
  // 9, so its one entry is row 1 with 4.0. The final 14 equals the nonzero count passed to the
  // load.
  const int starts[9] = {0, 2, 4, 6, 8, 9, 11, 12, 14};
  const int rows[14] = {0, 2, 1, 3, 0, 4, 2, 5, 1, 3, 4, 5, 0, 5};
  const double coef[14] = {1.0, 2.0, 1.5, -1.0, -2.0, 3.0, 1.0, 1.0, 4.0, 2.5, -1.5, 1.0, 1.0, 2.0};
  const double lo[8] = {-5, 2, 0, 2, 0, 0, 0, 0};
  const double up[8] = {3, 3, 1e30, 10, 10, 10, 10, 10};
  // The null argument is the column lengths: the columns have no gaps, so the starts alone delimit
  // them.
  return KXloadLPData(m, 6, 8, KX_MIN, 0.0, c, b, "LGELGN", 14, starts, nullptr, coef, rows, lo, up);
}

// Everything the getters report about a model, for before/after comparisons.
struct Snapshot {
  std::vector<int> dims;
  int sense = 0;
  double objConst = 0;
  std::vector<double> c, b, coef, l, u;
  std::vector<char> conTypes, varTypes;
  std::vector<int> starts, lengths, rows;
  std::vector<int> qcRows, qcC1, qcC2;
  std::vector<double> qcV;
  std::vector<char> coneTypes;
  std::vector<std::vector<int>> cones;
  std::vector<int> sets;  // count, total, then per set type, card, nnz, begin; members
  std::vector<int> scCols;
  std::vector<double> scLo, scUp;
  std::vector<int> nlpCols, nlpLens, nlpRows, nlpObj;
  std::vector<double> nlpCoef, nlpObjCoef;
  std::string conNames, varNames;

  // A new field takes part in comparisons only once it is listed here. The tuple holds references
  // into this object and must not outlive it.
  auto tie() const {
    return std::tie(dims, sense, objConst, c, b, coef, l, u, conTypes, varTypes, starts, lengths,
                    rows, qcRows, qcC1, qcC2, qcV, coneTypes, cones, sets, scCols, scLo, scUp,
                    nlpCols, nlpLens, nlpRows, nlpObj, nlpCoef, nlpObjCoef, conNames, varNames);
  }
  // Doubles compare exactly, without tolerance, so before and after must match to the last value.
  bool operator==(const Snapshot &o) const { return tie() == o.tie(); }
};

// Needs a loaded model, since the dimension query refuses an empty one. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; after a failure the copying
// simply goes on.
inline Snapshot snap(KXmodel m) {
  Snapshot s;
  int d[11] = {};
  EXPECT_EQ(0, KXgetDimensions(m, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8],
                               &d[9], &d[10]));
  s.dims.assign(d, d + 11);
  const int nv = d[0], nc = d[1], nCones = d[2], nnz = d[3], nqc = d[4], nnlp = d[6];
  s.c.resize(nv);
  s.l.resize(nv);
  s.u.resize(nv);
  s.b.resize(nc);
  s.conTypes.resize(nc);
  // One more than the columns, for the end position of the last one.
  s.starts.resize(nv + 1);
  s.lengths.resize(nv);
  s.coef.resize(nnz);
  s.rows.resize(nnz);
  EXPECT_EQ(0, KXgetLPData(m, &s.sense, &s.objConst, s.c.data(), s.b.data(), s.conTypes.data(),
                           s.starts.data(), s.lengths.data(), s.coef.data(), s.rows.data(),
                           s.l.data(), s.u.data()));
  s.varTypes.resize(nv);
  EXPECT_EQ(0, KXgetVarType(m, s.varTypes.data()));
  s.qcRows.resize(nqc);
  s.qcC1.resize(nqc);
  s.qcC2.resize(nqc);
  s.qcV.resize(nqc);
  EXPECT_EQ(0, KXgetQCData(m, s.qcRows.data(), s.qcC1.data(), s.qcC2.data(), s.qcV.data()));
  for (int k = 0; k < nCones; ++k) {
    char t = 0;
    int n = 0;
    // The size of the cone is not known yet, so the buffer has room for all columns and is cut to
    // `n` afterwards.
    std::vector<int> cols(nv);
    EXPECT_EQ(0, KXgetConeDatai(m, k, &t, &n, cols.data()));
    cols.resize(n);
    s.coneTypes.push_back(t);
    s.cones.push_back(cols);
  }
  int nSets = 0, nTot = 0;
  // The first call fetches only the counts, which size the arrays for the second.
  EXPECT_EQ(0, KXgetSETSData(m, &nSets, &nTot, nullptr, nullptr, nullptr, nullptr, nullptr));
  std::vector<char> st(nSets);
  std::vector<int> card(nSets), nn(nSets), beg(nSets), mem(nTot);
  EXPECT_EQ(0, KXgetSETSData(m, &nSets, &nTot, st.data(), card.data(), nn.data(), beg.data(),
                             mem.data()));
  // Everything is flattened into one int vector. One set of type t with card 1, three members 4,
  // 5, 6 and begin 0 gives {1, 3, t, 1, 3, 0, 4, 5, 6}.
  s.sets = {nSets, nTot};
  for (int k = 0; k < nSets; ++k) s.sets.insert(s.sets.end(), {int(st[k]), card[k], nn[k], beg[k]});
  s.sets.insert(s.sets.end(), mem.begin(), mem.end());
  int nsc = 0;
  EXPECT_EQ(0, KXgetSemiContData(m, &nsc, nullptr, nullptr, nullptr));
  s.scCols.resize(nsc);
  s.scLo.resize(nsc);
  s.scUp.resize(nsc);
  EXPECT_EQ(0, KXgetSemiContData(m, &nsc, s.scCols.data(), s.scLo.data(), s.scUp.data()));
  s.nlpCols.resize(nv + 1);
  s.nlpLens.resize(nv);
  s.nlpRows.resize(nnlp);
  s.nlpCoef.resize(nnlp);
  s.nlpObj.resize(nv);
  s.nlpObjCoef.resize(nv);
  int nObj = 0;
  EXPECT_EQ(0, KXgetNLPData(m, s.nlpCols.data(), s.nlpLens.data(), s.nlpCoef.data(),
                            s.nlpRows.data(), &nObj, s.nlpObj.data(), s.nlpObjCoef.data(), nullptr));
  // The objective arrays were sized for one entry per column; the unused tail is dropped so that
  // it cannot affect a comparison.
  s.nlpObj.resize(nObj);
  s.nlpObjCoef.resize(nObj);
  // The extra element keeps the buffers non-empty. A kind whose name length is zero gets a null
  // pointer below, because asking for names that were not loaded is refused.
  std::vector<char> vt(d[8] + 1), ct(d[9] + 1);
  EXPECT_EQ(0, KXgetNameData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             d[9] ? ct.data() : nullptr, nullptr, d[8] ? vt.data() : nullptr));
  // Copying by length rather than as a C string keeps any zero bytes inside the name block.
  s.conNames.assign(ct.begin(), ct.begin() + d[9]);
  s.varNames.assign(vt.begin(), vt.begin() + d[8]);
  return s;
}

inline int int_param(KXmodel m, int id) {
  int v = -1;
  EXPECT_EQ(0, KXgetModelIntParameter(m, id, &v));
  return v;
}

struct Term {
  int c1, c2;
  double v;
  bool operator==(const Term &o) const { return c1 == o.c1 && c2 == o.c2 && v == o.v; }
};

inline std::vector<Term> row_terms(KXmodel m, int row) {
  int n = -1;
  // The getter is not told the buffer size, so a queried row may have at most 64 terms. If the
  // call fails and `n` stays -1, the result is empty.
  std::vector<int> a(64), b(64);
  std::vector<double> v(64);
  EXPECT_EQ(0, KXgetQCDatai(m, row, &n, a.data(), b.data(), v.data()));
  std::vector<Term> out;
  for (int k = 0; k < n; ++k) out.push_back({a[k], b[k], v[k]});
  return out;
}

inline std::vector<int> qc_types(KXmodel m, std::vector<int> rows) {
  std::vector<int> types(rows.size(), -1);
  EXPECT_EQ(0, KXcheckQterms(m, static_cast<int>(rows.size()), rows.data(), types.data()));
  return types;
}


}  // namespace kxload
