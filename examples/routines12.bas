' Run-time routines asked for by name, on a 12F509: the library file then holds
' the multiply, divide and shift routines even though no statement calls them yet.
DEVICE 12F509
#ENABLE MULTIPLY, DIVIDE, LEFTSHIFT
DIM A AS BYTE
A = 3
