#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The TVB-550's cabinet page: the current preset's user impulse response, its level
    (-20 dB .. +20 dB on a fader of 0 .. 40) and Import, Export and Delete. The TVB-550 chain
    editor creates it once, adds it over the whole content area and shows and hides it.
    Message thread only. */
class PelCabinetPopupMenu : public CabinetVeil,
                            private PelIRFaderComponent::Listener,
                            private juce::Button::Listener
{
public:
    PelCabinetPopupMenu();
    ~PelCabinetPopupMenu() override;

    void setVisible (bool shouldBeVisible) override;
    void handleNotification (int id, void* data, int size) override;

    /** Imports a file as the current preset's response (what Import does once a file is chosen). */
    void importFile (const juce::File& file);

    /** "%ddB" of a fader value (value - 20), held to the fader's range. */
    static juce::String levelText (int value);

    /** The response name a file gives: the name before its last ".", file-name characters
        only, at most 10 of them. */
    static juce::String responseName (const juce::File& file);

    PelIRFaderComponent& getFader() noexcept { return *fader; }
    juce::Label& getValueLabel() noexcept { return *valueLabel; }
    juce::Button& getButton (int index) noexcept { return *buttons[(size_t) index]; }

    enum ButtonIndex
    {
        importIndex,
        exportIndex,
        deleteIndex
    };

    /** TVB-550 controllers. */
    static constexpr int levelController = 71, selectController = 66, cabinetController = 9, deleteController = 70;
    static constexpr int cabinetModule = 9, userIRSetting = 100, neutralLevel = 20, maxLevel = 40;

private:
    void irFaderValueChanged (PelIRFaderComponent* fader) override;
    void buttonClicked (juce::Button* button) override;
    void refresh();
    void showLevel();

    PelIRFaderComponent* fader = nullptr;
    juce::Label* valueLabel = nullptr;
    std::array<juce::Button*, 3> buttons {};

    /** The import waiting for the device: its name and the preset it was sent for. */
    struct PendingImport
    {
        juce::String name;
        int preset = -1;
    };
    std::unique_ptr<PendingImport> pending;
};
