#pragma once

// A simulated KR-family device of any of the five models with known drum, looper and MIDI
// table blocks, read out into the program, for the drum loop and MIDI assignment pages.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/core/ModelerConfig.h"
#include "panels/midi/MidiAssignPage.h"
#include "support/sim/BusRecorder.h"
#include "support/sim/KrHarness.h"
#include "support/Waits.h"
#include "support/ui/XErrors.h"
#include "WidgetTestSupport.h"

namespace dlmtest
{
/** The blocks the device holds before the read-out. */
struct DeviceBlocks
{
    std::array<uint8_t, 8> drum { 0, 3, 50, 40, 50, 60, 0, 120 };  // stopped, pattern 3, 120 BPM
    std::array<uint8_t, 4> looper { 50, 0, 0, 0 };                // level 50, idle, normal, mono
    int tableShift = 0;                                           // table entry i holds (i + shift) % 128
};

class Device
{
public:
    explicit Device (const sim::KrModelCase& c, const DeviceBlocks& blocks = {}) : kr (c, 7, true)
    {
        testsupport::ignoreXErrorsLikeTheApplication();
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        ModelerConfig::getInstance()->setDevice (kr.portName());
        CommonCode::getInstance();

        auto& p = kr.profile();
        p.drum = blocks.drum;
        p.looper = blocks.looper;
        p.shiftMidiTable (blocks.tableShift);

        // Requests queued after the current preset (the neural slots' names, the impulse
        // responses a fresh cache lacks): their replies must not land in the logs cleared
        // below, nor on a bus a test waits on.
        connected = kr.connected && kr.runStartUp() && sentAndAnswered();
        kr.device->clearLogs();
    }

    ~Device()
    {
        CommonCode::getInstance()->closeOverlay();
        waits::check (waits::handOversRan(), "the hand-overs left by the closed page ran");
        CommonCode::deleteInstance();
        ModelerConfig::getInstance()->setDeviceType (DEVICE_TYPE_NONE);
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    }

    UserDataBase& state() { return kr.state(); }

    uint8_t controllerAt (int entry)
    {
        const juce::ScopedLock lock (state().getLock());
        return state().getMidiCCTable()[entry];
    }

    /** waits::sentAndAnswered on the engine and its simulated ports. */
    [[nodiscard]] bool sentAndAnswered() { return waits::sentAndAnswered (kr.engine.engine(), kr.engine.ports()); }

    /** Control changes the device received (controller, value). */
    std::vector<std::pair<int, int>> controlChanges()
    {
        EXPECT_TRUE (sentAndAnswered());
        std::vector<std::pair<int, int>> result;
        for (const auto& r : kr.device->received())
            if (r.message.isController())
                result.emplace_back (r.message.getControllerNumber(), r.message.getControllerValue());
        return result;
    }

    /** System-exclusive messages the device received with the given command byte (resends once). */
    std::vector<std::vector<uint8_t>> sysex (uint8_t command)
    {
        EXPECT_TRUE (sentAndAnswered());
        std::vector<std::vector<uint8_t>> result;
        for (const auto& m : sim::requestsWithoutResends (*kr.device))
        {
            if (! m.isSysEx())
                continue;
            const auto* d = m.getRawData();
            if (m.getRawDataSize() > 5 && d[4] == command)
                result.emplace_back (d, d + m.getRawDataSize());
        }
        return result;
    }

    /** A message the device sends on its own, handled by the time this returns: it waits for
        what the message posts on the bus, then for the rest of that hand-over. */
    void deviceSends (const juce::MidiMessage& m)
    {
        sim::BusRecorder bus;
        kr.device->sendUnsolicited (m);
        EXPECT_TRUE (waits::until ([&bus] { return ! bus.entries().empty(); }));
        EXPECT_TRUE (waits::handOversRan());
    }

    void clear()
    {
        EXPECT_TRUE (sentAndAnswered());
        kr.device->clearLogs();
    }

    sim::KrHarness kr;
    bool connected = false;
};

/** A mouse event at a position of c (c's coordinates), pressed at down. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> pos, juce::Point<int> down)
{
    return widgettest::mouseAt (c, pos.toFloat(), down.toFloat());
}

/** The MIDI assignment page that is open: a page that only shows the table places its rows
    once its list holds them, a moment after it opens; this waits for that. */
inline MidiAssignPage* shownMidiPage()
{
    auto* page = dynamic_cast<MidiAssignPage*> (CommonCode::getInstance()->getOverlay());
    if (page != nullptr && ! page->getModel().isEditable() && page->getCellRoot()->getNumRows() > 0)
    {
        EXPECT_TRUE (waits::until ([page] { return page->getCellRoot()->getRow (0)->getWidth() == page->getViewport().getWidth(); }));
    }
    return page;
}

/** A press and a release at a point of c. */
inline void click (juce::Component& c, juce::Point<int> p)
{
    c.mouseDown (mouseEvent (c, p, p));
    c.mouseUp (mouseEvent (c, p, p));
}

/** A click in the middle of c. */
inline void click (juce::Component& c)
{
    click (c, c.getLocalBounds().getCentre());
}

/** A press, drags through the points, a release at the last. */
inline void drag (juce::Component& c, juce::Point<int> from, std::initializer_list<juce::Point<float>> path)
{
    widgettest::dragThrough (c, from.toFloat(), path);
}

/** The whole drum block message the page sends. */
inline std::vector<uint8_t> drumMessage (const std::array<uint8_t, 8>& drum)
{
    std::vector<uint8_t> m { 0xF0, 0x43, 0x58, 0x70, 0x19, 0x01 };
    m.insert (m.end(), drum.begin(), drum.end());
    m.push_back (0xF7);
    return m;
}
} // namespace dlmtest
