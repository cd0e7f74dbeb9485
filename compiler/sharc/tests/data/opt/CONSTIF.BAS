' Constant compares, constant arithmetic and write-only locals.
DIM A AS INTEGER
DIM B AS INTEGER
DIM T AS INTEGER
INIT:
  A = 5
  B = 10 * 4
EVENT:
  T = A
  IF (5 = 5) THEN
    PAR_1 = PAR_1 + 1
  ENDIF
  IF (5 = 6) THEN
    PAR_2 = PAR_2 + 1
  ELSE
    PAR_3 = 3
  ENDIF
  A = 2 + 3
  B = A * 2
  PAR_4 = B
FINISH:
  PAR_5 = A
