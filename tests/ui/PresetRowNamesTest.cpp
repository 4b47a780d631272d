// The preset chooser and the slot lists of every model show the names the simulated devices
// hold at the rows' font height, laid out as the rows draw them: a name squeezes before it
// loses its last characters, so "Crunch Rhythm 2" and "Crunch Rhythm 3" never read alike.

#include <gtest/gtest.h>

#include "app/ModelPanels.h"
#include "app/core/ModelDevice.h"
#include "demo/KrFamilyProfile.h"
#include "demo/Tvb550Profile.h"
#include "panels/presets/PresetDialogs.h"
#include "support/ui/ShellHarness.h"
#include "support/ui/TextFit.h"

namespace
{
using RowNamesWidget = StandaloneFilterWindow::Widget;

struct RowNamesModel
{
    const char* name;
    int deviceType;
    std::shared_ptr<sim::KrFamilyProfile> (*makeKr)();   ///< null: the TVB-550
};

/** The rows of a list whose text is drawn cut or at another height than every model's
    lists give their rows (16), as "row: text" lines. */
std::string rowNamesCut (presetdialogs::PresetListPanel* list)
{
    constexpr float rowFontHeight = 16.0f;
    juce::StringArray cut;
    if (list == nullptr)
        return "no list";
    for (int i = 0; i < list->getRowCount(); ++i)
    {
        auto& row = list->getRow (i);
        if (! juce::approximatelyEqual (row.getFont().getHeight(), rowFontHeight))
            cut.add (juce::String (i) + ": font height " + juce::String (row.getFont().getHeight()));
        if (row.getText().startsWith ("01 Preset Name"))
            cut.add (juce::String (i) + ": not filled");
        else if (const auto fault = testsupport::labelTextFault (row); fault.isNotEmpty())
            cut.add (juce::String (i) + ": " + row.getText() + " " + fault);
    }
    return cut.joinIntoString ("\n").toStdString();
}

/** The top window with the model's simulated device and its realistic presets, read out. */
class RowNamesShell
{
public:
    explicit RowNamesShell (const RowNamesModel& m)
    {
        if (m.makeKr == nullptr)
        {
            device = shell.ports().addDevice (sim::makeTvb550Profile (5));
        }
        else
        {
            auto profile = m.makeKr();
            profile->fillTestData (5);
            device = shell.ports().addDevice (profile);
        }
        shell.open();
        // Connected, and the read-out's last requests answered and handed over.
        connected = shell.bus.waitFor ([this] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
    }

    template <typename Panel>
    Panel* openFromToolbar (RowNamesWidget widget)
    {
        testsupport::triggerClickAndWait (*static_cast<juce::Button*> (shell.top().getWidget (widget)));
        return dynamic_cast<Panel*> (shell.top().getOpenPanel());
    }

    ShellHarness shell;
    std::shared_ptr<sim::SimDevice> device;
    bool connected = false;
};

class PresetRowNames : public ::testing::TestWithParam<RowNamesModel>
{
};
} // namespace

TEST_P (PresetRowNames, EveryNameShowsWholeInTheChooserAndTheSlotLists)
{
    const auto& m = GetParam();
    RowNamesShell s (m);
    ASSERT_TRUE (s.connected);
    auto& top = s.shell.top();

    EXPECT_EQ (rowNamesCut (s.openFromToolbar<presetdialogs::PresetChooserPanel> (RowNamesWidget::presetButton)), "")
        << "chooser";
    top.closePanels();

    EXPECT_EQ (rowNamesCut (s.openFromToolbar<presetdialogs::PresetExportPanelBase> (RowNamesWidget::exportButton)), "")
        << "export";
    top.closePanels();

    CommonCode::getInstance()->openPresetSaveAsPanel();
    EXPECT_TRUE (waits::until ([&] { return top.getOpenPanel() != nullptr; }));
    EXPECT_EQ (rowNamesCut (dynamic_cast<presetdialogs::PresetSaveAsPanelBase*> (top.getOpenPanel())), "") << "save as";
    top.closePanels();

    juce::TemporaryFile file;
    std::unique_ptr<juce::Component> importer (findModelPanels (m.deviceType)->presetImport (file.getFile()));
    top.getMagnifierComponent()->addAndMakeVisible (*importer);
    EXPECT_TRUE (waits::handOversRan());
    EXPECT_EQ (rowNamesCut (dynamic_cast<presetdialogs::PresetImportPanelBase*> (importer.get())), "") << "import";
}

INSTANTIATE_TEST_SUITE_P (AllModels, PresetRowNames,
                          ::testing::Values (RowNamesModel { "KR58", DEVICE_TYPE_KR58, sim::makeKr58Profile },
                                             RowNamesModel { "KR58MK2", DEVICE_TYPE_KR58MK2, sim::makeKr58Mk2Profile },
                                             RowNamesModel { "KR212", DEVICE_TYPE_KR212, sim::makeKr212Profile },
                                             RowNamesModel { "KR580MK2", DEVICE_TYPE_KR580MK2, sim::makeKr580Mk2Profile },
                                             RowNamesModel { "TVB550", DEVICE_TYPE_TVB550, nullptr },
                                             RowNamesModel { "KR916", DEVICE_TYPE_KR916, sim::makeKr916Profile }),
                          [] (const auto& info) { return std::string (info.param.name); });
