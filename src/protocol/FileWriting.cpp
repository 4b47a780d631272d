/*
 * Moves whole files to and from disk, so that a caller gets either the complete content or a
 * failure. Writing fills a temporary file and replaces the target as the last step; reading checks
 * the exact size before it loads. legalChildFile() turns a foreign name into a path, and the
 * functions share no state.
 */
#include "protocol/FileWriting.h"

#include <algorithm>
#include <filesystem>

namespace
{
constexpr int writeBufferBytes = 16384;
}

const char* toString (FileStatus status) noexcept
{
    switch (status)
    {
        case FileStatus::ok: return "ok";
        case FileStatus::missing: return "missing";
        case FileStatus::wrongSize: return "wrong size";
        case FileStatus::unreadable: return "unreadable";
        case FileStatus::unwritable: return "unwritable";
        case FileStatus::badFolder: return "bad folder";
        case FileStatus::nothingToDo: return "nothing to do";
        case FileStatus::badName: return "bad name";
        case FileStatus::cancelled: return "cancelled";
        case FileStatus::transferFailed: return "transfer failed";
        case FileStatus::responseMissing: return "impulse response missing";
    }
    // Reached by a value outside the enumeration; without a default, compilers can warn of a
    // missing case.
    return "?";
}

namespace fileio
{
bool replaceFile (const juce::File& target, const void* data, size_t size)
{
    // Null data is accepted with size 0, which makes an empty file.
    if (target == juce::File() || target.isDirectory() || (data == nullptr && size > 0))
        return false;

    if (target.getParentDirectory().createDirectory().failed())
        return false;

    // Lies in the target's folder, so the rename stays on one volume; its destructor deletes the
    // file on an early return.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the size is read and the file renamed.
        juce::FileOutputStream out (temp.getFile(), writeBufferBytes);
        if (! out.openedOk())
            return false;

        const bool written = size == 0 || out.write (data, size);
        // Flushed before the status is asked, since buffered bytes may fail only now.
        out.flush();
        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write does not always show in the stream's status: the size on disk decides.
    if (temp.getFile().getSize() != static_cast<juce::int64> (size))
        return false;

    std::error_code error;
    std::filesystem::rename (temp.getFile().getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);
    return ! error;
}

FileStatus readWholeFile (const juce::File& file, std::initializer_list<juce::int64> sizes, juce::MemoryBlock& out)
{
    if (! file.existsAsFile())
        return FileStatus::missing;

    const auto size = file.getSize();
    if (std::find (sizes.begin(), sizes.end(), size) == sizes.end())
        return FileStatus::wrongSize;

    // loadFileAsData() appends, so old content would spoil the size comparison. After missing or
    // wrongSize the caller's block is unchanged.
    out.reset();
    if (! file.loadFileAsData (out) || static_cast<juce::int64> (out.getSize()) != size)
        return FileStatus::unreadable;
    return FileStatus::ok;
}

juce::File legalChildFile (const juce::File& folder, const juce::String& name)
{
    // Names come from the device: no separators, no "..", nothing that leaves the folder.
    auto legal = juce::File::createLegalFileName (name).trim();
    // "../a" loses its separator in createLegalFileName() and its dots here, leaving "a".
    while (legal.startsWithChar ('.'))
        legal = legal.substring (1);

    if (legal.isEmpty() || folder == juce::File())
        return {};

    const auto child = folder.getChildFile (legal);
    return child.getParentDirectory() == folder ? child : juce::File();
}
} // namespace fileio
