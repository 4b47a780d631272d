// The TVB-550 cabinet pop-up against the simulated TVB-550: import through the file chooser
// (the packets, then the name and the controller messages on the device's answer), export,
// delete, the level fader and the device's own level changes.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "core/HostileAudio.h"
#include "panels/cabinet/PelCabinetPopupMenu.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/XErrors.h"
#include "transport/PelMidi.h"
#include "ui/CabinetTestSupport.h"

#include <map>

using namespace cabinettest;

namespace
{
// Works the pop-up as a user would, with clicks, drags and a faked file chooser, and checks the
// outcome on both sides: what the simulated device received or stored, and what the application
// state and the pop-up show. Most tests share this fixture, which settles the device before it
// builds the pop-up. Actions finish asynchronously, so a test waits for an effect and then for the
// remaining traffic before it asserts that nothing more happened. The device's profile is read
// under its state lock. Two tests build their own harness, one for the whole editor and one for a
// shorter give-up time.
struct Tvb550Popup : testing::Test
{
    void SetUp() override
    {
        testsupport::ignoreXErrorsLikeTheApplication();
        ASSERT_TRUE (h.startAndSettle());
        CommonCode::getInstance()->setText (temp.folder.getFullPathName());
        popup = std::make_unique<PelCabinetPopupMenu>();
        popup->setVisible (true);
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    }

    // The order matters: modal windows close while the pop-up still exists, the pop-up goes next,
    // and queued work runs out before CommonCode is deleted. The harness outlives all of this, as
    // it is a member.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        popup.reset();
        EXPECT_TRUE (cabinettest::handOversAndRefreshRan());
        CommonCode::deleteInstance();
    }

    // Returns a copy made under the lock, so callers can compare it while the device goes on
    // receiving.
    std::vector<std::pair<int, int>> controlChanges()
    {
        auto lock = h.device->lockState();
        return h.profile().controlChanges;
    }

    // Declared first and so destroyed last, after the pop-up and the harness that may use its
    // files.
    TempFolder temp;
    sim::Tvb550Harness h;
    std::unique_ptr<PelCabinetPopupMenu> popup;
};
} // namespace

TEST (Tvb550PopupRules, LevelTextsAndNames)
{
    // The text is the value minus 20, with values above 40 held at 40: 27 gives 7dB, and 127 gives
    // the same 20dB as 40.
    const std::pair<int, const char*> levels[] = { { 0, "-20dB" }, { 5, "-15dB" }, { 20, "0dB" }, { 27, "7dB" }, { 40, "20dB" }, { 127, "20dB" } };
    for (const auto& [v, text] : levels)
        EXPECT_EQ (PelCabinetPopupMenu::levelText (v), text) << v;

    // The name ends at the first dot, loses characters such as # and the brackets, and is cut to
    // ten characters. "Cab #5 (Live).final.wav" becomes "Cab 5 Live", and a file name without a
    // dot gives an empty name.
    const std::pair<const char*, const char*> names[] = {
        { "Big Room.wav", "Big Room" }, { "Cab #5 (Live).final.wav", "Cab 5 Live" }, { "NoDot", "" }, { "abcdefghijkl.wav", "abcdefghij" },
    };
    for (const auto& [file, name] : names)
        EXPECT_EQ (PelCabinetPopupMenu::responseName (juce::File ("/tmp").getChildFile (file)), name) << file;
}

TEST_F (Tvb550Popup, ImportNamesTheResponseAndSwitchesTheCabinetOnTheDevicesAnswer)
{
    ChooserAnswers chooser;
    chooser.next = writeWav (temp.folder.getChildFile ("Big Room.wav"), roomResponse (3000), 44100.0, 16, 2);
    // Controller messages from before the import are counted here and cut off below, so the
    // comparison sees only the import's own.
    const auto before = controlChanges().size();

    click (popup->getButton (PelCabinetPopupMenu::importIndex));
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].title, "Choose a wav file to load.");

    ASSERT_TRUE (waits::until ([&] { return controlChanges().size() >= before + 3; }));
    // Waiting for three messages alone would miss a fourth; once all traffic is answered, the
    // exact comparison below would show it.
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
    auto ccs = controlChanges();
    ccs.erase (ccs.begin(), ccs.begin() + (long) before);
    // The order is part of the check. Controller 71 carries the cabinet level, and its value 20 is
    // 0 dB.
    EXPECT_EQ (ccs, (std::vector<std::pair<int, int>> { { 71, 20 }, { 66, 9 }, { 9, 100 } }));

    // Taken only now because controlChanges() above takes the same lock itself.
    auto lock = h.device->lockState();
    EXPECT_EQ (h.profile().uploadsStored, 1);
    EXPECT_TRUE (h.state().isCurrentPresetShortNameValid());
    EXPECT_EQ (h.state().getCurrentPresetCabLevel(), 20);
    EXPECT_TRUE (popup->getFader().isEnabled());
    EXPECT_EQ (popup->getValueLabel().getText(), "0dB");
}

TEST_F (Tvb550Popup, FailedImportSendsNothingAndChangesNothing)
{
    ChooserAnswers chooser;
    const auto cutHeader = temp.folder.getChildFile ("Cut Header.wav");
    const auto cutBytes = hostile::cutFmt (0xfffe, 40, 4);
    ASSERT_TRUE (cutHeader.replaceWithData (cutBytes.getData(), cutBytes.getSize()));
    // Two ways to fail: a well-formed file of 2000 zero samples, and one whose header is cut
    // short.
    const juce::File files[] = { writeWav (temp.folder.getChildFile ("Quiet.wav"), std::vector<float> (2000, 0.0f), 48000.0, 24, 1),
                                 cutHeader };
    h.device->clearLogs();
    const int level = h.state().getCurrentPresetCabLevel();

    for (const auto& file : files)
    {
        chooser.next = file;
        click (popup->getButton (PelCabinetPopupMenu::importIndex));
        ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
        EXPECT_TRUE (h.device->received().empty()) << file.getFileName();
        EXPECT_EQ (h.state().getCurrentPresetCabLevel(), level);
        // Exactly one window per failed file. It is closed before the next round, where an open
        // modal window would block the click and spoil the count.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << "told why: " << file.getFileName();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    }

    // A stray upload answer afterwards names nothing.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_IR_UPLOADED, nullptr, 0);
    // The failed imports must leave no name pending. If one did, this notification would set off
    // the name and controller messages that follow a real upload.
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
    EXPECT_TRUE (h.device->received().empty());
    EXPECT_TRUE (controlChanges().empty());
}

TEST_F (Tvb550Popup, FilesWhoseChunksClaimMoreThanTheyHoldAreRefusedAndTruthfulOnesImportAsThePlainFile)
{
    // A chunk claiming more than the file holds hides the samples behind it: the user is told.
    ChooserAnswers chooser;
    h.device->clearLogs();
    const int level = h.state().getCurrentPresetCabLevel();
    for (const auto& picked : hostile::lyingWavFilesIn (temp.folder))
    {
        SCOPED_TRACE (picked.getFileName());
        chooser.next = picked;
        click (popup->getButton (PelCabinetPopupMenu::importIndex));
        // An expectation rather than an assertion, so one file without a warning does not keep the
        // remaining files from being tried.
        EXPECT_TRUE (waits::until ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }))
            << "the user is told why";
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    }
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
    // Checked once after the whole loop: the log was cleared before it, so a message sent for
    // whichever file would still be counted here.
    EXPECT_EQ (h.device->receivedCount(), 0);
    EXPECT_EQ (h.state().getCurrentPresetCabLevel(), level);

    // The same response with its chunks stated truthfully, or with metadata that held or took
    // down the readers: the device stores what the plain file of its form gives.
    std::map<std::string, std::vector<uint8_t>> stored;
    for (const auto& [name, bytes] : hostile::filesThatImportAsThePlainFile())
    {
        const auto picked = temp.folder.getChildFile (name);
        ASSERT_TRUE (picked.replaceWithData (bytes.getData(), bytes.getSize()));
        // The lambda holds the lock just for this read, so it is free again when the click starts
        // the import.
        const int uploadsBefore = [this] { auto lock = h.device->lockState(); return h.profile().uploadsStored; }();
        chooser.next = picked;
        click (popup->getButton (PelCabinetPopupMenu::importIndex));
        // The lock is taken anew for each poll, which lets the device store the upload between two
        // polls. The count must grow past its earlier value, so an upload from a previous file
        // cannot satisfy the wait.
        ASSERT_TRUE (waits::until ([&] { auto lock = h.device->lockState(); return h.profile().uploadsStored > uploadsBefore; })) << name;
        auto lock = h.device->lockState();
        // Copied at once, because a later import may be stored in the same slot.
        stored[name] = h.profile().irBlocks[h.profile().lastUploadSlot];
    }
    // Compared only after all the imports, so it does not matter where in the list a plain file
    // comes.
    for (const auto& [name, blocks] : stored)
    {
        SCOPED_TRACE (name);
        ASSERT_FALSE (blocks.empty());
        // A plain file missing from the map would give an empty entry here, and that cannot equal
        // the blocks just found not to be empty. Comparing inside EXPECT_TRUE keeps the raw bytes
        // out of the failure text.
        EXPECT_TRUE (blocks == stored[hostile::plainFileNameFor (name)]);
    }
}

TEST_F (Tvb550Popup, FaderSendsTheLevelAndDeviceChangesOnlyShow)
{
    // A preset with a response lets the fader move.
    uint8_t name[11] = { 4, 1, 2, 3, 4 };
    // Puts a name straight into the state instead of uploading a response; the refresh
    // notification then makes the pop-up read it.
    h.state().setCurrentPresetShortName (name);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CABINET_REFRESH, nullptr, 0);
    auto& fader = popup->getFader();
    // The thumb is the fader's first child, so its bounds are already in the fader's own
    // coordinates.
    const auto thumb = fader.getChildComponent (0)->getBounds().getCentre();
    // The drag ends 40 pixels beyond the right edge, so the value has to stop at the top of the
    // range, 40, shown as 20dB.
    const juce::Point<int> right (fader.getWidth() + 40, fader.getHeight() / 2);
    fader.mouseDown (mouseAt (fader, thumb));
    fader.mouseDrag (mouseAt (fader, right));
    fader.mouseUp (mouseAt (fader, right, false));
    ASSERT_TRUE (waits::until ([&] { return ! controlChanges().empty(); }));
    // Only the last message is compared, since a drag may send values on its way.
    EXPECT_EQ (controlChanges().back(), std::make_pair (71, 40));
    EXPECT_EQ (h.state().getCurrentPresetCabLevel(), 40);
    EXPECT_EQ (popup->getValueLabel().getText(), "20dB");

    const auto sent = controlChanges().size();
    // Controller number times 256 plus the value: 71 * 256 + 5 = 18181, a level of 5, which shows
    // as -15dB.
    const int packed = 71 * 256 + 5;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, (void*) &packed, sizeof (packed));
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
    EXPECT_EQ (fader.getValue(), 5);
    EXPECT_EQ (popup->getValueLabel().getText(), "-15dB");
    // The count must not have grown: a level that came from the device is shown but not sent back
    // to it.
    EXPECT_EQ (controlChanges().size(), sent);
}

TEST_F (Tvb550Popup, DeleteDropsTheResponseAndFixesTheFader)
{
    uint8_t name[11] = { 4, 1, 2, 3, 4 };
    h.state().setCurrentPresetShortName (name);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CABINET_REFRESH, nullptr, 0);
    ASSERT_TRUE (popup->getButton (PelCabinetPopupMenu::deleteIndex).isEnabled());

    click (popup->getButton (PelCabinetPopupMenu::deleteIndex));
    ASSERT_TRUE (waits::until ([&] { return ! controlChanges().empty(); }));
    // Controller 70 with value 0 is the delete message. The label then falls back to 0dB, the
    // level of a preset without a response.
    EXPECT_EQ (controlChanges().back(), std::make_pair (70, 0));
    EXPECT_FALSE (h.state().isCurrentPresetShortNameValid());
    EXPECT_EQ (popup->getValueLabel().getText(), "0dB");
    EXPECT_FALSE (popup->getButton (PelCabinetPopupMenu::deleteIndex).isEnabled());
}

TEST_F (Tvb550Popup, DeleteWithoutADeviceIsRefusedAndSaysSo)
{
    uint8_t name[11] = { 4, 1, 2, 3, 4 };
    h.state().setCurrentPresetShortName (name);
    // 27 is 7 dB and not the neutral 20, so a delete that wrongly reset the level would be noticed
    // below.
    h.state().setCurrentPresetCabLevel (27);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CABINET_REFRESH, nullptr, 0);
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    ASSERT_TRUE (popup->getButton (PelCabinetPopupMenu::deleteIndex).isEnabled());

    h.device->unplug();
    // The engine notices the loss with a delay; a click before that could still be handled as if
    // the device were there.
    ASSERT_TRUE (waits::until ([] { return ! PelMidi::getInstanceWithoutCreating()->engine->isConnected(); }));
    h.device->clearLogs();
    // Makes sure that losing the device has opened no alert of its own, so the one found later
    // comes from the click.
    ASSERT_TRUE (openAlertWindows().empty());

    click (popup->getButton (PelCabinetPopupMenu::deleteIndex));
    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
    // Lets work that is still queued finish, so a second alert or a late change to the preset
    // would be seen by the checks below.
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());

    // Told as every cabinet action refused without a device is; the preset keeps its response.
    const auto alerts = openAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0]->getDescription(), "IR Error. The device did not confirm the impulse response.");
    EXPECT_TRUE (h.state().isCurrentPresetShortNameValid());
    EXPECT_EQ (h.state().getCurrentPresetCabLevel(), 27);
    EXPECT_TRUE (popup->getButton (PelCabinetPopupMenu::deleteIndex).isEnabled());
    EXPECT_TRUE (h.device->received().empty());
}

TEST (Tvb550PopupInEditor, DeleteLeavesTheEmptyUserCabinetOnTheEditorAtOnce)
{
    // The current preset holds its own response and the editor shows the user cabinet with
    // the response's name.
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    const auto responseName = sim::Tvb550Profile::irNameOf (editortest::tvbCurrentPreset);
    // Set before the editor is made, so its first display already has the user cabinet and the
    // name field.
    h.tvb.state().setModuleState (PelCabinetPopupMenu::cabinetModule, PelCabinetPopupMenu::userIRSetting);
    auto& editor = h.makeEditor();
    auto& nameField = editor.getIRNameField();
    ASSERT_TRUE (nameField.isVisible());
    ASSERT_EQ (nameField.getText(), responseName);
    const auto cabinetPicture = dynamic_cast<PelImage&> (editor.getCabinetImage()).getImage();
    ASSERT_TRUE (cabinetPicture.isValid());

    // A click on the cabinet closes the open DLY editor, the next one opens the pop-up.
    const auto at = editor.getCabinetImage().getBounds().getCentre();
    for (int i = 0; i < 2; ++i)
    {
        editor.mouseDown (mouseAt (editor, at));
        editor.mouseUp (mouseAt (editor, at, false));
        // The first click has to take full effect before the second, since the two do different
        // things.
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    }
    auto* popup = dynamic_cast<PelCabinetPopupMenu*> (editor.getCabinetPopup());
    ASSERT_NE (popup, nullptr);
    ASSERT_TRUE (popup->isVisible());
    ASSERT_TRUE (popup->getButton (PelCabinetPopupMenu::deleteIndex).isEnabled());
    ASSERT_TRUE (waits::sentAndAnswered (h.tvb.engine.engine(), h.tvb.engine.ports()));
    // Opening the pop-up may cause traffic of its own. It is answered first and then cleared, so
    // the exact checks below see only the delete.
    h.tvb.device->clearLogs();

    click (popup->getButton (PelCabinetPopupMenu::deleteIndex));

    // What the device is told: delete, and nothing else.
    ASSERT_TRUE (waits::sentAndAnswered (h.tvb.engine.engine(), h.tvb.engine.ports()));
    EXPECT_EQ (h.controlChanges(), (std::vector<std::pair<int, int>> { { 70, 0 } }));
    // Counts messages of every kind, so it also rules out a system-exclusive message that the
    // controller list would not show.
    EXPECT_EQ (h.tvb.device->received().size(), 1u);

    // The preset keeps the user cabinet, now without a response, at 0 dB.
    auto& s = h.tvb.state();
    EXPECT_FALSE (s.isCurrentPresetShortNameValid());
    EXPECT_EQ (s.getModuleState (PelCabinetPopupMenu::cabinetModule), PelCabinetPopupMenu::userIRSetting);
    // The neutral level is read back from the state, although the device was sent no level message
    // for it.
    EXPECT_EQ (s.getCurrentPresetCabLevel(), PelCabinetPopupMenu::neutralLevel);

    // The editor shows that at once: the user cabinet without the deleted response's name.
    EXPECT_FALSE (nameField.isVisible()) << nameField.getText();
    EXPECT_TRUE (editor.getCabinetImage().isVisible());
    // juce::Image compares by shared pixel data, so this holds only if the editor still shows the
    // very picture it had before.
    EXPECT_TRUE (dynamic_cast<PelImage&> (editor.getCabinetImage()).getImage() == cabinetPicture);
    EXPECT_FALSE (editor.getMicImage().isVisible());
    EXPECT_TRUE (popup->isVisible());
    EXPECT_FALSE (popup->getFader().isEditable());
    EXPECT_EQ (popup->getValueLabel().getText(), "0dB");
    EXPECT_FALSE (popup->getButton (PelCabinetPopupMenu::deleteIndex).isEnabled());

    // A later refresh of the whole page agrees.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    EXPECT_FALSE (nameField.isVisible());
}

TEST_F (Tvb550Popup, ExportWritesTheDevicesResponseAsWav)
{
    ChooserAnswers chooser;
    chooser.next = writeWav (temp.folder.getChildFile ("Room.wav"), roomResponse (3000), 48000.0, 24, 1);
    click (popup->getButton (PelCabinetPopupMenu::importIndex));
    // The name in the state and the enabled button are separate steps; a click on a button still
    // disabled would export nothing.
    ASSERT_TRUE (waits::until ([&] { return h.state().isCurrentPresetShortNameValid() && popup->getButton (PelCabinetPopupMenu::exportIndex).isEnabled(); }));
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));

    const auto target = temp.folder.getChildFile ("out.wav");
    chooser.next = target;
    click (popup->getButton (PelCabinetPopupMenu::exportIndex));
    ASSERT_TRUE (waits::until ([&] { return target.existsAsFile(); }));
    // The file's existence alone does not show that the export is over, so the remaining traffic
    // is waited for before the size is read.
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
    // The size follows from what the device stores, not from the imported file, whose 3000 samples
    // at 3 bytes each would take 9000 bytes without a header.
    EXPECT_EQ (target.getSize(), 6188);
}

TEST (Tvb550PopupUnconfirmed, UploadTheDeviceNeverFinishesLeavesThePresetAsItWas)
{
    testsupport::ignoreXErrorsLikeTheApplication();
    TempFolder temp;
    // The short give-up time lets the unanswered last packet run into its failure within the
    // test's waits.
    sim::Tvb550Harness h (7, true, sim::shortGiveUpTiming (1500));
    ASSERT_TRUE (h.startAndSettle());
    CommonCode::getInstance()->setText (temp.folder.getFullPathName());
    auto popup = std::make_unique<PelCabinetPopupMenu>();
    popup->setVisible (true);

    // The preset holds a response of its own, at 7 dB.
    auto& s = h.state();
    uint8_t name[11] = {};
    UserData::encodePresetIRName ("Old Cab", name);
    s.setCurrentPresetShortName (name);
    // A level other than the 20 an import sets, so an upload wrongly treated as finished would
    // change it.
    s.setCurrentPresetCabLevel (27);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CABINET_REFRESH, nullptr, 0);
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    // Module state and name are kept from before the import for comparison after it has failed.
    const int module = s.getModuleState (PelCabinetPopupMenu::cabinetModule);
    const auto nameBefore = s.getCurrentPresetShortName();
    ASSERT_TRUE (s.isCurrentPresetShortNameValid());
    h.device->clearLogs();

    // Every packet is taken but the one that ends the upload.
    h.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) { return m.isSysEx() && m.getRawDataSize() > 11 && m.getRawData()[7] == 0x50
                                                                             && m.getRawData()[8] == 0x7F; });
    ChooserAnswers chooser;
    chooser.next = writeWav (temp.folder.getChildFile ("New Room.wav"), roomResponse (3000), 48000.0, 24, 1);
    click (popup->getButton (PelCabinetPopupMenu::importIndex));
    // The alert appears only after the engine has given up on the closing packet.
    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
    // Answers are switched back on so that traffic during the clean-up can complete.
    h.device->answerEverything();

    // Told once; the preset keeps its response's name, level and cabinet, and the device
    // is sent nothing after the upload.
    EXPECT_EQ (openAlertWindows().size(), 1u);
    EXPECT_EQ (s.getCurrentPresetShortName(), nameBefore);
    EXPECT_EQ (s.getCurrentPresetCabLevel(), 27);
    EXPECT_EQ (s.getModuleState (PelCabinetPopupMenu::cabinetModule), module);
    EXPECT_EQ (popup->getValueLabel().getText(), "7dB");
    {
        auto lock = h.device->lockState();
        EXPECT_TRUE (h.profile().controlChanges.empty());
        EXPECT_EQ (h.profile().uploadsStored, 0);
    }
    // Resends are left out, so each message is looked at once. The size check keeps short messages
    // from being read past their end.
    for (const auto& m : h.sentWithoutResends())
        EXPECT_FALSE (m.size() > 7 && (m[7] == 0x26 || m[7] == 0x23)) << "no name sent";

    // The same order as the fixture's TearDown, which this test does without because it needs a
    // harness with its own timing.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    popup.reset();
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    CommonCode::deleteInstance();
}
