#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "panels/pedal/PedalRules.h"
#include "transport/PelMessageManager.h"

class PelMidiTransmissionBase;
class UserDataBase;
class KrPedalPage;

/** The action menu a left click on a KR58-line pedal label opens: up to 15 entries below the
    label; a choice writes the pedal group of the current preset, sends it and copies it into
    every scene. Full-window child of its page. Message thread only. */
class PedalActionMenu : public juce::Component
{
public:
    static constexpr int listMargin = 9, itemWidth = 86, itemHeight = 15, itemCount = 15;

    explicit PedalActionMenu (KrPedalPage& owner);
    ~PedalActionMenu() override;

    /** Fills the list of a menu type and shows it with its top left at (x, y); a menu
        without choices closes itself (the owner deletes it). */
    void fillActionMenu (int type, int x, int y);

    /** The entry labels (tests and screenshots). */
    const juce::OwnedArray<juce::Label>& getItems() const noexcept { return items; }
    int getMenuType() const noexcept { return menuType; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label* itemAt (juce::Point<int>) const;
    bool isGrey (const juce::Label&) const;

    KrPedalPage& owner;
    juce::Font itemFont;
    juce::Label* pressedItem = nullptr;
    juce::OwnedArray<juce::Label> items;
    std::unique_ptr<juce::Component> itemBg;
    int menuType = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalActionMenu)
};

/** The value panel a right click on a pedal's parameter label opens: the pedal's minimum and
    maximum on two thumbs. Drag steps write the device state at once and reach the device at
    most every 100 ms and when the thumb is let go. Message thread only. */
class PedalValuePanel : public juce::Component,
                        public juce::PelMessageManagerListener,
                        private juce::Timer
{
public:
    /** How long thumb moves are gathered before the latest values go out. */
    static constexpr int valueSendMs = 100;

    explicit PedalValuePanel (KrPedalPage& owner);
    ~PedalValuePanel() override;

    /** true: expression pedal 1, false: pedal 2. */
    void setFirstPedal (bool first) { firstPedal = first; }
    bool isFirstPedal() const noexcept { return firstPedal; }

    /** Writes the thumbs' values into the group of the current preset (sent by the timer). */
    void commitValues();

    juce::Component& getMinimumThumb() noexcept { return *minimumThumb; }
    juce::Component& getMaximumThumb() noexcept { return *maximumThumb; }
    juce::Component& getBackground() noexcept { return *background; }

    void handleNotification (int id, void* data, int size) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void sendPending();
    void placeThumbs();

    KrPedalPage& owner;
    bool firstPedal = true;
    bool pending = false;
    juce::Image thumbNormalImage, thumbOverImage, thumbDownImage;
    juce::ImageComponent* draggedThumb = nullptr;
    std::unique_ptr<juce::ImageComponent> background;
    std::unique_ptr<juce::Component> tracks;
    std::unique_ptr<juce::ImageComponent> minimumThumb, maximumThumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalValuePanel)
};

/** The pedal page of KR58 and KR58MK2: the pedal group of the current preset in four rows
    (three on the KR58MK2, which has no CTRL switch), a left click opens the action menu, a
    right click on a parameter label the value panel, a release outside the box closes the
    page. Message thread only. */
class KrPedalPage : public juce::Component, public juce::PelMessageManagerListener
{
public:
    ~KrPedalPage() override;

    /** The clickable labels by menu type (null where the model has none). */
    juce::Label* getClickable (int menuType) const noexcept;
    juce::Label* getModelLabel (int row) const noexcept { return row == 0 ? exp1ModelLabel.get() : exp2ModelLabel.get(); }
    juce::ImageComponent& getPedalPicture() noexcept { return *pedalPicture; }
    juce::ImageComponent& getSketchMap() noexcept { return *sketchMap; }
    PedalActionMenu* getActionMenu() const noexcept { return actionMenu.get(); }
    PedalValuePanel* getValuePanel() const noexcept { return setValuePanel.get(); }

    void closeActionMenu();
    void closeSetValuePanel();

    /** The pedal group of the current scene part. */
    pedalrules::PedalGroup readGroup() const;

    /** A copy of the current scene part. */
    std::vector<uint8_t> currentPart() const;

    /** Writes the group into the current part, sends it and copies it into every scene. */
    void writeGroup (const pedalrules::PedalGroup&);

    /** The group reaches the device (after a write). */
    void sendGroup();

    bool isMk2() const noexcept { return mk2; }

    void handleNotification (int id, void* data, int size) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    KrPedalPage (bool mk2, PelMidiTransmissionBase&);

private:
    void refresh();

    const bool mk2;
    PelMidiTransmissionBase& protocol;
    UserDataBase& state;
    juce::Component* pressedItem = nullptr;
    juce::Array<juce::Label*> clickableItems;
    std::unique_ptr<PedalActionMenu> actionMenu;
    std::unique_ptr<PedalValuePanel> setValuePanel;

    std::unique_ptr<juce::Component> boxArea;
    std::unique_ptr<juce::ImageComponent> sketchMap;
    juce::OwnedArray<juce::ImageComponent> numberIcons, labelCells;
    std::unique_ptr<juce::Label> exp1ModuleLabel, exp1ModelLabel, exp1ParameterLabel, exp2ModuleLabel, exp2ModelLabel,
        exp2ParameterLabel, switchTLabel, switchRLabel, ctrlFunctionLabel;
    std::unique_ptr<juce::ImageComponent> pedalPicture, ctrlOptionCell;
    std::unique_ptr<juce::Label> ctrlOptionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPedalPage)
};
