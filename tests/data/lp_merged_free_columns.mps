NAME m
ROWS
 N obj
 E r0
 L r1
COLUMNS
 x0 r0 -7.0
 x0 r1 1.0
 x1 r0 11.78
 x2 r0 4.0
 x3 obj 6.69
 x4 r0 5.0
 x5 obj 3.0
 x5 r0 5.0
 x5 r1 3.0
 x6 obj 6.0
 x6 r1 0.47
RHS
 rhs r0 -35.120000000000005
 rhs r1 41.0
BOUNDS
 FR bnd x0
 LO bnd x1 -5.0
 FR bnd x2
 FR bnd x4
 LO bnd x5 -1.0
 UP bnd x5 11.0
 LO bnd x6 -1.0
ENDATA
