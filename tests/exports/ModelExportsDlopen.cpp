// Another program's view of the model-file exports: libmarovista_models.so is opened with dlopen
// and its twelve functions are looked up by name. This program links nothing of ours; the
// header only gives it the types.

#include "models/ModelExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** The library, opened once. */
void* library()
{
    // The static keeps the first result, even a null one, so dlopen is not tried again. RTLD_NOW
    // makes an unresolved function fail here rather than at its first call, and RTLD_LOCAL keeps
    // the symbols reachable through this handle only. The handle is not closed, so looked-up
    // functions and the worker thread's code stay mapped.
    static void* handle = dlopen (MAROVISTA_MODELS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Function is a function type, not a pointer type. An unknown name gives null, so the result may
// only be called for names the library exports.
template <typename Function>
Function* lookUp (const char* name)
{
    return reinterpret_cast<Function*> (dlsym (library(), name));
}

// decltype does not evaluate its operand, so the header's declaration supplies the signature
// without creating a link-time reference. The same token, as text, is the name to look up.
#define EXPORTED(name) lookUp<decltype (::name)> (#name)

// Each char becomes one UTF-16 unit, which is right for ASCII only; a multi-byte UTF-8 path would
// come out wrong.
std::u16string wide (const std::string& ascii)
{
    return std::u16string (ascii.begin(), ascii.end());
}

void writeBytes (const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
    // so the file is complete when the function returns.
    std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

// A temporary directory that lives as long as the object. Declare it before the load that reads
// from it and keep it in scope until that load is over.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "marovista-exports-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so afterwards pattern holds the real
        // directory name.
        path = mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
    }
    ~Folder()
    {
        std::error_code ignored;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::filesystem::remove_all (path, ignored);
    }
    std::string file (const std::string& name) const { return path + "/" + name; }
    std::string path;
};

/** What the callbacks saw. */
struct Log
{
    // Guards the fields below, which the render worker writes while the test thread waits or
    // reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls; // "info:<name>" / "end:<first[1023]>" ...
    // Runs parallel to calls: the entry at an index names the thread that made the call at the
    // same index.
    std::vector<std::string> threads;
    ModelInfoRecord lastRecord {};
    std::vector<float> lastFirst;

    void add (const std::string& call)
    {
        // Linux limits thread names to 15 characters plus the terminator, so 32 bytes are enough.
        // "Nam File Thread" has exactly 15 and is therefore not cut.
        char name[32] = {};
        pthread_getname_np (pthread_self(), name, sizeof (name));
        {
            const std::lock_guard<std::mutex> lock (mutex);
            calls.push_back (call);
            threads.push_back (name);
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        changed.notify_all();
    }

    // Must run before each load, since the log is shared by the tests in this process. lastRecord
    // and lastFirst keep their old values until a callback overwrites them.
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.clear();
        threads.clear();
    }
};

// The callbacks are plain function pointers without a user argument, so they can reach their log
// only through a global such as this one.
Log& log()
{
    static Log instance;
    return instance;
}

void onInfo (const ModelInfoRecord* info)
{
    {
        // The inner block releases the mutex before add() locks it again; std::mutex is not
        // recursive, so holding it would deadlock. Storing the record before adding the call also
        // means that a waiter who sees the call finds its record in place.
        const std::lock_guard<std::mutex> lock (log().mutex);
        log().lastRecord = *info;
    }
    log().add ("info");
}

void onToneEnd (const float* first, const float*, const float* gain)
{
    {
        const std::lock_guard<std::mutex> lock (log().mutex);
        // Copies the values so the test can inspect them after the callback has returned.
        log().lastFirst.assign (first, first + 1024);
    }
    // std::to_string prints six decimals, so a gain of 0.5 is logged as "end gain 0.500000".
    log().add ("end gain " + std::to_string (*gain));
}

void onDeepEnd (const float* first, const float*)
{
    log().add ("deep end " + std::to_string ((int) first[1023]));
}

/** Waits until no thread of this process bears the render worker's name. The worker makes
    every render callback and ends after the last one, so afterwards nothing more can come. */
bool renderWorkerEnded()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    for (;;)
    {
        bool running = false;
        std::error_code error;
        // Linux lists one directory per live thread here, and its comm file holds the thread's
        // name.
        for (std::filesystem::directory_iterator task ("/proc/self/task", error), last; ! error && task != last;
             task.increment (error))
        {
            std::ifstream comm (task->path() / "comm");
            std::string name;
            // The read stands left of the ||, so it is done for each thread. A thread that ends
            // between listing and reading gives no name and counts as ended.
            running = (std::getline (comm, name) && name == "Nam File Thread") || running;
        }
        // An incomplete listing proves nothing about the worker, so it counts as failure even if
        // no worker was seen.
        if (error)
            return false;
        if (! running)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** A deep tone-image file with one slot (id 7, value 0.25, arrays 0..1023 and zeros). */
std::vector<uint8_t> oneSlotDeepImage()
{
    std::vector<uint8_t> bytes (196628, 0);
    size_t at = 0;
    // Appends one chunk: its int32 size, four bytes left zero, the name with its terminator padded
    // to a multiple of 4, then the data. For "gain0" the name area is (5 + 1 + 3) / 4 * 4 = 8, so
    // the chunk takes 8 + 8 + 4 = 20 bytes.
    auto chunk = [&] (const char* name, const void* data, size_t length)
    {
        const size_t nameArea = (std::strlen (name) + 1 + 3) / 4 * 4;
        const auto size = (int32_t) (8 + nameArea + length);
        std::memcpy (&bytes[at], &size, 4);
        std::memcpy (&bytes[at + 8], name, std::strlen (name));
        // The root chunk passes a null pointer, which memcpy must not get even for zero bytes.
        if (length > 0)
            std::memcpy (&bytes[at + 8 + nameArea], data, length);
        at += (size_t) size;
    };
    std::vector<float> first (1024), second (1024, 0.0f);
    for (int i = 0; i < 1024; ++i)
        first[(size_t) i] = (float) i;
    const int32_t id = 7;
    const float value = 0.25f;
    chunk ("MLCapture", nullptr, 0);
    chunk ("gain0", &id, 4);
    chunk ("norm0", &value, 4);
    chunk ("G10", first.data(), 4096);
    chunk ("G20", second.data(), 4096);
    // The root was written first with its own 20 bytes only. Its size must span its children as
    // well, so it is patched now: 3 * 20 + 2 * 4108 = 8276. The rest of the buffer stays zero.
    const auto rootSize = (int32_t) at;
    std::memcpy (&bytes[0], &rootSize, 4);
    return bytes;
}
} // namespace

TEST (ModelExportsDlopen, LibraryOpensAndAllTwelveFunctionsResolve)
{
    // Stops here on failure, because with a null handle glibc's dlsym would search the whole
    // process instead of this library.
    ASSERT_NE (library(), nullptr) << dlerror();
    for (const char* name : { "loadNamFile", "setNamInfoCallBack", "setLoadNamEndCallBack", "loadImageFile",
                              "setLoadImageInfoCallBack", "setLoadImageEndCallBack", "loadDeepImageFile",
                              "setLoadDeepImageInfoCallBack", "setLoadDeepImageEndCallBack", "serializeData", "deserializeData",
                              "load_and_validate_nam_model" })
        EXPECT_NE (dlsym (library(), name), nullptr) << name;
    // Internal names stay hidden.
    EXPECT_EQ (dlsym (library(), "_ZN12PFileUtility11loadNamFileEPKDs"), nullptr);
}

TEST (ModelExportsDlopen, CodingAndValidationWork)
{
    ASSERT_NE (library(), nullptr);
    std::vector<float> input (1024), coded (1148), output (1024);
    for (int i = 0; i < 1024; ++i)
        input[(size_t) i] = (float) (i * 3 % 101);
    // The plain array comes first in both calls, so the second one writes to its first argument.
    // The coded form takes 1148 floats for 1024 values, and the round trip has to be exact, hence
    // the comparison without tolerance.
    EXPORTED (serializeData) (input.data(), coded.data());
    EXPORTED (deserializeData) (output.data(), coded.data());
    EXPECT_EQ (output, input);

    Folder folder;
    const auto missing = folder.file ("missing.nam");
    const auto result = EXPORTED (load_and_validate_nam_model) (wide (missing).c_str(), 0);
    EXPECT_EQ (result.status, 1);
    EXPECT_EQ (result.message, "Cannot open file: " + missing);

    // A one-channel lite-family ".namb": 267 weights after a 32-byte header.
    std::vector<uint8_t> namb (32 + 267 * 4, 0);
    const uint16_t version = 1;
    const uint32_t offset = 32, count = 267;
    // Only the version, the weight offset and the weight count are filled in. The other header
    // bytes and the weights stay zero, in a file of 32 + 267 * 4 = 1100 bytes.
    std::memcpy (&namb[4], &version, 2);
    std::memcpy (&namb[12], &offset, 4);
    std::memcpy (&namb[16], &count, 4);
    writeBytes (folder.file ("lite.namb"), namb);
    const auto lite = EXPORTED (load_and_validate_nam_model) (wide (folder.file ("lite.namb")).c_str(), 0);
    EXPECT_EQ (lite.status, 0);
    EXPECT_EQ (lite.channels, 1);
    EXPECT_EQ (lite.weights.size(), 267u);
}

TEST (ModelExportsDlopen, ImageLoadsCallBackBeforeReturning)
{
    ASSERT_NE (library(), nullptr);
    Folder folder;
    std::vector<float> first (1024), second (1024, 0.0f), coded (1148);
    for (int i = 0; i < 1024; ++i)
        first[(size_t) i] = (float) i;
    // Two coded arrays of 1148 * 4 = 4592 bytes each, then the gain as a float at 9184, which
    // makes 9188 bytes. The coded buffer can be reused because the first half is copied out before
    // the second is coded.
    std::vector<uint8_t> image (9188, 0);
    EXPORTED (serializeData) (first.data(), coded.data());
    std::memcpy (&image[0], coded.data(), 4592);
    EXPORTED (serializeData) (second.data(), coded.data());
    std::memcpy (&image[4592], coded.data(), 4592);
    const float gain = 0.5f;
    std::memcpy (&image[9184], &gain, 4);
    writeBytes (folder.file ("Tone.image"), image);

    log().clear();
    EXPORTED (setLoadImageInfoCallBack) (&onInfo);
    EXPORTED (setLoadImageEndCallBack) (&onToneEnd);
    ASSERT_TRUE (EXPORTED (loadImageFile) (wide (folder.file ("Tone.image")).c_str()));
    // Read without the mutex, as both callbacks have already run when the load returns.
    EXPECT_EQ (log().calls, (std::vector<std::string> { "info", "end gain 0.500000" }));
    EXPECT_EQ (std::string (log().lastRecord.name), "Tone");
    EXPECT_EQ (log().lastRecord.kind, 1);
    // The arrays arrive reversed: the file holds 0 to 1023, so the first value delivered is 1023.
    // The deep load below shows the same from the other end, with 0 at index 1023.
    EXPECT_EQ (log().lastFirst[0], 1023.0f);

    writeBytes (folder.file ("deep.bin"), oneSlotDeepImage());
    log().clear();
    EXPORTED (setLoadDeepImageInfoCallBack) (&onInfo);
    EXPORTED (setLoadDeepImageEndCallBack) (&onDeepEnd);
    ASSERT_TRUE (EXPORTED (loadDeepImageFile) (wide (folder.file ("deep.bin")).c_str()));
    EXPECT_EQ (log().calls, (std::vector<std::string> { "info", "deep end 0" }));
    EXPECT_EQ (log().lastRecord.kind, 2);
    EXPECT_EQ (log().lastRecord.slotCount, 1);
    EXPECT_EQ (log().lastRecord.slotIds[0], 7);

    // Each loader refuses the other's format by returning false.
    EXPECT_FALSE (EXPORTED (loadImageFile) (wide (folder.file ("deep.bin")).c_str()));
    EXPECT_FALSE (EXPORTED (loadDeepImageFile) (wide (folder.file ("Tone.image")).c_str()));
}

TEST (ModelExportsDlopen, NamModelRendersOnTheWorkerThread)
{
    ASSERT_NE (library(), nullptr);
    log().clear();
    EXPORTED (setNamInfoCallBack) (&onInfo);
    EXPORTED (setLoadNamEndCallBack) (&onToneEnd);
    const std::string path = std::string (MAROVISTA_TESTDATA_DIR) + "/nam/wavenet.nam";
    ASSERT_TRUE (EXPORTED (loadNamFile) (wide (path).c_str()));

    {
        std::unique_lock<std::mutex> lock (log().mutex);
        // The predicate is tested before the first wait, so callbacks that came before this line
        // are not missed. The block then gives the mutex back, which the worker needs to log
        // further calls and end; holding it during renderWorkerEnded() could block the worker
        // until the time limit.
        ASSERT_TRUE (log().changed.wait_for (lock, std::chrono::minutes (5), [] { return log().calls.size() >= 2; }));
    }
    // The worker has ended: nothing more can come.
    ASSERT_TRUE (renderWorkerEnded());
    const std::lock_guard<std::mutex> lock (log().mutex);
    // Compared only after the worker has ended, so a surplus third call would show up here.
    EXPECT_EQ (log().calls, (std::vector<std::string> { "info", "end gain 1.000000" }));
    EXPECT_EQ (log().threads, (std::vector<std::string> { "Nam File Thread", "Nam File Thread" }));
    EXPECT_EQ (std::string (log().lastRecord.name), "wavenet");
    EXPECT_EQ (log().lastRecord.kind, 0);
    for (float v : log().lastFirst)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (ModelExportsDlopen, FailedNamRenderEndsWithTheEndCallbackAlone)
{
    // A model whose output is silent cannot be rendered: the caller still gets its end,
    // with no info call before it, zero filters and a gain of 0.
    ASSERT_NE (library(), nullptr);
    Folder folder;
    // One weight of 0.0 and no bias: each output sample is the input times zero.
    const std::string silent = R"({"version":"0.5.4","architecture":"Linear","config":{"receptive_field":1,"bias":false},)"
                               R"("weights":[0.0],"sample_rate":48000.0})";
    writeBytes (folder.file ("Silent.nam"), std::vector<uint8_t> (silent.begin(), silent.end()));

    log().clear();
    // Registered although no info call is expected, so that a wrong one would appear in the log.
    EXPORTED (setNamInfoCallBack) (&onInfo);
    EXPORTED (setLoadNamEndCallBack) (&onToneEnd);
    // True only says that the load was started; the failed render shows up later, in the end
    // callback.
    ASSERT_TRUE (EXPORTED (loadNamFile) (wide (folder.file ("Silent.nam")).c_str()));

    {
        std::unique_lock<std::mutex> lock (log().mutex);
        ASSERT_TRUE (log().changed.wait_for (lock, std::chrono::minutes (5), [] { return ! log().calls.empty(); }));
    }
    // The worker has ended: nothing more can come.
    ASSERT_TRUE (renderWorkerEnded());
    const std::lock_guard<std::mutex> lock (log().mutex);
    EXPECT_EQ (log().calls, (std::vector<std::string> { "end gain 0.000000" }));
    EXPECT_EQ (log().threads, (std::vector<std::string> { "Nam File Thread" }));
    // clear() does not empty lastFirst, but the logged end call proves that onToneEnd has replaced
    // any values from an earlier test.
    for (float v : log().lastFirst)
        ASSERT_EQ (v, 0.0f);
}
