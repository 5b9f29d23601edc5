NAME m
ROWS
 N obj
 L r0
 E r1
 E r2
 L r3
 E r4
 E r5
COLUMNS
 x0 obj 0.008836295296892116
 x0 r3 -0.003974324285391385
 x0 r5 -5.0
 x1 obj -1.25
 x1 r0 5.724524079235153e-09
 x1 r1 4.64
 x1 r4 -17.18
 x2 obj 5.62
 x2 r1 -11.75
 x2 r2 -7.1084574343862514e-06
 x2 r4 9.0
 x3 obj -4.0
 x3 r0 -3.0
 x3 r1 -1.6147833011595256e-05
 x3 r3 -7.792491555669187e-07
 x3 r5 6.14
 x4 obj -1.24
 x4 r1 -9.0
 x4 r2 3.0
 x5 obj 18.68
 x5 r1 4.0
 x5 r2 -7.0
 x5 r3 -3.0
RHS
 rhs r0 50.0000000228981
 rhs r1 23.310242217495173
 rhs r2 25.000007108457435
 rhs r3 15.976165743024985
 rhs r4 -77.72
 rhs r5 -122.1
RANGES
 rng r3 8.0
BOUNDS
 FR bnd x0
 MI bnd x2
 UP bnd x2 -1.0
 LO bnd x3 -15.0
 FX bnd x4 -1.0
 MI bnd x5
 UP bnd x5 -4.0
ENDATA
