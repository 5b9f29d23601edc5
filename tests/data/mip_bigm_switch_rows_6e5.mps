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
    Y         R         -600000
    Y         S         -600000
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       R         -59999.9998
    RHS       S         -60000
BOUNDS
 UP BND       X1        300000
 UP BND       X2        150000
 UP BND       Y         1
ENDATA
