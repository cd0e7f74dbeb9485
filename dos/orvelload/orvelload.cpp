#include "orvelload.h"

#include <algorithm>

#include "port.h"
#include "process_file.h"

namespace dos {

namespace {

constexpr const char* kNoAnswer =
    "Der Transputer meldet sich nicht.\n Bitte laden Sie zuerst den Treiber der Karte.\n";
constexpr const char* kBadFile = "Die Datei ist fehlerhaft und wurde nicht geladen.\n";
constexpr size_t kCodeBlock = 6000;

} // namespace

bool Orvelload::AskOldVersion() {
    env_.out.Write("Die gewuenschte Datei wurde mit einer alten Compilerversion kompiliert.\n Soll trotzdem "
                   "versucht werden den Treiber zu laden? (j/N)\n");
    for (;;) {
        int key = env_.keys.ReadKey();
        if (key == 'j') return true;
        if (key == 'n' || key == 13) return false;
    }
}

void Orvelload::Pause() {
    int start = env_.clock.Hundredths();
    while ((env_.clock.Hundredths() - start + 100) % 100 < 10) {
    }
}

int Orvelload::QueryCardDriver(int16_t base) {
    if (base < 1) return 1;
    LinkPort link = Link(base);
    if (LinkSendByte(link, 255) == 255) {
        env_.out.Write(kNoAnswer);
        return 3;
    }
    int reply = LinkReceiveByte(link);
    if (reply == 118) {
        cardType_ = LinkReceiveByte(link);
        secondByte_ = LinkReceiveByte(link);
        driverVersion_ = LinkReceiveLong(link);
        if (driverVersion_ / 1000 == 2000) return 1;
        return AskOldVersion() ? 1 : 2;
    }
    if (reply == 119) return AskOldVersion() ? 1 : 2;
    if (reply == 255) {
        env_.out.Write(kNoAnswer);
        return 3;
    }
    return reply;
}

int Orvelload::LoadProcessOverLink(const std::string& fileName, int16_t base) {
    if (QueryCardDriver(base) > 1) return 0;
    const bool linked = base >= 1;
    ports::BinaryFile file;
    if (!file.Open(fileName)) {
        env_.out.Write("Die gewuenschte Datei konnte nicht gefunden werden.\n");
        return 0;
    }
    if (file.Size() == 0) {
        env_.out.Write(kBadFile);
        return 0;
    }
    std::string last = file.ReadAt(file.Size() - 1, 1);
    const bool oldFormat = last.empty() || last[0] == 0 || last[0] == 'F';
    int32_t version = 0;
    if (oldFormat) {
        if (!AskOldVersion()) return 0;
    } else {
        uint64_t tail = file.Size() < 7 ? file.Size() : 7;
        version = port::StrToL32(file.ReadAt(file.Size() - tail, 7), 10);
        if (version / 1000 != 2000 && !AskOldVersion()) return 0;
    }

    // The whole file is checked before the card hears of it.
    const std::string headerWindow = file.ReadAt(0, kHeaderWindow);
    std::optional<ProcessHeader> header =
        ParseProcessHeader(headerWindow, oldFormat, linked && cardType_ == 146);
    if (!header || header->codeStart + static_cast<uint64_t>(header->codeSize) > file.Size()) {
        env_.out.Write(kBadFile);
        return 0;
    }
    const uint64_t codeEnd = header->codeStart + static_cast<uint64_t>(header->codeSize);
    std::optional<ProcessTrailer> trailer =
        ParseProcessTrailer(file.ReadAt(codeEnd, kTrailerWindow), version);
    if (!trailer) {
        env_.out.Write(kBadFile);
        return 0;
    }
    const int32_t generation = version / 1000;
    const ProcessHeader& h = *header;
    const ProcessTrailer& t = *trailer;
    const int n = h.processNumber;

    if (linked) {
        LinkPort link = Link(base);
        LinkSendByte(link, 33);
        LinkSendByte(link, static_cast<int16_t>(2 * n + 100));
        Pause();
        if (LinkSendByte(link, static_cast<int16_t>(2 * n + 198)) == 255) {
            env_.out.Write(kNoAnswer);
            return 0;
        }
        if (h.internalFlag >= 0) LinkSendByte(link, h.internalFlag == 1 ? 1 : 0);
        LinkSendLong(link, h.memoryNeed);
        LinkSendByte(link, h.dataCount);
        for (const ProcessDataRow& r : h.rows) {
            LinkSendWord(link, r.number);
            LinkSendByte(link, r.type);
            LinkSendLong(link, r.count);
        }
        // The length is even; an odd code is followed by the pad byte 0.
        const uint64_t length = (static_cast<uint64_t>(h.codeSize) + 1) & ~uint64_t{1};
        LinkSendLong(link, static_cast<int32_t>(length));
        for (uint64_t done = 0; done < length; done += kCodeBlock) {
            std::string block = file.ReadAt(h.codeStart + done, kCodeBlock);
            if (block.size() > static_cast<size_t>(codeEnd - h.codeStart - done))
                block.resize(static_cast<size_t>(codeEnd - h.codeStart - done));
            block.resize(static_cast<size_t>(length - done < kCodeBlock ? length - done : kCodeBlock), '\0');
            for (char c : block)
                LinkSendByte(link, static_cast<uint8_t>(c));
        }
        if (LinkSendLong(link, t.fixupCount) == 255) {
            env_.out.Write(kNoAnswer);
            return 0;
        }
        for (const auto& [position, routine] : t.fixups) {
            LinkSendLong(link, position);
            LinkSendLong(link, routine);
        }
        if (generation >= 2000) {
            LinkSendByte(link, t.eventSource);
            LinkSendByte(link, t.priority);
            LinkSendLong(link, t.finishOffset);
        } else {
            LinkSendByte(link, 0);
            LinkSendByte(link, 255);
            if (LinkSendLong(link, 0) == 255) {
                env_.out.Write(kNoAnswer);
                return 0;
            }
        }
        if (cardType_ == 146) {
            int status = LinkReceiveByte(link);
            if (status == 2) {
                env_.out.Write("F\xFCr diesen Prozess ist nicht gen\xFCgend Speicher vorhanden.\n");
                return 0;
            }
            if (status == 3) {
                env_.out.Write("Prozess 2 mu\xDFte aus dem internem Speicher entfernt werden.\n");
                return 0;
            }
        }
    }
    file.Close();
    if (generation < 1004 || !linked) return 1;
    LinkPort link = Link(base);
    LinkSendByte(link, 34);
    LinkSendWord(link, static_cast<int16_t>(910 + n));
    LinkSendLong(link, t.delay);
    LinkSendByte(link, 34);
    LinkSendWord(link, static_cast<int16_t>(920 + n));
    LinkSendLong(link, t.loops);
    return 1;
}

int Orvelload::LoadProcessFileAtDefaultPort(const std::string& fileName) {
    return LoadProcessOverLink(fileName, 336);
}

int Orvelload::LoadDefaultProcessFile() {
    return LoadProcessFileAtDefaultPort("C:\\TARVO\\TARVO.T81");
}

int OrvelloadMain(const std::vector<std::string>& args, LoaderEnv env) {
    if (args.empty()) {
        env.out.Write("ORVELLOAD DATEINAME [/sl = Linkadresse (z.B.: /sl=336) ]\n");
        return 0;
    }
    int16_t base = 336;
    if (args.size() > 2 || (args.size() == 2 && args[1].compare(0, 3, "/sl") != 0)) {
        env.out.Write("ORVELLOAD DATEINAME [/sl = Linkadresse (z.B.: /sl=336)]\n");
        return 2;
    }
    if (args.size() == 2) {
        const std::string_view text = args[1].size() > 4 ? std::string_view(args[1]).substr(4) : "";
        const int32_t value = port::Atoi32(text);
        // A number past 16 bits would wrap to another port: refused as written.
        if (value < INT16_MIN || value > INT16_MAX) {
            size_t used = 0;
            port::StrToL32(text, 10, &used);
            std::string_view number = text.substr(0, used);
            number.remove_prefix(std::min(number.find_first_not_of(" \t"), number.size()));
            env.out.Write("Die Linkadresse " + std::string(number) + " ist ung\xFCltig.\n");
            return 1;
        }
        base = static_cast<int16_t>(value);
    }
    Orvelload loader(env);
    if (loader.LoadProcessOverLink(args[0], base) != 1) return 1;
    env.out.Write("Die Datei ist erfolgreich geladen worden.\n");
    return 0;
}

} // namespace dos
