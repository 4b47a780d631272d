#pragma once

#include <memory>
#include <type_traits>

#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"

/** The level and position of patch-level panels that show them (KR916, KR580MK2, KR212). */
template <typename Panel>
void setLevelIfShown (Panel& panel, int value)
{
    if constexpr (std::is_base_of_v<PelPatchLevelComponentKR916, Panel> || std::is_base_of_v<PelPatchLevelComponentKR580MK2, Panel>
                  || std::is_base_of_v<PelPatchLevelComponentKR212, Panel>)
        panel.setLevelValue (value);
    else
        juce::ignoreUnused (panel, value);
}

template <typename Panel>
void setPositionIfShown (Panel& panel, int value)
{
    if constexpr (std::is_base_of_v<PelPatchLevelComponentKR212, Panel>)
        panel.setPositionValue (value);
    else
        juce::ignoreUnused (panel, value);
}

/** What KR916, KR580MK2 and KR212 share against the KR58 family: no WAH or S/R block, the
    PL block as module 10 showing its icon at half size, no parallel paths, no user/factory switch, the selection known as
    a place in the row, the microphone shown with the 25 built-in cabinets and its position 0
    at the speaker's edge, the patch
    level's minimum, maximum and level at controller-table entries 74 to 76, and the lists
    anchored higher (the cabinet list near the top, the IR block's from its top edge, the
    copy-scene list right of its button). */
constexpr KrChainQuirks laterModelQuirks (const char* background)
{
    KrChainQuirks q;
    q.background = background;
    q.volModule = 10;
    q.volText = "PL";
    q.volIcon = "_Icon_Common_PL_png";
    q.volIconScale = 2.0f;
    q.volHoverKey = "ICON_PL";
    q.wahBlock = false;
    q.sendReturnBlock = false;
    q.parallelPaths = false;
    q.userFactorySwitch = false;
    q.editMark = false;
    q.selectionIsChainPosition = true;
    q.micCabinetTypeEnd = 26;
    q.micEdgeFirst = true;
    q.wahEntry = -1;                     // entry 79 is another control here (the KR916's scene)
    q.cabinetListY = 0.15f;
    q.cabinetListNeedsPicture = true;
    q.irListAtBlockTop = true;
    q.copyListAtButtonRight = true;
    q.patchEntries[0] = 74;
    q.patchEntries[1] = 75;
    q.patchEntries[2] = 76;
    return q;
}

/** A model's editor table from the classes its editor is made of. Parts names them:
    State and Protocol (singletons), Popup, CabinetPage, CustomCabinetPage, CollectionPage,
    SendReturn (a PelSendReturnPanel with setBranchMode) and PatchLevel (a PelPatchLevelPanel).
    Only the table's functions refer to the model's classes; the editor itself asks the table. */
template <typename Parts>
constexpr KrEditorModel makeKrEditorModel (int deviceType, bool stompSwitches, int switchRowY, int lastBuiltInAmpType,
                                           KrChainQuirks quirks = {})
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
            if constexpr (std::is_base_of_v<PelSendReturnComponentKR58, SendReturn>
                          || std::is_base_of_v<PelSendReturnComponentKR58MK2, SendReturn>)
            {
                if (auto* own = dynamic_cast<SendReturn*> (&panel))
                    own->setBranchMode (value);
            }
            else
                juce::ignoreUnused (panel, value);
        },
        [] () -> std::unique_ptr<juce::Component> { return std::make_unique<PatchLevel>(); },
        [] (juce::Component& c, KrPatchValue what, int value) -> bool {
            auto* panel = dynamic_cast<PatchLevel*> (&c);
            if (panel == nullptr)
                return false;
            switch (what)
            {
                case KrPatchValue::minimum: panel->setMinValue (value); break;
                case KrPatchValue::maximum: panel->setMaxValue (value); break;
                case KrPatchValue::level: setLevelIfShown (*panel, value); break;
                case KrPatchValue::position: setPositionIfShown (*panel, value); break;
            }
            return true;
        },
        quirks,
    };
}
