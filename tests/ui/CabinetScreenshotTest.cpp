// Pictures of every KR-family model's cabinet pages with a generated room-like response
// imported through the pages, to build/snapshots/cabinet-<model>-<page>.png.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/cabinet/PelCabinetPopupMenu.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/SnapshotSheet.h"
#include "support/ui/XErrors.h"
#include "support/Waits.h"
#include "ui/CabinetTestSupport.h"

using namespace cabinettest;
using editortest::EditorHarness;

namespace
{
// Brings the cabinet pages into a series of states and saves a picture of each. The parameterised
// test opens the built-in, user and collection pages through the chain editor, imports generated
// responses and waits until the state holds them before it takes the picture. Its shoot lambda
// writes a full-size PNG and keeps a half-size copy, and the copies end up on one sheet per model.
// The TVB-550 test takes a single picture of its pop-up. No picture is compared with another: the
// assertions only cover reaching each state.
const juce::File snapshotDir { MAROVISTA_SNAPSHOT_DIR };

void writePng (juce::Component& c, const juce::String& name)
{
    snapshotDir.createDirectory();
    const auto file = snapshotDir.getChildFile (name + ".png");
    // juce::FileOutputStream appends to a file that exists, so without this the new picture would
    // land behind the bytes of the last run's.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), out);
}

class CabinetScreenshots : public testing::TestWithParam<ModelCase>
{
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Models, CabinetScreenshots, testing::ValuesIn (allModels), caseName);

TEST_P (CabinetScreenshots, PagesWithARoomResponse)
{
    EditorHarness h (GetParam().device(), 7, GetParam().firstGeneration);
    ASSERT_TRUE (h.connected);
    ASSERT_TRUE (cabinettest::sentAndAnswered (h));
    TempFolder temp;
    const juce::String name = GetParam().name;
    const auto& device = GetParam().model().device();
    auto* editor = editortest::makeRegisteredEditor (h, GetParam().deviceType);
    ASSERT_NE (editor, nullptr);

    const auto room = writeWav (temp.folder.getChildFile ("Studio Room A.wav"), roomResponse (3000), 48000.0, 24, 1);
    // Differs from the first file in rate, bit depth, channel count and name length. The response
    // is still laid out for 48 kHz, roomResponse's default, and only labelled 44.1 kHz.
    const auto hall = writeWav (temp.folder.getChildFile ("Big Hall With A Very Long Name.wav"), roomResponse (1500), 44100.0, 16, 2);
    const auto preset = h.state().getCurrentPresetIndex();
    std::vector<testsupport::SheetCell> cells;
    // The cells keep the order of the calls, which is the order they are handed to the sheet in.
    const auto shoot = [&] (juce::Component& c, const juce::String& page) {
        writePng (c, "cabinet-" + name + "-" + page);
        cells.push_back ({ page, c.createComponentSnapshot (c.getLocalBounds(), true, 0.5f) });
    };

    // Opened as the user opens them: the preset's IR block set, the cabinet picture clicked.
    auto* builtIn = openCabinetPageThroughEditor (h, *editor, builtInCabinetType);
    ASSERT_NE (builtIn, nullptr);
    shoot (*builtIn, "builtin");
    builtIn->setVisible (false);

    {
        // The preset without a response first, then with one.
        IREntry none;
        // Replaces whatever the simulated preset held, so the empty picture does not depend on the
        // model's data.
        h.state().setPresetIREntry (preset, &none);
        auto* page = dynamic_cast<UserIRPage*> (openCabinetPageThroughEditor (h, *editor, device.ownIRType));
        ASSERT_NE (page, nullptr);
        shoot (*page, "user-empty");

        page->importFile (room);
        // importFile can return before the response has arrived; without the wait the picture
        // might still show the empty page.
        ASSERT_TRUE (waits::until ([&] { return h.state().readPresetIRFile (preset).getEntry().hasResponse(); }));
        page->setVisible (true);
        ASSERT_TRUE (cabinettest::sentAndAnswered (h));
        shoot (*page, "user");

        cabinettest::click (page->getButton (UserIRPage::pasteIndex));
        ASSERT_NE (page->getPastePanel(), nullptr);
        shoot (*page->getPastePanel(), "paste");
        page->setVisible (false);
    }
    {
        auto* page = dynamic_cast<CollectionPage*> (openCabinetPageThroughEditor (h, *editor, device.collectionIRType));
        ASSERT_NE (page, nullptr);
        page->importWavToSlot (0, room);
        page->importWavToSlot (3, hall);
        // Waits for the later of the two imports; the traffic still open is waited for before the
        // picture.
        ASSERT_TRUE (waits::until ([&] { return h.state().readCollectionIRFile (3).getEntry().hasResponse(); }));
        h.protocol().deleteCollectionIR (1);
        // A deleted slot reads as eight dashes, so the picture shows an emptied slot between the
        // filled slots 0 and 3.
        ASSERT_TRUE (waits::until ([&] { return h.state().getCollectionIRName (1) == "--------"; }));
        page->setVisible (true);
        ASSERT_TRUE (cabinettest::sentAndAnswered (h));
        shoot (*page, "collection");

        page->showExportPanel();
        cabinettest::click (page->getExportPanel()->getSelectAll());
        shoot (*page->getExportPanel(), "export");
    }
    testsupport::writeSnapshotSheet ("Cabinet pages, " + name, "cabinet-" + name + "-sheet.png", cells);
    // Closes what is still modal so that it does not reach the next model's case.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST (CabinetScreenshotsTvb550, PopupWithAResponse)
{
    testsupport::ignoreXErrorsLikeTheApplication();
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.startAndSettle());
    TempFolder temp;
    {
        PelCabinetPopupMenu popup;
        popup.setVisible (true);
        popup.importFile (writeWav (temp.folder.getChildFile ("Big Room.wav"), roomResponse (3000), 48000.0, 24, 1));
        // The valid name shows that the import was taken over, the enabled fader that the pop-up
        // has caught up with it.
        ASSERT_TRUE (waits::until ([&] { return h.state().isCurrentPresetShortNameValid() && popup.getFader().isEnabled(); }));
        ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));
        writePng (popup, "cabinet-TVB550-popup");
    }
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    CommonCode::deleteInstance();
}
