// Sheets of the link marks (serial and parallel), the effect editors' footswitches (normal and
// pressed) and the drum page's Tap and Mono pictures in English, German and French, as each
// model's own page shows them, at 100 % and 150 %. For a look by eye: build/snapshots/marks-*.png.

#include <gtest/gtest.h>

#include <functional>

#include "app/core/ModelerConfig.h"
#include "panels/drumloop/PelDrumLoopPanelKR212.h"
#include "panels/drumloop/PelDrumLoopPanelKR58.h"
#include "panels/drumloop/PelDrumLoopPanelKR580MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR58MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR916.h"
#include "DrumLoopMidiSupport.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/SnapshotSheet.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;
using testsupport::SheetCell;

namespace
{
// addFootswitch uses the index of a zoom as the index of its sheet: 0 is the 100 % sheet and 1 the
// 150 % sheet. Its loop bound and its pair of cell lists are fixed at two, so another zoom here
// needs both changed.
const float zooms[] = { 1.0f, 1.5f };

// Rounds, so that a zoom a float can't hold exactly still gives a whole number: 1.5f becomes "150
// %".
juce::String percent (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + " %";
}

// Gives captions their model name. A device type without a case here doesn't fail the test, but
// its pictures are captioned "?".
const char* modelName (int deviceType)
{
    switch (deviceType)
    {
        case DEVICE_TYPE_KR58: return "KR58";
        case DEVICE_TYPE_KR58MK2: return "KR58MK2";
        case DEVICE_TYPE_KR212: return "KR212";
        case DEVICE_TYPE_KR916: return "KR916";
        case DEVICE_TYPE_KR580MK2: return "KR580MK2";
        default: return "?";
    }
}

// Bounds are relative to a component's parent, so a and b must share one; the result is an area of
// that parent.
juce::Rectangle<int> around (const juce::Component& a, const juce::Component& b, int margin)
{
    return a.getBounds().getUnion (b.getBounds()).expanded (margin);
}

/** The editor's first footswitch button, normal and pressed, with its surroundings. */
void addFootswitch (std::vector<SheetCell> (&cells)[2], KrChainEditor& editor, const juce::String& what)
{
    juce::ImageButton* button = nullptr;
    // The null check keeps the first image button in the list's order; later ones are passed over.
    for (auto* c : editor.getElementControls())
        if (button == nullptr)
            button = dynamic_cast<juce::ImageButton*> (c);
    // A failed assertion returns from this helper, not from the test that called it: the test is
    // marked as failed but goes on to its next pictures.
    ASSERT_NE (button, nullptr) << what;

    // Clipped to the editor, so a button closer than 8 pixels to an edge gets a narrower
    // surrounding there.
    const auto area = button->getBounds().expanded (8).getIntersection (editor.getLocalBounds());
    for (const bool pressed : { false, true })
    {
        // Setting the state changes how the button is drawn without sending a click, so the pedal
        // isn't switched by taking its picture.
        button->setState (pressed ? juce::Button::buttonDown : juce::Button::buttonNormal);
        for (int z = 0; z < 2; ++z)
            cells[z].push_back ({ what + (pressed ? " pressed" : " normal") + " " + percent (zooms[z]),
                                  editor.createComponentSnapshot (area, true, zooms[z]) });
    }
    // The loop ends on the pressed state, and the caller goes on using the same editor.
    button->setState (juce::Button::buttonNormal);
}
} // namespace

// Each editor with the KR58 layout adds four cells: parallel and serial, each at both zooms. A
// failed assertion leaves the test before the sheet is written.
TEST (MarkPictureSheets, LinkMarksInSerialAndParallel)
{
    std::vector<SheetCell> cells;
    for (const auto& c : editortest::editorCases)
    {
        if (! c.kr58Layout)
            continue;
        EditorHarness h (c.make());
        ASSERT_TRUE (h.connected);
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr);

        for (const bool parallel : { true, false })
        {
            h.state().setCurrentPresetParallelPath (parallel ? 1 : 0, 1);
            h.state().setCurrentPresetParallelPath (parallel ? 1 : 0, 0);
            // The state is changed first, then the notice is posted and the refresh checked, and
            // the snapshots come last. Taken earlier, they could still show the marks of the pass
            // before.
            juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
            ASSERT_TRUE (ampview::refreshed (*editor));
            // withBottom keeps the top edge and moves the lower one to y = 200 in the editor, so
            // the height of the blocks doesn't decide how far down the picture reaches.
            const auto area = around (*editor->getBlock (iMODULE_MOD), *editor->getBlock (iMODULE_RVB), 12)
                                  .withBottom (200);
            for (const float zoom : zooms)
                cells.push_back ({ juce::String (modelName (c.deviceType)) + (parallel ? " parallel " : " serial ")
                                       + percent (zoom),
                                   editor->createComponentSnapshot (area, true, zoom) });
        }
    }
    testsupport::writeSnapshotSheet ("Link marks between MOD, DLY and RVB", "marks-links.png", cells);
}

// Takes every editor case, whatever its layout. Each adds four cells to each of the two sheets:
// DLY and EQ, both normal and pressed.
TEST (MarkPictureSheets, FootswitchesNormalAndPressed)
{
    std::vector<SheetCell> cells[2];
    for (const auto& c : editortest::editorCases)
    {
        EditorHarness h (c.make());
        ASSERT_TRUE (h.connected);
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr);
        const juce::String name (modelName (c.deviceType));

        // The preset opens DLY, a pedal whose body is the switch; the equaliser has the metal one.
        addFootswitch (cells, *editor, name + " DLY");
        // addFootswitch looks through the controls afresh on each call, so the equaliser has to be
        // shown and refreshed before the second one.
        editor->showElementIfNamed (iMODULE_EQ, ModelerConfig::getInstance()->eqNames[1]);
        ASSERT_TRUE (ampview::refreshed (*editor));
        addFootswitch (cells, *editor, name + " EQ");
    }
    // Room for the captions of the small equaliser switches.
    constexpr int captionWidth = 170;
    testsupport::writeSnapshotSheet ("Footswitches at 100 %", "marks-footswitches-100.png", cells[0], captionWidth);
    testsupport::writeSnapshotSheet ("Footswitches at 150 %", "marks-footswitches-150.png", cells[1], captionWidth);
}

// Five models, three languages, two parts and two zooms make 60 cells. The caption doesn't name
// the part: of the four cells for a model and language, the first two are Tap and the last two
// Mono.
TEST (MarkPictureSheets, TapAndMonoInEnglishGermanAndFrench)
{
    struct Case
    {
        const char* name;
        sim::KrModelCase (*kr)();
        // The common return type lets lambdas that make different panel classes share one table,
        // as each unique_ptr converts to the base class.
        std::function<std::unique_ptr<DrumLoopPanel>()> make;
    };
    const Case cases[] = {
        { "KR58", sim::krKr58, [] { return std::make_unique<PelDrumLoopPanelKR58>(); } },
        { "KR58MK2", sim::krKr58Mk2, [] { return std::make_unique<PelDrumLoopPanelKR58MK2>(); } },
        { "KR212", sim::krKr212, [] { return std::make_unique<PelDrumLoopPanelKR212>(); } },
        { "KR580MK2", sim::krKr580Mk2, [] { return std::make_unique<PelDrumLoopPanelKR580MK2>(); } },
        { "KR916", sim::krKr916, [] { return std::make_unique<PelDrumLoopPanelKR916>(); } },
    };
    const std::pair<int, const char*> languages[] = { { LANGUAGE_ENGLISH, "English" },
                                                      { LANGUAGE_GERMAN, "German" },
                                                      { LANGUAGE_FRENCH, "French" } };

    std::vector<SheetCell> cells;
    for (const auto& c : cases)
    {
        // One device serves all three languages of its model. It is declared outside the language
        // loop, so each page is destroyed before it.
        dlmtest::Device device (c.kr());
        ASSERT_TRUE (device.connected) << c.name;
        for (const auto& [language, languageName] : languages)
        {
            // The language is set before the page is made, and each language gets a new page, so
            // no text from the language before can remain in the pictures.
            LanguageManager::getInstance()->setLanguage (language);
            LanguageManager::getInstance()->refresh();
            auto page = c.make();
            // The casts give both pointers one type, which the braced list needs for the loop to
            // deduce its element.
            for (juce::Component* part : { (juce::Component*) page->tapButton.get(), (juce::Component*) page->loopStereoToggle.get() })
                for (const float zoom : zooms)
                    cells.push_back ({ juce::String (c.name) + " " + languageName + " " + percent (zoom),
                                       page->createComponentSnapshot (part->getBounds().expanded (6), true, zoom) });
        }
    }
    // The language manager is one shared instance, so French, the last language of the loop, would
    // otherwise stay set for tests that run later in this process.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    LanguageManager::getInstance()->refresh();
    testsupport::writeSnapshotSheet ("Tap and Mono on the drum and loop page", "marks-languages.png", cells, 150);
}
