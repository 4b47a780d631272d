#include "app/core/ModelDevice.h"

#include <map>

namespace
{
std::map<int, ModelDevice*>& overrides()
{
    static std::map<int, ModelDevice*> installed;
    return installed;
}
} // namespace

void setModelDeviceOverride (int deviceType, ModelDevice* device)
{
    if (device != nullptr)
        overrides()[deviceType] = device;
    else
        overrides().erase (deviceType);
}

// One adapter per model whose protocol and device-state objects exist; a model without one
// is identified and gets its panels, but no start-up read-out.
ModelDevice* findModelDevice (int deviceType)
{
    if (auto i = overrides().find (deviceType); i != overrides().end())
        return i->second;

    switch (deviceType)
    {
        default:
            return nullptr;
    }
}

void deleteModelProtocolObjects()
{
}

void deleteModelStateObjects()
{
}
