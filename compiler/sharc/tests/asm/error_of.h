// The number of the compile error that a piece of code raises, 0 when none.
#pragma once

#include "compile_error.h"

#include <functional>

inline int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}
