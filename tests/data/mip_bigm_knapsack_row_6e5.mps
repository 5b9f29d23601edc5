NAME          KNAP1
ROWS
 N  OBJ
 L  K
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X1        OBJ       -600000
    X1        K         600000.0005
    X2        OBJ       -30000
    X2        K         60000
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       K         600000
BOUNDS
 UP BND       X1        1
 UP BND       X2        10
ENDATA
