#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The program's file choosers (open and save), reached through one seam so tests can
    answer them instead of a person.

    By default each request opens the system's file chooser (on Linux the desktop's dialog
    where one is installed, else JUCE's own) without blocking; its answer comes later on the
    message thread. A test installs a handler that receives every request and answers it,
    at once or later. A cancelled chooser answers with a default-constructed juce::File.

    Message thread.
*/
namespace FileChoosers
{
/** One request for a file. */
struct Request
{
    bool saving = false;        ///< a file to write (else a file to read)
    juce::String title;         ///< shown as the dialog's title
    juce::File initial;         ///< folder (or file) the dialog starts at; may be empty
    juce::String patterns;      ///< wildcard patterns such as "*.kr58patch"
    bool folder = false;        ///< a folder to write into (else a file)
};

/** Receives the chosen file, or juce::File() when the user cancelled. */
using Answer = std::function<void (const juce::File& chosen)>;

/** Takes a request and calls the answer once (now or later). */
using Handler = std::function<void (const Request& request, Answer answer)>;

/** Asks for an existing file to read. */
void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns, Answer done);

/** Asks for a file to write (the dialog warns before replacing a file). */
void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns, Answer done);

/** Asks for a folder (an existing one, or a new name in one). */
void chooseFolder (const juce::String& title, const juce::File& initial, Answer done);

/** Replaces the system dialogs by a handler; an empty handler brings them back. */
void setHandler (Handler handler);

/** Closes a system dialog that is still open, without an answer (at shutdown). */
void closeOpenChooser();
} // namespace FileChoosers
