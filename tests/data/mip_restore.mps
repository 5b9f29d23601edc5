NAME          MIPRESTORE
ROWS
 N  COST
 L  CAP1
 L  CAP2
 G  LOW
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         COST           -5.0   CAP1            6.0
    X         LOW             1.0   CAP2            1.0
    MARKER                 'MARKER'                 'INTEND'
    Z         CAP2            0.0   COST            0.0
    Z         LOW             1.0
    MARKER                 'MARKER'                 'INTORG'
    Y         CAP2            2.0   CAP1            4.0
    Y         COST           -4.0
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       CAP1           24.0   CAP2            6.0
    RHS       LOW            -1.0
BOUNDS
 UP BND       X               4.5
 UP BND       Y               3.7
 UP BND       Z               2.0
ENDATA
