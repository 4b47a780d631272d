/*
 * Lets the user switch between the default and the user boot picture and import a new one. A
 * picked file is decoded by a background job; its size then decides whether it is refused, sent as
 * it is or opened in the crop editor, whose OK button passes the chosen offset to sendPicture.
 * From there bus notifications move the upload along, and a timer ends it when progress stops. The
 * decode number and the upload state tell answers that still count from late ones. Delayed
 * callbacks hold a SafePointer, because the page can be closed while they wait.
 */
#include "panels/bootpicture/BootPicturePage.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/BackgroundJob.h"
#include "app/core/DelayedCall.h"
#include "panels/bootpicture/PictureFile.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"
#include "transport/PEL_MIDI_IO.h"
#include "widgets/PelButtons.h"
#include "widgets/PelToggle.h"

#include <atomic>
#include <functional>

using bootpicture::UploadEvent;
using bootpicture::UploadState;

namespace
{
constexpr int pageWidth = 980;
constexpr int pageHeight = 768;
constexpr int scrollBarThickness = 8;
constexpr float boxCornerSize = 5.0f;
constexpr int selectorInset = 5;
constexpr float barCornerSize = 15.0f;
constexpr float barHeight = 26.0f;
const juce::Colour shadeColour { 0x70000000 };
const juce::Colour boxColour { 0xffebebeb };
const juce::Colour textColour { 0xff333333 };
const juce::Colour barStart { 0xffc8f5b1 };
const juce::Colour barEnd { 0xff52e6cb };

// Read each time the stall timer is started, so a new value takes effect at the next start and
// leaves a running period as it is.
std::atomic<int> stallTimeoutMs { BootPicturePage::defaultStallTimeoutMs };

/** x rounded to the nearest integer. */
int roundOf (double x) { return juce::roundToInt (x); }

void styleLabel (juce::Label& label, const juce::String& key, const juce::String& text, const juce::Font& font,
                 juce::Justification justification, juce::Colour colour)
{
    label.setName (key);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
    label.setEditable (false);
}

std::unique_ptr<PelButtonLanguage> makeButton (const juce::String& base)
{
    auto button = std::make_unique<PelButtonLanguage> ("");
    button->setImageNames (base + "_N", base + "_O", base + "_D", CommonCode::getInstance()->getLanguageImageSuffix());
    return button;
}

void post (int id)
{
    juce::PelMessageManager::getInstance()->postNotification (id, nullptr, 0);
}

// A null payload or one shorter than an int reads as 0; of a longer one only the first int is
// used.
int intOf (void* data, int size)
{
    return data != nullptr && size >= (int) sizeof (int) ? *static_cast<const int*> (data) : 0;
}

} // namespace

//==============================================================================
BootPicturePage::BootPicturePage (const BootPictureProfile& p) : profile (p)
{
    setName (profile.pageName);
    juce::PelMessageManager::getInstance()->addListener (this);

    // Clicks pass through the box to the page, where mouseUp compares their position with the
    // box's bounds.
    contentBox.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (contentBox);

    styleLabel (titleLabel, "Boot Up Picture", "Boot-Up Picture", fontBold.withHeight (25.0f).boldened(),
                juce::Justification::centred, textColour);
    styleLabel (defaultPictureLabel, "Default Picture", "Default Picture", fontPlain.withHeight (22.0f),
                juce::Justification::centredRight, juce::Colour (activeColour));
    styleLabel (userPictureLabel, "User Picture", "User Picture", fontPlain.withHeight (22.0f),
                juce::Justification::centredLeft, juce::Colour (inactiveColour));
    styleLabel (percentLabel, {}, "100.00%", fontPlain.withHeight (22.0f), juce::Justification::centred,
                juce::Colour (activeColour));
    styleLabel (noteLabel, "Boot Up Note", "Please import the photo larger than 800*480 in PNG/JPEG format.",
                fontBold.withHeight (20.0f).boldened(), juce::Justification::centred, textColour);
    styleLabel (busyLabel, "Image Import", "Importing...", fontBold.withHeight (20.0f).boldened(),
                juce::Justification::centred, textColour);

    pictureToggle = std::make_unique<PelToggle> ("");
    pictureToggle->setDrawMode (PelToggle::drawnFromPictures);
    pictureToggle->setImages (CommonCode::loadResourceImage ("UI_Boot_Up_Toggle_Left_png"),
                              CommonCode::loadResourceImage ("UI_Boot_Up_Toggle_Right_png"));
    pictureToggle->addListener (this);

    cancelButton = makeButton ("UI_Button_Cancel");
    importButton = makeButton ("UI_Button_Import");
    cancelButton->addListener (this);
    importButton->addListener (this);

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &defaultPictureLabel, &userPictureLabel,
                                                            pictureToggle.get(), &percentLabel, &noteLabel,
                                                            &busyLabel, cancelButton.get(), importButton.get() })
        addAndMakeVisible (c);
    busyLabel.setVisible (false);

    progressBackground = CommonCode::loadResourceImage ("Preset_Import_Progress_Bg_png");
    // Paint draws the background image at half its pixel size, so the full bar is half the image's
    // width too. An image 512 pixels wide gives a bar of 256, which the offset of 128 in paint
    // centres on the page.
    progressBarWidth = progressBackground.getWidth() / 2;
    // Puts the upload state at idle and shows the selector. It reaches through pictureToggle, so
    // it must come after the toggle is made.
    hideUploadProgress();
    LanguageManager::getInstance()->addLabels (this);
    // A change of size calls resized at once, which uses the toggle and both buttons; they must
    // exist by now.
    setSize (pageWidth, pageHeight);

    // Brings the selector to the device's setting at once.
    post (NOTIFY_SYSTEM_SETTINGS_CHANGED);
}

BootPicturePage::~BootPicturePage()
{
    // Leaving the page drops its decode, whose pick's answer has then been handled.
    decode.reset();
    // The singletons are asked for without creating them, so that a page deleted during shutdown
    // does not bring one back to life.
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
    {
        // The dropped decode's callback finds no page and returns without posting, so the
        // notification its pick still owes is posted here.
        if (decoding)
            bus->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
        bus->removeListener (this);
    }
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (this);
    editor.reset();
}

juce::Button& BootPicturePage::getCancelButton() { return *cancelButton; }
juce::Button& BootPicturePage::getImportButton() { return *importButton; }
PelToggle& BootPicturePage::getPictureToggle() { return *pictureToggle; }

void BootPicturePage::setStallTimeoutMs (int ms) { stallTimeoutMs.store (juce::jmax (1, ms)); }

//==============================================================================
void BootPicturePage::resized()
{
    // The box, switch and percent label follow the page size, while the title's height and the
    // note, buttons and selector row use fixed positions. Changing pageWidth or pageHeight
    // therefore moves only some of them.
    const double w = getWidth(), h = getHeight();
    contentBox.setBounds (roundOf (w * 0.5) - 200, roundOf (h * 0.4505) - 120, 400, 240);
    titleLabel.setBounds (roundOf (w * 0.5184) - 125, 249, 250, 24);
    // The selector row sits inside the box, between the title and the note, where it can be
    // seen and clicked.
    // Each choice takes the room between the box's edge and the switch, so that long
    // translations neither cut off nor reach over the box's edge.
    pictureToggle->setBounds (roundOf (w * 0.4995) - 27, 278, 55, 28);
    // At a width of 980 the box spans x 290 to 690, so the row runs from 295 to 685. The switch
    // takes 463 to 518, which leaves 295 to 458 for the default label and 523 to 685 for the user
    // label.
    const auto selectorRow = contentBox.getBounds().reduced (selectorInset, 0).withY (280).withHeight (24);
    defaultPictureLabel.setBounds (selectorRow.withRight (pictureToggle->getX() - selectorInset));
    userPictureLabel.setBounds (selectorRow.withLeft (pictureToggle->getRight() + selectorInset));
    // At 980 x 768 the label covers y 334 to 358, inside the bar that paint draws from 333 to 359.
    percentLabel.setBounds (roundOf (w * 0.5) - 55, roundOf (h * 0.4505) - 12, 110, 24);
    noteLabel.setBounds (roundOf (w * 0.5) - 150, 318, 300, 50);
    busyLabel.setBounds (noteLabel.getBounds());
    cancelButton->setBounds (330, 408, 124, 33);
    importButton->setBounds (526, 408, 124, 33);
    // The constructor's setSize comes here before any crop editor has been made.
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void BootPicturePage::paint (juce::Graphics& g)
{
    const double w = getWidth(), h = getHeight();
    g.fillAll (shadeColour);
    g.setColour (boxColour);
    // At 980 x 768 the painted box runs from y 234 to 459, while contentBox runs from 226 to 466.
    // A click just above or below the painted edge thus still counts as inside and does not close
    // the page.
    g.fillRoundedRectangle ((float) (roundOf (w * 0.5) - 200), (float) (roundOf (h * 0.45) - 112), 400.0f, 225.0f,
                            boxCornerSize);

    if (! isUploading())
        return;

    const auto x = (float) (roundOf (w * 0.5) - 128);
    const auto y = (float) (roundOf (h * 0.45) - 13);
    if (progressBackground.isValid())
        g.drawImage (progressBackground,
                     { x, y, progressBackground.getWidth() / 2.0f, progressBackground.getHeight() / 2.0f });

    const float fill = bootpicture::barWidth (acknowledgedBytes, totalBytes, progressBarWidth);
    if (fill > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (barStart, 0.0f, 8.0f, barEnd, 0.0f, 20.0f, false));
        g.fillRoundedRectangle (x, y, fill, barHeight, barCornerSize);
    }
}

//==============================================================================
void BootPicturePage::showUploadProgress()
{
    // These controls share their place with the progress bar, so they stay hidden until
    // hideUploadProgress. The byte counts are zeroed so that nothing of an earlier upload shows
    // before the start notification brings the new total.
    for (auto* c : std::initializer_list<juce::Component*> { &defaultPictureLabel, &userPictureLabel, &noteLabel,
                                                            pictureToggle.get() })
        c->setVisible (false);
    percentLabel.setText (bootpicture::percentText (0, 0), juce::dontSendNotification);
    percentLabel.setVisible (true);
    uploadState = UploadState::uploading;
    totalBytes = 0;
    acknowledgedBytes = 0;
    repaint();
}

// Common end of a finished and a failed upload, also used by the constructor to set the first
// state. Stopping the timer here keeps an old stall period from running into the next upload.
void BootPicturePage::hideUploadProgress()
{
    for (auto* c : std::initializer_list<juce::Component*> { &defaultPictureLabel, &userPictureLabel, &noteLabel,
                                                            pictureToggle.get() })
        c->setVisible (true);
    percentLabel.setVisible (false);
    uploadState = UploadState::idle;
    stopTimer();
    repaint();
}

void BootPicturePage::setButtonsEnabled (bool enabled)
{
    cancelButton->setEnabled (enabled);
    importButton->setEnabled (enabled);
}

void BootPicturePage::setSelectorColours (bool userPicture)
{
    defaultPictureLabel.setColour (juce::Label::textColourId, juce::Colour (userPicture ? inactiveColour : activeColour));
    userPictureLabel.setColour (juce::Label::textColourId, juce::Colour (userPicture ? activeColour : inactiveColour));
}

//==============================================================================
void BootPicturePage::sendPicture (int cropX, int cropY)
{
    // One upload at a time: a second call would reset the counts and queue a second picture behind
    // the first.
    if (isUploading())
        return;

    auto buffer = std::make_unique<BootPictureBuffer>();
    convertToBootPicture (picture, buffer.get(), cropX, cropY);
    // A conversion that leaves either side at 0 ends here, before the page has changed in any way.
    if (buffer->width == 0 || buffer->height == 0)
        return;

    // The state must be uploading and the timer running before the protocol is called, so that a
    // start notification raised by the call is accepted and a device that never answers still ends
    // in uploadFailed.
    showUploadProgress();
    startTimer (stallTimeoutMs.load());
    // Two bytes per pixel: a picture of 800 x 480 is sent as 768000 bytes. The buffer is freed
    // when this method returns.
    profile.protocol().loadBootUpPicture (buffer->data.data(), buffer->width * buffer->height * 2);
}

void BootPicturePage::uploadEvent (UploadEvent event)
{
    uploadState = bootpicture::nextUploadState (uploadState, event);
}

void BootPicturePage::handleNotification (int id, void* data, int size)
{
    // Each upload case first asks whether the current state accepts its event, so a notification
    // that arrives after a failure or out of turn leaves the counts, label and buttons alone.
    switch (id)
    {
        case NOTIFY_BOOT_PICTURE_UPLOAD_START:
            if (! bootpicture::acceptsUploadEvent (uploadState, UploadEvent::total))
                return;
            totalBytes = intOf (data, size);
            acknowledgedBytes = 0;
            // The buttons stay disabled until the upload is done or uploadFailed has run; each
            // path out of an upload has to enable them again.
            setButtonsEnabled (false);
            repaint();
            return;

        case NOTIFY_BOOT_PICTURE_UPLOAD_PROGRESS:
        {
            if (! bootpicture::acceptsUploadEvent (uploadState, UploadEvent::progress))
                return;
            acknowledgedBytes = intOf (data, size);
            percentLabel.setText (bootpicture::percentText (acknowledgedBytes, totalBytes), juce::dontSendNotification);
            // Each progress notification begins a full new period, so a long upload does not fail
            // as long as pieces keep being acknowledged. The start notification does not do this:
            // the first progress must come within the period begun in sendPicture.
            startTimer (stallTimeoutMs.load());
            juce::Component::SafePointer<BootPicturePage> self (this);
            // The page may be deleted before the delay is over, so the callback checks its
            // SafePointer first.
            callAfterAtLeast (repaintDelayMs, [self] {
                if (self != nullptr)
                    self->repaint();
            });
            return;
        }

        case NOTIFY_BOOT_PICTURE_UPLOAD_DONE:
        {
            if (! bootpicture::acceptsUploadEvent (uploadState, UploadEvent::done))
                return;
            // Stopped before the closing delay, or the stall period could run out while the full
            // bar is still on show.
            stopTimer();
            uploadEvent (UploadEvent::done);
            // Fills the bar even if the last progress fell short: 700000 acknowledged of 768000
            // becomes 768000. A count already above the total is kept.
            acknowledgedBytes = juce::jmax (acknowledgedBytes, totalBytes);
            setButtonsEnabled (true);
            // One of one gives the full percentage without dividing by totalBytes, which may be 0.
            percentLabel.setText (bootpicture::percentText (1, 1), juce::dontSendNotification);
            juce::Component::SafePointer<BootPicturePage> self (this);
            // The full bar stays for at least endStepDelayMs before the selector returns. The
            // state is asked again after the delay, so a page that has moved on to something else
            // is not reset.
            callAfterAtLeast (endStepDelayMs, [self] {
                if (self == nullptr || ! bootpicture::acceptsUploadEvent (self->uploadState, UploadEvent::ended))
                    return;
                self->repaint();
                self->hideUploadProgress();
                if (auto* common = CommonCode::getInstanceWithoutCreating())
                    common->showHints (HINT_PICTURE);
            });
            return;
        }

        case NOTIFY_SYSTEM_SETTINGS_CHANGED:
        {
            // The labels follow too, so the row never shows one picture lit and the other chosen.
            const bool user = profile.getCustomPicture() != 0;
            // Set without notification: otherwise buttonClicked would take the device's own
            // setting for a user's choice and send it back.
            pictureToggle->setToggleState (user, juce::dontSendNotification);
            setSelectorColours (user);
            return;
        }

        default:
            return;
    }
}

// uploadFailed stands first in the last condition so that it runs for both messages, even when
// there is no flag to fill in. The payload of transferFailed is a bool owned by the sender;
// setting it to true reports the message as handled, and only when this page did end an upload.
void BootPicturePage::handleNotification (juce::String message, void* data, int size)
{
    // The engine dropped an unanswered request, or ended the upload's transfer: during an
    // upload only picture pieces wait.
    if (message != NotificationText::waitDataTimeout && message != NotificationText::transferFailed)
        return;
    // This page told the user: the transfer's own message is not needed.
    if (uploadFailed() && message == NotificationText::transferFailed && data != nullptr && size == (int) sizeof (bool))
        *static_cast<bool*> (data) = true;
}

// A JUCE timer repeats until stopped. It is stopped here as well because uploadFailed returns
// early, with the timer untouched, when the state does not accept the event.
void BootPicturePage::timerCallback()
{
    stopTimer();
    uploadFailed();
}

// Ends an upload after a stall or a transfer error and returns true only if there was one to end.
// With false nothing has changed, so both the timer and the text notification may call it without
// checking first.
bool BootPicturePage::uploadFailed()
{
    if (! bootpicture::acceptsUploadEvent (uploadState, UploadEvent::stalled))
        return false;

    // The device stopped answering: the pieces still queued would each wait for the engine's
    // give-up time, so they are dropped, and the page says the upload failed.
    if (auto* engine = juce::PEL_MIDI_IO::getInstance())
        engine->clearQueue();
    hideUploadProgress();
    setButtonsEnabled (true);
    if (auto* common = CommonCode::getInstanceWithoutCreating())
        common->showHints (MAROVISTA_BOOT_PICTURE_ERROR);
    return true;
}

//==============================================================================
void BootPicturePage::buttonClicked (juce::Button* button)
{
    if (button == importButton.get())
        importPicture();
    else if (button == cancelButton.get())
    {
        if (auto* common = CommonCode::getInstanceWithoutCreating())
            common->closeOverlay(); // deletes this page
        // The page is already deleted when closeOverlay returns, so nothing after it may touch a
        // member; post is a free function and needs none.
        post (NOTIFY_LANGUAGE_CHANGED);
    }
    else if (button == pictureToggle.get())
    {
        // The button already holds its new state when the click arrives. The labels are coloured
        // at once rather than on the next settings notification.
        const bool on = pictureToggle->getToggleState();
        setSelectorColours (on);
        profile.setCustomPicture (on ? 1 : 0);
        profile.protocol().setSystemSet();
    }
}

void BootPicturePage::mouseUp (const juce::MouseEvent& e)
{
    // A click outside the box closes the page, but not during an upload. closeOverlay deletes the
    // page, so it has to remain the last thing done here.
    if (isUploading() || contentBox.getBounds().contains (e.getPosition()))
        return;
    if (cancelButton->isEnabled() || importButton->isEnabled())
        if (auto* common = CommonCode::getInstanceWithoutCreating())
            common->closeOverlay();
}

void BootPicturePage::importPicture()
{
    if (isUploading())
        return;
    auto* common = CommonCode::getInstance();
    juce::Component::SafePointer<BootPicturePage> self (this);
    // The dialog starts in the folder kept as CommonCode's text, which pictureChosen replaces with
    // the folder of the latest pick. The callback posts only if the page is gone, the user chose
    // nothing or no decode was started; in the remaining case the decode posts, so a pick is not
    // answered twice.
    FileChoosers::chooseFileToOpen ("Import the Startup Picture", juce::File (common->getText()), "*.jpg;*.jpeg;*.png",
                                    ConnectionGuard().bind ([self] (const juce::File& chosen) {
                                        // A decode posts the notification once it has been handled.
                                        if (self == nullptr || chosen == juce::File() || ! self->pictureChosen (chosen))
                                            post (NOTIFY_LANGUAGE_CHANGED);
                                    }));
}

// Returns true when a decode has been started and has taken over posting the notification, false
// when the caller must still post it.
bool BootPicturePage::pictureChosen (const juce::File& file)
{
    CommonCode::getInstance()->setText (file.getParentDirectory().getFullPathName());

    // The user picked another file: the one being decoded is no longer wanted.
    dropDecode();
    if (isUploading())
        return false;

    // Opened on the decode's thread: a pick may be a named pipe, whose opening and reading can
    // wait for a writer that never comes.
    const auto number = ++decodeNumber;
    juce::Component::SafePointer<BootPicturePage> self (this);
    // Made at the time of the pick and asked again when the decode ends: a picture picked under a
    // connection that is no longer current is discarded by pictureDecoded.
    const ConnectionGuard guard;
    // The first function captures only the file and uses nothing of the page, so it can go on
    // after the page is gone. The second touches the page and therefore checks the SafePointer and
    // the number before anything else.
    decode = std::make_unique<BackgroundJob> (
        "Picture Decode",
        std::function<juce::Image (const BackgroundJob::Stop&)> ([file] (const BackgroundJob::Stop& stop) {
            const bootpicture::StopFlag asked (stop);
            return bootpicture::loadPicture (file, &asked);
        }),
        std::function<void (juce::Image)> ([self, number, guard] (juce::Image decoded) {
            if (self == nullptr || self->decodeNumber != number)
                return; // dropped: the drop said so
            self->decoding = false;
            self->pictureDecoded (std::move (decoded), guard.isCurrent());
            post (NOTIFY_LANGUAGE_CHANGED);
        }));
    decoding = true;
    showDecoding (true);
    return true;
}

// The counter moves even when nothing is being decoded, which is harmless as numbers are only
// compared for equality. The notification is posted only while a decode is pending, since a
// finished one has posted its own.
void BootPicturePage::dropDecode()
{
    ++decodeNumber;
    // Returns at once: the decode stops on its own thread and lets go of its memory there.
    decode.reset();
    if (decoding)
    {
        decoding = false;
        showDecoding (false);
        // The dropped pick's answer has been handled.
        post (NOTIFY_LANGUAGE_CHANGED);
    }
}

void BootPicturePage::showDecoding (bool busy)
{
    for (auto* c : std::initializer_list<juce::Component*> { &defaultPictureLabel, &userPictureLabel, &noteLabel,
                                                            pictureToggle.get() })
        c->setVisible (! busy);
    busyLabel.setVisible (busy);
}

void BootPicturePage::pictureDecoded (juce::Image decoded, bool forDevice)
{
    // This must come before sendPicture: it shows the selector again, and showUploadProgress then
    // hides it for the upload. In the opposite order the selector would appear on top of the
    // progress bar.
    showDecoding (false);
    if (! forDevice || isUploading())
        return;

    // Kept as a member because sendPicture converts from it, in the crop case only after the user
    // has pressed OK.
    picture = std::move (decoded);
    // A null image has width and height 0 and is judged by those like any other size.
    switch (bootpicture::fitOf (picture.getWidth(), picture.getHeight()))
    {
        case bootpicture::PictureFit::tooSmall:
            CommonCode::getInstance()->showHints (MAROVISTA_BOOT_PICTURE_ERROR);
            return;
        case bootpicture::PictureFit::exact:
            sendPicture (0, 0);
            return;
        case bootpicture::PictureFit::needsCrop:
            editor = profile.makeEditor();
            // The editor needs its size before setPicture, which works out the crop layout from
            // its width and height.
            editor->setBounds (getLocalBounds());
            editor->setPicture (picture);
            addAndMakeVisible (*editor);
            editor->toFront (false);
            return;
    }
}

void BootPicturePage::closeCropEditor()
{
    if (editor == nullptr)
        return;
    editor->setVisible (false);
    // The picture may take hundreds of megabytes; its window has been sent, or the user gave
    // it up. The editor lets go of it as it goes.
    picture = {};
    // The call comes from the editor's own button or mouse handler, so deleting it here would
    // destroy an object whose code is still running. It is only hidden now and deleted from the
    // message loop. An editor opened in the meantime is visible, so the callback leaves it alone.
    juce::Component::SafePointer<BootPicturePage> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr && self->editor != nullptr && ! self->editor->isVisible())
            self->editor.reset();
    });
}

//==============================================================================
BootPictureCropEditor::BootPictureCropEditor (const BootPictureProfile& p, std::unique_ptr<BootPictureCropRoot> root)
    : profile (p), imageRoot (std::move (root))
{
    imageRoot->attach (&viewport, &cropFrame);
    viewport.setScrollBarThickness (scrollBarThickness);
    // The false keeps ownership with imageRoot's unique_ptr; the viewport must not delete the
    // component.
    viewport.setViewedComponent (imageRoot.get(), false);
    addAndMakeVisible (viewport);

    cropFrame.setImage (CommonCode::loadResourceImage ("UI_Boot_Up_Image_Cut_png"));
    // The frame lies over the picture, so it lets the mouse through for drags to reach the crop
    // root beneath.
    cropFrame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (cropFrame);

    styleLabel (dragHintLabel, "Drag the control to crop the picture", "Drag the control to crop the picture",
                fontBold.withHeight (20.0f).boldened(), juce::Justification::centredLeft, textColour);
    addAndMakeVisible (dragHintLabel);

    cancelButton = makeButton ("UI_Button_Cancel");
    okButton = makeButton ("UI_Button_OK");
    cancelButton->addListener (this);
    okButton->addListener (this);
    addAndMakeVisible (*cancelButton);
    addAndMakeVisible (*okButton);

    // Both rectangles have to be set before setSize, because resized only applies them.
    viewportBounds = defaultViewportBounds (pageWidth, pageHeight);
    frameBounds = defaultFrameBounds (pageWidth, pageHeight);
    LanguageManager::getInstance()->addLabels (this);
    setSize (pageWidth, pageHeight);
}

BootPictureCropEditor::~BootPictureCropEditor()
{
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (this);
    // Detaches the crop root first, so the viewport does not point at a deleted component
    // whichever member is destroyed first.
    viewport.setViewedComponent (nullptr, false);
}

juce::Button& BootPictureCropEditor::getOkButton() { return *okButton; }
juce::Button& BootPictureCropEditor::getCancelButton() { return *cancelButton; }

// The extra 8 pixels each way hold the scroll bars, so the visible part of the picture has exactly
// the frame's size when both bars show. At 980 x 768 the top left corner is at (86, 117), the same
// as the frame's.
juce::Rectangle<int> BootPictureCropEditor::defaultViewportBounds (int w, int h)
{
    return { roundOf (w * 0.0878), roundOf (h * 0.1523), bootpicture::pictureWidth + scrollBarThickness,
             bootpicture::pictureHeight + scrollBarThickness };
}

juce::Rectangle<int> BootPictureCropEditor::defaultFrameBounds (int w, int h)
{
    return { roundOf (w * 0.0878), roundOf (h * 0.1523), bootpicture::pictureWidth, bootpicture::pictureHeight };
}

void BootPictureCropEditor::setPicture (const juce::Image& picture)
{
    // The layout starts from the default rectangles, not the current ones, so an earlier picture's
    // layout has no effect on this one. resized is called directly because the editor's own size
    // has not changed.
    imageRoot->setPicture (picture);
    const auto layout = bootpicture::cropLayout (picture.getWidth(), picture.getHeight(),
                                                 defaultViewportBounds (getWidth(), getHeight()),
                                                 defaultFrameBounds (getWidth(), getHeight()), scrollBarThickness);
    viewportBounds = layout.viewport;
    frameBounds = layout.frame;
    resized();
}

void BootPictureCropEditor::resized()
{
    viewport.setBounds (viewportBounds);
    cropFrame.setBounds (frameBounds);
    dragHintLabel.setBounds (roundOf (getWidth() * 0.0878), 616, 320, 25);
    cancelButton->setBounds (604, 610, 124, 33);
    okButton->setBounds (751, 610, 124, 33);
}

void BootPictureCropEditor::paint (juce::Graphics& g)
{
    g.fillAll (shadeColour);
    g.setColour (boxColour);
    g.fillRoundedRectangle ((float) (roundOf (getWidth() * 0.5) - 415), (float) (roundOf (getHeight() * 0.5) - 275),
                            830.0f, 550.0f, boxCornerSize);
}

void BootPictureCropEditor::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        // The press is ignored unless the editor sits in a page that uses the very same profile
        // object; the addresses are compared, not the contents.
        auto* page = dynamic_cast<BootPicturePage*> (getParentComponent());
        if (page == nullptr || &page->getProfile() != &profile)
            return;
        // The picture is shown unscaled from the root's corner, so the view position is the crop
        // offset in picture pixels. sendPicture has to run before close, because closeCropEditor
        // clears the picture it converts from.
        const auto at = viewport.getViewPosition();
        page->sendPicture (at.x, at.y);
        close();
    }
    else if (button == cancelButton.get())
        close();
}

// Receives the presses no child component takes, including those on the painted box between the
// controls, and gives up the crop.
void BootPictureCropEditor::mouseDown (const juce::MouseEvent&)
{
    close();
}

void BootPictureCropEditor::close()
{
    if (auto* page = dynamic_cast<BootPicturePage*> (getParentComponent()))
        page->closeCropEditor();
}

//==============================================================================
BootPictureCropRoot::BootPictureCropRoot()
{
    pictureView.setInterceptsMouseClicks (false, false);
    // Without scaling and with the image held to the top left, one view pixel is one picture
    // pixel, which the crop offset relies on.
    pictureView.setImagePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop | juce::RectanglePlacement::doNotResize);
    addAndMakeVisible (pictureView);
}

BootPictureCropRoot::~BootPictureCropRoot() = default;

// Both pointers are borrowed and must outlive their use here. Until they are set, the mouse
// handlers do nothing.
void BootPictureCropRoot::attach (juce::Viewport* v, juce::Component* frame)
{
    viewport = v;
    cropFrame = frame;
}

void BootPictureCropRoot::setPicture (const juce::Image& picture)
{
    pictureView.setImage (picture);
    pictureView.setBounds (0, 0, picture.getWidth(), picture.getHeight());
    // The root takes the picture's size, which gives the viewport its scrolling range and
    // mouseDrag the limits it passes to clampView.
    setBounds (0, 0, picture.getWidth(), picture.getHeight());
}

void BootPictureCropRoot::mouseDown (const juce::MouseEvent&)
{
    if (viewport == nullptr)
        return;
    const auto at = viewport->getViewPosition();
    dragStartX = at.x;
    dragStartY = at.y;
}

void BootPictureCropRoot::mouseDrag (const juce::MouseEvent& e)
{
    if (viewport == nullptr || cropFrame == nullptr)
        return;
    // The target is the position at mouse down plus the whole distance dragged, so rounding or
    // clamping in one step does not add up over the drag. From (100, 50), a drag of 30 right and
    // 20 down asks for (130, 70). The view follows the pointer, so the picture slides the opposite
    // way.
    const auto view = bootpicture::clampView (dragStartX + e.getDistanceFromDragStartX(),
                                              dragStartY + e.getDistanceFromDragStartY(), getWidth(), getHeight(),
                                              cropFrame->getWidth(), cropFrame->getHeight());
    viewport->setViewPosition (view);
}
