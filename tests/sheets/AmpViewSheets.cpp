// Sheets of every KR-family editor's amplifier view: heads on their cabinets and the
// microphone at each position, at 100 % and 150 %. For a look by eye:
// build/snapshots/amp-cabinet-<model>-<zoom>.png.

#include <gtest/gtest.h>

#include "AmpViewSupport.h"
#include "support/ui/SnapshotSheet.h"

using ampview::closeBlockEditor;
using ampview::closeEditorPoint;
using ampview::firstHeadAmp;
using ampview::models;
using ampview::showPreset;
using editortest::EditorHarness;
using testsupport::click;

TEST (AmpViewSheets, HeadsOnCabinetsAndTheMicrophoneAtEveryPosition)
{
    for (const auto& c : models)
    {
        const auto model = c.make();
        EditorHarness h (model);
        ASSERT_TRUE (h.connected) << model.name;
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr) << model.name;
        click (*editor, closeEditorPoint);
        const int headAmp = firstHeadAmp();
        const juce::Rectangle<int> view (120, 300, 614, 435);

        for (const float zoom : { 1.0f, 1.5f })
        {
            std::vector<testsupport::SheetCell> sheet;
            const auto& cabinets = ModelerConfig::getInstance()->cabNames;
            const auto& values = ModelerConfig::getInstance()->cabNumbers;
            // A guitar cabinet, a combo taking the microphone, a bass cabinet with a small head.
            for (const int index : { 7, 2, 1, 13 })
            {
                if (index >= cabinets.size())
                    continue;
                for (int position = 0; position <= 2; ++position)
                {
                    showPreset (h, values.isEmpty() ? index : values[index], headAmp, position);
                    closeBlockEditor (*editor);
                    const juce::String names[] = { "0", "1 middle", "2" };
                    sheet.push_back ({ cabinets[index] + ", position " + names[position] + " ("
                            + juce::translate (editor->getChildByMember ("micImage")->isVisible()
                                    ? (position == 1 ? "MIC MIDDLE"
                                                     : ((position == 0) != c.edgeFirst ? "MIC CENTER" : "MIC EDGE"))
                                    : "no microphone")
                            + ")",
                        editor->createComponentSnapshot (view, true, zoom) });
                    if (!editor->getChildByMember ("micImage")->isVisible())
                        break;
                }
            }
            const auto percent = juce::String (juce::roundToInt (zoom * 100.0f));
            testsupport::writeSnapshotSheet (juce::String (model.name) + " amplifier view at " + percent + " %",
                "amp-cabinet-" + juce::String (model.name).toLowerCase() + "-" + percent + ".png", sheet);
        }
    }
}
