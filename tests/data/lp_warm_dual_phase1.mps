NAME          WARMDUAL
ROWS
 N       OBJ
 N  r0
 L  r1
 N  r10
 L  r11
 L  r12
COLUMNS
    c2       OBJ  -4
    c2  r1  6
    c3       OBJ  -4
    c3  r1  5.1195000000000006E-13
    c4       OBJ  -4
    c4  r0  10
    c5       OBJ  3
    c5  r1  -10
    c5  r11  -2
    c6       OBJ  1
    c7       OBJ  -3
    c7  r0  -1
    c7  r1  -187430000000
    c7  r10  -8
    c7  r11  3
    c8       OBJ  1
    c8  r0  10
    c8  r1  0
    c9       OBJ  3
RHS
    RHS1      OBJ  -1
    RHS1      r0  7
    RHS1      r1  6
    RHS1      r10  2
    RHS1      r11  1
    RHS1      r12  1
BOUNDS
 UP BND1      c2  5
 LO BND1      c3  -3
 UP BND1      c3  1
 LO BND1      c4  -1
 UP BND1      c4  2
 LO BND1      c5  -2
 LO BND1      c6  -1
 UP BND1      c7  8
 UP BND1      c8  9
 LO BND1      c9  -2
 UP BND1      c9  5
ENDATA
