// Exports of a response the device holds above full scale (import levels with no limit on the
// gain), through every page that exports one: the USER page and the collection export of each
// KR-family model, and the TVB-550 cabinet pop-up. The file holds the device's response divided
// by its peak, never a clipped copy.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/cabinet/PelCabinetPopupMenu.h"
#include "protocol/IRFileRecord.h"
#include "support/Waits.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/XErrors.h"
#include "ui/CabinetTestSupport.h"

using namespace cabinettest;

namespace
{
/** A response with an echo almost as strong as the direct sound 1 ms later: its spectrum
    swings between deep notches and peaks, so the import's level gain lifts it well above
    full scale. A short decaying tail gives it a shape worth keeping. */
std::vector<float> echoResponse()
{
    // 2400 samples at 48 kHz last 50 ms. The fixed seed gives the same noise in each run, so a
    // failure can be repeated.
    std::vector<float> x (2400, 0.0f);
    juce::Random random (77);
    for (int n = 0; n < (int) x.size(); ++n)
        x[(size_t) n] = (random.nextFloat() * 2.0f - 1.0f) * 0.05f * std::exp (-(float) n / 300.0f);
    x[0] += 0.7f;
    // 48 samples at 48 kHz are the 1 ms of the echo. Leaving the tail aside, the spectrum swings
    // between 0.7 - 0.63 = 0.07 and 0.7 + 0.63 = 1.33, about 25 dB apart.
    x[48] += 0.63f;
    return x;
}

/** Checks a file against the response the device holds (buffer order): every sample is the
    device's divided by its peak, to the 24-bit step. */
void expectScaledCopy (const juce::File& file, const std::vector<float>& held, const juce::String& label)
{
    // A failed ASSERT here leaves this helper but not the test that called it. The length is
    // checked first because the loop below indexes held by sampleCount.
    ASSERT_EQ (held.size(), (size_t) irdata::sampleCount) << label;
    double peak = 0.0;
    for (auto s : held)
        peak = std::max (peak, std::abs ((double) s));
    // With a peak at or below 1 a clipped copy and a plain copy would be the same, and the
    // comparison below could not tell scaling from clipping.
    ASSERT_GT (peak, 1.05) << label << ": the device should hold a response above full scale";

    juce::MemoryBlock wav;
    ASSERT_TRUE (file.loadFileAsData (wav)) << label;
    // The size has to be right before the walk below, which reads three bytes for each of the
    // sampleCount samples behind the header.
    ASSERT_EQ (wav.getSize(), (size_t) irdata::wavFileSize) << label;
    const auto* s = static_cast<const uint8_t*> (wav.getData()) + irdata::wavHeaderSize;
    for (int t = 0; t < irdata::sampleCount; ++t, s += 3)
    {
        int v = s[0] | (s[1] << 8) | (s[2] << 16);
        // Bit 23 is the sign of a 24-bit sample: 0xFFFFFF is 16777215, and less 16777216 it
        // becomes -1.
        v = v & 0x800000 ? v - 0x1000000 : v;
        // The file runs opposite to the buffer, so its first sample is the buffer's last. A
        // positive peak is expected at 8388608, one above the largest 24-bit value 8388607, which
        // the tolerance of one step admits.
        const double expected = held[(size_t) (irdata::sampleCount - 1 - t)] / peak * 8388608.0;
        ASSERT_NEAR (v, expected, 1.0) << label << ", sample " << t;
    }
}

class CabinetExportLevel : public CabinetEditorTest
{
protected:
    void SetUp() override
    {
        start();
    }

    void TearDown() override
    {
        // Open windows are cancelled and the messages this causes are run while the harness still
        // exists; only then is it released.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
        harness.reset();
    }

    template <typename Page>
    Page* openPage (int irType)
    {
        // A function that returns a value cannot use ASSERT, so a wrong page is recorded here and
        // the null goes back to the test, which has to check it before use.
        auto* page = dynamic_cast<Page*> (openCabinetPageThroughEditor (*harness, *editor, irType));
        EXPECT_NE (page, nullptr) << "the editor opened no page of IR type " << irType;
        return page;
    }

    std::vector<float> heldSamples (bool collection, int slot) { return deviceSlot (*harness, collection, slot).samples; }

    juce::File echoWav()
    {
        return writeWav (temp.folder.getChildFile ("Echo Room.wav"), echoResponse(), 48000.0, 24, 1);
    }

};
} // namespace

INSTANTIATE_TEST_SUITE_P (Models, CabinetExportLevel, testing::ValuesIn (allModels), caseName);

TEST_P (CabinetExportLevel, UserPageExportOfALoudResponseIsScaledNotClipped)
{
    auto* page = openPage<UserIRPage> (GetParam().model().device().ownIRType);
    ASSERT_NE (page, nullptr);
    const auto preset = harness->state().getCurrentPresetIndex();

    ChooserAnswers chooser;
    // The answer must be in place before the click that opens the chooser.
    chooser.next = echoWav();
    click (page->getButton (UserIRPage::importIndex));
    ASSERT_TRUE (waits::until ([&] { return harness->state().readPresetIRFile (preset).getEntry().getName() == "Echo Room"; }));
    // The stored record alone does not show that all traffic is over. The export reads what the
    // device holds, so the import's exchange has to end first.
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    page->setVisible (true);

    // The subfolder keeps the export apart from the imported file, which has the same name in the
    // parent folder and would satisfy the wait for existence at once.
    const auto target = temp.folder.getChildFile ("user").getChildFile ("Echo Room.wav");
    chooser.next = target;
    click (page->getButton (UserIRPage::exportIndex));
    ASSERT_TRUE (waits::until ([&] { return target.existsAsFile(); }));
    ASSERT_TRUE (waits::until ([&] { return page->getButton (UserIRPage::exportIndex).isEnabled(); }))
        << "the export ended";
    expectScaledCopy (target, heldSamples (false, preset), GetParam().name);
}

TEST_P (CabinetExportLevel, CollectionExportOfALoudResponseIsScaledNotClipped)
{
    auto* page = openPage<CollectionPage> (GetParam().model().device().collectionIRType);
    ASSERT_NE (page, nullptr);
    const int slot = 4;

    ChooserAnswers chooser;
    chooser.next = echoWav();
    click (page->getImportButton (slot));
    ASSERT_TRUE (waits::until ([&] { return harness->state().readCollectionIRFile (slot).getEntry().getName() == "Echo Room"; }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    click (page->getExportButton());
    auto* exportPanel = page->getExportPanel();
    ASSERT_NE (exportPanel, nullptr);
    const auto at = exportPanel->getSlotLabel (slot).getBounds().getCentre();
    clickAt (*exportPanel, at, at);
    ASSERT_TRUE (exportPanel->isTicked (slot));
    const auto folder = temp.folder.getChildFile ("collection");
    chooser.next = folder;
    click (exportPanel->getExportButton());
    const auto wav = folder.getChildFile ("Echo Room.wav");
    ASSERT_TRUE (waits::until ([&] { return wav.existsAsFile(); }));
    expectScaledCopy (wav, heldSamples (true, slot), GetParam().name);
}

// This model has a harness of its own and no fixture, so the test itself does the setting up and,
// at its end, the closing in order: windows, popup, pending messages, then the CommonCode
// instance.
TEST (CabinetExportLevelTvb550, PopupExportOfALoudResponseIsScaledNotClipped)
{
    testsupport::ignoreXErrorsLikeTheApplication();
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.startAndSettle());
    TempFolder temp;
    CommonCode::getInstance()->setText (temp.folder.getFullPathName());
    auto popup = std::make_unique<PelCabinetPopupMenu>();
    popup->setVisible (true);
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());

    ChooserAnswers chooser;
    chooser.next = writeWav (temp.folder.getChildFile ("Echo Room.wav"), echoResponse(), 48000.0, 24, 1);
    click (popup->getButton (PelCabinetPopupMenu::importIndex));
    ASSERT_TRUE (waits::until ([&] {
        return h.state().isCurrentPresetShortNameValid() && popup->getButton (PelCabinetPopupMenu::exportIndex).isEnabled();
    }));
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));

    const auto target = temp.folder.getChildFile ("out.wav");
    chooser.next = target;
    click (popup->getButton (PelCabinetPopupMenu::exportIndex));
    ASSERT_TRUE (waits::until ([&] { return target.existsAsFile(); }));
    ASSERT_TRUE (waits::sentAndAnswered (h.engine.engine(), h.engine.ports()));

    std::vector<float> held (irdata::sampleCount, 0.0f);
    {
        // The samples are copied out under the device's lock, and the block ends so that the lock
        // is free again before the file is compared.
        const auto lock = h.device->lockState();
        const auto found = h.profile().irBlocks.find (h.state().getCurrentPresetIndex());
        ASSERT_NE (found, h.profile().irBlocks.end());
        std::memcpy (held.data(), found->second.data(), (size_t) irdata::sampleBytes);
    }
    expectScaledCopy (target, held, "TVB-550");

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    popup.reset();
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    CommonCode::deleteInstance();
}
