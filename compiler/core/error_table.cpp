// The bilingual message table of the compile errors. Numbers 0-113 are
// Orvel's; 114-120 are raised by the Mibo compiler only. Texts are written here
// in UTF-8 and handed out as Windows-1252 bytes, like every other message.
#include "compile_error.h"

#include "port.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// One message in both languages. A row does not store its number: its place in the table is the
// number, and the numbers beside the rows are only comments. Rows with two empty texts, such as 14
// and 28, keep the later ones in place. Without row 14, number 18, which the download raises for a
// silent device, would show the message about INTEGER on the T2. New messages therefore belong at
// the end.
struct ErrorText {
    // Comes first in a row, though Converted() keeps the English texts at index 1. The table is
    // filled by position, so swapping the two texts of a row still compiles and shows the wrong
    // language.
    const char* english;
    // Holds UTF-8, where an umlaut takes two bytes: "für" is four bytes here and three after the
    // conversion. Lengths measured on this text do not fit the text that callers receive.
    const char* german;
};

// clang-format off
const ErrorText kErrorTexts[] = {
    /*   0 */ {"", ""},
    /*   1 */ {"Generic!\nSave source code and please contact\nBrenholt in Germany.",
               "Generic!\nBitte Quelltext speichern und sich mit\nBrenholt in Verbindung setzen."},
    /*   2 */ {"The expression is too complex. Please split it over several lines.",
               "Der Ausdruck ist zu komplex. Bitte teilen Sie ihn auf mehrere Zeilen auf."},
    /*   3 */ {"The value is too large for this instruction.", "Der Wert ist für diesen Befehl zu groß."},
    /*   4 */ {"You can only use a constant in this case.", "Hier darf nur eine Konstante benutzt werden"},
    /*   5 */ {"In this case you can only use a variable\nor\nthe variable is not defined.",
               "Hier darf nur eine Variable benutzt werden bzw. die Variable ist nicht definiert."},
    /*   6 */ {"In this context the value is invalid", "Dieser Wert ist in diesem Zusammenhang ungültig"},
    /*   7 */ {"This jump is too far", "Dieser Sprung ist zu groß"},
    /*   8 */ {"Syntax error. Please check your spelling.", "Syntax Fehler. Bitte überprüfen Sie die Schreibweise."},
    /*   9 */ {"Unknown data type", "Unbekannter Datentyp"},
    /*  10 */ {"Variable is not defined\nor\na hexadecimal value must begin with a numeral.\nPlease prefix a 0 to the hexdecimal value.",
               "Variable ist nicht definiert\noder\neine Hex-Zahl muß mit einer Ziffer beginnen.\nBitte setzen Sie ggf. eine 0 vor die Zahl.\n"},
    /*  11 */ {") missing", "Es fehlt eine )"},
    /*  12 */ {"[ missing", "Es fehlt eine ["},
    /*  13 */ {"] missing", "Es fehlt eine ]"},
    /*  14 */ {"", ""},
    /*  15 */ {"In this case you can only use a number or a global parameter.",
               "Es ist nur eine Zahl oder ein globaler Parameter erlaubt"},
    /*  16 */ {"This index of DATA is not defined", "Dieser Index von DATA ist nicht definiert"},
    /*  17 */ {"This instruction is not defined for the selected processor",
               "Dieser Befehl ist für den gewählten Prozessor nicht definiert"},
    /*  18 */ {"The Tarvo-system does not respond.\nCheck if the correct driver is loaded.",
               "Das Tarvo-System reagiert nicht.\nÜberprüfen Sie, ob der richtige Treiber geladen ist."},
    /*  19 */ {"With the T2 you cannot use an INTEGER in a DATA-structure. Use SHORT or LONG.",
               "Beim T2 wird in der DATA-Struktur kein INTEGER unterstützt. Bitte verwenden Sie SHORT oder LONG."},
    /*  20 */ {"You use NEXT without FOR...TO.", "Es wird ein NEXT ohne ein FOR...TO benutzt."},
    /*  21 */ {"Use DIM only at the beginning of the source code.", "DIM darf nur am Programmanfang benutzt werden."},
    /*  22 */ {"In the index of the DATA-structure you can only use a constant or a defined variable.\nCalculations are not permitted.",
               "Im Index der DATA-Struktur darf nur eine Konstante oder eine definierte Variable stehen.\nBerechnungen sind nicht erlaubt."},
    /*  23 */ {"You cannot use an array-element as index in DATA-structures. Please use an auxiliary variable.",
               "Es darf kein Array-Element als Index in DATA-Strukturen benutzt werden. Bitte benutzen Sie eine Hilfsvariable."},
    /*  24 */ {"You use an ENDIF too often.", "Hier ist ein ENDIF zu viel."},
    /*  25 */ {"You use an ELSE too often.", "Hier ist ein ELSE zu viel."},
    /*  26 */ {"The second index of the DATA-structure is missing.", "Es fehlt der zweite Index der DATA-Struktur."},
    /*  27 */ {"In this case you can only use a local variable.", "Hier darf nur eine lokale Variable benutzt werden."},
    /*  28 */ {"", ""},
    /*  29 */ {"A colon is missing or you use an expression as a variable.",
               "Hier fehlt ein Doppelpunkt oder Sie benutzen einen feststehenden Ausdruck als Variable."},
    /*  30 */ {"You cannot use LONG variables in this context.", "In diesem Zusammenhang werden keine LONG- Variablen zugelassen."},
    /*  31 */ {"Only 254 DATA-structures are permitted.", "Es sind maximal 254 DATA-Strukturen zulässig."},
    /*  32 */ {"Only 19 DATA-structures are permitted.", "Es sind maximal 19 DATA-Strukturen zulässig."},
    /*  33 */ {"Multi dimensional arrays are not permitted.", "Es sind keine mehrdimensionalen Arrays erlaubt."},
    /*  34 */ {"NEXT missing.", "Es fehlt ein NEXT in Ihrem Programm."},
    /*  35 */ {"ENDIF missing.", "Es fehlt ein ENDIF in Ihrem Programm."},
    /*  36 */ {"UNTIL missing.", "Es fehlt ein UNTIL in Ihrem Programm."},
    /*  37 */ {"A valid comparison operator is missing.", "Es fehlt ein gültiger Vergleichsoperator."},
    /*  38 */ {"An AND or an OR is missing.", "Es fehlt ein AND oder ein OR."},
    /*  39 */ {"A ( is missing", "Es fehlt eine ("},
    /*  40 */ {"The file will be to large.", "Die Datei wird zu groß."},
    /*  41 */ {"Unknown condition or value in #IF.", "Unbekannte Bedingung oder unbekannter Wert bei #IF."},
    /*  42 */ {"An ENDSUB is missing.", "Es fehlt ein ENDSUB in Ihrem Programm."},
    /*  43 */ {"The file could not be found.", "Die Datei konnte nicht gefunden werden."},
    /*  44 */ {"You try to jump to a label which is not defined.",
               "Sie versuchen auf eine Marke zu springen, die nicht definiert ist."},
    /*  45 */ {"The loop variable in a FOR...NEXT loop has to be a local integer.",
               "Die Laufvariable in einer FOR...NEXT-Schleife muß eine lokale Integervariable sein."},
    /*  46 */ {"The SUB/FUNCTION calls are nested too deeply (more than 100) or call themselves.",
               "Die SUB/FUNCTION-Aufrufe sind zu tief verschachtelt (mehr als 100) oder rufen sich selbst auf."},
    /*  47 */ {"An ENDFUNCTON is missing.", "Es fehlt ein ENDFUNCTON in Ihrem Programm."},
    /*  48 */ {"Multiple assignments are not allowed.", "Mehrfach-Zuweisungen sind nicht erlaubt."},
    /*  49 */ {"Please use a period (.) instead of a comma\nas a decimal separator in float values.",
               "Verwenden Sie bitte in Floatzahlen einen Punkt\nund kein Komma als Trennzeichen."},
    /*  50 */ {"The total of parameters does not match the definition.",
               "Die Anzahl der Parameter stimmt nicht mit der Definition überein."},
    /*  51 */ {"The line exceeds the limit of 255 characters.", "Die Zeile ist länger als 255 Zeichen."},
    /*  52 */ {"Insufficient memory for this process.", "Nicht genügend Speicher für diesen Prozess vorhanden."},
    /*  53 */ {"Process 2 was removed from internal memory, because of insufficient internal memory.",
               "Prozess 2 mußte aus dem internen Speicher entfernt werden."},
    /*  54 */ {"In this case the used data type is not permitted.", "Der Datentyp ist hier nicht zulässig."},
    /*  55 */ {"You cannot declare more than five variables as ...AT REGISTER.",
               "Es dürfen maximal fünf Variablen als ...AT REGISTER deklariert sein."},
    /*  56 */ {"", ""},
    /*  57 */ {"This definition is invalid.", "Diese Definition ist ungültig."},
    /*  58 */ {"If data type is integer use ABSI instead of ABS.",
               "Beim Datentyp Integer verwenden Sie bitte ABSI statt ABS."},
    /*  59 */ {"SELECTCASE missing.", "Es fehlt ein SELECTCASE."},
    /*  60 */ {"A STRING could only be passed to libraries by reference (BYREF).",
               "Ein STRING darf nur bei Referenz (BYREF) an Libraries übergeben werden."},
    /*  61 */ {"For CASE you can only use integers from 0 to 255.", "Für CASE ist nur ein Integer von 0 bis 255 möglich."},
    /*  62 */ {"ENDSELECT missing.", "Es fehlt ein ENDSELECT."},
    /*  63 */ {"CASE value is already used.", "CASE-Wert wird schon benutzt."},
    /*  64 */ {"", ""},
    /*  65 */ {"The passed parameter must be a variable or an array element.",
               "Der Übergabe-Parameter muß eine Variable oder ein Arrayelement sein."},
    /*  66 */ {"The passed parameter is not an array.", "Der Übergabe-Parameter ist kein Array."},
    /*  67 */ {"A parameter is invalid.", "Ein Parameter ist ungültig."},
    /*  68 */ {"There is code before INIT:\nor\nINIT: is missing.", "Vor dem INIT: befindet sich Code\noder\nINIT: fehlt."},
    /*  69 */ {"A DOUBLE could only be passed to libraries by reference (BYREF).",
               "Ein DOUBLE darf nur bei Referenz (BYREF) an Libraries übergeben werden."},
    /*  70 */ {"You try to import a library,\nwhich contains a LIB_SUB/LIB_FUNCTION\nthat matches an instruction name.",
               "Sie versuchen eine Library einzubinden,\ndie eine LIB_SUB/LIB_FUNCTION beinhaltet,\ndie mit einem Befehlsnamen identisch ist."},
    /*  71 */ {"Wrong library version number. \nPlease compile the library again \nor \ntry to get a newer version of the library file.",
               "Falsche Library-Versionsnummer. \nBitte übersetzen Sie die Library neu \noder \nbesorgen sie sich eine neuere Version der Library."},
    /*  72 */ {"Data types must match if you pass them ByRef.",
               "Bei der Übergabe mit BYREF müssen die Datentypen übereinstimmen."},
    /*  73 */ {"The variable is not an array.", "Die Variable ist kein Array."},
    /*  74 */ {"BYREF or BYVAL missing.", "Es fehlt ein BYREF oder BYVAL."},
    /*  75 */ {"Data type of function missing.", "Es fehlt der Datentyp der Funktion."},
    /*  76 */ {"LIB_ENDSUB or LIB_ENDFUNCTION is missing.", "Es fehlt ein LIB_ENDSUB oder LIB_ENDFUNCTION."},
    /*  77 */ {"No subroutine or function opened.", "Es ist keine Subroutine oder Function geöffnet."},
    /*  78 */ {"Arrays must be passed BYREF.", "Arrays müssen BYREF übergeben werden."},
    /*  79 */ {"Array index missing.", "Der Array-Index fehlt."},
    /*  80 */ {"The returnvalue of the function is unknown.", "Der Rückgabewert der Funktion ist unbekannt."},
    /*  81 */ {"The returnvalue STRING is not allowed. Please pass this STRING as parameter ByRef.",
               "Der Rückgabewert STRING ist bei Funktionen nicht erlaubt. Bitte übergeben Sie diesen STRING als Parameter BYREF."},
    /*  82 */ {"The returnvalue DOUBLE is not allowed. Please pass this DOUBLE as parameter ByRef.",
               "Der Rückgabewert DOUBLE ist bei Funktionen nicht erlaubt. Bitte übergeben Sie diesen DOUBLE als Parameter BYREF."},
    /*  83 */ {"AS is missing.", "Ein AS fehlt."},
    /*  84 */ {"The arraysize must be defined with a constant in decimal notation.",
               "Als Arraygröße sind nur Konstanten in dezimaler Schreibweise erlaubt."},
    /*  85 */ {"Local multi dimensional arrays are not permitted.", "Lokale mehrdimensionale Arrays sind nicht erlaubt."},
    /*  86 */ {"Double arrays are not permitted.", "DOUBLE sind als Array nicht erlaubt."},
    /*  87 */ {"Strings are not permitted in this context.", "Strings sind hier nicht erlaubt."},
    /*  88 */ {"Double expressions must not be mixed up with other data types.",
               "DOUBLE-Ausdrücke dürfen nicht mit anderen Datentypen gemischt werden."},
    /*  89 */ {"You use UNTIL without DO.", "Es wird ein UNTIL ohne ein DO benutzt."},
    /*  90 */ {"( is not allowed here.", "( ist hier nicht erlaubt."},
    /*  91 */ {"Array must be passed without an index.", "Ein Array muß ohne Index übergeben werden."},
    /*  92 */ {"An array is passed without [] at the sub/function declaration.",
               "Array wurde ohne [] an eine Sub/Function übergeben."},
    /*  93 */ {"END is only allowed in EVENT-section. Please use EXIT.",
               "END kann nur im EVENT- Abschnitt benutzt werden. Bitte benutzen Sie EXIT."},
    /*  94 */ {"EXIT is not allowed in EVENT-section. Please use END.",
               "EXIT kann nicht im EVENT- Abschnitt benutzt werden. Bitte benutzen Sie END."},
    /*  95 */ {"This expression is not allowed in libraries.", "Der Ausdruck ist in Libraries nicht erlaubt."},
    /*  96 */ {"Strings can not be put in parentheses.", "STRING Ausdrücke dürfen nicht geklammert werden."},
    /*  97 */ {"This name is invalid.", "Ungültiger Name."},
    /*  98 */ {"Library procedure or function not found. Please import all needed librarys.",
               "Library Procedure oder Funktion nicht gefunden. Bitte binden Sie alle benötigten Librarys ein."},
    /*  99 */ {"A value is in this context not allowed.", "Ein Wert liegt außerhalb des Wertebereiches."},
    /* 100 */ {"Wrong processor.", "Falscher Prozessor."},
    /* 101 */ {"This tocken is not allowed in lowinit.", "Ausdruck ist im Low Init nicht erlaubt."},
    /* 102 */ {"Could not find a SUB with the specified name.",
               "Es konnte keine SUB mit dem angegebenen Namen gefunden werden."},
    /* 103 */ {"Invalid File.", "Datei hat ein ungültiges Format."},
    /* 104 */ {"#ENDIF missing.", "Es fehlt ein #ENDIF in Ihrem Programm."},
    /* 105 */ {"Not enough memory or memory access error.", "Nicht genug Speicher oder Speicherzugriffsfehler."},
    /* 106 */ {"This token is not allowed in init.", "Ausdruck ist im Init nicht erlaubt."},
    /* 107 */ {"This token is not allowed in event.", "Ausdruck ist im Event nicht erlaubt."},
    /* 108 */ {"This token is not allowed in finish.", "Ausdruck ist im Finish nicht erlaubt."},
    /* 109 */ {"This token is only allowed for an external process.",
               "Ausdruck ist nur bei einem externen Prozess erlaubt."},
    /* 110 */ {"Instead of SLEEP() use P1_SLEEP, P2_SLEEP or CPU_SLEEP.",
               "Statt SLEEP() verwenden Sie bitte P1_SLEEP, P2_SLEEP oder CPU_SLEEP."},
    /* 111 */ {"File size limit is exceeded (binary file size > 1 MByte).",
               "Maximale Dateigröße ist überschritten (Binärdatei > 1 MByte)."},
    /* 112 */ {"This expression is already defined.", "Der Ausdruck ist schon definiert."},
    /* 113 */ {"No Index allowed at Fifos.", "Bei Fifos ist kein Index erlaubt."},
    /* 114 */ {"Constant is not permitted for this assembler instruction.", "Dieser Assemblerbefehl erlaubt keine Konstante."},
    /* 115 */ {"This assembler instruction requires a constant.", "Dieser Assemblerbefehl benötigt eine Konstante."},
    /* 116 */ {"Float constants are not permitted.", "Float-Konstanten sind nicht erlaubt."},
    /* 117 */ {"A label is defined more than one time.", "Ein Label existiert mehrfach."},
    /* 118 */ {"This label does not exist.", "Dieses Sprungziel existiert nicht."},
    /* 119 */ {"Invalid option.", "Ungültige Option."},
    /* 120 */ {"Password does not match with EEprom.", "Passwort stimmt nicht mit EEprom überein."},
};
// clang-format on

constexpr int kTableSize = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
// The array takes its size from its rows, so a row lost or added by mistake stops the build here
// instead of shifting the numbers behind it. Two swapped rows keep the count at 121 and pass
// unnoticed. Whoever adds message 121 must raise this count to 122; the range check in
// CompileErrorText follows by itself.
static_assert(kTableSize == 121, "the table holds the numbers 0 to 120");

// The texts as Windows-1252 bytes, converted once.
const std::vector<std::string>& Converted(bool english) {
    // Index 0 is German and index 1 English. The vectors are built at the first request and not at
    // program start. The table consists of constant pointers and needs no start-up code, so a text
    // can be had even while other files still initialise their globals.
    static std::vector<std::string> texts[2];
    // Guards both languages together. If two threads ask for their first text at the same moment,
    // one converts and the other waits until both vectors are full. Later calls only read, so they
    // need no lock, as long as nothing else changes the vectors.
    static std::once_flag once;
    // Both languages are converted in one go, whichever was asked for. With a single flag,
    // converting only the requested one would leave the other vector empty for good, and a later
    // request in that language would index into nothing. The lambda captures nothing because the
    // vectors are static.
    std::call_once(once, [] {
        // Runs upwards and appends to both vectors in every pass, so the index in a vector stays
        // equal to the error number. The rows with empty texts must be converted as well: skipping
        // row 0 alone would move every message down by one.
        for (int i = 0; i < kTableSize; ++i) {
            // In "groß" the last letter is C3 9F in UTF-8 and the single byte DF in Windows-1252.
            // A new text may only use characters that Windows-1252 has, since the messages leave
            // here in that encoding.
            texts[0].push_back(port::Utf8ToCp1252(kErrorTexts[i].german));
            // The English texts are plain ASCII, which has the same bytes in both encodings. They
            // take the same path anyway, so an English text with a special character needs no
            // change here.
            texts[1].push_back(port::Utf8ToCp1252(kErrorTexts[i].english));
        }
    });
    // Returned by reference, which CompileErrorText depends on: it hands out a pointer into one of
    // these strings. With a copy, that pointer would refer to a string destroyed at the end of the
    // statement.
    return texts[english ? 1 : 0];
}

} // namespace

// The pointer belongs to the static table: the caller must not free it, and it stays valid until
// the program shuts down, across later calls and in either language. The text may contain line
// breaks, as message 18 does between its two sentences, so code that shows it on one line has to
// deal with them.
const char* CompileErrorText(int number, bool english) {
    // Accepts 0 to 120. A number outside gives an empty text and not a null pointer, so the result
    // can go straight into a string. This covers the -1 that BuildMessage uses for "no error
    // number". Callers cannot tell this from the unused numbers 0, 14, 28, 56 and 64, which are
    // empty too.
    if (number < 0 || number >= kTableSize) return "";
    // The cast relies on the check above, as -1 would become a huge index. For number 11, English
    // reads entry 11 of the second vector, ") missing", and German the same entry of the first,
    // "Es fehlt eine )".
    return Converted(english)[static_cast<size_t>(number)].c_str();
}

