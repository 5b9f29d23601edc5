NAME          MIPCOLINF
ROWS
 N  OBJ
 G  LOW
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X0        OBJ       1              LOW       1
    MARKER                 'MARKER'                 'INTEND'
    X1        OBJ       1              LOW       1
RHS
    RHS1      LOW       1
BOUNDS
 UP BND1      X0        10
 LO BND1      X1        1e30
ENDATA
