// The simulated KR212: 72 presets of one 126-byte part, a 22-byte system block, a
// 92-entry controller table, 12 collection slots, no neural, pedal or module-link commands.

#include "demo/KrFamilyProfile.h"

namespace sim
{
const KrSimModel& kr212SimModel()
{
    static const KrSimModel model = [] {
        KrSimModel m {
            /* portName */ "PEL KR-212",
            /* presetCount */ 72,
            /* partSize */ 126,
            /* partsPerPreset */ 1,
            /* systemSize */ 22,
            /* deviceStateSize */ 3,
            /* midiTableSize */ 92,
            /* collectionSlots */ 12,
            /* neuralSlots */ false,
            /* pedalAndLink */ false,
            /* cpuLoad */ false,
            /* currentPresetSet */ false,
            /* nameOffset */ 105,
            /* tempoHighOffset */ 91,
            /* pedalGroupOffset */ -1,
            /* moduleOrderOffset */ 93,
            /* linkFlagsOffset */ -1,
        };
        m.catalogue = &krLaterSimCatalogue (KrLaterModel::kr212);
        m.system.microphone = true;
        m.expTargetOffset = 125;
        return m;
    }();
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr212Profile()
{
    return std::make_shared<KrFamilyProfile> (kr212SimModel());
}
} // namespace sim
