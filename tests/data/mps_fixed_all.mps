* Every section of the fixed form: OBJSENSE, ranges on every row type,
* every bound type, integer and SOS markers.
NAME          ALLFIX
OBJSENSE
    MAX
ROWS
 N  COST
 L  LIM1
 G  LIM2
 E  EQ1
 E  EQ2
 L  LIM3
 E  EQ3
 N  FREE1
COLUMNS
    X1        COST                 1   LIM1                 1
    X1        LIM2                 2   FREE1                5
    MARKER    'MARKER'                 'INTORG'
    X2        COST                 2   EQ1                  1
    X3        COST                -1   EQ2              1.5D1
    MARKER    'MARKER'                 'INTEND'
 S1 SOS       'MARKER'                 'SOSORG'
    X4        LIM3                 1
    X5        EQ3                  1   LIM1                 3
 S1 SOS       'MARKER'                 'SOSEND'
    X6        COST                .5   LIM2                 1
    X6        LIM2                 7
    X7        EQ3                  7
    X8        EQ3                  8
    X9        EQ3                  9
    X10       EQ3                 10
    X11       EQ3                 11
    X12       EQ3                 12
    X13       EQ3                 13
    X14       EQ3                 14
    X15       EQ3                 15
    X16       EQ3                 16
    X17       EQ3                 17
RHS
    RHS       COST                10   LIM1                 8
    RHS       LIM2                 1   EQ1                  3
    RHS       EQ2                  4   LIM3                 2
    RHS       EQ3                  1
    OTHER     EQ3                 99
RANGES
    RNG       LIM1                 4   LIM2                -3
    RNG       EQ1                  2   EQ2                 -2
    RNG       LIM3                 0   EQ3                  0
BOUNDS
 UP BND       X7                   4
 LO BND       X8                  -2
 FX BND       X9                 3.5
 FR BND       X10
 MI BND       X11
 UP BND       X12                  6
 PL BND       X12
 BV BND       X13
 LI BND       X14                2.5
 UI BND       X15                2.5
 SC BND       X16                  5
 LO BND       X16                  2
 UP BND       X17                 -4
 UP BND       NEWCOL               7
 UP BND       X2                1e29
 UP OTHERBND  X7                 100
ENDATA
