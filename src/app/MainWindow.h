#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMessageManager.h"

#include <array>
#include <memory>

/** The content of the top window and the one place where the program learns that a device
    came or went. On every "MIDI Device Change" it either takes the disconnection path or
    identifies the model from the two open ports, runs the model's start-up read-out and
    creates the model's signal-chain editor and preset side list; when the current preset
    has arrived it tells everyone that the device is connected.

    Message thread, except afterMidiDataComming.
*/
class MainWindow : public juce::Component,
                   public juce::PelMessageManagerListener,
                   public juce::PEL_MIDI_IO::Listener
{
public:
    /** Wires the window to the MIDI engine (expected port names, listener, polling, USB
        devices) and the bus, sizes it 980 x 735 and hands it to CommonCode. */
    MainWindow();

    /** Deletes the editor, then the side list. */
    ~MainWindow() override;

    /** Reacts to "MIDI Device Change" (and shows the connection warning on
        "PEL_MIDI_IO_WaitDataTimeout"); anything else is ignored. */
    void handleNotification (juce::String message, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    /** Completion of the read-out's current-preset request. On status 2, unless the device
        refused the application version, posts 28, 25, 14, 15, 26 and then 10 (connected) on
        the message thread 1 ms later. MIDI input thread. */
    void afterMidiDataComming (int status, void* data, int size);

    /** How long after the read-out's current preset the connected notifications follow. */
    static constexpr int connectedStepMs = 1;

    /** Replaces the editor and the side list by those of the connected model. */
    void createDevicePanels();

    /** The connected model's editor and side list, or nullptr. */
    juce::Component* getEditor() const noexcept { return editor.get(); }
    juce::Component* getSideList() const noexcept { return sideList.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A USB vendor/product pair of a served device. */
    struct UsbDevice
    {
        int vendorId;
        int productId;
    };

    /** The served devices' USB ids, recorded for hot-plug notification. Empty: the ids of the
        devices are not known to this build, and a wrong pair would make the watcher rely on
        hot-plug alone, missing the real devices; the MIDI device list is watched instead. */
    static constexpr std::array<UsbDevice, 0> servedUsbDevices {};

    /** Where the editor's top-left corner goes (the side list is at 0, 0). */
    static constexpr int editorX = 246;

private:
    void disconnect();
    void identify();
    void showConnectionWarning();

    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<juce::Component> sideList;
    bool warningShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
