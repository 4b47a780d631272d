#pragma once

#include <juce_core/juce_core.h>

/** Status of a file operation that a panel reports to the user. */
enum class FileStatus
{
    ok,
    missing,       ///< no file (or a folder) at the path
    wrongSize,     ///< a file whose size is none of the sizes its kind has
    unreadable,    ///< the file could not be read whole
    unwritable,    ///< the file (or its folder) could not be written
    badFolder,     ///< the chosen folder does not exist and cannot be made
    nothingToDo,   ///< no presets chosen, or a slot outside the model
    badName,       ///< a chosen file name the operation does not take (an export not named .wav)
    cancelled,     ///< the user cancelled the save dialog
    transferFailed, ///< the device stopped answering the transfer the file needed
    responseMissing ///< the program lacks an impulse response the file would carry (the user is told which)
};

/** Short English text of a status, for logs and test messages. */
const char* toString (FileStatus status) noexcept;

namespace fileio
{
/** Writes data as the whole content of target: into a hidden file beside it first, then,
    when that is complete (status and size on disk checked), renamed over the target in one
    step. A failed write leaves the previous file as it was. Creates the folder when
    missing. Any thread. */
bool replaceFile (const juce::File& target, const void* data, size_t size);

/** Reads a whole file when its size is exactly one of the given sizes. */
FileStatus readWholeFile (const juce::File& file, std::initializer_list<juce::int64> sizes, juce::MemoryBlock& out);

/** The file called name inside folder, name reduced to a legal file name; the result is
    always directly inside folder (a default File when no legal name remains). */
juce::File legalChildFile (const juce::File& folder, const juce::String& name);
} // namespace fileio
