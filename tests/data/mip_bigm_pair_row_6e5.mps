NAME          BIGMPAIR
ROWS
 N  OBJ
 L  P1
 L  P2
 L  LK
 G  S
COLUMNS
    X         OBJ       -1
    X         P1        1
    X         P2        1
    X         LK        1
    MARKER                 'MARKER'                 'INTORG'
    Y1        P1        600000
    Y1        LK        599999.9995
    Y1        S         1
    Y2        P2        600000
    Y2        LK        600000
    Y2        S         1
    Z         OBJ       1200000
    Z         S         1
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       P1        600000
    RHS       P2        600000
    RHS       LK        600000
    RHS       S         1
BOUNDS
 UP BND       Y1        1
 UP BND       Y2        1
 UP BND       Z         1
ENDATA
