#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/core/CommonText.h"
#include "app/core/DisplayConfig.h"
#include "app/core/SharedTypes.h"
#include "app/core/Singleton.h"
#include "app/core/UiServices.h"

#include <memory>

class MainWindow;
class PelToggleLanguage;
class StandaloneFilterWindow;
class PelHintPanel;
class PelTipsComponent;
class PelInstrumentPanelKR58;
class PelInstrumentPanelKR58MK2;

/** The shared user-interface service: the one overlay panel over the main window, the
    success and error banners, the value bubble, and a few properties the shell sets (the
    two windows, the connection-error flag, the last folder of the file choosers); also the
    text and picture helpers every panel uses.

    It is the program's UiServices: the window-less layers reach the banners, overlays and
    bubble through that interface. Created on first use (the top window's constructor asks
    first), deleted by the top window's destructor.

    Every member runs on the message thread, except the static text helpers, which any
    thread may call.
*/
class CommonCode : public Singleton<CommonCode>,
                   public UiServices
{
public:
    /** No bubble, banner or overlay, no windows, empty text; loads the display
        configurations and installs itself as the program's UiServices and as the
        widgets' bubble. */
    CommonCode();

    /** Hides the title-bar cover, deletes the overlay, the banner and the bubble, and
        the display configurations, and uninstalls itself. */
    ~CommonCode() override;

    //==============================================================================
    // Properties

    /** True when the device refused the application version. */
    virtual bool isConnectError();
    virtual void setConnectError (bool refused);

    /** The folder the next file chooser starts at (empty: the system's default). */
    virtual juce::String getText();
    virtual void setText (const juce::String& newText);

    /** The main window, or nullptr. */
    virtual MainWindow* getMainWindow();
    virtual void setMainWindow (MainWindow* window);

    /** The top window, or nullptr. */
    virtual StandaloneFilterWindow* getFilterWindow();
    virtual void setFilterWindow (StandaloneFilterWindow* window);

    //==============================================================================
    // The overlay: at most one; each show operation deletes the current one first.

    /** The connected model's save dialog for a preset index (the TVB-550's for any device
        type without one of its own). */
    void showPresetSavePanel (int presetIndex);

    /** The factory-restore progress overlay (KR58, KR58MK2, KR916, KR212, KR580MK2), with
        the title-bar cover. */
    void showRestorePanel() override;

    /** Shows the restore overlay finished, when the overlay is the connected model's. */
    void finishRestorePanel() override;

    /** MIDI assignment overlay of KR58 and KR58MK2. */
    void showMidiSettingPanelKR58();

    /** MIDI assignment overlay of KR916, KR212 and KR580MK2, with the title-bar cover. */
    void showMidiSettingPanel();

    /** Boot-up picture page of KR58 and KR58MK2. */
    void showBootUpPicturePanel();

    /** Serial/parallel chooser of a KR58 chain path. */
    void showSerialAndParallelPanel (int path, PelInstrumentPanelKR58* editor);

    /** Serial/parallel chooser of a KR58MK2 chain path. */
    void showSerialAndParallelPanel (int path, PelInstrumentPanelKR58MK2* editor);

    /** Progress of a transfer of `total` steps; mode 1 import, 2 export. */
    void showPresetProgressPanel (int total, int mode) override;

    /** Advances the progress overlay by one step, when the overlay is one. */
    void progressAdd() override;

    /** Hides the title-bar cover and deletes the overlay. */
    void closeOverlay() override;

    /** Closes what the toolbar buttons opened. */
    void closeOpenPanel() override;

    /** Opens the connected model's save-as dialog through the top window. */
    void openPresetSaveAsPanel();

    /** Deletes the top window's port-choice panel. */
    void closeMidiDevicePanel();

    /** The current overlay, or nullptr. */
    juce::Component* getOverlay() const noexcept { return overlay.get(); }

    //==============================================================================
    // Banners

    /** Shows a success banner for 2000 ms, replacing the current one. */
    void showHints (HintType type) override;

    /** Shows an error banner for 2000 ms, replacing the current one. */
    void showHints (MarovistaCode code) override;

    /** The banner now shown, or nullptr. */
    PelHintPanel* getBanner() const noexcept { return banner.get(); }

    /** How long a banner stays. */
    static constexpr int bannerDurationMs = 2000;

    //==============================================================================
    // Value bubble

    /** Shows text in the bubble next to owner (placement: juce::BubbleComponent flags).
        "" and "nan" change nothing. */
    void showTips (juce::Component* owner, const juce::String& text, int placement);

    /** The bubble for an effect parameter of the KR family, by controller number; nothing
        within 800 ms of suppressTips, while a toolbar panel or the overlay is open. */
    void showParameterTip (juce::Component* owner, juce::uint8 controller, int placement);

    /** The bubble for a TVB-550 parameter id, with the same guards. */
    void showParameterTipTVB55 (juce::Component* owner, int parameterId, int placement);

    /** Deletes the bubble. */
    void hideTips();

    /** Keeps parameter bubbles away for 800 ms (the device is moving the controls). */
    void suppressTips() override;

    /** The bubble now shown, or nullptr. */
    PelTipsComponent* getTips() const noexcept { return bubble.get(); }

    /** How long after suppressTips parameter bubbles stay away. */
    static constexpr int tipsSuppressionMs = 800;

    //==============================================================================
    // Display configurations of the connected model (null for an unknown name or device type)

    const DisplayConfigEntry* getDisplayConfig (const juce::String& name);
    const MicDisplayConfigEntry* getMicDisplayConfig (const juce::String& name);
    const AmpCabinetConfigEntry* getAmpCabinetConfig (const juce::String& name);

    /** Reads the eighteen built-in configuration tables; a table that does not load stays
        empty and the program goes on. */
    void loadDisplayConfigs();

    /** The tables (tests walk them). */
    const DisplayConfigTables& getDisplayConfigTables() const noexcept { return displayTables; }

    //==============================================================================
    // Files

    /** Tells the user that a file could not be written, in an alert naming it. */
    void showWriteError (const juce::File& file) override;

    /** Tells the user that the device stopped answering during an operation, naming it. */
    void showTransferFailed (const juce::String& operation) override;

    /** A warning naming the presets an export left out for want of their responses. */
    void showResponsesMissing (const juce::StringArray& presets) override;

    /** Tells the user that a file could not be read, in an alert naming it. */
    void showReadError (const juce::File& file);

    /** Asks for a file to save to, through the program's file choosers. */
    void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           std::function<void (const juce::File&)> done) override;

    //==============================================================================
    // Text and picture helpers

    static juce::StringArray splitString (const juce::String& text, const char* separator)
    {
        return CommonText::splitString (text, separator);
    }
    static juce::String filterPresetNameCharacters (const juce::String& t) { return CommonText::filterPresetNameCharacters (t); }
    static juce::String filterPrintableCharacters (const juce::String& t) { return CommonText::filterPrintableCharacters (t); }
    static juce::String filterFileNameCharacters (const juce::String& t) { return CommonText::filterFileNameCharacters (t); }
    static juce::String filterUpperCaseName (const juce::String& t) { return CommonText::filterUpperCaseName (t); }
    static void fillIRWavHeader (void* header) noexcept { CommonText::fillIRWavHeader (header); }

    /** A built-in picture by resource name, decoded once; a null image for an unknown name. */
    static juce::Image loadResourceImage (const juce::String& resourceName);

    /** The picture ending of the current language followed by "_png". */
    juce::String getLanguageImageSuffix();

    /** Prepares a language-following two-picture toggle: draw mode 2, the pictures off/on
        name + ending, size = off picture / scale (position kept), the scale kept for
        language changes, the listener (when not null) and the radio group (when not -1). */
    static void setupImageButton (PelToggleLanguage* toggle, const juce::String& offName, const juce::String& onName,
                                  const juce::String& languageEnding, int radioGroupId, juce::Button::Listener* listener,
                                  float scale);

private:
    void replaceOverlay (std::unique_ptr<juce::Component> newOverlay);
    void showBanner (std::unique_ptr<PelHintPanel> newBanner);
    bool parameterTipsAllowed() const;
    juce::Component* getMagnifier() const;
    void showTitleBarCover();
    void hideTitleBarCover();

    std::unique_ptr<PelTipsComponent> bubble;
    std::unique_ptr<PelHintPanel> banner;
    std::unique_ptr<juce::Component> overlay;
    juce::int64 tipsSuppressedSince = 0;
    juce::String text;
    juce::Component::SafePointer<juce::Component> mainWindow;
    juce::Component::SafePointer<juce::Component> filterWindow;
    DisplayConfigTables displayTables;

    class WidgetSeam;
    std::unique_ptr<WidgetSeam> widgetSeam;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CommonCode)
    JUCE_DECLARE_NON_COPYABLE (CommonCode)
};
