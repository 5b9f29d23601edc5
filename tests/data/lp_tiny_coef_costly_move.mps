NAME m
ROWS
 N obj
 G r0
 E r1
 G r2
 E r3
COLUMNS
 x0 obj 11.65
 x0 r1 4.059644239334019e-09
 x1 r0 5.0
 x2 obj 2.2912032788871153e-05
 x3 obj 5.0
 x3 r3 -1.8238571052755605e-09
 x4 obj 9.37
 x4 r1 1.0
 x4 r2 -9.2
 x4 r3 2.0
RHS
 rhs r0 -78.0
 rhs r1 -1.0000000324771539
 rhs r2 9.2
 rhs r3 -1.9999999890568574
RANGES
 rng r0 10.0
BOUNDS
 LO bnd x0 -8.0
 UP bnd x0 -5.0
 LO bnd x1 -15.0
 LO bnd x3 -14.0
 FR bnd x4
ENDATA
