#pragma once

#include <memory>

#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"

/** A model's editor table from the classes its editor is made of. Parts names them:
    State and Protocol (singletons), Popup, CabinetPage, CustomCabinetPage, CollectionPage,
    SendReturn (a PelSendReturnPanel with setBranchMode) and PatchLevel (a PelPatchLevelPanel).
    Only the table's functions refer to the model's classes; the editor itself asks the table. */
template <typename Parts>
constexpr KrEditorModel makeKrEditorModel (int deviceType, bool stompSwitches, int switchRowY, int lastBuiltInAmpType)
{
    using SendReturn = typename Parts::SendReturn;
    using PatchLevel = typename Parts::PatchLevel;

    return {
        deviceType,
        stompSwitches,
        switchRowY,
        lastBuiltInAmpType,
        [] () -> UserDataBase& { return *Parts::State::getInstance(); },
        [] () -> PelMidiTransmissionBase& { return *Parts::Protocol::getInstance(); },
        [] () -> std::unique_ptr<KrPopupMenu> { return std::make_unique<typename Parts::Popup>(); },
        [] () -> std::unique_ptr<juce::Component> { return std::make_unique<typename Parts::CabinetPage>(); },
        [] () -> std::unique_ptr<juce::Component> { return std::make_unique<typename Parts::CustomCabinetPage>(); },
        [] () -> std::unique_ptr<juce::Component> { return std::make_unique<typename Parts::CollectionPage>(); },
        [] () -> std::unique_ptr<PelSendReturnPanel> { return std::make_unique<SendReturn>(); },
        [] (PelSendReturnPanel& panel, int value) {
            if (auto* own = dynamic_cast<SendReturn*> (&panel))
                own->setBranchMode (value);
        },
        [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PatchLevel>(); },
        [] (juce::Component& c, int entry, int value) -> bool {
            auto* panel = dynamic_cast<PatchLevel*> (&c);
            if (panel == nullptr)
                return false;
            if (entry == krstate::patchMinEntry)
                panel->setMinValue (value);
            else
                panel->setMaxValue (value);
            return true;
        },
    };
}
