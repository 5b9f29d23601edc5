NAME          GROWSBS
ROWS
 N  OBJ
 G  R0
 G  R1
 G  R2
COLUMNS
    X0        OBJ       1              R0        1
    X0        R1        3              R2        1
    X1        OBJ       1              R0        2
    X1        R1        1              R2        1
RHS
    RHS       R0        2              R1        3
    RHS       R2        0.5
ENDATA
