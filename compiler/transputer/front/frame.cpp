/*
 * Writes the fixed source lines that surround the user's program in each section table. The head
 * declares and sets the frame's variables and opens the event loop; the user's lines then go in,
 * and the tail closes the loop and completes the FINISH lines. Both halves need the same options,
 * because the tail closes or tests under the same conditions what the head opened or counted.
 */
#include "transputer/front/frame.h"

#include "build_settings.h"

namespace transputer {

namespace {

// The loop only watches the time until the next event is due.
bool Watches(const FrameOptions& o) {
    return o.eventNone == 0 && o.eventSource == 0 && o.fastStop != 0;
}

void AppendAll(SectionTable& table, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        table.Append(line);
}

} // namespace

// The three arrays run in parallel, so an entry must be added to all of them together.
void SectionTable::Append(std::string text, int lineNumber, int fileIndex) {
    texts.push_back(std::move(text));
    lineNumbers.push_back(lineNumber);
    fileIndexes.push_back(fileIndex);
}

void WriteFrameHead(const FrameOptions& o, SectionTable& dim, SectionTable& init, SectionTable& event) {
    const bool t2 = o.processorCode == 200;
    AppendAll(dim, {"DIM NWTIME AS INTEGER", "DIM GLOBALHEAP AS INTEGER", "DIM LOCALHEAP AS INTEGER",
                    "DIM ALTERHEAP AS INTEGER"});
    if (o.loopsSet > 0) dim.Append("DIM ANZAHLSCHLEIFE AS INTEGER");
    if (o.eventSource == 1) dim.Append("DIM WERTEVENT AS INTEGER");
    if (t2)
        AppendAll(dim, {"DIM @MUX AS INTEGER", "DIM @STC AS INTEGER", "DIM @EOC AS INTEGER",
                        "DIM @ADC1 AS INTEGER", "DIM @ADC2 AS INTEGER"});
    AppendAll(dim, {"DIM @LINK1IN AS INTEGER", "DIM @LINK1OUT AS INTEGER"});
    if (o.fastStop != 0) dim.Append("DIM @START AS INTEGER");

    AppendAll(init, {"IF (PROZESS_VERSION = 255) THEN", "PROZESS_VERSION = 1003", "@VERS = 1", "ENDIF"});
    if (o.loopsSet > 0) init.Append("ANZAHLSCHLEIFE = GLOBALSCHLEIFE");
    init.Append("INTPRIVREADY = 0");
    if (t2) {
        // The link words are 16-bit addresses: written negative they stay
        // INTEGER constants (800AH would be a LONG value).
        AppendAll(init, {"@MUX=7F00H", "@STC=7F08H", "@EOC=7F10H", "@ADC1=7F18H", "@ADC2=7F20H",
                         "@LINK1IN=-7FF6H", "@LINK1OUT=-7FFEH"});
    } else {
        AppendAll(init, {"@LINK1IN=-7FFFFFECH", "@LINK1OUT=-7FFFFFFCH"});
    }
    if (o.fastStop != 0) init.Append("@START=0");

    event.Append("DO");
    // The outer ELSE stays open here, so the wait and the user's EVENT lines fall into it until
    // the tail writes its ENDIF. With @START = 0 a pass either waits on the timer or, once at most
    // 11000 remain, sets @START = 1; the next pass then takes the ELSE and runs the EVENT lines.
    if (Watches(o)) {
        AppendAll(event, {"IF ( @START = 0 ) THEN",
                          "IF ( ( NWTIME + GLOBALDELAY - READ_TIMER() - 11000) > 0 ) THEN", "@asm@ldtimer"});
        event.Append(g_HighPriorityProcess ? "@asm@ldc 2710" : "@asm@ldc 9C");
        AppendAll(event, {"@asm@sum", "@asm@tin", "ELSE", "@START = 1", "ENDIF", "ELSE", "@START = 0"});
    }
    if (o.loopsSet > 0) event.Append("ANZAHLSCHLEIFE = ANZAHLSCHLEIFE - 1");
    if (o.eventSource == 1) event.Append("LINKIN(4,WERTEVENT,1)");
    if (o.eventNone == 0 && o.eventSource == 0)
        event.Append(g_DebugChecks ? "SAVE_WAIT(GLOBALDELAY)" : "WAIT(GLOBALDELAY)");
}

void WriteFrameTail(const FrameOptions& o, SectionTable& dim, SectionTable& event, SectionTable& finish) {
    if (Watches(o)) event.Append("ENDIF");
    // With a counter of 3, the decrement in the head leaves 2, 1 and 0 on successive runs of the
    // EVENT lines, and this test stops the loop after the third. It stands behind the ENDIF, so
    // passes that only watch the time test the counter without lowering it.
    if (o.loopsSet > 0)
        AppendAll(event,
                  {"IF (ANZAHLSCHLEIFE < 1) THEN", "PROZESS_RUNNING = 0", "INTPRIVREADY = 1", "ENDIF"});
    AppendAll(event, {"INTERNMAINTENDE", "UNTIL(PROZESS_RUNNING < 1)"});

    AppendAll(dim, {"DIM @REGSAV AS INTEGER", "DIM @MATEMP2,@MATEMP1 AS INTEGER", "DIM @MATEMP3 AS INTEGER",
                    "DIM @MATEMP4,@MATEMP5 AS INTEGER", "DIM @MATEMP6,@MATEMP7 AS INTEGER",
                    "DIM @STARTWERT,@REST,@LEER AS INTEGER", "DIM @LSTARTWERT,@LREST AS LONG",
                    "DIM @VERS AS INTEGER"});

    // SET_PRI_LOW() has to come ahead of the FINISH lines already in the table, and going to the
    // front of all three arrays keeps texts and positions aligned.
    if (o.hasFinishLabel) {
        finish.texts.insert(finish.texts.begin(), "SET_PRI_LOW()");
        finish.lineNumbers.insert(finish.lineNumbers.begin(), 0);
        finish.fileIndexes.insert(finish.fileIndexes.begin(), 0);
    }
    // The frame sets @VERS to 1 only when PROZESS_VERSION was 255 at initialisation.
    AppendAll(finish, {"IF (@VERS = 1) THEN", "PROZESS_RUNNING=-1", "ENDIF"});
}

} // namespace transputer
