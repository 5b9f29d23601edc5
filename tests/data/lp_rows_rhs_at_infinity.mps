NAME          RHSINF
ROWS
 N  OBJ
 L  UP
 G  DOWN
COLUMNS
    X0        OBJ       -1             UP        1
    X0        DOWN      -1
    X1        OBJ       -2             UP        1
    X1        DOWN      -3
RHS
    RHS1      UP        1e30           DOWN      -1e30
ENDATA
