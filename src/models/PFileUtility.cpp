/*
 * Loads three kinds of model file and hands the results to registered callbacks, with one
 * process-wide LoadingModule holding all the state. A ".nam" load moves an atomic phase from idle
 * to loading, prepares the model on the calling thread, then sets rendering and starts the worker;
 * the worker renders, threadEnd delivers the result and the phase returns to idle. That phase
 * admits one ".nam" load at a time and decides which thread may touch the record and the rendered
 * arrays. The two image kinds bypass phase and worker: they are read, decoded and delivered within
 * the call.
 */
#include "models/PFileUtility.h"

#include "models/ModelPaths.h"
#include "models/NamFileReader.h"
#include "models/ToneImageFiles.h"
#include "models/ToneImageRenderer.h"
#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureEngineState.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
/** Longest block the renderer runs; the model is prepared for it once per load. */
constexpr int kRenderBlockSize = 10240;
/** The gain of a rendered tone image. */
constexpr float kRenderedGain = 1.0f;

constexpr const char* kRenderFailedText =
    "The model could not be rendered into a tone image: its output is silent or not finite, or memory ran out.";

/** Where the ".nam" path of the module is. */
enum Phase : int
{
    PhaseIdle = 0,      ///< no load or render under way
    PhaseLoading = 1,   ///< a loadNamFile is reading and preparing a model
    PhaseRendering = 2  ///< "Nam File Thread" owns the model and the results (namRenderPending)
};

/** The worker: renders the loaded model once per start. */
class NamFileThread : public juce::Thread
{
public:
    NamFileThread() : juce::Thread ("Nam File Thread") {}
    ~NamFileThread() override { stopThread (-1); }

    /** "Nam File Thread". */
    void run() override;
};

/** The module's state (one per process). */
struct LoadingModule
{
    // Doubles as the ownership token for the plain, unlocked fields below: whoever moved it out of
    // PhaseIdle may write them, and storing PhaseRendering passes them on to the worker.
    std::atomic<int> phase { PhaseIdle };
    std::atomic<bool> cancel { false };
    std::mutex modelMutex;

    // Owned by the ".nam" path: written while loading, then by the worker while rendering.
    ModelInfoRecord namModelInfo {};
    float renderedFirstArray[kToneImageLength] {};
    float renderedSecondArray[kToneImageLength] {};
    bool renderSucceeded = false;

    std::atomic<ModelInfoCallback> namInfoCallback { nullptr };
    std::atomic<ToneImageEndCallback> namEndCallback { nullptr };
    std::atomic<ModelInfoCallback> imageInfoCallback { nullptr };
    std::atomic<ToneImageEndCallback> imageEndCallback { nullptr };
    std::atomic<ModelInfoCallback> deepImageInfoCallback { nullptr };
    std::atomic<DeepImageEndCallback> deepImageEndCallback { nullptr };
    std::atomic<NamRenderFailedCallback> renderFailedCallback { nullptr };

    // Declared last so that it is destroyed first, while the callback slots and arrays its run()
    // uses still exist.
    NamFileThread worker;

    ~LoadingModule()
    {
        // The order matters: the flag lets a running render finish early, the join ensures that
        // nothing uses the model any more, and only then is the model released.
        cancel.store (true);
        worker.stopThread (-1);
        const std::lock_guard<std::mutex> lock (modelMutex);
        nam::currentModel.reset();
    }
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together, so a setter may be the first call into the module.
LoadingModule& module()
{
    static LoadingModule instance;
    return instance;
}

/** Reads a regular file of exactly expectedSize bytes; false otherwise (nothing larger is read). */
bool readFileOfSize (const std::string& utf8Path, size_t expectedSize, std::vector<uint8_t>& bytes)
{
    const std::filesystem::path path (utf8Path);
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error))
        return false;
    // Comparing the size before allocating keeps an unexpectedly large file out of memory; the
    // error code overload reports a failed query without throwing.
    const auto size = std::filesystem::file_size (path, error);
    if (error || size != expectedSize)
        return false;

    std::ifstream stream (path, std::ios::binary);
    bytes.assign (expectedSize, 0);
    if (! stream.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize) expectedSize))
        return false;
    // A file that grew since its size was taken is not what was checked.
    return stream.peek() == std::char_traits<char>::eof();
}

void NamFileThread::run()
{
    auto& m = module();
    // Relies on startNamLoad storing PhaseRendering before it starts the thread; in any other
    // phase the worker has nothing to do.
    if (m.phase.load() != PhaseRendering)
        return;

    {
        // The model lock is taken before the engine lock, the order that every user of both must
        // keep. The engine lock covers toneRenderState until the filters have been copied out.
        const std::lock_guard<std::mutex> modelLock (m.modelMutex);
        const std::lock_guard<std::mutex> engineLock (capture::captureEngineMutex());

        m.renderSucceeded = modelfiles::renderToneImage (&m.cancel);
        // Runs after a failed render as well, so the capture that startNamLoad stopped is started
        // again either way.
        capture::captureBeginVerify();
        capture::captureStart();

        if (m.renderSucceeded)
        {
            const auto& state = modelfiles::toneRenderState();
            // The filters are delivered in reverse: element 0 of the copy is the filter's last
            // value. After a failed render these arrays keep their old contents, and threadEnd
            // sends zeros instead.
            std::reverse_copy (state.firstToneFilter, state.firstToneFilter + kToneImageLength, m.renderedFirstArray);
            std::reverse_copy (state.secondToneFilter, state.secondToneFilter + kToneImageLength, m.renderedSecondArray);
        }
    }

    // Called after both locks are released, so a callback may take modelMutex() itself without
    // deadlocking.
    PFileUtility::threadEnd();
}
} // namespace

namespace
{
/** The steps of loadNamFile once the module is in PhaseLoading; throws on any failure. */
bool startNamLoad (LoadingModule& m, const std::string& utf8Path)
{
    // The last render has delivered its results; its thread is only returning.
    m.worker.waitForThreadToExit (-1);

    // Safe without a lock only because the old worker has exited by now and the phase keeps other
    // loads out.
    m.namModelInfo = modelfiles::makeModelInfo (utf8Path, ModelKindRenderedNam, kRenderedGain);

    {
        // This lock is released before the model lock is taken below; holding it across that point
        // would reverse the lock order used in run().
        const std::lock_guard<std::mutex> engineLock (capture::captureEngineMutex());
        capture::captureStop();
    }

    {
        const std::lock_guard<std::mutex> modelLock (m.modelMutex);
        // The old model goes first, so if reading the new one throws, currentModel is already
        // empty. The new model is published only once it has been prepared.
        nam::currentModel.reset();
        auto model = nam::loadNamModelFile (std::filesystem::path (utf8Path));
        model->prepareForRate (model->modelSampleRate, kRenderBlockSize);
        nam::currentModel = std::move (model);
    }

    m.cancel.store (false);
    // Has to precede startThread, since run() returns at once in any other phase and the load
    // would never complete. If the thread does not start, loadNamFile treats the false as a
    // failure and restores PhaseIdle.
    m.phase.store (PhaseRendering);
    return m.worker.startThread();
}

// Runs a step that returns bool and turns any exception into false, so that none reaches an
// outside caller of the exported functions.
template <typename Load>
bool noThrow (Load&& load)
{
    try
    {
        return load();
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

// The path is converted before the phase is claimed, so an unusable path returns without
// disturbing the module.
bool PFileUtility::loadNamFile (const char16_t* path)
{
    std::string utf8Path;
    if (! noThrow ([&] { utf8Path = modelfiles::utf16ToUtf8 (path); return true; }) || utf8Path.empty())
        return false;

    auto& m = module();
    int expected = PhaseIdle;
    // An atomic claim: of two simultaneous calls only one finds PhaseIdle. A load started from
    // inside a ".nam" callback fails here too, because the phase is still PhaseRendering until the
    // callbacks have returned.
    if (! m.phase.compare_exchange_strong (expected, PhaseLoading))
        return false;

    // Every failure (the reader's errors included) leaves no model and the module idle.
    if (noThrow ([&] { return startNamLoad (m, utf8Path); }))
        return true;

    {
        // The model is dropped while the phase still blocks other loads. After PhaseIdle another
        // thread could install its own model, and a late reset would destroy that one.
        const std::lock_guard<std::mutex> modelLock (m.modelMutex);
        nam::currentModel.reset();
    }
    m.phase.store (PhaseIdle);
    return false;
}

// Delivers in a fixed order: the info or failure callback first, then the end callback. After a
// cancel it calls none of them and only frees the phase.
void PFileUtility::threadEnd()
{
    auto& m = module();
    if (! m.cancel.load())
    {
        if (m.renderSucceeded)
        {
            // The slot is loaded once into a local, so clearing it from another thread between
            // test and call cannot lead to a null call.
            if (auto callback = m.namInfoCallback.load())
                callback (&m.namModelInfo);
            if (auto callback = m.namEndCallback.load())
            {
                const float gain = kRenderedGain;
                callback (m.renderedFirstArray, m.renderedSecondArray, &gain);
            }
        }
        else
        {
            if (auto callback = m.renderFailedCallback.load())
                callback (&m.namModelInfo, kRenderFailedText);

            // An outside caller knows only the exported callbacks: the end still comes, with
            // no info call before it, zero filters and a gain of 0.
            if (auto callback = m.namEndCallback.load())
            {
                static const float zeros[kToneImageLength] {};
                const float noGain = 0.0f;
                callback (zeros, zeros, &noGain);
            }
        }
    }
    // Stored last, because from this moment a new load may overwrite the record and arrays whose
    // addresses the callbacks were given.
    m.phase.store (PhaseIdle);
}

namespace
{
// Everything that can reject the file happens before the first callback, so a receiver never gets
// info for a file that then fails to decode. The pointers passed on refer to locals and end with
// this call.
bool loadToneImage (const char16_t* path)
{
    const auto utf8Path = modelfiles::utf16ToUtf8 (path);
    std::vector<uint8_t> bytes;
    if (utf8Path.empty() || ! readFileOfSize (utf8Path, modelfiles::kToneImageFileSize, bytes))
        return false;

    auto image = std::make_unique<modelfiles::ToneImageData>();
    if (! modelfiles::decodeToneImageFile (bytes.data(), bytes.size(), *image))
        return false;

    const auto record = modelfiles::makeModelInfo (utf8Path, ModelKindToneImage, image->gain);
    auto& m = module();
    if (auto callback = m.imageInfoCallback.load())
        callback (&record);
    if (auto callback = m.imageEndCallback.load())
        callback (image->first, image->second, &image->gain);
    return true;
}

bool loadDeepImage (const char16_t* path)
{
    const auto utf8Path = modelfiles::utf16ToUtf8 (path);
    std::vector<uint8_t> bytes;
    if (utf8Path.empty() || ! readFileOfSize (utf8Path, modelfiles::kDeepImageFileSize, bytes))
        return false;

    modelfiles::DeepImageData image;
    if (! modelfiles::decodeDeepImageFile (bytes.data(), bytes.size(), image))
        return false;

    const auto record = modelfiles::makeDeepImageInfo (utf8Path, image);
    auto& m = module();
    if (auto callback = m.deepImageInfoCallback.load())
        callback (&record);
    // The end callback runs once per entry in slots, so three entries mean one info call and three
    // end calls, and an empty list means the info call alone.
    for (const auto& slot : image.slots)
        if (auto callback = m.deepImageEndCallback.load())
            callback (slot.first, slot.second);
    return true;
}
} // namespace

bool PFileUtility::loadImageFile (const char16_t* path)
{
    return noThrow ([path] { return loadToneImage (path); });
}

bool PFileUtility::loadDeepImageFile (const char16_t* path)
{
    return noThrow ([path] { return loadDeepImage (path); });
}

// Slots are read when a result is delivered, not when a load starts, so a callback replaced during
// a render already receives that render's result.
void PFileUtility::setNamInfoCallBack (ModelInfoCallback callback) { module().namInfoCallback.store (callback); }
void PFileUtility::setLoadNamEndCallBack (ToneImageEndCallback callback) { module().namEndCallback.store (callback); }
void PFileUtility::setLoadImageInfoCallBack (ModelInfoCallback callback) { module().imageInfoCallback.store (callback); }
void PFileUtility::setLoadImageEndCallBack (ToneImageEndCallback callback) { module().imageEndCallback.store (callback); }
void PFileUtility::setLoadDeepImageInfoCallBack (ModelInfoCallback callback) { module().deepImageInfoCallback.store (callback); }
void PFileUtility::setLoadDeepImageEndCallBack (DeepImageEndCallback callback) { module().deepImageEndCallback.store (callback); }
void PFileUtility::setNamRenderFailedCallBack (NamRenderFailedCallback callback) { module().renderFailedCallback.store (callback); }

void PFileUtility::serializeData (const float* input, float* output)
{
    modelfiles::serializeData (input, output);
}

// The parameters are in the opposite order to serializeData: the destination comes first here and
// second there.
void PFileUtility::deserializeData (float* output, const float* input)
{
    modelfiles::deserializeData (output, input);
}

bool PFileUtility::isRenderRunning()
{
    // PhaseLoading reads as false, so a loadNamFile still preparing its model on another thread
    // does not count as a running render.
    return module().phase.load() == PhaseRendering;
}

// The answer comes from the phase and not from the wait, because threadEnd may already have
// finished while the thread itself is still returning. A timeout of 0 makes this a plain poll.
bool PFileUtility::waitForRender (int timeoutMs)
{
    auto& m = module();
    m.worker.waitForThreadToExit (timeoutMs);
    return m.phase.load() != PhaseRendering;
}

void PFileUtility::shutdown()
{
    auto& m = module();
    m.cancel.store (true);
    // The flag must stay set until the worker has exited, because threadEnd reads it to decide
    // whether to call back. Callbacks already under way run to their end first.
    m.worker.waitForThreadToExit (-1);
    {
        const std::lock_guard<std::mutex> lock (m.modelMutex);
        nam::currentModel.reset();
    }
    // Cleared again so that the module is left in the state it had before its first load.
    m.cancel.store (false);
}

std::mutex& PFileUtility::modelMutex()
{
    return module().modelMutex;
}
