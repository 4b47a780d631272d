// Menus and file choosers answered late: opened for one device, answered once that device has
// gone and another one (another model, or the same device plugged in again) has connected and
// been read out. The answer belongs to no device any more: nothing reaches the new one, and
// nothing changes in the program's copies of either, in files or on the bus.

#include <gtest/gtest.h>

#include "CabinetTestSupport.h"
#include "app/FileChoosers.h"
#include "demo/Tvb550Profile.h"
#include "panels/bootpicture/BootPicturePage.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/drumloop/DrumLoopPanel.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/image/ModelImportPage.h"
#include "panels/pedal/MicPedalPage.h"
#include "panels/presets/PresetDialogs.h"
#include "panels/settings/SettingsPage.h"
#include "protocol/tvb550/UserData.h"
#include "support/sim/KrHarness.h"
#include "support/ui/Alerts.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"

using Widget = StandaloneFilterWindow::Widget;

namespace
{
/** The KR-family models a test plugs in, by the name the simulated devices go by. */
const std::pair<const char*, sim::KrModelCase (*)()> lateKrModels[] = {
    { "KR58", sim::krKr58 },   { "KR58MK2", sim::krKr58Mk2 },   { "KR212", sim::krKr212 },
    { "KR916", sim::krKr916 }, { "KR580MK2", sim::krKr580Mk2 },
};

constexpr const char* lateTvb550 = "TVB550";

/** A KR-family model's protocol object. */
PelMidiTransmissionBase& lateProtocolOf (const juce::String& model)
{
    for (const auto& [name, make] : lateKrModels)
        if (model == name)
            return *make().protocol();
    ADD_FAILURE() << "no model " << model;
    return *sim::krKr58().protocol();
}

/** The simulated device of a model as the program plays it with "--simulated-device". */
std::shared_ptr<sim::SimDeviceProfile> lateProfileOf (const juce::String& model)
{
    if (model == lateTvb550)
        return sim::makeTvb550Profile();
    return sim::makeKrProfile (model);
}

/** Everything of the program's copies of a model's device an answer could write. */
std::vector<std::vector<uint8_t>> lateStateBytes (const juce::String& model)
{
    std::vector<std::vector<uint8_t>> bytes;
    if (model == lateTvb550)
    {
        const auto& s = *UserData::getInstance();
        const auto current = s.getCurrentPresetCopy();
        const auto device = s.getDeviceStateBlock();
        bytes = { { current.begin(), current.end() }, { device.begin(), device.end() } };
        for (int n = 0; n < UserData::userPresetCount; ++n)
            if (const auto preset = s.getPresetDataCopy (n))
                bytes.emplace_back (preset->begin(), preset->end());
        return bytes;
    }
    const auto& s = lateProtocolOf (model).getUserData();
    bytes = { s.getCurrentPresetCopy(), s.getSystemSetCopy(), s.getDrumBlockCopy(), s.getLooperBlockCopy(),
              s.getDeviceStateBlock() };
    for (int n = 0; n < s.getModel().presetCount; ++n)
        bytes.push_back (s.getPresetCopy ((uint32_t) n));
    return bytes;
}

/** The pop-up menus open now, the outermost first. */
std::vector<juce::Component*> lateMenuWindows (const juce::Component& top)
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        if (c != &top && c->isShowing() && c->getPeer() != nullptr
            && (c->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            found.push_back (c);
    }
    return found;
}

/** The top window on simulated devices: the first one read out, the folder answers are taken
    from, and the file chooser's question held until the test answers it. */
class LateShell
{
public:
    explicit LateShell (const char* firstModel) : firstName (firstModel)
    {
        FileChoosers::setHandler ([this] (const FileChoosers::Request&, FileChoosers::Answer answer) { pending = std::move (answer); });
        first = shell.ports().addDevice (lateProfileOf (firstModel));
        shell.open();
        top().setVisible (true);
        top().toFront (true);
        connected = readOut (1);
    }

    ~LateShell()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        FileChoosers::setHandler ({});
        folder.getFile().deleteRecursively();
        inputs.getFile().deleteRecursively();
    }

    StandaloneFilterWindow& top() { return shell.top(); }

    /** A toolbar button pressed; the page it opened. */
    juce::Component* openFromToolbar (Widget button)
    {
        testsupport::triggerClickAndWait (*static_cast<juce::Button*> (top().getWidget (button)));
        return top().getOpenPanel();
    }

    /** A click on a component inside the window, delivered as the user's mouse. */
    void click (juce::Component& c)
    {
        testsupport::peerClick (top(), top().getLocalPoint (&c, c.getLocalBounds().getCentre()));
        EXPECT_TRUE (waits::handOversRan()); // what the click handed on
    }

    /** The first device goes; then `second` (a model's name), or with nullptr the same device
        again, is plugged in and read out. */
    bool replug (const char* second)
    {
        const int gone = shell.countConnectionState (0);
        first->unplug();
        if (! waits::until ([&] { return shell.countConnectionState (0) > gone && ! shell.engine().isConnected(); }))
            return false;
        if (second != nullptr)
            now = shell.ports().addDevice (lateProfileOf (second));
        else
        {
            first->plug();
            now = first;
        }
        secondName = second != nullptr ? second : firstName;
        return readOut (shell.countConnectionState (1) + 1);
    }

    /** An empty folder of this test's own. */
    juce::File emptyFolder()
    {
        folder.getFile().createDirectory();
        return folder.getFile();
    }

    /** Where the files the user picks are made, apart from that folder. */
    juce::File input (const juce::String& name)
    {
        inputs.getFile().createDirectory();
        return inputs.getFile().getChildFile (name);
    }

    ShellHarness shell;
    juce::TemporaryFile folder, inputs;
    std::shared_ptr<sim::SimDevice> first, now;
    juce::String firstName, secondName;
    FileChoosers::Answer pending;
    bool connected = false;

private:
    bool readOut (int connections)
    {
        return waits::until ([&] { return shell.countConnectionState (1) >= connections; })
               && waits::sentAndAnswered (shell.engine(), shell.ports());
    }
};

/** Picks from the open menu with the keyboard, as a user would: `downs` presses of the arrow,
    into the submenu with the right arrow when `submenu`, then Return. */
void pickLate (LateShell& s, int downs, bool submenu)
{
    auto menus = lateMenuWindows (s.top());
    ASSERT_FALSE (menus.empty()) << "the menu closed with the device";
    auto* menu = menus.back();
    for (int i = 0; i < downs; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    if (submenu)
    {
        menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        ASSERT_TRUE (waits::until ([&] { return lateMenuWindows (s.top()).size() >= 2; })) << "no submenu";
        menu = lateMenuWindows (s.top()).back();
    }
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

/** One late answer: how the page and its menu or chooser are opened on the first device,
    and how it is answered once the second one is read out. */
struct LateCase
{
    const char* what;
    const char* first;
    const char* second;   ///< nullptr: the first device plugged in again
    void (*open) (LateShell&);
    void (*answer) (LateShell&);
    const char* told;     ///< the alert the answer gives ("": none)
};

void openPedalMenu (LateShell& s, int label)
{
    auto* page = dynamic_cast<MicPedalPage*> (s.openFromToolbar (Widget::pedalButton));
    ASSERT_NE (page, nullptr);
    s.click (*page->getChoiceLabel (label));
    ASSERT_TRUE (waits::until ([&] { return ! lateMenuWindows (s.top()).empty(); })) << "no menu";
}

void openGenreMenu (LateShell& s)
{
    auto* page = dynamic_cast<DrumLoopPanel*> (s.openFromToolbar (Widget::drumLoopButton));
    ASSERT_NE (page, nullptr);
    s.click (*page->genreLabel);
    ASSERT_TRUE (waits::until ([&] { return ! lateMenuWindows (s.top()).empty(); })) << "no menu";
}

void openPresetImport (LateShell& s)
{
    // A file of every preset, as the program exports it from this device.
    const auto folder = s.emptyFolder();
    auto& protocol = lateProtocolOf (s.firstName);
    protocol.exportAllPreset (folder);
    ASSERT_TRUE (waits::until ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles) == 1; }));
    ASSERT_TRUE (waits::until ([&] { return s.shell.engine().getQueueLength() == 0; }));

    s.click (*s.top().getWidget (Widget::importButton));
    ASSERT_NE (s.pending, nullptr) << "no file chooser";
}

void answerWithTheExportedFile (LateShell& s)
{
    const auto files = s.folder.getFile().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    s.pending (files[0]);
}

void openPresetExport (LateShell& s)
{
    auto* page = dynamic_cast<presetdialogs::PresetExportPanelBase*> (s.openFromToolbar (Widget::exportButton));
    ASSERT_NE (page, nullptr);
    s.click (page->getRow (4));
    s.click (page->getExportButton());
    ASSERT_NE (s.pending, nullptr) << "no folder chooser";
}

void answerWithAFolder (LateShell& s)
{
    s.pending (s.emptyFolder());
}

void openModelImport (LateShell& s)
{
    auto* page = dynamic_cast<ModelImportPage*> (s.openFromToolbar (Widget::modelImportButton));
    ASSERT_NE (page, nullptr);
    s.click (page->getImportButton());
    ASSERT_NE (s.pending, nullptr) << "no file chooser";
}

void answerWithAModel (LateShell& s)
{
    s.pending (juce::File (MAROVISTA_TESTDATA_DIR).getChildFile ("nam/wavenet.nam"));
}

void openBootPicture (LateShell& s)
{
    // From the settings page's link, as the user gets there.
    auto* settings = dynamic_cast<SettingsPage*> (s.openFromToolbar (Widget::settingsButton));
    ASSERT_NE (settings, nullptr);
    s.click (*settings->find (settingslayout::Ctl::bootPictureLabel));
    auto* page = dynamic_cast<BootPicturePage*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (page, nullptr);
    s.click (page->getImportButton());
    ASSERT_NE (s.pending, nullptr) << "no file chooser";
}

void answerWithAPicture (LateShell& s)
{
    juce::Image picture (juce::Image::RGB, 1000, 600, true);
    const auto file = s.input ("boot.png");
    {
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
    s.pending (file);
}

/** The chain editor's page of the current preset's own impulse response. */
void openUserResponse (LateShell& s)
{
    auto* editor = dynamic_cast<KrChainEditor*> (s.shell.main().getEditor());
    ASSERT_NE (editor, nullptr);
    auto& state = lateProtocolOf (s.firstName).getUserData();
    const int own = state.getModel().ownIRType;
    constexpr int irTypeEntry = 9;
    state.setCurrentPresetMidiCCValue (state.getMidiCCTableCopy()[irTypeEntry], (uint8_t) own);
    state.setSelectedModule (iMODULE_AMP);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    // The editor refreshes a timer period after the notification.
    juce::Component* cabinet = nullptr;
    ASSERT_TRUE (waits::until (
        [&] {
            cabinet = editor->getChildByMember ("cabinetImage");
            return cabinet != nullptr && cabinet->isShowing();
        }));
    s.click (*cabinet);
    auto* page = dynamic_cast<UserIRPage*> (editor->getCabinetPage (own));
    ASSERT_NE (page, nullptr);
    s.click (page->getButton (UserIRPage::importIndex));
    ASSERT_NE (s.pending, nullptr) << "no file chooser";
}

void answerWithAResponse (LateShell& s)
{
    s.pending (cabinettest::writeWav (s.input ("room.wav"), cabinettest::roomResponse (2048), 48000.0, 24, 1));
}

void pickPedalItem (LateShell& s) { pickLate (s, 6, false); }
void pickGenreItem (LateShell& s) { pickLate (s, 2, true); }

const LateCase lateCases[] = {
    { "KR212 expression pedal target", "KR212", "KR916", [] (LateShell& s) { openPedalMenu (s, 0); }, pickPedalItem, "" },
    { "KR580MK2 expression pedal target", "KR580MK2", "KR212", [] (LateShell& s) { openPedalMenu (s, 0); }, pickPedalItem, "" },
    { "KR916 CTRL 2 function", "KR916", "KR580MK2", [] (LateShell& s) { openPedalMenu (s, 1); }, pickPedalItem, "" },
    { "KR212 expression pedal target, the same device again", "KR212", nullptr, [] (LateShell& s) { openPedalMenu (s, 0); },
      pickPedalItem, "" },
    { "KR58 drum genre", "KR58", "KR58MK2", openGenreMenu, pickGenreItem, "" },
    { "KR916 drum genre, the same device again", "KR916", nullptr, openGenreMenu, pickGenreItem, "" },
    { "KR212 preset import, the same device again", "KR212", nullptr, openPresetImport, answerWithTheExportedFile, "" },
    { "KR212 preset export", "KR212", "KR916", openPresetExport, answerWithAFolder,
      "Transfer Failed. Preset export: the device stopped answering, so it did not finish." },
    { "TVB-550 preset export, the same device again", lateTvb550, nullptr, openPresetExport, answerWithAFolder,
      "Transfer Failed. Preset export: the device stopped answering, so it did not finish." },
    // Pages that go with the device themselves; their answers are guarded all the same.
    { "KR916 model import, the same device again", "KR916", nullptr, openModelImport, answerWithAModel, "" },
    { "KR58MK2 boot picture", "KR58MK2", "KR58", openBootPicture, answerWithAPicture, "" },
    { "KR212 own impulse response", "KR212", "KR580MK2", openUserResponse, answerWithAResponse, "" },
};
} // namespace

TEST (LateAnswers, AnAnswerGivenAfterTheDeviceWasReplacedReachesNothingAndChangesNothing)
{
    for (const auto& c : lateCases)
    {
        SCOPED_TRACE (c.what);
        LateShell s (c.first);
        ASSERT_TRUE (s.connected);
        c.open (s);
        if (::testing::Test::HasFatalFailure())
            return;
        const auto filesBefore = s.folder.getFile().findChildFiles (juce::File::findFiles, false);

        ASSERT_TRUE (s.replug (c.second));
        const auto firstState = lateStateBytes (s.firstName);
        const auto secondState = lateStateBytes (s.secondName);
        const auto received = s.now->receivedCount();
        const auto posted = s.shell.bus.entries().size();

        c.answer (s);
        if (::testing::Test::HasFatalFailure())
            return;
        // The answer has run (a menu's is handed over like a reply), and whatever it sent has
        // been sent and answered.
        ASSERT_TRUE (waits::postedMessagesRan() && waits::sentAndAnswered (s.shell.engine(), s.shell.ports()));

        EXPECT_EQ (s.now->receivedCount(), received) << "the answer reached the device plugged in since";
        EXPECT_TRUE (lateStateBytes (s.firstName) == firstState) << "the program's copies of the " << s.firstName << " changed";
        EXPECT_TRUE (lateStateBytes (s.secondName) == secondState) << "the program's copies of the " << s.secondName << " changed";
        EXPECT_EQ (s.folder.getFile().findChildFiles (juce::File::findFiles, false).size(), filesBefore.size()) << "files written";
        std::vector<juce::String> notes;
        const auto entries = s.shell.bus.entries();
        for (size_t i = posted; i < entries.size(); ++i)
            notes.push_back (entries[i].isText ? entries[i].text : juce::String (entries[i].id));
        EXPECT_TRUE (notes.empty()) << juce::StringArray (notes.data(), (int) notes.size()).joinIntoString (" ");
        EXPECT_EQ (openAlertTexts(), c.told[0] != 0 ? juce::StringArray (c.told) : juce::StringArray());
    }
}
