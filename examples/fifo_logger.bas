****************************************
*	 Prozeßnummer = 3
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
' FIFO logger: samples converter block X channel 1 into the FIFO DATA_1,
' which the PC empties; DATA_2 keeps the last 100 samples of block Y scaled
' to volts for a display. PAR_6 counts the samples lost on a full FIFO,
' PAR_7 shows the free room; HIST counts the samples per eighth of the range.
DIM DATA_1[1000] AS INTEGER AS FIFO
DIM DATA_2[100] AS FLOAT
DIM N AS INTEGER
DIM ADR AS INTEGER
DIM V AS INTEGER
DIM HIST[8] AS INTEGER
SUB COUNTIN(H[], BIN)
  H[BIN] = H[BIN] + 1
ENDSUB
INIT:
  FIFO_CLEAR 1
  N = 1
  ADR = GLOBAL_ADR_POINTER(DATA_2)
  SET_MUXX 1
  SET_MUXY 1
EVENT:
  START_CONVX 1
  START_CONVY 1
  WAIT_EOCX 1
  WAIT_EOCY 1
  V = READADCX(1)
  IF (FIFO_EMPTY(1) > 0) THEN
    DATA_1 = V
  ELSE
    INC PAR_6
  ENDIF
  DATA_2[N] = READADCY(1) * 0.0025
  N = N + 1
  IF (N > 100) THEN
    N = 1
  ENDIF
  PAR_7 = FIFO_EMPTY(1)
  PAR_8 = FIFO_FULL(1)
  PAR_9 = PEEK(ADR) + PEEKFAST(ADR)
  PAR_10 = PEEK_OFFSET_INT(ADR, 2)
  FPAR_10 = PEEK_OFFSET_FLOAT(ADR, 3)
  POKE ADR, V
  POKE_OFFSET_INT ADR, 4, V
  POKE_OFFSET_FLOAT ADR, 5, 1.5
  DEC PAR_11
  COUNTIN HIST, SHIFT_RIGHT(V, 9) + 1
  PAR_12 = READADC12(1)
FINISH:
  FIFO_CLEAR 1
