// Steps of the add-cut rules shared by cut_add_cut and the knapsack clique separator.
#pragma once

struct BnbContext;

namespace cutadd {

// Row capacity of the context's basis store, -1 when node bases are not stored.
int basis_row_capacity(const BnbContext *ctx);
// Column j is an integer column of the context.
bool is_integer(const BnbContext *ctx, int j);
// rowShift[i] -= a_ij * value over column j's entries.
void shift_fixed_column(BnbContext *ctx, int j, double value, double *rowShift);
// Row limit, slack integrality, the pool addition, flags and class (steps 8 to 12).
int place_cut(BnbContext *ctx, int budget, int senseCode, double rhs, int nnz, const int *indices,
              const double *values, int keepTiny, const char *tag, bool integralSlack,
              bool objective, int flags);

}  // namespace cutadd
