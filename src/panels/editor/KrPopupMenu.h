#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class UserDataBase;

/** What differs between the effect-model lists of the KR58 and the KR58MK2. */
struct KrPopupModel
{
    int labelCount;        ///< item labels created (the longest list, the AMP list)
    int builtInAmpItems;   ///< entries of the amplifier list kept before the neural slots
    UserDataBase& (*state)();
    int neuralTypeBase = 54;     ///< amplifier type of neural slot 0
    int neuralSlots = 10;        ///< neural-model names the amplifier list shows
    int ampColumnRows = 36;      ///< amplifier items in the left column (the rest go right)
    int ampColumnWidth = 155;    ///< the left amplifier column starts this far left of x
    int ampNameLength = 20;      ///< right-column (neural-model) names are cut to this
    int ampBackgroundWidth = 319; ///< the panel behind both amplifier columns, at least to the second one's end
    int cabinetRows = 0;         ///< rows the cabinet list shows at most; 0: all of them
    int cabinetPanelShift = 0;   ///< the cabinet list's panel starts this far left of its rows
    bool menuWidthIsPanel = false; ///< getMenuWidth reports the panel as last shown, not one item
    int selectedModuleEntry = 78;
    int volModule = 11;          ///< module of the patch-level block
    /** The selected-module value the device knows for a module; nullptr: the module itself. */
    int (*selectedValue) (UserDataBase&, int module) = nullptr;
};

/** The effect-model list of the KR58-family signal-chain editors: a plain component laid
    over the whole scaled content that dims what lies behind it and shows one column of
    texts on a white rounded background (two columns for the amplifier list). A block's
    list switches the block to the chosen model on the device at once; a list of texts
    given by the editor reports the chosen index to a callback instead. Any press and
    release closes it.

    PelPopupMenuKR58MK2 and PelPopupMenuKR58 are this design with their model's table.
    Message thread only. */
class KrPopupMenu : public juce::Component
{
public:
    ~KrPopupMenu() override;

    /** Shows the list of a chain block (module 0-11) or the microphone list (module 100)
        with its top-left corner at (x, y); the amplifier list extends to the left of x.
        Any other module hides the list. */
    void showModuleMenu (int module, int x, int y);

    /** Shows the given texts in one column at (x, y); a choice calls onItemChosen with its
        index and sends nothing. At most as many items as the list has labels. */
    void showItems (juce::StringArray items, int x, int y, std::function<void (int)> onItemChosen);

    /** Width of one item. */
    int getItemWidth() const noexcept { return itemWidth; }

    /** The width the editor keeps a list inside its parent with: one item, or on models
        that say so the panel as the last list left it. */
    int getMenuWidth() const noexcept { return model.menuWidthIsPanel ? itemBg->getWidth() : itemWidth; }

    static constexpr int itemWidth = 125;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** For tests: the item labels, the background, the values and the module shown last. */
    const juce::OwnedArray<juce::Label>& getItemLabels() const noexcept { return itemLabels; }
    const juce::Component& getItemBackground() const noexcept { return *itemBg; }
    const juce::Array<int>& getItemValues() const noexcept { return itemValues; }
    int getCurrentModule() const noexcept { return currentModule; }

    /** Index of the first item shown in the bold font (the block's current model), -1 when none. */
    int getSelectedItem() const noexcept { return selectedItem; }

protected:
    explicit KrPopupMenu (const KrPopupModel& model);

private:
    void createItemLabels();
    void keepInside();
    void chooseItem (int index);
    void sendControlChange (int controller, int value);

    const KrPopupModel& model;
    std::function<void (int)> onItemChosen;
    juce::Font normalFont, selectedFont;
    juce::Label* pressedItem = nullptr;
    juce::OwnedArray<juce::Label> itemLabels;
    juce::Array<int> itemValues;
    int currentModule = -1;
    int selectedItem = -1;
    std::unique_ptr<juce::Component> itemBg;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPopupMenu)
};
