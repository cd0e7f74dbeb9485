// A live allocator and stand-ins for the element address and expression
// services, for the bus statement and emitter tests.
#pragma once

#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"
#include "tiger/stmt/bus.h"

#include "build_settings.h"
#include "compile_error.h"
#include "tests/test_support.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

struct ElementFlags {
    int ok = 1, known = 0, alignment = 0, external = 1;
};

class BusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        savedDebug = g_DebugMode_tiger;
        g_DebugMode_tiger = 0;
        savedServices = g_BusServices_tiger;
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        // Must come before the free counts are taken, or the reserved registers would later look
        // like a leak.
        g_TigerRegisterAllocator->ReserveSystemRegisters();
        g_BusServices_tiger.elementAddress = [this](const std::string& element, const std::string& target,
                                                    int, int* ok, int* known, int* alignment, int* external) {
            // The lookup tests for the key first, since operator[] alone would add an entry for
            // every unknown element.
            const ElementFlags f = elements.count(element) ? elements[element] : ElementFlags{};
            *ok = f.ok;
            *known = f.known;
            *alignment = f.alignment;
            // A caller that doesn't need this answer may pass null.
            if (external) *external = f.external;
            return "(" + element + " -> " + target + ")\n";
        };
        g_BusServices_tiger.expressionToRegister = [this](const std::string& text, std::string& reg, int,
                                                          int compute, int firstFile, int) {
            // A register variable: its register comes back as it is.
            if (text == "LOCKED") {
                reg = locked = firstFile ? "J25" : "K25";
                // Bound only on the first request, but claimed on each one, so the caller can
                // release the register every time as it does with a scratch register.
                if (!g_TigerRegisterAllocator->IsRegisterBoundToVariable(reg))
                    g_TigerRegisterAllocator->LockRegisterToVariable(reg, text, 3);
                g_TigerRegisterAllocator->ClaimRegister(reg);
                return std::string();
            }
            // A real register is taken from the allocator, so an emitter that forgets to release
            // it is caught by ExpectAllReleased.
            reg = AllocRegisterIn_tiger(compute, firstFile, 3);
            return "(" + text + " -> " + reg + ")\n";
        };
        // A fixed start makes label names predictable: the first label drawn is MASPRUNGINTERN7.
        g_InternalLabelCounter = 7;
        freeBefore = FreeCounts();
    }
    void TearDown() override {
        g_BusServices_tiger = savedServices;
        g_DebugMode_tiger = savedDebug;
        ResetCompilerState_tiger();
    }
    // One count per compute block and register file, kept apart so that a surplus in one can't
    // hide a loss in another.
    std::array<int, 4> FreeCounts() const {
        return {g_TigerRegisterAllocator->CountFreeRegisters(1, 1),
                g_TigerRegisterAllocator->CountFreeRegisters(1, 0),
                g_TigerRegisterAllocator->CountFreeRegisters(0, 1),
                g_TigerRegisterAllocator->CountFreeRegisters(0, 0)};
    }
    // Every register taken since SetUp (or the last call) was given back.
    void ExpectAllReleased() const { EXPECT_EQ(FreeCounts(), freeBefore); }
    void Remember() { freeBefore = FreeCounts(); }
    static int Lines(const std::string& text) {
        int n = 0;
        for (char c : text)
            n += c == '\n';
        return n;
    }
    static int Count(const std::string& text, const std::string& piece) {
        int n = 0;
        for (size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1))
            ++n;
        return n;
    }
    // Ends each line with a newline, the last one too, just as the emitters do.
    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        return text;
    }

    std::map<std::string, ElementFlags> elements;
    std::string locked; // the register the stand-in handed out for LOCKED
    std::array<int, 4> freeBefore{};
    BusServices_tiger savedServices;
    int savedDebug = 0;
};
