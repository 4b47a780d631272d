#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "transport/PelMessageManager.h"

class PelButtonLanguage;

/** Progress of a transfer of many presets: a count ("1/36"), a percentage ("2.78%") and a
    bar; 100 ms after the last step it shows "Finished!" with an OK button that closes it.
    It is CommonCode's overlay. Message thread. */
class PelPresetProgressPanel : public juce::Component,
                               public juce::PelMessageManagerListener,
                               public juce::Button::Listener
{
public:
    /** A counting panel of 980 x 768; registers on the bus and its titles with the language. */
    PelPresetProgressPanel();
    ~PelPresetProgressPanel() override;

    /** 1 shows the import title, 2 the export title; other values change nothing. */
    void setMode (int mode);

    /** Sets the number of steps and shows the count. */
    void setTotal (int total);

    /** Counts one step; 100 ms after the step that reaches the total, shows the finished state. */
    void progressAdd();

    /** True once the finished state is shown. */
    bool isFinished() const noexcept { return finished; }

    /** The count and percentage texts. */
    juce::String getCountText() const { return countLabel.getText(); }
    juce::String getPercentageText() const { return percentageLabel.getText(); }

    /** The OK button (shown when finished). */
    juce::Button& getOkButton() noexcept;

    /** How long after the last step the finished state comes. */
    static constexpr int finishDelayMs = 100;

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleNotification (int id, void* data, int size) override {}
    using juce::PelMessageManagerListener::handleNotification;

private:
    void showFinished();
    void styleLabel (juce::Label& label, const juce::Font& font);

    juce::int16 done = 0;
    juce::int16 total = 0;
    bool finished = false;
    juce::int16 fullBarWidth = 0;
    juce::Image barImage;

    juce::Component background;
    juce::Label importTitle;
    juce::ImageButton closeButton;
    juce::Label finishedLabel;
    juce::ImageComponent finishedIcon;
    juce::Label percentageLabel;
    juce::Label countLabel;
    std::unique_ptr<PelButtonLanguage> okButton;
    juce::Label exportTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelPresetProgressPanel)
};
