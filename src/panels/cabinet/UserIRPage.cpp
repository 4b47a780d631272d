// The page of the preset's own impulse response: import, export, delete, paste and the
// response with the cabinet's level and cuts.

#include "panels/cabinet/CabinetPages.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/UiConstants.h"
#include "panels/cabinet/CabinetTransfers.h"
#include "protocol/FileWriting.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"

#include <optional>

namespace
{
// Title, plot text and curve colours are stored as ARGB words and turned into juce::Colour where
// they are used; the leading 0xff makes both opaque.
constexpr juce::uint32 textColour = 0xff4a4a4a;
constexpr juce::uint32 curveColour = 0xfffedd46;
// Offsets added to the model's userButtonX, in the order Import, Export, Delete, PasteTo. With a
// width of 111 they leave gaps of 21, 23 and 20 pixels, so a wider button must keep within the
// smallest step, 131.
constexpr int buttonStep[] = { 0, 132, 266, 397 };
constexpr int buttonY = 619;
constexpr int buttonWidth = 111;
constexpr int buttonHeight = 30;
// The plot starts at y 140, so it ends at 445, which leaves 23 pixels before the fader rows at
// 468.
constexpr int curveHeight = 305;

const char* const chooserTitle = "Choose a wav file to load.";
const char* const wavPattern = "*.wav";
} // namespace

// Builds the title, the plot, the fader rows and the four buttons, then fills them from the
// current preset. Title and control state are set only once those widgets exist, because
// updateTitle and refreshControls use them without a null check.
UserIRPage::UserIRPage (const CabinetModel& m) : CabinetOverlay (m, { 210, 99, 560, 570 })
{
    title = &addLabel ("irNameLabel", {}, { 300, 110, 380, 23 }, fontBold.withHeight (20.0f).boldened(),
                       juce::Colour (textColour), juce::Justification::centred);

    spectrum = &own ("spectrum", std::make_unique<PelSpectrumComponent>());
    spectrum->setBounds (240, 140, 500, curveHeight);
    spectrum->setTextColour (juce::Colour (textColour));
    spectrum->setCurveColour (juce::Colour (curveColour));
    spectrum->resetToImpulse();

    CabinetFaderRows::Placement faderPlacement {};
    faderPlacement.captionX = 216;
    faderPlacement.captionWidth = 144;
    faderPlacement.endMinX = 346;
    faderPlacement.endMaxX = 610;
    faderPlacement.faderX = 362;
    faderPlacement.valueX = 665;
    faderPlacement.y = 468;
    rows = std::make_unique<CabinetFaderRows> (*this, m, faderPlacement);
    // A moved fader redraws the curve from the rows' own values, without reading the stored
    // response again.
    rows->onChange = [this] { updateCurve(); };

    // The position in this array is the button's index in buttons, which buttonClicked and
    // refreshControls read through importIndex, exportIndex, deleteIndex and pasteIndex.
    // Reordering the names means changing those indexes too.
    static const char* const names[] = { "Import", "Export", "Delete", "PasteTo" };
    const auto suffix = CommonCode::getInstance()->getLanguageImageSuffix();
    for (int i = 0; i < 4; ++i)
    {
        const juce::String base = juce::String ("UI_Button_") + names[i];
        auto& b = own (juce::String (names[i]).toLowerCase() + "Button", std::make_unique<PelButtonLanguage> (names[i]));
        b.setImageNames (base + "_N", base + "_O", base + "_D", suffix);
        b.setBounds (m.userButtonX + buttonStep[i], buttonY, buttonWidth, buttonHeight);
        b.addListener (this);
        buttons[(size_t) i] = &b;
    }

    // One place per preset, indexed by the preset number, so imports into different presets can
    // wait for the device at the same time.
    pendingImports.resize ((size_t) m.device().presetCount);
    updateTitle();
    refreshControls();
    registerCaptions();
}

// Takes the page off each button's listener list before the page's own members go.
UserIRPage::~UserIRPage()
{
    for (auto* b : buttons)
        b->removeListener (this);
}

// Showing the page reloads the stored response first, since notifications that arrived while it
// was hidden left the curve and controls alone. The refresh and name notifications go out on
// hiding as well as on showing.
void UserIRPage::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    if (shouldBeVisible)
        loadCurrentIR();
    post (NOTIFY_CABINET_REFRESH);
    post (NOTIFY_IR_NAME_CHANGED);
    if (shouldBeVisible)
        post (NOTIFY_LANGUAGE_CHANGED);
}

// Export, Delete and PasteTo need a response in the current preset, and so do the faders. Import
// is left alone, because it is the way to fill an empty preset.
void UserIRPage::refreshControls()
{
    const bool has = state().hasPresetIR (state().getCurrentPresetIndex());
    buttons[exportIndex]->setEnabled (has);
    buttons[deleteIndex]->setEnabled (has);
    buttons[pasteIndex]->setEnabled (has);
    rows->setEditable (has);
    rows->load();
}

// Composes the heading from the model's title style and the response's name. A response named Room
// gives "IR THIRD-PARTY (Room)" in the third-party style and the translated IR followed directly
// by "(Room)" in the other.
void UserIRPage::updateTitle()
{
    const auto preset = state().getCurrentPresetIndex();
    const auto name = state().getPresetIRName (preset);
    const bool thirdParty = model.userTitle == CabinetModel::UserTitle::thirdParty;
    const juce::String heading = thirdParty ? "IR THIRD-PARTY" : TRANS ("IR");

    // Without a response there is no name to show: empty parentheses or the deleted
    // marker would read as one.
    const bool named = state().hasPresetIR (preset) && name.trim().isNotEmpty() && name != cabinetrules::emptySlotName;
    if (! named)
        title->setText (heading, juce::dontSendNotification);
    else
        title->setText (thirdParty ? heading + " (" + name + ")" : heading + "(" + name + ")", juce::dontSendNotification);
}

void UserIRPage::updateCurve()
{
    spectrum->setLevelAndCuts (rows->level(), rows->lowCut(), rows->highCut());
}

// Shows what is stored for the current preset. A preset without a response gets the plain impulse
// with level and cuts at 0, whatever the rows hold.
void UserIRPage::loadCurrentIR()
{
    const auto record = state().readPresetIRFile (state().getCurrentPresetIndex());
    // The rows are loaded before the curve is drawn, because updateCurve takes level and cuts from
    // them.
    rows->load();
    if (! record.getEntry().hasResponse())
    {
        spectrum->resetToImpulse();
        spectrum->setLevelAndCuts (0, 0, 0);
        return;
    }
    // getSamples gets only a pointer, so the buffer has to hold the full irdata::sampleCount
    // before the call.
    std::vector<float> samples ((size_t) irdata::sampleCount);
    record.getSamples (samples.data());
    spectrum->setIRSamples (samples.data());
    updateCurve();
}

// Brings the page in line with changes made elsewhere. Work on curve and controls is skipped while
// the page is hidden, as setVisible loads them again; the title is kept current even then.
void UserIRPage::handleNotification (int id, void* data, int size)
{
    switch (id)
    {
        case NOTIFY_CABINET_REFRESH:
            if (isVisible())
                refreshControls();
            break;

        case NOTIFY_IR_IMPORTED:
            // Only the samples of this page's own import.
            if (importing && data != nullptr && size >= irdata::sampleBytes)
            {
                spectrum->setIRSamples (static_cast<const float*> (data));
                updateCurve();
            }
            break;

        case NOTIFY_USER_IR_DELETED:
            if (isVisible())
                loadCurrentIR();
            break;

        case NOTIFY_PRESET_REFRESH:
            // Another preset is current: its response, values and name.
            if (isVisible())
            {
                loadCurrentIR();
                refreshControls();
            }
            updateTitle();
            break;

        case NOTIFY_IR_NAME_CHANGED:
            updateTitle();
            break;

        case NOTIFY_MIDI_CC_RECEIVED:
            if (data != nullptr && size >= (int) sizeof (int))
            {
                // The controller is in the bits above the low byte and the value in the low byte:
                // 0x0740 is controller 7 with value 64.
                const int packed = *static_cast<const int*> (data);
                rows->controllerMoved (packed >> 8, packed & 0xFF);
            }
            break;

        case NOTIFY_LANGUAGE_CHANGED:
            updateTitle();
            break;

        default:
            break;
    }
}

// Starts the action of one of the four buttons. The import, export and paste callbacks run later
// and may outlive the page, so they hold a SafePointer and do nothing once it is null.
void UserIRPage::buttonClicked (juce::Button* button)
{
    const auto preset = state().getCurrentPresetIndex();

    if (button == buttons[importIndex])
    {
        // The chooser opens in the folder importFile stored last. The target preset is not fixed
        // here: importFile reads the current one when the file arrives.
        FileChoosers::chooseFileToOpen (TRANS (chooserTitle), juce::File (CommonCode::getInstance()->getText()), wavPattern,
                                        ConnectionGuard().bind ([safe = juce::Component::SafePointer<UserIRPage> (this)] (const juce::File& file) {
                                            if (safe != nullptr && file != juce::File())
                                                safe->importFile (file);
                                        }));
    }
    else if (button == buttons[exportIndex])
    {
        // Disabled until the export answers, so a second click cannot start another. The answer
        // calls refreshControls rather than enabling the button directly, because the current
        // preset may have changed and may have no response.
        button->setEnabled (false);
        protocol().getIR (preset, true, [safe = juce::Component::SafePointer<UserIRPage> (this)] (FileStatus status) {
            if (safe == nullptr)
                return;
            safe->refreshControls();
            if (status == FileStatus::unwritable || status == FileStatus::badName)
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("File Error"),
                                                        TRANS ("The impulse response was not exported: save it as a .wav file in a folder you can write to."));
        });
    }
    else if (button == buttons[deleteIndex])
    {
        // Without a device nothing would be deleted: refused, and said.
        if (! cabinettransfers::deviceConnected())
        {
            tellNotConfirmed();
            return;
        }
        // Nothing on the page is cleared here; the curve changes when NOTIFY_USER_IR_DELETED
        // arrives.
        protocol().deleteIR (preset);
    }
    else if (button == buttons[pasteIndex])
    {
        auto panel = model.makePastePanel();
        panel->onClose = [safe = juce::Component::SafePointer<UserIRPage> (this)] {
            // Deleted after the event or notification that closed it has finished.
            juce::MessageManager::callAsync ([safe] {
                if (safe != nullptr)
                    safe->ownedPastePanel.reset();
            });
        };
        addAndMakeVisible (*panel);
        // The plain pointer is taken before the move below, which leaves panel empty.
        pastePanel = panel.get();
        ownedPastePanel = std::move (panel);
    }
}

// Imports a WAV file into the current preset: the samples go first, then the name and entry, then
// the curve computed from them. The new entry stays provisional until settleImport reports the
// outcome, so the entry it replaces is kept for putting back.
void UserIRPage::importFile (const juce::File& file)
{
    CommonCode::getInstance()->setText (file.getParentDirectory().getFullPathName());

    const auto preset = state().getCurrentPresetIndex();
    const auto name = cabinetrules::irNameFromFileName (file.getFileName());

    // Decided before the transfer starts and handed to settleImport at the end, so a connection
    // that changes during the import does not alter it.
    const auto sent = cabinettransfers::deviceConnected() ? cabinettransfers::Upload::sent : cabinettransfers::Upload::notSent;
    // Samples, entry and curve travel as one transfer; only they, nothing the page sends after.
    std::optional<juce::PEL_MIDI_IO::TransferScope> upload (std::in_place, cabinettransfers::importUpload());
    // The flag is true only while importIR runs, so the samples must be announced within that
    // call. The handler then puts them into the plot, from which CabinetImport::capture works
    // below.
    importing = true;
    const auto error = protocol().importIR (preset, file);
    importing = false;

    // On refusal the plot may already show the new samples, so the stored response is loaded
    // again. Returning also ends the transfer scope, as the optional is destroyed.
    if (! importAccepted (error, file))
    {
        loadCurrentIR();
        return;
    }

    // The preset keeps its entry and record until the device reports the new ones; an
    // import replacing one still waiting for the same preset takes back the same entry on
    // failure. Imports into other presets wait on their own.
    auto& waiting = pendingImports[(size_t) preset];
    // Read before the calls below write the new name. If entry X is stored, import A waits and B
    // follows, B also keeps X, not A's unconfirmed entry.
    const auto previous = waiting != nullptr ? waiting->previous : state().getPresetIREntryCopy (preset);
    state().setPresetIRName (preset, name);
    protocol().setIRCrcAndName (preset, name);

    // The record is written and success shown only when the device reports the new entry.
    const auto import = CabinetImport::capture (preset, name, *spectrum);
    import->previous = previous;
    waiting = import;
    protocol().loadIRCurve (preset, import->curve.data(), false);
    // Closes the transfer scope right after the curve, before the answer is awaited.
    upload.reset();

    const auto safe = juce::Component::SafePointer<UserIRPage> (this);
    cabinettransfers::ImportAnswer answer;
    answer.claim = claimLatestImport (safe, &UserIRPage::pendingImports, import);
    // A preset no longer shown is still stored or restored, only without a message.
    answer.shown = [safe, import] { return safe != nullptr && safe->state().getCurrentPresetIndex() == import->slot; };
    answer.stored = [] { post (NOTIFY_CABINET_REFRESH); };
    // The notifications go out even when the page is gone; only the reload needs it.
    answer.restored = [safe, import] {
        post (NOTIFY_IR_NAME_CHANGED);
        post (NOTIFY_CABINET_REFRESH);
        // Another preset's curve (its own import may still wait) is not this one's to reload.
        if (safe != nullptr && safe->isVisible() && safe->state().getCurrentPresetIndex() == import->slot)
            safe->loadCurrentIR();
    };
    cabinettransfers::settleImport (model, import, cabinettransfers::IRTarget::preset, sent, std::move (answer));
}
