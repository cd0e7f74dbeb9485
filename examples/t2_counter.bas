****************************************
*	 Prozeßnummer = 2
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
' Sample process for the T2, T4 and T8: counts the pulses of digital input 3
' in a LONG, keeps its square root in PAR_2, drives the CO4 and VR6 counter
' cards and the digital outputs, and exchanges the count over link 1.
DIM I, N, W, Y, PULSE AS INTEGER
DIM COUNT AS LONG
DIM BUF[4] AS INTEGER
DIM COPY[4] AS INTEGER
INIT:
  COUNT = 0
  CO4_CLEAR
  CO4_START
  VR6_CLEAR(1)
  VR6_SETMODE(3)
  VR6_START(1)
  RESET_EVENT
  RESET_LINK 1
  RESET_SYNC(SYNC1)
  PROCESS_2_INTERN
  START_PROCESS(3)
  REDIM(1, 10)
EVENT:
  PULSE = DIGIN(3)
  IF (PULSE > 0) THEN
    COUNT = COUNT + 1
    SET_DIGOUT 0
  ELSE
    CLEAR_DIGOUT 0
  ENDIF
  N = COUNT
  Y = SQRT(N)
  PAR_2 = Y
  FOR I = 1 TO 4
    BUF[I] = N + I
  NEXT I
  MOVE(BUF[1], COPY[1], 8)
  LINKOUT(1, COUNT, 4)
  LINKIN(1, W, 2)
  INC W
  DEC W
  SET_PRI_HIGH
  SET_DIGOUTX 2
  CLEAR_DIGOUTX 2
  SET_DIGOUTY 15
  CLEAR_DIGOUTY 15
  SET_PRI_LOW
  SET_DIGOUT_REGISTER(W)
  SET_DIGOUT_WORD(W)
  DIGOUT_WORD(W)
  CLEAR_DIGOUT_REGISTER(1)
  CLEAR_DIGOUT_WORD(2)
  SET_DIGOUT_REGISTERX(W)
  SET_DIGOUT_WORDX(W)
  DIGOUT_WORDX(W)
  CLEAR_DIGOUT_REGISTERX(1)
  CLEAR_DIGOUT_WORDX(2)
  SET_DIGOUT_REGISTERY(W)
  SET_DIGOUT_WORDY(W)
  DIGOUT_WORDY(W)
  CLEAR_DIGOUT_REGISTERY(1)
  CLEAR_DIGOUT_WORDY(2)
  POKE 7F80H, W
  VR6_LATCH(1)
  DO
    W = W - 1
  UNTIL (W < 1)
  IF (PAR_3 = 1) THEN
    GOTO SKIP
  ENDIF
  SCSI_WRITE(COPY[1], 8)
  SCSI_READ(BUF[1], 8)
  LABEL SKIP
  WAIT 20
  IF (PAR_4 > 0) THEN
    END
  ENDIF
FINISH:
  VR6_STOP(1)
  CO4_STOP
  STOP_PROCESS(3)
