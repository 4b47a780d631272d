/*
 * Lists the MIDI engine's ports in two combo boxes and opens the one the user picks. Each refresh
 * copies the engine's device list into an array and adds one item per entry in the same order, so
 * an item's index in the box is also its index in the array. A pick goes from comboBoxChanged to
 * the engine, which opens the port and then gets notifyDeviceChange. The panel is larger than its
 * white box, so clicks on the shaded rest reach mouseUp and close it.
 */
#include "app/MidiDevicePanel.h"

#include "app/CommonCode.h"
#include "transport/PEL_MIDI_IO.h"

namespace
{
constexpr int constructedWidth = 940;
constexpr int constructedHeight = 784;
constexpr float labelFontHeight = 12.0f;
constexpr float boxCornerRadius = 10.0f;
const juce::Colour shadeColour { 0x70000000 };
const juce::Colour labelColour { 0xff4a4a4a };
const juce::Colour white { 0xffffffff };
const juce::Colour black { 0xff000000 };
const juce::Colour highlight { 0xff42a2c8 };
const juce::Rectangle<int> refreshBounds { 171, 166, 119, 34 };
} // namespace

MidiDevicePanel::MidiDevicePanel()
{
    juce::PelMessageManager::getInstance()->addListener (this);

    background.setBounds (boxBounds());
    // Lets clicks inside the box fall through to the panel itself, so mouseUp gets them in panel
    // coordinates and can compare them with boxBounds.
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    styleLabel (titleLabel, "MIDI Device", { 19, 57, 141, 18 });
    styleLabel (inputLabel, "Input", { 36, 95, 77, 18 });
    styleLabel (outputLabel, "Output", { 36, 133, 77, 18 });

    // The drop-down is a popup menu and takes its colours from the look-and-feel of its box, so
    // the colours set on the box in styleBox do not reach it.
    listLook.setColour (juce::PopupMenu::backgroundColourId, white);
    listLook.setColour (juce::PopupMenu::textColourId, black);
    listLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);
    listLook.setColour (juce::PopupMenu::highlightedTextColourId, white);

    styleBox (inputBox, { 118, 93, 288, 24 });
    styleBox (outputBox, { 118, 131, 288, 24 });

    refreshButton.setImages (false, true, true,
                             CommonCode::loadResourceImage ("UI_Button_Refresh_N_png"), 1.0f, {},
                             CommonCode::loadResourceImage ("UI_Button_Refresh_O_png"), 1.0f, {},
                             CommonCode::loadResourceImage ("UI_Button_Refresh_D_png"), 1.0f, {});
    refreshButton.addListener (this);
    addAndMakeVisible (refreshButton);

    // Triggers resized, which places the refresh button.
    setSize (constructedWidth, constructedHeight);
    refreshDeviceLists();
}

MidiDevicePanel::~MidiDevicePanel()
{
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->removeListener (this);

    // listLook is declared after the boxes and so is destroyed before them; without these two
    // lines they would still point to it at that moment.
    inputBox.setLookAndFeel (nullptr);
    outputBox.setLookAndFeel (nullptr);
}

void MidiDevicePanel::styleLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
{
    label.setText (juce::translate (text), juce::dontSendNotification);
    label.setFont (juce::Font (labelFontHeight, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setColour (juce::Label::textColourId, labelColour);
    label.setEditable (false);
    label.setBounds (bounds);
    addAndMakeVisible (label);
}

void MidiDevicePanel::styleBox (juce::ComboBox& box, juce::Rectangle<int> bounds)
{
    box.setEditableText (false);
    box.setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));
    box.setColour (juce::ComboBox::backgroundColourId, white);
    box.setColour (juce::ComboBox::textColourId, black);
    box.setColour (juce::ComboBox::outlineColourId, black);
    box.setColour (juce::ComboBox::buttonColourId, white);
    box.setColour (juce::ComboBox::arrowColourId, black);
    box.setColour (juce::ComboBox::focusedOutlineColourId, highlight);
    box.setLookAndFeel (&listLook);
    box.addListener (this);
    box.setBounds (bounds);
    addAndMakeVisible (box);
}

void MidiDevicePanel::refreshDeviceLists()
{
    fill (inputBox, inputDevices, true);
    fill (outputBox, outputDevices, false);
}

void MidiDevicePanel::fill (juce::ComboBox& box, juce::Array<juce::MidiDeviceInfo>& devices, bool isInput)
{
    // The notification arrives later, after the loop below has selected the open port again.
    // comboBoxChanged then finds either that port or no selection, and returns without opening
    // anything.
    box.clear (juce::sendNotificationAsync);

    auto* engine = juce::PEL_MIDI_IO::getInstance();
    devices = engine != nullptr ? engine->getAvailableDevices (isInput) : juce::Array<juce::MidiDeviceInfo>();
    const auto openIdentifier = engine != nullptr ? engine->getOpenPortIdentifier (isInput) : juce::String();

    for (int i = 0; i < devices.size(); ++i)
    {
        // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected": device 0 gets
        // id 1.
        box.addItem (devices[i].name, i + 1);

        if (openIdentifier.isNotEmpty() && devices[i].identifier == openIdentifier)
            box.setSelectedId (i + 1, juce::dontSendNotification);
    }
}

void MidiDevicePanel::comboBoxChanged (juce::ComboBox* box)
{
    const bool isInput = box == &inputBox;
    const auto& devices = isInput ? inputDevices : outputDevices;
    const int index = box->getSelectedItemIndex();
    auto* engine = juce::PEL_MIDI_IO::getInstance();

    // The index is -1 when nothing is selected, for example after a refresh with no open port.
    if (engine == nullptr || ! juce::isPositiveAndBelow (index, devices.size()))
        return;

    const auto identifier = devices[index].identifier;

    // The list's own refresh re-selects the open port: opening it again would restart
    // the device's read-out for nothing.
    if (identifier == engine->getOpenPortIdentifier (isInput))
        return;

    if (isInput)
        engine->openInput (identifier, nullptr);
    else
        engine->openOutput (identifier);

    engine->notifyDeviceChange (1, isInput);
}

void MidiDevicePanel::buttonClicked (juce::Button* button)
{
    if (button == &refreshButton)
        refreshDeviceLists();
}

void MidiDevicePanel::mouseUp (const juce::MouseEvent& event)
{
    // The box spans x 8 to 457 and y 40 to 209, so a click at (457, 100) keeps the panel open and
    // one at (458, 100) closes it.
    if (! boxBounds().contains (event.getPosition()))
        if (auto* common = CommonCode::getInstanceWithoutCreating())
            common->closeMidiDevicePanel();
}

void MidiDevicePanel::paint (juce::Graphics& g)
{
    g.fillAll (shadeColour);
    g.setColour (white);
    g.fillRoundedRectangle (boxBounds().toFloat(), boxCornerRadius);
}

void MidiDevicePanel::resized()
{
    refreshButton.setBounds (refreshBounds);
}
