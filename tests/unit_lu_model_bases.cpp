// Bases of real LP models: the optimal basis of a dual simplex solve is factored on its
// own, and FTRAN (one and three right-hand sides at once) and BTRAN are checked against
// B x = a and y B = c on the depth-first path, the sweep and the default choice, for
// hyper-sparse right-hand sides (the model's own columns, unit vectors) and dense
// ones, before and after a run of Forrest-Tomlin updates.  The small models come from
// tests/data; with KAVOR_DATA_DIR set, larger netlib models join them (a setting that
// names a missing folder fails).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "kavor.h"
#include "unit_lu_support.h"

using lutest::ColumnPool;

namespace {

// The model's columns and logicals in a pool, and the basis header of its optimum.
struct ModelBasis {
  ColumnPool pool;
  std::vector<int> header;
  std::vector<int> nonbasic;  // pool columns outside the basis
};

// Reads and solves the model (dual simplex, no presolve); false with a test failure
// when that does not end optimal with m basic entries.
bool optimal_basis(const std::string &file, ModelBasis *mb) {
  int rc = 0;
  KXenv env = KXcreateEnv(&rc);
  KXmodel model = env ? KXcreateModel(env, &rc) : nullptr;
  bool ok = model && KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0) == 0 &&
            KXreadMPSFile(model, file.c_str(), 1) == 0;  // fixed form
  int n = 0, m = 0, nnz = 0, status = 0;
  ok = ok && KXgetDimensions(model, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr) == 0;
  ok = ok && KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status) == 0 &&
       status == KX_STATUS_BASIC_OPTIMAL;
  std::vector<int> start(n + 1), len(n), rows(nnz + 1), cs(n), rs(m);
  std::vector<double> vals(nnz + 1);
  ok = ok && KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, start.data(),
                         len.data(), vals.data(), rows.data(), nullptr, nullptr) == 0 &&
       KXgetBasis(model, cs.data(), rs.data()) == 0;
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
  EXPECT_TRUE(ok) << file;
  if (!ok) return false;
  mb->pool.m = m;
  mb->header.assign(m, -1);
  int basic = 0;
  auto place = [&](int status_value, int col) {
    if (status_value >= 0 && status_value < m && mb->header[status_value] < 0) {
      mb->header[status_value] = col;
      ++basic;
    } else {
      mb->nonbasic.push_back(col);
    }
  };
  for (int j = 0; j < n; ++j) {
    std::vector<int> r;
    std::vector<double> v;
    for (int q = start[j]; q < start[j] + len[j]; ++q)
      if (vals[q] != 0.0) {
        r.push_back(rows[q]);
        v.push_back(vals[q]);
      }
    const int col = mb->pool.add(r, v);
    if (!r.empty()) place(cs[j], col);
    else EXPECT_LT(cs[j], 0) << "empty column " << j << " in the basis";
  }
  for (int i = 0; i < m; ++i) place(rs[i], mb->pool.add_unit(i));
  EXPECT_EQ(basic, m) << file;
  return basic == m;
}

std::vector<double> dense_column(const ColumnPool &p, int col) {
  std::vector<double> a(p.m, 0.0);
  for (size_t q = 0; q < p.rows[col].size(); ++q) a[p.rows[col][q]] = p.vals[col][q];
  return a;
}

// FTRAN of three right-hand sides at once; the results by basis position.
void ftran_three(LuFactor *f, const std::vector<double> *a, std::vector<double> *x) {
  const int m = f->m;
  std::vector<int> ii[3], oi[3];
  std::vector<double> iv[3], ov[3];
  LuVector in[3], out[3];
  LuVector *pin[3], *pout[3];
  for (int v = 0; v < 3; ++v) {
    for (int i = 0; i < m; ++i)
      if (a[v][i] != 0.0) {
        ii[v].push_back(i);
        iv[v].push_back(a[v][i]);
      }
    const int cnt = static_cast<int>(iv[v].size());
    ii[v].resize(m + 1);
    iv[v].resize(m + 1);
    oi[v].assign(m + 1, 0);
    ov[v].assign(m + 1, 0.0);
    in[v] = LuVector{cnt, ii[v].data(), iv[v].data()};
    out[v] = LuVector{0, oi[v].data(), ov[v].data()};
    pin[v] = &in[v];
    pout[v] = &out[v];
  }
  int st[3];
  lu_ftran_multi(f, 3, pin, pout, 0, st);
  for (int v = 0; v < 3; ++v) {
    EXPECT_TRUE(st[v] == LU_OK || (st[v] == LU_EMPTY_RESULT && out[v].count == 0)) << v;
    x[v].assign(m, 0.0);
    for (int q = 0; q < out[v].count; ++q) x[v][oi[v][q]] += ov[v][q];
  }
}

// A packed solve result: positions in the order given, and their values.
struct Packed {
  std::vector<int> at;
  std::vector<double> val;
};

Packed packed_input(const std::vector<double> &a, std::vector<int> *idx, std::vector<double> *v) {
  const int m = static_cast<int>(a.size());
  idx->clear();
  v->clear();
  for (int i = 0; i < m; ++i)
    if (a[i] != 0.0) {
      idx->push_back(i);
      v->push_back(a[i]);
    }
  Packed p;
  p.at.assign(static_cast<size_t>(m) + 1, 0);
  p.val.assign(static_cast<size_t>(m) + 1, 0.0);
  return p;
}

// Three right-hand sides solved at once against the same three solved one after
// another from the same running means: the results (entries, order and bits) and the
// means left behind must agree, so that the simplex takes the same path either way.
// The settings mix parts where all vectors sweep, where the dense ones sweep and the
// unit vector follows its reach, and where all follow their reach.
void check_multi_matches_single(LuFactor *f, const std::vector<double> three[3], const char *when) {
  LuCore *c = f->core;
  const int m = f->m;
  const double saved[2] = {c->dens_l_ftran, c->dens_u_ftran}, savedTol = c->spvtol_ftran;
  struct Setting {
    double thr, mean;
  };
  for (const Setting st : {Setting{0.2, 0.5}, Setting{0.2, 1.0}, Setting{0.6, 0.4},
                           Setting{0.2, 0.22}, Setting{0.9, 0.3}}) {
    SCOPED_TRACE(testing::Message() << when << " threshold " << st.thr << " mean " << st.mean);
    c->spvtol_ftran = st.thr;
    Packed single[3], joint[3];
    int nsingle[3], njoint[3];
    double after[2][2];
    for (int pass = 0; pass < 2; ++pass) {
      c->dens_l_ftran = st.mean;
      c->dens_u_ftran = st.mean;
      std::vector<int> ii[3];
      std::vector<double> iv[3];
      LuVector in[3], out[3];
      LuVector *pin[3], *pout[3];
      Packed *res = pass == 0 ? single : joint;
      for (int v = 0; v < 3; ++v) {
        res[v] = packed_input(three[v], &ii[v], &iv[v]);
        const int cnt = static_cast<int>(iv[v].size());
        ii[v].resize(m + 1);
        iv[v].resize(m + 1);
        in[v] = LuVector{cnt, ii[v].data(), iv[v].data()};
        out[v] = LuVector{0, res[v].at.data(), res[v].val.data()};
        pin[v] = &in[v];
        pout[v] = &out[v];
      }
      if (pass == 0) {
        for (int v = 0; v < 3; ++v) lu_ftran(f, pin[v], pout[v], 0);
      } else {
        int status[3];
        lu_ftran_multi(f, 3, pin, pout, 0, status);
      }
      for (int v = 0; v < 3; ++v) (pass == 0 ? nsingle : njoint)[v] = out[v].count;
      after[pass][0] = c->dens_l_ftran;
      after[pass][1] = c->dens_u_ftran;
    }
    for (int v = 0; v < 3; ++v) {
      ASSERT_EQ(njoint[v], nsingle[v]) << "vector " << v;
      for (int k = 0; k < nsingle[v]; ++k) {
        ASSERT_EQ(joint[v].at[k], single[v].at[k]) << "vector " << v << " entry " << k;
        ASSERT_EQ(joint[v].val[k], single[v].val[k]) << "vector " << v << " entry " << k;
      }
    }
    EXPECT_EQ(after[1][0], after[0][0]);
    EXPECT_EQ(after[1][1], after[0][1]);
  }
  c->spvtol_ftran = savedTol;
  c->dens_l_ftran = saved[0];
  c->dens_u_ftran = saved[1];
}

// Every solve path on hyper-sparse and dense right-hand sides.
void check_solves(ModelBasis &mb, LuFactor *f, std::mt19937 &rng, const char *when) {
  const int m = mb.pool.m;
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<std::vector<double>> rhs;
  for (int t = 0; t < 3 && !mb.nonbasic.empty(); ++t)
    rhs.push_back(dense_column(mb.pool, mb.nonbasic[rng() % mb.nonbasic.size()]));
  rhs.emplace_back(m, 0.0);
  rhs.back()[rng() % m] = 1.0;
  rhs.emplace_back(m, 0.0);
  for (double &v : rhs.back()) v = val(rng);
  LuCore *c = f->core;
  const double means[4] = {c->dens_l_ftran, c->dens_u_ftran, c->dens_l_btran, c->dens_u_btran};
  // All by sweep (the three together as one joint sweep), the default choice, all by
  // depth-first reach.
  for (double thr : {0.0, -1.0, 1e9}) {
    c->spvtol_ftran = thr < 0 ? 0.2 : thr;
    c->spvtol_btran = thr < 0 ? 0.1 : thr;
    for (size_t t = 0; t < rhs.size(); ++t) {
      SCOPED_TRACE(testing::Message() << when << " threshold " << thr << " rhs " << t);
      const std::vector<double> &a = rhs[t];
      std::vector<double> x, y;
      ASSERT_EQ(lutest::ftran_sparse(f, a, &x), LU_OK);
      EXPECT_LT(lutest::ftran_residual(mb.pool, mb.header, x, a), 1e-10);
      ASSERT_EQ(lutest::btran_sparse(f, a, &y), LU_OK);
      EXPECT_LT(lutest::btran_residual(mb.pool, mb.header, y, a), 1e-10);
      if (thr == 0.0) c->dens_u_ftran = 1.0;
      const std::vector<double> three[3] = {a, rhs[(t + 1) % rhs.size()], rhs.back()};
      std::vector<double> xs[3];
      ftran_three(f, three, xs);
      for (int v = 0; v < 3; ++v)
        EXPECT_LT(lutest::ftran_residual(mb.pool, mb.header, xs[v], three[v]), 1e-10) << v;
      // The joint sweep applies to each vector what its own sweep applies, in the same
      // order, whichever of the vectors share a U column.
      if (thr == 0.0) {
        EXPECT_EQ(xs[0], x);
      }
    }
  }
  c->spvtol_ftran = 0.2;
  c->spvtol_btran = 0.1;
  // Dense, unit and dense: the unit vector may take its reach between two sweeps; unit,
  // unit and dense: the first unit vector's share may turn the second to its reach.
  const std::vector<double> &dense = rhs.back(), &unit = rhs[rhs.size() - 2];
  const std::vector<double> mixed[2][3] = {{dense, unit, dense}, {unit, unit, dense}};
  for (const auto &three : mixed) check_multi_matches_single(f, three, when);
  c->dens_l_ftran = means[0];
  c->dens_u_ftran = means[1];
  c->dens_l_btran = means[2];
  c->dens_u_btran = means[3];
  for (double v : f->scatter.values) ASSERT_EQ(v, 0.0);
  for (double v : f->result.values) ASSERT_EQ(v, 0.0);
}

void run_model(const std::string &file) {
  SCOPED_TRACE(file);
  ModelBasis mb;
  if (!optimal_basis(file, &mb)) return;
  const int m = mb.pool.m;
  int st = 0;
  LuFactor *f = lu_create(m, &mb.pool, ColumnPool::callback, &st);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(lu_factor(f, mb.header.data()), LU_OK);
  std::mt19937 rng(static_cast<uint32_t>(m));
  check_solves(mb, f, rng, "fresh factor");
  // Forrest-Tomlin updates: nonbasic columns enter at positions where their FTRAN
  // result is large enough to pivot on, as the simplex would choose them.
  int done = 0;
  for (int tries = 0; done < 60 && tries < 600 && !mb.nonbasic.empty(); ++tries) {
    const size_t pick = rng() % mb.nonbasic.size();
    const int col = mb.nonbasic[pick];
    std::vector<double> x;
    ASSERT_EQ(lutest::ftran_sparse(f, dense_column(mb.pool, col), &x, 1), LU_OK);
    int r = -1;
    const double big = lutest::max_abs(x);
    for (int k = 0; k < m; ++k)
      if (std::fabs(x[k]) >= 0.1 * big && (r < 0 || rng() % 3 == 0)) r = k;
    if (r < 0 || big < 1e-7) continue;
    const int rc = lu_update(f, r);
    const int left = mb.header[r];
    mb.header[r] = col;
    if (rc != LU_OK) {
      // An update refused for a small new diagonal asks for a fresh factor, as in the
      // simplex; a basis that turns out singular goes back one step.
      ASSERT_EQ(rc, LU_FAILED) << "update " << done;
      if (lu_factor(f, mb.header.data()) != LU_OK) {
        mb.header[r] = left;
        ASSERT_EQ(lu_factor(f, mb.header.data()), LU_OK);
        continue;
      }
    }
    mb.nonbasic[pick] = left;
    ++done;
  }
  EXPECT_GT(done, 0);
  check_solves(mb, f, rng, "after updates");
  lu_free(&f);
}

std::string data_dir() {
  const char *d = std::getenv("KAVOR_DATA_DIR");
  if (!d || !*d) return "";
  const std::string p = std::string(d) + "/lp";
  struct stat s;
  if (stat(p.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) {
    ADD_FAILURE() << "KAVOR_DATA_DIR names no folder " << p;
    return "";
  }
  return p;
}

}  // namespace

TEST(LuModelBases, SmallModels) {
  for (const char *name : {"afiro", "blend", "sc105", "boeing2"})
    run_model(std::string(KAVOR_TEST_DATA) + "/" + name + ".mps");
}

TEST(LuModelBases, BenchmarkModels) {
  const std::string dir = data_dir();
  if (dir.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR not set";
  // Dense nucleus (pilot4), long and hyper-sparse (sctap2, 80bau3b), mixed (25fv47).
  for (const char *name : {"pilot4", "sctap2", "25fv47", "80bau3b"}) run_model(dir + "/" + name + ".mps");
}
