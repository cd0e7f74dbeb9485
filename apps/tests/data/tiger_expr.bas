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
' TigerSHARC expressions and assignments: scalars of every type and memory
' class, local arrays, the parameter arrays, divisions and powers.
DIM I AS INTEGER
DIM L AS LONG AT EM_LOCAL
DIM F AS FLOAT AT DM_LOCAL
DIM G AS FLOAT AT PM_LOCAL
DIM H AS INT64
DIM E AS FLOAT AT DRAM_EXTERN
DIM K AS LONG AT DRAM_EXTERN
DIM A[10] AS LONG
DIM B[10] AS FLOAT AT EM_LOCAL
DIM C[4] AS INT64
INIT:
  I = 1
  L = 2
  F = 1.5
  G = 0.25
  H = I
  E = F
  K = 7
  GLOBALDELAY = 2000
EVENT:
  I = I + L * 3 - (K - 1)
  L = -L
  L = L / 7
  L = I / 3
  L = I / -10
  L = I / 70000
  L = I / K
  F = F / G
  F = G * 2.5 + F
  F = -(F - G) * (G + 1) / 4
  H = I
  H = H + 1
  I = F
  I = L & 255 | 16 % 3
  L = L ^ 2
  L = I ^ K
  F = F ^ G
  E = E + 1
  K = K * 2 - I
  A[1] = I
  A[I] = L + 1
  A[I + 1] = A[I] * 2
  B[3] = F
  B[I] = G
  C[2] = H
  PAR[5] = I
  FPAR[3] = F
  PAR[I] = L
  FPAR[I] = G
  PAR_1 = A[1]
  FPAR_2 = F / 3
  PAR_3 = PAR_1 + PAR_2 * PAR_4
FINISH:
  PAR_2 = I
  PROZESS2_DELAY = 5
