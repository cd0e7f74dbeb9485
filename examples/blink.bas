' Sample process: counts its events in PAR_1 and keeps a scaled copy in FPAR_1.
INIT:
  PAR_1 = 0
  FPAR_1 = 0.0

EVENT:
  PAR_1 = PAR_1 + 1
  FPAR_1 = PAR_1 * 0.5

FINISH:
  PAR_2 = PAR_1
