// The simulated KR58: 128 presets of three 142-byte scene parts, neural slots, pedal and
// module-link commands.

#include "support/sim/KrFamilyProfile.h"

namespace sim
{
const KrSimModel& kr58SimModel()
{
    static const KrSimModel model {
        /* portName */ "PEL KR-58",
        /* presetCount */ 128,
        /* partSize */ 142,
        /* partsPerPreset */ 3,
        /* systemSize */ 26,
        /* deviceStateSize */ 5,
        /* midiTableSize */ 86,
        /* collectionSlots */ 24,
        /* neuralSlots */ true,
        /* pedalAndLink */ true,
        /* cpuLoad */ true,
        /* currentPresetSet */ true,
        /* nameOffset */ 106,
        /* tempoHighOffset */ 91,
        /* pedalGroupOffset */ 122,
        /* moduleOrderOffset */ 94,
        /* linkFlagsOffset */ 93,
    };
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr58Profile()
{
    return std::make_shared<KrFamilyProfile> (kr58SimModel());
}
} // namespace sim
