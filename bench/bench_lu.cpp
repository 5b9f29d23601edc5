// Timings of the basis LU factor on bases taken from generated sparse LP matrices of
// growing size: time per factorization, per FTRAN and BTRAN (sparse right-hand sides
// as the simplex meets them, and the dense path for comparison) and per update.
//
//   bench_lu [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "factor/lu.h"

namespace {

// An LP-like matrix held column-wise as the simplex holds it: n structural columns
// with a few entries near a home row (a staircase band) and now and then a long-range
// entry, followed by m slack columns.
struct LpMatrix {
  int m = 0, n = 0;
  std::vector<int> start, index;
  std::vector<double> value;

  static int column(void *ctx, int j, const int **r, const double **v) {
    const LpMatrix *a = static_cast<const LpMatrix *>(ctx);
    *r = a->index.data() + a->start[j];
    *v = a->value.data() + a->start[j];
    return a->start[j + 1] - a->start[j];
  }
  int length(int j) const { return start[j + 1] - start[j]; }
};

struct Problem {
  LpMatrix a;
  std::vector<int> header;
  std::vector<char> basic;
  LuFactor *f = nullptr;
  std::mt19937 rng;
  ~Problem() { lu_free(&f); }
};

// long_range: chance that a structural column gets an entry in a random row; at 1 all
// of its entries lie in random rows (no band), which leaves a sizeable nucleus for the
// Markowitz elimination.
std::unique_ptr<Problem> make_problem(int m, uint32_t seed, double long_range = 0.3) {
  auto p = std::make_unique<Problem>();
  p->rng.seed(seed);
  std::mt19937 &rng = p->rng;
  LpMatrix &a = p->a;
  a.m = m;
  a.n = 2 * m;
  std::uniform_real_distribution<double> mag(0.5, 2.0), unit(0.0, 1.0);
  std::vector<int> stamp(m, -1);
  std::vector<int> home_perm(m);  // random-row family: columns j and j + m share a home row
  for (int i = 0; i < m; ++i) home_perm[i] = i;
  std::shuffle(home_perm.begin(), home_perm.end(), rng);
  a.start.push_back(0);
  for (int j = 0; j < a.n; ++j) {
    auto add = [&](int i) {
      i = std::min(std::max(i, 0), m - 1);
      if (stamp[i] == j) return;
      stamp[i] = j;
      a.index.push_back(i);
      a.value.push_back(unit(rng) < 0.5 ? -mag(rng) : mag(rng));
    };
    const int home = static_cast<int>(static_cast<long long>(j) * m / a.n);
    const int extra = 1 + static_cast<int>(unit(rng) * 3);
    if (long_range >= 1.0) {
      add(home_perm[j % m]);
      for (int q = 0; q < extra; ++q) add(static_cast<int>(unit(rng) * m));
      a.start.push_back(static_cast<int>(a.index.size()));
      continue;
    }
    add(home);
    for (int q = 0; q < extra; ++q) add(home + static_cast<int>((unit(rng) - 0.5) * 100));
    if (unit(rng) < long_range) add(static_cast<int>(unit(rng) * m));
    a.start.push_back(static_cast<int>(a.index.size()));
  }
  for (int i = 0; i < m; ++i) {
    a.index.push_back(i);
    a.value.push_back(1.0);
    a.start.push_back(static_cast<int>(a.index.size()));
  }
  // A basis of about 60% structural columns; singular positions get slacks, as the
  // simplex repairs a basis.
  p->basic.assign(a.n + m, 0);
  p->header.resize(m);
  std::vector<int> structurals(a.n);
  for (int j = 0; j < a.n; ++j) structurals[j] = j;
  std::shuffle(structurals.begin(), structurals.end(), rng);
  int next = 0;
  std::vector<int> col_of_home(m);
  for (int i = 0; i < m; ++i) col_of_home[home_perm[i]] = i;
  for (int k = 0; k < m; ++k) {
    if (unit(rng) >= 0.6) p->header[k] = a.n + k;
    else if (long_range >= 1.0) p->header[k] = col_of_home[k] + (unit(rng) < 0.5 ? m : 0);
    else p->header[k] = structurals[next++];
  }
  int st;
  p->f = lu_create(m, &p->a, LpMatrix::column, &st);
  int rc = lu_factor(p->f, p->header.data());
  while (rc == LU_SINGULAR) {
    int cnt = 0;
    lu_get_num_rejected(p->f, &cnt);
    for (int k = 0; k < cnt; ++k) {
      int pos, row;
      lu_get_rejected(p->f, &pos, &row, k);
      p->header[pos] = a.n + row;
    }
    rc = lu_factor(p->f, p->header.data());
  }
  if (rc != LU_OK) std::fprintf(stderr, "factorization failed: %d\n", rc);
  for (int k = 0; k < m; ++k) p->basic[p->header[k]] = 1;
  return p;
}

long long basis_nnz(const Problem &p) {
  long long n = 0;
  for (int k = 0; k < p.a.m; ++k) n += p.a.length(p.header[k]);
  return n;
}

int random_nonbasic(Problem &p) {
  std::uniform_int_distribution<int> pick(0, p.a.n - 1);
  for (;;) {
    int j = pick(p.rng);
    if (!p.basic[j]) return j;
  }
}

struct Vecs {
  std::vector<int> ii, oi;
  std::vector<double> iv, ov;
  explicit Vecs(int m) : ii(m + 1), oi(m + 1), iv(m + 1), ov(m + 1) {}
  LuVector in_column(const LpMatrix &a, int j) {
    const int n = a.length(j);
    std::copy(a.index.begin() + a.start[j], a.index.begin() + a.start[j + 1], ii.begin());
    std::copy(a.value.begin() + a.start[j], a.value.begin() + a.start[j + 1], iv.begin());
    return LuVector{n, ii.data(), iv.data()};
  }
  LuVector out() { return LuVector{0, oi.data(), ov.data()}; }
};

const int kSizes[] = {1000, 5000, 10000, 20000, 50000};

void BM_Factor(benchmark::State &state) {
  auto p = make_problem(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    int rc = lu_factor(p->f, p->header.data());
    benchmark::DoNotOptimize(rc);
  }
  state.counters["B_nnz"] = static_cast<double>(basis_nnz(*p));
  state.counters["L_nnz"] = lu_get_l_nonzeros(p->f);
  state.counters["U_nnz"] = lu_get_u_nonzeros(p->f);
}

// Bases whose structural columns all reach into random rows: a sizeable nucleus.
void BM_FactorNucleus(benchmark::State &state) {
  auto p = make_problem(static_cast<int>(state.range(0)), 5, 1.0);
  for (auto _ : state) {
    int rc = lu_factor(p->f, p->header.data());
    benchmark::DoNotOptimize(rc);
  }
  state.counters["B_nnz"] = static_cast<double>(basis_nnz(*p));
  state.counters["L_nnz"] = lu_get_l_nonzeros(p->f);
  state.counters["U_nnz"] = lu_get_u_nonzeros(p->f);
  Vecs v(p->a.m);
  long long total = 0;
  const int probes = 200;
  auto t0 = std::chrono::steady_clock::now();
  for (int q = 0; q < probes; ++q) {
    LuVector in = v.in_column(p->a, random_nonbasic(*p));
    LuVector out = v.out();
    lu_ftran(p->f, &in, &out, 0);
    total += out.count;
  }
  auto t1 = std::chrono::steady_clock::now();
  state.counters["ftran_us"] = 1e6 * std::chrono::duration<double>(t1 - t0).count() / probes;
  state.counters["ftran_nnz"] = static_cast<double>(total) / probes;
}

void BM_FtranSparse(benchmark::State &state) {
  auto p = make_problem(static_cast<int>(state.range(0)), 2);
  Vecs v(p->a.m);
  std::vector<int> cols(256);
  for (int &j : cols) j = random_nonbasic(*p);
  long long total = 0;
  size_t q = 0;
  for (auto _ : state) {
    LuVector in = v.in_column(p->a, cols[q++ % cols.size()]);
    LuVector out = v.out();
    lu_ftran(p->f, &in, &out, 0);
    total += out.count;
  }
  state.counters["result_nnz"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_FtranDense(benchmark::State &state) {
  auto p = make_problem(static_cast<int>(state.range(0)), 2);
  const int m = p->a.m;
  std::vector<double> b(m), x(m);
  for (auto _ : state) {
    for (int i = 0; i < m; ++i) b[i] = 1.0 / (1 + i);
    LuVector in{-1, nullptr, b.data()}, out{0, nullptr, x.data()};
    lu_ftran(p->f, &in, &out, 0);
    benchmark::DoNotOptimize(x.data());
  }
}

void BM_BtranSparse(benchmark::State &state) {
  auto p = make_problem(static_cast<int>(state.range(0)), 3);
  const int m = p->a.m;
  Vecs v(m);
  long long total = 0;
  int r = 0;
  for (auto _ : state) {
    v.ii[0] = r;
    v.iv[0] = 1.0;
    r = (r + 7919) % m;
    LuVector in{1, v.ii.data(), v.iv.data()};
    LuVector out = v.out();
    lu_btran(p->f, &in, &out);
    total += out.count;
  }
  state.counters["result_nnz"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

// Simplex-like exchanges: FTRAN of a random entering column with keep, the leaving
// position where the result is largest, then the update.  Runs of 100 exchanges start
// from the generated basis again, so that the basis stays near an LP basis rather than
// drifting into a random matrix; a refactorization that lu_refactor_test asks for
// within a run is done too.  The reported time is that of lu_update alone.
void BM_Update(benchmark::State &state) {
  auto p = make_problem(static_cast<int>(state.range(0)), 4);
  lu_set_int_param(p->f, SLU_IPAR_UPDATE_TYPE, static_cast<int>(state.range(1)));
  const std::vector<int> start_header = p->header;
  const std::vector<char> start_basic = p->basic;
  lu_factor(p->f, p->header.data());
  Vecs v(p->a.m);
  long long refactors = 0, updates = 0, spike = 0;
  double ftran_seconds = 0.0;
  for (auto _ : state) {
    if (updates % 100 == 0) {
      p->header = start_header;
      p->basic = start_basic;
      lu_factor(p->f, p->header.data());
    }
    const int j = random_nonbasic(*p);
    LuVector in = v.in_column(p->a, j);
    LuVector out = v.out();
    auto t0 = std::chrono::steady_clock::now();
    lu_ftran(p->f, &in, &out, 1);
    auto t1 = std::chrono::steady_clock::now();
    ftran_seconds += std::chrono::duration<double>(t1 - t0).count();
    spike += p->f->kept.count;
    int best = -1;
    double amax = 0.0;
    for (int k = 0; k < out.count; ++k)
      if (std::fabs(out.values[k]) > amax) {
        amax = std::fabs(out.values[k]);
        best = out.indices[k];
      }
    if (best < 0) {
      state.SetIterationTime(0.0);
      continue;
    }
    auto t2 = std::chrono::steady_clock::now();
    int rc = lu_update(p->f, best);
    auto t3 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    ++updates;
    p->basic[p->header[best]] = 0;
    p->basic[j] = 1;
    p->header[best] = j;
    if (rc != LU_OK || lu_refactor_test(p->f, 100, 50) != 0) {
      ++refactors;
      lu_factor(p->f, p->header.data());
    }
  }
  const double n = static_cast<double>(std::max<long long>(1, updates));
  state.counters["ftran_keep_us"] = 1e6 * ftran_seconds / n;
  state.counters["kept_nnz"] = static_cast<double>(spike) / n;
  state.counters["refactors"] = static_cast<double>(refactors);
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int m : kSizes) b->Arg(m);
  b->Unit(benchmark::kMicrosecond);
}

void update_sizes(benchmark::internal::Benchmark *b) {
  for (int type : {1, 0})
    for (int m : kSizes) b->Args({m, type});
  b->ArgNames({"m", "type"});
  b->Unit(benchmark::kMicrosecond);
  b->UseManualTime();
  b->Iterations(2000);
}

BENCHMARK(BM_Factor)->Apply(sizes);
BENCHMARK(BM_FactorNucleus)->Apply(sizes);
BENCHMARK(BM_FtranSparse)->Apply(sizes);
BENCHMARK(BM_FtranDense)->Apply(sizes);
BENCHMARK(BM_BtranSparse)->Apply(sizes);
BENCHMARK(BM_Update)->Apply(update_sizes);

}  // namespace

BENCHMARK_MAIN();
