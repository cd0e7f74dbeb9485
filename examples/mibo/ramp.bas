****************************************
*	 Prozeﬂnummer = 1 Mibo
*	 Delay = 1000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorit‰t = 0
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 0
*	 SAVECOMPIL = 0
****************************************
DIM LEVEL AS LONG
DIM EVENTS AS LONG
DIM I AS LONG
' Drives output port 100 through a ramp at every timer event: up in steps
' of 10 while PAR_1 is 0, down again otherwise; EVENTS counts the events
' and PAR_2 holds the count at the end.
INIT:
  LEVEL = 5
  EVENTS = 0

EVENT:
  INC EVENTS
  IF (PAR_1 = 0) THEN
    FOR I = 0 TO 90 STEP 10
      OUT 100, LEVEL + I
    NEXT
  ELSE
    FOR I = 90 TO 0 STEP -10
      OUT 100, LEVEL + I
    NEXT
  ENDIF
  DO
    DEC LEVEL
  UNTIL (LEVEL < 1)

FINISH:
  OUT 100, 0
  PAR_2 = EVENTS
