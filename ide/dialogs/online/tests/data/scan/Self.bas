#INCLUDE self.bas
PAR_8 = 1
