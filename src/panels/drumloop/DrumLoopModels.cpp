/*
 * Binds each model's drum loop page to its device type, design, place in the controller table,
 * state object and protocol object. Each function builds its entry on the first call and returns
 * the same object from then on, so callers may keep a reference or pointer to it.
 */
#include "panels/drumloop/DrumLoopModels.h"

#include "app/core/SharedTypes.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"

namespace drumloop
{
namespace
{
// "Drum Enable" and the four controllers after it; KR916's table has one entry fewer before them.
constexpr int drumEnableEntry = 81;
constexpr int kr916DrumEnableEntry = 80;

// The model's classes are template parameters, so the lambdas capture nothing and convert to the
// plain function pointers Model holds. The singletons are fetched at each call of those pointers,
// not while the entry is built.
template <typename Protocol, typename State>
Model makeModel (int deviceType, const char* className, const Design& design, int firstEntry)
{
    return { deviceType, className, design, firstEntry,
             [] () -> UserDataBase& { return *State::getInstance(); },
             [] () -> PelMidiTransmissionBase& { return *Protocol::getInstance(); } };
}
} // namespace

// Initialised once, at the first call, like the entries below. Its five controllers are table
// entries 81 to 85.
const Model& kr58Model()
{
    static const Model m = makeModel<PelMidiTransmissionKR58, UserDataKR58> (DEVICE_TYPE_KR58, "PelDrumLoopPanelKR58", firstDesign(),
                                                               drumEnableEntry);
    return m;
}

const Model& kr58Mk2Model()
{
    static const Model m = makeModel<PelMidiTransmissionKR58MK2, UserDataKR58MK2> (DEVICE_TYPE_KR58MK2, "PelDrumLoopPanelKR58MK2",
                                                                  firstDesign(), drumEnableEntry);
    return m;
}

const Model& kr212Model()
{
    static const Model m = makeModel<PelMidiTransmissionKR212, UserDataKR212> (DEVICE_TYPE_KR212, "PelDrumLoopPanelKR212",
                                                                secondDesign(), drumEnableEntry);
    return m;
}

const Model& kr580Mk2Model()
{
    static const Model m = makeModel<PelMidiTransmissionKR580MK2, UserDataKR580MK2> (DEVICE_TYPE_KR580MK2, "PelDrumLoopPanelKR580MK2",
                                                                   secondDesign(), drumEnableEntry);
    return m;
}

// Its five controllers are table entries 80 to 84; the other models' start would shift each one by
// an entry.
const Model& kr916Model()
{
    static const Model m = makeModel<PelMidiTransmissionKR916, UserDataKR916> (DEVICE_TYPE_KR916, "PelDrumLoopPanelKR916",
                                                                secondDesign(), kr916DrumEnableEntry);
    return m;
}
} // namespace drumloop
