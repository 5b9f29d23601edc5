// Pair lists of undirected edges and symmetric entries, their compressed one-direction
// adjacency, transposes of sparse patterns, and the connected components of a pair
// graph.  The routines use the caller's arrays and keep no state.
#pragma once

// Compressed form of k pairs over n rows: row min(first, second) takes the entry
// max(first, second); values are copied only when both value arrays are given.
void lin_triplets_to_compressed(int n, int k, const int *first, const int *second,
                                const double *values, int *outStarts, int *outIndices,
                                double *outValues);
// Transpose of a pattern without values; the output index also goes to outSecond when
// given.  0 or 2010.
int lin_sparse_transpose_pattern(int nOut, int nIn, const int *starts, const int *indices,
                                 int *outStarts, int *outIndices, int *outSecond);
// Row-wise pattern of a start-and-length structure; outPos (may be null) receives the
// position of each entry in the input index array.  0 or 2010.
int lin_sparse_transpose_beglen_pos(int nOut, int nIn, const int *starts, const int *lengths,
                                    const int *indices, int *outStarts, int *outIndices,
                                    int *outPos);
// Labels the connected components of a one-direction adjacency (n vertices): group[v]
// the component number, -1 for a vertex without edges; the labels are copied into
// groupCopy (may be null).  0, 2001 or 2015.
int lin_connected_components(int n, const int *starts, const int *entries, int *groupCount,
                             int *group, int *groupCopy);
// The same from a pair list.  0, 2001 or 2015.
int lin_pair_components(int n, int k, const int *first, const int *second, int *groupCount,
                        int *group, int *groupCopy);
