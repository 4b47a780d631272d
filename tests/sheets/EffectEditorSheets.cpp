// Sheets of the effect editors and chain tiles as each model's editor shows them, at 100 % and
// 150 %: each effect and amplifier of the model's lists opened in its editor (the background with its switch,
// normal and pressed, its knobs and printed names), and the chain with every module set to its
// n-th effect; each picture once, on the first model run that shows it. For a look by eye:
// build/snapshots/effect-editors-<model>-<zoom>-<n>.png and effect-tiles-<model>-<zoom>-<n>.png.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "panels/editor/PelInstrumentPanelKR580MK2.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/editor/PelInstrumentPanelKR916.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/SnapshotSheet.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "AmpViewSupport.h"

#include <algorithm>
#include <functional>
#include <set>

using testsupport::SheetCell;

namespace
{
const float editorZooms[] = { 1.0f, 1.5f };
const juce::Rectangle<int> chainArea (0, 0, 734, 204);

/** Where the editor shows an entry's background (editor pixels), with a margin. */
juce::Rectangle<int> backgroundArea (const juce::String& name)
{
    const auto* entry = CommonCode::getInstance()->getDisplayConfig (name);
    const auto picture = entry == nullptr ? juce::Image() : CommonCode::loadResourceImage (entry->image);
    if (! picture.isValid())
        return { 0, 204, 734, 531 };
    const auto w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    const auto pointY = juce::roundToInt (735 * entry->y);
    const auto top = entry->pointType == 1 ? pointY - h / 2 : pointY;
    return juce::Rectangle<int> (juce::roundToInt (734 * entry->x) - w / 2, top, w, h).expanded (8).getIntersection ({ 0, 0, 734, 735 });
}

/** Cells in sheets of at most perSheet each: <stem>-1.png, <stem>-2.png, ... */
void writeEffectSheets (const juce::String& title, const juce::String& stem, const std::vector<SheetCell>& cells,
                        size_t perSheet)
{
    for (size_t from = 0, part = 1; from < cells.size(); from += perSheet, ++part)
    {
        const std::vector<SheetCell> some (cells.begin() + (std::ptrdiff_t) from,
                                           cells.begin() + (std::ptrdiff_t) std::min (cells.size(), from + perSheet));
        testsupport::writeSnapshotSheet (title + " (" + juce::String ((int) part) + ")",
                                         stem + "-" + juce::String ((int) part) + ".png", some);
    }
}

/** The blocks' own lists: the first of shownLists. */
constexpr size_t ownLists = 9;

/** (module, list) of the effect and amplifier lists a model's blocks show, then send/return and patch level. */
std::vector<std::pair<int, const juce::StringArray*>> shownLists (const ModelerConfig& c, int volumeModule)
{
    return { { 0, &c.wahNames }, { 1, &c.cmpNames }, { 2, &c.efxNames }, { 3, &c.ampNames }, { 4, &c.eqNames },
             { 5, &c.nrNames },  { 6, &c.modNames }, { 7, &c.dlyNames }, { 8, &c.rvbNames }, { 1, &c.efxNames2 }, { 2, &c.modNames2 },
             { 6, &c.efxNames3 }, { 8, &c.dlyNames2 }, { 10, &c.srNames }, { volumeModule, &c.volNames } };
}

/** The pictures the sheets showed already, over every model of the run: each is shown once,
    on the first model that shows it. */
std::set<juce::String>& picturesShown()
{
    static std::set<juce::String> shown;
    return shown;
}

/** Whether any of the pictures is new to the sheets (and notes them all). MAROVISTA_SHEET_PICTURES
    (resource names, comma-separated) limits the sheets to those pictures. */
bool anyNew (std::initializer_list<juce::String> pictures)
{
    static const auto only = juce::StringArray::fromTokens (
        juce::SystemStats::getEnvironmentVariable ("MAROVISTA_SHEET_PICTURES", {}), ",", "");
    bool fresh = false;
    for (const auto& p : pictures)
        fresh = (p.isNotEmpty() && (only.isEmpty() || only.contains (p)) && picturesShown().insert (p).second) || fresh;
    return fresh;
}

/** The switch of the open editor (its pedal's body, or a metal footswitch). */
juce::ImageButton* openSwitch (const juce::Array<juce::Component*>& controls)
{
    for (auto* c : controls)
        if (auto* b = dynamic_cast<juce::ImageButton*> (c))
            return b;
    return nullptr;
}

/** Every effect opened in the editor (its switch normal and pressed), and the chain with each
    module at its n-th effect, where they show pictures no earlier sheet showed. settle waits
    until the editor has finished what a change brings about. */
void shootModel (juce::Component& editor, const juce::String& model, int volumeModule,
                 const std::function<void (int, int)>& setType, const std::function<void (int, const juce::String&)>& show,
                 const std::function<const juce::Array<juce::Component*>&()>& controls, const std::function<void()>& settle)
{
    const auto& c = *ModelerConfig::getInstance();
    const auto lists = shownLists (c, volumeModule);
    std::vector<std::pair<int, juce::String>> effects;
    for (const auto& [module, list] : lists)
        for (const auto& name : *list)
            if (name.isNotEmpty() && name != "BYPASS"
                && std::none_of (effects.begin(), effects.end(), [&name] (const auto& e) { return e.second == name; }))
                effects.emplace_back (module, name);
    if (c.volNames.isEmpty())
        effects.emplace_back (volumeModule, "PL"); // the patch level of a model without a list for it

    std::vector<SheetCell> editors[2], tiles[2];
    for (const auto& [module, name] : effects)
    {
        const auto* entry = CommonCode::getInstance()->getDisplayConfig (name);
        if (entry == nullptr)
            continue;
        juce::String normal, pressed;
        for (const auto* e : entry->elements)
            if (e->type == 4)
                normal = e->image1, pressed = e->image2;
        const bool newNormal = anyNew ({ entry->image, normal }), newPressed = anyNew ({ pressed });
        if (! newNormal && ! newPressed)
            continue;
        show (module, name);
        settle();
        auto* button = openSwitch (controls());
        for (int z = 0; z < 2; ++z)
        {
            editors[z].push_back ({ name, editor.createComponentSnapshot (backgroundArea (name), true, editorZooms[z]) });
            if (button != nullptr && newPressed)
            {
                button->setState (juce::Button::buttonDown);
                editors[z].push_back ({ name + " pressed",
                                        editor.createComponentSnapshot (backgroundArea (name), true, editorZooms[z]) });
                button->setState (juce::Button::buttonNormal);
            }
        }
    }

    // The blocks' own lists, each module at its n-th effect where it has one.
    int longest = 0;
    for (size_t i = 0; i < ownLists; ++i)
        longest = juce::jmax (longest, lists[i].second->size());
    for (int n = 1; n < longest; ++n)
    {
        juce::StringArray names;
        bool fresh = false;
        for (size_t i = 0; i < ownLists; ++i)
            if (n < lists[i].second->size())
            {
                setType (lists[i].first, n);
                const auto& name = (*lists[i].second)[n];
                const auto* entry = CommonCode::getInstance()->getDisplayConfig (name);
                fresh = (entry != nullptr && anyNew ({ entry->icon })) || fresh;
                names.add (name);
            }
        if (! fresh)
            continue;
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
        settle();
        for (int z = 0; z < 2; ++z)
            tiles[z].push_back ({ names.joinIntoString (", "), editor.createComponentSnapshot (chainArea, true, editorZooms[z]) });
    }

    for (int z = 0; z < 2; ++z)
    {
        const auto percent = juce::String (juce::roundToInt (editorZooms[z] * 100.0f));
        writeEffectSheets (model + " effect editors at " + percent + " %",
                           "effect-editors-" + model.toLowerCase() + "-" + percent, editors[z], z == 1 ? 3 : 4);
        writeEffectSheets (model + " chain tiles at " + percent + " %", "effect-tiles-" + model.toLowerCase() + "-" + percent,
                           tiles[z], z == 1 ? 2 : 3);
    }
}

template <typename Editor>
void shootKr (const sim::KrModelCase& model, const juce::String& name, int volumeModule)
{
    editortest::EditorHarness h (model);
    ASSERT_TRUE (h.connected) << name;
    auto& editor = h.makeEditor<Editor>();
    shootModel (editor, name, volumeModule,
                [&] (int module, int type) { h.state().getCurrentPresetPart()[module] = (uint8_t) type; },
                [&] (int module, const juce::String& effect) { editor.showElementIfNamed (module, effect); },
                [&]() -> const juce::Array<juce::Component*>& { return editor.getElementControls(); },
                [&] { EXPECT_TRUE (ampview::refreshed (editor)); });
}
} // namespace

TEST (EffectEditorSheets, Kr58) { shootKr<PelInstrumentPanelKR58> (sim::krKr58(), "KR58", 11); }

TEST (EffectEditorSheets, Kr58Mk2) { shootKr<PelInstrumentPanelKR58MK2> (sim::krKr58Mk2(), "KR58MK2", 11); }

TEST (EffectEditorSheets, Kr916) { shootKr<PelInstrumentPanelKR916> (sim::krKr916(), "KR916", 10); }

TEST (EffectEditorSheets, Kr580Mk2) { shootKr<PelInstrumentPanelKR580MK2> (sim::krKr580Mk2(), "KR580MK2", 10); }

TEST (EffectEditorSheets, Kr212) { shootKr<PelInstrumentPanelKR212> (sim::krKr212(), "KR212", 10); }

TEST (EffectEditorSheets, Tvb550)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    // The TVB-550's modules are numbered from 1 (CMP) and its patch level is 20.
    shootModel (editor, "TVB550", 20,
                [&] (int module, int type) { h.tvb.state().setModuleState (module, type); },
                [&] (int module, const juce::String& effect) { editor.showElement (module, effect); },
                [&]() -> const juce::Array<juce::Component*>& { return editor.getElementControls(); },
                [] {}); // the TVB-550's editor shows a change at once
}
