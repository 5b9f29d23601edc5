NAME m
ROWS
 N obj
 G r0
 E r1
 E r2
COLUMNS
 x0 r0 -16.65
 x0 r1 -11.72
 x1 obj 6.0
 x1 r2 -6.59
 x2 r2 -16.51
 x3 r2 5.0
 x4 r2 16.51
 x5 r2 1.0
RHS
 rhs r0 2.0
 rhs r1 1.0
RANGES
 rng r1 3.0
BOUNDS
 LO bnd x0 -2.0
 UP bnd x0 11.0
 LO bnd x2 -8.0
 UP bnd x2 12.0
 FR bnd x3
ENDATA
