#include "transport/DataFile.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

namespace
{
constexpr int headerFieldBytes = 4;
constexpr int fixedBytes = 3 * headerFieldBytes; // total, key length, data length
constexpr int writeBufferBytes = 16 * 1024;

std::mutex& defaultFileLock()
{
    static std::mutex m;
    return m;
}

juce::File& defaultFileStorage()
{
    static juce::File file;
    return file;
}

juce::File resolve (const juce::String& path)
{
    if (path.isEmpty())
        return DataFile::getDefaultFile();

    if (! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}

bool readField (juce::InputStream& in, juce::uint32& value)
{
    juce::uint8 bytes[headerFieldBytes];
    if (in.read (bytes, headerFieldBytes) != headerFieldBytes)
        return false;

    value = juce::ByteOrder::littleEndianInt (bytes);
    return true;
}

bool writeField (juce::OutputStream& out, juce::uint32 value)
{
    return out.writeInt ((int) value); // OutputStream writes little-endian
}
} // namespace

void DataFile::setDefaultFile (const juce::String& folder, const juce::String& fileName)
{
    auto dir = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    for (const auto& part : juce::StringArray::fromTokens (folder, "/\\", {}))
        if (part.isNotEmpty())
            dir = dir.getChildFile (part);

    dir.createDirectory();

    const std::lock_guard<std::mutex> lock (defaultFileLock());
    defaultFileStorage() = dir.getChildFile (fileName);
}

juce::File DataFile::getDefaultFile()
{
    const std::lock_guard<std::mutex> lock (defaultFileLock());
    return defaultFileStorage();
}

bool DataFile::save (const juce::String& key, const void* data, int size, const juce::String& file)
{
    return save (key, data, size, resolve (file));
}

bool DataFile::save (const juce::String& key, const void* data, int size, const juce::File& target)
{
    const auto keyBytes = (int) key.getNumBytesAsUTF8();

    // A longer key would be written but never read back.
    if (target == juce::File() || keyBytes > maxKeyBytes || size < 0 || (size > 0 && data == nullptr))
        return false;

    if (target.isDirectory() || target.getParentDirectory().createDirectory().failed())
        return false;

    juce::MemoryOutputStream content;
    const auto total = (juce::uint32) fixedBytes + (juce::uint32) keyBytes + (juce::uint32) size;
    writeField (content, total);
    writeField (content, (juce::uint32) keyBytes);
    content.write (key.toRawUTF8(), (size_t) keyBytes);
    writeField (content, (juce::uint32) size);
    if (size > 0)
        content.write (data, (size_t) size);

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), writeBufferBytes);
        if (! out.openedOk())
            return false;

        const bool written = out.write (content.getData(), content.getDataSize());
        out.flush(); // also syncs the file to disk
        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a file size limit) does not always show in the stream's
    // status, so the size on disk decides.
    if (temp.getFile().getSize() != (juce::int64) content.getDataSize())
        return false;

    // rename() replaces the target in one step: readers see the old file or the new one.
    std::error_code error;
    std::filesystem::rename (temp.getFile().getFullPathName().toStdString(),
                             target.getFullPathName().toStdString(), error);
    return ! error;
}

int DataFile::load (const juce::String& key, void* buffer, int size, const juce::String& file)
{
    return load (key, buffer, size, resolve (file));
}

int DataFile::load (const juce::String& key, void* buffer, int size, const juce::File& source)
{
    if (source == juce::File() || ! source.existsAsFile())
        return -1;

    juce::FileInputStream in (source);
    if (! in.openedOk())
        return -1;

    const auto fileSize = (juce::uint64) in.getTotalLength();
    juce::uint32 total = 0, keyBytes = 0, dataBytes = 0;

    if (! readField (in, total) || total != fileSize)
        return -1;

    if (! readField (in, keyBytes) || keyBytes > (juce::uint32) maxKeyBytes)
        return -1;

    juce::MemoryBlock storedKey (keyBytes);
    if (in.read (storedKey.getData(), (int) keyBytes) != (int) keyBytes)
        return -1;

    // Byte-wise: the same text in UTF-8 has the same bytes, and nothing is decoded.
    if (keyBytes != (juce::uint32) key.getNumBytesAsUTF8()
        || (keyBytes > 0 && std::memcmp (storedKey.getData(), key.toRawUTF8(), keyBytes) != 0))
        return -1;

    // The data length must account for the rest of the file exactly; a lying length would
    // make callers size their buffers wrongly.
    if (! readField (in, dataBytes) || (juce::uint64) dataBytes != fileSize - fixedBytes - keyBytes)
        return -1;

    if (dataBytes > (juce::uint32) std::numeric_limits<int>::max())
        return -1;

    if (size <= 0)
        return (int) dataBytes;

    if (buffer == nullptr)
        return -1;

    const int wanted = juce::jmin (size, (int) dataBytes);
    return juce::jmax (0, in.read (buffer, wanted));
}
