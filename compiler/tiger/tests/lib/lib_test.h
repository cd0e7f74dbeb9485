// What the library tests share.
#pragma once

#include "compile_error.h"

#include <functional>

// The number of the compile error that f raises, 0 when it raises none.
inline int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}
