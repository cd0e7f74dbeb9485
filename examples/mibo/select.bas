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
DIM X AS LONG
' Steps through six states, one per timer event: PAR_1 shows the output of
' the state, PAR_2 the last of states 2 to 4, and state 5 starts again at 0.

INIT:
  X = 0

EVENT:
  SELECTCASE X
  CASE 0
    PAR_1 = 10
  CASE 1
    PAR_1 = 20
  CASE 2, 3
    PAR_1 = 30
  CCASE 4
    PAR_2 = X
  CASE 5
    PAR_1 = 60
    X = -1
  ENDSELECT
  X = X + 1

FINISH:
  PAR_1 = 0
