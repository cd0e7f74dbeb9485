// Which global parameters (PAR_n, FPAR_n) a program uses, found by reading its
// text: the parameter bar colours their rows. A heuristic of its own, not the
// compiler's preprocessor: it never fails and reports nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The IDE settings the scan reads (#INCLUDE folder and the #IF tests).
struct UsedParameterSettings {
    std::string includeDirectory;
    int processorCode = 0;
    int boardMemorySize = 0;
    int debugMode = 0;
};

// Sets element k-1 of `parColors` / `fparColors` to `color` for every Par /
// FPar k (1 <= k < count, k <= 100) the program at `path` uses; other elements
// stay. All scan state lives in the call, so calls may run side by side.
void ScanUsedParameters(const std::string& path, std::span<uint32_t> parColors,
                        std::span<uint32_t> fparColors, uint32_t color, int count, int optimisationLevel,
                        const UsedParameterSettings& settings);

// The same with the IDE's own settings (g_IncludeDirectory, g_ProcessorCode,
// g_BoardMemorySize, g_DebugMode).
void ScanUsedParameters(const std::string& path, std::span<uint32_t> parColors,
                        std::span<uint32_t> fparColors, uint32_t color, int count, int optimisationLevel);
