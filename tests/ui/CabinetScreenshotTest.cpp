// Pictures of every KR-family model's cabinet pages with a generated room-like response
// imported through the pages, to build/snapshots/cabinet-<model>-<page>.png.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/cabinet/PelCabinetPopupMenu.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/XErrors.h"
#include "support/sim/MessagePump.h"
#include "ui/CabinetTestSupport.h"

using namespace cabinettest;
using editortest::EditorHarness;

namespace
{
const juce::File snapshotDir { MAROVISTA_SNAPSHOT_DIR };

void writePng (juce::Component& c, const juce::String& name)
{
    snapshotDir.createDirectory();
    const auto file = snapshotDir.getChildFile (name + ".png");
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
    ASSERT_TRUE (h.flush (20000));
    TempFolder temp;
    const auto& model = GetParam().model();
    const juce::String name = GetParam().name;

    const auto room = writeWav (temp.folder.getChildFile ("Studio Room A.wav"), roomResponse (3000), 48000.0, 24, 1);
    const auto hall = writeWav (temp.folder.getChildFile ("Big Hall.wav"), roomResponse (1500), 44100.0, 16, 2);
    const auto preset = h.state().getCurrentPresetIndex();

    {
        CabinetParameterPanel page (model);
        page.setVisible (true);
        writePng (page, "cabinet-" + name + "-builtin");
    }
    {
        UserIRPage page (model);
        page.importFile (room);
        ASSERT_TRUE (sim::pumpUntil ([&] { return h.state().readPresetIRFile (preset).getEntry().hasResponse(); }, 5000));
        page.setVisible (true);
        sim::pumpFor (20);
        writePng (page, "cabinet-" + name + "-user");

        PasteToPanel paste (model);
        writePng (paste, "cabinet-" + name + "-paste");
    }
    {
        CollectionPage page (model);
        page.setVisible (true);
        page.importWavToSlot (0, room);
        page.importWavToSlot (3, hall);
        ASSERT_TRUE (sim::pumpUntil ([&] { return h.state().readCollectionIRFile (3).getEntry().hasResponse(); }, 5000));
        sim::pumpFor (20);
        writePng (page, "cabinet-" + name + "-collection");

        page.showExportPanel();
        page.getExportPanel()->setTicked (0, true);
        writePng (*page.getExportPanel(), "cabinet-" + name + "-export");
    }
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
        ASSERT_TRUE (sim::pumpUntil ([&] { return h.state().isCurrentPresetShortNameValid() && popup.getFader().isEnabled(); }, 10000));
        sim::pumpFor (20);
        writePng (popup, "cabinet-TVB550-popup");
    }
    sim::pumpFor (5);
    CommonCode::deleteInstance();
}
