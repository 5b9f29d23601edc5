// Helpers of the node loop: the tolerance test and gap pair between nodes, the
// integral objective step at a node and the trace line of a node.
#pragma once

#include "mip/bb_context.h"
#include "mip/tree/search.h"

// Relative gap of a value u (model sense) over a bound c (internal).
double bnb_loop_gap(double u, double c, double s);
// The optimality-tolerance test (tolerances read afresh from the working model).
bool bnb_loop_tolerance_met(BnbContext *ctx);
void bnb_loop_gap_pair(const BnbContext *ctx, double *gapA, double *gapB);
// 1 when the integral objective step at the current node exceeds the lattice period.
// outStep is the step over the columns free at the node; outOrigin (internal sense) is
// the objective constant plus the share of the columns fixed at the node, the point
// from which the node's objective values lie on multiples of the step.
int bnb_node_objective_gcd(BnbContext *ctx, double *outStep, double *outOrigin);
void bnb_trace_node(BnbContext *ctx, int node);
