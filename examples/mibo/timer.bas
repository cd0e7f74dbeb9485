****************************************
*	 Prozeßnummer = 1 Mibo
*	 Delay = 1000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorität = 0
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 0
*	 SAVECOMPIL = 0
****************************************
DIM COUNT AS LONG
GLOBAL DATA_3[100] AS LONG
' Counts timer events; DATA_3 keeps the history, PAR_1 the count at the end.
SUB BUMP(N)
  COUNT = COUNT + N
ENDSUB

INIT:
  COUNT = 0

EVENT:
  BUMP 1
  IF (COUNT > 100) THEN COUNT = 0
  BUMP 2
  ASM{
    LDC 5
    STREG ALTWAIT_TIMER_DELAY
  }END_ASM

FINISH:
  PAR_1 = COUNT
