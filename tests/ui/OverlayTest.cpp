/*
 * Drives the preset progress overlay and the hint overlay and checks the texts, titles and buttons
 * they show. The first progress test goes through CommonCode in an open shell, because it also
 * checks that the OK button takes the overlay away; the other tests build their panels on the
 * stack. The progress panel ends on a delay, so those tests run the message loop through the waits
 * helpers before they judge the end state. The language lives in a singleton that outlasts a test,
 * so tests that compare texts set it first.
 */
#include <gtest/gtest.h>

#include "app/LanguageManager.h"
#include "app/PelHintPanel.h"
#include "app/PelPresetProgressPanel.h"
#include "app/UiConstants.h"
#include "support/ui/ShellHarness.h"
#include "support/Waits.h"

TEST (OverlayProgress, CountsStepsAndFinishesATenthOfASecondAfterTheLast)
{
    ShellHarness shell;
    shell.open();
    CommonCode::getInstance()->showPresetProgressPanel (36, 1);
    auto* panel = dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getCountText(), "0/36");

    panel->progressAdd();
    EXPECT_EQ (panel->getCountText(), "1/36");
    // 1 of 36 is 2.777... %, which is shown rounded to two decimals.
    EXPECT_EQ (panel->getPercentageText(), "2.78%");

    // Adds 34 steps to the one already made, so the count stands at 35 of 36 and the next step is
    // the last.
    for (int i = 1; i < 35; ++i)
        panel->progressAdd();

    // Read before the last step, so the measured time includes the panel's whole delay. Read after
    // it, the difference could come out slightly short.
    const auto lastStep = juce::Time::getMillisecondCounterHiRes();
    panel->progressAdd();
    EXPECT_EQ (panel->getPercentageText(), "100.00%");
    EXPECT_FALSE (panel->isFinished());
    EXPECT_FALSE (panel->getOkButton().isVisible());

    ASSERT_TRUE (waits::until ([&] { return panel->isFinished(); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastStep, (double) PelPresetProgressPanel::finishDelayMs);
    EXPECT_TRUE (panel->getOkButton().isVisible());

    panel->getOkButton().triggerClick();
    EXPECT_TRUE (waits::until ([] { return CommonCode::getInstance()->getOverlay() == nullptr; }));
}

TEST (OverlayProgress, StepsBeyondAnEmptyTotalNeverFinishAndShowNoNonsense)
{
    PelPresetProgressPanel panel;
    // With a total of 0 the percentage has no valid divisor, and the count is past the total from
    // the first step on.
    panel.setTotal (0);
    panel.progressAdd();
    panel.progressAdd();
    ASSERT_TRUE (waits::delayedCallsRan (PelPresetProgressPanel::finishDelayMs)); // the panel's end would have come
    EXPECT_FALSE (panel.isFinished());
    EXPECT_EQ (panel.getCountText(), "2/0");
    EXPECT_EQ (panel.getPercentageText(), "0.00%");
}

TEST (OverlayProgress, ModeChoosesTheTitle)
{
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    PelPresetProgressPanel panel;

    juce::Label* titles[2] = {};
    for (auto* c : panel.getChildren())
    {
        if (c->getName() == "Import To Device")
            titles[0] = dynamic_cast<juce::Label*> (c);
        if (c->getName() == "Export To Device")
            titles[1] = dynamic_cast<juce::Label*> (c);
    }
    ASSERT_NE (titles[0], nullptr);
    ASSERT_NE (titles[1], nullptr);
    EXPECT_EQ (titles[0]->getText(), "Import to Device");
    EXPECT_EQ (titles[1]->getText(), "Export to Computer");

    panel.setMode (2);
    EXPECT_FALSE (titles[0]->isVisible());
    EXPECT_TRUE (titles[1]->isVisible());
    // 7 is neither of the two modes used here; the export title that mode 2 chose is still showing
    // after it.
    panel.setMode (7);
    EXPECT_TRUE (titles[1]->isVisible());
    panel.setMode (1);
    EXPECT_TRUE (titles[0]->isVisible());
    EXPECT_FALSE (titles[1]->isVisible());
}

TEST (OverlayHint, EachHintAndErrorShowsItsTranslatedMessage)
{
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);

    const std::pair<HintType, const char*> hints[] = {
        { HINT_SAVED_PRESET, "Preset Saved Successfully!" },
        { HINT_LOAD_PRESET, "Preset Loaded Successfully!" },
        { HINT_IR_UPDATE, "IR Updated Successfully!" },
        { HINT_PASTE_IR, "IR Pasted Successfully!" },
        { HINT_PICTURE, "Picture Saved Successfully!" },
    };
    for (const auto& [type, text] : hints)
    {
        PelHintPanel panel;
        panel.setHint (type);
        EXPECT_EQ (panel.getMessage(), juce::String::fromUTF8 (text));
    }

    // Walks the codes as integers, so a code added between these two is covered without a change
    // here.
    for (int code = MAROVISTA_IR_SAMPLING_RATE_ERROR; code <= MAROVISTA_BOOT_PICTURE_ERROR; ++code)
    {
        PelHintPanel panel;
        panel.setHint (static_cast<MarovistaCode> (code));
        EXPECT_EQ (panel.getMessage(), juce::translate (PelHintPanel::keyFor (static_cast<MarovistaCode> (code))));
    }

    PelHintPanel unknown;
    const auto before = unknown.getMessage();
    unknown.setHint (static_cast<HintType> (9));
    EXPECT_EQ (unknown.getMessage(), before);
}

TEST (OverlayHint, ChineseUsesTheSourceHanFontAtTheLabelsHeight)
{
    LanguageManager::getInstance()->setLanguage (LANGUAGE_CHINESE_SIMPLIFIED);
    PelHintPanel panel;
    panel.setHint (HINT_SAVED_PRESET);
    const auto& font = panel.getMessageLabel().getFont();
    // Compares typeface pointers, so the label must use the very typeface object that fontSYPlain
    // holds.
    EXPECT_EQ (font.getTypefacePtr(), fontSYPlain.get().getTypefacePtr());
    EXPECT_FLOAT_EQ (font.getHeight(), 22.0f);
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
}
