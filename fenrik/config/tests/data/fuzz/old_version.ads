[Version]
Version=1.0
[Datalogger]
Channels=3
DisplayWindows=2
[Channel2]
Gain=1,5E-3
Name= x=y 
[DisplayWindow1]
GraphsSize=2
[1Graph1]
DigitalDisplaySize=2
[1XAxis]
YAxisNewSize=2
[1YAxisNew1]
AutoScale=-3
Min=1e400
