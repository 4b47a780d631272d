// The simulated KR916: 128 presets of three 140-byte scene parts, a 23-byte system block,
// an 85-entry controller table, 12 collection slots, neural slots, the five-byte pedal
// settings, the module order with a link byte, the DSP load.

#include "demo/KrFamilyProfile.h"

namespace sim
{
const KrSimCatalogue& krLaterSimCatalogue (KrLaterModel which)
{
    using Narrow = std::vector<KrSimCatalogue::NarrowParameter>;
    // (module, type, parameter, highest): the modulations' and delays' note-value and mode
    // switches, shared by the three models, then each model's own.
    const Narrow shared {
        { 6, 1, 3, 9 },  { 6, 2, 3, 9 },  { 6, 3, 3, 9 },  { 6, 4, 2, 9 },  { 6, 6, 4, 9 },  { 6, 7, 1, 9 },
        { 6, 8, 2, 9 },  { 6, 9, 4, 9 },  { 6, 10, 4, 9 }, { 6, 11, 2, 9 }, { 6, 12, 2, 9 }, { 6, 13, 2, 5 },
        { 6, 14, 3, 9 }, { 7, 2, 3, 9 },  { 7, 4, 3, 9 },  { 7, 5, 3, 9 },  { 7, 6, 3, 9 },  { 7, 7, 3, 9 },
    };
    const auto with = [&shared] (Narrow own) {
        own.insert (own.end(), shared.begin(), shared.end());
        return own;
    };

    // The guitar 4x12 cabinets: a head over a combo's own cabinet draws both amplifiers
    // on the stage, which a player would not choose. The preset's own response is the
    // entry after the microphone cabinets.
    const std::vector<int> cabinets { 6, 10, 11, 12, 13, 14, 15, 16, 17, 24, 25 };
    constexpr int microphones = 4;
    constexpr int wahTypes = 4;

    // The collection's responses are the entry after the preset's own.
    const auto make = [&] (std::array<int, 9> counts, int userIR, Narrow narrow) {
        KrSimCatalogue c { counts, cabinets, {}, userIR, microphones, std::move (narrow), false, userIR + 1 };
        c.secondLayout = true;
        c.masterVolumeOffset = -1;
        c.tempoModeOffset = -1;
        return c;
    };

    static const KrSimCatalogue kr212 = [&] {
        auto c = make ({ 0, 2, 14, 25, 2, 1, 14, 7, 5 }, 26, with ({ { 2, 14, 0, 2 } }));
        c.chainLayoutOffset = 89;
        c.fixedChain = true;
        c.twelveModules = true;
        return c;
    }();
    static const KrSimCatalogue kr916 = [&] {
        // The effect count stays below the head byte's change-flag bit.
        auto c = make ({ 0, 3, 20, 32, 2, 1, 14, 7, 6 }, 37, with ({ { 2, 13, 3, 2 }, { 2, 15, 0, 2 }, { 7, 1, 3, 9 } }));
        c.masterVolumeOffset = 88;
        c.tempoModeOffset = 89;
        c.moduleOnMasksOffset = 134;
        c.wahTypes = wahTypes;
        return c;
    }();
    static const KrSimCatalogue kr580mk2 = [&] {
        auto c = make ({ 0, 2, 14, 30, 2, 1, 14, 7, 5 }, 37, with ({ { 2, 14, 0, 2 }, { 7, 1, 3, 9 } }));
        c.wahTypes = wahTypes;
        return c;
    }();

    switch (which)
    {
        case KrLaterModel::kr212: return kr212;
        case KrLaterModel::kr916: return kr916;
        case KrLaterModel::kr580mk2: break;
    }
    return kr580mk2;
}

const KrSimModel& kr916SimModel()
{
    static const KrSimModel model = [] {
        KrSimModel m {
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
        m.catalogue = &krLaterSimCatalogue (KrLaterModel::kr916);
        m.drumEnableEntry = 80;
        return m;
    }();
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr916Profile()
{
    return std::make_shared<KrFamilyProfile> (kr916SimModel());
}
} // namespace sim
