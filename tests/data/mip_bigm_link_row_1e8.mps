NAME          BIGMLINK
ROWS
 N  OBJ
 L  P1
 L  P2
 L  LK
COLUMNS
    X         OBJ       -1
    X         P1        1
    X         P2        1
    X         LK        1
    MARKER                 'MARKER'                 'INTORG'
    Y1        P1        -100000000
    Y1        LK        1
    Y2        P2        -100000000
    Y2        LK        1
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       LK        100000001.95
BOUNDS
 UP BND       Y1        1
 UP BND       Y2        1
ENDATA
