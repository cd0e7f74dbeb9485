****************************************
*	 Prozeßnummer = 1
*	 Delay = 1000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorität = 0
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 1
*	 SAVECOMPIL = 0
****************************************
' PID loop: holds the plant's output, read on converter channel 1, at the
' setpoint PAR_1 (digits) through DAC channel 1. FPAR_1 to FPAR_3 are the
' gains KP, KI and KD; the process reports the error in FPAR_4 and the DAC
' value in PAR_4. The integral stops growing at the DAC's range (anti-windup).
DIM Y AS INTEGER
DIM OUTV AS INTEGER
DIM E AS FLOAT
DIM EOLD AS FLOAT
DIM ISUM AS FLOAT
DIM U AS FLOAT
DIM LIMIT AS FLOAT
INIT:
  FPAR_1 = 0.8
  FPAR_2 = 0.05
  FPAR_3 = 0.2
  PRECALC
  LIMIT = 4095.0 / 2.0
  ISUM = 0.0
  EOLD = 0.0
  SET_MUX 1
EVENT:
  START_CONV 1
  WAIT_EOC 1
  Y = READADC(1)
  E = PAR_1 - Y
  ISUM = ISUM + FPAR_2 * E
  IF (ABSF(ISUM) > LIMIT) THEN
    ISUM = ISUM - FPAR_2 * E
  ENDIF
  U = FPAR_1 * E + ISUM + FPAR_3 * (E - EOLD)
  EOLD = E
  OUTV = U + 2048.0
  IF (OUTV > 4095) THEN
    OUTV = 4095
  ENDIF
  IF (OUTV < 0) THEN
    OUTV = 0
  ENDIF
  DAC 1, OUTV
  FPAR_4 = E
  PAR_4 = OUTV
FINISH:
  DAC 1, 2048
