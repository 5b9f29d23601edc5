// Correlation of sets of samples: the three measures, the storage of a correlation
// matrix in the sparse and dense LMatrix forms, the repair of matrices that are not
// positive definite, and the rank-reordering induction of a target correlation.
#pragma once

#include <vector>

#include "factor/containers.h"
#include "kavor.h"
#include "runtime/lmatrix.h"

// Entries of at most this size are not stored in the sparse form.
constexpr double CORR_ZERO = 2.220446049250313e-16;

// Storage forms of the matrices (the nonzero capacity of a dense LMatrix).
constexpr int CORR_FORM_SPARSE = 0;

// The form option 703 selects: 0 sparse, anything else dense full.
int corr_form_of_option(int option);

// The value of point i of a sample: the point itself, or for a KX_DIST_DISCRETE sample
// the table value of its entry.  false when the entry lies outside the table.
bool samp_point_value(const KXsampRec *s, double point, double *value);

// Checks the samples for a measure and copies each one's values (flag 0 the points,
// 1 the induced points) into x[j]: 2010, 2369, 2358, 2380, 2379 as the measures
// define them.  *n receives the common size.
int samp_corr_collect(KXsamp *samples, int d, int flag, std::vector<std::vector<double>> &x, int *n);

// The Pearson correlations of the d vectors x (n values each) into r (d x d, both
// triangles, unit diagonal).  A constant vector, or a single point, correlates 0.
void samp_pearson_dense(int d, int n, const std::vector<std::vector<double>> &x, std::vector<double> &r);

// Stores the symmetric d x d matrix r (element (k, j) at k + j d) into m in m's form:
// sparse (column j: diagonal, then the rows k > j with |r| above CORR_ZERO, growing
// the arrays as needed), dense full or dense packed.  0 or 2001.
int corr_lmat_store(LMatrix *m, int d, const std::vector<double> &r);
// The d x d dense full array of a matrix in any of the three forms (a sparse matrix is
// read from the entries it holds, mirrored).  0, or 2025 for a matrix of another order.
int corr_lmat_dense(const LMatrix *m, int d, std::vector<double> &full);
// A new matrix of order d in the form (0 sparse with room for nz entries, -1, -2).
LMatrix *corr_lmat_new(int d, int form, int nz);

// The measures: the matrix of the samples' correlations into m (already of order d).
int samp_corr_pearson(KXsamp *samples, int d, int flag, LMatrix *m);
int samp_corr_kendall(KXsamp *samples, int d, int flag, LMatrix *m);
int samp_corr_spearman(KXsamp *samples, int d, int flag, LMatrix *m);
// The Pearson matrix into a matrix of its own in the given form (0 sparse with room
// for 2d + 100 entries, -1, -2); null with *error set on failure.
LMatrix *samp_corr_pearson_new(KXsamp *samples, int d, int flag, int form, int *error);
// The Pearson correlation of two vectors of n values; neither is changed.
double samp_pearson_pair(int n, const double *x, const double *y);
// Ascending comparison of two doubles for qsort: 1, -1 or 0.
int samp_cmp_double(const void *a, const void *b);

// The target matrix from triplets sorted by column (lower triangle: rows >= columns).
// form 0 sparse with room for nnz entries, -1 or -2 dense.  0 or 2001.
int samp_lmat_from_triplets(int d, const double *values, const int *rows, const int *cols, int nnz,
                            LMatrix **out, int form);

// Repairs of a dense matrix that is not positive definite: the factor of a nearby
// correlation matrix (diagonal shifted) into the container.  0, 2018 when the repaired
// matrix still fails the factorisation, or the error of a step.
int corr_repair_projections(KXenv env, CholFactor *factor, const LMatrix *m);
int corr_repair_nlp(KXenv env, CholFactor *factor, const LMatrix *m);

// Correlation induction for a Pearson target and for the rank targets.
int samp_induce_corr(KXsamp *samples, int d, int nnz, const int *rows, const int *cols, const double *values);
int samp_induce_corr_kendall(KXsamp *samples, int d, int nnz, const int *rows, const int *cols,
                             const double *values);
int samp_induce_corr_spearman(KXsamp *samples, int d, int nnz, const int *rows, const int *cols,
                              const double *values);

// The induction proper on score vectors: scores[j] holds n values of sample j whose
// correlation is measured and transformed; perm[j] receives, for every place i, the
// index of the sample's own point that goes there.  sortKeys[j] gives the values the
// sample's points are ordered by when they are rearranged; scale[j] divides the scores
// before the transform (option 705) and multiplies them back.  0 or an error code.
int corr_induce_scores(KXenv env, int d, int n, std::vector<std::vector<double>> &scores,
                       const std::vector<std::vector<double>> &sortKeys,
                       const std::vector<double> &scale, int nnz, const int *rows,
                       const int *cols, const double *values, std::vector<std::vector<int>> &perm);

// The induction shared by the three targets: scores from the generated points (their
// values, or with normalScores the standard normal quantiles of their CDF values),
// the induction, and the store of the rearranged points; a failure after the checks
// leaves every sample without induced points.
int corr_induce_samples(KXsamp *samples, int d, int nnz, const int *rows, const int *cols, const double *values,
                        bool normalScores);
// scores[j][i] := the standard normal quantile of sample j's CDF at its point i.
int corr_normal_scores(KXsamp *samples, int d, int n, std::vector<std::vector<double>> &scores);

// Stores the rearranged points of every sample as its induced points (point perm[j][i]
// at place i); 2001 leaves every sample without induced points.
int corr_commit_induced(KXsamp *samples, int d, int n, const std::vector<std::vector<int>> &perm);
// Drops the induced points of every sample: a failed induction claims none.
void corr_drop_induced(KXsamp *samples, int d);

// Factors the symmetric d x d array full (stored in the dense form given) into the
// container: 0 for a positive definite or semidefinite result, 2018 otherwise, or the
// factorisation's error.
int corr_factor_dense(const std::vector<double> &full, int d, int form, CholFactor *factor);
