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
' A Mibo library: SCALE of a value, ACCUMULATE into a variable.
LIB_FUNCTION SCALE(BYVAL A AS LONG, BYVAL K AS LONG) AS LONG
  DIM T AS LONG
  T = A * K
  SCALE = T + 1
LIB_ENDFUNCTION

LIB_SUB ACCUMULATE(BYREF TOTAL AS LONG, BYVAL N AS LONG)
  TOTAL = TOTAL + N
LIB_ENDSUB
