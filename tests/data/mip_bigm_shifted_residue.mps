NAME          SHIFTRES
ROWS
 N  OBJ
 L  R6
 L  R7
 L  R8
 E  R9
 E  R10
COLUMNS
    MARKER    'MARKER'  'INTORG'
    C0  OBJ  2
    C0  R7  -1000000
    C0  R8  -1000000
    C1  OBJ  4
    C1  R6  -1000000
    C2  OBJ  4
    C2  R9  1
    C2  R10  -3
    MARKER    'MARKER'  'INTEND'
    C3  OBJ  1
    C3  R6  -3
    C3  R8  3
    C3  R9  1
    C4  OBJ  -4
    C4  R7  1
    C4  R9  -3
    C4  R10  2
    C5  R10  -2
    C6  OBJ  -3
    C6  R8  -2
RHS
    RHS  R6  -12
    RHS  R7  1
    RHS  R8  12
    RHS  R9  6
    RHS  R10  -3
BOUNDS
 UP BND  C0  1
 UP BND  C1  1
 LO BND  C2  -1
 UP BND  C2  1
 FR BND  C4
 FX BND  C5  2
 FX BND  C6  1
ENDATA
