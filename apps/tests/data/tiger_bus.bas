****************************************
*	 Prozeﬂnummer = 2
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
' Every bus and copy statement with constant, variable and expression counts.
DIM BUF[64] AS LONG
DIM HIST[64] AS LONG
DIM W[16] AS LONG
DIM FL[8] AS FLOAT
DIM N AS LONG
DIM M AS LONG
GLOBAL DATA[1][100] AS LONG
GLOBAL DATA[2][100] AS LONG
INIT:
  N = 8
  M = 4
EVENT:
  READ_FAST_BUS(DATA_1[1], 16)
  READ_FAST_BUS(DATA_1[3], 3)
  READ_FAST_BUS(BUF[2], N)
  READ_FAST_BUS(BUF[N], N + 4)
  READ_FAST_BUS(M, 1)
  MEMCPY(DATA_1[1], BUF[1], 16)
  MEMCPY(BUF[2], HIST[1], N)
  MEMCPY(BUF[N], HIST[N], N * 2)
  MEMCPY(BUF[1], FL[1], 1)
  READ_FAST_BUS_UNPACKED(BUF[1], 8)
  READ_FAST_BUS_UNPACKED(BUF[2], N)
  READ_FAST_BUS_UNPACKED1(BUF[1], 8)
  READ_FAST_BUS_UNPACKED2(BUF[1], HIST[1], N)
  READ_FAST_BUS_UNPACKED4(BUF[1], HIST[1], DATA_1[1], DATA_2[1], 16)
  READ_FAST_BUS_UNPACKED8(W[1], W[2], W[3], W[4], W[5], W[6], W[7], W[8], N * 4)
  WRITE_FAST_BUS(BUF[1], 4)
  WRITE_FAST_BUS(BUF[N], N, 32300004H)
  WRITE_FAST_BUS_PACKED(BUF[1], 4, 0, 32300000H)
  WRITE_FAST_BUS_PACKED(BUF[N], N, 1, 32300000H + M)
FINISH:
  PAR_2 = 1
