/*
 * Keeps one unowned pointer to the help service and forwards context requests while it is set.
 */
#include "help_service.h"

namespace fenrik {

namespace {
HelpService* g_Help = nullptr;
}

HelpService* Help() {
    return g_Help;
}

void SetHelpService(HelpService* service) {
    g_Help = service;
}

void ShowHelpContext(int32_t context) {
    if (g_Help) g_Help->ShowContext(context);
}

} // namespace fenrik
