#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "protocol/UserDataBase.h"
#include "transport/PelMessageManager.h"
#include "widgets/PelButtons.h"

class CustomLookAndFeel;
class KrSideCellRoot;
class KrSidePanelCell;
class PelMidiTransmissionBase;
class UserDataBase;

/** How a preset side list reaches its device: numbers and names of the presets, the
    selection and the exchange of two presets. Message thread. */
struct KrSideDevice
{
    int (*presetCount)();
    int (*userPresetCount)();
    int (*currentPreset)();
    juce::String (*numberText) (int n);
    juce::String (*presetName) (int n);

    /** Selects preset n on the device (stored, sent); true when the current preset changed. */
    bool (*select) (int n);

    /** Exchanges two presets on the device; the program's copies follow its acknowledgement. */
    void (*swap) (int origin, int target);
};

namespace krside
{
// The KR family's selection and exchange (through the model's state and protocol objects).
bool select (UserDataBase& state, PelMidiTransmissionBase& protocol, int n);
void swap (UserDataBase& state, PelMidiTransmissionBase& protocol, int origin, int target);
} // namespace krside

/** The side-list device of a KR-family model. */
template <typename State, typename Protocol>
const KrSideDevice& krFamilySideDevice()
{
    static const KrSideDevice device {
        [] { return State::getInstance()->getModel().presetCount; },
        [] { return State::getInstance()->getModel().userPresetCount; },
        [] { return (int) State::getInstance()->getCurrentPresetIndex(); },
        [] (int n) { return State::getInstance()->getPresetNumberText (n); },
        [] (int n) { return State::getInstance()->getPresetName ((uint32_t) n); },
        [] (int n) { return krside::select (*State::getInstance(), *Protocol::getInstance(), n); },
        [] (int origin, int target) { krside::swap (*State::getInstance(), *Protocol::getInstance(), origin, target); },
    };
    return device;
}

/** What differs between the preset side lists: one table per model. */
struct KrSideListModel
{
    const KrSideDevice& (*device)();
    std::unique_ptr<KrSidePanelCell> (*makeCell)();
    std::unique_ptr<KrSideCellRoot> (*makeRoot) (int width, juce::Viewport* viewport);

    /** A USER and a FACTORY tab, each showing the presets of its bank (else every preset). */
    bool bankTabs = false;
};

/** One row of the preset side list (254 x 28): the preset's number and name, drawn
    normal, selected (the current preset) or highlighted (the floating copy of a dragged
    row). It takes no mouse clicks; the list handles them. Message thread only. */
class KrSidePanelCell : public juce::Component
{
public:
    ~KrSidePanelCell() override;

    static constexpr int cellWidth = 254;
    static constexpr int cellHeight = 28;

    /** Shows the number label of preset n and remembers n. */
    void setPresetNumber (juce::int16 n);

    /** Shows the name of stored preset n. */
    void setPresetName (juce::int16 n);

    /** Sets the name label's text as it is. */
    void setNameText (const juce::String& text);

    /** Text colour of both labels: mode 1 light, any other grey. */
    void setTextColour (int mode);

    /** The three looks. */
    void setNormal();
    void setSelected();
    void setHighlighted();

    bool isSelected() const noexcept { return selected; }
    bool isHighlighted() const noexcept { return highlighted; }

    /** The preset whose number the row shows. */
    juce::int16 getPresetIndex() const noexcept { return presetIndex; }

    /** The two labels (tests read their texts). */
    const juce::Label& getIdLabel() const noexcept { return *idLabel; }
    const juce::Label& getNameLabel() const noexcept { return *nameLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    explicit KrSidePanelCell (const KrSideListModel& model);

private:
    void setLabelFont (bool bold);

    const KrSideListModel& model;
    bool highlighted = false;
    bool selected = false;
    juce::int16 presetIndex = 0;
    std::unique_ptr<juce::Label> idLabel, nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSidePanelCell)
};

/** The scrolled content of the preset side list: one row per preset, selecting a preset
    with a click and moving a preset to another place by dragging its row (the list
    scrolls by itself while the floating row is held beyond the visible part).

    A drop swaps the two presets on the device; the local presets, their impulse-response
    entries and stored files are swapped only when the device confirms. Selecting another
    preset asks the device for its impulse-response entry; its stored file is replaced when
    the new one has arrived. Message thread only (the confirmation's swap runs on the MIDI
    input thread, on the device-state object alone). */
class KrSideCellRoot : public juce::Component,
                       public juce::MultiTimer,
                       public juce::PelMessageManagerListener
{
public:
    ~KrSideCellRoot() override;

    /** Timer ids: scrolling up and down while a row is dragged. */
    enum
    {
        scrollUpTimer = 1,
        scrollDownTimer = 2
    };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Auto-scroll step (message thread). */
    void timerCallback (int timerId) override;

    /** 13 and 28 refresh every row, 15 scrolls the current preset's row to the top (bus,
        message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    /** Numbers, names, colours and looks of every row from the device state, for the bank
        shown. */
    void refreshRows();

    /** Shows bank 1 (user presets) or 2 (factory presets) in a list with bank tabs; a drag
        in progress ends without an exchange. Other values change nothing. */
    void showBank (int bank);
    int getShownBank() const noexcept { return shownBank; }

    /** The preset a row shows. */
    int presetOfRow (int row) const noexcept;

    /** For tests. */
    const juce::OwnedArray<KrSidePanelCell>& getCells() const noexcept { return cells; }
    const KrSidePanelCell* getDragCell() const noexcept { return dragCell.get(); }
    int getDropIndex() const noexcept { return dropIndex; }

protected:
    KrSideCellRoot (const KrSideListModel& model, int width, juce::Viewport* viewport);

private:
    void placeDragCell (int newTop);
    void cancelDrag();
    int rowCount() const;

    const KrSideListModel& model;
    int scrollIntervalMs = 50;
    juce::Viewport* viewport;
    int lastY = 0;                 ///< the pointer's last y in the list's own coordinates
    int shownBank = 1;
    int cellHeight = KrSidePanelCell::cellHeight;
    int dropIndex = -1;
    std::unique_ptr<KrSidePanelCell> dragCell;
    KrSidePanelCell* pressedCell = nullptr;
    juce::OwnedArray<KrSidePanelCell> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSideCellRoot)
};

/** The preset side list (246 x 735) at the left of the main window: the presets of the
    connected device by number and name (every preset, or with bank tabs the presets of the
    USER or the FACTORY bank), in a viewport with the program's scroll bar. Message thread only. */
class KrSidePanel : public juce::Component,
                    public juce::PelMessageManagerListener,
                    public juce::Button::Listener
{
public:
    ~KrSidePanel() override;

    static constexpr int panelWidth = 246;
    static constexpr int panelHeight = 735;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** 14 shows the current preset's bank and asks the list to refresh (bus, message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    /** The bank tabs (juce::Button::Listener). */
    void buttonClicked (juce::Button*) override;

    /** Shows a bank (1 user, 2 factory) and its tab pictures. */
    void setBank (int bank);

    /** For tests. */
    KrSideCellRoot& getRoot() const noexcept { return *root; }
    juce::Viewport& getViewport() const noexcept { return *viewport; }
    juce::Button* getUserTab() const noexcept { return userTab.get(); }
    juce::Button* getFactoryTab() const noexcept { return factoryTab.get(); }

protected:
    explicit KrSidePanel (const KrSideListModel& model);

private:
    const KrSideListModel& model;
    KrSideCellRoot* root = nullptr;
    std::unique_ptr<CustomLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::ImageComponent> scrollTrack;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<PelImageButton> userTab, factoryTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSidePanel)
};
