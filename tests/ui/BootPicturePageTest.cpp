#include <gtest/gtest.h>

#include "app/PelHintPanel.h"
#include "app/core/BackgroundJob.h"
#include "demo/KrFamilyProfile.h"
#include "panels/bootpicture/PelCustomBootUpPicturePanelKR58.h"
#include "panels/bootpicture/PelCustomBootUpPicturePanelKR58MK2.h"
#include "panels/bootpicture/PictureFile.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataKR58MK2.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/PictureFiles.h"
#include "support/ui/ShellHarness.h"
#include "support/Pipes.h"
#include "support/Waits.h"
#include "widgets/PelToggle.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>


using bootpicture::UploadState;
using testsupport::firstBytes;
using testsupport::jpegClaiming;
using testsupport::jpegCutBeforeLastScan;
using testsupport::jpegCutWithEndMarker;
using testsupport::compressedTextChunk;
using testsupport::jpegOf;
using testsupport::jpegOfEmptyScans;
using testsupport::jpegPaddedTo;
using testsupport::jpegWithBadHuffmanTable;
using testsupport::jpegWithGarbageBetweenMarkers;
using testsupport::jpegWithoutEndMarker;
using testsupport::jpegWithThumbnail;
using testsupport::jpegWithScansHidden;
using testsupport::jpegWithoutCodedData;
using testsupport::cmykJpegOf;
using testsupport::JpegWriting;
using testsupport::jpegWrittenByLibjpeg;
using testsupport::pngClaiming;
using testsupport::PngChunk;
using testsupport::pngFileOf;
using testsupport::pngOfFilterBytes;
using testsupport::PngHeader;
using testsupport::pngOf;
using testsupport::pngWithBadFilter;
using testsupport::PngWriting;
using testsupport::pngWrittenByLibpng;
using testsupport::randomBytes;
using testsupport::zlibOf;
using testsupport::zlibOfBytesThenZeros;

namespace
{
/** The PNG header of a case that names its size, bit depth, colour type and interlacing. */
template <typename Case>
PngHeader pngHeaderOf (const Case& c)
{
    PngHeader header;
    header.width = c.width;
    header.height = c.height;
    header.bitDepth = c.bitDepth;
    header.colourType = c.colourType;
    header.interlaced = c.interlaced;
    return header;
}

/** The page's delayed steps due by now ran (the bar's repaint after an acknowledgement, the
    end step after the last one) and what they handed on: a check that nothing follows them
    looks after this. */
[[nodiscard]] bool pageStepsRan()
{
    return waits::delayedCallsRan (juce::jmax (BootPicturePage::repaintDelayMs, BootPicturePage::endStepDelayMs))
           && waits::postedMessagesRan() && waits::handOversRan();
}

struct BootCase
{
    const char* name;
    std::shared_ptr<sim::KrFamilyProfile> (*makeProfile)();
    const char* pageName;
    const char* format; ///< "png" or "jpg", the picture the upload test imports
    int width, height;  ///< its size
};

void PrintTo (const BootCase& c, std::ostream* os) { *os << c.name; }

const BootCase bootCases[] = {
    { "KR58", sim::makeKr58Profile, "PelCustomBootUpPicturePanelKR58", "png", 1000, 600 },
    { "KR58MK2", sim::makeKr58Mk2Profile, "PelCustomBootUpPicturePanelKR58MK2", "jpg", 960, 540 },
};

/** A picture with a different colour in every region, so a wrong window shows. */
juce::Image testPicture (int w, int h, bool withAlpha = false)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / w), (juce::uint8) (y * 255 / h),
                                                  (juce::uint8) ((x + y) % 256), (juce::uint8) (withAlpha ? 128 + x % 128 : 255)));
    return image;
}

juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

/** Writes the picture as PNG or JPEG (best quality) into the temporary folder. */
juce::File writeTestPicture (const juce::Image& image, const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-boot-test").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (name.endsWithIgnoreCase (".png"))
    {
        juce::PNGImageFormat png;
        png.writeImageToStream (image, out);
    }
    else
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (1.0f);
        jpeg.writeImageToStream (image, out);
    }
    return file;
}

juce::File writeTestFile (const juce::MemoryBlock& bytes, const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-boot-test").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::Image loadPicture (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return bootpicture::loadPicture (in);
}

/** The top window connected to a simulated KR58 or KR58MK2 with its boot-up picture page open. */
class BootPageFixture
{
public:
    explicit BootPageFixture (const BootCase& c, const juce::PEL_MIDI_IO::Timing& timing = sim::shortTiming())
        : shell (timing)
    {
        profile = c.makeProfile();
        profile->fillTestData (5);
        profile->systemBlock[5] = 0;
        device = shell.ports().addDevice (profile);
        shell.open();
        connected = shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
        openPage();
    }

    ~BootPageFixture()
    {
        BootPicturePage::setStallTimeoutMs (BootPicturePage::defaultStallTimeoutMs);

        // The main window's warning about a request the engine gave up on goes with the test.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                alert->exitModalState (0);
        waits::check (waits::postedMessagesRan() && waits::handOversRan(), "the closed warnings' callbacks ran");
    }

    void openPage()
    {
        CommonCode::getInstance()->showBootUpPicturePanel();
        page = dynamic_cast<BootPicturePage*> (CommonCode::getInstance()->getOverlay());
    }

    /** Plugs the unplugged device in again; true once it is connected and read out. */
    [[nodiscard]] bool replug()
    {
        const int connections = shell.countConnectionState (1);
        device->plug();
        return waits::until ([&] { return shell.countConnectionState (1) > connections; })
               && waits::sentAndAnswered (shell.engine(), shell.ports());
    }

    /** Clicks Import and answers the chooser with file; the picture may still be decoding. */
    void pickPicture (const juce::File& file)
    {
        chooser.next = file;
        page->getImportButton().triggerClick();
        EXPECT_TRUE (waits::until ([&] { return chooser.requests.size() > requestsSeen; })) << "the file chooser was not asked";
        requestsSeen = chooser.requests.size();
    }

    /** Clicks Import, answers the chooser with file and waits until the answer was handled:
        the picture decoded and sent, shown in the editor or refused. */
    void importPicture (const juce::File& file)
    {
        const int answered = languagePosts();
        pickPicture (file);
        EXPECT_TRUE (answerHandled (answered)) << "the chooser's answer was not handled";
    }

    /** Notification 23 follows each answer of the chooser once, after the answer was handled
        (a picture's decode and what follows it), or once a decode was dropped. */
    [[nodiscard]] bool answerHandled (int languagePostsBefore, int answers = 1)
    {
        return waits::until ([&] { return languagePosts() >= languagePostsBefore + answers; });
    }

    int languagePosts() const { return shell.bus.count (NOTIFY_LANGUAGE_CHANGED); }

    int pieces()
    {
        auto lock = device->lockState();
        return (int) profile->pictureOffsets.size();
    }

    std::vector<uint8_t> devicePicture()
    {
        auto lock = device->lockState();
        return profile->bootPicture;
    }

    juce::String bannerText() const
    {
        auto* banner = CommonCode::getInstance()->getBanner();
        return banner != nullptr ? banner->getMessage() : juce::String();
    }

    ChooserAnswers chooser;
    size_t requestsSeen = 0;
    ShellHarness shell;
    std::shared_ptr<sim::KrFamilyProfile> profile;
    std::shared_ptr<sim::SimDevice> device;
    BootPicturePage* page = nullptr;
    bool connected = false;
};

juce::String successText() { return juce::translate (PelHintPanel::keyFor (HINT_PICTURE)); }
juce::String errorText() { return juce::translate (PelHintPanel::keyFor (MAROVISTA_BOOT_PICTURE_ERROR)); }

std::vector<uint8_t> expectedBytes (const juce::File& file, int cropX, int cropY)
{
    auto converted = std::make_unique<BootPictureBuffer>();
    convertToBootPicture (juce::ImageFileFormat::loadFrom (file), converted.get(), cropX, cropY);
    return std::vector<uint8_t> (converted->data.begin(), converted->data.end());
}

/** What the open page showed as each upload started, once it had taken the start itself:
    made after the page, this hears the bus after it. The program's own timers (the stall
    time, the engine's give-up) may end the upload before a test looks, so it looks here. */
class UploadStarts final : public juce::PelMessageManagerListener
{
public:
    struct Seen
    {
        bool uploading = false;
        bool importEnabled = false;
    };

    UploadStarts() { juce::PelMessageManager::getInstance()->addListener (this); }
    ~UploadStarts() override { juce::PelMessageManager::getInstance()->removeListener (this); }

    void handleNotification (int id, void*, int) override
    {
        if (id != NOTIFY_BOOT_PICTURE_UPLOAD_START)
            return;
        Seen now;
        if (auto* page = dynamic_cast<BootPicturePage*> (CommonCode::getInstance()->getOverlay()))
            now = { page->isUploading(), page->getImportButton().isEnabled() };
        seen.push_back (now);
    }

    /** Exactly one upload started, and the page showed it. */
    [[nodiscard]] bool oneShown() const { return seen.size() == 1 && seen[0].uploading; }

    std::vector<Seen> seen;
};

class BootPicturePageTest : public ::testing::TestWithParam<BootCase>
{
};
} // namespace

TEST_P (BootPicturePageTest, LargerPictureIsCroppedByDragAndUploadedInItsPieces)
{
    const auto& c = GetParam();
    BootPageFixture f (c);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    EXPECT_EQ (f.page->getName(), c.pageName);

    const auto file = writeTestPicture (testPicture (c.width, c.height), juce::String ("large.") + c.format);
    f.importPicture (file);
    ASSERT_EQ (f.chooser.requests.size(), 1u);
    EXPECT_EQ (f.chooser.requests[0].title, "Import the Startup Picture");
    EXPECT_EQ (f.chooser.requests[0].patterns, "*.jpg;*.jpeg;*.png");

    auto* editor = f.page->getCropEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->getViewport().getBounds(), juce::Rectangle<int> (86, 117, 808, 488));
    EXPECT_EQ (editor->getCropFrame().getBounds(), juce::Rectangle<int> (86, 117, 800, 480));
    EXPECT_EQ (f.pieces(), 0);

    // Dragging far past the edge stops at the picture's far corner; dragging back moves the view.
    auto& root = editor->getImageRoot();
    const int maxX = c.width - 800, maxY = c.height - 480;
    clickAt (root, { 300, 200 }, { 300, 200 });
    root.mouseDown (mouseAt (root, { 300, 200 }));
    root.mouseDrag (juce::MouseEvent (mouseAt (root, { 2000, 2000 }, true)).withNewPosition (juce::Point<float> (2300.0f, 2200.0f)));
    EXPECT_EQ (editor->getViewport().getViewPosition(), juce::Point<int> (maxX, maxY));
    root.mouseUp (mouseAt (root, { 2300, 2200 }, false));

    const auto from = juce::Point<int> (400, 300);
    root.mouseDown (mouseAt (root, from));
    root.mouseDrag (juce::MouseEvent (mouseAt (root, from, true)).withNewPosition ((from - juce::Point<int> (maxX / 2 + 1, maxY / 2 + 1)).toFloat()));
    const auto view = editor->getViewport().getViewPosition();
    EXPECT_EQ (view, juce::Point<int> (maxX - (maxX / 2 + 1), maxY - (maxY / 2 + 1)));

    {
        // Held, the device answers no piece: the upload waits at its first while the page is
        // looked at (far within the stall time).
        const auto holdDevice = f.device->lockState();
        editor->getOkButton().triggerClick();
        ASSERT_TRUE (waits::until ([&] { return f.page->isUploading(); }));
        EXPECT_TRUE (f.page->getPercentLabel().isVisible());
        EXPECT_FALSE (f.page->getNoteLabel().isVisible());
        EXPECT_FALSE (f.page->getPictureToggle().isVisible());
        EXPECT_EQ (f.page->getTotalBytes(), bootpicture::pictureBytes);
        EXPECT_FALSE (f.page->getImportButton().isEnabled());
        EXPECT_FALSE (f.page->getCancelButton().isEnabled());

        // A release outside the box during the upload does not close the page.
        clickAt (*f.page, { 10, 10 }, { 10, 10 });
        EXPECT_EQ (CommonCode::getInstance()->getOverlay(), f.page);
    }

    ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
    EXPECT_EQ (f.bannerText(), successText());
    EXPECT_TRUE (f.page->getImportButton().isEnabled());
    EXPECT_FALSE (f.page->getPercentLabel().isVisible());
    EXPECT_TRUE (f.page->getNoteLabel().isVisible());
    EXPECT_TRUE (waits::until ([&] { return f.page->getCropEditor() == nullptr; })) << "the crop editor stays after the upload";

    // 6,000 pieces in order of offset, holding the converted window.
    ASSERT_EQ (f.pieces(), bootpicture::pieceCount);
    {
        auto lock = f.device->lockState();
        for (int i = 0; i < bootpicture::pieceCount; ++i)
            ASSERT_EQ (f.profile->pictureOffsets[(size_t) i], i * bootpicture::bytesPerPiece) << i;
    }
    EXPECT_TRUE (f.devicePicture() == expectedBytes (file, view.x, view.y));
    EXPECT_FALSE (f.devicePicture() == expectedBytes (file, 0, 0));

    // Progress came as the device acknowledged, with the total first.
    EXPECT_EQ (f.shell.bus.count (NOTIFY_BOOT_PICTURE_UPLOAD_START), 1);
    EXPECT_GT (f.shell.bus.count (NOTIFY_BOOT_PICTURE_UPLOAD_PROGRESS), 100);
    EXPECT_EQ (f.shell.bus.count (NOTIFY_BOOT_PICTURE_UPLOAD_DONE), 1);
}

INSTANTIATE_TEST_SUITE_P (Models, BootPicturePageTest, ::testing::ValuesIn (bootCases),
                          [] (const ::testing::TestParamInfo<BootCase>& i) { return std::string (i.param.name); });

TEST_P (BootPicturePageTest, UploadAnUnplugCutsOffSaysItDidNotFinishAndUploadsAfterTheReplug)
{
    const auto& c = GetParam();
    BootPageFixture f (c);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    const auto file = writeTestPicture (solid (800, 480, juce::Colours::teal), juce::String ("teal.") + c.format);

    // The device goes in the middle of the pieces; the window closes the page with the connection.
    constexpr int piecesTaken = 40;
    const int before = f.device->receivedCount();
    f.device->stopAnsweringNthRequest (piecesTaken);
    f.importPicture (file);
    ASSERT_TRUE (f.page->isUploading());
    ASSERT_TRUE (waits::until ([&] { return f.device->receivedCount() >= before + piecesTaken; }));
    f.device->unplug();
    ASSERT_TRUE (waits::until ([&] { return ! f.shell.engine().isConnected(); }));
    f.page = nullptr;

    ASSERT_TRUE (waits::until ([] { return ! openAlertTexts().isEmpty(); })) << "the upload ends without a word";
    // No second report and no success follow the page's steps.
    ASSERT_TRUE (pageStepsRan());
    EXPECT_EQ (openAlertTexts(),
               juce::StringArray ("Transfer Failed. Boot picture upload: the device stopped answering, so it did not finish."));
    EXPECT_NE (f.bannerText(), successText());
    EXPECT_NE (f.bannerText(), errorText());
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);
    EXPECT_LT (f.pieces(), bootpicture::pieceCount);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (waits::until ([] { return openAlertTexts().isEmpty(); }));

    // Plugged in again and read out, the same picture goes up whole.
    f.device->answerEverything();
    ASSERT_TRUE (f.replug());
    f.openPage();
    ASSERT_NE (f.page, nullptr);
    const UploadStarts starts;
    f.importPicture (file);
    ASSERT_TRUE (starts.oneShown());
    ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
    EXPECT_EQ (f.bannerText(), successText());
    EXPECT_TRUE (f.devicePicture() == expectedBytes (file, 0, 0));
    EXPECT_TRUE (openAlertTexts().isEmpty()) << openAlertTexts().joinIntoString ("|");
}

TEST (BootPicturePage, PictureOfExactSizeIsSentAtOnceAndSmallOnesGiveTheErrorBanner)
{
    BootPageFixture f (bootCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    // Too small either way, or not a picture at all: the error banner, nothing else.
    for (const auto& size : { juce::Point<int> (799, 1000), juce::Point<int> (800, 479) })
    {
        f.importPicture (writeTestPicture (solid (size.x, size.y, juce::Colours::red), "small.png"));
        EXPECT_EQ (f.bannerText(), errorText());
        EXPECT_EQ (f.page->getCropEditor(), nullptr);
        EXPECT_FALSE (f.page->isUploading());
    }
    const auto notPicture = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-boot-test/fake.png");
    notPicture.replaceWithText ("not a picture");
    f.importPicture (notPicture);
    EXPECT_FALSE (f.page->isUploading());

    // Cancelling the dialog changes nothing but still posts the language notification.
    const int languagePosts = f.shell.bus.count (NOTIFY_LANGUAGE_CHANGED);
    f.importPicture (juce::File());
    EXPECT_EQ (f.shell.bus.count (NOTIFY_LANGUAGE_CHANGED), languagePosts + 1);
    EXPECT_EQ (f.pieces(), 0);

    // Exactly 800 x 480 (a straight-alpha PNG): no editor, sent at once with the window (0, 0).
    const auto file = writeTestPicture (testPicture (800, 480, true), "exact.png");
    const UploadStarts starts;
    f.importPicture (file);
    EXPECT_EQ (f.page->getCropEditor(), nullptr);
    EXPECT_TRUE (starts.oneShown());
    ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
    EXPECT_EQ (f.bannerText(), successText());
    EXPECT_EQ (f.pieces(), bootpicture::pieceCount);
    EXPECT_TRUE (f.devicePicture() == expectedBytes (file, 0, 0));
}

TEST (BootPicturePage, DamagedPictureFilesGiveTheErrorBannerAndTheNextGoodOneIsSent)
{
    BootPageFixture f (bootCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    // Each has a sound header of a picture large enough to send; the damage lies further in,
    // or the file holds far less than its header claims.
    const auto goodPng = pngOf (1000, 600, PNG_FORMAT_RGB);
    const auto goodJpeg = jpegOf (testPicture (800, 480));
    const auto progressiveJpeg = jpegWrittenByLibjpeg (testPicture (800, 480), true);
    const auto smallJpeg = jpegOf (testPicture (64, 48));
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } damaged[] = {
        { "bad-filter.png", pngWithBadFilter (800, 480, 300) },
        { "cut-short.png", firstBytes (goodPng, goodPng.getSize() / 2) },
        { "bad-table.jpg", jpegWithBadHuffmanTable (goodJpeg) },
        { "cut-short.jpg", firstBytes (goodJpeg, goodJpeg.getSize() / 2) },
        { "cut-short-progressive.jpg", firstBytes (progressiveJpeg, progressiveJpeg.getSize() / 2) },
        { "cut-short-behind-end-marker.jpg", jpegCutWithEndMarker (goodJpeg, goodJpeg.getSize() / 2) },
        { "claims-20000-square.png", pngClaiming (20000, 20000) },
        { "claims-20000-square.jpg", jpegClaiming (smallJpeg, 20000, 20000) },
    };
    for (const auto& file : damaged)
    {
        SCOPED_TRACE (file.name);
        ASSERT_GT (file.bytes.getSize(), 100u);
        f.importPicture (writeTestFile (file.bytes, file.name));
        EXPECT_EQ (f.bannerText(), errorText());
        EXPECT_EQ (f.page->getCropEditor(), nullptr);
        EXPECT_FALSE (f.page->isUploading());
        EXPECT_EQ (f.pieces(), 0);
    }

    // The page holds nothing of them: sound pictures afterwards are sent whole, as the
    // framework's loader reads them.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } sound[] = {
        { "after-damaged.png", pngOf (800, 480, PNG_FORMAT_RGB) },
        { "after-damaged.jpg", jpegWrittenByLibjpeg (testPicture (800, 480), false) },
        { "after-damaged-progressive.jpg", jpegWrittenByLibjpeg (testPicture (800, 480), true) },
    };
    int sent = 0;
    for (const auto& picture : sound)
    {
        SCOPED_TRACE (picture.name);
        const auto file = writeTestFile (picture.bytes, picture.name);
        f.importPicture (file);
        ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
        EXPECT_EQ (f.bannerText(), successText());
        EXPECT_EQ (f.pieces(), bootpicture::pieceCount * ++sent);
        EXPECT_TRUE (f.devicePicture() == expectedBytes (file, 0, 0));
    }

    // A pick gone before its decode opens it says so too, and sends nothing.
    const auto gone = writeTestFile (pngOf (800, 480, PNG_FORMAT_RGB), "gone.png");
    ASSERT_TRUE (gone.deleteFile());
    f.importPicture (gone);
    EXPECT_EQ (f.bannerText(), errorText());
    EXPECT_EQ (f.pieces(), bootpicture::pieceCount * sent);
}

TEST (BootPicturePage, SilentDeviceEndsTheUploadAndLateAcknowledgementsShowNoSuccess)
{
    BootPageFixture f (bootCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    // Short, for a test: the upload may be over before the import returns.
    BootPicturePage::setStallTimeoutMs (1500);
    f.device->setIgnoreRequests (true);

    const UploadStarts starts;
    f.importPicture (writeTestPicture (solid (800, 480, juce::Colours::white), "white.png"));
    ASSERT_TRUE (starts.oneShown());
    EXPECT_FALSE (starts.seen[0].importEnabled);

    ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
    EXPECT_EQ (f.bannerText(), errorText());
    EXPECT_TRUE (f.page->getImportButton().isEnabled());
    EXPECT_TRUE (f.page->getCancelButton().isEnabled());
    EXPECT_TRUE (f.page->getPictureToggle().isVisible());
    EXPECT_FALSE (f.page->getPercentLabel().isVisible());
    EXPECT_TRUE (waits::until ([&] { return f.shell.engine().getQueueLength() == 0; })); // the remaining pieces were dropped

    // The first piece of the all-white picture as the device got it.
    std::vector<uint8_t> first;
    for (const auto& r : f.device->received())
    {
        const auto* m = r.message.getRawData();
        if (r.message.getRawDataSize() > 5 && m[4] == sysex::CMD_BOOT_PICTURE)
        {
            first.assign (m, m + r.message.getRawDataSize());
            break;
        }
    }
    std::vector<uint8_t> expected { 0xF0, 0x43, 0x58, 0x70, 0x61, 0x01, 0, 0, 0, 0, 0, 0 };
    for (int j = 0; j < 64; ++j)
        expected.insert (expected.end(), { 0x03, 0x7F, 0x7F });
    expected.push_back (0xF7);
    EXPECT_EQ (first, expected);

    // Acknowledgements of that upload arriving now show no success, here or on a new page.
    int count = 768000;
    const auto postLate = [&] {
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_BOOT_PICTURE_UPLOAD_PROGRESS, &count, 4);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_BOOT_PICTURE_UPLOAD_DONE, &count, 4);
        ASSERT_TRUE (pageStepsRan()); // then nothing follows
    };
    postLate();
    EXPECT_NE (f.bannerText(), successText());
    EXPECT_FALSE (f.page->getPercentLabel().isVisible());

    f.openPage();
    ASSERT_NE (f.page, nullptr);
    postLate();
    EXPECT_NE (f.bannerText(), successText());
    EXPECT_EQ (f.page->getUploadState(), UploadState::idle);
    EXPECT_TRUE (f.page->getImportButton().isEnabled());
}

TEST (BootPicturePage, PieceTheEngineGivesUpOnEndsTheUpload)
{
    // Shorter than the page's stall time, so the engine's giving up is what ends the upload.
    auto timing = sim::shortTiming();
    timing.giveUpMs = 1500;
    BootPageFixture f (bootCases[1], timing);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    f.device->setIgnoreRequests (true);

    const UploadStarts starts;
    f.importPicture (writeTestPicture (solid (800, 480, juce::Colours::white), "white.jpg"));
    ASSERT_TRUE (starts.oneShown());
    ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
    EXPECT_EQ (f.bannerText(), errorText());
    EXPECT_TRUE (f.page->getImportButton().isEnabled());
    EXPECT_TRUE (waits::until ([&] { return f.shell.engine().getQueueLength() == 0; }));
}

TEST (BootPicturePage, PageClosedRightAfterTheLastAcknowledgementShowsNothingLater)
{
    BootPageFixture f (bootCases[1]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    // The page is closed as the last acknowledgement's notification is delivered, once the
    // page has taken it (made after the page, the closer hears the bus after it): before the
    // end step, however a loaded machine orders the timers and messages that follow.
    struct Seen
    {
        bool closed = false;
        UploadState state {};
        juce::String percent;
        bool importEnabled = false;
    };
    auto seen = std::make_shared<Seen>();
    struct CloseOnDone final : juce::PelMessageManagerListener
    {
        CloseOnDone (std::shared_ptr<Seen> s, BootPicturePage* p) : seen (std::move (s)), page (p)
        {
            juce::PelMessageManager::getInstance()->addListener (this);
        }
        ~CloseOnDone() override { juce::PelMessageManager::getInstance()->removeListener (this); }

        void handleNotification (int id, void*, int) override
        {
            if (id != NOTIFY_BOOT_PICTURE_UPLOAD_DONE || seen->closed || page == nullptr)
                return;
            seen->state = page->getUploadState();
            seen->percent = page->getPercentLabel().getText();
            seen->importEnabled = page->getImportButton().isEnabled();
            seen->closed = true;
            CommonCode::getInstance()->closeOverlay();
        }
        std::shared_ptr<Seen> seen;
        juce::Component::SafePointer<BootPicturePage> page;
    } closer (seen, f.page);

    const UploadStarts starts;
    f.importPicture (writeTestPicture (solid (800, 480, juce::Colours::orange), "orange.jpg"));
    f.page = nullptr; // the closer deletes it
    ASSERT_TRUE (starts.oneShown());
    ASSERT_TRUE (waits::until ([&] { return seen->closed; }));
    EXPECT_EQ (seen->state, UploadState::finishing);
    EXPECT_EQ (seen->percent, "100.00%");
    EXPECT_TRUE (seen->importEnabled);

    // The end step finds no page: no banner, nothing touched.
    ASSERT_TRUE (pageStepsRan());
    EXPECT_NE (f.bannerText(), successText());
    EXPECT_EQ (f.shell.bus.count (NOTIFY_BOOT_PICTURE_UPLOAD_DONE), 1);
}

TEST (BootPicturePage, SelectorSitsInTheBoxAndSendsTheDeviceSetting)
{
    BootPageFixture f (bootCases[1]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    auto& page = *f.page;
    auto& toggle = page.getPictureToggle();

    const auto box = page.getContentBoxBounds();
    EXPECT_EQ (box, juce::Rectangle<int> (290, 226, 400, 240));
    EXPECT_TRUE (box.contains (toggle.getBounds()));
    EXPECT_TRUE (page.getLocalBounds().contains (page.getDefaultPictureLabel().getBounds()));
    EXPECT_TRUE (page.getLocalBounds().contains (page.getUserPictureLabel().getBounds()));
    EXPECT_FALSE (toggle.getBounds().intersects (page.getNoteLabel().getBounds()));
    EXPECT_FALSE (toggle.getToggleState());

    // The toggle is what the mouse finds there.
    EXPECT_EQ (page.getComponentAt (toggle.getBounds().getCentre()), &toggle);
    toggle.triggerClick();
    ASSERT_TRUE (waits::until ([&] { return toggle.getToggleState(); }));
    EXPECT_EQ (page.getUserPictureLabel().findColour (juce::Label::textColourId), juce::Colour (BootPicturePage::activeColour));
    EXPECT_EQ (page.getDefaultPictureLabel().findColour (juce::Label::textColourId), juce::Colour (BootPicturePage::inactiveColour));
    ASSERT_TRUE (waits::sentAndAnswered (f.shell.engine(), f.shell.ports()));
    {
        auto lock = f.device->lockState();
        EXPECT_EQ (f.profile->systemBlock[5], 1);
    }

    // The device's setting comes back to the toggle without a send.
    f.device->clearLogs();
    UserDataKR58MK2::getInstance()->setSystemCustomBootPicture (0);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_SYSTEM_SETTINGS_CHANGED, nullptr, 0);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (page.getDefaultPictureLabel().findColour (juce::Label::textColourId), juce::Colour (BootPicturePage::activeColour));
    // What the notification handed on has run and anything it queued has gone out.
    ASSERT_TRUE (waits::handOversRan() && waits::sentAndAnswered (f.shell.engine(), f.shell.ports()));
    EXPECT_TRUE (f.device->received().empty());

    // Releases inside the box keep the page; outside it closes.
    clickAt (page, box.getCentre(), box.getCentre());
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), &page);
    clickAt (page, { 20, 700 }, { 20, 700 });
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);
}

TEST (BootPicturePage, CropEditorFitsPicturesOneScrollBarWideAndClosesWithoutSending)
{
    BootPageFixture f (bootCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    f.importPicture (writeTestPicture (solid (801, 480, juce::Colours::blue), "wide.png"));
    auto* editor = f.page->getCropEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getViewport().getBounds(), juce::Rectangle<int> (90, 117, 800, 488));
    EXPECT_EQ (editor->getCropFrame().getBounds(), juce::Rectangle<int> (90, 117, 800, 480));
    auto& root = editor->getImageRoot();
    root.mouseDown (mouseAt (root, { 100, 100 }));
    root.mouseDrag (juce::MouseEvent (mouseAt (root, { 100, 100 }, true)).withNewPosition (juce::Point<float> (300.0f, 300.0f)));
    EXPECT_EQ (editor->getViewport().getViewPosition(), juce::Point<int> (1, 0));

    // Cancelled, the editor goes and the page lets go of the picture: nothing holds it but
    // this test's own handle.
    auto picture = f.page->getPicture();
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (801, 480));
    editor->getCancelButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return f.page->getCropEditor() == nullptr; }));
    EXPECT_FALSE (f.page->getPicture().isValid());
    EXPECT_EQ (picture.getReferenceCount(), 1);

    f.importPicture (writeTestPicture (solid (800, 600, juce::Colours::green), "tall.png"));
    editor = f.page->getCropEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getViewport().getBounds(), juce::Rectangle<int> (86, 117, 808, 480));
    EXPECT_EQ (editor->getCropFrame().getBounds(), juce::Rectangle<int> (86, 117, 800, 480));
    picture = f.page->getPicture();
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (800, 600));

    // A press on the editor's background closes it too, letting go of the picture as well;
    // nothing was sent.
    clickAt (*editor, { 20, 20 }, { 20, 20 });
    ASSERT_TRUE (waits::until ([&] { return f.page->getCropEditor() == nullptr; }));
    EXPECT_FALSE (f.page->getPicture().isValid());
    EXPECT_EQ (picture.getReferenceCount(), 1);
    EXPECT_FALSE (f.page->isUploading());
    EXPECT_EQ (f.pieces(), 0);
}

namespace
{
/** The label that says the page is decoding a pick: its key is its name. */
juce::Label* importingLabelOf (BootPicturePage& page)
{
    for (auto* child : page.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "Image Import")
            return label;
    return nullptr;
}

bool showsImporting (BootPicturePage& page)
{
    const auto* label = importingLabelOf (page);
    return label != nullptr && label->isVisible();
}

/** While the page decodes: "Importing..." where the note stands, the note and the selector
    hidden as during an upload, and both buttons there for a second pick or leaving. */
void expectShowsImporting (BootPicturePage& page)
{
    const auto* label = importingLabelOf (page);
    ASSERT_NE (label, nullptr) << "the page has no label saying it imports";
    ASSERT_TRUE (label->isVisible()) << "the page does not say it imports";
    EXPECT_EQ (label->getText(), "Importing...");
    EXPECT_EQ (label->getBounds(), page.getNoteLabel().getBounds());
    for (const juce::Component* hidden : { (juce::Component*) &page.getNoteLabel(), (juce::Component*) &page.getPictureToggle(),
                                           (juce::Component*) &page.getDefaultPictureLabel(),
                                           (juce::Component*) &page.getUserPictureLabel(),
                                           (juce::Component*) &page.getPercentLabel() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
    EXPECT_TRUE (page.getImportButton().isEnabled());
    EXPECT_TRUE (page.getCancelButton().isEnabled());
    EXPECT_FALSE (page.isUploading());
}

/** A picture the page reads through a named pipe: the decode is held in its read of the file,
    after the first bytes, until the test lets it go: with the rest of the file, or with none
    (the file then ends there). Held, the read waits for bytes as long as the waits' deadline
    before it asks the stop again, so a decode dropped meanwhile goes on until it is let go. If
    the window stops answering (a page that waits for the decode, to start it or to drop it),
    it lets go by itself, with nothing more, as soon as the watch gives up: the test fails
    instead of hanging. */
class HeldPicture
{
public:
    HeldPicture (juce::MemoryBlock picture, const juce::String& name)
        : bytes (std::move (picture)),
          file (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("marovista-boot-test")
                    .getChildFile (juce::String ((int) ::getpid()) + "-" + name)),
          watch ([this] { letGoByItself(); })
    {
        bootpicture::FileSource::setWaitStepMs (waits::deadlineMs);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        const auto path = file.getFullPathName().toStdString();
        made = ::mkfifo (path.c_str(), 0600) == 0;
        // Both ends, so neither this open nor the page's waits for the other side.
        end = made ? ::open (path.c_str(), O_RDWR) : -1;
        // Below what the pipe holds: written at once.
        constexpr size_t heldAfter = 1000;
        first = std::min (heldAfter, bytes.getSize());
        writeAll (0, first);
        thread = std::thread ([this] { run(); });
    }

    ~HeldPicture()
    {
        watch.stop();
        letGo (false);
        thread.join();
        bootpicture::FileSource::setWaitStepMs (bootpicture::FileSource::defaultWaitStepMs);
        // A read still waiting on the pipe (one opened after the test let go) sees a writer
        // come and go, and looks at its stop again.
        if (const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close (writer);
        file.deleteFile();
    }

    bool isReady() const { return made && end >= 0; }
    const juce::File& getFile() const { return file; }

    /** The decode goes on: the rest of the file comes, or the file ends where it was held. */
    void letGo (bool withTheRest)
    {
        std::lock_guard<std::mutex> hold (lock);
        if (! asked)
        {
            asked = true;
            rest = withTheRest;
        }
        changed.notify_all();
    }

    /** Whether it let go by itself, the window having stopped answering. */
    bool wentByItself()
    {
        std::lock_guard<std::mutex> hold (lock);
        return timedOut;
    }

private:
    void letGoByItself()
    {
        std::lock_guard<std::mutex> hold (lock);
        if (! asked)
            timedOut = asked = true;
        changed.notify_all();
    }

    void run()
    {
        {
            std::unique_lock<std::mutex> hold (lock);
            changed.wait (hold, [this] { return asked; });
        }
        if (rest && end >= 0)
        {
            // Only a writer from here on, so the writes end once the page's read end has gone
            // (a decode stopped reads no further); that write's signal is blocked here.
            sigset_t pipeSignal;
            sigemptyset (&pipeSignal);
            sigaddset (&pipeSignal, SIGPIPE);
            pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);
            const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
            ::close (end);
            end = writer;
            writeAll (first, bytes.getSize());
        }
        if (end >= 0)
            ::close (end);
    }

    void writeAll (size_t from, size_t to)
    {
        const auto* data = static_cast<const char*> (bytes.getData());
        while (end >= 0 && from < to)
        {
            const auto written = ::write (end, data + from, to - from);
            if (written <= 0)
                return;
            from += (size_t) written;
        }
    }

    const juce::MemoryBlock bytes;
    const juce::File file;
    bool made = false;
    int end = -1;
    size_t first = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false, rest = false, timedOut = false;
    std::thread thread;
    testsupport::MessageThreadWatch watch; // last: it may let go as soon as it starts
};

/** Whether this process runs a thread of the name. */
bool runsThreadNamed (const std::string& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        std::ifstream comm (task.getChildFile ("comm").getFullPathName().toStdString());
        std::string threadName;
        if (std::getline (comm, threadName) && threadName == name)
            return true;
    }
    return false;
}

/** What the window handles while a decode is held. */
constexpr int messagesWhileHeld = 50;
} // namespace

TEST (BootPicturePage, WindowAnswersWhileAPictureDecodes)
{
    BootPageFixture f (bootCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    HeldPicture held (pngOf (testPicture (1000, 600)), "held.png");
    ASSERT_TRUE (held.isReady());

    const int answered = f.languagePosts();
    f.pickPicture (held.getFile());
    EXPECT_NO_FATAL_FAILURE (expectShowsImporting (*f.page));

    // The decode cannot end while it is held: the window handles message after message
    // meanwhile, and says it imports.
    ASSERT_TRUE (waits::messagesRanInTurn (messagesWhileHeld));
    ASSERT_FALSE (held.wentByItself()) << "the window answered only once the decode was let go";
    EXPECT_TRUE (runsThreadNamed ("Picture Decode")) << "no thread decodes the picture";
    EXPECT_TRUE (showsImporting (*f.page));
    EXPECT_EQ (f.page->getCropEditor(), nullptr);
    EXPECT_EQ (f.languagePosts(), answered);

    // Let go, the picture goes on as one decoded at once: into the crop editor, nothing sent.
    held.letGo (true);
    ASSERT_TRUE (f.answerHandled (answered));
    ASSERT_NE (f.page->getCropEditor(), nullptr);
    EXPECT_EQ (f.page->getPicture().getBounds(), juce::Rectangle<int> (1000, 600));
    EXPECT_FALSE (showsImporting (*f.page));
    EXPECT_TRUE (f.page->getNoteLabel().isVisible());
    EXPECT_TRUE (f.page->getPictureToggle().isVisible());
    EXPECT_EQ (f.pieces(), 0);
    ASSERT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 0; }));
    ASSERT_TRUE (pageStepsRan());
    EXPECT_EQ (f.languagePosts(), answered + 1);
}

namespace
{
/** What drops a decode the page no longer wants, as the user or the device does it. */
struct DropCase
{
    const char* name;
    void (*drop) (BootPageFixture& f);
    bool closesPage;
    int languagePostsOfTheDrop; ///< notification 23 that the drop itself brings
};

const juce::File& secondPicture()
{
    static const auto file = writeTestPicture (testPicture (800, 480), "second.png");
    return file;
}

const DropCase dropCases[] = {
    { "a second pick", [] (BootPageFixture& f) { f.pickPicture (secondPicture()); }, false, 1 },
    { "Cancel", [] (BootPageFixture& f) { f.page->getCancelButton().triggerClick(); }, true, 1 },
    { "a release outside the box", [] (BootPageFixture& f) { clickAt (*f.page, { 20, 700 }, { 20, 700 }); }, true, 0 },
    { "another overlay replacing it", [] (BootPageFixture&) { CommonCode::getInstance()->showMidiSettingPanelKR58(); },
      true, 0 },
    { "an unplug", [] (BootPageFixture& f) { f.device->unplug(); }, true, 0 },
};
} // namespace

TEST (BootPicturePage, DecodeNoLongerWantedIsDroppedAndItsPictureGoesNowhere)
{
    for (const auto& c : dropCases)
    {
        SCOPED_TRACE (c.name);
        BootPageFixture f (bootCases[0]);
        ASSERT_TRUE (f.connected);
        ASSERT_NE (f.page, nullptr);
        juce::Component::SafePointer<BootPicturePage> page (f.page);
        // The whole picture would be sent at once, were it decoded.
        HeldPicture held (pngOf (testPicture (800, 480)), "held.png");
        ASSERT_TRUE (held.isReady());

        const int answered = f.languagePosts();
        f.pickPicture (held.getFile());
        EXPECT_NO_FATAL_FAILURE (expectShowsImporting (*page));
        ASSERT_TRUE (waits::until ([] { return runsThreadNamed ("Picture Decode"); }));

        // Dropped while it is held, the decode is not waited for: the drop and what follows
        // it are done before the decode could have ended.
        c.drop (f);
        if (c.closesPage)
        {
            ASSERT_TRUE (waits::until ([&] { return page == nullptr; })) << "the page stayed";
        }
        ASSERT_TRUE (f.answerHandled (answered, 1 + c.languagePostsOfTheDrop));
        ASSERT_TRUE (waits::messagesRanInTurn (messagesWhileHeld));
        ASSERT_FALSE (held.wentByItself()) << "the drop waited for the decode";

        // Let go with the rest of its picture, the decode ends on its thread and its picture
        // goes nowhere; the dropped pick's answer ended with its notification, once.
        held.letGo (true);
        ASSERT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 0; })) << "the decode's thread goes on";
        EXPECT_TRUE (waits::until ([] { return ! runsThreadNamed ("Picture Decode"); }));
        ASSERT_TRUE (pageStepsRan());
        EXPECT_EQ (f.languagePosts(), answered + 1 + c.languagePostsOfTheDrop);
        EXPECT_NE (f.bannerText(), errorText());

        if (! c.closesPage)
        {
            // The second pick is the one the page goes on with: sent at once, no editor for the first.
            ASSERT_NE (page, nullptr);
            EXPECT_EQ (page->getCropEditor(), nullptr);
            EXPECT_EQ (page->getPicture().getBounds(), juce::Rectangle<int> (800, 480));
            EXPECT_FALSE (showsImporting (*page));
            ASSERT_TRUE (waits::until ([&] { return ! page->isUploading(); }));
            EXPECT_EQ (f.bannerText(), successText());
            EXPECT_EQ (f.pieces(), bootpicture::pieceCount);
            EXPECT_TRUE (f.devicePicture() == expectedBytes (secondPicture(), 0, 0));
            continue;
        }

        // Nothing reached the device; a page opened afterwards (with the device back, if it
        // went) sends what it is given.
        f.page = nullptr;
        EXPECT_EQ (dynamic_cast<BootPicturePage*> (CommonCode::getInstance()->getOverlay()), nullptr);
        EXPECT_EQ (f.pieces(), 0);
        if (! f.shell.engine().isConnected())
        {
            ASSERT_TRUE (f.replug());
        }
        f.openPage();
        ASSERT_NE (f.page, nullptr);
        f.importPicture (secondPicture());
        ASSERT_TRUE (waits::until ([&] { return ! f.page->isUploading(); }));
        EXPECT_EQ (f.bannerText(), successText());
        EXPECT_EQ (f.pieces(), bootpicture::pieceCount);
        EXPECT_TRUE (f.devicePicture() == expectedBytes (secondPicture(), 0, 0));
    }
}

namespace
{
using testsupport::FedPipe;

/** The JPEG up to the end of its first scan's header: its start marker, tables, frame and scan
    header, and none of its coded data. */
juce::MemoryBlock jpegUpToItsFirstScan (const juce::MemoryBlock& jpeg)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    for (size_t at = 2; at + 4 <= jpeg.getSize();)
    {
        const size_t segmentEnd = at + 2 + ((size_t) bytes[at + 2] << 8 | bytes[at + 3]);
        if (bytes[at] == 0xff && bytes[at + 1] == 0xda)
            return firstBytes (jpeg, segmentEnd);
        at = segmentEnd;
    }
    return {};
}

/** A pick that never ends: a device node, or a named pipe fed a beginning and then bytes without
    end, which only the reader's going ends. */
struct EndlessPick
{
    const char* name;
    const char* device;             ///< the device node, or nullptr for a pipe
    juce::MemoryBlock (*beginning)(); ///< what the pipe is fed first
    FedPipe::Then then;
};

juce::MemoryBlock nothing() { return {}; }

juce::MemoryBlock pngHeaderOf1024x768()
{
    constexpr size_t signatureAndHeader = 8 + 25;
    return firstBytes (pngOf (testPicture (1024, 768)), signatureAndHeader);
}

juce::MemoryBlock baselineJpegHeaderOf1024x768() { return jpegUpToItsFirstScan (jpegOf (testPicture (1024, 768))); }

juce::MemoryBlock progressiveJpegHeaderOf1024x768()
{
    return jpegUpToItsFirstScan (jpegWrittenByLibjpeg (testPicture (1024, 768), true));
}

const EndlessPick endlessPicks[] = {
    { "/dev/zero", "/dev/zero", nothing, FedPipe::Then::close },
    { "/dev/urandom", "/dev/urandom", nothing, FedPipe::Then::close },
    { "a pipe fed zeros forever", nullptr, nothing, FedPipe::Then::zerosForever },
    { "a pipe fed a PNG signature and header of 1024 x 768, then junk forever", nullptr, pngHeaderOf1024x768,
      FedPipe::Then::junkForever },
    // Zero bytes are coded data that decodes: each block takes some, and a picture of
    // 1024 x 768 comes out of them; but only zeros follow its last block, where its end should be.
    { "a pipe fed a baseline JPEG of 1024 x 768 up to its scan, then zeros forever", nullptr,
      baselineJpegHeaderOf1024x768, FedPipe::Then::zerosForever },
    // After the first scan of a progressive file the decoder looks for the next marker.
    { "a pipe fed a progressive JPEG of 1024 x 768 up to its first scan, then zeros forever", nullptr,
      progressiveJpegHeaderOf1024x768, FedPipe::Then::zerosForever },
};

/** The pick of a case: the device node, or its pipe, which `pipe` then holds. */
juce::File endlessPickFile (const EndlessPick& c, std::unique_ptr<FedPipe>& pipe)
{
    if (c.device != nullptr)
        return juce::File (c.device);
    pipe = std::make_unique<FedPipe> ("endless", c.beginning(), c.then);
    return pipe->isReady() ? pipe->getFile() : juce::File();
}

/** Once a pick's answer has been handled: its decode's thread ends, and nothing reached the
    device. */
void expectDecodeEndedAndNothingSent (BootPageFixture& f)
{
    EXPECT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 0; })) << "the decode's thread goes on";
    EXPECT_TRUE (pageStepsRan());
    EXPECT_FALSE (f.page->isUploading());
    EXPECT_EQ (f.pieces(), 0);
}
} // namespace

TEST (BootPicturePage, PicksThatNeverEndAreRefusedWithTheBanner)
{
    for (const auto& c : endlessPicks)
    {
        SCOPED_TRACE (c.name);
        BootPageFixture f (bootCases[0]);
        ASSERT_TRUE (f.connected);
        ASSERT_NE (f.page, nullptr);
        std::unique_ptr<FedPipe> pipe;
        const auto file = endlessPickFile (c, pipe);
        ASSERT_NE (file, juce::File());

        f.importPicture (file);
        expectDecodeEndedAndNothingSent (f);
        EXPECT_FALSE (showsImporting (*f.page));
        EXPECT_EQ (f.page->getCropEditor(), nullptr);
        EXPECT_FALSE (f.page->getPicture().isValid());
        EXPECT_EQ (f.bannerText(), errorText());
    }
}

TEST (BootPicturePage, PicturesFedSlowlyThroughAPipeLoad)
{
    // As a program that makes the picture writes it: a few kilobytes at a time, then its end.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } pictures[] = {
        { "PNG", pngOf (testPicture (1000, 600)) },
        { "JPEG", jpegOf (testPicture (1000, 600)) },
        { "progressive JPEG", jpegWrittenByLibjpeg (testPicture (1000, 600), true) },
    };
    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        BootPageFixture f (bootCases[0]);
        ASSERT_TRUE (f.connected);
        ASSERT_NE (f.page, nullptr);
        constexpr size_t pieceBytes = 4096;
        FedPipe pipe ("slow", picture.bytes, FedPipe::Then::close, pieceBytes);
        ASSERT_TRUE (pipe.isReady());

        f.importPicture (pipe.getFile());
        ASSERT_NE (f.page->getCropEditor(), nullptr);
        const auto expected = loadPicture (picture.bytes);
        ASSERT_EQ (f.page->getPicture().getBounds(), expected.getBounds());
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); y += 7)
            for (int x = 0; x < expected.getWidth(); x += 3)
                differing += f.page->getPicture().getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        expectDecodeEndedAndNothingSent (f);
    }
}

TEST (BootPicturePage, APipeWithNoWriterHoldsNeitherTheWindowNorCancel)
{
    // Its opening would wait for a writer that never comes.
    BootPageFixture f (bootCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    juce::Component::SafePointer<BootPicturePage> page (f.page);
    testsupport::PipeWithoutWriter pipe ("no-writer.png");
    ASSERT_TRUE (pipe.isReady());

    const int answered = f.languagePosts();
    f.pickPicture (pipe.getFile());
    ASSERT_TRUE (waits::messagesRanInTurn (messagesWhileHeld));
    ASSERT_FALSE (pipe.wentByItself()) << "the window waited for the pipe";
    EXPECT_NO_FATAL_FAILURE (expectShowsImporting (*page));
    EXPECT_TRUE (runsThreadNamed ("Picture Decode"));
    EXPECT_EQ (f.languagePosts(), answered);

    // Cancel leaves the page at once; the decode's thread ends by itself, with no writer ever.
    page->getCancelButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return page == nullptr; })) << "the page stayed";
    f.page = nullptr;
    ASSERT_TRUE (f.answerHandled (answered, 2)); // the pick's, and Cancel's own
    EXPECT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 0; })) << "the decode's thread goes on";
    pipe.stopWatching();
    ASSERT_FALSE (pipe.wentByItself()) << "the decode's thread ended only once the pipe was let go";
    EXPECT_TRUE (waits::until ([] { return ! runsThreadNamed ("Picture Decode"); }));
    EXPECT_NE (f.bannerText(), errorText());
    EXPECT_EQ (f.pieces(), 0);
}

TEST (BootPicturePage, APipeThatNeverClosesDoesNotHoldTheProgramsEnd)
{
    // Its writer gave the start of a picture and then neither writes nor closes: the decode waits
    // in its read. The program's end (the window goes, then every decode is waited for) must not.
    for (const bool withTheStartOfAPicture : { true, false })
    {
        SCOPED_TRACE (withTheStartOfAPicture ? "the start of a picture, then nothing" : "nothing at all");
        BootPageFixture f (bootCases[0]);
        ASSERT_TRUE (f.connected);
        ASSERT_NE (f.page, nullptr);
        constexpr size_t startBytes = 1000;
        FedPipe pipe ("never-closes.png", withTheStartOfAPicture ? firstBytes (pngOf (testPicture (1000, 600)), startBytes) : nothing(),
                      FedPipe::Then::holdOpen);
        ASSERT_TRUE (pipe.isReady());
        f.pickPicture (pipe.getFile());
        ASSERT_TRUE (waits::until ([&] { return pipe.wasOpened() && pipe.bytesWritten() == (withTheStartOfAPicture ? startBytes : 0); }));
        ASSERT_TRUE (waits::messagesRanInTurn (messagesWhileHeld));
        EXPECT_TRUE (runsThreadNamed ("Picture Decode"));

        testsupport::MessageThreadWatch watch ([&pipe] { pipe.close(); });
        f.page = nullptr;
        f.shell.close();
        BackgroundJob::waitForAll();
        ASSERT_FALSE (watch.fired()) << "the program's end waited for the pipe";
        watch.stop();
        EXPECT_EQ (BackgroundJob::threadsRunning(), 0);
        EXPECT_FALSE (runsThreadNamed ("Picture Decode"));
    }
}

//==============================================================================
TEST (BootPictureRules, PixelsArePremultipliedRgb565)
{
    struct Case
    {
        uint8_t r, g, b, a;
        uint8_t lo, hi;
    };
    const Case cases[] = {
        { 255, 255, 255, 255, 0xFF, 0xFF }, { 0, 0, 0, 255, 0x00, 0x00 }, { 128, 128, 128, 255, 0xEF, 0x7B },
        { 8, 8, 8, 255, 0x20, 0x00 },       { 9, 9, 9, 255, 0x41, 0x08 }, { 255, 0, 0, 128, 0x00, 0x78 },
        { 255, 255, 255, 1, 0x00, 0x00 },   { 200, 100, 50, 0, 0x00, 0x00 },
    };
    for (const auto& c : cases)
    {
        const auto v = bootpicture::bootPixel (c.r, c.g, c.b, c.a);
        EXPECT_EQ (v & 0xFF, c.lo) << (int) c.r << "," << (int) c.g << "," << (int) c.b << "," << (int) c.a;
        EXPECT_EQ (v >> 8, c.hi) << (int) c.r << "," << (int) c.g << "," << (int) c.b << "," << (int) c.a;

        // The same through a picture (which keeps its pixels premultiplied).
        juce::Image image (juce::Image::ARGB, 800, 480, true);
        image.setPixelAt (799, 479, juce::Colour (c.r, c.g, c.b, c.a));
        auto out = std::make_unique<BootPictureBuffer>();
        convertToBootPicture (image, out.get(), 0, 0);
        EXPECT_EQ (out->data[479 * 1600 + 799 * 2], c.lo);
        EXPECT_EQ (out->data[479 * 1600 + 799 * 2 + 1], c.hi);
    }
}

TEST (BootPictureRules, PicturesWithAlphaArePremultipliedAsTheFrameworkDoes)
{
    // Every colour value with every alpha: row y has alpha y, column x the colours x, 255 - x
    // and 7x.
    PngHeader rgba;
    rgba.width = rgba.height = 256;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    juce::MemoryOutputStream rows;
    for (int y = 0; y < 256; ++y)
    {
        rows.writeByte (0); // filter type none
        for (int x = 0; x < 256; ++x)
            for (const int v : { x, 255 - x, (x * 7) & 0xff, y })
                rows.writeByte ((char) v);
    }
    const auto picture = loadPicture (pngFileOf (rgba, zlibOf (rows.getMemoryBlock())));
    ASSERT_EQ (picture.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (256, 256));
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            juce::PixelARGB expected ((juce::uint8) y, (juce::uint8) x, (juce::uint8) (255 - x), (juce::uint8) ((x * 7) & 0xff));
            expected.premultiply();
            const auto* at = pixels.getPixelPointer (x, y);
            differing += std::memcmp (at, &expected, 4) != 0 ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
}

namespace
{
/** The bytes decode through ours to the format and pixels the framework's loader gives for
    whole (the same bytes when empty). */
void expectDecodesAsTheFramework (const juce::MemoryBlock& bytes, const juce::MemoryBlock& whole = {})
{
    const auto ours = loadPicture (bytes);
    const auto& given = whole.isEmpty() ? bytes : whole;
    const auto framework = juce::ImageFileFormat::loadFrom (given.getData(), given.getSize());
    ASSERT_TRUE (framework.isValid());
    ASSERT_TRUE (ours.isValid());
    EXPECT_EQ (ours.getFormat(), framework.getFormat());
    ASSERT_EQ (ours.getBounds(), framework.getBounds());
    int differing = 0;
    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
            differing += ours.getPixelAt (x, y) != framework.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
} // namespace

TEST (BootPictureRules, SoundFilesDecodeAsTheFrameworkDecodesThem)
{
    // The framework's loader is right on sound files: every kind decodes to the same format
    // and pixels through ours. It stops where a file's data ends, so ours must give a file
    // without its end marker the picture the framework gives the whole file.
    JpegWriting arithmetic, arithmeticProgressive, grey, restarts, progressiveRestarts, greyRestarts, greyProgressive;
    arithmetic.arithmetic = arithmeticProgressive.arithmetic = true;
    arithmeticProgressive.progressive = progressiveRestarts.progressive = greyProgressive.progressive = true;
    grey.grey = greyRestarts.grey = greyProgressive.grey = true;
    restarts.restartRows = progressiveRestarts.restartRows = greyRestarts.restartRows = 1;
    const auto photo = testPicture (400, 240);
    const auto photoJpeg = jpegWrittenByLibjpeg (photo, false);
    const auto photoProgressiveJpeg = jpegWrittenByLibjpeg (photo, true);
    const auto photoGreyJpeg = jpegWrittenByLibjpeg (photo, greyRestarts);
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::MemoryBlock whole; ///< what the framework is given, when not the same bytes
    } files[] = {
        { "RGB", pngOf (37, 21, PNG_FORMAT_RGB), {} },
        { "RGBA", pngOf (37, 21, PNG_FORMAT_RGBA), {} },
        { "grey", pngOf (37, 21, PNG_FORMAT_GRAY), {} },
        { "grey and alpha", pngOf (37, 21, PNG_FORMAT_GA), {} },
        { "palette with transparency", pngOf (37, 21, PNG_FORMAT_RGBA_COLORMAP), {} },
        { "16 bits", pngOf (37, 21, PNG_FORMAT_LINEAR_RGB), {} },
        { "16 bits with alpha", pngOf (37, 21, PNG_FORMAT_LINEAR_RGB_ALPHA), {} },
        { "JPEG", jpegOf (testPicture (37, 21)), {} },
        { "progressive JPEG", jpegWrittenByLibjpeg (testPicture (37, 21), true), {} },
        { "arithmetic-coded JPEG", jpegWrittenByLibjpeg (testPicture (37, 21), arithmetic), {} },
        { "arithmetic-coded progressive JPEG", jpegWrittenByLibjpeg (testPicture (37, 21), arithmeticProgressive), {} },
        { "grey JPEG", jpegWrittenByLibjpeg (testPicture (37, 21), grey), {} },
        { "JPEG with restart markers", jpegWrittenByLibjpeg (testPicture (37, 21), restarts), {} },
        { "progressive JPEG with restart markers", jpegWrittenByLibjpeg (testPicture (37, 21), progressiveRestarts), {} },
        { "JPEG with garbage between markers", jpegWithGarbageBetweenMarkers (jpegWrittenByLibjpeg (testPicture (37, 21), false)), {} },
        // Whole but for the end marker: the decoder reads ahead, so the file ends before the
        // last rows are out.
        { "JPEG without its end marker", jpegWithoutEndMarker (photoJpeg), photoJpeg },
        { "progressive JPEG without its end marker", jpegWithoutEndMarker (photoProgressiveJpeg), photoProgressiveJpeg },
        { "grey JPEG with restart markers, without its end marker", jpegWithoutEndMarker (photoGreyJpeg), photoGreyJpeg },
        // One colour: as compressed as a file of its size can be.
        { "PNG of one colour", pngOf (solid (1600, 1200, juce::Colours::teal)), {} },
        { "JPEG of one colour", jpegOf (solid (1600, 1200, juce::Colours::teal)), {} },
        { "progressive JPEG of one colour", jpegWrittenByLibjpeg (solid (1600, 1200, juce::Colours::teal), true), {} },
        { "grey progressive JPEG of one colour", jpegWrittenByLibjpeg (solid (800, 480, juce::Colours::teal), greyProgressive), {} },
        // Arithmetic coding spends next to nothing on blocks of one colour: 216 bytes for
        // these 9,000 blocks.
        { "arithmetic-coded JPEG of one colour", jpegWrittenByLibjpeg (solid (800, 480, juce::Colours::teal), arithmetic), {} },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        expectDecodesAsTheFramework (file.bytes, file.whole);
    }
}

TEST (BootPictureRules, DamagedFilesDoNotDecode)
{
    // The framework's loader is not asked here: the damaged PNG ends a program that gives it one.
    const auto png = pngOf (64, 48, PNG_FORMAT_RGB);
    const auto jpeg = jpegOf (testPicture (64, 48));
    const auto progressiveJpeg = jpegWrittenByLibjpeg (testPicture (64, 48), true);
    // Large enough that half the file ends in its coded data.
    JpegWriting arithmetic;
    arithmetic.arithmetic = true;
    const auto photoJpeg = jpegWrittenByLibjpeg (testPicture (320, 240), false);
    const auto photoProgressiveJpeg = jpegWrittenByLibjpeg (testPicture (320, 240), true);
    const auto photoArithmeticJpeg = jpegWrittenByLibjpeg (testPicture (320, 240), arithmetic);
    auto badHeaderChecksum = png, badImageDataChecksum = png;
    static_cast<uint8_t*> (badHeaderChecksum.getData())[29] ^= 0x01;
    // The last byte of the checksum of the last image data chunk, before the end chunk.
    static_cast<uint8_t*> (badImageDataChecksum.getData())[png.getSize() - 13] ^= 0x01;
    PngHeader pixel;
    pixel.width = pixel.height = 1;
    pixel.colourType = PNG_COLOR_TYPE_GRAY;
    auto badStreamChecksum = zlibOf (juce::MemoryBlock ("\x00\x4d", 2));
    static_cast<uint8_t*> (badStreamChecksum.getData())[badStreamChecksum.getSize() - 1] ^= 0x01;
    auto streamWithoutItsEnd = zlibOf (juce::MemoryBlock ("\x00\x4d", 2));
    streamWithoutItsEnd.setSize (streamWithoutItsEnd.getSize() - 4);
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } files[] = {
        { "empty", {} },
        { "text", juce::MemoryBlock ("not a picture", 13) },
        { "PNG signature only", firstBytes (png, 8) },
        { "PNG with a filter type that does not exist", pngWithBadFilter (64, 48, 20) },
        { "PNG cut in its data", firstBytes (png, png.getSize() - 20) },
        { "PNG header with a wrong checksum", badHeaderChecksum },
        { "PNG whose zlib stream has a wrong checksum after its rows", pngFileOf (pixel, badStreamChecksum) },
        // The image data is read to its end after the last row, as libpng reads it.
        { "PNG whose last image data chunk has a wrong checksum", badImageDataChecksum },
        { "PNG whose zlib stream ends without its checksum after its rows", pngFileOf (pixel, streamWithoutItsEnd) },
        { "JPEG cut in its header", firstBytes (jpeg, 100) },
        { "JPEG cut in half", firstBytes (jpeg, jpeg.getSize() / 2) },
        { "progressive JPEG cut in half", firstBytes (progressiveJpeg, progressiveJpeg.getSize() / 2) },
        { "arithmetic-coded JPEG cut in half", firstBytes (photoArithmeticJpeg, photoArithmeticJpeg.getSize() / 2) },
        // Its encoder left its last zero bytes out for the end marker to stand for: data that
        // runs into the end of the file instead cannot be told from data cut short.
        { "arithmetic-coded JPEG without its end marker", jpegWithoutEndMarker (photoArithmeticJpeg) },
        { "progressive JPEG without its last scan", jpegCutBeforeLastScan (photoProgressiveJpeg) },
        // Behind an end marker, the missing data would decode as grey blocks.
        { "JPEG cut in half, its end marker put back", jpegCutWithEndMarker (photoJpeg, photoJpeg.getSize() / 2) },
        { "progressive JPEG cut in half, its end marker put back",
          jpegCutWithEndMarker (photoProgressiveJpeg, photoProgressiveJpeg.getSize() / 2) },
        { "JPEG with a Huffman table that cannot be", jpegWithBadHuffmanTable (jpeg) },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        EXPECT_FALSE (loadPicture (file.bytes).isValid());
    }
    // The hand-made PNG itself is sound: without the bad filter type it decodes.
    EXPECT_EQ (loadPicture (pngWithBadFilter (64, 48, -1)).getBounds(), juce::Rectangle<int> (64, 48));
}

namespace
{
/** Whether decoding the bytes gave a picture, and how far it made memory grow, in a process
    of its own: stopped if it is still at work after a bound far beyond what decoding takes,
    and it must take under a second of processor time. */
testsupport::InChild decodeInChild (const juce::MemoryBlock& bytes)
{
    constexpr int stopAfterMs = 20000;
    constexpr double mostProcessorSeconds = 1.0;
    const auto result = testsupport::runInChild ([&bytes] {
        return bootpicture::decodePicture (bytes.getData(), bytes.getSize()).width > 0;
    }, stopAfterMs);
    EXPECT_TRUE (result.ended) << "the decoding process " << result.howItEnded();
    EXPECT_LT (result.processorSeconds, mostProcessorSeconds);
    return result;
}
} // namespace

TEST (BootPictureRules, SizesAFileOnlyClaimsAreRefusedBeforeAnythingIsAllocated)
{
    // Files whose headers claim pictures of hundreds of megapixels: the decoder must not take
    // memory for the claim (a picture of 16000 x 12000 is 768 MB) before it finds out.
    const auto smallJpeg = jpegOf (testPicture (64, 48));
    const auto smallProgressiveJpeg = jpegWrittenByLibjpeg (testPicture (64, 48), true);
    JpegWriting arithmetic, wideLuma;
    arithmetic.arithmetic = true;
    wideLuma.lumaWide = 4;
    const auto smallArithmeticJpeg = jpegWrittenByLibjpeg (testPicture (64, 48), arithmetic);
    const auto smallWideLumaJpeg = jpegWrittenByLibjpeg (testPicture (64, 48), wideLuma);
    constexpr size_t tiny = 10000;
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        size_t mostBytes; ///< the file is shorter
    } files[] = {
        { "PNG claiming 20000 x 20000", pngClaiming (20000, 20000), tiny },
        { "PNG claiming 16000 x 12000", pngClaiming (16000, 12000), tiny },
        { "JPEG claiming 20000 x 20000", jpegClaiming (smallJpeg, 20000, 20000), tiny },
        { "JPEG claiming 16000 x 12000", jpegClaiming (smallJpeg, 16000, 12000), tiny },
        { "progressive JPEG claiming 16000 x 12000", jpegClaiming (smallProgressiveJpeg, 16000, 12000), tiny },
        // No count of bytes holds an arithmetic-coded file (see below), but the sizes taken do.
        { "arithmetic-coded JPEG claiming 20000 x 20000", jpegClaiming (smallArithmeticJpeg, 20000, 20000), tiny },
        // Long enough for a bit per block of the chroma (65,536 bytes), not of the luma too.
        { "JPEG with 4 x 2 luma claiming 16384 x 16384", jpegPaddedTo (jpegClaiming (smallWideLumaJpeg, 16384, 16384), 66000), 70000 },
        // Long enough for a bit per block (196,608 bytes), with the data of a small picture:
        // it runs out after a few rows, and a decoder would go on with grey blocks.
        { "JPEG claiming 8192 x 8192, its data cut short behind the end marker",
          jpegPaddedTo (jpegClaiming (smallJpeg, 8192, 8192), 197000), 200000 },
        { "progressive JPEG claiming 8192 x 8192, its data cut short behind the end marker",
          jpegPaddedTo (jpegClaiming (smallProgressiveJpeg, 8192, 8192), 197000), 200000 },
        { "JPEG claiming 8192 x 8192, its data cut short",
          jpegWithoutEndMarker (jpegPaddedTo (jpegClaiming (smallJpeg, 8192, 8192), 197000)), 200000 },
    };
    constexpr long mostGrowthKilobytes = 100 * 1024;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        ASSERT_GT (file.bytes.getSize(), 0u);
        ASSERT_LT (file.bytes.getSize(), file.mostBytes);
        const auto result = decodeInChild (file.bytes);
        EXPECT_FALSE (result.answer);
        EXPECT_LT (result.grownKilobytes, mostGrowthKilobytes);
    }
}

TEST (BootPictureRules, PngDataThatDoesNotInflateToItsRowsIsRefusedBeforeTheyAreTaken)
{
    // Each file's image data is long enough for its pixels at deflate's largest ratio (1032),
    // but does not inflate to them; the rows, at four bytes a pixel, would take a gigabyte.
    PngHeader greyBits, rgba, interlacedGreyBits;
    greyBits.width = greyBits.height = rgba.width = rgba.height = 16384;
    greyBits.bitDepth = 1;
    greyBits.colourType = PNG_COLOR_TYPE_GRAY;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    interlacedGreyBits = greyBits;
    interlacedGreyBits.interlaced = true;
    const auto afterZlibHeader = [] (const juce::MemoryBlock& data) {
        juce::MemoryBlock stream ("\x78\x9c", 2);
        stream.append (data.getData(), data.getSize());
        return stream;
    };
    const struct
    {
        const char* name;
        PngHeader header;
        juce::MemoryBlock imageData;
    } files[] = {
        { "1-bit grey, 33 KB of random bytes", greyBits, randomBytes (33 * 1024, 1) },
        { "8-bit RGBA, 1 MB of random bytes", rgba, randomBytes (1024 * 1024, 2) },
        { "interlaced 1-bit grey, 33 KB of random bytes", interlacedGreyBits, randomBytes (33 * 1024, 3) },
        { "1-bit grey, a zlib header and 33 KB of random bytes", greyBits, afterZlibHeader (randomBytes (33 * 1024, 4)) },
        { "8-bit RGBA, a zlib header and 1 MB of random bytes", rgba, afterZlibHeader (randomBytes (1024 * 1024, 5)) },
        // Sound deflate data that ends far too early: random bytes do not shrink.
        { "1-bit grey, its data inflating to 40 KB", greyBits, zlibOf (randomBytes (40 * 1024, 6)) },
        { "8-bit RGBA, its data inflating to 1.1 MB", rgba, zlibOf (randomBytes (1100 * 1024, 7)) },
    };
    constexpr int stopAfterMs = 20000;
    constexpr double mostProcessorSeconds = 0.1;
    constexpr long mostGrowthKilobytes = 50 * 1024;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        const uint64_t bitsPerPixel = (uint64_t) file.header.bitDepth * (file.header.colourType == PNG_COLOR_TYPE_GRAY ? 1 : 4);
        ASSERT_GE ((uint64_t) file.imageData.getSize() * 1032,
                   (uint64_t) file.header.width * (uint64_t) file.header.height * bitsPerPixel / 8);
        const auto bytes = pngFileOf (file.header, file.imageData);
        const auto result = testsupport::runInChild ([&bytes] {
            return bootpicture::decodePicture (bytes.getData(), bytes.getSize()).width > 0;
        }, stopAfterMs);
        EXPECT_TRUE (result.ended) << "the decoding process " << result.howItEnded();
        EXPECT_FALSE (result.answer);
        EXPECT_LT (result.processorSeconds, mostProcessorSeconds);
        EXPECT_LT (result.grownKilobytes, mostGrowthKilobytes);
    }
}

TEST (BootPictureRules, PngDataOfExactlyItsRowsDecodesAndOneByteLessDoesNot)
{
    // Zeros are rows of black, each with the filter type "none". An interlaced picture holds a
    // filter byte for each row of each of its seven passes that has a pixel; small ones leave
    // passes empty.
    const struct
    {
        int width, height, bitDepth, colourType;
        bool interlaced;
        size_t rowBytes; ///< what the rows take inflated
    } cases[] = {
        { 5, 3, 8, PNG_COLOR_TYPE_GRAY, false, 18 },
        { 5, 3, 8, PNG_COLOR_TYPE_GRAY, true, 22 },
        { 37, 21, 1, PNG_COLOR_TYPE_GRAY, true, 163 },
        { 1, 1, 8, PNG_COLOR_TYPE_RGB, true, 4 },
        { 2, 7, 16, PNG_COLOR_TYPE_RGB, true, 95 },
        { 13, 9, 4, PNG_COLOR_TYPE_GRAY, true, 82 },
        { 64, 48, 8, PNG_COLOR_TYPE_RGB, false, 9264 },
        { 64, 48, 8, PNG_COLOR_TYPE_RGB, true, 9306 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", " + juce::String (c.bitDepth)
                      + " bits" + (c.interlaced ? ", interlaced" : ""));
        const auto header = pngHeaderOf (c);
        const auto wholeFile = pngFileOf (header, zlibOf (juce::MemoryBlock (c.rowBytes, true)));
        const auto whole = bootpicture::decodePicture (wholeFile.getData(), wholeFile.getSize());
        EXPECT_EQ (whole.width, c.width);
        EXPECT_EQ (whole.height, c.height);
        int pixelsNotBlack = 0;
        for (const auto& row : whole.rows)
            for (size_t i = 0; i < row.size(); i += 4)
                pixelsNotBlack += row[i] != 0 || row[i + 1] != 0 || row[i + 2] != 0 || row[i + 3] != 0xff ? 1 : 0;
        EXPECT_EQ (pixelsNotBlack, 0);

        const auto oneByteShort = pngFileOf (header, zlibOf (juce::MemoryBlock (c.rowBytes - 1, true)));
        EXPECT_EQ (bootpicture::decodePicture (oneByteShort.getData(), oneByteShort.getSize()).width, 0);
    }
}

namespace
{
/** A PNG format libpng writes and the 8-bit RGBA it decodes to. */
struct SoundPng
{
    const char* name;
    int width, height, bitDepth, colourType;
    bool interlaced;
    bool oneColour = false;
};

/** A different sample in most pixels and channels, across the whole range of the depth. */
unsigned sampleAt (const SoundPng& c, int x, int y, int channel)
{
    const unsigned most = (1u << c.bitDepth) - 1;
    if (c.oneColour)
        return (most / 3) * (unsigned) (channel + 1) & most;
    return ((unsigned) (x * 977 + y * 131 + channel * 4099 + x * y) * 37u) & most;
}

png_color paletteColour (unsigned index)
{
    return { (png_byte) (index * 3), (png_byte) (255 - index), (png_byte) (index * 11) };
}

/** The case's picture as libpng writes it, and the 8-bit RGBA rows it decodes to. */
juce::MemoryBlock soundPngOf (const SoundPng& c, std::vector<std::vector<uint8_t>>* decodesTo, const PngWriting& how = {})
{
    const int channels = testsupport::pngChannelsOf (c.colourType);
    const size_t rowBytes = ((size_t) c.width * (size_t) channels * (size_t) c.bitDepth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows ((size_t) c.height, std::vector<uint8_t> (rowBytes));
    auto& expected = *decodesTo;
    expected.assign ((size_t) c.height, std::vector<uint8_t> ((size_t) c.width * 4));
    std::vector<png_color> palette;
    if (c.colourType == PNG_COLOR_TYPE_PALETTE)
        for (unsigned i = 0; i < (1u << c.bitDepth); ++i)
            palette.push_back (paletteColour (i));
    const unsigned most = (1u << c.bitDepth) - 1;
    // libpng widens grey below 8 bits to the whole range and keeps the high byte of 16.
    const auto eightBits = [&c, most] (unsigned v) {
        return (uint8_t) (c.bitDepth == 16 ? v >> 8 : v * 255 / most);
    };
    for (int y = 0; y < c.height; ++y)
    {
        auto& row = rows[(size_t) y];
        for (int x = 0; x < c.width; ++x)
        {
            unsigned samples[4] {};
            for (int ch = 0; ch < channels; ++ch)
            {
                const unsigned v = samples[ch] = sampleAt (c, x, y, ch);
                const size_t bit = ((size_t) x * (size_t) channels + (size_t) ch) * (size_t) c.bitDepth;
                if (c.bitDepth == 16)
                {
                    row[bit / 8] = (uint8_t) (v >> 8);
                    row[bit / 8 + 1] = (uint8_t) v;
                }
                else
                {
                    row[bit / 8] |= (uint8_t) (v << (8 - c.bitDepth - (int) (bit % 8)));
                }
            }
            auto* rgba = &expected[(size_t) y][(size_t) x * 4];
            if (c.colourType == PNG_COLOR_TYPE_PALETTE)
            {
                const auto colour = paletteColour (samples[0]);
                rgba[0] = colour.red;
                rgba[1] = colour.green;
                rgba[2] = colour.blue;
                rgba[3] = 0xff;
            }
            else if (channels <= 2)
            {
                rgba[0] = rgba[1] = rgba[2] = eightBits (samples[0]);
                rgba[3] = channels == 2 ? eightBits (samples[1]) : 0xff;
            }
            else
            {
                for (int ch = 0; ch < 3; ++ch)
                    rgba[ch] = eightBits (samples[ch]);
                rgba[3] = channels == 4 ? eightBits (samples[3]) : 0xff;
            }
        }
    }
    return pngWrittenByLibpng (pngHeaderOf (c), rows, palette, how);
}

/** The file decodes through ours to exactly the rows expected, and through the page's loader. */
void expectPngDecodesTo (const juce::MemoryBlock& file, const SoundPng& c, const std::vector<std::vector<uint8_t>>& expected)
{
    ASSERT_GT (file.getSize(), 0u);
    const auto decoded = bootpicture::decodePicture (file.getData(), file.getSize());
    EXPECT_EQ (decoded.width, c.width);
    EXPECT_EQ (decoded.height, c.height);
    if (decoded.rows.size() != expected.size())
        return;
    EXPECT_EQ (decoded.hasAlpha, (c.colourType & PNG_COLOR_MASK_ALPHA) != 0);
    int differingRows = 0;
    for (size_t y = 0; y < expected.size(); ++y)
        differingRows += decoded.rows[y] != expected[y] ? 1 : 0;
    EXPECT_EQ (differingRows, 0);
    EXPECT_EQ (loadPicture (file).getBounds(), juce::Rectangle<int> (c.width, c.height));
}
} // namespace

TEST (BootPictureRules, SoundInterlacedAndSixteenBitPngsDecodeToTheirPixels)
{
    const SoundPng files[] = {
        { "interlaced 1-bit grey", 37, 21, 1, PNG_COLOR_TYPE_GRAY, true },
        { "interlaced 2-bit grey of 5 x 3, some passes empty", 5, 3, 2, PNG_COLOR_TYPE_GRAY, true },
        { "interlaced 4-bit palette", 13, 9, 4, PNG_COLOR_TYPE_PALETTE, true },
        { "interlaced 8-bit RGB of 1 x 1", 1, 1, 8, PNG_COLOR_TYPE_RGB, true },
        { "interlaced 8-bit RGB of 2 x 7", 2, 7, 8, PNG_COLOR_TYPE_RGB, true },
        { "interlaced 8-bit RGBA", 64, 48, 8, PNG_COLOR_TYPE_RGB_ALPHA, true },
        { "interlaced 16-bit RGB", 37, 21, 16, PNG_COLOR_TYPE_RGB, true },
        { "interlaced 16-bit grey and alpha", 37, 21, 16, PNG_COLOR_TYPE_GRAY_ALPHA, true },
        { "interlaced 16-bit RGBA of 640 x 480", 640, 480, 16, PNG_COLOR_TYPE_RGB_ALPHA, true },
        { "interlaced 8-bit RGB of 1600 x 1200 of one colour", 1600, 1200, 8, PNG_COLOR_TYPE_RGB, true, true },
        { "16-bit grey", 37, 21, 16, PNG_COLOR_TYPE_GRAY, false },
        { "16-bit RGB", 37, 21, 16, PNG_COLOR_TYPE_RGB, false },
        { "16-bit RGBA", 37, 21, 16, PNG_COLOR_TYPE_RGB_ALPHA, false },
        { "16-bit RGB of 1600 x 1200 of one colour", 1600, 1200, 16, PNG_COLOR_TYPE_RGB, false, true },
    };
    for (const auto& c : files)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::vector<uint8_t>> expected;
        const auto file = soundPngOf (c, &expected);
        expectPngDecodesTo (file, c, expected);
    }
}

namespace
{
using bootpicture::DecodeEnd;

const char* nameOf (DecodeEnd end)
{
    switch (end)
    {
        case DecodeEnd::decoded: return "decoded";
        case DecodeEnd::refused: return "refused";
        case DecodeEnd::tooLarge: return "too large";
        case DecodeEnd::tooManyScans: return "too many scans";
        case DecodeEnd::blocksNotHeld: return "blocks not held";
        case DecodeEnd::overlong: return "overlong";
        case DecodeEnd::stopped: return "stopped";
    }
    return "?";
}

/** Where a crafted file's decode is to end. */
struct Ending
{
    DecodeEnd end;
    int scan = -1;              ///< the JPEG scan it ends in; -1 for any
    unsigned mostScanRows = ~0u; ///< the most rows of blocks of that scan read by then
};

/** A crafted file, where decoding it ends, and the most memory that may take; and, where only
    the time tells what the decoder skipped, the most processor time (0 for no bound). */
struct CostlyFile
{
    const char* name;
    juce::MemoryBlock bytes;
    Ending ending;
    long mostGrowthKilobytes;
    double mostProcessorSeconds = 0.0;
};

/** Decodes the file in a process of its own (stopped only if it hangs): it ends where it is to,
    within its memory. What a decode has done tells where it was refused, whatever the machine's
    load. */
testsupport::InChild expectDecodingCostsAtMost (const CostlyFile& file)
{
    constexpr int hangsAfterMs = 4 * waits::deadlineMs;
    const auto& bytes = file.bytes;
    const auto& ending = file.ending;
    const auto endsAsExpected = [&] (const bootpicture::DecodedPicture& decoded) {
        return decoded.end == ending.end && (ending.scan < 0 || decoded.scan == ending.scan)
               && decoded.scanRows <= ending.mostScanRows && (decoded.width > 0) == (ending.end == DecodeEnd::decoded);
    };
    const auto result = testsupport::runInChild ([&] {
        return endsAsExpected (bootpicture::decodePicture (bytes.getData(), bytes.getSize()));
    }, hangsAfterMs);
    EXPECT_TRUE (result.ended) << "the decoding process " << result.howItEnded();
    if (result.ended && ! result.answer)
    {
        const auto decoded = bootpicture::decodePicture (bytes.getData(), bytes.getSize());
        ADD_FAILURE() << "expected " << nameOf (ending.end) << " in scan " << ending.scan << " within "
                      << ending.mostScanRows << " rows of blocks; ended " << nameOf (decoded.end) << " in scan "
                      << decoded.scan << " after " << decoded.scanRows << " rows of blocks, " << decoded.width
                      << " x " << decoded.height;
    }
    EXPECT_LT (result.grownKilobytes, file.mostGrowthKilobytes);
    if (file.mostProcessorSeconds > 0.0)
    {
        EXPECT_LT (result.processorSeconds, file.mostProcessorSeconds);
    }
    return result;
}
} // namespace

TEST (BootPictureRules, JpegsAreRefusedAtTheFirstScanBeyondWhatAnEncoderWrites)
{
    // A scan of no coefficients costs a few hundred bytes and a pass over every block. The scans
    // are counted as libjpeg starts them: junk markers in the coded data that it skips hide them
    // from any walk over the markers. The 65th is refused before any of its blocks is read.
    constexpr long mostGrowthKilobytes = 100 * 1024;
    const Ending at65th { DecodeEnd::tooManyScans, 65, 0 };
    const auto photo = testPicture (400, 240);
    JpegWriting scripted65, scripted65Restarts;
    scripted65.progressive = scripted65Restarts.progressive = true;
    scripted65.scans = scripted65Restarts.scans = 65;
    scripted65Restarts.restartRows = 1;
    const auto hiddenOf = [] (int side, int acScans) {
        testsupport::EmptyScans how;
        how.side = side;
        how.acScans = acScans;
        how.restarts = true;
        return jpegWithScansHidden (jpegOfEmptyScans (how), { 0x02, 0xbf });
    };
    const auto hidden201 = hiddenOf (64, 201), hidden301 = hiddenOf (64, 301);
    // All but the first scan hidden: at most one restart marker apart, chained.
    ASSERT_GT (hidden201.getSize(), 0u);
    const CostlyFile small[] = {
        { "grey 64 x 48, a DC scan and 64 empty AC scans", jpegOfEmptyScans (64, 64), at65th, mostGrowthKilobytes },
        { "written by libjpeg with a script of 65 scans", jpegWrittenByLibjpeg (photo, scripted65), at65th,
          mostGrowthKilobytes },
        { "grey 64 x 64, 201 empty AC scans behind junk markers 0x02 and 0xbf", hidden201, at65th, mostGrowthKilobytes },
        { "grey 64 x 64, 301 empty AC scans behind junk markers", hidden301, at65th, mostGrowthKilobytes },
        { "written by libjpeg with a script of 65 scans and restarts, 64 behind junk markers",
          jpegWithScansHidden (jpegWrittenByLibjpeg (photo, scripted65Restarts), { 0x02, 0xbf }), at65th,
          mostGrowthKilobytes },
    };
    for (const auto& file : small)
    {
        SCOPED_TRACE (file.name);
        expectDecodingCostsAtMost (file);
    }

    // Grey 16384 x 16384 has 4,194,304 blocks, which the DC scan holds a bit for: its
    // coefficients take 512 MB. A sound file of that many scans costs the same: the 64 scans
    // before the first one beyond are decoded, and nothing tells the files apart before.
    constexpr long mostGrowthKilobytesForAllScans = 600 * 1024;
    const CostlyFile large[] = {
        { "grey 16384 x 16384, a DC scan and 100 empty AC scans", jpegOfEmptyScans (16384, 100), at65th,
          mostGrowthKilobytesForAllScans },
        { "grey 16384 x 16384, a DC scan and 1,000 empty AC scans", jpegOfEmptyScans (16384, 1000), at65th,
          mostGrowthKilobytesForAllScans },
        { "grey 16384 x 16384, a DC scan and 1,001 empty AC scans behind junk markers", hiddenOf (16384, 1001),
          at65th, mostGrowthKilobytesForAllScans },
    };
    for (const auto& file : large)
    {
        SCOPED_TRACE (file.name);
        expectDecodingCostsAtMost (file);
    }

    // Up to 64 scans are taken, however the file lays them out.
    const auto jpegFollowedBy = [] (juce::MemoryBlock jpeg, const juce::MemoryBlock& after) {
        jpeg.append (after.getData(), after.getSize());
        return jpeg;
    };
    JpegWriting grey, scripted30, scripted64, greyScripted64, restarts, arithmetic;
    grey.grey = greyScripted64.grey = true;
    grey.progressive = scripted30.progressive = scripted64.progressive = greyScripted64.progressive = true;
    restarts.progressive = arithmetic.progressive = true;
    scripted30.scans = 30;
    scripted64.scans = greyScripted64.scans = 64;
    restarts.restartRows = 1;
    arithmetic.arithmetic = true;
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } soundFiles[] = {
        { "baseline", jpegWrittenByLibjpeg (photo, false) },
        { "progressive, the library's script", jpegWrittenByLibjpeg (photo, true) },
        { "grey progressive, the library's script", jpegWrittenByLibjpeg (photo, grey) },
        { "progressive with restart markers", jpegWrittenByLibjpeg (photo, restarts) },
        { "arithmetic-coded progressive", jpegWrittenByLibjpeg (photo, arithmetic) },
        { "progressive, a script of 30 scans", jpegWrittenByLibjpeg (photo, scripted30) },
        { "progressive, a script of 64 scans", jpegWrittenByLibjpeg (photo, scripted64) },
        { "grey progressive, a script of 64 scans", jpegWrittenByLibjpeg (photo, greyScripted64) },
        { "progressive, a script of 64 scans, with garbage between markers",
          jpegWithGarbageBetweenMarkers (jpegWrittenByLibjpeg (photo, scripted64)) },
        // Scans the decoder never reads do not count.
        { "progressive, a script of 64 scans, a thumbnail of 71 scans in a segment before them",
          jpegWithThumbnail (jpegWrittenByLibjpeg (photo, scripted64), jpegOfEmptyScans (16, 70)) },
        { "progressive, a script of 64 scans, then a file of 71 scans after its end marker",
          jpegFollowedBy (jpegWrittenByLibjpeg (photo, scripted64), jpegOfEmptyScans (16, 70)) },
    };
    for (const auto& file : soundFiles)
    {
        SCOPED_TRACE (file.name);
        expectDecodesAsTheFramework (file.bytes);
    }

    // 64 scans behind junk markers: libjpeg skips the junk and decodes the file as it was.
    JpegWriting scripted64Restarts = scripted64, greyScripted64Restarts = greyScripted64;
    scripted64Restarts.restartRows = greyScripted64Restarts.restartRows = 1;
    for (const auto& how : { scripted64Restarts, greyScripted64Restarts })
    {
        SCOPED_TRACE (how.grey ? "grey, 64 scans, 63 behind junk markers" : "colour, 64 scans, 63 behind junk markers");
        const auto plain = jpegWrittenByLibjpeg (photo, how);
        const auto hidden = jpegWithScansHidden (plain, { 0x02, 0xbf });
        ASSERT_GT (hidden.getSize(), plain.getSize());
        expectDecodesAsTheFramework (hidden, plain);
    }

    // Made by hand, 64 scans: every pixel mid grey.
    const auto handMade = jpegOfEmptyScans (64, 63);
    const auto decoded = bootpicture::decodePicture (handMade.getData(), handMade.getSize());
    ASSERT_EQ (decoded.rows.size(), 64u);
    int notMidGrey = 0;
    for (const auto& row : decoded.rows)
        for (size_t i = 0; i < row.size(); i += 4)
            notMidGrey += row[i] != 128 || row[i + 1] != 128 || row[i + 2] != 128 ? 1 : 0;
    EXPECT_EQ (notMidGrey, 0);
}

TEST (BootPictureRules, HuffmanJpegsWhoseCodedDataCannotHoldTheBlocksReachedAreRefusedAsTheyAreRead)
{
    // A Huffman-coded block takes a bit at least the first time a scan reaches it; comments make
    // these files long enough for a bit per block, but only the coded data libjpeg reads counts
    // against the blocks its scans reach. Each is refused in its first scan's first rows.
    constexpr long mostGrowthKilobytes = 100 * 1024;
    constexpr size_t paddedBytes = 25 * 65536;
    JpegWriting huffmanScripted64;
    huffmanScripted64.progressive = true;
    huffmanScripted64.scans = 64;
    const auto small = testPicture (64, 48);
    const auto emptied = [] (const juce::MemoryBlock& jpeg, int side) {
        return jpegPaddedTo (jpegClaiming (jpegWithoutCodedData (jpeg), side, side), paddedBytes);
    };
    // The AC scan of grey 16384 x 16384 first, each half row of blocks a run of empty blocks of
    // two bytes between restart markers; before the first marker, in the first row, a junk
    // marker and 790 KB of zeros, which libjpeg skips as it looks for it: skipped bytes are no
    // coded data.
    testsupport::EmptyScans junk;
    junk.side = 16384;
    junk.acScans = 1;
    junk.dcScan = false;
    junk.restarts = true;
    junk.intervalsPerRow = 2;
    junk.junkBeforeFirstRestart = 790 * 1024;
    const Ending refusedAtOnce { DecodeEnd::refused, 1, 0 };
    const CostlyFile files[] = {
        { "colour 16384 x 16384, 64 scans, no coded data, 1.6 MB of comments",
          emptied (jpegWrittenByLibjpeg (small, huffmanScripted64), 16384), refusedAtOnce, mostGrowthKilobytes },
        { "sequential 16384 x 16384, no coded data, 1.6 MB of comments", emptied (jpegOf (small), 16384),
          refusedAtOnce, mostGrowthKilobytes },
        { "grey 16384 x 16384, its coded data junk before the first restart marker", jpegOfEmptyScans (junk),
          { DecodeEnd::blocksNotHeld, 1, 2 }, mostGrowthKilobytes },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        ASSERT_GT (file.bytes.getSize(), 790u * 1024);
        expectDecodingCostsAtMost (file);
    }

    // Junk markers before restart markers that skip no coded data leave a sound file as it was.
    JpegWriting restarts;
    restarts.progressive = true;
    restarts.restartRows = 1;
    const auto plain = jpegWrittenByLibjpeg (testPicture (400, 240), restarts);
    const auto withJunk = jpegWithScansHidden (plain, { 0x02 });
    ASSERT_GT (withJunk.getSize(), plain.getSize());
    expectDecodesAsTheFramework (withJunk, plain);
}

TEST (BootPictureRules, SoundArithmeticCodedJpegsDecodeHoweverFewBytesTheirBlocksTake)
{
    // Arithmetic coding spends far less than a bit on a block that repeats: smooth pictures
    // beyond 2^17 blocks hold a few bits a block or less (2048 x 1536 without subsampling is
    // 147,456 blocks), and their progressive DC scans fewer still.
    const auto sky = [] (int w, int h) {
        juce::Image image (juce::Image::RGB, w, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (40 + y * 60 / h), (juce::uint8) (90 + y * 80 / h),
                                                      (juce::uint8) (200 + x * 40 / w)));
        return image;
    };
    const auto photo = sky (2048, 1536);
    for (const bool progressive : { false, true })
        for (const int quality : { 50, 75, 90 })
        {
            SCOPED_TRACE ((progressive ? "progressive, quality " : "sequential, quality ") + juce::String (quality));
            JpegWriting how;
            how.arithmetic = true;
            how.progressive = progressive;
            how.quality = quality;
            how.lumaWide = how.lumaHigh = 1;
            const auto jpeg = jpegWrittenByLibjpeg (photo, how);
            expectDecodesAsTheFramework (jpeg);
        }

    // Files of no coded data are taken as well, at the cost of a sound picture of their size;
    // the scan count still holds them.
    JpegWriting arithmetic, arithmeticScripted64, arithmeticScripted65;
    arithmetic.arithmetic = arithmeticScripted64.arithmetic = arithmeticScripted65.arithmetic = true;
    arithmeticScripted64.progressive = arithmeticScripted65.progressive = true;
    arithmeticScripted64.scans = 64;
    arithmeticScripted65.scans = 65;
    const auto small = testPicture (64, 48);
    const auto emptied = [] (const juce::MemoryBlock& jpeg, int side) {
        return jpegClaiming (jpegWithoutCodedData (jpeg), side, side);
    };
    const CostlyFile files[] = {
        { "colour 2048 x 2048, 64 scans, no coded data", emptied (jpegWrittenByLibjpeg (small, arithmeticScripted64), 2048),
          { DecodeEnd::decoded }, 100 * 1024 },
        { "sequential 2048 x 2048, no coded data", emptied (jpegWrittenByLibjpeg (small, arithmetic), 2048),
          { DecodeEnd::decoded }, 100 * 1024 },
        { "colour 4096 x 4096, 65 scans, no coded data", emptied (jpegWrittenByLibjpeg (small, arithmeticScripted65), 4096),
          { DecodeEnd::tooManyScans, 65, 0 }, 100 * 1024 },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        expectDecodingCostsAtMost (file);
    }
}

TEST (BootPictureRules, JpegsNeedingMoreThanTheLibrarysBoundAreRefusedAtOnce)
{
    // Three components of 16384 x 16384 without subsampling, each block mid grey and a bit of
    // coded data: a sound file whose coefficients would take 1.5 GB. 100 megapixels of four
    // components take 800 MB and are taken.
    testsupport::EmptyScans colour;
    colour.side = 16384;
    colour.components = 3;
    const CostlyFile file { "colour 16384 x 16384 progressive without subsampling", jpegOfEmptyScans (colour),
                            { DecodeEnd::tooLarge, -1, 0 }, 100 * 1024 };
    expectDecodingCostsAtMost (file);

    // The same at 1024 x 1024 decodes, mid grey.
    colour.side = 1024;
    const auto smaller = jpegOfEmptyScans (colour);
    const auto decoded = bootpicture::decodePicture (smaller.getData(), smaller.getSize());
    ASSERT_EQ (decoded.rows.size(), 1024u);
    EXPECT_EQ (decoded.rows[512][2048], 128);
}

namespace
{
/** The largest difference of any channel between a decoded picture and the colours expected. */
int largestDifference (const bootpicture::DecodedPicture& decoded, const std::function<uint32_t (int, int)>& expected)
{
    int largest = 0;
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x)
        {
            const auto* pixel = decoded.rows[(size_t) y].data() + x * 4;
            const auto c = expected (x, y);
            largest = juce::jmax (largest, std::abs ((int) pixel[0] - (int) ((c >> 16) & 0xff)),
                                  std::abs ((int) pixel[1] - (int) ((c >> 8) & 0xff)), std::abs ((int) pixel[2] - (int) (c & 0xff)));
            largest = juce::jmax (largest, 255 - (int) pixel[3]);
        }
    return largest;
}
} // namespace

TEST (BootPictureRules, CmykJpegsDecodeToTheColoursTheirWritersMeant)
{
    // Print workflows write CMYK, every value inverted, with an Adobe marker or without one.
    // Made here from known colours: each decodes back to them within what the JPEG itself loses.
    const auto colourAt = [] (int x, int y) {
        return (uint32_t) (((x * 255 / 199) << 16) | ((y * 255 / 149) << 8) | ((x + y) * 255 / 348));
    };
    constexpr int mostLoss = 12;
    const struct
    {
        const char* name;
        bool adobe, ycck;
    } kinds[] = {
        { "CMYK, inverted, no Adobe marker", false, false },
        { "CMYK, inverted, Adobe marker", true, false },
        { "YCCK, inverted, Adobe marker", true, true },
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto jpeg = cmykJpegOf (200, 150, colourAt, kind.adobe, kind.ycck);
        const auto decoded = bootpicture::decodePicture (jpeg.getData(), jpeg.getSize());
        ASSERT_EQ (decoded.width, 200);
        ASSERT_EQ (decoded.height, 150);
        EXPECT_FALSE (decoded.hasAlpha);
        EXPECT_LE (largestDifference (decoded, colourAt), mostLoss);
    }

    // As ImageMagick and Pillow wrote them, to the RGB each of them decodes its file to (their
    // rounding differs from ours by one at most).
    constexpr int mostRoundingApart = 1;
    // Pillow's file without its Adobe marker decodes as Pillow decodes it, not as a negative.
    for (const char* written : { "imagemagick-cmyk", "pil-cmyk", "pil-cmyk-no-adobe" })
    {
        SCOPED_TRACE (written);
        const auto folder = juce::File (MAROVISTA_TESTDATA_DIR).getChildFile ("pictures");
        juce::MemoryBlock jpeg;
        ASSERT_TRUE (folder.getChildFile (juce::String (written) + ".jpg").loadFileAsData (jpeg));
        const auto meant = juce::ImageFileFormat::loadFrom (folder.getChildFile (juce::String (written) + "-rgb.png"));
        ASSERT_TRUE (meant.isValid());
        const auto decoded = bootpicture::decodePicture (jpeg.getData(), jpeg.getSize());
        ASSERT_EQ (decoded.width, meant.getWidth());
        ASSERT_EQ (decoded.height, meant.getHeight());
        EXPECT_LE (largestDifference (decoded, [&meant] (int x, int y) { return meant.getPixelAt (x, y).getARGB() & 0xffffff; }),
                   mostRoundingApart);
        // The page takes it as any other picture.
        EXPECT_EQ (loadPicture (jpeg).getBounds(), meant.getBounds());
    }
}

namespace
{
/** A decode's stop that counts the decoder's questions and says stop from one of them on. */
class CountingStop final : public bootpicture::DecodeStop
{
public:
    explicit CountingStop (int stopFrom = std::numeric_limits<int>::max()) : from (stopFrom) {}

    bool asked() const noexcept override { return ++questions >= from; }

    const int from;
    mutable int questions = 0;
};
} // namespace

TEST (BootPictureRules, ADecodeNoLongerWantedEndsAtItsNextStepWithoutAPicture)
{
    // Sound pictures that take a while: 4096 x 4096 black as 8-bit RGB rows, and grey of 64
    // scans. Each is decoded whole once, counting the decoder's questions whether to stop (at
    // least one a row); then it is told to stop at the question half way: it ends there, with
    // no picture, and hardly asks again.
    constexpr int side = 4096;
    PngHeader rgb;
    rgb.width = rgb.height = side;
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } files[] = {
        { "PNG", pngFileOf (rgb, zlibOfBytesThenZeros ({}, (uint64_t) side * (side * 3 + 1))) },
        { "JPEG", jpegOfEmptyScans (side, 63) },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        CountingStop never;
        const auto whole = bootpicture::decodePicture (file.bytes.getData(), file.bytes.getSize(), &never);
        ASSERT_EQ (whole.width, side);
        EXPECT_EQ (whole.end, DecodeEnd::decoded);
        EXPECT_GE (never.questions, side);

        CountingStop halfWay (never.questions / 2);
        const auto stopped = bootpicture::decodePicture (file.bytes.getData(), file.bytes.getSize(), &halfWay);
        EXPECT_EQ (stopped.width, 0);
        EXPECT_TRUE (stopped.rows.empty());
        EXPECT_EQ (stopped.end, DecodeEnd::stopped);
        EXPECT_LE (halfWay.questions, halfWay.from + 2);
    }

    // The page's picture is made from the rows one by one, and asked between them too.
    const auto& png = files[0].bytes;
    CountingStop never;
    juce::MemoryInputStream in (png, false);
    ASSERT_TRUE (bootpicture::loadPicture (in, &never).isValid());
    CountingStop whileCopying (never.questions - side / 2);
    juce::MemoryInputStream again (png, false);
    EXPECT_FALSE (bootpicture::loadPicture (again, &whileCopying).isValid());
    EXPECT_LE (whileCopying.questions, whileCopying.from + 2);
}

namespace
{
/** Rows in memory that count how far a decode has come: the rows asked for (each pass of an
    interlaced picture asks again) and the rows done. */
class CountedRows final : public bootpicture::PictureTarget
{
public:
    bool allocate (int w, int h, bool, bootpicture::RowLayout& layout) override
    {
        width = (size_t) w;
        rows.assign ((size_t) h, {});
        layout = {};
        return true;
    }

    uint8_t* row (int y) override
    {
        ++rowsAsked;
        auto& r = rows[(size_t) y];
        r.resize (width * 4);
        return r.data();
    }

    void rowDone (int) override { ++rowsDone; }

    int rowsAsked = 0, rowsDone = 0;

private:
    std::vector<std::vector<uint8_t>> rows;
    size_t width = 0;
};

/** Says stop once the decode has asked for so many rows, or done so many. */
class StopAtRows final : public bootpicture::DecodeStop
{
public:
    StopAtRows (const CountedRows& r, int asked, int done) : rows (r), atAsked (asked), atDone (done) {}

    bool asked() const noexcept override { return rows.rowsAsked >= atAsked || rows.rowsDone >= atDone; }

private:
    const CountedRows& rows;
    const int atAsked, atDone;
};
} // namespace

TEST (BootPictureRules, ADecodeNoLongerWantedTakesNoFurtherRow)
{
    // Pictures of one colour: thousands of rows come out of each read of the file, so only the
    // question between the rows ends the decode at the next one. The stop comes once half the
    // rows have been asked for, or once the first row of an interlaced picture is done (done
    // only after its last pass): no row is asked for or done after it.
    constexpr int side = 2048, never = std::numeric_limits<int>::max();
    PngHeader rgb, interlacedRgba;
    rgb.width = rgb.height = interlacedRgba.width = interlacedRgba.height = side;
    interlacedRgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    interlacedRgba.interlaced = true;
    const auto zeroFilters = [] (int, int) { return (uint8_t) 0; };
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int stopAtAsked, stopAtDone;
        int mostAsked, mostDone;
    } files[] = {
        { "PNG, half its rows", pngOfFilterBytes (rgb, zeroFilters), side / 2, never, side / 2, side / 2 },
        { "JPEG, half its rows", jpegOf (solid (side, side, juce::Colours::teal)), side / 2, never, side / 2, side / 2 },
        { "interlaced RGBA PNG, its first row done", pngOfFilterBytes (interlacedRgba, zeroFilters), never, 1,
          7 * side, 1 },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        CountedRows whole;
        bootpicture::MemorySource all (file.bytes.getData(), file.bytes.getSize());
        ASSERT_EQ (bootpicture::decodePicture (all, whole).end, DecodeEnd::decoded);
        ASSERT_EQ (whole.rowsDone, side);

        CountedRows rows;
        const StopAtRows stop (rows, file.stopAtAsked, file.stopAtDone);
        bootpicture::MemorySource source (file.bytes.getData(), file.bytes.getSize());
        const auto report = bootpicture::decodePicture (source, rows, &stop);
        EXPECT_EQ (report.end, DecodeEnd::stopped);
        EXPECT_EQ (report.width, 0);
        EXPECT_LE (rows.rowsAsked, file.mostAsked);
        EXPECT_LE (rows.rowsDone, file.mostDone);
    }
}

namespace
{
/** A JPEG of a smooth picture as libjpeg writes it, in the temporary folder: 64 different rows
    over and over, so that it is quick to make at any size. */
juce::File largeJpegFile (int width, int height)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("marovista-boot-test")
                    .getChildFile (juce::String ((int) ::getpid()) + "-large-" + juce::String (width) + "x"
                                   + juce::String (height) + ".jpg");
    std::vector<std::vector<JSAMPLE>> band (64, std::vector<JSAMPLE> ((size_t) width * 3));
    for (size_t r = 0; r < band.size(); ++r)
        for (size_t x = 0; x < (size_t) width; ++x)
        {
            band[r][x * 3] = (JSAMPLE) (x * 255 / (size_t) width);
            band[r][x * 3 + 1] = (JSAMPLE) (r * 4);
            band[r][x * 3 + 2] = (JSAMPLE) (128 + (x / 64) % 64);
        }
    const auto jpeg = testsupport::jpegCompressed (width, height, 3, JCS_RGB,
        [] (jpeg_compress_struct& j) { jpeg_set_quality (&j, 90, TRUE); },
        [&band] (int y, JSAMPLE* row) { std::memcpy (row, band[(size_t) y % band.size()].data(), band[0].size()); });
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (jpeg.getData(), jpeg.getSize()) ? file : juce::File();
}
} // namespace

TEST (BootPictureRules, ALargeJpegIsDecodedStraightIntoThePagesPicture)
{
    // 16384 x 16384 without alpha: the page's picture takes 768 MiB. The decode may add a fifth
    // of it and 64 MB for its own buffers; decoded rows held beside the picture doubled it.
    constexpr int side = 16384;
    const auto file = largeJpegFile (side, side);
    ASSERT_TRUE (file.existsAsFile());
    constexpr long pictureKilobytes = (long) side * side * 3 / 1024;
    constexpr long mostGrowthKilobytes = pictureKilobytes + pictureKilobytes / 5 + 64 * 1024;
    const auto result = testsupport::runInChild ([&file] {
        return bootpicture::loadPicture (file).getBounds() == juce::Rectangle<int> (side, side);
    }, 4 * waits::deadlineMs);
    file.deleteFile();
    EXPECT_TRUE (result.ended) << "the decoding process " << result.howItEnded();
    EXPECT_TRUE (result.answer);
    EXPECT_LT (result.grownKilobytes, mostGrowthKilobytes);
    // The child starts without the pages of the program's files it has not touched yet, so its
    // growth is measured a little short.
    EXPECT_GT (result.grownKilobytes, pictureKilobytes * 9 / 10) << "the picture was not written";
}

TEST (BootPictureRules, PicksWithoutEndCostNoMoreThanAPictureTheirHeaderDescribes)
{
    // Each pick is read in a process of its own while the test's writer feeds its pipe: the
    // decode ends by itself, refused or with the picture its header describes, within a second
    // of processor time and 100 MB, as a sound picture of 1024 x 768 does.
    constexpr double mostProcessorSeconds = 1.0;
    constexpr long mostGrowthKilobytes = 100 * 1024;
    for (const auto& c : endlessPicks)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<FedPipe> pipe;
        const auto file = endlessPickFile (c, pipe);
        ASSERT_NE (file, juce::File());
        const auto result = testsupport::runInChild ([&] { return ! bootpicture::loadPicture (file).isValid(); },
                                                     4 * waits::deadlineMs);
        EXPECT_TRUE (result.ended) << "the decoding process " << result.howItEnded();
        EXPECT_TRUE (result.answer);
        EXPECT_LT (result.processorSeconds, mostProcessorSeconds);
        EXPECT_LT (result.grownKilobytes, mostGrowthKilobytes);
    }
}

TEST (BootPictureRules, SegmentsBetweenJpegScansAreGivenUpAtWhatTablesTake)
{
    // After a scan the decoder reads segments up to the next one: tables, a few kilobytes. The
    // blocks of 4096 x 4096 may take 272 MB of scans; a stream that goes on with anything but a
    // scan after the first is given up after 16 MiB, whatever the picture's size.
    constexpr uint64_t segmentBytes = uint64_t { 16 } << 20;
    constexpr uint64_t buffersBeyond = uint64_t { 1 } << 20; // the pipe's and the decoder's
    testsupport::EmptyScans how;
    how.side = 4096;
    how.acScans = 1;
    const auto firstScan = jpegCutBeforeLastScan (testsupport::jpegOfEmptyScans (how));
    ASSERT_FALSE (firstScan.isEmpty());
    for (const auto then : { FedPipe::Then::zerosForever, FedPipe::Then::junkForever })
    {
        SCOPED_TRACE (then == FedPipe::Then::zerosForever ? "zeros" : "junk");
        FedPipe pipe ("segments", firstScan, then);
        ASSERT_TRUE (pipe.isReady());
        EXPECT_FALSE (bootpicture::loadPicture (pipe.getFile()).isValid());
        pipe.close();
        EXPECT_LT (pipe.bytesWritten(), firstScan.getSize() + segmentBytes + buffersBeyond);
    }
}

namespace
{
/** A stream of the bytes given that tells the length given (-1: none, as a pipe), and counts what
    is read of it. */
class CountedStream final : public juce::InputStream
{
public:
    CountedStream (const juce::MemoryBlock& b, juce::int64 told) : bytes (b), length (told) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= (juce::int64) bytes.getSize(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override
    {
        position = p;
        return true;
    }
    int read (void* out, int count) override
    {
        const auto n = (int) juce::jmin<juce::int64> (count, (juce::int64) bytes.getSize() - position);
        if (n <= 0)
            return 0;
        std::memcpy (out, static_cast<const char*> (bytes.getData()) + position, (size_t) n);
        position += n;
        taken += n;
        return n;
    }

    juce::int64 taken = 0;

private:
    const juce::MemoryBlock& bytes;
    const juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

namespace
{
/** Bytes in memory that count the reads made of them. */
class CountedReads final : public bootpicture::PictureSource
{
public:
    /** told: the source tells its length and can seek, as a file (else as a pipe). */
    explicit CountedReads (const juce::MemoryBlock& b, bool told = true) : bytes (b.getData(), b.getSize()), tells (told) {}

    long read (void* into, size_t count) override
    {
        ++reads;
        return bytes.read (into, count);
    }
    int64_t length() const override { return tells ? bytes.length() : -1; }
    bool seek (uint64_t position) override { return tells && bytes.seek (position); }

    int reads = 0;

private:
    bootpicture::MemorySource bytes;
    const bool tells;
};
} // namespace

TEST (BootPictureRules, PicksAreReadABufferAtATime)
{
    // libpng asks for a chunk as three reads, libjpeg for its data in pieces of its choosing;
    // each read of the pick fills a buffer of 64 KB instead, however small the pieces asked for.
    constexpr size_t bufferBytes = 64 << 10;
    PngHeader pixel;
    pixel.width = pixel.height = 1;
    pixel.colourType = PNG_COLOR_TYPE_GRAY;
    const std::vector<PngChunk> emptyChunks (20000, PngChunk { "teXt", {} });
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } picks[] = {
        { "PNG of 20,000 empty chunks before its data", pngFileOf (pixel, zlibOf (juce::MemoryBlock ("\x00\x4d", 2)), emptyChunks) },
        { "PNG", pngOf (testPicture (1000, 600)) },
        { "JPEG", jpegOf (testPicture (1000, 600)) },
        { "progressive JPEG", jpegWrittenByLibjpeg (testPicture (1000, 600), true) },
    };
    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.name);
        CountedReads source (pick.bytes);
        EXPECT_TRUE (bootpicture::loadPicture (source).isValid());
        EXPECT_LE ((size_t) source.reads, pick.bytes.getSize() / bufferBytes + 2);
    }
}

TEST (BootPictureRules, ASegmentSkippedPastTheBoundEndsAlikeFromAFileAndAStream)
{
    // libjpeg passes over segments it does not read; a file is skipped by seeking, a stream by
    // reading. Segments before the first scan may take 64 MiB: one that runs past that and past
    // the file's end is overlong either way, not taken for a file cut short.
    constexpr size_t metadataBytes = size_t { 64 } << 20;
    constexpr size_t mostSegment = 2 + 65535; // its marker, then its length and data
    juce::MemoryOutputStream out;
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xd8);
    const auto segment = [&out] (size_t total, size_t held) {
        out.writeByte ((char) 0xff);
        out.writeByte ((char) 0xe1);
        out.writeShortBigEndian ((short) (uint16_t) (total - 2));
        out.write (juce::MemoryBlock (held - 4, true).getData(), held - 4);
    };
    // Whole segments up to 16 KB before the bound, then one that claims its most and holds
    // half of it, across the bound.
    constexpr size_t lastFrom = metadataBytes - 16384;
    while ((size_t) out.getDataSize() + 2 * mostSegment <= lastFrom)
        segment (mostSegment, mostSegment);
    const size_t gap = lastFrom - (size_t) out.getDataSize();
    segment (gap / 2, gap / 2);
    segment (gap - gap / 2, gap - gap / 2);
    ASSERT_EQ ((size_t) out.getDataSize(), lastFrom);
    segment (mostSegment, mostSegment / 2);
    const auto bytes = out.getMemoryBlock();
    ASSERT_LT (bytes.getSize(), lastFrom + mostSegment);
    ASSERT_GT (bytes.getSize(), metadataBytes);
    for (const bool told : { true, false })
    {
        SCOPED_TRACE (told ? "a file" : "a stream");
        CountedReads source (bytes, told);
        CountedRows target;
        EXPECT_EQ (bootpicture::decodePicture (source, target).end, DecodeEnd::overlong);
    }
}

TEST (BootPictureRules, StreamsOfNoLengthAreReadUpToTheirLastRowAndOnesLongerThanAPictureNeedsAreNot)
{
    // A picked pipe tells no length: read as it comes, a buffer at a time, its picture loads;
    // what follows its last row is read no further than the buffer it falls in.
    const auto png = pngOf (testPicture (64, 48));
    juce::MemoryBlock pngThenJunk (png);
    pngThenJunk.append (juce::MemoryBlock (size_t { 1 } << 20, true).getData(), size_t { 1 } << 20);
    CountedStream pipe (pngThenJunk, -1);
    EXPECT_EQ (bootpicture::loadPicture (pipe).getBounds(), juce::Rectangle<int> (64, 48));
    constexpr juce::int64 bufferBytes = 64 << 10;
    EXPECT_LE (pipe.taken, (juce::int64) png.getSize() + bufferBytes);

    // A file longer than any picture taken needs is refused before anything is read or taken.
    for (const auto told : { (juce::int64) bootpicture::mostFileBytes + 1, std::numeric_limits<juce::int64>::max() })
    {
        SCOPED_TRACE (told);
        CountedStream huge (png, told);
        EXPECT_FALSE (bootpicture::loadPicture (huge).isValid());
        EXPECT_EQ (huge.taken, 0);
    }
}

TEST (BootPictureRules, PngRowsOfAFilterTypeThatDoesNotExistAreRefusedAsTheyCome)
{
    // Each file's data inflates to exactly its rows, 33.5 MB of 1-bit grey of 16384 x 16384
    // that take a gigabyte at four bytes a pixel; libpng refuses a row whose filter type is
    // beyond 4 when it comes to it, and the rows before it cost what a picture of their size
    // costs, no more. A fault in the first row is found there: only the time tells the rest
    // was not inflated (0.001 s on two loaded cores).
    constexpr double mostProcessorSeconds = 0.1;
    constexpr long pictureKilobytes = 16384L * 16384L * 4 / 1024;
    constexpr long mostGrowthKilobytes = pictureKilobytes * 12 / 10 + 64 * 1024;
    PngHeader greyBits, interlacedGreyBits;
    greyBits.width = greyBits.height = 16384;
    greyBits.bitDepth = 1;
    greyBits.colourType = PNG_COLOR_TYPE_GRAY;
    interlacedGreyBits = greyBits;
    interlacedGreyBits.interlaced = true;
    const Ending refused { DecodeEnd::refused };
    const CostlyFile files[] = {
        { "every row of filter type 5", pngOfFilterBytes (greyBits, [] (int, int) { return 5; }), refused,
          50 * 1024, mostProcessorSeconds },
        { "the last row of filter type 5", pngOfFilterBytes (greyBits, [] (int, int row) { return row == 16383 ? 5 : 0; }),
          refused, mostGrowthKilobytes },
        { "the last row of filter type 255",
          pngOfFilterBytes (greyBits, [] (int, int row) { return row == 16383 ? 255 : 0; }), refused,
          mostGrowthKilobytes },
        // The seventh pass is half the rows' bytes, after the other six.
        { "interlaced, the rows of the seventh pass of filter type 5",
          pngOfFilterBytes (interlacedGreyBits, [] (int pass, int) { return pass == 6 ? 5 : 0; }), refused,
          mostGrowthKilobytes },
        { "interlaced, the last row of the sixth pass of filter type 5",
          pngOfFilterBytes (interlacedGreyBits, [] (int pass, int row) { return pass == 5 && row == 8191 ? 5 : 0; }),
          refused, mostGrowthKilobytes },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        expectDecodingCostsAtMost (file);
    }

    // libpng writes every filter type there is, at every depth.
    const SoundPng pictures[] = {
        { "8-bit RGB", 64, 48, 8, PNG_COLOR_TYPE_RGB, false },
        { "interlaced 8-bit RGB", 64, 48, 8, PNG_COLOR_TYPE_RGB, true },
        { "16-bit RGBA", 37, 21, 16, PNG_COLOR_TYPE_RGB_ALPHA, false },
        { "interlaced 16-bit grey and alpha", 37, 21, 16, PNG_COLOR_TYPE_GRAY_ALPHA, true },
        { "2-bit grey", 37, 21, 2, PNG_COLOR_TYPE_GRAY, false },
        { "interlaced 4-bit palette", 13, 9, 4, PNG_COLOR_TYPE_PALETTE, true },
    };
    const struct
    {
        const char* name;
        int filters;
    } filterTypes[] = {
        { "none", PNG_FILTER_NONE }, { "sub", PNG_FILTER_SUB },     { "up", PNG_FILTER_UP },
        { "average", PNG_FILTER_AVG }, { "Paeth", PNG_FILTER_PAETH }, { "all", PNG_ALL_FILTERS },
    };
    for (const auto& c : pictures)
        for (const auto& filter : filterTypes)
        {
            SCOPED_TRACE (juce::String (c.name) + ", filters " + filter.name);
            PngWriting how;
            how.filters = filter.filters;
            std::vector<std::vector<uint8_t>> expected;
            const auto file = soundPngOf (c, &expected, how);
            expectPngDecodesTo (file, c, expected);
        }
}

TEST (BootPictureRules, PngDataAfterTheRowsAndChunksThatAreNeverUsedCostNothing)
{
    // libpng would inflate every byte of the stream after the rows, and every compressed text
    // (each up to 8 MB), however many there are. After the rows the image data may run on for
    // 4 KB, which a stream that inflates to 256 MiB of zeros beyond its row goes past: it is
    // given up there, long before it is inflated. The decoder asks whether to stop between rows
    // and between reads of the file (a few for these files of under 2 MB). Texts are skipped
    // unread, which only the memory and the time show (0.003 s on two loaded cores).
    constexpr double mostProcessorSeconds = 0.1;
    constexpr long mostGrowthKilobytes = 50 * 1024;
    PngHeader pixel;
    pixel.width = pixel.height = 1;
    pixel.colourType = PNG_COLOR_TYPE_GRAY;
    const juce::MemoryBlock row ("\x00\x4d", 2); // filter type none, grey 77
    const auto texts = [] (bool international) {
        return std::vector<PngChunk> (200, compressedTextChunk (international, 7900000));
    };
    const Ending decoded { DecodeEnd::decoded };
    const CostlyFile files[] = {
        { "its stream going on with 256 MiB of zeros after its row",
          pngFileOf (pixel, zlibOfBytesThenZeros (row, uint64_t { 256 } << 20)), { DecodeEnd::overlong },
          mostGrowthKilobytes, mostProcessorSeconds },
        { "200 zTXt chunks of 7.9 MB before its data", pngFileOf (pixel, zlibOf (row), texts (false)), decoded,
          mostGrowthKilobytes, mostProcessorSeconds },
        { "200 compressed iTXt chunks of 7.9 MB before its data", pngFileOf (pixel, zlibOf (row), texts (true)), decoded,
          mostGrowthKilobytes, mostProcessorSeconds },
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        ASSERT_LT (file.bytes.getSize(), 2u << 20);
        expectDecodingCostsAtMost (file);
        CountingStop questions;
        const auto decodedPicture = bootpicture::decodePicture (file.bytes.getData(), file.bytes.getSize(), &questions);
        EXPECT_LE (questions.questions, 8);
        if (file.ending.end != DecodeEnd::decoded)
            continue;
        ASSERT_EQ (decodedPicture.rows.size(), 1u);
        EXPECT_EQ (decodedPicture.rows[0], (std::vector<uint8_t> { 77, 77, 77, 0xff }));
    }
    // A little data beyond the row is read and taken, as libpng takes it.
    const auto shortTail = pngFileOf (pixel, zlibOfBytesThenZeros (row, 1000));
    EXPECT_EQ (bootpicture::decodePicture (shortTail.getData(), shortTail.getSize()).rows,
               (std::vector<std::vector<uint8_t>> { { 77, 77, 77, 0xff } }));

    // Text chunks libpng writes, before the image data and after it, change no pixel.
    const SoundPng pictures[] = {
        { "8-bit RGB", 64, 48, 8, PNG_COLOR_TYPE_RGB, false },
        { "interlaced 8-bit RGBA", 64, 48, 8, PNG_COLOR_TYPE_RGB_ALPHA, true },
        { "interlaced 4-bit palette", 13, 9, 4, PNG_COLOR_TYPE_PALETTE, true },
        { "16-bit grey", 37, 21, 16, PNG_COLOR_TYPE_GRAY, false },
    };
    for (const auto& c : pictures)
    {
        SCOPED_TRACE (c.name);
        PngWriting how;
        how.texts = true;
        std::vector<std::vector<uint8_t>> expected;
        const auto file = soundPngOf (c, &expected, how);
        const auto* begin = static_cast<const char*> (file.getData());
        const auto* end = begin + file.getSize();
        const auto find = [end] (const char* from, const char* type) { return std::search (from, end, type, type + 4); };
        const auto* imageData = find (begin, "IDAT");
        for (const auto* type : { "tEXt", "zTXt", "iTXt" })
        {
            EXPECT_LT (find (begin, type), imageData) << type;
            EXPECT_NE (find (imageData, type), end) << type;
        }
        expectPngDecodesTo (file, c, expected);
    }
}

TEST (BootPictureRules, WindowMustLieInsideThePicture)
{
    const auto image = testPicture (1000, 600);
    struct Case
    {
        int x, y;
        bool converted;
    };
    for (const auto& c : { Case { 200, 120, true }, Case { 201, 120, false }, Case { 200, 121, false },
                           Case { 0, 0, true }, Case { -1, 0, false } })
    {
        auto out = std::make_unique<BootPictureBuffer>();
        convertToBootPicture (image, out.get(), c.x, c.y);
        EXPECT_EQ (out->width, c.converted ? 800 : 0) << c.x << "," << c.y;
        EXPECT_EQ (out->height, c.converted ? 480 : 0) << c.x << "," << c.y;
        if (c.converted)
        {
            // Window pixel (col, row) at row * 1600 + col * 2, from picture pixel (x + col, y + row).
            const auto p = image.getPixelAt (c.x + 13, c.y + 7);
            const auto v = bootpicture::bootPixel (p.getRed(), p.getGreen(), p.getBlue(), p.getAlpha());
            EXPECT_EQ (out->data[7 * 1600 + 13 * 2], v & 0xFF);
            EXPECT_EQ (out->data[7 * 1600 + 13 * 2 + 1], v >> 8);
        }
    }
}

TEST (BootPictureRules, FitCropLayoutAndDragLimits)
{
    using bootpicture::PictureFit;
    EXPECT_EQ (bootpicture::fitOf (799, 1000), PictureFit::tooSmall);
    EXPECT_EQ (bootpicture::fitOf (800, 479), PictureFit::tooSmall);
    EXPECT_EQ (bootpicture::fitOf (0, 0), PictureFit::tooSmall);
    EXPECT_EQ (bootpicture::fitOf (800, 480), PictureFit::exact);
    EXPECT_EQ (bootpicture::fitOf (801, 480), PictureFit::needsCrop);
    EXPECT_EQ (bootpicture::fitOf (800, 481), PictureFit::needsCrop);

    const juce::Rectangle<int> viewport (86, 117, 808, 488), frame (86, 117, 800, 480);
    struct Layout
    {
        int w, h;
        juce::Rectangle<int> viewport, frame;
    };
    for (const auto& l : { Layout { 801, 480, { 90, 117, 800, 488 }, { 90, 117, 800, 480 } },
                           Layout { 800, 600, { 86, 117, 808, 480 }, { 86, 117, 800, 480 } },
                           Layout { 1000, 600, viewport, frame } })
    {
        const auto r = bootpicture::cropLayout (l.w, l.h, viewport, frame, 8);
        EXPECT_EQ (r.viewport, l.viewport) << l.w << "x" << l.h;
        EXPECT_EQ (r.frame, l.frame) << l.w << "x" << l.h;
    }

    struct Drag
    {
        int nx, ny, w, h;
        juce::Point<int> view;
    };
    for (const auto& d : { Drag { 50, 50, 1000, 600, { 50, 50 } }, Drag { 5000, 5000, 1000, 600, { 200, 120 } },
                           Drag { -30, -1, 1000, 600, { 0, 0 } }, Drag { 3, 40, 801, 480, { 1, 0 } },
                           Drag { 40, 200, 800, 600, { 0, 120 } } })
        EXPECT_EQ (bootpicture::clampView (d.nx, d.ny, d.w, d.h, 800, 480), d.view) << d.nx << "," << d.ny;
}

TEST (BootPictureRules, ProgressTextsAndBar)
{
    EXPECT_EQ (bootpicture::percentText (0, 0), "0.00%");
    EXPECT_EQ (bootpicture::percentText (0, 768000), "0.00%");
    EXPECT_EQ (bootpicture::percentText (128, 768000), "0.02%");
    EXPECT_EQ (bootpicture::percentText (384000, 768000), "50.00%");
    EXPECT_EQ (bootpicture::percentText (768000, 768000), "100.00%");

    EXPECT_EQ (bootpicture::barWidth (0, 0, 256), 0.0f);
    EXPECT_EQ (bootpicture::barWidth (0, 768000, 256), 15.0f);
    EXPECT_EQ (bootpicture::barWidth (384000, 768000, 256), 128.0f);
    EXPECT_EQ (bootpicture::barWidth (768000, 768000, 256), 256.0f);
}

TEST (BootPictureRules, UploadStatesAcceptOnlyTheirOwnEvents)
{
    using bootpicture::UploadEvent;
    struct Step
    {
        UploadState from;
        UploadEvent event;
        bool accepted;
        UploadState to;
    };
    const Step steps[] = {
        { UploadState::idle, UploadEvent::started, true, UploadState::uploading },
        { UploadState::idle, UploadEvent::progress, false, UploadState::idle },
        { UploadState::idle, UploadEvent::done, false, UploadState::idle },
        { UploadState::idle, UploadEvent::stalled, false, UploadState::idle },
        { UploadState::uploading, UploadEvent::total, true, UploadState::uploading },
        { UploadState::uploading, UploadEvent::progress, true, UploadState::uploading },
        { UploadState::uploading, UploadEvent::done, true, UploadState::finishing },
        { UploadState::uploading, UploadEvent::stalled, true, UploadState::idle },
        { UploadState::uploading, UploadEvent::started, false, UploadState::uploading },
        { UploadState::finishing, UploadEvent::done, false, UploadState::finishing },
        { UploadState::finishing, UploadEvent::stalled, false, UploadState::finishing },
        { UploadState::finishing, UploadEvent::ended, true, UploadState::idle },
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ (bootpicture::acceptsUploadEvent (s.from, s.event), s.accepted) << (int) s.from << " " << (int) s.event;
        EXPECT_EQ (bootpicture::nextUploadState (s.from, s.event), s.to) << (int) s.from << " " << (int) s.event;
    }
}
