#include "panels/editor/PelInstrumentPanelKR58.h"

#include "app/CommonCode.h"
#include "panels/editor/KrEditorState.h"
#include "panels/cabinet/PelCabinetParameterPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR58.h"
#include "panels/editor/PelPopupMenuKR58.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"

namespace
{
constexpr int switchRowY = 10;
constexpr int lastBuiltInAmpType = 38;

bool setPatchLevel (juce::Component& c, int entry, int value)
{
    auto* panel = dynamic_cast<PelPatchLevelComponentKR58*> (&c);
    if (panel == nullptr)
        return false;
    if (entry == krstate::patchMinEntry)
        panel->setMinValue (value);
    else
        panel->setMaxValue (value);
    return true;
}

const KrEditorModel table {
    DEVICE_TYPE_KR58,
    false,
    switchRowY,
    lastBuiltInAmpType,
    [] () -> UserDataBase& { return *UserDataKR58::getInstance(); },
    [] () -> PelMidiTransmissionBase& { return *PelMidiTransmissionKR58::getInstance(); },
    [] () -> std::unique_ptr<KrPopupMenu> { return std::make_unique<PelPopupMenuKR58>(); },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelCabinetParameterPanelKR58>(); },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelCustomCabinetParameterPanelKR58>(); },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelCustomCabinetCollectionPanelKR58>(); },
    [] () -> std::unique_ptr<PelSendReturnPanel> { return std::make_unique<PelSendReturnComponentKR58>(); },
    [] (PelSendReturnPanel& panel, int value) {
        if (auto* mk2 = dynamic_cast<PelSendReturnComponentKR58*> (&panel))
            mk2->setBranchMode (value);
    },
    [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PelPatchLevelComponentKR58>(); },
    setPatchLevel,
};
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

void PelInstrumentPanelKR58::showSerialAndParallelPanel (int path)
{
    CommonCode::getInstance()->showSerialAndParallelPanel (path, this);
}
