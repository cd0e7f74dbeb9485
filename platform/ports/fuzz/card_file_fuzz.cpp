/*
 * Runs one arbitrary input through both card text parsers and checks that an accepted state
 * survives being written and read again.
 */
#include "card_file_fuzz.h"

#include "link_card.h"

namespace ports::sim {

bool FuzzCardFileOnce(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LinkCardConfig config;
    std::string error;
    // The result is dropped: a rejected card file is an ordinary outcome, not a failure.
    ParseLinkCardConfig(text, config, error);
    LinkCardState state;
    if (!ParseLinkCardState(text, state)) return true;
    const std::string saved = SerializeLinkCardState(state);
    LinkCardState again;
    return ParseLinkCardState(saved, again) && SerializeLinkCardState(again) == saved;
}

} // namespace ports::sim
