NAME          UNORDERED
* The BOUNDS lines name the columns out of their COLUMNS order, and X4 twice.
ROWS
 N  COST
 L  LIM1
 G  LIM2
 E  MYEQN
COLUMNS
    X1        COST         1.0   LIM1         1.0
    X1        LIM2         1.0
    X2        COST         2.0   LIM1         1.0
    X2        MYEQN       -1.0
    X3        COST        -1.0   MYEQN        1.0
    X4        COST        -3.0   LIM1         1.0
    X4        LIM2         1.0
    X5        COST         1.0   LIM2        -1.0
    X5        MYEQN        1.0
RHS
    RHS       COST        -2.5   LIM1         4.0
    RHS       LIM2         1.0   MYEQN        7.0
BOUNDS
 UP BND       X4           3.0
 UP BND       X1           4.0
 LO BND       X2          -1.0
 UP BND       X2           1.0
 MI BND       X5
 UP BND       X5           2.0
 UP BND       X3           6.0
 UP BND       X4           2.5
ENDATA
