NAME          KNAP1
ROWS
 N  OBJ
 L  K
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X1        OBJ       -100000000
    X1        K         100000000.05
    X2        OBJ       -5000000
    X2        K         10000000
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       K         100000000
BOUNDS
 UP BND       X1        1
 UP BND       X2        10
ENDATA
