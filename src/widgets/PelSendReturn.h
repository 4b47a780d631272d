#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelToggle.h"
#include "widgets/TravelSlots.h"

/** What one send/return panel looks like and where it stores. */
struct SendReturnModel
{
    int width, height;
    const char* backgroundPicture;
    int sendThumbX, returnThumbX;
    int sendLabelX, returnLabelX;
    bool hasModeSwitch;          ///< the SERIAL/BRANCH switch
    int fixedDeviceType;         ///< the model stored into, or DEVICE_TYPE_NONE to follow the connected model
};

/** Shared design of the send/return panels: SEND and RETURN picture faders (100 at the top)
    and, on KR58 and KR58MK2, the SERIAL/BRANCH switch. Every drag step stores the raw value
    in the device state, sends it as a control change and shows the level in decibels in
    the bubble left of the thumb; a double click on a thumb resets it to the middle. The
    owner pushes device values in with the setters. Message thread only. */
class PelSendReturnPanel : public juce::Component, private juce::Button::Listener
{
public:
    ~PelSendReturnPanel() override;

    /** Place the SEND or RETURN thumb from a raw value 0..100; no bubble, nothing sent. */
    void setSendValue (int raw);
    void setReturnValue (int raw);

    /** The thumbs and the switch (null without one), for layout checks. */
    const juce::Component& getSendThumb() const noexcept { return *sendThumb; }
    const juce::Component& getReturnThumb() const noexcept { return *returnThumb; }
    const PelToggle* getModeToggle() const noexcept { return modeToggle.get(); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

protected:
    explicit PelSendReturnPanel (const SendReturnModel&);

    /** Shows BRANCH (lever up) for a value other than 0; nothing is sent. */
    void setBranchMode (int value);

private:
    void buttonClicked (juce::Button*) override;
    void thumbMoved (juce::ImageComponent& thumb);
    void placeAtRaw (juce::ImageComponent& thumb, int raw);
    void storeAndSend (int entry, int value);
    void showHover (juce::Point<int>);

    const SendReturnModel& model;
    float defaultValue = 50.0f;
    float travelTop, travelBottom;
    juce::Image thumbNormalImage, thumbOverImage, thumbDownImage;
    juce::Component* draggedThumb = nullptr;
    std::unique_ptr<juce::ImageComponent> background;
    std::unique_ptr<TravelSlots> slots;
    std::unique_ptr<juce::ImageComponent> sendThumb, returnThumb;
    std::unique_ptr<juce::Label> sendLabel, returnLabel;
    std::unique_ptr<PelToggle> modeToggle;
    std::unique_ptr<juce::Label> serialLabel, branchLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelSendReturnPanel)
};

/** Send/return panel of KR212, KR580MK2 and KR916: stores into the connected model's
    device state (nothing is stored or sent for other models). */
class PelSendReturnComponent : public PelSendReturnPanel
{
public:
    PelSendReturnComponent();
};

/** KR58 send/return panel with the SERIAL/BRANCH switch (UserDataKR58). */
class PelSendReturnComponentKR58 : public PelSendReturnPanel
{
public:
    PelSendReturnComponentKR58();
    using PelSendReturnPanel::setBranchMode;
};

/** KR58MK2 send/return panel with the SERIAL/BRANCH switch (UserDataKR58MK2). */
class PelSendReturnComponentKR58MK2 : public PelSendReturnPanel
{
public:
    PelSendReturnComponentKR58MK2();
    using PelSendReturnPanel::setBranchMode;
};
