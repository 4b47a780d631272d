// Pictures of each model's effect editors with their printed control names, to look at: a
// pedal of each layout (three knobs, four, five or more, the harmonist), an amplifier panel
// with a switch, and the graphic equalisers, each at 80, 100 and 150 %. The pictures go to
// build/snapshots/ (control-names-<model>-<zoom>.png), the editing area only.

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "panels/editor/PelInstrumentPanelKR580MK2.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/editor/PelInstrumentPanelKR916.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "AmpViewSupport.h"

namespace
{
// In the editor's own unzoomed coordinates. The zoom is applied only when the snapshot is
// rendered, so the editor's layout is the same in all pictures.
const juce::Rectangle<int> editingArea (0, 204, 734, 531);
constexpr float nameZooms[] = { 0.8f, 1.0f, 1.5f };

/** The effects shown: the first name of the module's list holding the text (missing ones are left out). */
std::vector<std::pair<int, juce::String>> chosenEffects()
{
    // The name lists are read from the configuration at the time of the call, so this has to run
    // after the harness has connected its model.
    auto& c = *ModelerConfig::getInstance();
    const std::tuple<int, const juce::StringArray*, const char*> wanted[] = {
        { iMODULE_EFX, &c.efxNames, "T SCREAM" },  { iMODULE_DLY, &c.dlyNames, "ANALOG DELAY" },
        { iMODULE_MOD, &c.modNames, "FLANGE" },    { iMODULE_MOD, &c.modNames, "HARMON" },
        { iMODULE_DLY, &c.dlyNames, "PARVELO" },   { iMODULE_AMP, &c.ampNames, "DIE VH4" },
        { iMODULE_AMP, &c.ampNames, "DGLASS" },    { iMODULE_EQ, &c.eqNames, "6-" },
        { iMODULE_EQ, &c.eqNames, "10-" },         { iMODULE_EQ, &c.eqNames, "ALIGN" },
        { iMODULE_EQ, &c.eqNames, "PARA" },        { iMODULE_CMP, &c.cmpNames, "STUDIO" },
    };
    std::vector<std::pair<int, juce::String>> chosen;
    // The results follow the order of the table above. The search is case-sensitive and stops at
    // the first hit, so a row adds one entry or none, and the result has twelve entries at most.
    for (const auto& [module, list, text] : wanted)
        for (const auto& name : *list)
            if (name.contains (text))
            {
                chosen.emplace_back (module, name);
                break;
            }
    return chosen;
}

// Draws one contact sheet per zoom. `show` has to bring the effect onto the editor, finish any
// update, and return whether controls are there, because the snapshot is taken right after it.
template <typename Show>
void shoot (juce::Component& editor, const juce::String& model, Show show)
{
    const auto effects = chosenEffects();
    // Some names may be missing on a model, but fewer than four would mean that the lists do not
    // fit the table, and the sheets would show next to nothing.
    ASSERT_GE (effects.size(), 4u) << model;
    constexpr int columns = 3;
    for (const float zoom : nameZooms)
    {
        // At 80 % the 734 by 531 area gives cells of 587 by 425 pixels.
        const int cellW = juce::roundToInt ((float) editingArea.getWidth() * zoom);
        const int cellH = juce::roundToInt ((float) editingArea.getHeight() * zoom);
        // Rows are rounded up: ten effects give (10 + 2) / 3 = 4 rows of three, with two cells
        // left over. The image is cleared first, so such cells stay black.
        juce::Image sheet (juce::Image::RGB, columns * cellW, ((int) effects.size() + columns - 1) / columns * cellH, true);
        juce::Graphics g (sheet);
        for (size_t i = 0; i < effects.size(); ++i)
        {
            const auto& [module, name] = effects[i];
            // Not fatal, so an effect without controls is reported and the rest of the sheet is
            // still drawn and written.
            EXPECT_TRUE (show (module, name)) << model << " " << name;
            // Fills row by row: index 4 lands in column 1, row 1.
            const int x = (int) (i % columns) * cellW, y = (int) (i / columns) * cellH;
            g.drawImageAt (editor.createComponentSnapshot (editingArea, true, zoom), x, y);
            g.setColour (juce::Colours::white);
            // Drawn after the snapshot, or the picture would cover it. The text box keeps its
            // height of 14 pixels at each zoom.
            g.drawText (name, x + 4, y + 2, cellW - 8, 14, juce::Justification::left);
        }
        // Rounded and not cut off, as 0.8f has no exact binary form and the file name should still
        // say 80.
        testsupport::writePng (sheet, "control-names-" + model + "-" + juce::String (juce::roundToInt (zoom * 100)));
    }
}

// Shared by the KR models, whose editors differ in type but offer the same calls. The harness
// lives until the last sheet is written, as the editor is used through a reference obtained from
// it.
template <typename Editor>
void shootKrModel (const sim::KrModelCase& model, const juce::String& name)
{
    editortest::EditorHarness h (model);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    shoot (editor, name, [&] (int module, const juce::String& effect)
    {
        editor.showElementIfNamed (module, effect);
        // Waits for the refresh before the controls are examined, so neither the check nor the
        // picture catches the editor halfway.
        EXPECT_TRUE (ampview::refreshed (editor));
        // Amplifier controls are kept apart from those of the other modules, so the module decides
        // which set must not be empty.
        return ! (module == iMODULE_AMP ? editor.getAmpControls() : editor.getElementControls()).isEmpty();
    });
}
} // namespace

TEST (ControlNamesScreenshot, Kr58) { shootKrModel<PelInstrumentPanelKR58> (sim::krKr58(), "kr58"); }

TEST (ControlNamesScreenshot, Kr58Mk2) { shootKrModel<PelInstrumentPanelKR58MK2> (sim::krKr58Mk2(), "kr58mk2"); }

TEST (ControlNamesScreenshot, Kr916) { shootKrModel<PelInstrumentPanelKR916> (sim::krKr916(), "kr916"); }

TEST (ControlNamesScreenshot, Kr580Mk2) { shootKrModel<PelInstrumentPanelKR580MK2> (sim::krKr580Mk2(), "kr580mk2"); }

TEST (ControlNamesScreenshot, Kr212) { shootKrModel<PelInstrumentPanelKR212> (sim::krKr212(), "kr212"); }

// Uses its own harness and a different call to show an effect, and therefore passes its own lambda
// to shoot() without going through shootKrModel().
TEST (ControlNamesScreenshot, Tvb550)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    shoot (editor, "tvb550", [&] (int module, const juce::String& effect)
    {
        editor.showElement (module, effect); // builds its controls at once
        return ! (module == 3 ? editor.getAmpControls() : editor.getElementControls()).isEmpty();
    });
}
