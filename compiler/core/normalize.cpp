#include "normalize.h"

std::string NormalizeSourceLine(const std::string& line) {
    return line;
}
