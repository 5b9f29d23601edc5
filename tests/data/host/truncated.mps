* A small production plan: chairs and tables share labour and machine hours, at
* least half a table is made, and at most three chairs can be sold.
* Optimum: 3 chairs, 1 table, profit 11.
NAME          SAMPLE
OBJSENSE
    MAX
ROWS
 N  PROFIT
 L  LABOUR
 L  MACHINE
 G  DEMAND
COLUMNS
    CHAIRS    PROFIT               3   LABOUR               1
    CHAIRS    MACHINE              1
    TABLES    MACHINE              3   DEM