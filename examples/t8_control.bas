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
' Sample process for the T8 and T5: a PI controller holds the converter input
' of block 1 at FPAR_1 volts through DAC channel 1, logs every raw sample into
' the FIFO DATA_1 and sends the controller output as a double over link 0.
DIM I, RAW, K AS INTEGER
DIM HIST[8] AS INTEGER
DIM SETPOINT, KP, KI, E, INTEG, OUTV AS FLOAT
GLOBAL DATA_1[500] AS INTEGER AS FIFO
GLOBAL DATA_2[100] AS FLOAT
INIT:
  FIFO_CLEAR 1
  MAP_REGISTER(1)
  SET_MUX 1
  SET_MUXX 2
  SET_MUXY 3
  KP = 0.5
  KI = 0.125
  INTEG = 0.0
  K = 1
  ACTIVATE_PC
EVENT:
  SETPOINT = FPAR_1
  START_CONV 1
  WAIT_EOC 1
  RAW = ADC(1)
  OPT_CALC_ON
  E = SETPOINT - RAW * 0.0025
  INTEG = INTEG + E * KI
  OUTV = KP * E + INTEG
  OPT_CALC_OFF
  IF ((OUTV > 10.0) OR (OUTV < -10.0)) THEN
    INTEG = 0.0
    PAR_1 = PAR_1 + 1
  ELSE
    DAC(1, OUTV * 204.7 + 2048)
  ENDIF
  DATA_1 = RAW
  DATA_2[K] = OUTV
  K = K + 1
  IF (K > 100) THEN
    K = 1
  ENDIF
  START_CONVX 2
  WAIT_EOCX 2
  DACX(2, ADCX(2))
  START_CONVY 3
  WAIT_EOCY 3
  DACY 3, ADCY(3) / 2
  FOR I = 1 TO 8
    IF (SHIFT_RIGHT(RAW, 9) = I - 1) THEN
      HIST[I] = HIST[I] + 1
    ENDIF
  NEXT I
#IF PROZESSOR = T8 THEN
  LINKOUTDBL(0, OUTV)
#ENDIF
  SAVE_WAIT(10)
  NOP
FINISH:
  FREE_REGISTER(1)
  DAC(1, 2048)
  FPAR_2 = INTEG
