NAME          KNAP1
ROWS
 N  OBJ
 L  K
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X1        OBJ       -100000
    X1        K         100000.00005
    X2        OBJ       -5000
    X2        K         10000
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       K         100000
BOUNDS
 UP BND       X1        1
 UP BND       X2        10
ENDATA
