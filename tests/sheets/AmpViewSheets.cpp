// Sheets of every KR-family editor's amplifier view: heads on their cabinets and the
// microphone at each position, at 100 % and 150 %. For a look by eye:
// build/snapshots/amp-cabinet-<model>-<zoom>.png.

#include <gtest/gtest.h>

#include "AmpViewSupport.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "support/ui/SnapshotSheet.h"

#include <algorithm>

using ampview::closeBlockEditor;
using ampview::closeEditorPoint;
using ampview::firstHeadAmp;
using ampview::models;
using ampview::showPreset;
using editortest::EditorHarness;
using testsupport::click;

// Builds a fresh harness and editor for each model, closes the block editor, then goes through the
// zooms, four cabinets and the microphone positions. Each state is set with showPreset,
// photographed straight away and added to a cell list, and the list becomes one sheet per model
// and zoom.
TEST (AmpViewSheets, HeadsOnCabinetsAndTheMicrophoneAtEveryPosition)
{
    for (const auto& c : models)
    {
        const auto model = c.make();
        EditorHarness h (model);
        // ASSERT leaves the whole test, so a model that fails to connect also ends the run for the
        // models after it.
        ASSERT_TRUE (h.connected) << model.name;
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr) << model.name;
        click (*editor, closeEditorPoint);
        const int headAmp = firstHeadAmp();
        // The view runs from (120, 300) to (734, 735), in editor pixels before zooming. At 1.5 the
        // 614 pixel width gives a picture 921 pixels wide.
        const juce::Rectangle<int> view (120, 300, 614, 435);

        for (const float zoom : { 1.0f, 1.5f })
        {
            std::vector<testsupport::SheetCell> sheet;
            const auto& cabinets = ModelerConfig::getInstance()->cabNames;
            // cabNumbers turns a place in cabNames into the cabinet value a preset stores. Where
            // it is empty, the place itself is the value, so the calls below must choose between
            // the two while the labels keep using the place.
            const auto& values = ModelerConfig::getInstance()->cabNumbers;
            // A guitar cabinet, a combo taking the microphone, a bass cabinet with a small head.
            for (const int index : { 7, 2, 1, 13 })
            {
                // The cabinet lists are those of the current model. One with fewer than 14
                // entries, for example, has nothing at 13, and that cabinet is left out rather
                // than failing the test.
                if (index >= cabinets.size())
                    continue;
                for (int position = 0; position <= 2; ++position)
                {
                    // The preset goes first and the block editor is closed after it, so that the
                    // picture taken next is not covered by an open editor.
                    showPreset (h, values.isEmpty() ? index : values[index], headAmp, position);
                    closeBlockEditor (*editor);
                    const juce::String names[] = { "0", "1 middle", "2" };
                    // Position 1 is the middle on all models, while 0 and 2 change meaning with
                    // edgeFirst. With edgeFirst false, position 0 gives true != false, so MIC
                    // CENTER, and position 2 gives MIC EDGE. With edgeFirst true, position 0 gives
                    // true != true, so MIC EDGE, and position 2 gives MIC CENTER.
                    sheet.push_back ({ cabinets[index] + ", position " + names[position] + " ("
                            + juce::translate (editor->getChildByMember ("micImage")->isVisible()
                                    ? (position == 1 ? "MIC MIDDLE"
                                                     : ((position == 0) != c.edgeFirst ? "MIC CENTER" : "MIC EDGE"))
                                    : "no microphone")
                            + ")",
                        editor->createComponentSnapshot (view, true, zoom) });
                    // Without a microphone the further positions are not photographed, so such a
                    // cabinet gets one cell where a cabinet with a microphone gets three.
                    if (!editor->getChildByMember ("micImage")->isVisible())
                        break;
                }
            }
            const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
            // The model's name keeps its case in the title and is lowered for the file name alone.
            testsupport::writeSnapshotSheet (juce::String (model.name) + " amplifier view at " + percent + " %",
                "amp-cabinet-" + juce::String (model.name).toLowerCase() + "-" + percent + ".png", sheet);
        }
    }
}

namespace
{
/** MAROVISTA_SHEET_PICTURES (resource names, comma-separated) limits a sheet to the
    cabinets and amplifiers that show those pictures; unset, every one is shown. */
bool sheetShowsPicture (const juce::String& resource)
{
    // The list is split at commas without trimming and compared with case, so "a,b" lets through a
    // and b, while "a, b" would look for a name that begins with a space.
    const auto only = juce::SystemStats::getEnvironmentVariable ("MAROVISTA_SHEET_PICTURES", {});
    return only.isEmpty() || juce::StringArray::fromTokens (only, ",", "").contains (resource);
}

/** Cells in sheets of at most perSheet each: <stem>-1.png, <stem>-2.png, ... */
void writeSheetsOf (const juce::String& title, const juce::String& stem, const std::vector<testsupport::SheetCell>& cells,
    size_t perSheet)
{
    // Parts count from 1. With 20 cells and perSheet 9, from takes the values 0, 9 and 18, giving
    // sheets of 9, 9 and 2 cells. No cells means no file at all, and perSheet must be above zero
    // or from would not advance.
    for (size_t from = 0, part = 1; from < cells.size(); from += perSheet, ++part)
    {
        // The min keeps the last part from running past the end of cells. The casts are there
        // because vector iterators take signed offsets.
        const std::vector<testsupport::SheetCell> some (cells.begin() + (std::ptrdiff_t) from,
            cells.begin() + (std::ptrdiff_t) std::min (cells.size(), from + perSheet));
        testsupport::writeSnapshotSheet (
            title + " (" + juce::String ((int) part) + ")", stem + "-" + juce::String ((int) part) + ".png", some);
    }
}
} // namespace

// Every cabinet with a head amplifier, the microphone at each of its places, and every combo
// amplifier beside a cabinet: build/snapshots/amp-cabinets-<model>-<zoom>-<n>.png and
// amp-combos-<model>-<zoom>-<n>.png.
TEST (AmpViewSheets, EveryCabinetAtItsMicrophonePlacesAndEveryCombo)
{
    for (const auto& c : models)
    {
        const auto model = c.make();
        EditorHarness h (model);
        ASSERT_TRUE (h.connected) << model.name;
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr) << model.name;
        click (*editor, closeEditorPoint);
        // One head amplifier serves all the cabinets below, so that the cells differ in the
        // cabinet and the microphone and not in the amplifier.
        const int headAmp = firstHeadAmp();
        const auto& cabinets = ModelerConfig::getInstance()->cabNames;
        const auto& amps = ModelerConfig::getInstance()->ampNames;
        const auto& values = ModelerConfig::getInstance()->cabNumbers;
        // Gives the preset value for a place in cabNames. The picture labels go on using the
        // place, so both must be derived from the same index.
        const auto irType = [&] (int index) { return values.isEmpty() ? index : values[index]; };
        // These two pointers are fetched once and their visibility is read again after each preset
        // change. That relies on the editor keeping the same two components for as long as this
        // loop runs.
        const auto* mic = editor->getChildByMember ("micImage");
        const auto* cabinet = editor->getChildByMember ("cabinetImage");
        const auto name = juce::String (model.name).toLowerCase();

        for (const float zoom : { 1.0f, 1.5f })
        {
            // The larger zoom uses narrower cuts and, for the combos, fewer cells in the first
            // sheets' place, which holds down the size of the finished pictures: the cabinet cell
            // is 410 x 400 pixels at 100 % and 312 x 400, scaled to 468 x 600, at 150 %.
            const bool large = zoom > 1.0f;
            // The cabinet with the microphone before it; the combo beside its cabinet.
            const juce::Rectangle<int> cabinetView = large ? juce::Rectangle<int> (372, 300, 312, 400)
                                                           : juce::Rectangle<int> (280, 300, 410, 400);
            // At 150 % the cut ends at x = 380 instead of 690, so it keeps to the left part of the
            // view, where the combo stands, and leaves out most of what is beside it.
            const juce::Rectangle<int> comboView = large ? juce::Rectangle<int> (120, 360, 260, 280)
                                                         : juce::Rectangle<int> (120, 340, 570, 360);
            std::vector<testsupport::SheetCell> cabinetCells, comboCells;
            // Counting starts at 1, so the entry at place 0 gets no picture. The amplifier loop
            // below does the same.
            for (int index = 1; index < cabinets.size(); ++index)
            {
                const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (cabinets[index]);
                // The null test has to stay first, because the picture's name is read from the
                // entry. Cabinets without an entry are passed over silently.
                if (entry == nullptr || !sheetShowsPicture (entry->image))
                    continue;
                for (int position = 0; position <= 2; ++position)
                {
                    showPreset (h, irType (index), headAmp, position);
                    closeBlockEditor (*editor);
                    // A cabinet the editor does not show gets no cell. The break leaves the
                    // position loop, and the next cabinet follows.
                    if (!cabinet->isVisible())
                        break;
                    const auto place = position == 1 ? "middle" : ((position == 0) != c.edgeFirst ? "centre" : "edge");
                    cabinetCells.push_back ({ cabinets[index]
                            + (mic->isVisible() ? ", position " + juce::String (position) + " " + place
                                                : juce::String (", no microphone")),
                        editor->createComponentSnapshot (cabinetView, true, zoom) });
                    // As the place of the microphone means nothing when it is hidden, one cell is
                    // enough. The test comes after the cell is stored, so that one picture is
                    // still kept.
                    if (!mic->isVisible())
                        break;
                }
            }
            for (int a = 1; a < amps.size(); ++a)
            {
                const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (amps[a]);
                // A non-empty imageHead marks an amplifier drawn as a head. Those are skipped,
                // which leaves the combos, and the picture filter then looks at the combo's own
                // image.
                if (entry == nullptr || entry->imageHead.isNotEmpty() || !sheetShowsPicture (entry->image))
                    continue;
                // All combos are shown beside the cabinet at place 6, with the microphone at
                // position 0. The label below reads cabinets[6], so the two numbers must change
                // together.
                showPreset (h, irType (6), a, 0);
                closeBlockEditor (*editor);
                comboCells.push_back (
                    { amps[a] + " with " + cabinets[6], editor->createComponentSnapshot (comboView, true, zoom) });
            }
            const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
            // A sheet holds 9 cells at 150 % and 12 at 100 %. If the picture filter left no
            // cabinets, no cabinet sheet is written.
            writeSheetsOf (juce::String (model.name) + " cabinets at " + percent + " %",
                "amp-cabinets-" + name + "-" + percent, cabinetCells, large ? 9 : 12);
            writeSheetsOf (juce::String (model.name) + " combo amplifiers at " + percent + " %",
                "amp-combos-" + name + "-" + percent, comboCells, large ? 9 : 8);
        }
    }
}

// Every amplifier with a head, standing on a four-speaker cabinet and beside a combo's cabinet:
// build/snapshots/amp-heads-<model>-<zoom>-<n>.png.
TEST (AmpViewSheets, EveryHeadOnItsCabinetAndBesideOne)
{
    // The helper hands over a harness and editor for each model, so the body begins by closing the
    // block editor. Its references belong to that one call and must not be kept beyond it.
    ampview::forEachModelEditor ([&] (const ampview::ModelCase& c, EditorHarness& h, KrChainEditor& editor) {
        click (editor, closeEditorPoint);
        const auto& cabinets = ModelerConfig::getInstance()->cabNames;
        const auto& amps = ModelerConfig::getInstance()->ampNames;
        const auto& values = ModelerConfig::getInstance()->cabNumbers;
        // The stem ends in a hyphen because the percentage is appended to it directly, as in
        // amp-heads-<model>-150.
        const auto stem = "amp-heads-" + juce::String (c.make().name).toLowerCase() + "-";
        for (const float zoom : { 1.0f, 1.5f })
        {
            const juce::Rectangle<int> view = zoom > 1.0f ? juce::Rectangle<int> (150, 300, 540, 400)
                                                          : juce::Rectangle<int> (120, 300, 580, 400);
            std::vector<testsupport::SheetCell> cells;
            for (int a = 1; a < amps.size(); ++a)
            {
                const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (amps[a]);
                // Combos have an empty imageHead and drop out here, as do amplifiers with NAM in
                // capitals in their name. The picture filter is given the head's image and not the
                // cabinet's, so naming a cabinet picture does not select any head by it.
                if (entry == nullptr || entry->imageHead.isEmpty() || amps[a].contains ("NAM")
                    || !sheetShowsPicture (entry->imageHead))
                    continue;
                // Each head adds two cells in a row, first with cabinet 7 and then with cabinet 1.
                // The sheet sizes below, 6 and 8, are even, so a head's pair stays together on one
                // sheet.
                for (const int index : { 7, 1 })
                {
                    showPreset (h, values.isEmpty() ? index : values[index], a, 0);
                    closeBlockEditor (editor);
                    cells.push_back ({ amps[a] + " with " + cabinets[index], editor.createComponentSnapshot (view, true, zoom) });
                }
            }
            const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
            writeSheetsOf (juce::String (c.make().name) + " heads at " + percent + " %", stem + percent, cells,
                zoom > 1.0f ? 6 : 8);
        }
    });
}

namespace
{
/** The TVB-550 preset's amplifier, cabinet and microphone position set through the device
    state, the page refreshed and its block editor closed. */
void showTvbPreset (editortest::TvbEditorHarness& h, PelInstrumentPanel& editor, int amp, int cabinet, int position)
{
    // Module 3 takes the amplifier and module 9 the cabinet. All three values are written before
    // the notification, so that a single refresh shows them together.
    auto& s = h.tvb.state();
    s.setModuleState (3, amp);
    s.setModuleState (9, cabinet);
    s.setCurrentPresetCabMicPosition (position);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0); // shown at once
    // The shade is visible while a block editor is open, and a click at this point closes it.
    // Without the test, the click would land on the page itself when nothing is open.
    if (editor.getEditorShade().isVisible())
        click (editor, { 20, 700 });
}
} // namespace

// The same for the TVB-550's editor: amp-cabinets-tvb550-<zoom>-<n>.png, amp-combos-tvb550-<zoom>-<n>.png.
TEST (AmpViewSheets, Tvb550CabinetsAtTheirMicrophonePlacesAndCombos)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    const auto show = [&] (int amp, int cabinet, int position) { showTvbPreset (h, editor, amp, cabinet, position); };
    const auto& cabinets = ModelerConfig::getInstance()->cabNames;
    const auto& amps = ModelerConfig::getInstance()->ampNames;
    const int headAmp = firstHeadAmp();
    // The amplifier lists are used from place 1 on, so a result of 0 or less cannot stand for a
    // head, and the cabinet cells would then be pointless.
    ASSERT_GT (headAmp, 0);

    for (const float zoom : { 1.0f, 1.5f })
    {
        const bool large = zoom > 1.0f;
        const juce::Rectangle<int> cabinetView = large ? juce::Rectangle<int> (372, 300, 312, 400)
                                                       : juce::Rectangle<int> (280, 300, 410, 400);
        const juce::Rectangle<int> comboView = large ? juce::Rectangle<int> (120, 360, 260, 280)
                                                     : juce::Rectangle<int> (120, 340, 570, 360);
        std::vector<testsupport::SheetCell> cabinetCells, comboCells;
        for (int index = 1; index < cabinets.size(); ++index)
        {
            const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (cabinets[index]);
            if (entry == nullptr || !sheetShowsPicture (entry->image))
                continue;
            for (int position = 0; position <= 2; ++position)
            {
                show (headAmp, index, position);
                // Visibility is read after show, which has already refreshed the page. A cabinet
                // that is not drawn is left without cells.
                if (!editor.getCabinetImage().isVisible())
                    break;
                const bool miked = editor.getMicImage().isVisible();
                // The TVB-550 has one fixed order, edge at position 0 and centre at 2, so there is
                // no edgeFirst to consult as with the KR models.
                const auto place = position == 1 ? "middle" : (position == 0 ? "edge" : "centre");
                cabinetCells.push_back ({ cabinets[index]
                        + (miked ? ", position " + juce::String (position) + " " + place : juce::String (", no microphone")),
                    editor.createComponentSnapshot (cabinetView, true, zoom) });
                if (!miked)
                    break;
            }
        }
        for (int a = 1; a < amps.size(); ++a)
        {
            const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (amps[a]);
            if (entry == nullptr || entry->imageHead.isNotEmpty() || !sheetShowsPicture (entry->image))
                continue;
            // The place in the list is passed as the cabinet value itself. The TVB-550 tests do
            // not go through cabNumbers.
            show (a, 6, 0);
            comboCells.push_back ({ amps[a] + " with " + cabinets[6], editor.createComponentSnapshot (comboView, true, zoom) });
        }
        const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
        writeSheetsOf ("TVB-550 cabinets at " + percent + " %", "amp-cabinets-tvb550-" + percent, cabinetCells, large ? 9 : 12);
        writeSheetsOf ("TVB-550 combo amplifiers at " + percent + " %", "amp-combos-tvb550-" + percent, comboCells, large ? 9 : 8);
    }
}

// The user cabinet with a long response name on every editor, and the same name being edited,
// and the TVB-550's custom cabinets: build/snapshots/amp-user-cabinet-<zoom>.png.
TEST (AmpViewSheets, UserCabinetWithALongResponseName)
{
    for (const float zoom : { 1.0f, 1.5f })
    {
        // The cells are gathered over all models before the sheet is written, so one picture per
        // zoom compares the editors: two cells for each KR model and four for the TVB-550.
        std::vector<testsupport::SheetCell> cells;
        const juce::Rectangle<int> view (340, 300, 370, 400);
        for (const auto& c : models)
        {
            const auto model = c.make();
            EditorHarness h (model);
            ASSERT_TRUE (h.connected) << model.name;
            auto& s = h.state();
            // The value of the user cabinet comes from the model's own description, since it is
            // not tied to a place in cabNames.
            const int user = s.getModel().ownIRType;
            // A name of 20 characters tests the field's width. It is stored before the editor is
            // made, so the editor finds it in the state from the start.
            s.setPresetIRName (s.getCurrentPresetIndex(), "CLOSE 57 BRIGHT EDGE");
            auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
            ASSERT_NE (editor, nullptr) << model.name;
            click (*editor, closeEditorPoint);
            showPreset (h, user, firstHeadAmp(), 0);
            closeBlockEditor (*editor);
            cells.push_back ({ juce::String (model.name) + ", USER", editor->createComponentSnapshot (view, true, zoom) });
            // The cast gives null both when there is no such child and when it is not a label, so
            // the assertion below covers the two cases before the field is used.
            auto* field = dynamic_cast<juce::Label*> (editor->getChildByMember ("irNameField"));
            ASSERT_NE (field, nullptr);
            // showEditor places a text editor in the label, so the next picture shows the same
            // name in its editing state.
            field->showEditor();
            cells.push_back ({ juce::String (model.name) + ", name being edited", editor->createComponentSnapshot (view, true, zoom) });
            // Passing true discards what the text editor holds, so closing it does not write a
            // name back.
            field->hideEditor (true);
        }
        {
            editortest::TvbEditorHarness h;
            ASSERT_TRUE (h.connected);
            auto& editor = h.makeEditor();
            auto& s = h.tvb.state();
            // The buffer starts zeroed and is one byte longer than the ten characters encoded into
            // it.
            uint8_t name[11] {};
            UserData::encodePresetIRName ("CLOSE 57 B", name);
            s.setCurrentPresetShortName (name);
            s.setModuleState (3, firstHeadAmp());
            // customCabinetValue serves as the state of module 9 here and as a place in cabNames
            // further down.
            s.setModuleState (9, UserData::customCabinetValue);
            juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
            if (editor.getEditorShade().isVisible())
                click (editor, { 20, 700 });
            cells.push_back ({ "TVB-550, USER", editor.createComponentSnapshot (view, true, zoom) });
            editor.getIRNameField().showEditor();
            cells.push_back ({ "TVB-550, name being edited", editor.createComponentSnapshot (view, true, zoom) });
            editor.getIRNameField().hideEditor (true);
            // The custom-cabinet presets name the user cabinet after their cabinets.
            for (const int preset : { 36, 38 })
            {
                // The order matters: the preset index changes first, the cabinet's name is then
                // updated for it, and the refresh comes last so that the page draws the new name.
                s.setCurrentPresetIndex (preset);
                ModelerConfig::getInstance()->updateCustomCabinetName();
                juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
                if (editor.getEditorShade().isVisible())
                    click (editor, { 20, 700 });
                // The label reads cabNames after the update, so the two cells carry the names
                // belonging to their own presets.
                cells.push_back ({ "TVB-550, preset " + juce::String (preset) + ", "
                                       + ModelerConfig::getInstance()->cabNames[UserData::customCabinetValue],
                                   editor.createComponentSnapshot (view, true, zoom) });
            }
        }
        const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
        testsupport::writeSnapshotSheet ("The user cabinet with a long response name at " + percent + " %",
            "amp-user-cabinet-" + percent + ".png", cells);
    }
}

// The TVB-550's amplifier and cabinet of one number (the cabinet's picture alone shows both),
// and a head beside every cabinet no head stands on: amp-same-number-tvb550-<zoom>-<n>.png,
// amp-heads-beside-tvb550-<zoom>-<n>.png.
TEST (AmpViewSheets, Tvb550AmplifierAndCabinetOfOneNumberAndHeadsBesideCabinets)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    // The microphone stays at position 0 throughout this test, as the pictures are about how
    // amplifier and cabinet stand together.
    const auto show = [&] (int amp, int cabinet) { showTvbPreset (h, editor, amp, cabinet, 0); };
    const auto& cabinets = ModelerConfig::getInstance()->cabNames;
    const auto& amps = ModelerConfig::getInstance()->ampNames;
    const int headAmp = firstHeadAmp();
    ASSERT_GT (headAmp, 0);
    const juce::Rectangle<int> view (100, 300, 600, 420);

    for (const float zoom : { 1.0f, 1.5f })
    {
        std::vector<testsupport::SheetCell> sameCells, besideCells;
        // The shorter list sets the end, because n must be valid in both. With 50 amplifiers and
        // 40 cabinets, n runs from 1 to 39. Numbers with an empty name on either side are left
        // out.
        for (int n = 1; n < juce::jmin (amps.size(), cabinets.size()); ++n)
            if (amps[n].isNotEmpty() && cabinets[n].isNotEmpty())
            {
                show (n, n);
                sameCells.push_back (
                    { amps[n] + " with " + cabinets[n], editor.createComponentSnapshot (view, true, zoom) });
            }
        for (int c = 1; c < cabinets.size(); ++c)
        {
            const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (cabinets[c]);
            // A yHead of exactly zero marks a cabinet that carries no head. Any other value,
            // however small, means a head stands on it, and the cabinet is skipped. The picture
            // filter of the earlier sheets is not applied here.
            if (entry == nullptr || entry->yHead != 0.0f)
                continue;
            show (headAmp, c);
            besideCells.push_back (
                { amps[headAmp] + " with " + cabinets[c], editor.createComponentSnapshot (view, true, zoom) });
        }
        const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
        const size_t perSheet = zoom > 1.0f ? 6 : 9;
        writeSheetsOf ("TVB-550 amplifier and cabinet of one number at " + percent + " %",
                       "amp-same-number-tvb550-" + percent, sameCells, perSheet);
        writeSheetsOf ("TVB-550 heads beside cabinets at " + percent + " %", "amp-heads-beside-tvb550-" + percent,
                       besideCells, perSheet);
    }
}

// Every KR-family model: a head beside every cabinet no head stands on, and every combo over
// the cabinet that is its box: amp-beside-<model>-<zoom>-<n>.png.
TEST (AmpViewSheets, KrHeadsBesideCabinetsAndCombosOverTheirBoxes)
{
    ampview::forEachModelEditor ([&] (const ampview::ModelCase& c, EditorHarness& h, KrChainEditor& editor) {
        click (editor, closeEditorPoint);
        const auto name = juce::String (c.make().name);
        const int headAmp = firstHeadAmp();
        const auto& cabinets = ModelerConfig::getInstance()->cabNames;
        const auto& amps = ModelerConfig::getInstance()->ampNames;
        const auto& values = ModelerConfig::getInstance()->cabNumbers;
        const juce::Rectangle<int> view (100, 300, 600, 420);

        for (const float zoom : { 1.0f, 1.5f })
        {
            std::vector<testsupport::SheetCell> cells;
            for (int index = 1; index < cabinets.size(); ++index)
            {
                const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (cabinets[index]);
                // Keeps the cabinets that carry no head, by the same exact comparison with zero as
                // in the TVB-550 test.
                if (entry == nullptr || entry->yHead != 0.0f)
                    continue;
                // Two amplifiers are tried with the cabinet: the head, which stands beside it, and
                // then sameAmp, the combo whose box this cabinet is.
                for (const int amp : { headAmp, entry->sameAmp })
                {
                    // Zero or less means there is no such amplifier, so a cabinet without a
                    // sameAmp gets a single cell.
                    if (amp <= 0)
                        continue;
                    showPreset (h, values.isEmpty() ? index : values[index], amp, 0);
                    closeBlockEditor (editor);
                    cells.push_back ({ amps[amp] + " with " + cabinets[index], editor.createComponentSnapshot (view, true, zoom) });
                }
            }
            const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
            writeSheetsOf (name + " heads beside cabinets and combos over their boxes at " + percent + " %",
                           "amp-beside-" + name.toLowerCase() + "-" + percent, cells, zoom > 1.0f ? 6 : 9);
        }
    });
}
