NAME          RAYCHKINF
ROWS
 N  OBJ
 L  FAR
COLUMNS
    X0        OBJ       1500
    X0        FAR       -4500
    X1        OBJ       -3500
    X1        FAR       65000
RHS
    RHS       FAR       1e30
BOUNDS
 UP BND       X0        2e24
ENDATA
