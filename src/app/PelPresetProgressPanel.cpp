/*
 * Shows how many items of a transfer are done, as a bar, a percentage and a count, and then
 * switches to a finished view with an OK button. The owner picks the title with setMode, gives the
 * number of items to setTotal and calls progressAdd once per item. The call that reaches the total
 * starts a delay, after which showFinished swaps the visible children and paint stops drawing the
 * bar. The buttons then ask CommonCode to close the overlay.
 */
#include "app/PelPresetProgressPanel.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/DelayedCall.h"
#include "widgets/PelButtons.h"

namespace
{
constexpr int panelWidth = 980;
constexpr int panelHeight = 768;
constexpr float titleFontHeight = 20.0f;
constexpr float finishedFontHeight = 20.0f;
constexpr float countFontHeight = 18.0f;
const juce::Colour labelColour { 0xff4a4a4a };
const juce::Colour shadeColour { 0x70000000 };
const juce::Colour boxColour { 0xffebebeb };
const juce::Colour barStart { 0xffc8f5b1 };
const juce::Colour barEnd { 0xff52e6cb };
constexpr float boxCornerRadius = 5.0f;
constexpr float barCornerRadius = 15.0f;
constexpr float barHeight = 26.0f;
constexpr float minimumBarWidth = 10.0f;
constexpr double percent = 100.0;
} // namespace

PelPresetProgressPanel::PelPresetProgressPanel()
{
    juce::PelMessageManager::getInstance()->addListener (this);

    barImage = CommonCode::loadResourceImage ("Preset_Import_Progress_Bg_png");
    // The image is drawn at half its pixel size, so a full bar is half the image's width.
    fullBarWidth = static_cast<juce::int16> (barImage.getWidth() / 2);

    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    const auto titleFont = fontBold.withHeight (titleFontHeight).boldened();

    importTitle.setName ("Import To Device");
    importTitle.setText ("Synchronizing To Device", juce::dontSendNotification);
    styleLabel (importTitle, titleFont);

    addChildComponent (closeButton);
    closeButton.addListener (this);

    finishedLabel.setName ("Finished");
    styleLabel (finishedLabel, fontPlain.withHeight (finishedFontHeight));
    // Must follow styleLabel, which makes the label visible.
    finishedLabel.setVisible (false);

    finishedIcon.setImage (CommonCode::loadResourceImage ("Common_Image_Succeed_png"));
    addChildComponent (finishedIcon);

    percentageLabel.setText ("0%", juce::dontSendNotification);
    styleLabel (percentageLabel, fontPlain.withHeight (countFontHeight));

    countLabel.setText ("1/36", juce::dontSendNotification);
    styleLabel (countLabel, fontPlain.withHeight (countFontHeight));

    okButton = std::make_unique<PelButtonLanguage> ("OK");
    okButton->setImageNames ("UI_Button_OK_N", "UI_Button_OK_O", "UI_Button_OK_D",
                             CommonCode::getInstance()->getLanguageImageSuffix());
    okButton->addListener (this);
    addChildComponent (*okButton);

    exportTitle.setName ("Export To Device");
    exportTitle.setText ("Synchronizing To Device", juce::dontSendNotification);
    styleLabel (exportTitle, titleFont);

    setSize (panelWidth, panelHeight);
    // Comes last, when all the labels exist as children.
    LanguageManager::getInstance()->addLabels (this);
}

PelPresetProgressPanel::~PelPresetProgressPanel()
{
    // Neither singleton is created anew here if it is already gone, as could happen while the
    // program ends.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (this);

    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->removeListener (this);
}

void PelPresetProgressPanel::styleLabel (juce::Label& label, const juce::Font& font)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, labelColour);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false);
    addAndMakeVisible (label);
}

juce::Button& PelPresetProgressPanel::getOkButton() noexcept
{
    return *okButton;
}

void PelPresetProgressPanel::setMode (int mode)
{
    // Both titles occupy the same bounds, so showing one means hiding the other. Any other mode
    // leaves them as they are.
    if (mode == 1 || mode == 2)
    {
        importTitle.setVisible (mode == 1);
        exportTitle.setVisible (mode == 2);
    }
}

void PelPresetProgressPanel::setTotal (int newTotal)
{
    // Stored in 16 bits, so the total must not exceed 32767.
    total = static_cast<juce::int16> (newTotal);
    countLabel.setText (juce::String::formatted ("%d/%d", (int) done, (int) total), juce::dontSendNotification);
}

void PelPresetProgressPanel::progressAdd()
{
    // With a total of 36, the ninth call gives the fraction 0.25 and shows "25.00%" and "9/36".
    ++done;

    // A total of 0 would divide by zero: it counts as no progress.
    const double fraction = total > 0 ? static_cast<double> (done) / total : 0.0;
    percentageLabel.setText (juce::String::formatted ("%.2f%%", fraction * percent), juce::dontSendNotification);
    countLabel.setText (juce::String::formatted ("%d/%d", (int) done, (int) total), juce::dontSendNotification);
    repaint();

    // Tested for equality, so further calls beyond the total do not start a second delay. The test
    // runs only here, so the total must be set before the last item is reported.
    if (done == total)
    {
        // The panel may be deleted during the delay; the safe pointer is then null and the
        // callback does nothing.
        juce::Component::SafePointer<PelPresetProgressPanel> self (this);
        callAfterAtLeast (finishDelayMs, [self] {
            if (self != nullptr)
                self->showFinished();
        });
    }
}

// The buttons become visible only here, so the user cannot close the panel with them while items
// are still being counted. The icon and the finished label take the place of the bar and its
// figures.
void PelPresetProgressPanel::showFinished()
{
    finished = true;
    repaint();
    closeButton.setVisible (true);
    okButton->setVisible (true);
    finishedIcon.setVisible (true);
    finishedLabel.setVisible (true);
    percentageLabel.setVisible (false);
    countLabel.setVisible (false);
}

void PelPresetProgressPanel::buttonClicked (juce::Button* button)
{
    if (button == &closeButton || button == okButton.get())
        if (auto* common = CommonCode::getInstanceWithoutCreating())
            common->closeOverlay();
}

void PelPresetProgressPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.fillAll (shadeColour);
    g.setColour (boxColour);
    g.fillRoundedRectangle (0.5f * w - 165.0f, 0.5f * h - 100.0f, 330.0f, 200.0f, boxCornerRadius);

    if (finished)
        return;

    const float x = 0.5f * w - 128.0f;
    const float y = 0.5f * h - 13.0f;

    if (barImage.isValid())
        g.drawImage (barImage, { x, y, barImage.getWidth() / 2.0f, barImage.getHeight() / 2.0f });

    const float fraction = total > 0 ? static_cast<float> (done) / total : 0.0f;
    // The minimum keeps a stub visible at the start. If fullBarWidth were 256, 1 of 36 would give
    // about 7 and be raised to 10, while 9 of 36 would give 64. The gradient spans only the filled
    // part, so its end colour is always at the tip.
    const float width = juce::jmax (minimumBarWidth, fraction * fullBarWidth);
    g.setGradientFill (juce::ColourGradient (barStart, x, y, barEnd, x + width, y, false));
    g.fillRoundedRectangle (x, y, width, barHeight, barCornerRadius);
}

void PelPresetProgressPanel::resized()
{
    const auto w = static_cast<double> (getWidth());
    const auto h = static_cast<double> (getHeight());
    // Cuts off the fraction: at 980 x 768 the title's y is 308.02 and becomes 308.
    const auto at = [] (double v) { return static_cast<int> (v); };

    background.setBounds (getLocalBounds());
    importTitle.setBounds (at (0.5 * w - 130), at (0.4206 * h - 15), 260, 30);
    exportTitle.setBounds (importTitle.getBounds());
    closeButton.setBounds (-128, 0, 124, 33);
    finishedLabel.setBounds (at (0.5296 * w - 55), at (0.5 * h - 15), 110, 30);
    finishedIcon.setBounds (at (0.4526 * w - 12), at (0.5006 * h - 12), 25, 25);
    percentageLabel.setBounds (at (0.5 * w - 55), at (0.5 * h - 15), 110, 30);
    countLabel.setBounds (at (0.5 * w - 55), at (0.4505 * h - 15), 110, 30);
    // Fixed coordinates that fit the 980 x 768 size set in the constructor: the button's centre is
    // 428 + 62 = 490, half the width, and its bottom edge at 463 lies above the box's lower edge
    // at 484.
    okButton->setBounds (428, 430, 124, 33);
}
