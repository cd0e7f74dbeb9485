****************************************
*	 Prozeßnummer = 4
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
' Timing and trace: measures its own event time with the timer, writes a
' sine/cosine test signal to the DACs of blocks X and Y, counts pulses on
' the counter modules, and pauses the trace while PAR_20 is 1. Starts
' process 2 on PAR_21 = 1 and stops it on PAR_21 = 2.
DIM T0 AS INTEGER
DIM T1 AS INTEGER
DIM I AS INTEGER
DIM K AS INTEGER
DIM C AS INTEGER
DIM PHASE AS FLOAT
DIM S AS FLOAT
DIM W AS FLOAT
DIM TXT[10] AS STRING
SUB ACCUM(BYREF T, V)
  T = T + V
ENDSUB
LOWINIT:
  GLOBALDELAY = 1000
INIT:
  SYSTEMTYP TARVOSOREL
  TXT = "TARVO"
  C = ASC(TXT)
  PHASE = 0.0
  CO4_CLEAR
  CO4_START
  VR6_SETMODE 1
  VR6_CLEAR 1
  VR6_START 1
EVENT:
  T0 = READ_TIMER()
  PHASE = PHASE + 0.01
  IF (PHASE > 6.2831853) THEN
    PHASE = 0.0
  ENDIF
  S = SIN(PHASE) + COS(PHASE) * 0.5 + TAN(PHASE * 0.1)
  W = EXP(-PHASE) + LOG(PHASE + 1.0) + LN(PHASE + 1.0) + SQRT(PHASE)
  W = W + ARCSIN(0.5) + ARCCOS(0.5) + ARCTAN(PHASE)
  FPAR_30 = ABS(W) + ABSF(S)
  PAR_30 = ABSI(PAR_31)
  K = S * 2000.0 + 32768.0
  DACX 1, K
  DACY 1, K
  PAR_32 = DAC(2, K) + DACX(2, K) + DACY(2, K)
  PAR_33 = CAST_FLOATTOLONG(S)
  FPAR_33 = CAST_LONGTOFLOAT(PAR_33)
  PAR_34 = CO4_READ(1)
  PAR_35 = VR6_READ(1) + VR6_READLATCH(1)
  VR6_LATCH 1
  BEGIN_CRITICAL_SECTION
  PAR_36 = PAR_36 + 1
  END_CRITICAL_SECTION
  BEGIN_CRITICAL_SECTION_LOW
  PAR_37 = PAR_37 + 1
  END_CRITICAL_SECTION_LOW
  IF (PAR_20 = 1) THEN
    TRACE_MODE_PAUSE
  ELSE
    TRACE_MODE_RESUME
  ENDIF
  I = 0
  DO
    I = I + 1
  UNTIL (I >= 4)
  FOR I = 1 TO 8 STEP 2
    ACCUM PAR_38, I
  NEXT I
  MAP_REGISTER K, R4
  K = K + 1
  FREE_REGISTER R4
  MARKREGISTER R5
  SLEEP 10
  NOPS 8
  NOP
  T1 = READTIMER()
  PAR_39 = T1 - T0
#IF PROZESSOR = T9 THEN
  PAR_40 = NWTIME()
#ENDIF
  IF (PAR_21 = 1) THEN
    START_PROCESS 2
  ENDIF
  IF (PAR_21 = 2) THEN
    STOP_PROCESS 2
  ENDIF
  ACTIVATE_PC
  RESET_EVENT
  IF (PAR_22 = 1) THEN
    END
  ENDIF
FINISH:
  CO4_STOP
  VR6_STOP 1
  IF (PAR_22 = 1) THEN
    EXIT
  ENDIF
