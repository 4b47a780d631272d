/*
 * Turns MIDI engine events into the window's contents and into bus messages. A port change with a
 * live connection goes through identify(), whose checks must pass in order: known model, rebuilt
 * state, stored device; the read-out then starts and the panels are built. The read-out completes
 * on the MIDI input thread, so afterMidiDataComming() moves to the message thread before it posts.
 * A timeout only shows a warning and leaves the connection as it is.
 */
#include "app/MainWindow.h"

#include "app/CommonCode.h"
#include "app/ModelPanels.h"
#include "app/core/ModelDevice.h"
#include "app/core/ModelerConfig.h"
#include "app/core/PortNames.h"
#include "app/core/ShellModels.h"
#include "transport/PelMidi.h"

namespace
{
constexpr int windowWidth = 980;
constexpr int windowHeight = 735;
const juce::Colour backgroundColour { 0xff1f2932 };
constexpr int portNamePayloadSize = 4;

juce::PEL_MIDI_IO* engine()
{
    return PelMidi::getInstance()->engine;
}

// Gives an empty name when no listed device has the open port's identifier, for instance when the
// device has just left the list.
juce::String nameOfOpenPort (juce::PEL_MIDI_IO& midi, bool isInput)
{
    const auto identifier = midi.getOpenPortIdentifier (isInput);

    for (const auto& device : midi.getAvailableDevices (isInput))
        if (device.identifier == identifier)
            return device.name;

    return {};
}

void post (int id)
{
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->postNotification (id, nullptr, 0);
}

void postConnectionState (juce::uint8 state)
{
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
}
} // namespace

MainWindow::MainWindow()
{
    CommonCode::getInstance();
    auto* midi = engine();

    midi->setDefaultPort (devicePortNames[0], this);

    for (int i = 1; i < devicePortNameCount; ++i)
        midi->addPortName (devicePortNames[i], devicePortNames[i]);

    midi->addListener (this);
    midi->start();

    for (const auto& usb : servedUsbDevices)
        midi->addUsbDevice (usb.vendorId, usb.productId);

    juce::PelMessageManager::getInstance()->addListener (this);
    // resized() runs from here while both panels are still null, which is why it checks them.
    setSize (windowWidth, windowHeight);
    CommonCode::getInstance()->setMainWindow (this);
}

MainWindow::~MainWindow()
{
    if (editor != nullptr)
        removeChildComponent (editor.get());
    if (sideList != nullptr)
        removeChildComponent (sideList.get());

    editor.reset();
    sideList.reset();
}

void MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainWindow::resized()
{
    if (editor != nullptr)
        editor->setTopLeftPosition (editorX, 0);
    if (sideList != nullptr)
        sideList->setTopLeftPosition (0, 0);
}

void MainWindow::handleNotification (juce::String message, void*, int)
{
    if (message == NotificationText::waitDataTimeout)
    {
        showConnectionWarning();
        return;
    }

    if (message != NotificationText::midiDeviceChange)
        return;

    if (! engine()->isConnected())
        disconnect();
    else
        identify();
}

// The editor and side list stay in place; createDevicePanels() replaces them once another device
// is identified.
void MainWindow::disconnect()
{
    postConnectionState (0);
    CommonCode::getInstance()->closeOverlay();
    PelMidi::getInstance()->removeAllListeners();
}

void MainWindow::identify()
{
    auto& midi = *engine();
    const auto inputName = nameOfOpenPort (midi, true);
    const auto outputName = nameOfOpenPort (midi, false);

    const auto* model = identifyModel (inputName, outputName);

    if (model == nullptr)
        return;

    auto* device = findModelDevice (model->deviceType);

    // A null device is allowed: such a model skips the state rebuild and the read-out but still
    // gets its panels. Without a read-out, this path does not lead to the connected notification.
    if (device != nullptr && ! device->rebuildState (inputName))
        return;

    // Must come before createDevicePanels(), which looks up the panels by the device type held in
    // ModelerConfig.
    if (! ModelerConfig::getInstance()->setDevice (inputName))
        return;

    // The callback holds a plain this, so the window must still exist when the read-out completes.
    // Its notifications cannot overtake the panels built below: they wait for a message-thread
    // timer, and this method occupies that thread.
    if (device != nullptr)
        device->startReadOut (inputName, [this] (int status, void* data, unsigned int size) {
            afterMidiDataComming (status, data, static_cast<int> (size));
        });

    createDevicePanels();

    juce::String portName (inputName);
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->postNotification (NOTIFY_DEVICE_IDENTIFIED, &portName, portNamePayloadSize);
}

void MainWindow::afterMidiDataComming (int status, void*, int)
{
    if (status != juce::PEL_MIDI_IO::completionDone)
        return;

    if (UiServices::isConnectError())
        return;

    // The preset and tempo notifications go out first and the connected state last. The lambda
    // captures nothing, so it does not need the window to exist when it runs.
    juce::Timer::callAfterDelay (connectedStepMs, [] {
        for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                        NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH })
            post (id);

        postConnectionState (1);
    });
}

void MainWindow::createDevicePanels()
{
    if (editor != nullptr)
        removeChildComponent (editor.get());
    if (sideList != nullptr)
        removeChildComponent (sideList.get());

    editor.reset();
    sideList.reset();

    // A type without a row leaves both pointers null, and the window shows just its background.
    if (const auto* row = findModelPanels (ModelerConfig::getInstance()->getDeviceType()))
    {
        editor = row->editor();
        addAndMakeVisible (*editor);

        sideList = row->sideList();
        addAndMakeVisible (*sideList);
    }

    // Swapping children does not change the window's size, so JUCE would not call this by itself
    // and the new editor would not be moved to x 246.
    resized();
}

void MainWindow::showConnectionWarning()
{
    // The engine reports every request it gives up on; one warning at a time is enough.
    if (warningShown)
        return;

    warningShown = true;
    juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (true);

    // The box can outlive the window; the SafePointer is then null and the callback leaves the
    // flag alone.
    juce::Component::SafePointer<MainWindow> self (this);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, juce::translate ("connectFailWarningTitle"),
                                            juce::translate ("connectFailWarning"), {}, nullptr,
                                            juce::ModalCallbackFunction::create ([self] (int) {
                                                if (self != nullptr)
                                                    self->warningShown = false;
                                            }));
}
