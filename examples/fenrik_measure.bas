****************************************
*	 Prozeßnummer = 9
*	 Delay = 4000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorität = 0
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 0
*	 SAVECOMPIL = 0
****************************************
' Sample measurement process of the data logger. Each event writes one scan
' of four words into the ring DATA_180: a scan counter, converter block X
' channel 1, a ramp and two packed 16-bit halves. DATA_181 tells the PC
' where it stands: 1 next ring index, 2 completed laps, 3 ring words,
' 4 words per scan, 5 checked mode (bit 0). With the start/stop handshake
' it waits for PAR_1 = 1; PAR_1 = -1 asks the PC to stop.
DIM DATA_180[40000] AS INTEGER
DIM DATA_181[100] AS INTEGER
DIM IDX AS INTEGER
DIM SCAN AS INTEGER
INIT:
  IDX = 1
  SCAN = 0
  DATA_181[1] = 1
  DATA_181[2] = 0
  DATA_181[3] = 40000
  DATA_181[4] = 4
  DATA_181[5] = 0
  SET_MUXX 1
EVENT:
  START_CONVX 1
  WAIT_EOCX 1
  DATA_180[IDX] = SCAN
  DATA_180[IDX + 1] = READADCX(1)
  DATA_180[IDX + 2] = SCAN - (SCAN / 1000) * 1000
  DATA_180[IDX + 3] = SCAN * 65536 + SCAN * 3
  SCAN = SCAN + 1
  IDX = IDX + 4
  IF (IDX > 40000) THEN
    IDX = 1
    DATA_181[2] = DATA_181[2] + 1
  ENDIF
  DATA_181[1] = IDX
