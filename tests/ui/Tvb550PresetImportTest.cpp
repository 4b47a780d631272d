// Preset files imported into a connected simulated TVB-550 through the toolbar's import:
// what the device is sent, what the program keeps, and what the editor's title, the
// toolbar and the side list show as the current preset afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/FileChoosers.h"
#include "app/PelHintPanel.h"
#include "app/PelPresetProgressPanel.h"
#include "demo/Tvb550Profile.h"
#include "panels/editor/KrSideList.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "panels/presets/PresetDialogs.h"
#include "protocol/tvb550/PelPresetFile.h"
#include "protocol/tvb550/UserData.h"
#include "support/sim/KrHarness.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"

using Widget = StandaloneFilterWindow::Widget;
using Bytes = std::vector<uint8_t>;

namespace
{
constexpr int currentPreset = 5; // "2B", as the simulated device starts

/** The top window on a simulated TVB-550, read out, and a folder for the files. */
struct ImportShell
{
    ImportShell()
    {
        profile = sim::makeTvb550Profile (5);
        device = shell.ports().addDevice (profile);
        shell.open();
        connected = shell.bus.waitFor ([this] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
        folder.getFile().createDirectory();
    }

    ~ImportShell()
    {
        FileChoosers::setHandler ({});
        folder.getFile().deleteRecursively();
    }

    /** The toolbar's import, the file chooser answering with file. */
    void importThroughToolbar (const juce::File& file)
    {
        auto answered = std::make_shared<bool> (false);
        FileChoosers::setHandler ([file, answered] (const FileChoosers::Request&, FileChoosers::Answer answer) {
            answer (file);
            *answered = true;
        });
        // The click reaches the button as a posted message; what the answer starts, the
        // hand-overs after it finish.
        static_cast<juce::Button*> (shell.top().getWidget (Widget::importButton))->triggerClick();
        EXPECT_TRUE (waits::until ([answered] { return *answered; })) << "the file chooser was never asked";
        EXPECT_TRUE (waits::handOversRan());
    }

    /** The import panel the window shows, or null. */
    presetdialogs::PresetImportPanelBase* importPanel()
    {
        std::function<presetdialogs::PresetImportPanelBase*(juce::Component&)> find = [&] (juce::Component& c) {
            if (auto* p = dynamic_cast<presetdialogs::PresetImportPanelBase*> (&c); p != nullptr && p->isVisible())
                return p;
            for (auto* child : c.getChildren())
                if (auto* p = find (*child))
                    return p;
            return (presetdialogs::PresetImportPanelBase*) nullptr;
        };
        return find (shell.top());
    }

    /** Stored preset n as the device holds it. */
    Bytes devicePreset (int n)
    {
        auto lock = device->lockState();
        return { profile->presets[(size_t) n].begin(), profile->presets[(size_t) n].end() };
    }

    /** Every message the program sent, a resend counted once. */
    std::vector<juce::MidiMessage> sent() { return sim::requestsWithoutResends (*device); }

    PelInstrumentPanel& editor() { return dynamic_cast<PelInstrumentPanel&> (*shell.main().getEditor()); }

    juce::String toolbarName()
    {
        return dynamic_cast<juce::Label&> (*shell.top().getWidget (Widget::presetNameLabel)).getText();
    }

    /** The side list's name of preset n. */
    juce::String sideListName (int n)
    {
        auto& list = dynamic_cast<KrSidePanel&> (*shell.main().getSideList());
        for (auto* cell : list.getRoot().getCells())
            if (cell->getPresetIndex() == n)
                return cell->getNameLabel().getText();
        return "(no row)";
    }

    juce::String banner()
    {
        auto* b = CommonCode::getInstance()->getBanner();
        return b != nullptr && b->isVisible() ? b->getMessage() : juce::String();
    }

    ShellHarness shell;
    std::shared_ptr<sim::Tvb550Profile> profile;
    std::shared_ptr<sim::SimDevice> device;
    juce::TemporaryFile folder;
    bool connected = false;
};

Bytes bytesOf (const uint8_t* preset)
{
    return { preset, preset + pelpreset::presetSize };
}

/** The 113-byte message that stores a preset into a slot. */
Bytes storeMessage (int slot, const Bytes& preset)
{
    Bytes m { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70, 0x0E, (uint8_t) slot };
    m.insert (m.end(), preset.begin(), preset.end());
    m.push_back (0xF7);
    return m;
}

Bytes raw (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

/** The program's view of the current preset (title, toolbar, side list row). */
void expectCurrentShownAs (ImportShell& s, const juce::String& name, const juce::String& why)
{
    EXPECT_EQ (s.editor().getPresetLabel().getText(), UserData::getPresetNumberText (currentPreset) + " " + name) << why;
    EXPECT_EQ (s.toolbarName(), name) << why;
    EXPECT_EQ (s.sideListName (currentPreset), name) << why;
}
} // namespace

TEST (Tvb550PresetImport, ASinglePresetChangesTheCurrentPresetOnlyWhenImportedIntoTheCurrentSlot)
{
    struct Case
    {
        int slot;
        bool withResponse;
    };
    // 1A with an impulse response while 2B is current; 2B itself.
    const Case cases[] = { { 0, true }, { currentPreset, false } };

    for (const auto& c : cases)
    {
        ImportShell s;
        ASSERT_TRUE (s.connected);
        auto& state = *UserData::getInstance();
        ASSERT_EQ (state.getCurrentPresetIndex(), currentPreset);
        const auto currentBefore = state.getCurrentPresetCopy();
        const auto currentName = state.getCurrentPresetName();
        expectCurrentShownAs (s, currentName, "before");

        const auto imported = [&] {
            const auto p = sim::Tvb550Profile::makePreset (4242, "Imported Lead", c.withResponse ? "ROOM 2X12" : "");
            return Bytes (p.begin(), p.end());
        }();
        std::vector<uint8_t> samples;
        if (c.withResponse)
            for (int i = 0; i < pelpreset::sampleBlockBytes / 4; ++i)
            {
                const float v = 0.5f * std::exp (-0.01f * (float) i) * (i % 2 == 0 ? 1.0f : -1.0f);
                const auto* b = reinterpret_cast<const uint8_t*> (&v);
                samples.insert (samples.end(), b, b + 4);
            }
        const auto file = s.folder.getFile().getChildFile ("Imported Lead.pelpreset");
        ASSERT_TRUE (pelpreset::writeSingleFile (file, pelpreset::makeRecord (30, imported.data(), c.withResponse ? samples.data() : nullptr)));

        // The toolbar's import opens the slot list; a click on the row, then Import.
        s.importThroughToolbar (file);
        auto* panel = s.importPanel();
        ASSERT_NE (panel, nullptr);
        juce::Component::SafePointer<juce::Component> alive (panel);
        testsupport::click (*panel, panel->getRow (c.slot).getBounds().getCentre());
        ASSERT_EQ (panel->getChosenSlot(), c.slot);
        const auto before = s.sent().size();
        auto& importButton = panel->getImportButton();
        testsupport::click (importButton, importButton.getLocalBounds().getCentre());
        ASSERT_TRUE (waits::until ([&] { return alive == nullptr; }));
        ASSERT_TRUE (waits::until ([&] { return s.banner().isNotEmpty(); }));
        ASSERT_TRUE (waits::sentAndAnswered (s.shell.engine(), s.shell.ports()));
        EXPECT_EQ (s.banner(), "Preset Loaded Successfully!");

        // The device is sent the response's packets, then the preset into the slot.
        const auto all = s.sent();
        const std::vector<juce::MidiMessage> sent (all.begin() + (long) before, all.end());
        const size_t packets = c.withResponse ? 87u : 0u;
        ASSERT_EQ (sent.size(), packets + 1) << c.slot;
        for (size_t i = 0; i < packets; ++i)
        {
            EXPECT_EQ (sent[i].getRawDataSize(), 128) << i;
            EXPECT_TRUE (sent[i].getRawData()[7] == 0x50 || sent[i].getRawData()[7] == 0x58) << i;
        }
        EXPECT_EQ (raw (sent.back()), storeMessage (c.slot, imported));
        EXPECT_EQ (s.devicePreset (c.slot), imported);
        if (c.withResponse)
        {
            auto lock = s.device->lockState();
            EXPECT_EQ (s.profile->uploadedSlots, std::vector<int> { c.slot });
            EXPECT_EQ (s.profile->irBlocks[c.slot], samples);
        }

        // The program keeps the slot's new preset; the current preset is the import only
        // when it went into the current slot.
        EXPECT_EQ (bytesOf (state.getPresetDataCopy (c.slot)->data()), imported);
        EXPECT_EQ (state.getCurrentPresetIndex(), currentPreset);
        const auto current = state.getCurrentPresetCopy();
        if (c.slot == currentPreset)
        {
            EXPECT_EQ (bytesOf (current.data()), imported);
            expectCurrentShownAs (s, "Imported Lead", "imported into the current slot");
        }
        else
        {
            EXPECT_EQ (current, currentBefore);
            expectCurrentShownAs (s, currentName, "imported into another slot");
            EXPECT_EQ (s.sideListName (c.slot), "Imported Lead");
        }
    }
}

TEST (Tvb550PresetImport, AnAllPresetFileLeavesTheCurrentPresetAsItsOwnSlotsRecord)
{
    ImportShell s;
    ASSERT_TRUE (s.connected);
    auto& state = *UserData::getInstance();

    // A file of 36 presets, each renamed after its slot, without impulse responses.
    std::array<pelpreset::Record, pelpreset::userSlots> records;
    std::vector<Bytes> presets;
    for (int n = 0; n < pelpreset::userSlots; ++n)
    {
        auto p = sim::Tvb550Profile::makePreset (900 + n, "File Preset " + juce::String (n), "");
        presets.emplace_back (p.begin(), p.end());
        records[(size_t) n] = pelpreset::makeRecord (n, p.data(), nullptr);
    }
    const auto file = s.folder.getFile().getChildFile (pelpreset::allPresetFileName);
    ASSERT_TRUE (pelpreset::writeAllPresetFile (file, pelpreset::makeAllPresetData (records)));

    const auto before = s.sent().size();
    s.importThroughToolbar (file);
    auto* progress = dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (progress, nullptr);
    ASSERT_TRUE (waits::until ([&] { return progress->isFinished(); })) << progress->getCountText();
    ASSERT_TRUE (waits::sentAndAnswered (s.shell.engine(), s.shell.ports()));

    // Every record into its slot, in slot order, and nothing else.
    const auto all = s.sent();
    const std::vector<juce::MidiMessage> sent (all.begin() + (long) before, all.end());
    ASSERT_EQ (sent.size(), (size_t) pelpreset::userSlots);
    for (int n = 0; n < pelpreset::userSlots; ++n)
    {
        EXPECT_EQ (raw (sent[(size_t) n]), storeMessage (n, presets[(size_t) n])) << n;
        EXPECT_EQ (s.devicePreset (n), presets[(size_t) n]) << n;
        EXPECT_EQ (bytesOf (state.getPresetDataCopy (n)->data()), presets[(size_t) n]) << n;
    }

    // The current preset is what its own slot now holds, not the file's last record.
    EXPECT_EQ (state.getCurrentPresetIndex(), currentPreset);
    EXPECT_EQ (bytesOf (state.getCurrentPresetCopy().data()), presets[(size_t) currentPreset]);
    expectCurrentShownAs (s, "File Preset 5", "after the all-preset import");
    EXPECT_EQ (s.sideListName (0), "File Preset 0");
    EXPECT_EQ (s.sideListName (35), "File Preset 35");
}
