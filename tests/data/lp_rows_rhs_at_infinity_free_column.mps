NAME          RHSINFFREE
ROWS
 N  OBJ
 G  LOW
 G  DOWN
COLUMNS
    X0        OBJ       3              LOW       -2
    X0        DOWN      -4
    X1        OBJ       3              DOWN      1
    X2        OBJ       -2             LOW       -4
    X2        DOWN      1
RHS
    RHS1      LOW       -14            DOWN      -1e30
BOUNDS
 FR BND1      X1
 MI BND1      X2
 UP BND1      X2        3
ENDATA
