/*
 * Ties the shared KrChainEditor to the KR916. Its types, constants and quirks are fixed at compile
 * time in one table, used by the base class from construction on and returned by getModelTable
 * without a panel having to exist.
 */
#include "panels/editor/PelInstrumentPanelKR916.h"

#include "app/core/ChainModelRules.h"
#include "panels/cabinet/PelCabinetParameterPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR916.h"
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
    using CabinetPage = PelCabinetParameterPanelKR916;
    using CustomCabinetPage = PelCustomCabinetParameterPanelKR916;
    using CollectionPage = PelCustomCabinetCollectionPanelKR916;
    using SendReturn = PelSendReturnComponent;
    using PatchLevel = PelPatchLevelComponentKR916;
};

constexpr KrChainQuirks quirks()
{
    // Entries not assigned below keep the shared later-model values.
    auto q = laterModelQuirks ("Image_InstrumentPanel_Bg_KR916_jpg");
    q.selectedModuleEntry = 77;
    q.sceneEntry = 79;
    // Follows directly on lastBuiltInAmpType (32 + 1); if the built-in list grows, both numbers
    // have to move.
    q.neuralTypeBase = 33;
    q.sceneRereadsPreset = false;        // the scene's part is here already: redraw at once
    q.closeSelectsModule = 3;            // AMP
    // This model supplies a rule of its own here, where the KR212 and KR580MK2 use
    // cabinetNeverFirst.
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
