#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "panels/bootpicture/BootPictureRules.h"
#include "transport/PelMessageManager.h"

class PelButtonLanguage;
class PelMidiTransmissionBase;
class PelToggle;
class BootPictureCropEditor;
class BootPictureCropRoot;
class BackgroundJob;

/** What differs between the KR58 and the KR58MK2 boot-up picture pages. */
struct BootPictureProfile
{
    const char* pageName;                          ///< the page's component name
    PelMidiTransmissionBase& (*protocol)();        ///< the model's protocol object
    uint8_t (*getCustomPicture)();                 ///< system byte 5 of the model's state
    void (*setCustomPicture) (uint8_t on);
    std::unique_ptr<BootPictureCropEditor> (*makeEditor)();
};

/** The boot-up picture page (one design for KR58 and KR58MK2): chooses between the device's
    default picture and the user's, imports a PNG or JPEG picture, lets the user crop a larger
    one to 800 x 480 and uploads it with a progress bar.

    The upload ends with the device's last acknowledgement (success banner) or, when the device
    stops answering for the stall time, with the error banner: the page never stays in its
    upload display; a piece the engine gives up on ends it the same way. Acknowledgements of an
    upload this page did not start are ignored.

    A picked picture is opened and decoded on a thread of its own while the page shows it is
    busy, so the window keeps answering through a decode of seconds or a named pipe that never
    gives its bytes; another pick, leaving the page or an unplug drops it at once, and a dropped
    decode's picture goes nowhere.
    Message thread. */
class BootPicturePage : public juce::Component,
                        public juce::PelMessageManagerListener,
                        public juce::Button::Listener,
                        private juce::Timer
{
public:
    explicit BootPicturePage (const BootPictureProfile& profile);
    ~BootPicturePage() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleNotification (int id, void* data, int size) override;
    void handleNotification (juce::String message, void* data, int size) override;
    void buttonClicked (juce::Button* button) override;

    /** Converts the window at (cropX, cropY) of the imported picture and uploads it; nothing
        happens for a window outside the picture. */
    void sendPicture (int cropX, int cropY);

    /** The upload display on (selector and note hidden, "0.00%") or off. */
    void showUploadProgress();
    void hideUploadProgress();

    /** Opens the file chooser, as the Import button does. */
    void importPicture();

    /** The crop editor asks to be closed (it goes once its click has been handled); the page
        lets go of the picture. */
    void closeCropEditor();

    const BootPictureProfile& getProfile() const noexcept { return profile; }
    bootpicture::UploadState getUploadState() const noexcept { return uploadState; }
    bool isUploading() const noexcept { return uploadState != bootpicture::UploadState::idle; }
    int getTotalBytes() const noexcept { return totalBytes; }
    int getAcknowledgedBytes() const noexcept { return acknowledgedBytes; }
    const juce::Image& getPicture() const noexcept { return picture; }
    BootPictureCropEditor* getCropEditor() const noexcept { return editor.get(); }
    juce::Button& getCancelButton();
    juce::Button& getImportButton();
    PelToggle& getPictureToggle();
    juce::Label& getPercentLabel() { return percentLabel; }
    juce::Label& getDefaultPictureLabel() { return defaultPictureLabel; }
    juce::Label& getUserPictureLabel() { return userPictureLabel; }
    juce::Label& getNoteLabel() { return noteLabel; }
    juce::Rectangle<int> getContentBoxBounds() const { return contentBox.getBounds(); }

    /** How long the page waits for the device's next acknowledgement before it gives the
        upload up. Shorter than the engine's give-up time for one request, so a piece is never
        dropped while the rest of the picture goes on to a success. */
    static constexpr int defaultStallTimeoutMs = 8000;
    static void setStallTimeoutMs (int ms);

    /** How long after an acknowledgement the bar is repainted, and after the last one the
        upload display goes and the success banner shows. */
    static constexpr int repaintDelayMs = 50;
    static constexpr int endStepDelayMs = 100;

    /** Selector label colours. */
    static constexpr juce::uint32 activeColour = 0xff4a4a4a;
    static constexpr juce::uint32 inactiveColour = 0xff999999;

private:
    void timerCallback() override;
    /** False when no decode was started for the file (an upload runs). */
    bool pictureChosen (const juce::File& file);
    /** The decode of the current pick ended; forDevice is false when the device it was picked
        for has gone. */
    void pictureDecoded (juce::Image decoded, bool forDevice);
    /** Drops a running decode without waiting for it (it stops and lets go of its memory on
        its own thread) and lets go of an ended one; a picture still to come goes nowhere. */
    void dropDecode();
    void showDecoding (bool busy);
    void setSelectorColours (bool userPicture);
    void setButtonsEnabled (bool enabled);
    void uploadEvent (bootpicture::UploadEvent event);
    /** Ends a running upload as failed and says so; false when none was running. */
    bool uploadFailed();

    const BootPictureProfile& profile;
    bootpicture::UploadState uploadState = bootpicture::UploadState::idle;
    int totalBytes = 0;
    int acknowledgedBytes = 0;
    int progressBarWidth = 0;
    juce::Image progressBackground;
    juce::Image picture;

    juce::Component contentBox;
    juce::Label titleLabel;
    juce::Label defaultPictureLabel;
    juce::Label userPictureLabel;
    std::unique_ptr<PelToggle> pictureToggle;
    juce::Label percentLabel;
    juce::Label noteLabel;
    juce::Label busyLabel;
    std::unique_ptr<PelButtonLanguage> cancelButton;
    std::unique_ptr<PelButtonLanguage> importButton;
    std::unique_ptr<BootPictureCropEditor> editor;
    std::unique_ptr<BackgroundJob> decode; ///< of the last pick, running or ended
    bool decoding = false;                     ///< the last pick's picture is still to come
    juce::uint32 decodeNumber = 0; ///< the current pick's; a decode handing back another is dropped

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BootPicturePage)
};

/** The crop editor: the picture under a fixed 800 x 480 frame, dragged until the window
    shows what the user wants, confirmed with OK. Message thread. */
class BootPictureCropEditor : public juce::Component,
                              public juce::Button::Listener
{
public:
    BootPictureCropEditor (const BootPictureProfile& profile, std::unique_ptr<BootPictureCropRoot> root);
    ~BootPictureCropEditor() override;

    /** Shows the picture at 1:1 and fits the viewport and frame to its size. */
    void setPicture (const juce::Image& picture);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::ImageComponent& getCropFrame() noexcept { return cropFrame; }
    BootPictureCropRoot& getImageRoot() noexcept { return *imageRoot; }
    juce::Button& getOkButton();
    juce::Button& getCancelButton();

    /** The viewport's and frame's places before a picture adjusts them. */
    static juce::Rectangle<int> defaultViewportBounds (int width, int height);
    static juce::Rectangle<int> defaultFrameBounds (int width, int height);

private:
    void close();

    const BootPictureProfile& profile;
    std::unique_ptr<BootPictureCropRoot> imageRoot;
    juce::Viewport viewport;
    juce::ImageComponent cropFrame;
    juce::Label dragHintLabel;
    std::unique_ptr<PelButtonLanguage> cancelButton;
    std::unique_ptr<PelButtonLanguage> okButton;
    juce::Rectangle<int> viewportBounds, frameBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BootPictureCropEditor)
};

/** The picture inside the crop editor's viewport; a drag moves the view against the pointer,
    within the picture. Message thread. */
class BootPictureCropRoot : public juce::Component
{
public:
    BootPictureCropRoot();
    ~BootPictureCropRoot() override;

    /** The editor's viewport and frame (not owned). */
    void attach (juce::Viewport* viewport, juce::Component* cropFrame);

    /** Shows the picture at 1:1; the root takes its size. */
    void setPicture (const juce::Image& picture);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    int dragStartX = 0;
    int dragStartY = 0;
    juce::Viewport* viewport = nullptr;
    juce::Component* cropFrame = nullptr;
    juce::ImageComponent pictureView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BootPictureCropRoot)
};

/** The profiles of the two models. */
namespace bootpicture
{
const BootPictureProfile& kr58Profile();
const BootPictureProfile& kr58Mk2Profile();
} // namespace bootpicture
