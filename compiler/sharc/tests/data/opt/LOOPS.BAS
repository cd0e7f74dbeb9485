' Loops, branches and repeated constants in EVENT.
DIM I AS INTEGER
DIM S AS INTEGER
INIT:
  S = 0
EVENT:
  S = 0
  FOR I = 1 TO 10
    S = S + 10
  NEXT I
  IF (S > 50) THEN
    PAR_1 = 10
  ENDIF
  PAR_2 = 10
  PAR_3 = 10
  PAR_4 = 10
  PAR_5 = 10
  PAR_6 = 10
  PAR_7 = 10
  PAR_8 = S
FINISH:
