NAME          NEVEREQM
ROWS
 N  OBJ
 G  LOW
 E  NEVER
COLUMNS
    X0        OBJ       3              LOW       1
    X0        NEVER     2
    X1        OBJ       2              LOW       2
RHS
    RHS1      LOW       1              NEVER     -1e30
BOUNDS
 FR BND1      X0
 FR BND1      X1
ENDATA
