****************************************
*	 Prozeﬂnummer = 2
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
' Moving average for the TigerSHARC: FPAR_1 is averaged over the last PAR_1
' samples (1 to 16). PAR_3 chooses what FPAR_2 shows: 0 the mean, 1 its
' magnitude, 2 the RMS of the window, any other value 0. PAR_4 counts the
' means above FPAR_3, PAR_5 counts down for the others; every mean goes into
' the FIFO DATA_1 while it has room. Each event also reads a block of eight
' words from the fast bus into INBLK, keeps it in the history HIST and writes
' the mean and FPAR_2 back to the bus.
DIM DATA_1[1000] AS FLOAT AS FIFO
DIM BUF[16] AS FLOAT
DIM I AS INTEGER
DIM N AS INTEGER
DIM POS AS INTEGER
DIM SUM AS FLOAT
DIM SQ AS FLOAT
DIM MEAN AS FLOAT
DIM INBLK[8] AS FLOAT
DIM HIST[8] AS FLOAT
DIM RESULT[2] AS FLOAT
INIT:
  FIFO_CLEAR 1
  POS = 1
  FOR I = 1 TO 16
    BUF[I] = 0.0
  NEXT I
EVENT:
  READ_FAST_BUS(INBLK[1], 8)
  MEMCPY(INBLK[1], HIST[1], 8)
  N = PAR_1
  IF (N < 1) THEN
    N = 1
  ENDIF
  IF (N > 16) THEN
    N = 16
  ENDIF
  BEGIN_CRITICAL_SECTION
  BUF[POS] = FPAR_1
  END_CRITICAL_SECTION
  INC POS
  IF (POS > N) THEN
    POS = 1
  ENDIF
  SUM = 0.0
  SQ = 0.0
  I = 1
  DO
    SUM = SUM + BUF[I]
    SQ = SQ + BUF[I] * BUF[I]
    INC I
  UNTIL (I > N)
  MEAN = SUM / N
  IF (MEAN > FPAR_3) THEN
    INC PAR_4
  ELSE
    DEC PAR_5
  ENDIF
  SELECTCASE PAR_3
  CASE 0
    FPAR_2 = MEAN
  CASE 1
    FPAR_2 = ABS(MEAN)
  CASE 2
    FPAR_2 = SQRT(SQ / N)
  CASEELSE
    FPAR_2 = 0.0
  ENDSELECT
  IF (FIFO_EMPTY(1) > 0) THEN
    DATA_1 = MEAN
  ENDIF
  RESULT[1] = MEAN
  RESULT[2] = FPAR_2
  WRITE_FAST_BUS(RESULT[1], 2)
FINISH:
  FIFO_CLEAR 1
