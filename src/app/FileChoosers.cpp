/*
 * Turns open, save and folder requests into one Request and passes it through ask(), which gives
 * it to the installed handler or, when there is none, opens a native dialog. The handler and the
 * current chooser are function-local statics shared by all calls.
 */
#include "app/FileChoosers.h"

namespace FileChoosers
{
namespace
{
Handler& installedHandler()
{
    static Handler handler;
    return handler;
}

// The open system dialog; a new request replaces it.
std::unique_ptr<juce::FileChooser>& openChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}

void showSystemChooser (const Request& request, Answer done)
{
    auto& chooser = openChooser();
    // launchAsync() returns at once, so the chooser has to outlive this call. Destroying the
    // earlier one here drops its callback, and that request gets no answer.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initial, request.patterns, true);

    int flags = request.folder ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles;
    flags |= request.saving ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting)
                            : juce::FileBrowserComponent::openMode;

    chooser->launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& fc) {
        if (done)
            done (fc.getResult());
    });
}

void ask (Request request, Answer done)
{
    if (auto& handler = installedHandler())
        handler (request, std::move (done));
    else
        showSystemChooser (request, std::move (done));
}
} // namespace

void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns, Answer done)
{
    ask ({ false, title, initial, patterns }, std::move (done));
}

void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns, Answer done)
{
    ask ({ true, title, initial, patterns }, std::move (done));
}

void chooseFolder (const juce::String& title, const juce::File& initial, Answer done)
{
    Request request { false, title, initial, {} };
    // Set by name because patterns comes before it in Request. saving stays false, so
    // showSystemChooser() combines directory selection with open mode.
    request.folder = true;
    ask (std::move (request), std::move (done));
}

void setHandler (Handler handler)
{
    installedHandler() = std::move (handler);
}

void closeOpenChooser()
{
    openChooser().reset();
}
} // namespace FileChoosers
