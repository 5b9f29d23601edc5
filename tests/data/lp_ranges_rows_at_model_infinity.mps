NAME          RHSMDLINF
ROWS
 N  OBJ
 L  UP
 G  DOWN
 L  CAP
COLUMNS
    X0        OBJ       -1             UP        1
    X0        DOWN      -1             CAP       1
    X1        OBJ       -2             UP        1
    X1        DOWN      -3             CAP       1
RHS
    RHS1      UP        1e25           DOWN      -1e25
    RHS1      CAP       4
ENDATA
