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
*	 OPT_LEVEL = 0
*	 SAVECOMPIL = 0
****************************************
' Module scan of a modular system: the slots' address, class and type
' land in DATA_2, DATA_3 and DATA_4; PAR_1 = 2 tells the PC it is done.
DIM DATA_1[3] AS INTEGER
DIM DATA_2[16] AS INTEGER
DIM DATA_3[16] AS INTEGER
DIM DATA_4[16] AS INTEGER
DIM DATA_5[5] AS INTEGER
INIT:
  PAR_1 = 0
EVENT:
  PAR_1 = 2
