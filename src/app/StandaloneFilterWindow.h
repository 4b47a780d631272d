#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "transport/PelMessageManager.h"

#include <memory>

class BlackComponent;
class MagnifierComponent;
class MainWindow;
class MidiDevicePanel;
class PelCustomMenu;
class PelImage;
class PelImageButton;
class PelVolumeComponent;

/** The program's only top-level window. Its 33-pixel title bar is the toolbar; below it a
    MagnifierComponent scales the main window and every overlay by the zoom. Before a device
    is connected it shows the launch picture and asks for a USB connection.

    The window owns the panels its toolbar buttons open (one at a time) and the port-choice
    panel; its destructor tears the whole program down in order.

    Message thread.
*/
class StandaloneFilterWindow : public juce::DocumentWindow,
                               public juce::PelMessageManagerListener,
                               public juce::Button::Listener,
                               public juce::Label::Listener
{
public:
    /** Builds the window, its toolbar, the magnifier and the main window, posts the
        not-connected state and shows itself. */
    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour);

    /** Tears everything down: the MIDI input is stopped and the engine's listeners are
        detached first, then the toolbar, the panels, the main window, the process-wide
        objects, the engine and the bus. */
    ~StandaloneFilterWindow() override;

    //==============================================================================
    /** The component that holds the main window and the overlays. */
    juce::Component* getMagnifierComponent() const noexcept;

    /** Shows or hides the translucent cover over the toolbar. */
    void showTitleBarCover();
    void hideTitleBarCover();

    /** Deletes the port-choice panel, if open. */
    void closeMidiDevicePanel();

    /** Closes what the toolbar buttons opened (the settings page applies itself first);
        true when something was open. */
    bool closePanels();

    /** True while a toolbar panel is open. */
    bool isPanelOpen() const noexcept;

    /** Closes the toolbar panels and opens the connected model's save-as dialog. */
    void openPresetSaveAsPanel();

    /** Deletes the settings page without applying it (settings pages call this when they
        close themselves). */
    void deleteSettingsPanel();

    /** Sets the zoom (1 to 8: 80 % to 150 %): scale, zoom label, window size. */
    void setZoom (int index);

    /** The zoom index (3 at start). */
    int getZoomIndex() const noexcept { return zoomIndex; }

    /** Base size of the content at 100 %, the title bar included. */
    static constexpr int baseWidth = 980;
    static constexpr int baseHeight = 768;

    /** Height of the title bar that doubles as the toolbar. */
    static constexpr int titleBarHeight = 33;

    //==============================================================================
    /** The toolbar's widgets, for layout checks and tests. */
    enum class Widget
    {
        presetNameBackground, closeButton, minimiseButton, settingsButton, saveButton, volume, exportButton,
        importButton, presetButton, pedalButton, drumLoopButton, modelImportButton, tempoLabel, bpmLabel,
        programNameLabel, zoomLabel, presetNameLabel, statusIcon, launchBackground, launchLogo,
        notConnectedPicture, connectionText
    };

    /** One toolbar widget. */
    juce::Component* getWidget (Widget widget) const noexcept;

    /** The main window. */
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** The port-choice panel, or nullptr. */
    MidiDevicePanel* getMidiDevicePanel() const noexcept { return midiDevicePanel.get(); }

    /** The open toolbar panel, or nullptr. */
    juce::Component* getOpenPanel() const noexcept;

    /** True after notification 10 with a non-zero byte. */
    bool isConnected() const noexcept { return connected; }

    //==============================================================================
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void closeButtonPressed() override;

private:
    void createToolbar();
    void showLaunchLogo (const juce::String& resourceName);
    void applyConnectionTextFont();
    void showConnected (bool isConnected);
    void togglePanel (std::unique_ptr<juce::Component>& panel, std::unique_ptr<juce::Component> (*make)());
    void addPanel (juce::Component& panel);
    void saveClicked();
    void importClicked();
    void importChosenFile (const juce::File& file);
    void tempoEdited();
    void presetNameEdited();
    void refreshTempoAndVolume (bool includeVolume);
    void updatePresetNameEditability();
    void showZoomMenu();
    void openMidiDevicePanel();
    void tearDown();

    bool connected = false;
    juce::String lastPresetName;

    std::unique_ptr<MidiDevicePanel> midiDevicePanel;
    std::unique_ptr<juce::Component> settingsPanel, saveAsPanel, presetChooser, exportPanel, saveSelectPanel,
        pedalPanel, drumLoopPanel, modelImportPanel;
    juce::Array<juce::Component::SafePointer<juce::Component>> importPanels;

    int logoWidth = 582, logoHeight = 90;

    std::unique_ptr<juce::Component> content;
    std::unique_ptr<BlackComponent> cover;
    std::unique_ptr<MagnifierComponent> magnifier;
    std::unique_ptr<MainWindow> mainWindow;

    bool pressedOnZoom = false;
    bool pressedOnStatus = false;

    std::unique_ptr<PelCustomMenu> zoomMenu;
    float zoomScale = 1.0f;
    int zoomIndex = 3;

    std::unique_ptr<juce::ImageComponent> presetNameBackground;
    std::unique_ptr<juce::ImageButton> closeWindowButton, minimiseWindowButton;
    std::unique_ptr<PelImageButton> settingsButton, saveButton;
    std::unique_ptr<PelVolumeComponent> volume;
    std::unique_ptr<PelImageButton> exportButton, importButton, presetButton, pedalButton, drumLoopButton,
        modelImportButton;
    std::unique_ptr<juce::Label> tempoLabel, bpmLabel, programNameLabel, zoomLabel, presetNameLabel;
    std::unique_ptr<juce::ImageComponent> statusIcon;
    std::unique_ptr<PelImage> launchBackground, launchLogo, notConnectedPicture;
    std::unique_ptr<juce::Label> connectionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
