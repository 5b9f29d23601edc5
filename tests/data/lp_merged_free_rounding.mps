NAME m
ROWS
 N obj
 E r0
 E r1
 E r2
COLUMNS
 x0 obj 15.89
 x1 obj 6.92
 x1 r1 -16.88
 x1 r2 16.95
 x2 obj 1.16
 x2 r1 5.61
 x3 obj 0.8
 x3 r0 13.9
 x4 obj 7.0
 x4 r0 -15.56
 x4 r2 -2.97
 x5 obj 11.34
 x6 obj 1.13
 x6 r1 18.12
 x7 obj -1.13
 x7 r1 -18.12
 x8 obj -8.0
 x8 r0 1.0
RHS
 rhs r0 86.8
 rhs r1 -101.82
 rhs r2 14.850000000000001
BOUNDS
 LO bnd x0 -8.0
 FX bnd x2 -2.0
 FX bnd x3 0.0
 LO bnd x4 -9.0
 UP bnd x4 -5.0
 LO bnd x5 -12.0
 FR bnd x6
 LO bnd x7 -2.0
 UP bnd x7 5.0
ENDATA
