NAME          lp_penalty_duals_optimum
ROWS
 N obj
 G r0
 G r1
 E r2
 E r3
COLUMNS
 x0 obj -0.05692
 x1 obj -101.3
 x1 r1 9560000000.0
 x1 r2 0.06972
 x1 r3 -0.1579
 x2 obj 0.03372
 x2 r1 447.8
 x2 r3 5271000000.0
 x3 r3 -26410000000.0
 x4 r0 -11500000.0
 x4 r1 -3.654
 x4 r2 2382000000.0
RHS
 rhs r0 -0.1455
 rhs r2 18170.0
 rhs r3 18.58
BOUNDS
 LO bnd x0 -2.051
 UP bnd x0 2.051
 UP bnd x1 510100000.0
 LO bnd x3 -15060000.0
ENDATA
