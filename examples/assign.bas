' Byte and word variables set on a 16F877A: the smallest program that runs today.
DEVICE 16F877A
DIM LEVEL AS BYTE
DIM TOTAL AS WORD

LEVEL = 10
TOTAL = LEVEL + 1000
