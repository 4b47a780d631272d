/*
 * Shows the page on which the user picks a model slot of the device, then imports a file into it
 * or deletes it. Tone images and lite models are read and sent at once. Other ".nam" files are
 * rendered on a worker thread, whose callbacks fill a locked hand-off and post a copy to the
 * message thread. The page state blocks clicks and buttons meanwhile, and a ticket number ties a
 * result to the page waiting for it. The profiles at the end bind the page to its devices.
 */
#include "panels/image/ModelImportPage.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/DelayedCall.h"
#include "models/ModelPaths.h"
#include "models/NamFileReader.h"
#include "models/NamValidation.h"
#include "models/PFileUtility.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"
#include "widgets/PelButtons.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

using modelimport::FileKind;
using modelimport::PageEvent;
using modelimport::PageState;

namespace
{
constexpr int pageWidth = 980;
constexpr int pageHeight = 768;
constexpr int boxHalfWidth = 225, boxHalfHeight = 150;
constexpr int busyHalfWidth = 150, busyHalfHeight = 30;
constexpr int slotFirstX = 300, slotSecondX = 500, slotFirstY = 310, slotStepY = 30, slotWidth = 180, slotHeight = 20;
constexpr int slotsPerColumn = 5;
constexpr float slotFontHeight = 18.0f;
constexpr float titleFontHeight = 20.0f;
constexpr float statusFontHeight = 15.0f;
constexpr float cornerSize = 5.0f;
const juce::Colour shadeColour { 0x70000000 };
const juce::Colour boxColour { 0xffffffff };
const juce::Colour titleColour { 0xff4a4a4a };
const juce::Colour busyColour { 0xff333333 };
const juce::Colour statusColour { 0xffc0392b };

/** The last ".image" load and the last ".nam" render, handed from the loading module's
    callbacks to the page. The render's callbacks run on "Nam File Thread". */
struct HandOff
{
    std::mutex lock;
    ModelInfoRecord record {};
    std::array<float, kToneImageLength> first {}, second {};
    float gain = 0.0f;
};

// Image loads and renders have separate hand-offs, so an image loaded while the render of a closed
// page still runs does not mix with that render's data. Both are static and outlive the page, so a
// late callback still has a place to write.
HandOff& imageHandOff()
{
    static HandOff h;
    return h;
}

HandOff& renderHandOff()
{
    static HandOff h;
    return h;
}

/** Which render the worker's callbacks belong to: set before each loadNamFile, and no second
    render starts before the callbacks of the first have returned. */
std::atomic<int> activeRenderTicket { 0 };
// Counts render starts across all pages, refused ones included. The first is 1, so a page ticket
// of 0 matches no render.
int lastRenderTicket = 0; // message thread

/** The open page. Message thread. */
juce::Component::SafePointer<ModelImportPage>& currentImagePanel()
{
    // The SafePointer turns null when the page is deleted. It is used on the message thread only,
    // which is why the worker's callbacks look it up inside the posted call and not before.
    static juce::Component::SafePointer<ModelImportPage> page;
    return page;
}

// Copies exactly kToneImageLength floats from each source, so both pointers must be valid for that
// length. A null gain is stored as 0.
void copyArrays (HandOff& h, const float* first, const float* second, const float* gain)
{
    const std::lock_guard<std::mutex> guard (h.lock);
    std::copy_n (first, kToneImageLength, h.first.begin());
    std::copy_n (second, kToneImageLength, h.second.begin());
    h.gain = gain != nullptr ? *gain : 0.0f;
}

void copyRecord (HandOff& h, const ModelInfoRecord* info)
{
    const std::lock_guard<std::mutex> guard (h.lock);
    // The raw copy needs ModelInfoRecord to stay trivially copyable. A null info leaves the stored
    // record as it was.
    if (info != nullptr)
        std::memcpy (&h.record, info, sizeof (ModelInfoRecord));
}

std::u16string pathOf (const juce::File& file)
{
    return modelfiles::utf8ToUtf16 (file.getFullPathName().toStdString());
}

/** Why the reader refuses a ".nam" file (only asked after a load failed). */
juce::String readerError (const juce::File& file)
{
    // Reads the file a second time just to get the exception text. If this read succeeds, the
    // fault lay elsewhere and the general sentence below is returned.
    try
    {
        nam::NamModelData data;
        nam::readNamModelFile (std::filesystem::path (file.getFullPathName().toStdString()), data);
    }
    catch (const std::exception& e)
    {
        return juce::String::fromUTF8 (e.what()).trim();
    }
    return "the file was not accepted.";
}

void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    label.setEditable (false);
}
} // namespace

// The contents of a HandOff without the mutex, so that it can be copied. Each finished render gets
// its own, and the posted message keeps it alive until the page has taken the values.
struct ModelImportPage::RenderResult
{
    ModelInfoRecord record {};
    std::array<float, kToneImageLength> first {}, second {};
    float gain = 0.0f;
};

// Builds the labels and buttons, then sizes the page, marks the stored selection and registers
// with the buses. The page also enters itself as the current one, the place where posted render
// results look for it.
ModelImportPage::ModelImportPage (const ModelImportProfile& p) : profile (p)
{
    setName (profile.className);
    currentImagePanel() = this;

    box.setName ("itemBg");
    // Lets presses fall through to the page itself, whose mouseDown and mouseUp find the slot by
    // position. The slot labels do the same.
    box.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (box);

    // Named by its language key, so the language manager translates it and gives it a font
    // that can draw the language.
    title.setName ("Image");
    title.setText ("Image", juce::dontSendNotification);
    styleLabel (title, fontBold.withHeight (titleFontHeight), titleColour, juce::Justification::centred);
    addAndMakeVisible (title);

    for (size_t i = 0; i < slotLabels.size(); ++i)
    {
        auto label = std::make_unique<juce::Label>();
        // Placeholder text, which stays on rows that the device does not have, since
        // refreshSlotList only recolours those.
        label->setText ("----", juce::dontSendNotification);
        styleLabel (*label, fontPlain.withHeight (slotFontHeight), juce::Colour (slotColour),
                    juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
        slotLabels[i] = std::move (label);
    }

    const auto suffix = CommonCode::getInstance()->getLanguageImageSuffix();
    importButton = std::make_unique<PelButtonLanguage> ("");
    importButton->setImageNames ("UI_Button_Import_N", "UI_Button_Import_O", "UI_Button_Import_D", suffix);
    deleteButton = std::make_unique<PelButtonLanguage> ("");
    deleteButton->setImageNames ("UI_Button_Delete_N", "UI_Button_Delete_O", "UI_Button_Delete_D", suffix);
    addAndMakeVisible (*importButton);
    addAndMakeVisible (*deleteButton);

    busyPicture.setImage (CommonCode::loadResourceImage ("Image_Pop_up_back_png"));
    busyPicture.setInterceptsMouseClicks (false, false);
    // Added hidden, like the text below; setBusyShown shows both while a render runs.
    addChildComponent (busyPicture);

    busyText.setName ("Image Import");
    busyText.setText ("Image Import", juce::dontSendNotification);
    styleLabel (busyText, fontBold.withHeight (titleFontHeight), busyColour, juce::Justification::centred);
    busyText.setInterceptsMouseClicks (false, false);
    addChildComponent (busyText);

    styleLabel (statusLabel, fontPlain.withHeight (statusFontHeight), statusColour, juce::Justification::centred);
    // Keeps the letters at full width, so a long reason wraps onto another line and is not
    // squeezed.
    statusLabel.setMinimumHorizontalScale (1.0f);
    statusLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLabel);

    // Must follow the creation of the labels and buttons, because setSize calls resized, which
    // dereferences them.
    setSize (pageWidth, pageHeight);

    // A selection outside the page's rows, such as -1, sets no flag, and no row starts out as
    // chosen.
    const int selected = deviceState().getBlackBoxSelection();
    if (selected >= 0 && selected < modelimport::pageSlotCount)
        selectionFlags[(size_t) selected] = true;
    refreshSlotList();

    // Registration comes last, so no notification, click or language change reaches a page that is
    // only half built.
    juce::PelMessageManager::getInstance()->addListener (this);
    importButton->addListener (this);
    deleteButton->addListener (this);
    LanguageManager::getInstance()->addLabels (this);
}

ModelImportPage::~ModelImportPage()
{
    // The singletons are asked for without creating them, so a page destroyed during shutdown does
    // not bring one back to life.
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->removeListener (this);
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (this);
    // A newer page may already have entered itself; its entry must survive the end of this one.
    if (currentImagePanel() == this)
        currentImagePanel() = nullptr;
}

ModelImportPage* ModelImportPage::getCurrentImagePanel() { return currentImagePanel().getComponent(); }

juce::Button& ModelImportPage::getImportButton() { return *importButton; }
juce::Button& ModelImportPage::getDeleteButton() { return *deleteButton; }

PelMidiTransmissionBase& ModelImportPage::protocol() const { return profile.protocol(); }
UserDataBase& ModelImportPage::deviceState() const { return profile.protocol().getUserData(); }

//==============================================================================
void ModelImportPage::paint (juce::Graphics& g)
{
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    g.fillAll (shadeColour);
    g.setColour (boxColour);
    g.fillRoundedRectangle ((float) (cx - boxHalfWidth), (float) (cy - boxHalfHeight), 2.0f * boxHalfWidth,
                            2.0f * boxHalfHeight, cornerSize);
    // The busy area lies inside the box and has the same white, so it shows no edge of its own
    // while the picture is hidden.
    g.fillRoundedRectangle ((float) (cx - busyHalfWidth), (float) (cy - busyHalfHeight), 2.0f * busyHalfWidth,
                            2.0f * busyHalfHeight, cornerSize);
}

void ModelImportPage::resized()
{
    const int cx = juce::roundToInt (getWidth() / 2.0), cy = juce::roundToInt (getHeight() / 2.0);
    box.setBounds (cx - boxHalfWidth, cy - boxHalfHeight, 2 * boxHalfWidth, 2 * boxHalfHeight);
    title.setBounds (cx - 125, juce::roundToInt (getHeight() * 0.3496) - 11, 250, 23);

    // Slots run down the first column, then the second. Slot 7 has column 1 and row 2, so it sits
    // at (500, 310 + 2 * 30) = (500, 370). There are only two columns: a slot 10 would land on
    // slot 5, so pageSlotCount must not exceed 10.
    for (int k = 0; k < modelimport::pageSlotCount; ++k)
    {
        const int column = k / slotsPerColumn, row = k % slotsPerColumn;
        slotLabels[(size_t) k]->setBounds (column == 0 ? slotFirstX : slotSecondX, slotFirstY + slotStepY * row,
                                           slotWidth, slotHeight);
    }

    importButton->setBounds (536, 490, 111, 30);
    deleteButton->setBounds (328, 490, 111, 30);
    busyPicture.setBounds (cx - busyHalfWidth, cy - busyHalfHeight, 2 * busyHalfWidth, 2 * busyHalfHeight);
    busyText.setBounds (cx - busyHalfWidth, cy - 25, 2 * busyHalfWidth, 50);
    // Why the last import sent nothing: under the slot list, above the buttons.
    statusLabel.setBounds (cx - boxHalfWidth + 10, 455, 2 * boxHalfWidth - 20, 32);
}

//==============================================================================
void ModelImportPage::handleNotification (int id, void*, int)
{
    // News about slots redraws the list from the stored device state. After a finished load that
    // state is requested afresh first, and the list is not redrawn until one of the other two
    // notifications comes.
    if (id == NOTIFY_BLACKBOX_INFO || id == NOTIFY_BLACKBOX_GENERATION)
        refreshSlotList();
    else if (id == NOTIFY_BLACKBOX_LOADED)
        protocol().getAllBlackBoxInfo();
}

// Rebuilds texts and colours from the device state alone. It does not touch selectionFlags, which
// mouseUp uses to find the row it has to recolour.
void ModelImportPage::refreshSlotList()
{
    auto& data = deviceState();
    const int count = data.getBlackBoxCount();
    const int selected = data.getBlackBoxSelection();
    for (int i = 0; i < modelimport::pageSlotCount; ++i)
    {
        auto& label = *slotLabels[(size_t) i];
        if (! modelimport::isDeviceSlot (i, count))
        {
            // Rows past the device's slots keep their text but cannot be chosen.
            label.setColour (juce::Label::textColourId, juce::Colour (unavailableSlotColour));
            continue;
        }
        label.setText (modelimport::slotText (data.getBlackBoxName (i)), juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (i == selected ? selectedSlotColour : slotColour));
    }
}

// Forces the idle state without going through nextState, whatever was going on. The result of a
// render still running is then dropped, because renderEnded and renderFailed act only in the
// rendering state.
void ModelImportPage::enableButtons()
{
    state = PageState::idle;
    importButton->setEnabled (true);
    deleteButton->setEnabled (true);
}

// The single place where an event moves the page on. Buttons follow the state, so they are enabled
// in idle and in no other state.
void ModelImportPage::setState (PageEvent event)
{
    state = modelimport::nextState (state, event);
    const bool idle = state == PageState::idle;
    importButton->setEnabled (idle);
    deleteButton->setEnabled (idle);
}

void ModelImportPage::setBusyShown (bool shown)
{
    busyPicture.setVisible (shown);
    busyText.setVisible (shown);
}

//==============================================================================
juce::Label* ModelImportPage::slotLabelAt (juce::Point<int> position) const
{
    // Returns null between rows as well: labels are 20 high at steps of 30, so 10 pixels under
    // each belong to no slot.
    for (const auto& label : slotLabels)
        if (label->getBounds().contains (position))
            return label.get();
    return nullptr;
}

int ModelImportPage::rowOf (const juce::Label* label) const
{
    for (int i = 0; i < modelimport::pageSlotCount; ++i)
        if (slotLabels[(size_t) i].get() == label)
            return i;
    return -1;
}

// Checked before an import or a delete, as sendSlot and deleteSlot narrow the selection to a byte
// without a check of their own; -1 would become 255. On failure the user gets the reason in the
// status line.
bool ModelImportPage::selectedSlotIsOnDevice()
{
    const int count = deviceState().getBlackBoxCount();
    if (modelimport::isDeviceSlot (deviceState().getBlackBoxSelection(), count))
        return true;
    showSlotUnavailable (count);
    return false;
}

void ModelImportPage::showSlotUnavailable (int deviceSlots)
{
    // A translation with the count filled in: no label key, so the label takes the
    // language's font here.
    const int language = LanguageManager::getInstance()->getLanguage();
    statusLabel.setFont (LanguageManager::getLanguageFont (language, false, statusFontHeight));
    statusLabel.setText (modelimport::slotUnavailableText (deviceSlots), juce::dontSendNotification);
}

void ModelImportPage::mouseDown (const juce::MouseEvent& e)
{
    if (state != PageState::idle)
        return;
    pressedLabel = slotLabelAt (e.getPosition());
}

// Picks a slot only if press and release hit the same label, so dragging off a row cancels the
// choice. Outside idle nothing happens at all: during a render the slot cannot be changed, nor the
// page closed by a click beside the box.
void ModelImportPage::mouseUp (const juce::MouseEvent& e)
{
    if (state != PageState::idle)
        return;

    const int count = deviceState().getBlackBoxCount();
    if (pressedLabel != nullptr && slotLabelAt (e.getPosition()) == pressedLabel
        && ! modelimport::isDeviceSlot (rowOf (pressedLabel), count))
    {
        showSlotUnavailable (count);
    }
    else if (pressedLabel != nullptr && slotLabelAt (e.getPosition()) == pressedLabel)
    {
        statusLabel.setText ({}, juce::dontSendNotification);
        for (int i = 0; i < modelimport::pageSlotCount; ++i)
        {
            const bool chosen = slotLabels[(size_t) i].get() == pressedLabel;
            if (chosen)
                deviceState().setBlackBoxSelection (i);
            // Only the new row and the one flagged before need a new colour. Clicking row 3 while
            // row 1 is flagged recolours these two and moves the flag to 3.
            if (chosen || selectionFlags[(size_t) i])
                slotLabels[(size_t) i]->setColour (
                    juce::Label::textColourId,
                    juce::Colour (chosen                                    ? selectedSlotColour
                                  : modelimport::isDeviceSlot (i, count) ? slotColour
                                                                          : unavailableSlotColour));
            selectionFlags[(size_t) i] = chosen;
        }
    }
    pressedLabel = nullptr;

    // Only the release point counts, so a press inside the box that ends outside also closes the
    // page. This stays the last step: no member is touched after it, should closing destroy the
    // page.
    if (! box.getBounds().contains (e.getPosition()))
        if (auto* common = CommonCode::getInstanceWithoutCreating())
            common->closeOpenPanel();
}

void ModelImportPage::buttonClicked (juce::Button* button)
{
    if (state != PageState::idle)
        return;
    if (button != importButton.get() && button != deleteButton.get())
        return;
    // A model sent past the device's slots would vanish without a word.
    if (! selectedSlotIsOnDevice())
        return;
    if (button == importButton.get())
        chooseAndImport();
    else
        deleteSlot();
}

//==============================================================================
void ModelImportPage::chooseAndImport()
{
    auto* common = CommonCode::getInstance();
    // The answer arrives later, when the page may be gone or busy. The SafePointer and the state
    // check cover both, and an empty File means that nothing was chosen.
    juce::Component::SafePointer<ModelImportPage> self (this);
    FileChoosers::chooseFileToOpen ("Import Image", juce::File (common->getText()), "*.image;*.nam;*.namb",
                                    ConnectionGuard().bind ([self] (const juce::File& chosen) {
                                        if (self != nullptr && chosen != juce::File() && self->state == PageState::idle)
                                            self->importFile (chosen);
                                    }));
}

// Entry for a chosen file: it leaves idle, remembers the folder for the next chooser, clears the
// values of the last import and then branches on the kind of file. Each branch ends in a sent
// slot, a started render or a call of fail.
void ModelImportPage::importFile (const juce::File& file)
{
    setState (PageEvent::importChosen);
    statusLabel.setText ({}, juce::dontSendNotification);
    CommonCode::getInstance()->setText (file.getParentDirectory().getFullPathName());

    // Raw zeroing, valid only while ModelInfoRecord is a plain data type.
    std::memset (&record, 0, sizeof (record));
    firstArray.fill (0.0f);
    secondArray.fill (0.0f);
    gain = 0.0f;

    switch (const auto kind = modelimport::kindOfFile (file.getFileName()))
    {
        case FileKind::toneImage: importToneImage (file); break;
        case FileKind::namModel:
        case FileKind::nambModel: importNamModel (file, kind); break;
        case FileKind::unknown: fail (modelimport::failure::unknownFile); break;
    }
}

void ModelImportPage::importToneImage (const juce::File& file)
{
    PFileUtility::setLoadImageInfoCallBack (onDeepImageInfo);
    PFileUtility::setLoadImageEndCallBack (onDeepImageEnd);
    // The two callbacks must have filled the hand-off by the time this returns, because it is read
    // right below. They carry no page pointer, hence the detour through static storage.
    if (! PFileUtility::loadImageFile (pathOf (file).c_str()))
    {
        fail (modelimport::failure::toneImageUnreadable);
        return;
    }

    {
        auto& h = imageHandOff();
        // The inner block limits the lock to the copy, so it is not held while the values are
        // checked and sent.
        const std::lock_guard<std::mutex> guard (h.lock);
        record = h.record;
        firstArray = h.first;
        secondArray = h.second;
        gain = h.gain;
    }

    // Any 9,188 bytes decode, so the values are checked before the device gets them.
    if (! modelimport::allFinite (firstArray.data(), kToneImageLength)
        || ! modelimport::allFinite (secondArray.data(), kToneImageLength) || ! std::isfinite (gain)
        || ! std::isfinite (record.slotValues[0]))
    {
        fail (modelimport::failure::notFinite);
        return;
    }

    sendSlot (ModelKindToneImage);
    setState (PageEvent::sent);
}

// Tries the quick way first: a lite-family model has its arrays filled directly from the
// validation result and is sent at once. Anything else must be rendered, which goes on after this
// method returns and ends in renderEnded or renderFailed.
void ModelImportPage::importNamModel (const juce::File& file, FileKind kind)
{
    const auto path = pathOf (file);
    const auto result = modelfiles::validateNamModelFile (path, 0);

    if (result.status == NamValidationResult::LiteFamily)
    {
        std::string error;
        if (! modelfiles::fillLiteModelArrays (result, firstArray.data(), secondArray.data(), error))
        {
            fail (juce::String::fromUTF8 (error.c_str()));
            return;
        }
        if (! modelimport::allFinite (firstArray.data(), kToneImageLength)
            || ! modelimport::allFinite (secondArray.data(), kToneImageLength))
        {
            fail (modelimport::failure::notFinite);
            return;
        }
        record = modelfiles::makeModelInfo (file.getFullPathName().toStdString(), ModelKindLiteWeights, 1.0f);
        sendSlot (ModelKindLiteWeights);
        setState (PageEvent::sent);
        return;
    }

    // Only ".nam" text can be rendered: a ".namb" file that is not a lite-family model cannot
    // be used at all.
    if (kind == FileKind::nambModel)
    {
        fail (modelimport::failure::nambInvalid + juce::String::fromUTF8 (result.message.c_str()));
        return;
    }

    PFileUtility::setNamInfoCallBack (onNamInfo);
    PFileUtility::setLoadNamEndCallBack (onNamEnd);
    PFileUtility::setNamRenderFailedCallBack (onNamRenderFailed);

    // The ticket is stored before the load because the worker reads it when it finishes. Stored
    // afterwards, a fast render could report under the number of the one before, and the page
    // would ignore it.
    renderTicket = ++lastRenderTicket;
    activeRenderTicket.store (renderTicket);
    setState (PageEvent::renderStarted); // before the load: a fast render may end at once
    setBusyShown (true);

    if (! PFileUtility::loadNamFile (path.c_str()))
    {
        // Nothing was started for this page, so its ticket is cleared. The message depends on the
        // cause: either another render is still running, or the file itself was refused, and then
        // it is read again for the reason.
        renderTicket = 0;
        fail (PFileUtility::isRenderRunning() ? juce::String (modelimport::failure::renderBusy)
                                              : modelimport::failure::namUnreadable + readerError (file));
    }
}

// Runs on the message thread. A result is taken only while this page is rendering and the numbers
// agree: ticket 4 arriving at a page that waits for 5 is dropped without a word.
void ModelImportPage::renderEnded (int ticket, const RenderResult& result)
{
    if (state != PageState::rendering || ticket != renderTicket)
        return;

    record = result.record;
    firstArray = result.first;
    secondArray = result.second;
    gain = result.gain;

    // One NaN or infinity among the rendered values stops the import before anything is sent.
    if (! modelimport::allFinite (firstArray.data(), kToneImageLength)
        || ! modelimport::allFinite (secondArray.data(), kToneImageLength) || ! std::isfinite (gain))
    {
        fail (modelimport::failure::notFinite);
        return;
    }
    sendModel();
}

void ModelImportPage::renderFailed (int ticket, const juce::String& reason)
{
    if (state == PageState::rendering && ticket == renderTicket)
        fail (reason);
}

void ModelImportPage::sendModel()
{
    sendSlot (ModelKindRenderedNam);
    setBusyShown (false);
    setState (PageEvent::sent);
}

// Sends the info block, then the two arrays, then asks for all slot infos again so that the list
// can show the new name. No length is passed on, so both arrays must keep their fixed size; the
// floats go out as their raw bytes in memory.
void ModelImportPage::sendSlot (uint8_t kind)
{
    auto& p = protocol();
    auto& data = deviceState();
    const auto bank = static_cast<uint8_t> (data.getBlackBoxBank());
    // Read at the time of sending, which for a render is well after the import was chosen. Clicks
    // in between cannot move it, as mouseUp ignores them outside idle.
    const auto slot = static_cast<uint8_t> (data.getBlackBoxSelection());
    p.setBlackBoxInfo (bank, slot, modelimport::infoBlockOf (record), false);
    p.loadBlackBox (bank, slot, kind, reinterpret_cast<const uint8_t*> (firstArray.data()),
                    reinterpret_cast<const uint8_t*> (secondArray.data()));
    p.getAllBlackBoxInfo();
}

// Common end of a failed import, with or without a render: hiding the busy picture does no harm
// when it was not shown. The reason stays visible until a slot is picked or another import or
// delete begins.
void ModelImportPage::fail (const juce::String& reason)
{
    setBusyShown (false);
    statusLabel.setText (reason, juce::dontSendNotification);
    setState (PageEvent::failed);
}

void ModelImportPage::deleteSlot()
{
    auto& data = deviceState();
    statusLabel.setText ({}, juce::dontSendNotification);
    protocol().deleteBlackBox (static_cast<uint8_t> (data.getBlackBoxBank()),
                               static_cast<uint8_t> (data.getBlackBoxSelection()));
    protocol().getAllBlackBoxInfo();
    setState (PageEvent::deleteStarted);

    juce::Component::SafePointer<ModelImportPage> self (this);
    // The pause ends by time alone, without waiting for a reply from the device. The page may be
    // closed before then, so the call goes through the SafePointer.
    callAfterAtLeast (modelimport::deleteBusyMs, [self] {
        if (self != nullptr)
            self->setState (PageEvent::deleteRested);
    });
}

//==============================================================================
void ModelImportPage::onDeepImageInfo (const ModelInfoRecord* info) { copyRecord (imageHandOff(), info); }

void ModelImportPage::onDeepImageEnd (const float* first, const float* second, const float* g)
{
    copyArrays (imageHandOff(), first, second, g);
}

void ModelImportPage::onNamInfo (const ModelInfoRecord* info) { copyRecord (renderHandOff(), info); }

// Runs on the render thread and must not touch the page. It copies the arrays, joins them with the
// record that onNamInfo stored earlier, and posts the whole to the message thread.
void ModelImportPage::onNamEnd (const float* first, const float* second, const float* g)
{
    auto& h = renderHandOff();
    copyArrays (h, first, second, g);

    // A shared pointer, because the posted function must be copyable; copying it then copies a
    // pointer and not the arrays.
    auto result = std::make_shared<RenderResult>();
    {
        const std::lock_guard<std::mutex> guard (h.lock);
        result->record = h.record;
        result->first = h.first;
        result->second = h.second;
        result->gain = h.gain;
    }
    const int ticket = activeRenderTicket.load();
    juce::MessageManager::callAsync ([ticket, result] {
        if (auto* page = currentImagePanel().getComponent())
            page->renderEnded (ticket, *result);
    });
}

void ModelImportPage::onNamRenderFailed (const ModelInfoRecord*, const char* reason)
{
    // The ticket and the text are taken here, as the reason pointer need not outlive the callback.
    // A null reason becomes an empty text.
    const int ticket = activeRenderTicket.load();
    const auto text = juce::String::fromUTF8 (reason != nullptr ? reason : "");
    juce::MessageManager::callAsync ([ticket, text] {
        if (auto* page = currentImagePanel().getComponent())
            page->renderFailed (ticket, text);
    });
}

//==============================================================================
namespace modelimport
{
namespace
{
// Gives the singletons of different protocol classes one common function type, so a profile can
// store a plain function. The instance is fetched when the page calls it, not when the profile is
// made.
template <typename Protocol>
PelMidiTransmissionBase& protocolOf()
{
    return *Protocol::getInstance();
}
} // namespace

const ModelImportProfile& kr58Profile()
{
    // Created at the first call and then kept for the life of the program. The text becomes the
    // component name of the page.
    static const ModelImportProfile p { "PelImagePanelKR58", protocolOf<PelMidiTransmissionKR58> };
    return p;
}

const ModelImportProfile& kr58Mk2Profile()
{
    static const ModelImportProfile p { "PelImagePanelKR58MK2", protocolOf<PelMidiTransmissionKR58MK2> };
    return p;
}

const ModelImportProfile& kr580Mk2Profile()
{
    static const ModelImportProfile p { "PelImagePanelKR580MK2", protocolOf<PelMidiTransmissionKR580MK2> };
    return p;
}

const ModelImportProfile& kr916Profile()
{
    static const ModelImportProfile p { "PelImagePanelKR916", protocolOf<PelMidiTransmissionKR916> };
    return p;
}
} // namespace modelimport
