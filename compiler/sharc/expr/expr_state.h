// Per-build globals of the expression stage: the register pool, the
// temporaries counters and the flags of dry runs and conditions.
#pragma once

#include "sharc/expr/data_types.h"
#include "sharc/expr/register_pool.h"

#include "core/build_request.h"
#include "core/diagnostics.h"

#include <map>
#include <string>

struct ExprState_adsp {
    // The build's debug mode, which the generators read: run-time index
    // checks and the process error word.
    int debugMode = 0;
    // Where the build's messages go: its context's sink (none: MainFrame()).
    CDiagnostics* diagnostics = nullptr;
    int languageEnglish = 1;   // the language of its messages
    int warningsEnabled = 1;   // 0 while a dry run compiles
    int doubleOperandSeen = 0; // set by the token constructor for a DOUBLE variable
    // Declared number of characters of each STRING variable and DATA string, by
    // encoded symbol; the string copies never write past it.
    std::map<std::string, int> stringCapacities;
    // The register that addresses the string being assigned, and its capacity.
    std::string stringTargetRegister;
    int stringTargetCapacity = -1;
    TempCounters_adsp temps;
    bool operator==(const ExprState_adsp&) const = default;
};
extern ExprState_adsp g_ExprState_adsp;

// Where this build reports: the sink its context named, else MainFrame().
CDiagnostics& BuildDiagnostics_adsp();
// What the code below the entry points reports through, as the front end's
// or the library build's start took it from the context: the sink and the
// language, the two as a context for core's reporting forms.
void TakeReporting_adsp(const BuildContext& context);
bool BuildInEnglish_adsp();
BuildContext ReportingContext_adsp();

inline auto& g_WarningsEnabled = g_ExprState_adsp.warningsEnabled;
inline auto& g_DoubleOperandSeen = g_ExprState_adsp.doubleOperandSeen;
inline auto& g_StringCapacities_adsp = g_ExprState_adsp.stringCapacities;
inline auto& g_IntTempsInUse_adsp = g_ExprState_adsp.temps.intInUse;
inline auto& g_FloatTempsInUse_adsp = g_ExprState_adsp.temps.floatInUse;
inline auto& g_DoubleTempsInUse_adsp = g_ExprState_adsp.temps.doubleInUse;
inline auto& g_IntTempsDeclared_adsp = g_ExprState_adsp.temps.intDeclared;
inline auto& g_FloatTempsDeclared_adsp = g_ExprState_adsp.temps.floatDeclared;
inline auto& g_DoubleTempsDeclared_adsp = g_ExprState_adsp.temps.doubleDeclared;
// The capacity of a symbol, -1 when none was declared.
int StringCapacity_adsp(const std::string& symbol);
// The capacity of the string a string assignment writes when `targetRegister`
// is the register that addresses it, else -1 (other destinations, such as the
// temporaries of built-in functions, have no declared capacity).
int StringTargetCapacity_adsp(const std::string& targetRegister);

// Marks `targetRegister` as addressing a string of `capacity` characters while
// the object lives (the string assignment's right-hand side).
class StringTargetScope_adsp {
public:
    StringTargetScope_adsp(const std::string& targetRegister, int capacity);
    ~StringTargetScope_adsp();
    StringTargetScope_adsp(const StringTargetScope_adsp&) = delete;
    StringTargetScope_adsp& operator=(const StringTargetScope_adsp&) = delete;

private:
    std::string m_SavedRegister;
    int m_SavedCapacity;
};
