// Boxes of the global branch and bound: a pool of boxes stored in parallel per-box
// arrays that grows by doubling, and a single box, which is the same record with room
// for one entry.  Also the rounding and width measures that work on entry 0 of a box.
#pragma once

struct GopBoxPool {
  int capacity;    // boxes the arrays can hold
  int box_ndx;     // index of the last stored box; -1 when empty
  int nvars;       // variables per box
  int node_count;  // boxes ever pushed; the source of node ids
  int max_depth;   // largest number of boxes held at one time
  int *node_id;
  double *floorval;   // lower bound of the objective over the box
  double *lower;      // capacity x nvars, box k in row k
  double *upper;
  double *point;
  double *objval;     // objective that goes with the box's point
  double *pt_infeas;  // infeasibility estimate; breaks ties of the best/worst rules
  int *boxpttyp;      // 4 local solution, 2 relaxation point, 3/1 those moved inside, 0 none
  int list_cap;       // room per box in list
  int *list_len;
  int *list;          // capacity x list_cap
};
// A single box: a pool of capacity 1 whose entry 0 is the box.
typedef GopBoxPool GopBox;

// Allocates a zeroed record and initialises it; null on failure.
GopBoxPool *gop_boxpool_new(int capacity, int nvars);
int gop_boxpool_init(GopBoxPool *pool, int capacity, int nvars);
int gop_boxpool_grow(GopBoxPool *pool, int capacity);
// Releases the arrays and the record; null is fine.
int gop_boxpool_free(GopBoxPool *pool);
// Fills entry 0; null pointers give the defaults (id 0, floor -1e30, objective 1e30,
// estimate 1e30, point status 0); the point is copied only when given.
int gop_box_init(GopBox *box, int nvars, const int *id, const double *floorval,
                 const double *lower, const double *upper, const double *point,
                 const double *objval, const double *pt_infeas, const int *boxpttyp);
int gop_box_copy(const GopBox *src, GopBox *dst);
int gop_box_push(GopBoxPool *pool, GopBox *box, int movePoint);
int gop_box_pop_lifo(GopBoxPool *pool, GopBox *box);
int gop_box_pop_best(GopBoxPool *pool, GopBox *box);
int gop_box_pop_worst(GopBoxPool *pool, GopBox *box);
int gop_box_pop_at(GopBoxPool *pool, GopBox *box, int index);
int gop_box_contains(const GopBox *box, const double *x, int *index);
int gop_box_contains_tol(const GopBox *box, const double *x, int *index);
void gop_box_extend(GopBox *box, const double *x);
int gop_mem_probe(int n);
int gop_solpool_filter(GopBoxPool *pool, int *count, double best, int mode, double opttol,
                       double disttol, double tol);

// Point inside the box (snap within 1e-10, else the middle with the point status
// lowered from 4 to 3 and from 2 to 1).
int gop_pull_point_into_box(GopBox *box);

// Integer ranges, rounding and range measures.
int gop_round_int_range(double lo, double up, double *nlo, double *nup, char type);
int gop_box_round_int(GopBox *box, const char *types, int n);
double gop_round_nearest(double x);
void gop_round_nearest_vec(double *x, const char *types, int n, int m);
void gop_clamp_infinite(double lo, double up, double *olo, double *oup);
void gop_absminmax(int n, const double *v, double *largest, double *smallest);
double gop_rms_reldiff(int n, const double *a, const double *b);
void gop_vec_distance(const double *a, const double *b, int n, double *rms, double *largest);
int gop_box_mean_width(const GopBox *box, double *out);
int gop_box_min_width(const GopBox *box, double *width, int *index);
int gop_box_min_width_masked(const GopBox *box, const int *mask, double *width, int *index);
int gop_box_max_width_masked(const GopBox *box, const int *mask, double *width, int *index);
int gop_box_max_relwidth_masked(const GopBox *box, const int *mask, double *width, int *index);
