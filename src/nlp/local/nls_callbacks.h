// The callbacks that the local solve registers with the nonlinear-solver layer.  The
// layer passes the model handle back as its user memory.  The layer's row 0 is the
// objective and its row i + 1 the model's row i; columns keep their index.
#pragma once

#include <vector>

#include "kavor.h"

int conopt_read_matrix(double *lower, double *curr, double *upper, int *vsta, int *type,
                       double *rhs, int *esta, int *colsta, int *rowno, double *value,
                       int *nlflag, int n, int m, int nz, void *usrmem);
int conopt_fd_eval(double *x, double *g, double *jac, int rowno, const int *jcnm, int mode,
                   int ignerr, int *errcnt, int newpt, int n, int nj, void *usrmem);
int conopt_2d_lagr(double *x, const double *u, int *hsrw, int *hscl, double *hsvl, int *nodrv,
                   int n, int m, int *nhess, int mode, void *usrmem);
int conopt_2d_dir(double *x, double *dx, double *d2g, int rowno, const int *jcnm, int newpt,
                  int *nodrv, int n, int nj, void *usrmem);
int conopt_status(int modsta, int solsta, int iter, double objval, void *usrmem);
int conopt_solution(const double *xval, const double *xmar, const int *xbas, const int *xsta,
                    const double *yval, const double *ymar, const int *ybas, const int *ysta,
                    int n, int m, void *usrmem);
int conopt_message(int smsg, int dmsg, int nmsg, const int *llen, void *usrmem,
                   const char *msgv, int linewidth);
int conopt_error_message(int rowno, int colno, int posno, int msglen, void *usrmem,
                         const char *msg);
int conopt_progress(int nint, const int *intItems, int nreal, const double *realItems,
                    const double *x, void *usrmem);
int conopt_option(int ncall, double *rval, int *ival, int *lval, void *usrmem, char *name);

// The second-derivative pattern of a model's quadratic blocks: the distinct pairs (i, j)
// over all terms (i the first index), grouped by increasing i (starts[i] .. starts[i+1]
// in rows) and sorted by increasing j within a group.  False when memory runs out.
struct QpHessianPattern {
  std::vector<int> starts;  // n + 1
  std::vector<int> rows;    // the j of every pair
};
bool nlp_qp_hessian_pattern(KXmodel model, QpHessianPattern *pattern);
