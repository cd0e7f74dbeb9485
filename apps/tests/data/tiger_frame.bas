****************************************
*	 Prozeﬂnummer = 3
*	 Delay = 3000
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
' TigerSHARC frame: process 3, high priority, timer event.
DIM COUNT, BUF[10] AS LONG
DIM GAIN AS FLOAT AT DM_LOCAL
DIM X[100] AS LONG LOCATE 256
GLOBAL DATA[3][100] AS FLOAT AS FIFO
GLOBAL DATA[4][10][20] AS INTEGER AT EM_LOCAL
LOWINIT: AT EM_LOCAL
ASM{
  R0 = 1;;
}END_ASM
INIT: AT DM_LOCAL
ASM{
  XR1 = 2;;
}END_ASM
EVENT: AT PM_LOCAL
ASM{
  XR2 = XR1 + XR0;;
}END_ASM
FINISH: AT DRAM_EXTERN
ASM{
  XR3 = 0;;
}END_ASM
