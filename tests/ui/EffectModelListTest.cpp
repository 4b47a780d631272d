// The effect-model lists of the KR58-family editors: what they show and what a choice sends.

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "panels/editor/PelPopupMenuKR58.h"
#include "panels/editor/PelPopupMenuKR58MK2.h"
#include "support/sim/BusRecorder.h"
#include "support/ui/EditorHarness.h"

using editortest::EditorHarness;

namespace
{
// Builds a single, undragged click event: the same position and time serve for the press and the
// current state. The position is in the coordinates of c, which is both the event's component and
// its originator.
juce::MouseEvent mouse (juce::Component& c, juce::Point<int> pos)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos.toFloat(), {}, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             pos.toFloat(), now, 1, false);
}

// Presses and releases on the centre of one label, since a release on another item chooses
// nothing. The item is an index into the labels, not the value that is sent, and the list must
// already be showing.
void choose (KrPopupMenu& list, int item)
{
    const auto p = list.getItemLabels()[item]->getBounds().getCentre();
    list.mouseDown (mouse (list, p));
    list.mouseUp (mouse (list, p));
}

// Returns the control changes recorded since the count was before, as pairs of controller and
// value. It first waits until everything is sent and answered, and the min keeps the start within
// the list if fewer were recorded.
std::vector<std::pair<int, int>> sentAfter (EditorHarness& h, size_t before)
{
    EXPECT_TRUE (h.gatheredSentAndAnswered());
    const auto all = h.controlChanges();
    return { all.begin() + (std::ptrdiff_t) std::min (before, all.size()), all.end() };
}
} // namespace

TEST (EffectModelList, AmplifierListShowsTwoColumnsWithTheNeuralSlotsOnce)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    PelPopupMenuKR58MK2 list;
    const int x = 500, y = 100;

    // The list is opened twice because the names live in the shared config: appending them on each
    // opening would show in the second round.
    for (int round = 0; round < 2; ++round)
    {
        list.showModuleMenu (iMODULE_AMP, x, y);
        const auto& labels = list.getItemLabels();
        ASSERT_EQ (labels.size(), 55);
        for (int i = 0; i < 55; ++i)
        {
            ASSERT_TRUE (labels[i]->isVisible()) << i;
            // Items 0 to 35 fill the left column. Item 36 starts the right one a row lower, at y +
            // 9 + 15 = 124, beside item 1. The background follows from this: 2 * 155 + 18 = 328
            // wide and 36 * 15 + 18 = 558 high.
            if (i < 36)
                EXPECT_EQ (labels[i]->getPosition(), juce::Point<int> (x - 155, y + 9 + 15 * i)) << i;
            else
                EXPECT_EQ (labels[i]->getBounds(), juce::Rectangle<int> (x + 9, y + 9 + 15 * (i - 35), 155, 15)) << i;
        }
        EXPECT_EQ (list.getItemBackground().getBounds(), juce::Rectangle<int> (x - 164, y, 328, 558));
        EXPECT_EQ (ModelerConfig::getInstance()->ampNames.size(), 55) << "the neural names are not appended twice";
        // From item 45 on, the value runs 9 ahead of the index: item 45 sends 54 and the last
        // item, 54, sends 63.
        EXPECT_EQ (list.getItemValues()[45], 54);
        EXPECT_EQ (list.getItemValues()[54], 63);
    }

    // A plain list afterwards keeps the wide background.
    list.showItems ({ "a", "b", "c" }, 10, 20, [] (int) {});
    EXPECT_EQ (list.getItemBackground().getBounds(), juce::Rectangle<int> (10, 20, 328, 3 * 15 + 18));
}

TEST (EffectModelList, ChoicesSendTheHeadByteAndTheSelectedModule)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    PelPopupMenuKR58MK2 list;
    auto& s = h.state();
    const int selectedEntry = h.controllerAt (78);

    // A neural slot of the amplifier list.
    auto before = h.controlChanges().size();
    list.showModuleMenu (iMODULE_AMP, 400, 50);
    // Item 47 has the value 56. The selected module, 3, is sent first and the block's own byte
    // after it.
    choose (list, 45 + 2);
    EXPECT_EQ (s.getModuleType (iMODULE_AMP), 54 + 2);
    EXPECT_EQ (sentAfter (h, before), (std::vector<std::pair<int, int>> { { selectedEntry, 3 }, { h.controllerAt (3), 56 } }));
    EXPECT_FALSE (list.isVisible());

    // "BYPASS" switches the block off and keeps its type.
    s.setCurrentPresetMidiCCValue (h.controllerAt (iMODULE_WAH), 3);
    before = h.controlChanges().size();
    list.showModuleMenu (iMODULE_WAH, 10, 10);
    choose (list, 0);
    EXPECT_EQ (sentAfter (h, before).back(), std::make_pair ((int) h.controllerAt (iMODULE_WAH), 0x43));

    // A CMP block holding a drive counts past the compressor list.
    s.setCurrentPresetCMPChangeEFX (true);
    list.showModuleMenu (iMODULE_CMP, 10, 10);
    EXPECT_EQ (list.getItemLabels()[1]->getText(), ModelerConfig::getInstance()->efxNames2[1]);
    before = h.controlChanges().size();
    choose (list, 1);
    EXPECT_EQ (sentAfter (h, before).back(), std::make_pair ((int) h.controllerAt (iMODULE_CMP), 4));
}

TEST (EffectModelList, CollectionCabinetAlsoSendsTheSlotOfThePresetsResponse)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    PelPopupMenuKR58MK2 list;
    auto& s = h.state();
    const auto preset = s.getCurrentPresetIndex();

    // The preset's response and slot 4 of the collection get the same name, and that match is how
    // the slot is found.
    s.setCollectionIRName (4, "Room Mic");
    s.setPresetIRName (preset, "Room Mic");

    list.showModuleMenu (iMODULE_IR, 10, 10);
    const int collection = ModelerConfig::getInstance()->cabNames.indexOf ("COLLECTION");
    ASSERT_EQ (list.getItemValues()[collection], 25);
    const auto before = h.controlChanges().size();
    choose (list, collection);

    const auto sent = sentAfter (h, before);
    // The usual two messages for module and type are followed by a third with the slot number.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[1], std::make_pair ((int) h.controllerAt (iMODULE_IR), 25));
    EXPECT_EQ (sent[2], std::make_pair ((int) h.controllerAt (66), 4));
}

TEST (EffectModelList, ReleaseOnAnotherItemChoosesNothing)
{
    EditorHarness h (sim::krKr58());
    ASSERT_TRUE (h.connected);
    PelPopupMenuKR58 list;
    EXPECT_EQ (list.getItemLabels().size(), 49);

    list.showModuleMenu (iMODULE_DLY, 10, 10);
    const auto before = h.controlChanges().size();
    // Pressing on item 2 and releasing on item 3 closes the list but sends nothing.
    list.mouseDown (mouse (list, list.getItemLabels()[2]->getBounds().getCentre()));
    list.mouseUp (mouse (list, list.getItemLabels()[3]->getBounds().getCentre()));
    EXPECT_FALSE (list.isVisible());
    EXPECT_TRUE (sentAfter (h, before).empty());

    // The SR list marks the effect while the block is on.
    list.showModuleMenu (iMODULE_SR, 10, 10);
    EXPECT_EQ (list.getSelectedItem(), 1);
    // There is no list for module 77, so asking for it hides the one still showing.
    list.showModuleMenu (77, 10, 10);
    EXPECT_FALSE (list.isVisible());
}
