#pragma once

#include <juce_core/juce_core.h>

/** The keyed data file: one block of bytes stored under a text key, so that a file is only
    accepted by the reader that expects that key.

    Layout (32-bit little-endian integers, no gaps): total length (= file size), key length k,
    k bytes of UTF-8 key, data length n, n bytes of data.

    The operations are static; protocol and device-state objects hold an instance only by
    custom. A process-wide default file lets callers pass an empty file name. Any thread may
    call these; two writers of the same file must not overlap.
*/
class DataFile
{
public:
    DataFile() = default;

    /** Longest key a reader accepts, in UTF-8 bytes. */
    static constexpr int maxKeyBytes = 255;

    /** Makes Documents/folder/fileName the default file and creates the folder when missing.
        "/" and "\" inside folder both separate sub-folders. */
    static void setDefaultFile (const juce::String& folder, const juce::String& fileName);

    /** The current default file; a default-constructed File until setDefaultFile() is called. */
    static juce::File getDefaultFile();

    /** Writes data under key to file (an absolute path; empty means the default file).
        Writes a temporary file beside the target and renames it over, so a failed save leaves
        any earlier file as it was. Returns false when nothing was saved: no usable path, a key
        longer than maxKeyBytes, a negative size or missing data, or a write or rename error. */
    static bool save (const juce::String& key, const void* data, int size, const juce::String& file = {});

    /** As above, to a file given as a juce::File. */
    static bool save (const juce::String& key, const void* data, int size, const juce::File& file);

    /** Reads the block stored under key (exact, case-sensitive) from file (an absolute path;
        empty means the default file). Returns -1 when the file is missing or is not a keyed data
        file with this key; otherwise, with size 0 or less, the stored data length (nothing is
        read); otherwise the number of bytes copied into buffer, at most size. */
    static int load (const juce::String& key, void* buffer, int size, const juce::String& file = {});

    /** As above, from a file given as a juce::File. */
    static int load (const juce::String& key, void* buffer, int size, const juce::File& file);
};
