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
' Blinks output port 100 of the co-processor: on, a pause, off, once per
' timer event; off again when the process stops.
INIT:
  OUT 100, 0

EVENT:
  OUT 100, 1
  SLEEP 500
  OUT 100, 0

FINISH:
  OUT 100, 0
