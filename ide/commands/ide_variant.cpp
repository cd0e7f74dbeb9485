/*
 * Holds the one IdeVariant of the process, built with defaults on first use.
 */
#include "ide_variant.h"

namespace {
IdeVariant& Variant() {
    static IdeVariant variant;
    return variant;
}
} // namespace

const IdeVariant& CurrentIdeVariant() {
    return Variant();
}

void SetIdeVariant(IdeVariant variant) {
    Variant() = std::move(variant);
}
