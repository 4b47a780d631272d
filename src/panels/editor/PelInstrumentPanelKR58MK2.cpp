/*
 * Ties the shared KrChainEditor to the KR58MK2: the model's types and constants become a
 * compile-time table that the constructor gives to the base class and getModelTable exposes.
 * Serial/parallel requests leave the table-driven path and go to CommonCode.
 */
#include "panels/editor/PelInstrumentPanelKR58MK2.h"

#include "app/CommonCode.h"
#include "panels/cabinet/PelCabinetParameterPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR58MK2.h"
#include "panels/editor/KrEditorModelOf.h"
#include "panels/editor/PelPopupMenuKR58MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"

namespace
{
// Differs from the KR58, which uses 10, so the two files cannot share this constant.
constexpr int switchRowY = 5;
constexpr int lastBuiltInAmpType = 44;

struct Parts
{
    using State = UserDataKR58MK2;
    using Protocol = PelMidiTransmissionKR58MK2;
    using Popup = PelPopupMenuKR58MK2;
    using CabinetPage = PelCabinetParameterPanelKR58MK2;
    using CustomCabinetPage = PelCustomCabinetParameterPanelKR58MK2;
    using CollectionPage = PelCustomCabinetCollectionPanelKR58MK2;
    using SendReturn = PelSendReturnComponentKR58MK2;
    using PatchLevel = PelPatchLevelComponentKR58MK2;
};

// The second argument is true here but false for the KR58; like that model, this one passes no
// quirks.
constexpr KrEditorModel table = makeKrEditorModel<Parts> (DEVICE_TYPE_KR58MK2, true, switchRowY, lastBuiltInAmpType);
} // namespace

PelInstrumentPanelKR58MK2::PelInstrumentPanelKR58MK2() : KrChainEditor (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelInstrumentPanelKR58MK2");
}

PelInstrumentPanelKR58MK2::~PelInstrumentPanelKR58MK2() = default;

const KrEditorModel& PelInstrumentPanelKR58MK2::getModelTable()
{
    return table;
}

// Passes this panel along with the path, so CommonCode can tell which editor the request came
// from.
void PelInstrumentPanelKR58MK2::showSerialAndParallelPanel (int path)
{
    CommonCode::getInstance()->showSerialAndParallelPanel (path, this);
}
