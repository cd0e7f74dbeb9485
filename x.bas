INIT:
  PAR_1 = 1
