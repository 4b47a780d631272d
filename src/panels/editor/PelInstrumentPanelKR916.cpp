#include "panels/editor/PelInstrumentPanelKR916.h"

#include "app/core/ChainModelRules.h"
#include "panels/editor/KrCabinetPageHook.h"
#include "panels/editor/KrEditorModelOf.h"
#include "panels/editor/PelPopupMenuKR916.h"
#include "protocol/PelMidiTransmissionKR916.h"

namespace
{
constexpr int switchRowY = 10;
constexpr int lastBuiltInAmpType = 32;

struct Parts
{
    using State = UserDataKR916;
    using Protocol = PelMidiTransmissionKR916;
    using Popup = PelPopupMenuKR916;
    using CabinetPage = KrPendingCabinetPage<krcabinet::kr916Cabinet>;
    using CustomCabinetPage = KrPendingCabinetPage<krcabinet::kr916Custom>;
    using CollectionPage = KrPendingCabinetPage<krcabinet::kr916Collection>;
    using SendReturn = PelSendReturnComponent;
    using PatchLevel = PelPatchLevelComponentKR916;
};

constexpr KrChainQuirks quirks()
{
    auto q = laterModelQuirks ("Image_InstrumentPanel_Bg_KR916_jpg");
    q.selectedModuleEntry = 77;
    q.sceneEntry = 79;
    q.neuralTypeBase = 33;
    q.sceneRereadsPreset = false;        // the scene's part is here already: redraw at once
    q.closeSelectsModule = 3;            // AMP
    q.cabinetFirst = chainrules::kr916CabinetComesFirst;
    return q;
}

constexpr KrEditorModel table = makeKrEditorModel<Parts> (DEVICE_TYPE_KR916, false, switchRowY, lastBuiltInAmpType, quirks());
} // namespace

PelInstrumentPanelKR916::PelInstrumentPanelKR916() : KrChainEditor (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelInstrumentPanelKR916");
}

PelInstrumentPanelKR916::~PelInstrumentPanelKR916() = default;

const KrEditorModel& PelInstrumentPanelKR916::getModelTable()
{
    return table;
}
