// The count-limit check both targets' library files share: every count a
// routine set gives reads back up to its limit; beyond it, or below 0, the
// file is damaged and the error names the routine and the count.
#pragma once

#include "compile_error.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

template <class Routine> struct CountLimitRow {
    const char* what;
    std::function<void(Routine&, int64_t)> put;
    std::vector<int64_t> good, bad;
};

// Each value of each row put into the first procedure of a fresh `fixture()`,
// written and read back with `readBack(bytes)`.
template <class Routine, class Fixture, class ReadBack>
void ExpectCountLimits(std::initializer_list<CountLimitRow<Routine>> rows, Fixture fixture, ReadBack readBack,
                       const std::string& routine) {
    for (const CountLimitRow<Routine>& row : rows)
        for (const bool fits : {true, false})
            for (const int64_t n : fits ? row.good : row.bad) {
                auto library = fixture();
                row.put(*library->procedures[0], n);
                int error = 0;
                std::string detail;
                try {
                    readBack(library->Serialize());
                } catch (const CCompilerexception& e) {
                    error = e.m_ErrorNumber;
                    detail = e.m_Detail;
                }
                EXPECT_EQ(error, fits ? 0 : 103) << row.what << " " << n;
                if (fits) continue;
                EXPECT_NE(detail.find("routine " + routine + ": "), std::string::npos) << detail;
                EXPECT_NE(detail.find(row.what), std::string::npos) << detail;
            }
}
