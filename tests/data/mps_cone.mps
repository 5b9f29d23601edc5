* Cones in the free form: a quadratic cone and a rotated one, with a member that
* only the cone section names.
NAME CONES
ROWS
 N obj
 E r1
COLUMNS
 t obj 1
 x1 r1 1
 x2 r1 1
 u obj 1
 v r1 1
RHS
 rhs r1 1
BOUNDS
 FR bnd x1
 FR bnd x2
CSECTION k1 0 QUAD
 t
 x1
 x2
CSECTION k2 0.0 RQUAD
 u
 v
 w
ENDATA
