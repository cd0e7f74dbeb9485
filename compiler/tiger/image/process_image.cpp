/*
 * Turns a finished TigerSHARC program into the bytes of its process file and writes them.
 * TigerImageBytes reads g_ImageState_tiger and g_RuntimeCallFixups besides its arguments, so both
 * must hold their final values first: the section addresses as the jump pass leaves them, the
 * constant table already turned into words. WriteProcessImage_tiger builds the whole image in
 * memory before it hands it to the file replacement.
 */
#include "tiger/image/process_image.h"
#include "tiger/image/image_state.h"

#include "control_flow.h"
#include "le_words.h"
#include "port.h"

#include <filesystem>

namespace {

// Highest byte first: 0x12345678 goes out as 12 34 56 78. Only the code words take this order; the
// other words of the image are little-endian.
void PutBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 3; k >= 0; --k)
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

} // namespace

std::vector<uint8_t> TigerImageBytes(const std::vector<uint32_t>& code, const TigerImageFields& f) {
    const auto& s = g_ImageState_tiger;
    const size_t n = code.size();
    std::vector<uint8_t> out;
    // The 41 fixed words are 29 of header, 8 of section table, the DATA count and 3 closing words.
    // A fix-up adds 2 words, a DATA structure 5.
    out.reserve(
        4 * (41 + n + 2 * g_RuntimeCallFixups.size() + s.ConstTableWords.size() + 5 * f.dataStructs.size()));
    // A header word is known only by its position, so the order must stay. The 64-bit entries let
    // the address differences be taken without int overflow; the two context addresses are stored
    // relative to FINISH.
    const int64_t header[29] = {f.version,
                                3000000,
                                f.processNumber,
                                static_cast<int64_t>(n),
                                0,
                                f.stack1,
                                1,
                                f.stack2,
                                2,
                                s.SegmentWords[0],
                                s.SegmentWords[1],
                                s.SegmentWords[2],
                                s.SegmentWords[3],
                                static_cast<int64_t>(s.ConstTableWords.size()),
                                2,
                                f.eventSource == 1 ? 1 : 0,
                                s.InitHighAddress,
                                s.EventPointerAddress,
                                s.FinishPointerAddress,
                                int64_t(s.SaveContextPointerAddress) - s.FinishPointerAddress,
                                int64_t(s.RestoreContextPointerAddress) - s.FinishPointerAddress,
                                f.priority,
                                f.level,
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<int64_t>(g_RuntimeCallFixups.size())};
    for (int64_t w : header)
        port::AppendLE32(out, w);
    for (uint32_t w : code)
        PutBE(out, w);
    for (const auto& fixup : g_RuntimeCallFixups) {
        port::AppendLE32(out, fixup->m_Routine);
        port::AppendLE32(out, fixup->m_Position);
    }
    // A section ends where the next begins, so the four lengths add up to the code size: addresses
    // 8, 20 and 40 with 64 code words give 8, 12, 20 and 24.
    const int64_t lengths[4] = {s.InitHighAddress, int64_t(s.EventPointerAddress) - s.InitHighAddress,
                                int64_t(s.FinishPointerAddress) - s.EventPointerAddress,
                                static_cast<int64_t>(n) - s.FinishPointerAddress};
    for (int k = 0; k < 4; ++k) {
        port::AppendLE32(out, lengths[k]);
        port::AppendLE32(out, f.sectionMemoryClass[k]);
    }
    for (uint32_t w : s.ConstTableWords)
        port::AppendLE32(out, w);
    // The header does not carry this count, so it stands directly before the records.
    port::AppendLE32(out, static_cast<int64_t>(f.dataStructs.size()));
    for (const auto& d : f.dataStructs) {
        port::AppendLE32(out, d.number);
        port::AppendLE32(out, d.type);
        port::AppendLE32(out, d.size);
        port::AppendLE32(out, d.memoryClass);
        port::AppendLE32(out, d.fifo);
    }
    port::AppendLE32(out, f.delay);
    port::AppendLE32(out, f.loops);
    port::AppendLE32(out, 1011);
    return out;
}

bool WriteProcessImage_tiger(const std::string& path, const std::vector<uint32_t>& code,
                             const TigerImageFields& fields) {
    const std::vector<uint8_t> bytes = TigerImageBytes(code, fields);
    // The old image stays whole when the new one cannot be written.
    return port::ReplaceFileBytes(path,
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  nullptr, port::LinkMode::Replace);
}
