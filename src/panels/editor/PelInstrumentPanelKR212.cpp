/*
 * Ties the shared KrChainEditor to the KR212. The types, constants and deviations of this model
 * are gathered into one compile-time table, which the constructor hands to the base class and
 * getModelTable returns to callers that have no panel. There is no editing logic here: a
 * difference of this model is expressed as a table value.
 */
#include "panels/editor/PelInstrumentPanelKR212.h"

#include "app/core/ChainModelRules.h"
#include "panels/cabinet/PelCabinetParameterPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR212.h"
#include "panels/editor/KrEditorModelOf.h"
#include "panels/editor/PelPopupMenuKR212.h"
#include "protocol/PelMidiTransmissionKR212.h"

namespace
{
constexpr int switchRowY = 10;
constexpr int lastBuiltInAmpType = 25;
constexpr int noNeuralModels = 256;     // no amplifier type is a neural model

struct Parts
{
    using State = UserDataKR212;
    using Protocol = PelMidiTransmissionKR212;
    using Popup = PelPopupMenuKR212;
    using CabinetPage = PelCabinetParameterPanelKR212;
    using CustomCabinetPage = PelCustomCabinetParameterPanelKR212;
    using CollectionPage = PelCustomCabinetCollectionPanelKR212;
    using SendReturn = PelSendReturnComponent;
    using PatchLevel = PelPatchLevelComponentKR212;
};

// Looks at the current preset on each call: layout 0 gives false, any other layout true. The
// downcast is unchecked, so the state passed in must be the KR212's own.
bool patchLevelFirst (UserDataBase& state)
{
    return static_cast<UserDataKR212&> (state).getCurrentPresetChainLayout() != 0;
}

constexpr KrChainQuirks quirks()
{
    // Starts from the shared later-model values; whatever is not overwritten below, including the
    // patchEntries other than index 3, keeps its value from there.
    auto q = laterModelQuirks ("Image_InstrumentPanel_Bg_KR212_jpg");
    q.selectedModuleEntry = 78;
    q.sceneEntry = -1;
    q.neuralTypeBase = noNeuralModels;
    q.neuralAmps = false;                // types past the list have no name and no editor
    q.sceneRereadsPreset = false;
    q.fixedChain = true;
    q.patchLevelFirst = patchLevelFirst;
    q.closeSelectsModule = 3;            // AMP
    q.cabinetFirst = chainrules::cabinetNeverFirst;
    q.patchEntries[3] = 77;
    return q;
}

constexpr KrEditorModel table = makeKrEditorModel<Parts> (DEVICE_TYPE_KR212, false, switchRowY, lastBuiltInAmpType, quirks());
} // namespace

PelInstrumentPanelKR212::PelInstrumentPanelKR212() : KrChainEditor (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelInstrumentPanelKR212");
}

PelInstrumentPanelKR212::~PelInstrumentPanelKR212() = default;

const KrEditorModel& PelInstrumentPanelKR212::getModelTable()
{
    return table;
}
