****************************************
*	 Prozeﬂnummer = 13
*	 Delay = 1000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorit‰t = 0
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 1
*	 SAVECOMPIL = 0
****************************************
' Stand-in for the Mibo communication process the Boot command loads as
' process 13: the simulated device serves the command channel itself.
INIT:
  PAR_1 = 0

EVENT:
  PAR_1 = PAR_1 + 1

FINISH:
