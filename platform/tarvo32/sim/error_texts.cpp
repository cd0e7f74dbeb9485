#include "simulator.h"

namespace tarvo32sim {

namespace {

struct ErrorTextRow {
    int32_t code;
    const char* english;
    const char* german; // Windows-1252
};

// The maker's texts first, then this library's own in the same style.
constexpr ErrorTextRow kErrorTexts[] = {
    {1, "timeout to link", "timeout zum link"},
    {2, "timeout from link", "timeout vom link"},
    {3, "timeout fast to link", "timeout fast zum link"},
    {4, "timeout fast from link", "timeout fast vom link"},
    {10, "this link is not allowed", "dieser link ist nicht erlaubt"},
    {11, "this link is unknown", "dieser link ist unbekannt"},
    {20, "tarvo-system is not booted", "tarvo-system ist nicht gebootet"},
    {21, "bootfile not found or not readable", "bootfile nicht gefunden oder nicht lesbar"},
    {30, "process number out of range",
     "prozessnummer au\xDF"
     "erhalb des bereichs"},
    {31, "process is not loaded", "prozess ist nicht geladen"},
    {40, "processfile not found or not readable", "prozessfile nicht gefunden oder nicht lesbar"},
    {41, "processfile is damaged",
     "prozessfile ist besch\xE4"
     "digt"},
    {42, "processfile does not fit this processor", "prozessfile passt nicht zu diesem prozessor"},
    {50, "wrong argument", "falsches argument"},
    {100, "data is too small", "data ist zu klein"},
    {101, "fifo is too small", "fifo ist zu klein"},
    {102, "to less data in fifo", "zu wenig daten im fifo"},
    {103, "data number out of range",
     "datanummer au\xDF"
     "erhalb des bereichs"},
    {104, "data is not declared", "data ist nicht deklariert"},
    {105, "data type not supported", "datentyp wird nicht unterst\xFCtzt"},
    {106, "data is not a fifo", "data ist kein fifo"},
    {110, "parameter number out of range",
     "parameternummer au\xDF"
     "erhalb des bereichs"},
    {150, "not enough memory", "nicht gen\xFCgend speicher"},
    {1000, "net error", "netz fehler"},
    {1001, "net binding compose", "netz binding compose"},
    {1002, "net stringbinding", "netz stringbinding"},
    {1003, "net password", "netz passwort"},
    {1004, "remote device servers are not supported",
     "entfernte ger\xE4teserver werden nicht unterst\xFCtzt"},
    {2000, "tcp/ip error", "tcp/ip fehler"},
    {2001, "tcp/ip timeout read", "tcp/ip timeout lesen"},
    {2002, "tcp/ip password", "tcp/ip passwort"},
    {3000, "unknown usb device", "unbekanntes usb ger\xE4t"},
};

} // namespace

std::string ErrorText(int32_t code, int32_t language) {
    if (code == 0) return language == 2 ? "kein fehler" : "no error";
    for (const auto& row : kErrorTexts)
        if (row.code == code) return language == 2 ? row.german : row.english;
    return language == 2 ? "unbekannt" : "unknown";
}

} // namespace tarvo32sim
