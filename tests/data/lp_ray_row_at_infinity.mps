NAME          RAYINFROW
ROWS
 N  OBJ
 G  R0
 L  FAR
 G  R2
 G  R3
COLUMNS
    X1        OBJ       -1
    X1        R0        -1
    X1        R2        -2
    X1        R3        2
    X3        OBJ       -3
    X3        R0        3
    X3        FAR       4
    X10       OBJ       2
    X10       R3        4
    X11       OBJ       4
    X11       FAR       -4
    X11       R2        3
RHS
    RHS       R0        2.5
    RHS       FAR       1e30
    RHS       R2        13.5
    RHS       R3        24.5
ENDATA
