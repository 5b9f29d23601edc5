NAME          DUALTOLC
ROWS
 N  OBJ
 L  CAP
COLUMNS
    FREE0     OBJ       -3e-7
    BIG       OBJ       -6e7
    BIG       CAP       20
    X2        OBJ       -3e-4
    X2        CAP       0.025
RHS
    RHS       CAP       4
BOUNDS
 UP BND       FREE0     10
 FR BND       BIG
ENDATA
