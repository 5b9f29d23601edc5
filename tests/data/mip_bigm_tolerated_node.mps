NAME          TOLNODE
ROWS
 N  OBJ
 L  P1
 L  P2
 L  LK
COLUMNS
    X         P1        1
    X         P2        1
    X         LK        -1
    MARKER                 'MARKER'                 'INTORG'
    Y1        OBJ       -1
    Y1        P1        -1
    Y1        LK        10000000
    Y2        OBJ       0.5
    Y2        P2        -1
    Y2        LK        0.996
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       LK        9999999.996
BOUNDS
 UP BND       Y1        1
 UP BND       Y2        1
ENDATA
