#include "gui_variant.h"

#include <utility>

namespace {
GuiVariant& Variant() {
    static GuiVariant variant;
    return variant;
}
} // namespace

const GuiVariant& CurrentGuiVariant() {
    return Variant();
}

void SetGuiVariant(GuiVariant variant) {
    Variant() = std::move(variant);
}
