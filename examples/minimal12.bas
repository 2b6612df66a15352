' The smallest program for a 12-bit device.
DEVICE 12F509
DIM X AS BYTE
X = 5
END
