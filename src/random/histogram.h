// The binning of the histogram as a routine of its own.
#pragma once

// Sorts n values into equal-width bins over [low, high] (automatic when they are
// equal) with the weights as given (null: each value counts 1/n).  A bin count below 1
// asks for the automatic count by rule 1 (1.5 n^(1/3)) or any other rule (the normal
// reference rule), stored back.  Checks no pointers, prints nothing; 0, 2001 or 2025.
int stat_bin_counts(int n, const double *values, const double *weights, double low, double high, int rule,
                    int *nbins, int *counts, double *probs, double *binLow, double *binHigh, double *left,
                    double *right);
