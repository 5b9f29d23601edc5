NAME BIGMPROBE
OBJSENSE
    MAX
ROWS
 N  OBJ
 L  R0
 L  R1
 L  R2
 G  R3
 G  R4
 G  R5
 L  R6
 G  R7
 L  R8
 G  R9
 E  R10
 L  R11
 G  R12
 L  R13
COLUMNS
    MARKER    'MARKER'  'INTORG'
    C0  R3  630738.01441800175
    C0  R4  -630738.01441800175
    C0  R5  630738.01441800175
    C0  R6  -630738.01441800175
    C0  R7  630738.01441800175
    C0  R8  -630738.01441800175
    C0  R9  630738.01441800175
    MARKER    'MARKER'  'INTEND'
    C1  OBJ  3
    C1  R0  1
    C1  R3  1
    C1  R6  1
    C1  R7  1
    C1  R8  -3
    C1  R9  -3
    C1  R10  2
    C1  R12  -3
    C1  R13  -3
    C2  R1  1
    C2  R12  -1
    C2  R13  -1
    C3  R2  1
    C3  R8  -2
    C3  R9  -2
    C3  R10  3
    C3  R11  2
    C4  OBJ  -4
    C4  R4  1
    C4  R5  -3
    C4  R6  2
    C4  R7  2
    C4  R10  2
    C4  R11  1
RHS
    RHS  R0  9
    RHS  R1  6
    RHS  R2  10
    RHS  R3  1
    RHS  R4  -630734.01441800175
    RHS  R5  -13
    RHS  R6  9
    RHS  R7  9
    RHS  R8  -11
    RHS  R9  -11
    RHS  R10  22
    RHS  R11  14
    RHS  R12  -7
    RHS  R13  -2
BOUNDS
 UP BND  C0  1
 UP BND  C4  9
ENDATA
