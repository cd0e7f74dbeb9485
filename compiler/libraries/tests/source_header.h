#pragma once

// The 13-line options header of a source (process 1, high priority, OPT_LEVEL 0).
inline constexpr char kSourceHeader[] =
    "****************************************\r\n"
    "*\t Prozessnummer = 1\r\n*\t Delay = 1000\r\n*\t Eventsource = 0\r\n"
    "*\t Number of Loops = 0\r\n*\t Prioritaet = 0\r\n*\t Version = 1\r\n"
    "*\t FastStop = 0\r\n*\t OrvelVersion = 4000001\r\n*\t ATSRAM = 0\r\n"
    "*\t OPT_LEVEL = 0\r\n*\t SAVECOMPIL = 0\r\n****************************************\r\n";
