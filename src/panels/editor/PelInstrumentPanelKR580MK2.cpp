/*
 * Ties the shared KrChainEditor to the KR580MK2. The model's types and constants and the result of
 * quirks() are combined at compile time into one table, which serves both the base class
 * constructor and getModelTable. Changing how this model differs means changing a value here.
 */
#include "panels/editor/PelInstrumentPanelKR580MK2.h"

#include "app/core/ChainModelRules.h"
#include "panels/cabinet/PelCabinetParameterPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR580MK2.h"
#include "panels/editor/KrEditorModelOf.h"
#include "panels/editor/PelPopupMenuKR580MK2.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"

namespace
{
constexpr int switchRowY = 10;
constexpr int lastBuiltInAmpType = 30;

struct Parts
{
    using State = UserDataKR580MK2;
    using Protocol = PelMidiTransmissionKR580MK2;
    using Popup = PelPopupMenuKR580MK2;
    using CabinetPage = PelCabinetParameterPanelKR580MK2;
    using CustomCabinetPage = PelCustomCabinetParameterPanelKR580MK2;
    using CollectionPage = PelCustomCabinetCollectionPanelKR580MK2;
    using SendReturn = PelSendReturnComponent;
    using PatchLevel = PelPatchLevelComponentKR580MK2;
};

constexpr KrChainQuirks quirks()
{
    // Begins with the values shared by the later models, so only the entries assigned below are
    // particular to this one. The function must stay constexpr because the table is built from it.
    auto q = laterModelQuirks ("Image_InstrumentPanel_Bg_KR580MK2_jpg");
    q.selectedModuleEntry = 78;
    q.sceneEntry = 80;
    // One past lastBuiltInAmpType (30 + 1), so the two ranges meet without a gap; change both
    // together.
    q.neuralTypeBase = 31;
    q.editMark = true;
    q.sceneRereadsPreset = true;         // the device sends the scene's part again
    q.closeSelectsModule = 1;            // CMP
    q.cabinetFirst = chainrules::cabinetNeverFirst;
    return q;
}

constexpr KrEditorModel table = makeKrEditorModel<Parts> (DEVICE_TYPE_KR580MK2, false, switchRowY, lastBuiltInAmpType, quirks());
} // namespace

PelInstrumentPanelKR580MK2::PelInstrumentPanelKR580MK2() : KrChainEditor (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelInstrumentPanelKR580MK2");
}

PelInstrumentPanelKR580MK2::~PelInstrumentPanelKR580MK2() = default;

const KrEditorModel& PelInstrumentPanelKR580MK2::getModelTable()
{
    return table;
}
