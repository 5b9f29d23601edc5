NAME m
ROWS
 N obj
 E r0
 E r1
COLUMNS
 x0 r0 13.49
 x1 obj 8.0
 x1 r1 -8.35
 x2 obj 9.21
 x2 r1 8.0
 x3 r0 7.62
 x4 r0 -18.85
 x5 obj 14.65
RHS
 rhs r0 -212.23000000000002
 rhs r1 114.1
BOUNDS
 FR bnd x0
 LO bnd x1 -7.0
 LO bnd x3 -19.0
 FR bnd x4
 LO bnd x5 -2.0
 UP bnd x5 1.0
ENDATA
