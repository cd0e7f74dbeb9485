* option line 1
* option line 2
* option line 3
* option line 4
* option line 5
* option line 6
* option line 7
* option line 8
* option line 9
* option line 10
* option line 11
* option line 12
* option line 13
#INCLUDE INC\A.INC
INIT:
  X = 1
