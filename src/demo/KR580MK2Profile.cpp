// The simulated KR580MK2, on ports named "PEL KR-580V2": the KR916 design with 72 presets
// of three 126-byte scene parts, a 24-byte system block, a 92-entry controller table and
// 24 collection slots; no pedal settings and no DSP load.

#include "demo/KrFamilyProfile.h"

namespace sim
{
const KrSimModel& kr580mk2SimModel()
{
    static const KrSimModel model = [] {
        auto m = kr916SimModel();
        m.portName = "PEL KR-580V2";
        m.presetCount = 72;
        m.partSize = 126;
        m.systemSize = 24;
        m.midiTableSize = 92;
        m.collectionSlots = 24;
        m.cpuLoad = false;
        m.tempoHighOffset = 91;
        m.pedalGroupOffset = -1;
        m.pedalBytes = 0;
        m.catalogue = &krLaterSimCatalogue (KrLaterModel::kr580mk2);
        m.drumEnableEntry = 81;
        m.expTargetOffset = 125;
        m.system.microphone = true;
        m.system.footswitchMode = 22;
        m.system.s3Switch = 23;
        return m;
    }();
    return model;
}

std::shared_ptr<KrFamilyProfile> makeKr580Mk2Profile()
{
    return std::make_shared<KrFamilyProfile> (kr580mk2SimModel());
}
} // namespace sim
