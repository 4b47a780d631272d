#pragma once

// Test doubles for the widget tests: a device-state object that records what is stored,
// a services object that records control changes, bubbles and registrations, and mouse
// events made without a real pointer.

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/WidgetServices.h"
#include "support/Waits.h"
#include "transport/PelMessageManager.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace widgettest
{
/** A device-state object: controller table entry i holds i unless changed; module
    parameters use the KR58MK2 table bases. */
class FakeModelState : public WidgetModelState
{
public:
    struct Store
    {
        int controller;
        int value;
    };

    FakeModelState()
    {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = (juce::uint8) i;
    }

    juce::uint8 getControllerAt (int entry) override
    {
        return juce::isPositiveAndBelow (entry, (int) table.size()) ? table[(size_t) entry] : 0;
    }

    juce::uint8 getMidiCCNumber (int module, juce::uint8 parameter) override
    {
        static const int bases[12][2] = { { 12, 2 }, { 14, 4 }, { 18, 6 }, { 24, 8 }, { 32, 12 }, { 44, 4 },
                                          { 48, 6 }, { 54, 8 }, { 62, 4 }, { 66, 6 }, { 72, 3 }, { 75, 2 } };
        constexpr int moduleSwitch = 101;
        if (module == moduleSwitch)
            return getControllerAt (parameter);
        if (module >= 0 && module < 12 && parameter < bases[module][1])
            return getControllerAt (bases[module][0] + parameter);
        return 0;
    }

    juce::uint8 getCurrentPresetValueByMidiCC (juce::uint8 controller, bool) override
    {
        const auto it = values.find (controller);
        return it == values.end() ? 0 : it->second;
    }

    void setCurrentPresetMidiCCValue (juce::uint8 controller, juce::uint8 value) override
    {
        stores.push_back ({ controller, value });
        values[controller] = value;
        if (onStore)
            onStore (controller, value);
    }

    void setMasterVolume (juce::uint8 volume) override { masterVolumes.push_back (volume); }

    std::array<juce::uint8, 128> table {};
    std::map<juce::uint8, juce::uint8> values;
    std::vector<Store> stores;
    std::vector<int> masterVolumes;
    std::function<void (int, int)> onStore;
};

/** Records what the widgets ask of the program; installed for its lifetime. */
class FakeServices : public WidgetServices
{
public:
    struct ControlChange
    {
        int channel, controller, value;
        bool wake;
        int holdMs;
        bool coalesce;
    };

    struct Tip
    {
        juce::Component* owner;
        juce::String text;
        int placement;
    };

    FakeServices() { WidgetServices::install (this); }
    ~FakeServices() override { WidgetServices::install (nullptr); }

    void showTips (juce::Component* owner, const juce::String& text, int placement) override
    {
        tips.push_back ({ owner, text, placement });
    }

    juce::String getLanguageImageSuffix() override { return suffix; }
    int getLanguage() override { return language; }
    int getDeviceType() override { return deviceType; }

    WidgetModelState* getModelState (int type) override
    {
        const auto it = states.find (type);
        return it == states.end() ? nullptr : it->second;
    }

    void sendControlChange (int channel, int controller, int value, bool wake, int holdMs, bool coalesce) override
    {
        sent.push_back ({ channel, controller, value, wake, holdMs, coalesce });
    }

    void addLabels (juce::Component* panel) override { labelPanels.push_back (panel); }
    void removeLabels (juce::Component* panel) override
    {
        labelPanels.erase (std::remove (labelPanels.begin(), labelPanels.end(), panel), labelPanels.end());
    }

    /** Posts notification 32 with controller x 256 + value on the bus. */
    static void postParameterChange (int controller, int value)
    {
        int payload = packControllerValue (controller, value);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PARAMETER_CC_CHANGED, &payload,
                                                                  (int) sizeof (payload));
    }

    /** The last bubble text, or "" when none was shown. */
    juce::String lastTip() const { return tips.empty() ? juce::String() : tips.back().text; }

    int deviceType = DEVICE_TYPE_NONE;
    int language = LANGUAGE_ENGLISH;
    juce::String suffix { "_png" };
    std::map<int, WidgetModelState*> states;
    std::vector<ControlChange> sent;
    std::vector<Tip> tips;
    std::vector<juce::Component*> labelPanels;
};

/** A mouse event at a position in component c. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos = {},
                                 bool dragged = false, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             downPos, now, clicks, dragged);
}

inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y) { return mouseAt (c, { x, y }, { x, y }); }

/** Presses at from, drags to each point in turn, releases at the last. */
inline void dragThrough (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
                         bool release = true)
{
    c.mouseDown (mouseAt (c, from, from));
    auto last = from;
    for (auto p : path)
    {
        c.mouseDrag (mouseAt (c, p, from, true));
        last = p;
    }
    if (release)
        c.mouseUp (mouseAt (c, last, from, true));
}

/** A wheel event with a vertical delta. */
inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

/** A picture of a given size filled with one colour. */
inline juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image img (juce::Image::ARGB, w, h, true);
    juce::Graphics g (img);
    g.fillAll (c);
    return img;
}
} // namespace widgettest
