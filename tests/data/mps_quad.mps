* Quadratic terms in the free form: the objective (QUADOBJ, lower triangle), a row
* (QSECTION), a dropped free row, and a pair given in both orders.
NAME QUADS
ROWS
 N obj
 L c1
 N spare
 G c2
COLUMNS
 x obj 1 c1 1
 y obj 2 c1 1
 z c2 1
RHS
 rhs c1 4 c2 1
BOUNDS
 UP bnd x 10
QUADOBJ
 x x 2
 y x -1
 y y 4
QSECTION c2
 x z 3
 z x 5
 w w 1
QSECTION spare
 x y 9
ENDATA
