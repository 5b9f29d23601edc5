NAME          RHSINFSGL
ROWS
 N  OBJ
 L  UP
 G  LOW
COLUMNS
    X0        OBJ       -3             LOW       -2871.17589162464
    X1        OBJ       1              UP        -4.5
RHS
    RHS1      UP        1e30           LOW       717.793972906160
BOUNDS
 FR BND1      X0
 FR BND1      X1
ENDATA
