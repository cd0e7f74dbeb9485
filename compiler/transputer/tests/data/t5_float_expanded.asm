PRI_LOW
ILNNWTIME
ILNGLOBALHEAP
ILNLOCALHEAP
ILNALTERHEAP
ILN@MASKE2
ldc 7FFFFFFF
stl ILN@MASKE2
ILN@MASKE
ldc 80000000
stl ILN@MASKE
ILN@WERT1
ILN@POT1
ILN@NEG1
ILN@WERT1O
ILN@WERT2
ILN@POT2
ILN@NEG2
ILN@WERT2O
ILN@NAN1
ILN@NAN2
ILN@VERS
ILNA
ILNB
ILNC
ILNI
ldl ILNA
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldc 0
stl ILN@NEG1
ldc 0
ldl ILN@WERT1O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT1O
ldc 400000
or
and
stl ILN@NAN1
ldl ILNB
dup
stl ILN@WERT2O
unpacksn
stl ILN@WERT2
stl ILN@POT2
ldc 0
ldl ILN@POT2
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT2
or
stl ILN@WERT2
ldl ILN@POT2
eqc FF
ldc 101
prod
ldl ILN@POT2
sum
stl ILN@POT2
ldc 0
stl ILN@NEG2
ldc 0
ldl ILN@WERT2O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT2O
ldc 400000
or
and
stl ILN@NAN2
ldl ILN@POT1
eqc 200
ldl ILN@POT2
eqc 200
or
ldl ILN@WERT1
eqc 0
ldl ILN@WERT2
eqc 0
or
and
ldc 7FC00000
prod
ldc 0
ldl ILN@NAN2
eqc 0
diff
and
ldl ILN@NAN2
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
stl ILN@NAN1
ldl ILN@WERT1
ldc 0
norm
stl 0
stl ILN@WERT1
ldl ILN@POT1
rev
diff
stl ILN@POT1
ldl ILN@WERT2
ldc 0
norm
stl 0
stl ILN@WERT2
ldl ILN@POT2
rev
diff
stl ILN@POT2
ldc 0
ldl ILN@WERT1
ldl ILN@WERT2
lmul
eqc 0
eqc 0
or
stl ILN@WERT1
ldl ILN@WERT1O
ldl ILN@MASKE
and
ldl ILN@WERT2O
sum
ldl ILN@MASKE
and
stl ILN@NEG1
ldl ILN@POT1
ldl ILN@POT2
sum
ldc 7E
diff
stl ILN@POT1
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP1
ldc 0
ldc 0
cj MASPRUNGINTERNCOP2
ldc 0
MASPRUNGINTERNCOP1
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP2
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
stl ILNC
ldl ILNA
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldc 0
stl ILN@NEG1
ldc 0
ldl ILN@WERT1O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT1O
ldc 400000
or
and
stl ILN@NAN1
ldc 0
stl ILN@NEG1
ldl ILN@NAN1
ldl ILN@MASKE2
and
stl ILN@NAN1
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP3
ldc 0
ldc 0
cj MASPRUNGINTERNCOP4
ldc 0
MASPRUNGINTERNCOP3
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP4
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldl ILNB
dup
stl ILN@WERT2O
unpacksn
stl ILN@WERT2
stl ILN@POT2
ldc 0
ldl ILN@POT2
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT2
or
stl ILN@WERT2
ldl ILN@POT2
eqc FF
ldc 101
prod
ldl ILN@POT2
sum
stl ILN@POT2
ldc 0
stl ILN@NEG2
ldc 0
ldl ILN@WERT2O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT2O
ldc 400000
or
and
stl ILN@NAN2
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP5
ldc 0
ldc 0
cj MASPRUNGINTERNCOP6
ldc 0
MASPRUNGINTERNCOP5
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP6
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldl ILN@WERT2O
ldl ILN@WERT1O
not
and
ldl ILN@MASKE
and
stl ILN@NEG1
ldl ILN@POT1
ldl ILN@POT2
gt
cj MASPRUNGINTERNCOP7
ldl ILN@POT1
ldl ILN@POT2
diff
ldc 2
sum
stl 0
ldl ILN@WERT2
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT2
and
eqc 0
eqc 0
or
stl ILN@WERT2
ldc 2
stl 0
ldl ILN@WERT1
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT1
and
eqc 0
eqc 0
or
stl ILN@WERT1
ldl ILN@POT1
stl ILN@POT2
j MASPRUNGINTERNCOP8
ldc 0
MASPRUNGINTERNCOP7
ldl ILN@POT2
ldl ILN@POT1
diff
ldc 2
sum
stl 0
ldl ILN@WERT1
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT1
and
eqc 0
eqc 0
or
stl ILN@WERT1
ldc 2
stl 0
ldl ILN@WERT2
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT2
and
eqc 0
eqc 0
or
stl ILN@WERT2
MASPRUNGINTERNCOP8
ldc 0
ldl ILN@WERT2O
gt
cj MASPRUNGINTERNCOP9
ldl ILN@WERT2
not
ldc 1
sum
stl ILN@WERT2
MASPRUNGINTERNCOP9
ldc 0
ldl ILN@WERT1O
gt
cj MASPRUNGINTERNCOP10
ldl ILN@WERT1
not
ldc 1
sum
stl ILN@WERT1
MASPRUNGINTERNCOP10
ldl ILN@WERT2
ldl ILN@WERT1
diff
stl ILN@WERT1
ldc 0
ldl ILN@WERT1
gt
cj MASPRUNGINTERNCOP11
ldl ILN@MASKE
stl ILN@NEG1
ldl ILN@WERT1
not
ldc 1
sum
stl ILN@WERT1
MASPRUNGINTERNCOP11
ldl ILN@POT2
ldc 2
sum
stl ILN@POT1
ldl ILN@WERT2O
ldl ILN@MASKE2
and
eqc 7F800000
ldl ILN@WERT1O
ldl ILN@MASKE2
and
eqc 7F800000
and
ldl ILN@WERT2O
ldl ILN@WERT1O
diff
eqc 0
and
ldc 7FC00000
prod
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
ldc 0
ldl ILN@NAN2
eqc 0
diff
and
ldl ILN@NAN2
or
stl ILN@NAN1
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP12
ldc 0
ldc 0
cj MASPRUNGINTERNCOP13
ldc 0
MASPRUNGINTERNCOP12
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP13
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
stl ILNC
ldc 40400000
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
stl ILN@NEG1
ldc 0
stl ILN@NAN1
ldl ILNB
dup
stl ILN@WERT2O
unpacksn
stl ILN@WERT2
stl ILN@POT2
ldc 0
ldl ILN@POT2
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT2
or
stl ILN@WERT2
ldl ILN@POT2
eqc FF
ldc 101
prod
ldl ILN@POT2
sum
stl ILN@POT2
ldc 0
stl ILN@NEG2
ldc 0
ldl ILN@WERT2O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT2O
ldc 400000
or
and
stl ILN@NAN2
ldl ILN@WERT1
eqc 0
ldl ILN@WERT2
eqc 0
and
ldl ILN@POT1
eqc 200
ldl ILN@POT2
eqc 200
and
or
ldc 7FC00000
prod
ldc 0
ldl ILN@NAN2
eqc 0
diff
and
ldl ILN@NAN2
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
stl ILN@NAN1
ldl ILN@WERT2
eqc 0
dup
ldc 400
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldl ILN@WERT2
or
stl ILN@WERT2
ldl ILN@WERT1
ldc 0
norm
stl 0
stl ILN@WERT1
ldl ILN@POT1
rev
diff
stl ILN@POT1
ldl ILN@WERT2
ldc 0
norm
stl 0
stl ILN@WERT2
ldl ILN@POT2
rev
diff
stl ILN@POT2
ldc 0
ldl ILN@WERT1
ldl ILN@WERT2
ldiv
stl ILN@WERT1
ldc 0
ldl ILN@WERT2
ldiv
stl ILN@WERT2
eqc 0
eqc 0
ldl ILN@WERT2
ldc 3
and
or
eqc 0
eqc 0
stl 0
ldl ILN@WERT1
ldl ILN@WERT2
ldc 2
lshr
ldl 0
or
stl ILN@WERT1
ldl ILN@WERT1O
ldl ILN@MASKE
and
ldl ILN@WERT2O
sum
ldl ILN@MASKE
and
stl ILN@NEG1
ldl ILN@POT1
ldl ILN@POT2
diff
ldc 80
sum
stl ILN@POT1
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP14
ldc 0
ldc 0
cj MASPRUNGINTERNCOP15
ldc 0
MASPRUNGINTERNCOP14
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP15
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
stl ILNA
ldl ILNI
stl ILN@WERT1
ldc 0
stl 0
ldc 0
stl ILN@NEG1
ldc 0
ldl ILN@WERT1
gt
cj MASPRUNGINTERNCOP16
ldl ILN@WERT1
not
ldc 1
sum
stl ILN@WERT1
ldl ILN@MASKE
stl ILN@NEG1
MASPRUNGINTERNCOP16
ldc 9e
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP17
ldc 0
ldc 0
cj MASPRUNGINTERNCOP18
ldc 0
MASPRUNGINTERNCOP17
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
ldl ILN@NEG1
or
MASPRUNGINTERNCOP18
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
stl ILN@NAN1
ldl ILN@POT1
ldc 1
diff
stl ILN@POT1
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP19
ldc 0
ldc 0
cj MASPRUNGINTERNCOP20
ldc 0
MASPRUNGINTERNCOP19
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP20
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldc 7f
ldl ILN@POT1
gt
cj MASPRUNGINTERNCOP21
ldc 0
stl ILN@WERT1
j MASPRUNGINTERNCOP22
ldc 0
MASPRUNGINTERNCOP21
ldl ILN@POT1
ldc 7e
diff
stl ILN@NEG1
ldc 0
ldl ILN@WERT1
ldl ILN@NEG1
lshl
stl ILN@POT1
stl ILN@WERT1
ldc 0
ldl ILN@WERT1O
gt
cj MASPRUNGINTERNCOP23
ldl ILN@WERT1
not
ldc 1
sum
stl ILN@WERT1
MASPRUNGINTERNCOP23
MASPRUNGINTERNCOP22
ldl ILN@WERT1
stl ILNI
ldl ILNA
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldc 0
stl ILN@NEG1
ldc 0
ldl ILN@WERT1O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT1O
ldc 400000
or
and
stl ILN@NAN1
ldl ILN@WERT1O
stl ILN@WERT2O
ldl ILN@WERT1
stl ILN@WERT2
ldl ILN@NEG1
stl ILN@NEG2
ldl ILN@POT1
stl ILN@POT2
ldl ILN@NAN1
stl ILN@NAN2
ldl ILN@WERT2O
ldl ILN@WERT1O
and
ldl ILN@MASKE
and
stl ILN@NEG1
ldl ILN@POT1
ldl ILN@POT2
gt
cj MASPRUNGINTERNCOP24
ldl ILN@POT1
ldl ILN@POT2
diff
ldc 2
sum
stl 0
ldl ILN@WERT2
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT2
and
eqc 0
eqc 0
or
stl ILN@WERT2
ldc 2
stl 0
ldl ILN@WERT1
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT1
and
eqc 0
eqc 0
or
stl ILN@WERT1
ldl ILN@POT1
stl ILN@POT2
j MASPRUNGINTERNCOP25
ldc 0
MASPRUNGINTERNCOP24
ldl ILN@POT2
ldl ILN@POT1
diff
ldc 2
sum
stl 0
ldl ILN@WERT1
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT1
and
eqc 0
eqc 0
or
stl ILN@WERT1
ldc 2
stl 0
ldl ILN@WERT2
ldl 0
shr
ldl ILN@MASKE2
and
ldc 1
ldl 0
shl
ldc 1
diff
ldl ILN@WERT2
and
eqc 0
eqc 0
or
stl ILN@WERT2
MASPRUNGINTERNCOP25
ldc 0
ldl ILN@WERT2O
gt
cj MASPRUNGINTERNCOP26
ldl ILN@WERT2
not
ldc 1
sum
stl ILN@WERT2
MASPRUNGINTERNCOP26
ldc 0
ldl ILN@WERT1O
gt
cj MASPRUNGINTERNCOP27
ldl ILN@WERT1
not
ldc 1
sum
stl ILN@WERT1
MASPRUNGINTERNCOP27
ldl ILN@WERT2
ldl ILN@WERT1
sum
stl ILN@WERT1
ldc 0
ldl ILN@WERT1
gt
cj MASPRUNGINTERNCOP28
ldl ILN@MASKE
stl ILN@NEG1
ldl ILN@WERT1
not
ldc 1
sum
stl ILN@WERT1
MASPRUNGINTERNCOP28
ldl ILN@POT2
ldc 2
sum
stl ILN@POT1
ldl ILN@WERT2O
ldl ILN@MASKE2
and
eqc 7F800000
ldl ILN@WERT1O
ldl ILN@MASKE2
and
eqc 7F800000
and
ldl ILN@WERT2O
ldl ILN@WERT1O
diff
eqc 0
eqc 0
and
ldc 7FC00000
prod
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
ldc 0
ldl ILN@NAN2
eqc 0
diff
and
ldl ILN@NAN2
or
stl ILN@NAN1
ldc 0
stl 0
ldl ILN@POT1
stl 0
ldl ILN@WERT1
eqc 0
cj MASPRUNGINTERNCOP29
ldc 0
ldc 0
cj MASPRUNGINTERNCOP30
ldc 0
MASPRUNGINTERNCOP29
ldl ILN@WERT1
ldc 0
norm
postnormsn
roundsn
MASPRUNGINTERNCOP30
ldl ILN@NEG1
or
ldc 0
ldl ILN@NAN1
eqc 0
diff
and
ldl ILN@NAN1
or
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldl ILNB
dup
stl ILN@WERT2O
unpacksn
stl ILN@WERT2
stl ILN@POT2
ldc 0
ldl ILN@POT2
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT2
or
stl ILN@WERT2
ldl ILN@POT2
eqc FF
ldc 101
prod
ldl ILN@POT2
sum
stl ILN@POT2
ldc 0
stl ILN@NEG2
ldc 0
ldl ILN@WERT2O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT2O
ldc 400000
or
and
stl ILN@NAN2
ldc 0
ldl ILN@WERT2O
gt
cj MASPRUNGINTERNCOP31
ldc 0
ldl ILN@WERT1O
gt
cj MASPRUNGINTERNCOP31
ldl ILN@WERT2O
ldl ILN@WERT1O
gt
ldc 0
cj MASPRUNGINTERNCOP32
ldc 0
MASPRUNGINTERNCOP31
ldl ILN@WERT1O
ldl ILN@WERT2O
gt
ldc 0
MASPRUNGINTERNCOP32
stl 0
ldl ILN@WERT1O
ldl ILN@WERT2O
or
ldl ILN@MASKE2
and
eqc 0
eqc 0
and
ldl ILN@NAN1
ldl ILN@NAN2
or
eqc 0
and
cj MAEND
ldl ILNC
dup
stl ILN@WERT1O
unpacksn
stl ILN@WERT1
stl ILN@POT1
ldc 0
ldl ILN@POT1
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT1
or
stl ILN@WERT1
ldl ILN@POT1
eqc FF
ldc 101
prod
ldl ILN@POT1
sum
stl ILN@POT1
ldc 0
stl ILN@NEG1
ldc 0
ldl ILN@WERT1O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT1O
ldc 400000
or
and
stl ILN@NAN1
ldl ILNA
dup
stl ILN@WERT2O
unpacksn
stl ILN@WERT2
stl ILN@POT2
ldc 0
ldl ILN@POT2
eqc FF
diff
ldl ILN@MASKE
and
ldl ILN@WERT2
or
stl ILN@WERT2
ldl ILN@POT2
eqc FF
ldc 101
prod
ldl ILN@POT2
sum
stl ILN@POT2
ldc 0
stl ILN@NEG2
ldc 0
ldl ILN@WERT2O
ldl ILN@MASKE2
and
ldc 7F800000
gt
diff
ldl ILN@WERT2O
ldc 400000
or
and
stl ILN@NAN2
ldl ILN@WERT1O
ldl ILN@WERT2O
diff
eqc 0
ldl ILN@WERT1O
ldl ILN@WERT2O
or
ldl ILN@MASKE2
and
eqc 0
or
ldl ILN@NAN1
ldl ILN@NAN2
or
eqc 0
and
cj MAEND
ldl ILNA
stl ILNB
MAEND
