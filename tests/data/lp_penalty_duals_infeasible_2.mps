NAME          lp_penalty_duals_infeasible_2
ROWS
 N obj
 L r0
 E r1
 G r2
 G r3
COLUMNS
 x0 obj 478.1
 x0 r0 -14100.0
 x0 r2 2.796
 x0 r3 -389900.0
 x1 obj -405.0
 x1 r0 -17.23
 x1 r3 -51570000.0
 x2 obj 0.0003542
 x2 r0 -164.6
 x2 r2 -41360000000.0
 x2 r3 -669.8
 x3 obj 0.0001248
 x3 r1 160.2
 x3 r2 -1808000.0
 x3 r3 181.1
 x4 obj -201.8
 x4 r0 -102500000.0
 x4 r1 -268900000.0
 x4 r3 0.6062
RHS
 rhs r0 492.2
 rhs r1 337400.0
 rhs r2 44300.0
 rhs r3 -7175000.0
BOUNDS
 FR bnd x0
 LO bnd x1 -19330.0
 UP bnd x1 19330.0
 LO bnd x3 -302.1
 UP bnd x3 302.1
 UP bnd x4 9268.0
ENDATA
