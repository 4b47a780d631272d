// The simulated KR58MK2: the KR58 design with 126 presets and an 89-entry controller table,
// on ports named "PEL KR-58 MKII".

#include "demo/KrFamilyProfile.h"

namespace sim
{
const KrSimModel& kr58mk2SimModel()
{
    static const KrSimModel model = [] {
        auto m = kr58SimModel();
        m.portName = "PEL KR-58 MKII";
        m.presetCount = 126;
        m.midiTableSize = 89;
        m.catalogue = &kr58SimCatalogue (true);
        return m;
    }();
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr58Mk2Profile()
{
    return std::make_shared<KrFamilyProfile> (kr58mk2SimModel());
}
} // namespace sim
