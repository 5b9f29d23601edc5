NAME order
ROWS
 N obj
 L r
 N spare
COLUMNS
 x obj 1 r 1
 y r 2
RHS
 rhs r 3
RANGES
 rng r 2
QUADS
 x x 1
QSECTION r
 x y 2
QSECTION spare
 y y 9
RHS
 rhs r 4
BOUNDS
 UP bnd x 4
ENDATA
