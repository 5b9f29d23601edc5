// The seven generator algorithms: the system's 15-bit congruential generator, Lehmer's
// multiplicative generator, L'Ecuyer's combined generator with a shuffle, Knuth's
// subtractive generators on integers and on doubles, the Mersenne Twister and the
// combined multiple recursive generator MRG32k3a.  A seed procedure depends only on
// the seed (type 0 excepted, whose state is the thread's), so reseeding restarts the
// stream.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "random/rg.h"
#include "simplex/simplex.h"

namespace {

using i64 = std::int64_t;
using u32 = std::uint32_t;

// ---- Type 0: the thread's 15-bit generator, shared with the library's own uses ----

void seed_system(KXrgRec *, u32 s) { spx_srand(s); }
double draw_system(KXrgRec *) { return spx_rand() / 32767.0; }

// ---- Approximate factoring: a x mod m without overflow, one step ----

i64 factor_step(i64 x, i64 a, i64 q, i64 r, i64 m) {
  const i64 h = x / q;
  const i64 t = a * (x - h * q) - r * h;
  return t < 0 ? t + m : t;
}

// ---- Type 2: Lehmer, multiplier 742938285 = 21309 * 34865, modulus 2^31 - 1 ----

constexpr i64 kLehmerM = 2147483647;

// The state is the seed modulo 2^31 - 1; a state of 0 would stay 0, so it becomes 1.
void seed_lehmer(KXrgRec *g, u32 s) {
  const i64 x = static_cast<i64>(s) % kLehmerM;
  g->lehmer = x == 0 ? 1 : x;
}

double draw_lehmer(KXrgRec *g) {
  i64 x = factor_step(g->lehmer, 21309, 100778, 5245, kLehmerM);
  x = factor_step(x, 34865, 61594, 8837, kLehmerM);
  g->lehmer = x;
  return static_cast<double>(x) * 4.656612875e-10;
}

// ---- Type 3: L'Ecuyer's combination with a 32-entry Bays-Durham shuffle ----

constexpr i64 kLecM1 = 2147483563, kLecM2 = 2147483399;

i64 lec_step1(i64 x) { return factor_step(x, 40014, 53668, 12211, kLecM1); }
i64 lec_step2(i64 x) { return factor_step(x, 40692, 52774, 3791, kLecM2); }

void seed_lecuyer(KXrgRec *g, u32 s) {
  i64 v = static_cast<std::int32_t>(s);
  if (v == 0) v = 1;
  v = std::llabs(v);
  g->lec_first = g->lec_second = v;
  for (int j = 39; j >= 0; --j) {
    g->lec_first = lec_step1(g->lec_first);
    if (j < 32) g->lec_table[j] = g->lec_first;
  }
  g->lec_out = g->lec_table[0];
}

double draw_lecuyer(KXrgRec *g) {
  g->lec_first = lec_step1(g->lec_first);
  g->lec_second = lec_step2(g->lec_second);
  const int j = static_cast<int>(g->lec_out / 67108862);
  i64 y = g->lec_table[j] - g->lec_second;
  g->lec_table[j] = g->lec_first;
  if (y < 1) y += kLecM1 - 1;
  g->lec_out = y;
  const double r = static_cast<double>(y) * 4.656613057391769e-10;
  return r > 0.99999988 ? 0.99999988 : r;
}

// ---- Type 4: Knuth's subtractive generator modulo 10^9 ----

constexpr i64 kSubM = 1000000000;

void seed_subtractive(KXrgRec *g, u32 s) {
  const i64 v = static_cast<std::int32_t>(s);
  i64 mj = std::llabs(161803398 - std::llabs(v)) % kSubM;
  g->sub_table[55] = mj;
  i64 mk = 1;
  for (int i = 1; i <= 54; ++i) {
    const int p = (21 * i) % 55;
    g->sub_table[p] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kSubM;
    mj = g->sub_table[p];
  }
  for (int pass = 0; pass < 4; ++pass)
    for (int i = 1; i <= 55; ++i) {
      g->sub_table[i] -= g->sub_table[1 + (i + 30) % 55];
      if (g->sub_table[i] < 0) g->sub_table[i] += kSubM;
    }
  g->sub_first = 0;
  g->sub_second = 31;
}

double draw_subtractive(KXrgRec *g) {
  if (++g->sub_first == 56) g->sub_first = 1;
  if (++g->sub_second == 56) g->sub_second = 1;
  i64 v = g->sub_table[g->sub_first] - g->sub_table[g->sub_second];
  if (v < 0) v += kSubM;
  g->sub_table[g->sub_first] = v;
  return static_cast<double>(v) * 1e-9;
}

// ---- Type 5: subtractive lagged generator on doubles modulo 1 ----

void subd_refill(KXrgRec *g) {
  double *t = g->subd_table;
  for (int k = 0; k <= 23; ++k) {
    t[k] -= t[k + 31];
    if (t[k] < 0) t[k] += 1.0;
  }
  for (int k = 24; k <= 54; ++k) {
    t[k] -= t[k - 24];
    if (t[k] < 0) t[k] += 1.0;
  }
}

// The seed is taken modulo 2^31 - 1: a larger one would put a value of 1 or more into
// the table, which the subtraction never brings back into [0, 1).
void seed_subtractive_double(KXrgRec *g, u32 s) {
  double *t = g->subd_table;
  for (int k = 0; k < 55; ++k) t[k] = 0.0;
  double mj = static_cast<double>(static_cast<i64>(s) % 2147483647) / 2147483647.0;
  t[54] = mj;
  double mk = 1e-9;
  for (int i = 1; i <= 54; ++i) {
    const int p = (21 * i) % 54;
    t[p] = mk;
    mk = mj - mk;
    if (mk < 0) mk += 1.0;
    mj = t[p];
  }
  for (int pass = 0; pass < 3; ++pass) subd_refill(g);
  g->subd_pos = 0;
}

double draw_subtractive_double(KXrgRec *g) {
  if (++g->subd_pos == 55) {
    g->subd_pos = 1;
    subd_refill(g);
  }
  return g->subd_table[g->subd_pos];
}

// ---- Type 6: Mersenne Twister MT19937 ----

void seed_mt(KXrgRec *g, u32 s) {
  g->mt[0] = s;
  for (u32 i = 1; i < 624; ++i) g->mt[i] = 1812433253u * (g->mt[i - 1] ^ (g->mt[i - 1] >> 30)) + i;
  g->mt_pos = 624;
}

void mt_regenerate(KXrgRec *g) {
  u32 *mt = g->mt;
  for (int i = 0; i < 624; ++i) {
    const u32 y = (mt[i] & 0x80000000u) | (mt[(i + 1) % 624] & 0x7fffffffu);
    mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  g->mt_pos = 0;
}

double draw_mt(KXrgRec *g) {
  if (g->mt_pos >= 624) mt_regenerate(g);
  u32 y = g->mt[g->mt_pos++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return static_cast<double>(y) * (1.0 / 4294967296.0);
}

// ---- Default: MRG32k3a in doubles ----

constexpr double kM1 = 4294967087.0, kM2 = 4294944443.0;

// a x mod m for a = f1 f2, as two exact steps (every intermediate below 2^53).
double mul_mod(double f1, double f2, double x, double m) {
  return std::fmod(std::fmod(f1 * x, m) * f2, m);
}

void seed_mrg(KXrgRec *g, u32 s) {
  double a[6];
  a[0] = 2;
  if (s > 67108864u) {
    a[1] = 26;
    a[2] = 1;
    a[3] = 0;
    a[4] = std::floor(s / 2048.0);
    a[5] = 1;
  } else {
    const u32 low = s % 32768u;
    a[1] = s > 32768u ? 16 : 1;
    a[2] = s == 0 ? 15 : 1;
    a[3] = s >= 1 ? std::floor(s / 32768.0) : 1;
    a[4] = low > 0 ? static_cast<double>(low) * 32768.0 : 1;
    a[5] = low == 0 ? 6 : 1;
  }
  for (int k = 0; k < 3; ++k) {
    g->mrg[k][0] = a[2 * k];
    g->mrg[k][1] = a[2 * k + 1];
  }
  g->mrg_ring = 0;
}

double draw_mrg(KXrgRec *g) {
  const int i = g->mrg_ring;
  const double *n1 = g->mrg[(3 - i) % 3];  // newest
  const double *n2 = g->mrg[(4 - i) % 3];
  double *n3 = g->mrg[2 - i];  // oldest, overwritten
  double x1 = mul_mod(2235, 628, n2[0], kM1) - mul_mod(101341, 8, n3[0], kM1);
  if (x1 < 0) x1 += kM1;
  double x2 = mul_mod(7759, 68, n1[1], kM2) - mul_mod(1013, 1353, n3[1], kM2);
  if (x2 < 0) x2 += kM2;
  n3[0] = x1;
  n3[1] = x2;
  g->mrg_ring = (i + 1) % 3;
  const double r = x1 - x2;
  return r > 0 ? r / kM1 : (r + kM1) / kM1;
}

}  // namespace

void rg_set_type(KXrgRec *g, int type) {
  switch (type) {
    case KX_RG_SYSTEM:
      g->seed_fn = seed_system;
      g->draw_fn = draw_system;
      break;
    case KX_RG_LEHMER:
      g->seed_fn = seed_lehmer;
      g->draw_fn = draw_lehmer;
      break;
    case KX_RG_LECUYER_SHUFFLE:
      g->seed_fn = seed_lecuyer;
      g->draw_fn = draw_lecuyer;
      break;
    case KX_RG_SUBTRACTIVE:
      g->seed_fn = seed_subtractive;
      g->draw_fn = draw_subtractive;
      break;
    case KX_RG_SUBTRACTIVE_DOUBLE:
      g->seed_fn = seed_subtractive_double;
      g->draw_fn = draw_subtractive_double;
      break;
    case KX_RG_MT19937:
      g->seed_fn = seed_mt;
      g->draw_fn = draw_mt;
      break;
    default:
      type = KX_RG_MRG32K3A;
      g->seed_fn = seed_mrg;
      g->draw_fn = draw_mrg;
      break;
  }
  g->type = type;
}
