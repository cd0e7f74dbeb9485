#include "parameter_pane_logic.h"

#include "dialog_logic.h"
#include "mibo_channel.h"

#include <algorithm>

bool CParameterPaneLogic::Layout(int cy) {
    const int before = pos;
    extraRow = true;
    const int n = cy - 18;
    if (n <= 0) {
        visible = 1;
        maxPos = kFields;
    } else {
        const int rows = n / 20;
        int partial = 0;
        if (cy < 20 * rows + 36) {
            extraRow = false;
            partial = 1;
        }
        visible = std::clamp(2 * rows, 1, kFields);
        maxPos = std::max(79 - visible, 1);
        if (maxPos + partial < pos) {
            pos = maxPos;
            Arrange();
        }
    }
    if (pos < 1) {
        pos = 1;
        Arrange();
    }
    if (pos == 1 && visible >= kFields && maxPos == 1) extraRow = true;
    return pos != before;
}

void CParameterPaneLogic::Arrange() {
    pos = std::clamp(pos, 1, std::max(ScrollMax(), 1));
    pos |= 1;
    // Par 80 is the last; a pane with no room for a row would reach 81.
    pos = std::min(pos, kFields - 1);
}

void CParameterPaneLogic::OnScroll(Scroll code, int thumb) {
    switch (code) {
    case Scroll::LineUp:
        pos -= 2;
        break;
    case Scroll::LineDown:
        pos += 2;
        break;
    case Scroll::PageUp:
        pos -= visible;
        break;
    case Scroll::PageDown:
        pos += visible;
        break;
    case Scroll::Thumb:
        pos = thumb;
        break;
    case Scroll::Top:
        pos = 1;
        break;
    case Scroll::Bottom:
        pos = extraRow ? maxPos : maxPos + 1;
        break;
    }
    Arrange();
}

int CParameterPaneLogic::KeyDown(int j) {
    const int n = Parameter(j);
    if (n >= kFields) {
        pos = 1;
        Arrange();
        return 0;
    }
    if (n >= pos + visible - (extraRow ? 0 : 1)) {
        pos += 1;
        Arrange();
        return j;
    }
    return std::min(j + 1, kFields - 1);
}

int CParameterPaneLogic::KeyUp(int j) {
    const int n = Parameter(j);
    if (n <= 1) {
        pos = kFields;
        Arrange();
        // With all 80 shown this would be field 80 of 0..79.
        return std::min(extraRow ? visible : visible - 1, kFields - 1);
    }
    if (n <= pos) {
        pos -= 2;
        Arrange();
        return j;
    }
    return j - 1;
}

std::string CParameterPaneLogic::Label(int j) const {
    const int n = Parameter(j);
    if (n > kFields) return {};
    return (n < 10 ? " " : "") + std::to_string(n) + ":";
}

int CParameterPaneLogic::RowY(int row, int cy) {
    return cy >= 20 * row + 36 ? 18 + 20 * row : 1618;
}

std::string CParameterPaneLogic::ValueText(int j) const {
    if (!InRange(j)) return {};
    const int k = Parameter(j) - 1;
    return hex[size_t(k)] ? WriteHexText(polled[size_t(k)]) : std::to_string(polled[size_t(k)]);
}

void CParameterPaneLogic::FocusIn(int j, const std::string& text) {
    if (busy || !InRange(j)) return;
    textAtFocus = text;
    editing[size_t(j)] = true;
    sent[size_t(j)] = false;
}

CParameterPaneLogic::Send CParameterPaneLogic::SendParameter(int j, const std::string& text, bool enterKey,
                                                             const std::function<bool(int, int)>& send) {
    if (busy || !InRange(j)) return Send::Nothing;
    const auto f = size_t(j);
    // Only a field being edited is read; the others show the poll.
    if (!editing[f]) return Send::Nothing;
    busy = true;
    int32_t value = 0;
    const bool ok = hex[size_t(Parameter(j) - 1)] ? ReadHexText(text, value) : ParseDialogInt(text, value);
    if (!ok) {
        // The caller puts the text at focus back. A field left with it shows
        // the poll again; Enter keeps the field and its editing.
        if (!enterKey) editing[f] = false;
        busy = false;
        return Send::Refused;
    }
    Send result = Send::Nothing;
    if (enterKey) {
        lastSent[f] = value;
        sent[f] = true;
        send(Parameter(j), value);
        result = Send::Sent;
    } else {
        // A field left as it was is not written back: the program may have
        // changed that Par since the poll showed it.
        if (text != textAtFocus && (!sent[f] || lastSent[f] != value)) {
            send(Parameter(j), value);
            result = Send::Sent;
        }
        editing[f] = false;
    }
    busy = false;
    return result;
}

MiboPollCalls BindMiboChannelPollCalls() {
    return {ReadMiboValueBlock, ReadMiboRegisters, ReadMiboStatusWord};
}

CZentrelPollTick::Result CZentrelPollTick::Tick(const Inputs& in, const MiboPollCalls& calls,
                                                const MiboPollTargets& to) {
    if (in.busy) return Result::Skipped;
    if (!in.cyclicUpdate) {
        if (to.showWorkload) to.showWorkload(-1);
        return Result::Idle;
    }
    if (in.buildRunning) return Result::Skipped;
    if (in.deviceNumber <= 0 || !updating) {
        if (to.showWorkload) to.showWorkload(-1);
        return Result::Idle;
    }
    const auto fail = [&] {
        updating = false;
        if (to.stopPolling) to.stopPolling();
        return Result::Failed;
    };
    std::array<int32_t, kMiboValueBlockWords> block{};
    if (!calls.readValueBlock(block.data())) return fail();
    if (to.showParameters) to.showParameters(block.data());
    if (to.registerWindowOpen && to.registerWindowOpen()) {
        std::array<int32_t, kMiboRegisterWords> registers{};
        if (!calls.readRegisters(registers.data())) return fail();
        if (to.showRegisters) to.showRegisters(registers.data());
    }
    if (counter > 3) {
        int32_t status = 0;
        if (!calls.readStatus(&status)) return fail();
        if (to.showWorkload) to.showWorkload(status);
        const int32_t* delays = block.data() + 128;
        if (to.showDelays) to.showDelays(delays);
        if (to.processesWindowOpen && to.processesWindowOpen() && to.updateProcesses) {
            int16_t states[4];
            int32_t errors[4] = {};
            for (int i = 0; i < 4; ++i)
                states[i] = block[size_t(136 + i)] != 0 ? 2 : 1;
            to.updateProcesses(states, delays, errors);
        }
        counter = 0;
    } else {
        ++counter;
    }
    return Result::Polled;
}
