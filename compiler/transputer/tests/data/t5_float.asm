PRI_LOW
ILNNWTIME
ILNGLOBALHEAP
ILNLOCALHEAP
ILNALTERHEAP
ILN@VERS
ILNA
ILNB
ILNC
ILNI
ldlp ILNA
fpldnlsn
ldlp ILNB
fpldnlsn
fpmul
ldlp ILNC
fpstnlsn
ldlp ILNA
fpldnlsn
fpuabs
ldlp ILNB
fpldnlsn
fprev
fpsub
ldlp ILNC
fpstnlsn
ldc 3
stl 0
ldlp 0
fpi32tor32
ldlp ILNB
fpldnlsn
fpdiv
ldlp ILNA
fpstnlsn
ldlp ILNI
fpi32tor32
fpudivby2
fpurz
ldlp ILNI
fpstnli32
ldlp ILNA
fpldnlsn
fpdup
fpadd
ldlp ILNB
fpldnlsn
fpgt
cj MAEND
ldlp ILNC
fpldnlsn
ldlp ILNA
fpldnlsn
fpeq
cj MAEND
ldlp ILNA
fpldnlsn
ldlp ILNB
fpstnlsn
MAEND
