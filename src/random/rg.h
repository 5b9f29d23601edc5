// The random-generator record behind a KXrg handle: the state of every algorithm side
// by side (only the chosen type's part is used), its seed and draw procedures, the
// distribution sample attached to it, and the host-binding slots.
#pragma once

#include <cstdint>

#include "kavor.h"

struct KXrgRec {
  int type;  // the algorithm: 0, 2 to 6, or KX_RG_MRG32K3A for every other value asked
  // Combined multiple recursive generator: three slots of one value of each component,
  // and the ring index of the slot the next draw overwrites.
  double mrg[3][2];
  int mrg_ring;
  // L'Ecuyer's two multiplicative generators with a Bays-Durham shuffle.  Held in 64
  // bits so that a seed of 2^31 needs no 32-bit absolute value.
  std::int64_t lec_first, lec_second, lec_out;
  std::int64_t lec_table[32];
  // Lehmer's multiplicative generator.
  std::int64_t lehmer;
  // Knuth's subtractive generator on integers (positions 1 to 55 used).
  int sub_first, sub_second;
  std::int64_t sub_table[56];
  // The subtractive generator on doubles modulo 1.
  double subd_table[55];
  int subd_pos;
  // Mersenne Twister.
  std::uint32_t mt[624];
  int mt_pos;

  void (*seed_fn)(KXrgRec *, std::uint32_t);
  double (*draw_fn)(KXrgRec *);

  std::uint32_t init_seed;  // the seed last given to KXsetRGSeed, 0 before
  bool seeded;              // a seed procedure has run (the first draw seeds with 5489)
  KXsamp dist_sample;       // owned: the distribution of KXgetDistrRV, or null
  KXenv env;
  void **binding_slots;  // host-binding table of 100 slots, made on the first store
};

// The seed a generator takes at its first draw when nobody seeded it.
constexpr std::uint32_t RG_DEFAULT_SEED = 5489u;

// Installs the seed and draw procedures of the type (0, 2 to 6, anything else the
// combined multiple recursive generator).  The state is left to the seed procedure,
// which rg_draw runs before the first draw of a generator nobody seeded.
void rg_set_type(KXrgRec *g, int type);

// The next uniform of the generator's stream; a generator never seeded is first seeded
// with RG_DEFAULT_SEED (its initial seed stays 0).
double rg_draw(KXrgRec *g);

// An integer in [lo, hi] from one uniform (lo when lo >= hi, without a draw).
int rg_uniform_int(KXrgRec *g, int lo, int hi);
