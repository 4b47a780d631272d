#include "panels/editor/PelInstrumentPanelKR58MK2.h"

#include "app/CommonCode.h"
#include "panels/editor/KrEditorState.h"
#include "panels/cabinet/PelCabinetParameterPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR58MK2.h"
#include "panels/editor/PelPopupMenuKR58MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"

namespace
{
constexpr int switchRowY = 5;
constexpr int lastBuiltInAmpType = 44;

bool setPatchLevel (juce::Component& c, int entry, int value)
{
    auto* panel = dynamic_cast<PelPatchLevelComponentKR58MK2*> (&c);
    if (panel == nullptr)
        return false;
    if (entry == krstate::patchMinEntry)
        panel->setMinValue (value);
    else
        panel->setMaxValue (value);
    return true;
}

const KrEditorModel table {
    DEVICE_TYPE_KR58MK2,
    true,
    switchRowY,
    lastBuiltInAmpType,
    [] () -> UserDataBase& { return *UserDataKR58MK2::getInstance(); },
    [] () -> PelMidiTransmissionBase& { return *PelMidiTransmissionKR58MK2::getInstance(); },
    [] () -> std::unique_ptr<KrPopupMenu> { return std::make_unique<PelPopupMenuKR58MK2>(); },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelCabinetParameterPanelKR58MK2>(); },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelCustomCabinetParameterPanelKR58MK2>(); },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelCustomCabinetCollectionPanelKR58MK2>(); },
    [] () -> std::unique_ptr<PelSendReturnPanel> { return std::make_unique<PelSendReturnComponentKR58MK2>(); },
    [] (PelSendReturnPanel& panel, int value) {
        if (auto* mk2 = dynamic_cast<PelSendReturnComponentKR58MK2*> (&panel))
            mk2->setBranchMode (value);
    },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelPatchLevelComponentKR58MK2>(); },
    setPatchLevel,
};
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

void PelInstrumentPanelKR58MK2::showSerialAndParallelPanel (int path)
{
    CommonCode::getInstance()->showSerialAndParallelPanel (path, this);
}
