// The simulated KR916: 128 presets of three 140-byte scene parts, a 23-byte system block,
// an 85-entry controller table, 12 collection slots, neural slots, the five-byte pedal
// settings, the module order with a link byte, the DSP load.

#include "support/sim/KrFamilyProfile.h"

namespace sim
{
const KrSimModel& kr916SimModel()
{
    static const KrSimModel model {
        /* portName */ "PEL KR-916",
        /* presetCount */ 128,
        /* partSize */ 140,
        /* partsPerPreset */ 3,
        /* systemSize */ 23,
        /* deviceStateSize */ 4,
        /* midiTableSize */ 85,
        /* collectionSlots */ 12,
        /* neuralSlots */ true,
        /* pedalAndLink */ true,
        /* cpuLoad */ true,
        /* currentPresetSet */ true,
        /* nameOffset */ 105,
        /* tempoHighOffset */ 90,
        /* pedalGroupOffset */ 121,
        /* moduleOrderOffset */ 93,
        /* linkFlagsOffset */ 92,
        /* pedalBytes */ 5,
        /* linkInSetMessage */ false,
    };
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr916Profile()
{
    return std::make_shared<KrFamilyProfile> (kr916SimModel());
}
} // namespace sim
