NAME penalty_cap
ROWS
 N obj
 E r0
 E r1
 L r2
 G r3
COLUMNS
 x0 obj -16.32
 x0 r0 -11850.0
 x0 r1 31570.0
 x0 r2 10510.0
 x0 r3 -1842000000.0
 x1 obj -0.006788
 x1 r1 31500000000.0
 x1 r3 1.054
 x2 obj 1412.0
 x2 r1 -7758.0
 x3 obj 0.4242
 x3 r2 -23620000000.0
 x4 obj -0.000135
 x4 r0 -3467.0
 x4 r1 -0.01677
 x4 r3 3520000.0
RHS
 rhs r0 -3322000000.0
 rhs r2 -3660.0
BOUNDS
 LO bnd x0 -55.29
 LO bnd x1 -9784000.0
 FR bnd x2
 UP bnd x3 105600.0
 UP bnd x4 11320.0
ENDATA
