#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The effect-model list of the TVB-550 signal-chain editor: laid over the whole scaled
    content, it dims what lies behind it and shows the effect models of one module in one
    column on a white rounded background, the current one in bold. A row's index is the
    device's effect-model number (the amplifier and cabinet lists have gaps between their
    numbers). A choice is stored and sent at once; any press and release closes the list.
    Message thread only. */
class PelPopupMenu : public juce::Component
{
public:
    PelPopupMenu();
    ~PelPopupMenu() override;

    static constexpr int menuWidth = 125;

    /** Fills and shows the list of module 1 .. 10 at (x, y); any other module hides it. */
    void showMenu (int module, int x, int y);

    /** The TVB-550 list of a module (1 .. 8 the blocks, 9 cabinets, 10 microphones), or null. */
    static const juce::StringArray* listOf (int module);

    /** The width the editor keeps inside the window. */
    int getMenuWidth() const noexcept { return menuWidth; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** For tests: the labels (label n shows effect-model number n), the module shown last,
        the label shown in bold (-1 when none) and the background. */
    const juce::OwnedArray<juce::Label>& getItemLabels() const noexcept { return itemLabels; }
    int getCurrentModule() const noexcept { return currentModule; }
    int getSelectedItem() const noexcept { return selectedItem; }
    juce::Rectangle<int> getItemBackground() const noexcept { return itemBackground; }

private:
    void choose (int n);
    void keepInside();

    juce::Font normalFont, selectedFont;
    juce::OwnedArray<juce::Label> itemLabels;
    juce::Label* pressedItem = nullptr;
    int currentModule = -1;
    int selectedItem = -1;
    juce::Rectangle<int> itemBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelPopupMenu)
};
