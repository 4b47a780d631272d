#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "panels/settings/SettingsLayout.h"
#include "transport/PelMessageManager.h"
#include "widgets/CustomLookAndFeel.h"
#include "widgets/PelFaders.h"
#include "widgets/PelKnob.h"

class PelToggle;
class PelMidiTransmissionBase;
class UserDataBase;

/** The settings page of every model: one design built from the model's Profile rows. It
    dims the window, draws the white box, shows the controls and handles what all models
    share (knob control mode, language, OK, Cancel, a release outside the box, the reset
    and link texts, version and firmware). The three families (KrSettingsPage,
    MicSettingsPage, Tvb550SettingsPage) decide what the controls store and send.

    Closing: OK runs commitAndClose, every other way applyAndClose; both end by asking the
    top window to delete the page, so they are the last thing the page does.

    Message thread only.
*/
class SettingsPage : public juce::Component,
                     protected juce::Timer,
                     private PelSettingVolumeComponent::Listener,
                     public juce::PelMessageManagerListener,
                     private PelKnob::Listener,
                     private juce::Button::Listener,
                     private juce::ComboBox::Listener
{
public:
    using Ctl = settingslayout::Ctl;

    ~SettingsPage() override;

    /** Leaves without OK: the values found at opening go back to the device; then closes. */
    void applyAndClose();

    /** OK: keeps the live values, stores the knob control mode; then closes. */
    void commitAndClose();

    /** Shows the stored values (no message to the device). */
    void refreshAll();

    /** The reset text's action: the defaults as live edits (OK keeps them, Cancel undoes). */
    void resetToDefaults();

    /** Fills the language box and selects the current language (no change message). */
    void fillLanguageBox();

    /** A control of the page, or null when the model's page has none (tests and screenshots). */
    juce::Component* find (Ctl id) const noexcept { return controls[(size_t) id].get(); }

    /** The model's profile. */
    const settingslayout::Profile& getProfile() const noexcept { return profile; }

    void handleNotification (int id, void* data, int size) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    explicit SettingsPage (const settingslayout::Profile&);

    /** Builds the controls; the family constructor calls it (so that its overrides run). */
    void build();

    // What a family stores and sends.
    virtual void saveCopy() = 0;                      ///< notification 43: takes the saved copy
    virtual void showValues() = 0;                    ///< refreshAll's device part
    virtual void restoreSaved() = 0;                  ///< applyAndClose's device part
    virtual void commitValues() = 0;                  ///< commitAndClose's device part
    virtual void resetValues() = 0;                   ///< resetToDefaults after the knob mode
    virtual void levelMoved (PelSettingVolumeComponent* slider) = 0;
    virtual void knobMoved (Ctl id, int value) { juce::ignoreUnused (id, value); }
    virtual void toggleClicked (Ctl id) = 0;
    virtual void otherNotification (int id, void* data, int size) { juce::ignoreUnused (id, data, size); }
    virtual void tick() {}
    virtual uint8_t* preferences() = 0;               ///< the two preference bytes
    virtual void savePreferences() = 0;
    virtual juce::String firmwareVersion() = 0;

    /** Sets the texts that carry values (version, firmware, CPU). */
    void setValueTexts();

    PelToggle* toggle (Ctl id) const noexcept;
    PelSettingVolumeComponent* slider (Ctl id) const noexcept;
    PelKnob* knob (Ctl id) const noexcept;
    juce::Label* label (Ctl id) const noexcept;
    bool isOn (Ctl id) const noexcept;
    void setOn (Ctl id, bool on, juce::NotificationType n);
    void setShown (Ctl id, bool shown);
    void setEnabledControl (Ctl id, bool enabled);
    void showLevel (Ctl valueLabel, int value);

    /** Both faders and their texts at the stored levels, without notification. */
    void showLevels (int recording, int playback);
    void showKnobTip (PelKnob* k);
    Ctl idOf (const juce::Component* c) const noexcept;

    /** Deletes the page through the top window; call last. */
    void close();

    const settingslayout::Profile& profile;

private:
    void settingVolumeChanged (PelSettingVolumeComponent*) override;
    void knobValueChanged (PelKnob*) override;
    void knobMouseEnter (PelKnob*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override { tick(); }

    void create (const settingslayout::Row& row);
    void linkClicked (Ctl id);
    juce::Array<juce::Label*> linkLabels() const;

    CustomLookAndFeel customLookAndFeel;
    std::array<std::unique_ptr<juce::Component>, (size_t) Ctl::count> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPage)
};

/** KR58 and KR58MK2: the system block holds every value; toggles send it at once, the
    faders and the Dry/Wet knob within 100 ms (and before OK closes). */
class KrSettingsPage : public SettingsPage
{
public:
    /** How long the faders' and the knob's moves are gathered before the block goes out. */
    static constexpr int pendingTimerMs = 100;

protected:
    KrSettingsPage (const settingslayout::Profile&, PelMidiTransmissionBase&);
    ~KrSettingsPage() override;

private:
    void saveCopy() override;
    void showValues() override;
    void restoreSaved() override;
    void commitValues() override;
    void resetValues() override;
    void levelMoved (PelSettingVolumeComponent*) override;
    void knobMoved (Ctl, int) override;
    void toggleClicked (Ctl) override;
    void otherNotification (int, void*, int) override;
    void tick() override;
    uint8_t* preferences() override;
    void savePreferences() override;
    juce::String firmwareVersion() override;

    void schedulePending();
    void sendPending();

    PelMidiTransmissionBase& protocol;
    UserDataBase& state;
    struct Saved
    {
        uint8_t recording = 0, playback = 0, routing = 0, dryWet = 0;
        bool loopback = false, outputPair34 = false, wetSync = false;
    } saved;
    int pendingSends = 0;
};

/** KR212, KR580MK2 and KR916: levels and microphone knobs as control changes of the
    controller table (KR916: the whole block), routing and loopback as the block. */
class MicSettingsPage : public SettingsPage
{
protected:
    MicSettingsPage (const settingslayout::Profile&, PelMidiTransmissionBase&);
    ~MicSettingsPage() override;

private:
    void saveCopy() override;
    void showValues() override;
    void restoreSaved() override;
    void commitValues() override;
    void resetValues() override;
    void levelMoved (PelSettingVolumeComponent*) override;
    void knobMoved (Ctl, int) override;
    void toggleClicked (Ctl) override;
    void otherNotification (int, void*, int) override;
    void tick() override;
    uint8_t* preferences() override;
    void savePreferences() override;
    juce::String firmwareVersion() override;

    void sendTableControl (int entry, int value);
    int controllerAt (int entry) const;

    PelMidiTransmissionBase& protocol;
    UserDataBase& state;
    struct Saved
    {
        uint8_t recording = 0, playback = 0, routing = 0;
        uint8_t micVolume = 0, gateThreshold = 0, gateDecay = 0, auxIn = 0;
        bool loopback = false;
    } saved;
};

/** TVB-550: control changes 67, 68, 69 as a live preview; the device state is written by
    OK only, and every other way out sends the stored values back. */
class Tvb550SettingsPage : public SettingsPage
{
protected:
    Tvb550SettingsPage();
    ~Tvb550SettingsPage() override;

private:
    void saveCopy() override {}
    void showValues() override;
    void restoreSaved() override;
    void commitValues() override;
    void resetValues() override;
    void levelMoved (PelSettingVolumeComponent*) override;
    void toggleClicked (Ctl) override;
    void otherNotification (int, void*, int) override;
    uint8_t* preferences() override;
    void savePreferences() override;
    juce::String firmwareVersion() override { return {}; }
};
