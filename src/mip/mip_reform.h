// Sets and semicontinuous columns turned into binary columns and linear rows on the
// model itself, and removed again.
#pragma once

#include "kavor.h"

// The largest big-M value of a set member row or of a semicontinuous column of infinite
// upper bound: a column whose own range reaches past it is capped there.
constexpr double kMipSetBigM = 1e8;
// While the reformulation is in the model, a binary whose coefficient is this many times
// the continuous ones of its row is held to the tight integrality tolerance.
constexpr double kReformIntTolBigM = 1e4;

// A set of the model as the reformulation reads it: its type (1, 2, 3, 4 for SOS1,
// SOS2, SOS3 and cardinality sets), its members paiSETvarndx[beg, beg + len) and its
// cardinality.
struct MipSetSpan {
  int kind, beg, len, card;
};
MipSetSpan mip_set_span(KXmodel model, int s);
// Whether the reformulation gives the set binaries and rows: an SOS1 of two members or
// more, an SOS2 of three or more, every SOS3, a cardinality set of two or more (or of
// one with cardinality 0).
bool mip_set_reformulated(const MipSetSpan &set);

// Appends the rows and binaries of every set and semicontinuous entry that needs them
// (0 also when none does).  point: null, or the address of the caller's array of one
// value per column, replaced by a longer one that also holds the new binaries' values.
// Without a point the model's MIP solution (status 1 or 5) gives those values.  The
// model's start points are extended with zeros.  Pair every call with the undo.
int mip_reform_sets_sc(KXmodel model, double **point);
// Removes what the last reformulation appended; the model's own data stay.
void mip_undo_reformulation(KXmodel model);
// Column bounds propagated over the model's linear rows (at most 11 passes); the
// model's own bounds are not changed.  lo and up hold one value per column.
int mip_propagated_bounds(KXmodel model, double *lo, double *up);
// While the reformulation is in the model: sets the values of its binaries in x (one
// value per column of the reformulated model) from the values of the model's own
// columns.
void mip_reform_binaries_at_point(KXmodel model, double *x);
