// The serial/parallel link marks of the KR58 and KR58MK2 editors are the only way to the
// routing panel: drawn over the editor's own background, a mark must stand out both bright
// (parallel) and dimmed (serial), at 100 % and 150 %.

#include <gtest/gtest.h>

#include "panels/editor/KrChainEditor.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/EditorHarness.h"
#include "widgets/PelImage.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;

namespace
{
float lumaOf (juce::Colour c)
{
    return 0.299f * (float) c.getRed() + 0.587f * (float) c.getGreen() + 0.114f * (float) c.getBlue();
}

/** How much of the mark's box the mark changes against the editor without it: the share of
    pixels whose brightness moves by at least `step` (of 255), and the largest move. */
struct Contrast
{
    float coverage = 0.0f;
    float peak = 0.0f;
};

Contrast contrastOf (juce::Component& editor, juce::Component& mark, float scale, float step)
{
    const auto area = mark.getBounds();
    const auto with = editor.createComponentSnapshot (area, true, scale);
    mark.setVisible (false);
    const auto without = editor.createComponentSnapshot (area, true, scale);
    mark.setVisible (true);

    Contrast c;
    int changed = 0;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto d = std::abs (lumaOf (with.getPixelAt (x, y)) - lumaOf (without.getPixelAt (x, y)));
            c.peak = juce::jmax (c.peak, d);
            changed += d >= step ? 1 : 0;
        }
    c.coverage = (float) changed / (float) (with.getWidth() * with.getHeight());
    return c;
}

/** Sets both paths (parallel or serial) as the routing panel does and lets the editor lay the
    row out again. */
void setPaths (EditorHarness& h, KrChainEditor& editor, bool parallel)
{
    h.state().setCurrentPresetParallelPath (parallel ? 1 : 0, 1);
    h.state().setCurrentPresetParallelPath (parallel ? 1 : 0, 0);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (ampview::refreshed (editor));
}
} // namespace

TEST (ChainEditorLinkMark, StandsOutOverTheBackgroundInSerialAndParallelAtBothZooms)
{
    for (const auto& c : editortest::editorCases)
    {
        if (! c.kr58Layout)
            continue;
        SCOPED_TRACE (c.deviceType);
        EditorHarness h (c.make());
        ASSERT_TRUE (h.connected);
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr);

        for (const bool parallel : { false, true })
        {
            ASSERT_NO_FATAL_FAILURE (setPaths (h, *editor, parallel));
            for (const char* member : { "linkIcon1", "linkIcon2" })
            {
                auto* mark = dynamic_cast<PelImage*> (editor->getChildByMember (member));
                ASSERT_NE (mark, nullptr);
                ASSERT_TRUE (mark->isVisible()) << member;
                ASSERT_FLOAT_EQ (mark->getImageOpacity(), parallel ? 1.0f : 0.3f) << member;

                for (const float scale : { 1.0f, 1.5f })
                {
                    // Dimmed, a fifth of the box still moves by a clearly seen step; bright, far more.
                    const auto seen = contrastOf (*editor, *mark, scale, parallel ? 48.0f : 20.0f);
                    EXPECT_GE (seen.coverage, parallel ? 0.3f : 0.2f)
                        << member << (parallel ? " parallel" : " serial") << " at " << scale;
                    EXPECT_GE (seen.peak, parallel ? 120.0f : 40.0f)
                        << member << (parallel ? " parallel" : " serial") << " at " << scale;
                }
            }
        }
    }
}
