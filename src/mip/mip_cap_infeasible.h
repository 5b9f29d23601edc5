// The verdict on a MIP search that found no point while a semicontinuous column with an
// infinite upper level, or a set member reaching past 1e8, was held below the big-M cap
// of the reformulation: the cap bounds the reformulated model only, so "no point" there
// is no proof for the model.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// After the reformulation is undone: when the model's MIP status is infeasible (3) and
// it has semicontinuous columns with a positive lower level and an infinite upper one,
// or sets with big-M rows one of whose members reaches past the cap by its propagated
// bounds, the part of the model the capped search did not see lies where such a column
// is on, or such a member nonzero, beyond the cap.  Each such column gets that branch of
// its own in a copy (the column continuous, or integer, from its level upward, no big-M
// row for it); each such member of an SOS1, and each neighbour pair of an SOS2 holding
// one, gets a copy without its set and with the set's other members at 0; each such
// member of a cardinality set of bound K a copy where the set holds the other members
// only, to K - 1.  A branch whose relaxation (rows and bounds only, with its zero
// members at 0 and its member beyond the cap) has no point needs no copy.  The copies
// are solved within the time left.  The best point found becomes the model's solution
// (optimal when every copy ended with a proof); an unbounded copy makes the model
// unbounded; infeasible copies keep the infeasible verdict.  When a copy ends without a verdict, or the branches are too many to take
// one by one and the model without those columns' and sets' conditions still has
// points, the status is 12 (no proof; 5 when a point was found).
// Models with instruction lists or function callbacks keep their status.  Returns an
// error code (2001).
int mip_judge_capped_infeasible(KXmodel model, TimeStamp start);
