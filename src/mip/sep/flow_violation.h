// The violation of a cut at the LP point, measured per unit of the largest coefficient of
// a term that could still move to repair the cut; the flow, tableau and Gomory
// separators share it.
#pragma once

struct BnbContext;

// Writes the violation of sum coefs[i] v_i (sense > 0 '<=', otherwise '>=') rhs to *out
// (positive: violated).  Entry indices[i] < n is column j with v = x[j] (x[j] - lb[j]
// with shiftLb, its range then ub - lb); above, the slack of row j - n (model rows, then
// pool cuts) with v = |slack| (0 without slack values).  With normalise the activity is
// divided by the largest |coefficient| of a term that can move against the cut (a slack
// term weighs |a| times its row's largest coefficient once there are two of them).
void flow_cut_violation(int count, int sense, const double *coefs, double rhs, const double *x,
                        const double *slack, const double *lb, const double *ub, const int *indices,
                        double *out, int normalise, int shiftLb, const BnbContext *ctx);
