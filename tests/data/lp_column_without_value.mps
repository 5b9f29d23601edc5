NAME          COLNOVAL
ROWS
 N  OBJ
 G  LOW
COLUMNS
    X0        OBJ       1              LOW       1
    X1        OBJ       1              LOW       1
RHS
    RHS1      LOW       1
BOUNDS
 LO BND1      X1        1e30
ENDATA
