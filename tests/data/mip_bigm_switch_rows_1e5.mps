NAME          SW4
ROWS
 N  OBJ
 L  R
 L  S
 L  T
COLUMNS
    X1        OBJ       -1
    X1        R         1
    X1        S         1
    X1        T         -1
    X2        OBJ       -1.5
    X2        R         2
    X2        S         2
    X2        T         1
    MARKER                 'MARKER'                 'INTORG'
    Y         OBJ       1
    Y         R         -100000
    Y         S         -100000
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       R         -9999.99998
    RHS       S         -10000
BOUNDS
 UP BND       X1        50000
 UP BND       X2        25000
 UP BND       Y         1
ENDATA
