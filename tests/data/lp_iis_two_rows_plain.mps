NAME          PLAININF
ROWS
 N  OBJ
 G  LOW
 L  UP
COLUMNS
    X0        OBJ       1              LOW       1
    X0        UP        1
    X1        OBJ       1              LOW       1
    X1        UP        1
RHS
    RHS1      LOW       5              UP        2
ENDATA
