// The twelve exported functions called in-process by their C names (the separate program in
// tests/exports/ calls them through dlopen).

#include "ModelCallbackLog.h"
#include "ModelFileTestSupport.h"

#include "models/ModelExports.h"

#include <gtest/gtest.h>

using modeltest::CallbackEvent;
using modeltest::CallbackLog;

namespace
{
class ExportFunctions : public testing::Test
{
protected:
    // The log is shared by the tests in this process, so events left by an earlier test must go
    // first.
    void SetUp() override { CallbackLog::get().clear(); }
    void TearDown() override
    {
        // Wait before unregistering and before the folder member is destroyed: a render still
        // running could otherwise report into the next test's log.
        EXPECT_TRUE (PFileUtility::waitForRender (300000));
        CallbackLog::registerNone();
    }

    modeltest::TempFolder folder;
};
} // namespace

TEST_F (ExportFunctions, CodingRoundTripsThroughTheCNames)
{
    // The calls take no lengths, so the buffers must already have the sizes the functions expect:
    // 1024 plain values, 1148 coded. Note that deserializeData takes its destination first.
    std::vector<float> input (1024), coded (1148), output (1024);
    for (int i = 0; i < 1024; ++i)
        input[(size_t) i] = (float) i * 0.5f - 7.0f;
    ::serializeData (input.data(), coded.data());
    ::deserializeData (output.data(), coded.data());
    // Exact comparison, so the round trip may not lose a bit. The inputs run from -7.0 to 504.5 in
    // steps of 0.5, which a float holds exactly.
    EXPECT_EQ (output, input);
}

TEST_F (ExportFunctions, ValidationOfAMissingPathIsStatusOne)
{
    const auto path = folder.file ("no such model.nam");
    const auto result = load_and_validate_nam_model (modeltest::wide (path).c_str(), 0);
    EXPECT_EQ (result.status, 1);
    EXPECT_EQ (result.message, "Cannot open file: " + path);

    const auto lite = folder.file ("lite.namb");
    modeltest::writeBytes (lite, modeltest::nambBytes (890));
    const auto ok = load_and_validate_nam_model (modeltest::wide (lite).c_str(), 0);
    EXPECT_EQ (ok.status, 0);
    EXPECT_EQ (ok.channels, 2);
    EXPECT_EQ (ok.weightCount, 890);

    // A null path is reported with the same status as a missing file.
    EXPECT_EQ (load_and_validate_nam_model (nullptr, 0).status, 1);
}

TEST_F (ExportFunctions, SettersFeedTheModulesSlots)
{
    const auto image = folder.file ("tone.image");
    modeltest::writeBytes (image, modeltest::toneImageBytes (std::vector<float> (1024, 1.0f), std::vector<float> (1024, 2.0f), 0.5f));

    // No callbacks: true and nothing else.
    EXPECT_TRUE (loadImageFile (modeltest::wide (image).c_str()));
    EXPECT_TRUE (CallbackLog::get().snapshot().empty());

    setLoadImageInfoCallBack (&CallbackLog::onInfo<CallbackEvent::ImageInfo>);
    setLoadImageEndCallBack (&CallbackLog::onToneEnd<CallbackEvent::ImageEnd>);
    EXPECT_TRUE (loadImageFile (modeltest::wide (image).c_str()));
    // One info event and one end event.
    EXPECT_EQ (CallbackLog::get().snapshot().size(), 2u);

    const auto deep = folder.file ("deep.bin");
    modeltest::writeBytes (deep, modeltest::deepImageBytes (modeltest::deepSlots (2)));
    setLoadDeepImageInfoCallBack (&CallbackLog::onInfo<CallbackEvent::DeepInfo>);
    setLoadDeepImageEndCallBack (&CallbackLog::onDeepEnd);
    // The log still holds the two tone image events, which would break the exact sequence expected
    // below.
    CallbackLog::get().clear();
    EXPECT_TRUE (loadDeepImageFile (modeltest::wide (deep).c_str()));
    // One info event for the file, then one end event for each of its two slots.
    EXPECT_EQ (modeltest::kinds (CallbackLog::get().snapshot()),
               (std::vector<CallbackEvent::Kind> { CallbackEvent::DeepInfo, CallbackEvent::DeepEnd, CallbackEvent::DeepEnd }));

    // ".nam" with only the end callback cleared: the info callback alone.
    const auto model = folder.file ("Clean.nam");
    modeltest::writeText (model, modeltest::identityDocument().dump());
    setNamInfoCallBack (&CallbackLog::onInfo<CallbackEvent::NamInfo>);
    setLoadNamEndCallBack (nullptr);
    CallbackLog::get().clear();
    // The wide string dies at the end of this statement, before the render is waited for, so the
    // path pointer is valid only during the call.
    ASSERT_TRUE (loadNamFile (modeltest::wide (model).c_str()));
    // Only after the wait does a log without an end event prove anything, as a late one would have
    // arrived by now.
    ASSERT_TRUE (PFileUtility::waitForRender (300000));
    EXPECT_EQ (modeltest::kinds (CallbackLog::get().snapshot()), (std::vector<CallbackEvent::Kind> { CallbackEvent::NamInfo }));
    EXPECT_FALSE (loadNamFile (nullptr));
}
