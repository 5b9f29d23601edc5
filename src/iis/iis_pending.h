// Routines of the analysis whose own solvers are not part of the library yet.  Each
// answers as its contract allows when the solver is missing and leaves the model
// unchanged.
#pragma once

#include "kavor.h"

// The global solve of a nonlinear sub-problem: the model's GopSolution receives the
// result and *pnStatus its status.  0 or an error code.
int iis_solve_gop(KXmodel model, int *pnStatus);

// Filter methods other than the deletion filter, with the interface of every filter:
// 0 or an error code; on failure the partial result stays in place.
int iis_filter_elastic(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                       int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                       void *reserved);
int iis_filter_fast_scan(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                         int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                         void *reserved);
int iis_filter_dfbs(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                    int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                    void *reserved);
int iis_filter_gbs(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                   int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                   void *reserved);

// The IIS of a nonlinear model written as an instruction-list file.
int iis_write_mpi(KXmodel model, const char *pszFname);
