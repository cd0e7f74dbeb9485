****************************************
*	 Prozeßnummer = 3
*	 Delay = 2000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorität = 1	Level 2
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 2
*	 SAVECOMPIL = 0
****************************************
' Counts its events; Größe in PAR_2
INIT:
  PAR_1 = 0
EVENT:
  PAR_1 = PAR_1 + 1
  BAD statement here
FINISH:
	#INCLUDE "part.inc"
