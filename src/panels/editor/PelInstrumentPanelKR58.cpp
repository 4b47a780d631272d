/*
 * Ties the shared KrChainEditor to the KR58 by building a compile-time table from the model's
 * types and constants and passing it to the base class. The one behaviour added outside the table
 * is the serial/parallel panel, which is handed on to CommonCode.
 */
#include "panels/editor/PelInstrumentPanelKR58.h"

#include "app/CommonCode.h"
#include "panels/cabinet/PelCabinetParameterPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR58.h"
#include "panels/editor/KrEditorModelOf.h"
#include "panels/editor/PelPopupMenuKR58.h"
#include "protocol/PelMidiTransmissionKR58.h"

namespace
{
constexpr int switchRowY = 10;
constexpr int lastBuiltInAmpType = 38;

struct Parts
{
    using State = UserDataKR58;
    using Protocol = PelMidiTransmissionKR58;
    using Popup = PelPopupMenuKR58;
    using CabinetPage = PelCabinetParameterPanelKR58;
    using CustomCabinetPage = PelCustomCabinetParameterPanelKR58;
    using CollectionPage = PelCustomCabinetCollectionPanelKR58;
    using SendReturn = PelSendReturnComponentKR58;
    using PatchLevel = PelPatchLevelComponentKR58;
};

// Passes no quirks argument, so this model has no deviations to state. Being constexpr, the table
// is ready before any panel is constructed.
constexpr KrEditorModel table = makeKrEditorModel<Parts> (DEVICE_TYPE_KR58, false, switchRowY, lastBuiltInAmpType);
} // namespace

PelInstrumentPanelKR58::PelInstrumentPanelKR58() : KrChainEditor (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelInstrumentPanelKR58");
}

PelInstrumentPanelKR58::~PelInstrumentPanelKR58() = default;

const KrEditorModel& PelInstrumentPanelKR58::getModelTable()
{
    return table;
}

// Hands over this panel together with the path, so CommonCode knows which editor asked.
void PelInstrumentPanelKR58::showSerialAndParallelPanel (int path)
{
    CommonCode::getInstance()->showSerialAndParallelPanel (path, this);
}
