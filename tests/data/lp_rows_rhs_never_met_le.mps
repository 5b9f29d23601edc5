NAME          NEVERLE
ROWS
 N  OBJ
 G  LOW
 L  NEVER
COLUMNS
    X0        OBJ       -1             LOW       1
    X0        NEVER     1
    X1        OBJ       -2             LOW       1
    X1        NEVER     -1
RHS
    RHS1      LOW       1              NEVER     -1e30
ENDATA
