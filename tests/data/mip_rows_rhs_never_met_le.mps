NAME          MIPNEVER
ROWS
 N  OBJ
 G  LOW
 L  NEVER
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X0        OBJ       -1             LOW       1
    X0        NEVER     1
    MARKER                 'MARKER'                 'INTEND'
    X1        OBJ       -2             LOW       1
    X1        NEVER     -1
RHS
    RHS1      LOW       1              NEVER     -1e30
BOUNDS
 UP BND1      X0        10
 UP BND1      X1        10
ENDATA
