// Help of the configuration dialogs: each asks for its context number; the
// program's help binding answers. Without one the request does nothing.
#pragma once

#include <cstdint>

namespace fenrik {

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void ShowContext(int32_t context) = 0;
};

HelpService* Help();
void SetHelpService(HelpService* service);
// Asks the service in use, if any, for `context`.
void ShowHelpContext(int32_t context);

} // namespace fenrik
