****************************************
*	 Prozeﬂnummer = 1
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
' A TigerSHARC library: MEAN of an array, FILTER scaling by it.
LIB_FUNCTION MEAN(BYREF A[] AS FLOAT, BYVAL N AS LONG) AS FLOAT
  MEAN = N
LIB_ENDFUNCTION

LIB_SUB FILTER(BYREF X AS FLOAT, BYVAL K AS FLOAT)
  DIM T[4] AS FLOAT
  X = K * MEAN(T, 2)
LIB_ENDSUB
