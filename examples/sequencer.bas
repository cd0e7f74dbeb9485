****************************************
*	 Prozeßnummer = 2
*	 Delay = 1000
*	 Eventsource = 0
*	 Number of Loops = 0
*	 Priorität = 0
*	 Version = 1
*	 FastStop = 0
*	 OrvelVersion = 4000001
*	 ATSRAM = 0
*	 OPT_LEVEL = 1
*	 SAVECOMPIL = 0
****************************************
' Digital I/O sequencer of a filling station. Inputs: bit 0 starts a cycle,
' bit 1 reports the tank full, bit 2 is the emergency stop. Outputs: bit 0
' pump, bit 1 inlet valve, bit 2 mixer, bit 3 alarm lamp. The step number is
' shown as one lit lamp on the X block; the Y block mirrors the alarm.
' PAR_2 is the mixing time in events, PAR_3 reads back the outputs.
DIM STEPNO AS INTEGER
DIM TICKS AS INTEGER
DIM INPUTS AS INTEGER
DIM MASK AS INTEGER
INIT:
  CONF_DIO 3
  STEPNO = 0
  TICKS = 0
  CLEAR_DIGOUT_WORD 0FH
  CLEAR_DIGOUT_WORDX 0FFH
  CLEAR_DIGOUT_WORDY 0FFH
EVENT:
  INPUTS = DIGIN_WORD()
  IF (DIGIN(2) = 1) THEN
    GOTO ESTOP
  ENDIF
  SELECTCASE STEPNO
  CASE 0
    CLEAR_DIGOUT 3
    CLEAR_DIGOUTY 0
    IF (DIGIN(0) = 1) THEN
      STEPNO = 1
    ENDIF
  CASE 1
    SET_DIGOUT 0
    SET_DIGOUT 1
    JUMP_IF_FALSE
    IF (DIGIN(1) = 1) THEN
      STEPNO = 2
    ENDIF
  CASE 2
    CLEAR_DIGOUT 0
    CLEAR_DIGOUT 1
    TICKS = 0
    STEPNO = 3
  CCASE 3
    SET_DIGOUT 2
    INC TICKS
    IF (TICKS >= PAR_2) THEN
      STEPNO = 4
    ENDIF
  CASE 4
    CLEAR_DIGOUT 2
    STEPNO = 0
  CASEELSE
    STEPNO = 0
  ENDSELECT
  MASK = SHIFT_LEFT(1, STEPNO)
  DIGOUT_WORDX MASK
  SET_DIGOUTX 7
  CLEAR_DIGOUTX 7
  PAR_3 = DIGOUT_WORD()
  PAR_5 = DIGOUT_WORDX() + DIGOUT_WORDY()
  PAR_6 = SHIFT_RIGHT(NOT(INPUTS), 4)
  PAR_7 = DIGIN2(0) + DIGINX(1) + DIGINY(2)
  PAR_8 = DIGIN_REGISTER() + DIGIN_REGISTERX() + DIGIN_REGISTERY()
  PAR_9 = DIGIN_WORDX() + DIGIN_WORDY()
  GOTO DONE
  LABEL ESTOP
  DIGOUT_WORD 0
  SET_DIGOUT 3
  SET_DIGOUTY 0
  DIGOUT_WORDY 1
  STEPNO = 0
  LABEL DONE
FINISH:
  CLEAR_DIGOUT_WORD 0FH
