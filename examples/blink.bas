****************************************
*	 Prozeﬂnummer = 1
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
' Sample process: counts its events in PAR_1 and keeps a scaled copy in FPAR_1.
INIT:
  PAR_1 = 0
  FPAR_1 = 0.0

EVENT:
  PAR_1 = PAR_1 + 1
  FPAR_1 = PAR_1 * 0.5

FINISH:
  PAR_2 = PAR_1
