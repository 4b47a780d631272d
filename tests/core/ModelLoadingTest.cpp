/*
 * Runs whole model loads through PFileUtility and checks what arrives in CallbackLog and what
 * state the module is left in. The fixture registers the callbacks and writes two tiny models; a
 * test then starts a load, waits in finish and compares the logged events. The log, the current
 * model and the capture engine state are shared by the whole process, so each test begins with a
 * cleared log and ends with the module shut down.
 */
#include "ModelCallbackLog.h"
#include "ModelFileTestSupport.h"
#include "NamTestSupport.h"

#include "models/PFileUtility.h"
#include "models/ToneImageRenderer.h"
#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureEngineState.h"
#include "models/capture/WorkMemory.h"
#include "models/nam/Nam.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using modeltest::CallbackEvent;
using modeltest::CallbackLog;

namespace
{
// Five minutes, an upper bound that matters only if a render hangs; the waits return as soon as
// the render is over.
constexpr int kRenderTimeoutMs = 300000;

bool allFinite (const std::vector<float>& values)
{
    for (float v : values)
        if (! std::isfinite (v))
            return false;
    return true;
}

// Members are set up afresh for each test, while the module behind them is global, so TearDown has
// to return it to idle.
class ModelLoading : public testing::Test
{
protected:
    void SetUp() override
    {
        // The log outlives a test, so events of an earlier one are dropped before new ones can
        // arrive.
        CallbackLog::get().clear();
        CallbackLog::registerAll();
        // The single tap 1.0 passes the input through; the tap 0.0 below multiplies everything to
        // silence, which makes a model that loads but fails to render.
        modeltest::writeText (folder.file ("Clean.nam"), modeltest::identityDocument().dump());
        modeltest::writeText (folder.file ("Silent.nam"), modeltest::linearDocument ({ 0.0f }).dump());
    }

    void TearDown() override
    {
        // The render must be over before the slots are cleared and the module is shut down. The
        // allocation limit is lifted here as well, because a failed ASSERT can leave a test before
        // it does so itself.
        EXPECT_TRUE (PFileUtility::waitForRender (kRenderTimeoutMs));
        capture::setWorkAllocationLimit (-1);
        CallbackLog::registerNone();
        PFileUtility::shutdown();
    }

    // The UTF-16 string is a temporary, so the pointer is valid only until loadNamFile returns.
    static bool load (const std::string& path) { return PFileUtility::loadNamFile (modeltest::wide (path).c_str()); }

    /** Waits for the render to end (the end or failure callback and the worker's return). */
    static void finish()
    {
        // A failed ASSERT returns from this helper only; the test records the failure and carries
        // on.
        ASSERT_TRUE (PFileUtility::waitForRender (kRenderTimeoutMs));
        ASSERT_FALSE (PFileUtility::isRenderRunning());
    }

    modeltest::TempFolder folder;
};
} // namespace

TEST_F (ModelLoading, RenderDeliversInfoThenEndOnceFromTheWorkerThread)
{
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    // The call returns at once; the render runs on the worker.
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());

    // The message thread stays free meanwhile.
    EXPECT_TRUE (waits::postedMessagesRan());

    finish();
    const auto events = CallbackLog::get().snapshot();
    ASSERT_EQ (modeltest::kinds (events), (std::vector<CallbackEvent::Kind> { CallbackEvent::NamInfo, CallbackEvent::NamEnd }));
    for (const auto& event : events)
    {
        EXPECT_EQ (event.threadName, "Nam File Thread");
        EXPECT_FALSE (event.onMessageThread);
    }

    const auto& record = events[0].record;
    EXPECT_EQ (std::string (record.name), "Clean");
    EXPECT_EQ (record.kind, 0);
    EXPECT_EQ (record.slotCount, 1);
    EXPECT_EQ (record.slotIds[0], 0);
    EXPECT_EQ (record.slotValues[0], 1.0f);
    // The length is given explicitly because the tag holds zeros, which would otherwise end the
    // string after five characters.
    EXPECT_EQ (std::string ((const char*) record.versionTag, 8), std::string ("22222\0\0\0", 8));

    // The end callback gets the first 1,024 samples of each filter, last first, and gain 1.
    const auto& end = events[1];
    EXPECT_EQ (end.gain, 1.0f);
    // Reading the shared render state is sound here because finish has seen the worker end.
    const auto& state = modelfiles::toneRenderState();
    for (int j = 0; j < kToneImageLength; ++j)
    {
        // The delivered arrays run backwards: filter sample 0 is at index 1023 and sample 1023 at
        // index 0.
        ASSERT_EQ (end.first[(size_t) (1023 - j)], state.firstToneFilter[j]);
        ASSERT_EQ (end.second[(size_t) (1023 - j)], state.secondToneFilter[j]);
    }

    // The worker left the capture engine in its level sweep; the model stays loaded.
    EXPECT_EQ (capture::engineState().captureState, capture::CaptureLevelSweep);
    EXPECT_NE (nam::currentModel, nullptr);
}

TEST_F (ModelLoading, WithoutEndCallbackOnlyTheInfoArrives)
{
    // Replaces just this one slot after SetUp has filled them all; TearDown clears the rest.
    PFileUtility::setLoadNamEndCallBack (nullptr);
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
    EXPECT_EQ (modeltest::kinds (CallbackLog::get().snapshot()), (std::vector<CallbackEvent::Kind> { CallbackEvent::NamInfo }));
    // The pending render is over: the next load starts.
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
}

TEST_F (ModelLoading, FailedLoadsLeaveNoModelAndTheModuleIdle)
{
    modeltest::writeText (folder.file ("text.nam"), "not a model");
    auto unsupported = modeltest::identityDocument();
    unsupported["version"] = "0.6.0";
    modeltest::writeText (folder.file ("future.nam"), unsupported.dump());
    modeltest::writeBytes (folder.file ("lite.namb"), modeltest::nambBytes (267));
    modeltest::writeText (folder.file ("lite.nam"), modeltest::liteDocument (1).dump());
    auto deep = modeltest::identityDocument().dump();
    // Inserted before the closing brace, so the text stays valid JSON with one extra member nested
    // 50,000 arrays deep. A reader that recursed without a limit could exhaust the stack on it.
    deep.insert (deep.size() - 1, ",\"deep\":" + std::string (50000, '[') + std::string (50000, ']'));
    modeltest::writeText (folder.file ("deep.nam"), deep);

    // The list ends with the folder itself, a path that exists but is no file.
    for (const std::string& path : { std::string(), folder.file ("missing.nam"), folder.file ("text.nam"), folder.file ("future.nam"),
                                     folder.file ("lite.namb"), folder.file ("lite.nam"), folder.file ("deep.nam"), folder.path })
    {
        // Each round starts with a loaded model and a finished render, so the checks below can
        // tell a load that unloads from one that leaves things alone.
        ASSERT_TRUE (load (folder.file ("Clean.nam")));
        finish();
        CallbackLog::get().clear();

        EXPECT_FALSE (load (path)) << path;
        // An empty path is refused before anything is touched; every other failure unloads.
        EXPECT_EQ (nam::currentModel == nullptr, ! path.empty()) << path;
        EXPECT_FALSE (PFileUtility::isRenderRunning()) << path;
        EXPECT_EQ (capture::engineState().captureState, path.empty() ? capture::CaptureLevelSweep : capture::CaptureIdle) << path;
    }
    EXPECT_FALSE (PFileUtility::loadNamFile (nullptr));
    // The log was last cleared in the final round, so this covers that round's failed load and the
    // null path.
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());

    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
    EXPECT_EQ (CallbackLog::get().snapshot().size(), 2u);
}

TEST_F (ModelLoading, LoadDuringARenderIsRefusedAndTouchesNothing)
{
    ASSERT_TRUE (load (namtest::dataPath ("wavenet.nam")));
    // Only the address is kept, to show later that the refused loads did not replace the model.
    const auto* model = nam::currentModel.get();
    // A fast machine may have finished the render already, in which case a new load would rightly
    // start, so the refusals are checked only while it runs.
    if (PFileUtility::isRenderRunning())
    {
        EXPECT_FALSE (load (folder.file ("Clean.nam")));
        EXPECT_FALSE (load (folder.file ("missing.nam")));
    }
    finish();
    EXPECT_EQ (nam::currentModel.get(), model);

    const auto events = CallbackLog::get().snapshot();
    // Two events mean that the refused loads reported nothing of their own.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (std::string (events[0].record.name), "wavenet");
    EXPECT_TRUE (allFinite (events[1].first));
    EXPECT_TRUE (allFinite (events[1].second));
}

TEST_F (ModelLoading, FailedRenderDeliversNoFiltersAndReportsTheFailure)
{
    // A successful render comes first, so that there are earlier filters which a failing render
    // could wrongly deliver again.
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
    CallbackLog::get().clear();

    // A silent model renders to filters that are not finite.
    ASSERT_TRUE (load (folder.file ("Silent.nam")));
    finish();
    auto events = CallbackLog::get().snapshot();
    ASSERT_EQ (modeltest::kinds (events), (std::vector<CallbackEvent::Kind> { CallbackEvent::NamFailed, CallbackEvent::NamEnd }));
    EXPECT_EQ (std::string (events[0].record.name), "Silent");
    // The end callback still arrives after a failure, but with zeros in place of filters, so a
    // listener waiting for the end is not left hanging.
    EXPECT_EQ (events[1].first, std::vector<float> (kToneImageLength, 0.0f));
    EXPECT_FALSE (events[0].reason.empty());
    EXPECT_EQ (events[0].threadName, "Nam File Thread");

    // Memory running out during the render: the same, and the earlier result is not handed out.
    CallbackLog::get().clear();
    // Set before the load and lifted after finish, so the worker runs under the limit for the
    // whole render. Clean.nam itself is valid, which leaves the limit as the cause of the failure.
    capture::setWorkAllocationLimit (3);
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
    capture::setWorkAllocationLimit (-1);
    EXPECT_EQ (modeltest::kinds (CallbackLog::get().snapshot()),
               (std::vector<CallbackEvent::Kind> { CallbackEvent::NamFailed, CallbackEvent::NamEnd }));

    // Without a failure callback only the end comes (no info before it), and the module is
    // ready again.
    CallbackLog::get().clear();
    // Stays cleared for the rest of the test; the last load succeeds and so logs only its info and
    // end.
    PFileUtility::setNamRenderFailedCallBack (nullptr);
    ASSERT_TRUE (load (folder.file ("Silent.nam")));
    finish();
    EXPECT_EQ (modeltest::kinds (CallbackLog::get().snapshot()), (std::vector<CallbackEvent::Kind> { CallbackEvent::NamEnd }));
    CallbackLog::get().clear();
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
    EXPECT_EQ (CallbackLog::get().snapshot().size(), 2u);
}

TEST_F (ModelLoading, ExampleModelsRenderToFiniteToneImages)
{
    for (const char* name : { "wavenet.nam", "lstm.nam" })
    {
        CallbackLog::get().clear();
        ASSERT_TRUE (load (namtest::dataPath (name))) << name;
        finish();
        const auto events = CallbackLog::get().snapshot();
        ASSERT_EQ (events.size(), 2u) << name;
        EXPECT_EQ (events[1].kind, CallbackEvent::NamEnd);
        EXPECT_TRUE (allFinite (events[1].first)) << name;
        EXPECT_TRUE (allFinite (events[1].second)) << name;
        EXPECT_EQ (events[1].gain, 1.0f);
    }
}

TEST_F (ModelLoading, LoadsFromAnyThreadOneAfterAnother)
{
    constexpr int kLoads = 3;
    // The caller is a plain std::thread, neither a juce thread nor the message thread. It waits
    // after each load because a load during a running render is refused.
    std::thread caller ([&] {
        for (int i = 0; i < kLoads; ++i)
        {
            EXPECT_TRUE (load (folder.file ("Clean.nam")));
            EXPECT_TRUE (PFileUtility::waitForRender (kRenderTimeoutMs));
        }
    });
    // Joining first makes sure that all loads are over before the log is read.
    caller.join();
    const auto events = CallbackLog::get().snapshot();
    ASSERT_EQ (events.size(), 2u * kLoads);
    // Load i owns the events 2i and 2i + 1, so the third load is at 4 and 5. The filters are
    // compared exactly, without a tolerance.
    for (int i = 0; i < kLoads; ++i)
    {
        EXPECT_EQ (events[(size_t) (2 * i)].kind, CallbackEvent::NamInfo);
        EXPECT_EQ (events[(size_t) (2 * i + 1)].kind, CallbackEvent::NamEnd);
        // Fixed model, fixed result.
        EXPECT_EQ (events[(size_t) (2 * i + 1)].first, events[1].first);
    }
}

TEST_F (ModelLoading, ShutdownStopsARenderWithoutCallbacks)
{
    ASSERT_TRUE (load (namtest::dataPath ("wavenet.nam")));
    // Called without waiting, so it may meet the render at any stage; when it returns, no render
    // may be running and no model may be loaded.
    PFileUtility::shutdown();
    EXPECT_FALSE (PFileUtility::isRenderRunning());
    EXPECT_EQ (nam::currentModel, nullptr);
    // Either the render was already over (both callbacks) or it was cancelled (none).
    const auto count = CallbackLog::get().snapshot().size();
    // A count of 1 would mean that the render was stopped between its info and its end callback.
    EXPECT_TRUE (count == 0 || count == 2) << count;

    CallbackLog::get().clear();
    // The module must start again after a shutdown without any extra call.
    ASSERT_TRUE (load (folder.file ("Clean.nam")));
    finish();
    EXPECT_EQ (CallbackLog::get().snapshot().size(), 2u);
}
