// The simulated KR58: 128 presets of three 142-byte scene parts, neural slots, pedal and
// module-link commands.

#include "demo/KrFamilyProfile.h"

namespace sim
{
const KrSimCatalogue& kr58SimCatalogue (bool mk2)
{
    // (module, type, parameter, highest) of the switches and mode knobs among the parameters.
    static const std::vector<KrSimCatalogue::NarrowParameter> narrow {
        { 0, 4, 1, 4 }, { 2, 13, 3, 2 }, { 2, 15, 0, 2 }, { 3, 31, 2, 2 }, { 3, 31, 5, 2 }, { 3, 32, 4, 2 },
        { 4, 2, 0, 2 }, { 6, 1, 3, 9 }, { 6, 2, 2, 9 }, { 6, 3, 3, 9 }, { 6, 4, 2, 9 }, { 6, 6, 4, 9 },
        { 6, 7, 1, 9 }, { 6, 8, 2, 9 }, { 6, 9, 2, 2 }, { 6, 9, 4, 9 }, { 6, 10, 4, 9 }, { 6, 11, 2, 9 },
        { 6, 12, 2, 9 }, { 6, 13, 2, 5 }, { 6, 14, 3, 9 }, { 7, 1, 3, 9 }, { 7, 2, 3, 9 }, { 7, 4, 3, 9 },
        { 7, 5, 3, 9 }, { 7, 6, 3, 9 }, { 7, 7, 2, 9 }, { 7, 7, 5, 9 }, { 7, 8, 3, 9 },
    };
    // Guitar cabinets (1960, GB412, V412 and the four 1x12 and 2x12 ones); the combos'
    // own cabinets go with their amplifiers.
    static const std::vector<int> cabinets { 6, 7, 8, 21, 22, 23, 24 };
    static const std::vector<std::pair<int, int>> combos { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 9, 4 }, { 5, 5 }, { 27, 16 } };
    constexpr int userIR = 20, collection = 25;
    static const KrSimCatalogue kr58 { { 5, 3, 20, 38, 4, 1, 15, 8, 6 }, cabinets, combos, userIR, 8, narrow, false, collection };
    static const KrSimCatalogue kr58mk2 { { 5, 3, 20, 44, 4, 1, 15, 8, 6 }, cabinets, combos, userIR, 8, narrow, true, collection };
    return mk2 ? kr58mk2 : kr58;
}

const KrSimModel& kr58SimModel()
{
    static KrSimModel model {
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
    model.catalogue = &kr58SimCatalogue (false);
    model.system.routingFlags = 0x70;
    model.system.bootPicture = 5;
    model.system.dryWet = 18;
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr58Profile()
{
    return std::make_shared<KrFamilyProfile> (kr58SimModel());
}
} // namespace sim
