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
'ORVEL-SYSTEM-FILE
' The system library of DOUBLE precision: IEEE binary64 (round to nearest even)
' in integer arithmetic. A DOUBLE is two DM words, word 0 the high half.

LIB_SUB FLOAT_TO_DOUBLE(BYVAL F AS FLOAT, BYREF D AS DOUBLE)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R12)
  ASM{
    R12 = 080000000;
    R6 = R14 AND R12;
    R4 = LSHIFT R14 BY -017;
    R12 = 0FF;
    R4 = R4 AND R12;
    R12 = 07FFFFF;
    R5 = R14 AND R12;
    R12 = 0FF;
    COMP( R4 , R12 );
    IF EQ JUMP (PC , MAF2DSP2 );
    R4 = PASS R4;
    IF NE JUMP (PC , MAF2DN5 );
    R5 = PASS R5;
    IF EQ JUMP (PC , MAF2DZ3 );
    R7 = LEFTZ R5;
    R12 = 08;
    R7 = R7 - R12;
    R5 = LSHIFT R5 BY R7;
    R12 = 07FFFFF;
    R5 = R5 AND R12;
    R4 = 01;
    R4 = R4 - R7;
    MAF2DN5:;
    R12 = 0380;
    R4 = R4 + R12;
    R8 = LSHIFT R4 BY 014;
    R8 = R8 OR R6;
    R8 = R8 OR LSHIFT R5 BY -03;
    R9 = LSHIFT R5 BY 01D;
    JUMP (PC , MAF2DEND1 );
    MAF2DSP2:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R8 = R8 OR LSHIFT R5 BY -03;
    R9 = LSHIFT R5 BY 01D;
    JUMP (PC , MAF2DEND1 );
    MAF2DZ3:;
    R8 = R6;
    R9 = 00;
    MAF2DEND1:;
    DM( 0 , I7 ) = R8;
    DM( 1 , I7 ) = R9;
  }END_ASM
LIB_ENDSUB

LIB_SUB DOUBLE_ADD(BYREF A AS DOUBLE, BYREF B AS DOUBLE, BYREF R AS DOUBLE)
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  MARKREGISTER(I5)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MAADDFIN8 );
    IF GT JUMP (PC , MAADDNAN2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MAADDNAN2 );
    JUMP (PC , MAADDAINF3 );
    MAADDFIN8:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAADDFIN9 );
    IF GT JUMP (PC , MAADDNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAADDNAN2 );
    JUMP (PC , MAADDRB7 );
    MAADDFIN9:;
    COMP( R4 , R5 );
    IF GT JUMP (PC , MAADDNS10 );
    IF LT JUMP (PC , MAADDSW11 );
    R12 = 080000000;
    R13 = R1 XOR R12;
    R7 = R3 XOR R12;
    COMP( R13 , R7 );
    IF GE JUMP (PC , MAADDNS10 );
    MAADDSW11:;
    R13 = R0;
    R0 = R2;
    R2 = R13;
    R13 = R1;
    R1 = R3;
    R3 = R13;
    R13 = R4;
    R4 = R5;
    R5 = R13;
    MAADDNS10:;
    R12 = 080000000;
    R6 = R0 AND R12;
    R7 = R0 XOR R2;
    R12 = 0FFFFF;
    R8 = R4 AND R12;
    R4 = LSHIFT R4 BY -014;
    R4 = PASS R4;
    IF EQ JUMP (PC , MAADDSUB12 );
    R12 = 0100000;
    R8 = R8 OR R12;
    JUMP (PC , MAADDEXT13 );
    MAADDSUB12:;
    R4 = 01;
    MAADDEXT13:;
    R9 = R1;
    R12 = 0FFFFF;
    R10 = R5 AND R12;
    R5 = LSHIFT R5 BY -014;
    R5 = PASS R5;
    IF EQ JUMP (PC , MAADDSUB14 );
    R12 = 0100000;
    R10 = R10 OR R12;
    JUMP (PC , MAADDEXT15 );
    MAADDSUB14:;
    R5 = 01;
    MAADDEXT15:;
    R11 = R3;
    R8 = LSHIFT R8 BY 03;
    R8 = R8 OR LSHIFT R9 BY -01D;
    R9 = LSHIFT R9 BY 03;
    R10 = LSHIFT R10 BY 03;
    R10 = R10 OR LSHIFT R11 BY -01D;
    R11 = LSHIFT R11 BY 03;
    R12 = R4 - R5;
    R13 = 03F;
    COMP( R12 , R13 );
    IF GT R12 = PASS R13;
    R13 = 00;
    R0 = 020;
    COMP( R12 , R0 );
    IF LT JUMP (PC , MAADDS116 );
    R13 = R11;
    R11 = R10;
    R10 = 00;
    R12 = R12 - R0;
    MAADDS116:;
    R0 = 01;
    R0 = LSHIFT R0 BY R12;
    R0 = R0 - 1;
    R0 = R11 AND R0;
    R13 = R13 OR R0;
    R1 = -R12;
    R11 = LSHIFT R11 BY R1;
    R0 = 020;
    R0 = R0 - R12;
    R11 = R11 OR LSHIFT R10 BY R0;
    R10 = LSHIFT R10 BY R1;
    R13 = PASS R13;
    IF EQ JUMP (PC , MAADDS217 );
    R0 = 01;
    R11 = R11 OR R0;
    MAADDS217:;
    R7 = PASS R7;
    IF LT JUMP (PC , MAADDSUBM18 );
    R9 = R9 + R11;
    R8 = R8 + R10 + CI;
    R0 = LSHIFT R8 BY -018;
    R0 = PASS R0;
    IF EQ JUMP (PC , MAADDND19 );
    R0 = 01;
    R0 = R9 AND R0;
    R9 = LSHIFT R9 BY -01;
    R9 = R9 OR LSHIFT R8 BY 01F;
    R9 = R9 OR R0;
    R8 = LSHIFT R8 BY -01;
    R4 = R4 + 1;
    JUMP (PC , MAADDND19 );
    MAADDSUBM18:;
    R9 = R9 - R11;
    R8 = R8 - R10 + CI - 1;
    R0 = R8 OR R9;
    IF EQ JUMP (PC , MAADDZERO20 );
    R0 = LEFTZ R8;
    R1 = 020;
    COMP( R0 , R1 );
    IF LT JUMP (PC , MAADDLZ21 );
    R1 = LEFTZ R9;
    R0 = R0 + R1;
    MAADDLZ21:;
    R1 = 08;
    R0 = R0 - R1;
    R1 = R4 - 1;
    COMP( R0 , R1 );
    IF GT R0 = PASS R1;
    R4 = R4 - R0;
    R1 = 020;
    COMP( R0 , R1 );
    IF LT JUMP (PC , MAADDSL22 );
    R8 = R9;
    R9 = 00;
    R0 = R0 - R1;
    MAADDSL22:;
    R8 = LSHIFT R8 BY R0;
    R1 = 020;
    R1 = R0 - R1;
    R8 = R8 OR LSHIFT R9 BY R1;
    R9 = LSHIFT R9 BY R0;
    MAADDND19:;
    R10 = LSHIFT R9 BY 01D;
    R11 = 00;
    R9 = LSHIFT R9 BY -03;
    R9 = R9 OR LSHIFT R8 BY 01D;
    R8 = LSHIFT R8 BY -03;
    R12 = 01;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MAADDPN23 );
    R12 = R12 - R4;
    R13 = 040;
    COMP( R12 , R13 );
    IF GT R12 = PASS R13;
    MAADDPL24:;
    R13 = 01;
    R13 = R10 AND R13;
    R11 = R11 OR R13;
    R10 = LSHIFT R10 BY -01;
    R10 = R10 OR LSHIFT R9 BY 01F;
    R9 = LSHIFT R9 BY -01;
    R9 = R9 OR LSHIFT R8 BY 01F;
    R8 = LSHIFT R8 BY -01;
    R12 = R12 - 1;
    IF NE JUMP (PC , MAADDPL24 );
    R4 = 01;
    MAADDPN23:;
    R12 = 07FF;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MAADDPI27 );
    R12 = PASS R10;
    IF GE JUMP (PC , MAADDPK26 );
    R12 = LSHIFT R10 BY 01;
    R12 = R12 OR R11;
    IF NE JUMP (PC , MAADDPU25 );
    R12 = 01;
    R12 = R9 AND R12;
    IF EQ JUMP (PC , MAADDPK26 );
    MAADDPU25:;
    R12 = 01;
    R9 = R9 + R12;
    R8 = R8 + CI;
    MAADDPK26:;
    R12 = R4 - 1;
    R12 = LSHIFT R12 BY 014;
    R8 = R8 + R12;
    R12 = 07FF00000;
    COMP( R8 , R12 );
    IF GE JUMP (PC , MAADDPI27 );
    R8 = R8 OR R6;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAADDEND1 );
    MAADDPI27:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAADDEND1 );
    MAADDAINF3:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAADDFIN28 );
    IF GT JUMP (PC , MAADDNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAADDNAN2 );
    JUMP (PC , MAADDBOTH5 );
    MAADDFIN28:;
    JUMP (PC , MAADDRA6 );
    MAADDBOTH5:;
    R13 = R0 XOR R2;
    IF LT JUMP (PC , MAADDNAN2 );
    JUMP (PC , MAADDRA6 );
    MAADDZERO20:;
    R6 = 00;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R6;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAADDEND1 );
    MAADDNAN2:;
    R8 = 07FF80000;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAADDEND1 );
    MAADDRA6:;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R0;
    DM( 1 , I5 ) = R1;
    JUMP (PC , MAADDEND1 );
    MAADDRB7:;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R2;
    DM( 1 , I5 ) = R3;
    JUMP (PC , MAADDEND1 );
    MAADDEND1:;
  }END_ASM
LIB_ENDSUB

LIB_SUB DOUBLE_SUB(BYREF A AS DOUBLE, BYREF B AS DOUBLE, BYREF R AS DOUBLE)
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  MARKREGISTER(I5)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 080000000;
    R2 = R2 XOR R12;
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MASUBFIN8 );
    IF GT JUMP (PC , MASUBNAN2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MASUBNAN2 );
    JUMP (PC , MASUBAINF3 );
    MASUBFIN8:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MASUBFIN9 );
    IF GT JUMP (PC , MASUBNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MASUBNAN2 );
    JUMP (PC , MASUBRB7 );
    MASUBFIN9:;
    COMP( R4 , R5 );
    IF GT JUMP (PC , MASUBNS10 );
    IF LT JUMP (PC , MASUBSW11 );
    R12 = 080000000;
    R13 = R1 XOR R12;
    R7 = R3 XOR R12;
    COMP( R13 , R7 );
    IF GE JUMP (PC , MASUBNS10 );
    MASUBSW11:;
    R13 = R0;
    R0 = R2;
    R2 = R13;
    R13 = R1;
    R1 = R3;
    R3 = R13;
    R13 = R4;
    R4 = R5;
    R5 = R13;
    MASUBNS10:;
    R12 = 080000000;
    R6 = R0 AND R12;
    R7 = R0 XOR R2;
    R12 = 0FFFFF;
    R8 = R4 AND R12;
    R4 = LSHIFT R4 BY -014;
    R4 = PASS R4;
    IF EQ JUMP (PC , MASUBSUB12 );
    R12 = 0100000;
    R8 = R8 OR R12;
    JUMP (PC , MASUBEXT13 );
    MASUBSUB12:;
    R4 = 01;
    MASUBEXT13:;
    R9 = R1;
    R12 = 0FFFFF;
    R10 = R5 AND R12;
    R5 = LSHIFT R5 BY -014;
    R5 = PASS R5;
    IF EQ JUMP (PC , MASUBSUB14 );
    R12 = 0100000;
    R10 = R10 OR R12;
    JUMP (PC , MASUBEXT15 );
    MASUBSUB14:;
    R5 = 01;
    MASUBEXT15:;
    R11 = R3;
    R8 = LSHIFT R8 BY 03;
    R8 = R8 OR LSHIFT R9 BY -01D;
    R9 = LSHIFT R9 BY 03;
    R10 = LSHIFT R10 BY 03;
    R10 = R10 OR LSHIFT R11 BY -01D;
    R11 = LSHIFT R11 BY 03;
    R12 = R4 - R5;
    R13 = 03F;
    COMP( R12 , R13 );
    IF GT R12 = PASS R13;
    R13 = 00;
    R0 = 020;
    COMP( R12 , R0 );
    IF LT JUMP (PC , MASUBS116 );
    R13 = R11;
    R11 = R10;
    R10 = 00;
    R12 = R12 - R0;
    MASUBS116:;
    R0 = 01;
    R0 = LSHIFT R0 BY R12;
    R0 = R0 - 1;
    R0 = R11 AND R0;
    R13 = R13 OR R0;
    R1 = -R12;
    R11 = LSHIFT R11 BY R1;
    R0 = 020;
    R0 = R0 - R12;
    R11 = R11 OR LSHIFT R10 BY R0;
    R10 = LSHIFT R10 BY R1;
    R13 = PASS R13;
    IF EQ JUMP (PC , MASUBS217 );
    R0 = 01;
    R11 = R11 OR R0;
    MASUBS217:;
    R7 = PASS R7;
    IF LT JUMP (PC , MASUBSUBM18 );
    R9 = R9 + R11;
    R8 = R8 + R10 + CI;
    R0 = LSHIFT R8 BY -018;
    R0 = PASS R0;
    IF EQ JUMP (PC , MASUBND19 );
    R0 = 01;
    R0 = R9 AND R0;
    R9 = LSHIFT R9 BY -01;
    R9 = R9 OR LSHIFT R8 BY 01F;
    R9 = R9 OR R0;
    R8 = LSHIFT R8 BY -01;
    R4 = R4 + 1;
    JUMP (PC , MASUBND19 );
    MASUBSUBM18:;
    R9 = R9 - R11;
    R8 = R8 - R10 + CI - 1;
    R0 = R8 OR R9;
    IF EQ JUMP (PC , MASUBZERO20 );
    R0 = LEFTZ R8;
    R1 = 020;
    COMP( R0 , R1 );
    IF LT JUMP (PC , MASUBLZ21 );
    R1 = LEFTZ R9;
    R0 = R0 + R1;
    MASUBLZ21:;
    R1 = 08;
    R0 = R0 - R1;
    R1 = R4 - 1;
    COMP( R0 , R1 );
    IF GT R0 = PASS R1;
    R4 = R4 - R0;
    R1 = 020;
    COMP( R0 , R1 );
    IF LT JUMP (PC , MASUBSL22 );
    R8 = R9;
    R9 = 00;
    R0 = R0 - R1;
    MASUBSL22:;
    R8 = LSHIFT R8 BY R0;
    R1 = 020;
    R1 = R0 - R1;
    R8 = R8 OR LSHIFT R9 BY R1;
    R9 = LSHIFT R9 BY R0;
    MASUBND19:;
    R10 = LSHIFT R9 BY 01D;
    R11 = 00;
    R9 = LSHIFT R9 BY -03;
    R9 = R9 OR LSHIFT R8 BY 01D;
    R8 = LSHIFT R8 BY -03;
    R12 = 01;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MASUBPN23 );
    R12 = R12 - R4;
    R13 = 040;
    COMP( R12 , R13 );
    IF GT R12 = PASS R13;
    MASUBPL24:;
    R13 = 01;
    R13 = R10 AND R13;
    R11 = R11 OR R13;
    R10 = LSHIFT R10 BY -01;
    R10 = R10 OR LSHIFT R9 BY 01F;
    R9 = LSHIFT R9 BY -01;
    R9 = R9 OR LSHIFT R8 BY 01F;
    R8 = LSHIFT R8 BY -01;
    R12 = R12 - 1;
    IF NE JUMP (PC , MASUBPL24 );
    R4 = 01;
    MASUBPN23:;
    R12 = 07FF;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MASUBPI27 );
    R12 = PASS R10;
    IF GE JUMP (PC , MASUBPK26 );
    R12 = LSHIFT R10 BY 01;
    R12 = R12 OR R11;
    IF NE JUMP (PC , MASUBPU25 );
    R12 = 01;
    R12 = R9 AND R12;
    IF EQ JUMP (PC , MASUBPK26 );
    MASUBPU25:;
    R12 = 01;
    R9 = R9 + R12;
    R8 = R8 + CI;
    MASUBPK26:;
    R12 = R4 - 1;
    R12 = LSHIFT R12 BY 014;
    R8 = R8 + R12;
    R12 = 07FF00000;
    COMP( R8 , R12 );
    IF GE JUMP (PC , MASUBPI27 );
    R8 = R8 OR R6;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MASUBEND1 );
    MASUBPI27:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MASUBEND1 );
    MASUBAINF3:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MASUBFIN28 );
    IF GT JUMP (PC , MASUBNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MASUBNAN2 );
    JUMP (PC , MASUBBOTH5 );
    MASUBFIN28:;
    JUMP (PC , MASUBRA6 );
    MASUBBOTH5:;
    R13 = R0 XOR R2;
    IF LT JUMP (PC , MASUBNAN2 );
    JUMP (PC , MASUBRA6 );
    MASUBZERO20:;
    R6 = 00;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R6;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MASUBEND1 );
    MASUBNAN2:;
    R8 = 07FF80000;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MASUBEND1 );
    MASUBRA6:;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R0;
    DM( 1 , I5 ) = R1;
    JUMP (PC , MASUBEND1 );
    MASUBRB7:;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R2;
    DM( 1 , I5 ) = R3;
    JUMP (PC , MASUBEND1 );
    MASUBEND1:;
  }END_ASM
LIB_ENDSUB

LIB_SUB DOUBLE_MUL(BYREF A AS DOUBLE, BYREF B AS DOUBLE, BYREF R AS DOUBLE)
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  MARKREGISTER(I5)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 080000000;
    R6 = R0 XOR R2;
    R6 = R6 AND R12;
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MAMULFIN8 );
    IF GT JUMP (PC , MAMULNAN2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MAMULNAN2 );
    JUMP (PC , MAMULAINF5 );
    MAMULFIN8:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAMULFIN9 );
    IF GT JUMP (PC , MAMULNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAMULNAN2 );
    JUMP (PC , MAMULBINF6 );
    MAMULFIN9:;
    R13 = R4 OR R1;
    IF EQ JUMP (PC , MAMULAZ10 );
    R13 = R5 OR R3;
    IF EQ JUMP (PC , MAMULBZ11 );
    JUMP (PC , MAMULF27 );
    MAMULAINF5:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAMULFIN13 );
    IF GT JUMP (PC , MAMULNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAMULNAN2 );
    JUMP (PC , MAMULINF4 );
    MAMULFIN13:;
    R13 = R5 OR R3;
    IF EQ JUMP (PC , MAMULNAN2 );
    JUMP (PC , MAMULINF4 );
    MAMULBINF6:;
    R13 = R4 OR R1;
    IF EQ JUMP (PC , MAMULNAN2 );
    JUMP (PC , MAMULINF4 );
    MAMULAZ10:;
    JUMP (PC , MAMULZERO3 );
    MAMULBZ11:;
    JUMP (PC , MAMULZERO3 );
    MAMULNAN2:;
    R8 = 07FF80000;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAMULEND1 );
    MAMULZERO3:;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R6;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAMULEND1 );
    MAMULINF4:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAMULEND1 );
    MAMULF27:;
    R12 = 0FFFFF;
    R8 = R4 AND R12;
    R4 = LSHIFT R4 BY -014;
    R4 = PASS R4;
    IF EQ JUMP (PC , MAMULSUB14 );
    R12 = 0100000;
    R8 = R8 OR R12;
    JUMP (PC , MAMULEXT15 );
    MAMULSUB14:;
    R4 = 01;
    MAMULEXT15:;
    R9 = R1;
    R12 = 0100000;
    R12 = R8 AND R12;
    IF NE JUMP (PC , MAMULNRM16 );
    R13 = LEFTZ R8;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MAMULLZ17 );
    R12 = LEFTZ R9;
    R13 = R13 + R12;
    MAMULLZ17:;
    R12 = 0B;
    R13 = R13 - R12;
    R4 = R4 - R13;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MAMULSL18 );
    R8 = R9;
    R9 = 00;
    R13 = R13 - R12;
    MAMULSL18:;
    R8 = LSHIFT R8 BY R13;
    R12 = 020;
    R12 = R13 - R12;
    R8 = R8 OR LSHIFT R9 BY R12;
    R9 = LSHIFT R9 BY R13;
    MAMULNRM16:;
    R12 = 0FFFFF;
    R10 = R5 AND R12;
    R5 = LSHIFT R5 BY -014;
    R5 = PASS R5;
    IF EQ JUMP (PC , MAMULSUB19 );
    R12 = 0100000;
    R10 = R10 OR R12;
    JUMP (PC , MAMULEXT20 );
    MAMULSUB19:;
    R5 = 01;
    MAMULEXT20:;
    R11 = R3;
    R12 = 0100000;
    R12 = R10 AND R12;
    IF NE JUMP (PC , MAMULNRM21 );
    R13 = LEFTZ R10;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MAMULLZ22 );
    R12 = LEFTZ R11;
    R13 = R13 + R12;
    MAMULLZ22:;
    R12 = 0B;
    R13 = R13 - R12;
    R5 = R5 - R13;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MAMULSL23 );
    R10 = R11;
    R11 = 00;
    R13 = R13 - R12;
    MAMULSL23:;
    R10 = LSHIFT R10 BY R13;
    R12 = 020;
    R12 = R13 - R12;
    R10 = R10 OR LSHIFT R11 BY R12;
    R11 = LSHIFT R11 BY R13;
    MAMULNRM21:;
    R0 = 00;
    R1 = 00;
    R2 = 00;
    R3 = 00;
    R4 = R4 + R5;
    R5 = 035;
    MAMULLOOP24:;
    R7 = 01;
    R7 = R11 AND R7;
    R7 = -R7;
    R12 = R9 AND R7;
    R13 = R8 AND R7;
    R1 = R1 + R12;
    R0 = R0 + R13 + CI;
    R12 = 01;
    R12 = R2 AND R12;
    R3 = R3 OR R12;
    R2 = LSHIFT R2 BY -01;
    R2 = R2 OR LSHIFT R1 BY 01F;
    R1 = LSHIFT R1 BY -01;
    R1 = R1 OR LSHIFT R0 BY 01F;
    R0 = LSHIFT R0 BY -01;
    R11 = LSHIFT R11 BY -01;
    R11 = R11 OR LSHIFT R10 BY 01F;
    R10 = LSHIFT R10 BY -01;
    R5 = R5 - 1;
    IF NE JUMP (PC , MAMULLOOP24 );
    R12 = 03FE;
    R4 = R4 - R12;
    R12 = 0100000;
    R12 = R0 AND R12;
    IF NE JUMP (PC , MAMULTOP25 );
    R0 = LSHIFT R0 BY 01;
    R0 = R0 OR LSHIFT R1 BY -01F;
    R1 = LSHIFT R1 BY 01;
    R1 = R1 OR LSHIFT R2 BY -01F;
    R2 = LSHIFT R2 BY 01;
    R4 = R4 - 1;
    MAMULTOP25:;
    R8 = R0;
    R9 = R1;
    R10 = R2;
    R11 = R3;
    R12 = 01;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MAMULPN26 );
    R12 = R12 - R4;
    R13 = 040;
    COMP( R12 , R13 );
    IF GT R12 = PASS R13;
    MAMULPL27:;
    R13 = 01;
    R13 = R10 AND R13;
    R11 = R11 OR R13;
    R10 = LSHIFT R10 BY -01;
    R10 = R10 OR LSHIFT R9 BY 01F;
    R9 = LSHIFT R9 BY -01;
    R9 = R9 OR LSHIFT R8 BY 01F;
    R8 = LSHIFT R8 BY -01;
    R12 = R12 - 1;
    IF NE JUMP (PC , MAMULPL27 );
    R4 = 01;
    MAMULPN26:;
    R12 = 07FF;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MAMULPI30 );
    R12 = PASS R10;
    IF GE JUMP (PC , MAMULPK29 );
    R12 = LSHIFT R10 BY 01;
    R12 = R12 OR R11;
    IF NE JUMP (PC , MAMULPU28 );
    R12 = 01;
    R12 = R9 AND R12;
    IF EQ JUMP (PC , MAMULPK29 );
    MAMULPU28:;
    R12 = 01;
    R9 = R9 + R12;
    R8 = R8 + CI;
    MAMULPK29:;
    R12 = R4 - 1;
    R12 = LSHIFT R12 BY 014;
    R8 = R8 + R12;
    R12 = 07FF00000;
    COMP( R8 , R12 );
    IF GE JUMP (PC , MAMULPI30 );
    R8 = R8 OR R6;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAMULEND1 );
    MAMULPI30:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MAMULEND1 );
    MAMULEND1:;
  }END_ASM
LIB_ENDSUB

LIB_SUB DOUBLE_DIV(BYREF A AS DOUBLE, BYREF B AS DOUBLE, BYREF R AS DOUBLE)
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  MARKREGISTER(I5)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 080000000;
    R6 = R0 XOR R2;
    R6 = R6 AND R12;
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MADIVFIN8 );
    IF GT JUMP (PC , MADIVNAN2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MADIVNAN2 );
    JUMP (PC , MADIVAINF5 );
    MADIVFIN8:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MADIVFIN9 );
    IF GT JUMP (PC , MADIVNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MADIVNAN2 );
    JUMP (PC , MADIVBINF6 );
    MADIVFIN9:;
    R13 = R4 OR R1;
    IF EQ JUMP (PC , MADIVAZ10 );
    R13 = R5 OR R3;
    IF EQ JUMP (PC , MADIVBZ11 );
    JUMP (PC , MADIVF27 );
    MADIVAINF5:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MADIVFIN12 );
    IF GT JUMP (PC , MADIVNAN2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MADIVNAN2 );
    JUMP (PC , MADIVNAN2 );
    MADIVFIN12:;
    JUMP (PC , MADIVINF4 );
    MADIVBINF6:;
    JUMP (PC , MADIVZERO3 );
    MADIVAZ10:;
    R13 = R5 OR R3;
    IF EQ JUMP (PC , MADIVNAN2 );
    JUMP (PC , MADIVZERO3 );
    MADIVBZ11:;
    JUMP (PC , MADIVINF4 );
    MADIVNAN2:;
    R8 = 07FF80000;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MADIVEND1 );
    MADIVZERO3:;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R6;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MADIVEND1 );
    MADIVINF4:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MADIVEND1 );
    MADIVF27:;
    R12 = 0FFFFF;
    R8 = R4 AND R12;
    R4 = LSHIFT R4 BY -014;
    R4 = PASS R4;
    IF EQ JUMP (PC , MADIVSUB13 );
    R12 = 0100000;
    R8 = R8 OR R12;
    JUMP (PC , MADIVEXT14 );
    MADIVSUB13:;
    R4 = 01;
    MADIVEXT14:;
    R9 = R1;
    R12 = 0100000;
    R12 = R8 AND R12;
    IF NE JUMP (PC , MADIVNRM15 );
    R13 = LEFTZ R8;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MADIVLZ16 );
    R12 = LEFTZ R9;
    R13 = R13 + R12;
    MADIVLZ16:;
    R12 = 0B;
    R13 = R13 - R12;
    R4 = R4 - R13;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MADIVSL17 );
    R8 = R9;
    R9 = 00;
    R13 = R13 - R12;
    MADIVSL17:;
    R8 = LSHIFT R8 BY R13;
    R12 = 020;
    R12 = R13 - R12;
    R8 = R8 OR LSHIFT R9 BY R12;
    R9 = LSHIFT R9 BY R13;
    MADIVNRM15:;
    R12 = 0FFFFF;
    R10 = R5 AND R12;
    R5 = LSHIFT R5 BY -014;
    R5 = PASS R5;
    IF EQ JUMP (PC , MADIVSUB18 );
    R12 = 0100000;
    R10 = R10 OR R12;
    JUMP (PC , MADIVEXT19 );
    MADIVSUB18:;
    R5 = 01;
    MADIVEXT19:;
    R11 = R3;
    R12 = 0100000;
    R12 = R10 AND R12;
    IF NE JUMP (PC , MADIVNRM20 );
    R13 = LEFTZ R10;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MADIVLZ21 );
    R12 = LEFTZ R11;
    R13 = R13 + R12;
    MADIVLZ21:;
    R12 = 0B;
    R13 = R13 - R12;
    R5 = R5 - R13;
    R12 = 020;
    COMP( R13 , R12 );
    IF LT JUMP (PC , MADIVSL22 );
    R10 = R11;
    R11 = 00;
    R13 = R13 - R12;
    MADIVSL22:;
    R10 = LSHIFT R10 BY R13;
    R12 = 020;
    R12 = R13 - R12;
    R10 = R10 OR LSHIFT R11 BY R12;
    R11 = LSHIFT R11 BY R13;
    MADIVNRM20:;
    R4 = R4 - R5;
    R12 = 03FF;
    R4 = R4 + R12;
    COMP( R8 , R10 );
    IF GT JUMP (PC , MADIVGE23 );
    IF LT JUMP (PC , MADIVSH24 );
    R12 = 080000000;
    R13 = R9 XOR R12;
    R7 = R11 XOR R12;
    COMP( R13 , R7 );
    IF GE JUMP (PC , MADIVGE23 );
    MADIVSH24:;
    R8 = LSHIFT R8 BY 01;
    R8 = R8 OR LSHIFT R9 BY -01F;
    R9 = LSHIFT R9 BY 01;
    R4 = R4 - 1;
    MADIVGE23:;
    R0 = 00;
    R1 = 00;
    R5 = 036;
    MADIVLOOP25:;
    R0 = LSHIFT R0 BY 01;
    R0 = R0 OR LSHIFT R1 BY -01F;
    R1 = LSHIFT R1 BY 01;
    R12 = R9 - R11;
    R13 = R8 - R10 + CI - 1;
    IF NOT AC JUMP (PC , MADIVSKIP26 );
    R9 = R12;
    R8 = R13;
    R1 = R1 + 1;
    MADIVSKIP26:;
    R8 = LSHIFT R8 BY 01;
    R8 = R8 OR LSHIFT R9 BY -01F;
    R9 = LSHIFT R9 BY 01;
    R5 = R5 - 1;
    IF NE JUMP (PC , MADIVLOOP25 );
    R11 = R8 OR R9;
    R10 = LSHIFT R1 BY 01F;
    R9 = LSHIFT R1 BY -01;
    R9 = R9 OR LSHIFT R0 BY 01F;
    R8 = LSHIFT R0 BY -01;
    R12 = 01;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MADIVPN27 );
    R12 = R12 - R4;
    R13 = 040;
    COMP( R12 , R13 );
    IF GT R12 = PASS R13;
    MADIVPL28:;
    R13 = 01;
    R13 = R10 AND R13;
    R11 = R11 OR R13;
    R10 = LSHIFT R10 BY -01;
    R10 = R10 OR LSHIFT R9 BY 01F;
    R9 = LSHIFT R9 BY -01;
    R9 = R9 OR LSHIFT R8 BY 01F;
    R8 = LSHIFT R8 BY -01;
    R12 = R12 - 1;
    IF NE JUMP (PC , MADIVPL28 );
    R4 = 01;
    MADIVPN27:;
    R12 = 07FF;
    COMP( R4 , R12 );
    IF GE JUMP (PC , MADIVPI31 );
    R12 = PASS R10;
    IF GE JUMP (PC , MADIVPK30 );
    R12 = LSHIFT R10 BY 01;
    R12 = R12 OR R11;
    IF NE JUMP (PC , MADIVPU29 );
    R12 = 01;
    R12 = R9 AND R12;
    IF EQ JUMP (PC , MADIVPK30 );
    MADIVPU29:;
    R12 = 01;
    R9 = R9 + R12;
    R8 = R8 + CI;
    MADIVPK30:;
    R12 = R4 - 1;
    R12 = LSHIFT R12 BY 014;
    R8 = R8 + R12;
    R12 = 07FF00000;
    COMP( R8 , R12 );
    IF GE JUMP (PC , MADIVPI31 );
    R8 = R8 OR R6;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MADIVEND1 );
    MADIVPI31:;
    R8 = 07FF00000;
    R8 = R8 OR R6;
    R9 = 00;
    I5 = DM( 3 , I0 );
    DM( 0 , I5 ) = R8;
    DM( 1 , I5 ) = R9;
    JUMP (PC , MADIVEND1 );
    MADIVEND1:;
  }END_ASM
LIB_ENDSUB

LIB_FUNCTION DOUBLE_TO_FLOAT(BYREF D AS DOUBLE) AS FLOAT
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R12 = 080000000;
    R3 = R0 AND R12;
    R4 = LSHIFT R0 BY -014;
    R5 = 07FF;
    R4 = R4 AND R5;
    COMP( R4 , R5 );
    IF EQ JUMP (PC , MAD2FSP2 );
    R4 = PASS R4;
    IF EQ JUMP (PC , MAD2FZ3 );
    R5 = 0380;
    R4 = R4 - R5;
    R5 = 0FF;
    COMP( R4 , R5 );
    IF GE JUMP (PC , MAD2FINF4 );
    R5 = 0FFFFF;
    R6 = R0 AND R5;
    R5 = 0100000;
    R6 = R6 OR R5;
    R6 = LSHIFT R6 BY 0B;
    R6 = R6 OR LSHIFT R1 BY -015;
    R7 = 01FFFFF;
    R7 = R1 AND R7;
    R8 = 08;
    R9 = 00;
    R10 = R4 - 1;
    IF LT JUMP (PC , MAD2FSUB6 );
    R9 = LSHIFT R10 BY 017;
    JUMP (PC , MAD2FRND7 );
    MAD2FSUB6:;
    R8 = 09;
    R8 = R8 - R4;
    R10 = 021;
    COMP( R8 , R10 );
    IF GE JUMP (PC , MAD2FZ3 );
    MAD2FRND7:;
    R10 = -R8;
    R11 = LSHIFT R6 BY R10;
    R10 = R10 + 1;
    R12 = LSHIFT R6 BY R10;
    R13 = 01;
    R12 = R12 AND R13;
    IF EQ JUMP (PC , MAD2FPK8 );
    R10 = -R10;
    R12 = LSHIFT R13 BY R10;
    R12 = R12 - 1;
    R12 = R6 AND R12;
    R12 = R12 OR R7;
    IF NE JUMP (PC , MAD2FUP9 );
    R12 = R11 AND R13;
    IF EQ JUMP (PC , MAD2FPK8 );
    MAD2FUP9:;
    R11 = R11 + 1;
    MAD2FPK8:;
    R11 = R11 + R9;
    R15 = R11 OR R3;
    JUMP (PC , MAD2FEND1 );
    MAD2FSP2:;
    R5 = 0FFFFF;
    R6 = R0 AND R5;
    R6 = R6 OR R1;
    IF NE JUMP (PC , MAD2FNAN5 );
    MAD2FINF4:;
    R15 = 07F800000;
    R15 = R15 OR R3;
    JUMP (PC , MAD2FEND1 );
    MAD2FNAN5:;
    R15 = 07FC00000;
    R15 = R15 OR R3;
    JUMP (PC , MAD2FEND1 );
    MAD2FZ3:;
    R15 = R3;
    MAD2FEND1:;
  }END_ASM
LIB_ENDFUNCTION

LIB_FUNCTION DOUBLE_EQ(BYREF A AS DOUBLE, BYREF B AS DOUBLE) AS INTEGER
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MAEQFA4 );
    IF GT JUMP (PC , MAEQF2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MAEQF2 );
    MAEQFA4:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAEQFB5 );
    IF GT JUMP (PC , MAEQF2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAEQF2 );
    MAEQFB5:;
    R0 = PASS R0;
    IF GE JUMP (PC , MAEQP6 );
    R13 = 00;
    R1 = R13 - R1;
    R4 = R13 - R4 + CI - 1;
    MAEQP6:;
    R2 = PASS R2;
    IF GE JUMP (PC , MAEQP7 );
    R13 = 00;
    R3 = R13 - R3;
    R5 = R13 - R5 + CI - 1;
    MAEQP7:;
    COMP( R4 , R5 );
    IF EQ JUMP (PC , MAEQEQ8 );
    JUMP (PC , MAEQF2 );
    MAEQEQ8:;
    R12 = 080000000;
    R1 = R1 XOR R12;
    R3 = R3 XOR R12;
    COMP( R1 , R3 );
    IF EQ JUMP (PC , MAEQT3 );
    MAEQF2:;
    R15 = 00;
    JUMP (PC , MAEQEND1 );
    MAEQT3:;
    R15 = 01;
    MAEQEND1:;
  }END_ASM
LIB_ENDFUNCTION

LIB_FUNCTION DOUBLE_GT(BYREF A AS DOUBLE, BYREF B AS DOUBLE) AS INTEGER
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MAGTFA4 );
    IF GT JUMP (PC , MAGTF2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MAGTF2 );
    MAGTFA4:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAGTFB5 );
    IF GT JUMP (PC , MAGTF2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAGTF2 );
    MAGTFB5:;
    R0 = PASS R0;
    IF GE JUMP (PC , MAGTP6 );
    R13 = 00;
    R1 = R13 - R1;
    R4 = R13 - R4 + CI - 1;
    MAGTP6:;
    R2 = PASS R2;
    IF GE JUMP (PC , MAGTP7 );
    R13 = 00;
    R3 = R13 - R3;
    R5 = R13 - R5 + CI - 1;
    MAGTP7:;
    COMP( R4 , R5 );
    IF EQ JUMP (PC , MAGTEQ8 );
    IF GT JUMP (PC , MAGTT3 );
    JUMP (PC , MAGTF2 );
    MAGTEQ8:;
    R12 = 080000000;
    R1 = R1 XOR R12;
    R3 = R3 XOR R12;
    COMP( R1 , R3 );
    IF GT JUMP (PC , MAGTT3 );
    MAGTF2:;
    R15 = 00;
    JUMP (PC , MAGTEND1 );
    MAGTT3:;
    R15 = 01;
    MAGTEND1:;
  }END_ASM
LIB_ENDFUNCTION

LIB_FUNCTION DOUBLE_GE(BYREF A AS DOUBLE, BYREF B AS DOUBLE) AS INTEGER
  MARKREGISTER(R0)
  MARKREGISTER(R1)
  MARKREGISTER(R2)
  MARKREGISTER(R3)
  MARKREGISTER(R4)
  MARKREGISTER(R5)
  MARKREGISTER(R6)
  MARKREGISTER(R7)
  MARKREGISTER(R8)
  MARKREGISTER(R9)
  MARKREGISTER(R10)
  MARKREGISTER(R11)
  MARKREGISTER(R12)
  MARKREGISTER(R13)
  ASM{
    R0 = DM( 0 , I7 );
    R1 = DM( 1 , I7 );
    R2 = DM( 0 , I6 );
    R3 = DM( 1 , I6 );
    R12 = 07FFFFFFF;
    R4 = R0 AND R12;
    R5 = R2 AND R12;
    R13 = 07FF00000;
    COMP( R4 , R13 );
    IF LT JUMP (PC , MAGEFA4 );
    IF GT JUMP (PC , MAGEF2 );
    R13 = PASS R1;
    IF NE JUMP (PC , MAGEF2 );
    MAGEFA4:;
    R13 = 07FF00000;
    COMP( R5 , R13 );
    IF LT JUMP (PC , MAGEFB5 );
    IF GT JUMP (PC , MAGEF2 );
    R13 = PASS R3;
    IF NE JUMP (PC , MAGEF2 );
    MAGEFB5:;
    R0 = PASS R0;
    IF GE JUMP (PC , MAGEP6 );
    R13 = 00;
    R1 = R13 - R1;
    R4 = R13 - R4 + CI - 1;
    MAGEP6:;
    R2 = PASS R2;
    IF GE JUMP (PC , MAGEP7 );
    R13 = 00;
    R3 = R13 - R3;
    R5 = R13 - R5 + CI - 1;
    MAGEP7:;
    COMP( R4 , R5 );
    IF EQ JUMP (PC , MAGEEQ8 );
    IF GT JUMP (PC , MAGET3 );
    JUMP (PC , MAGEF2 );
    MAGEEQ8:;
    R12 = 080000000;
    R1 = R1 XOR R12;
    R3 = R3 XOR R12;
    COMP( R1 , R3 );
    IF GE JUMP (PC , MAGET3 );
    MAGEF2:;
    R15 = 00;
    JUMP (PC , MAGEEND1 );
    MAGET3:;
    R15 = 01;
    MAGEEND1:;
  }END_ASM
LIB_ENDFUNCTION
