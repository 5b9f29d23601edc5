NAME tiny_pivot_exit
ROWS
 N obj
 L r0
 L r1
 G r2
 G r3
COLUMNS
 x0 obj -473.1
 x0 r2 -8135.0
 x0 r3 -1491000.0
 x1 obj 0.002031
 x2 obj 0.0004039
 x2 r0 -1059.0
 x2 r2 59030000000.0
 x2 r3 -10930000000.0
 x3 obj 0.4301
 x3 r0 -759100000.0
 x3 r1 14830000.0
 x3 r2 358.1
 x3 r3 0.1179
 x4 obj -0.0001136
 x4 r0 303.4
 x4 r3 -5645000.0
RHS
 rhs r0 -12660000.0
 rhs r1 -3547000000.0
 rhs r2 -5648.0
BOUNDS
 FR bnd x0
 UP bnd x1 330.1
 FR bnd x2
 LO bnd x3 -297.2
 UP bnd x3 297.2
ENDATA
