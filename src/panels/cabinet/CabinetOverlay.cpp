// The parts every cabinet page shares: the overlay, the three fader rows, and the page of a
// built-in cabinet.

#include "panels/cabinet/CabinetPages.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "panels/editor/KrEditorState.h"
#include "transport/NotificationId.h"

namespace
{
// The top byte is alpha: 0x70 is 112 of 255, so a little over half of the editor's picture shows
// through the black.
constexpr juce::uint32 veilColour = 0x70000000;
constexpr float boxCorner = 5.0f;
constexpr juce::uint32 captionColour = 0xff4a4a4a;
constexpr juce::uint32 endColour = 0xff999999;

// Controller-table entries of level, low cut and high cut.
constexpr int firstFaderEntry = 68;
constexpr int rowStep = 48;
constexpr int rowHeight = 23;
constexpr int endWidth = 50;
constexpr int endHeight = 18;
constexpr int endBelow = 21;
constexpr int valueWidth = 60;
constexpr int faderBelow = 1;

constexpr float captionHeight = 20.0f;
constexpr float valueHeight = 16.0f;
constexpr float endTextHeight = 18.0f;
constexpr int curveHeight = 305;
// importAccepted compares the error with this exact text. An error worded differently is reported
// as a read error of the file instead.
const char* const sampleRateError = "sample rate error";
} // namespace

//==============================================================================
CabinetVeil::CabinetVeil (juce::Rectangle<int> b) : box (b)
{
    setSize (width, height);
    // Paired with removeListener in the destructor, so that the bus is not left with a listener
    // that no longer exists.
    juce::PelMessageManager::getInstance()->addListener (this);
}

CabinetVeil::~CabinetVeil()
{
    // Asking without creating keeps a page that closes late in shutdown from bringing a deleted
    // language manager back. The labels still exist here, because children is destroyed after this
    // body.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (this);
    juce::PelMessageManager::getInstance()->removeListener (this);
}

void CabinetVeil::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veilColour));
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (box.toFloat(), boxCorner);
}

// The release decides, not the press: a press on an empty part of the box that is dragged out and
// let go still closes the page. The right and bottom edges count as outside, so a box from x 480
// with width 482 ends at 961.
void CabinetVeil::mouseUp (const juce::MouseEvent& e)
{
    if (! box.contains (e.getEventRelativeTo (this).getPosition()))
        closeFromOutside();
}

juce::Component* CabinetVeil::getChildByMember (const juce::String& member) const
{
    for (const auto& [name, child] : members)
        if (name == member)
            return child;
    return nullptr;
}

// Stores a plain pointer, so the child must live as long as the page. Names are not checked for
// duplicates; getChildByMember returns the first match.
void CabinetVeil::remember (const juce::String& member, juce::Component& child)
{
    members.emplace_back (member, &child);
}

juce::Label& CabinetVeil::addLabel (const juce::String& member, const juce::String& text, juce::Rectangle<int> bounds,
                                       juce::Font font, juce::Colour colour, juce::Justification justification)
{
    auto& label = own (member, std::make_unique<juce::Label> (juce::String(), text));
    label.setBounds (bounds);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    // Presses fall through to the page behind, which can then do its own hit test on rows made of
    // labels.
    label.setInterceptsMouseClicks (false, false);
    // Without JUCE's default border the text can use the full bounds given.
    label.setBorderSize ({});
    return label;
}

juce::Label& CabinetVeil::addCaption (const juce::String& member, const juce::String& key, juce::Rectangle<int> bounds,
                                      juce::Font font, juce::Colour colour, juce::Justification justification)
{
    auto& label = addLabel (member, TRANS (key), bounds, font, colour, justification);
    label.setName (key);
    return label;
}

void CabinetVeil::registerCaptions()
{
    LanguageManager::getInstance()->addLabels (this);
}

void CabinetVeil::post (int id)
{
    juce::PelMessageManager::getInstance()->postNotification (id, nullptr, 0);
}

bool CabinetVeil::importAccepted (const juce::String& error, const juce::File& file)
{
    if (error.isEmpty())
        return true;
    if (error == sampleRateError)
        CommonCode::getInstance()->showHints (MAROVISTA_IR_SAMPLING_RATE_ERROR);
    else
        CommonCode::getInstance()->showReadError (file);
    return false;
}

void CabinetVeil::tellNotConfirmed()
{
    // The box is asynchronous, so the message thread goes on while it is open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("IR Error"),
                                            TRANS ("The device did not confirm the impulse response."));
}

// Copies everything the record needs, because the device answers later and the display may show
// another response by then. The previous entry is left for the caller to fill in.
std::shared_ptr<CabinetImport> CabinetImport::capture (int slot, const juce::String& name, PelSpectrumComponent& display)
{
    auto i = std::make_shared<CabinetImport>();
    i->slot = slot;
    i->name = name;
    // Reads exactly sampleCount values, so the display must hold at least that many.
    i->samples.assign (display.getIRSamples(), display.getIRSamples() + irdata::sampleCount);
    const auto columns = display.getPlot().getCurveColumns (0, 0, irdata::curveCount, curveHeight);
    i->curve.assign (columns.begin(), columns.end());
    // Cuts or zero-fills the curve to curveCount values, since record passes on a bare pointer
    // without a length.
    i->curve.resize ((size_t) irdata::curveCount, 0);
    return i;
}

// Relies on the vector sizes that capture sets; an import built by hand has to fill both vectors
// to the same lengths first.
IRFileRecord CabinetImport::record() const
{
    return IRFileRecord::make (slot, name, samples.data(), curve.data());
}

//==============================================================================
CabinetFaderRows::CabinetFaderRows (CabinetOverlay& page, const CabinetModel& m, Placement at) : model (m)
{
    static const char* const captions[] = { "Level", "Low Cut", "High Cut" };
    static const char* const members[] = { "level", "lowCut", "highCut" };
    static const char* const ends[][2] = { { "-12dB", "12dB" }, { "20Hz", "1kHz" }, { "5kHz", "20kHz" } };

    // The index k ties caption, fader, value label and controller entry 68 + k together. A
    // different order would have to be carried into load and updateTexts as well.
    for (int k = 0; k < 3; ++k)
    {
        // With the built-in page's y of 585 the rows start at 585, 633 and 681, and their end
        // labels at 606, 654 and 702.
        const int y = at.y + rowStep * k;
        const juce::String member (members[k]);
        page.addCaption (member + "Label", captions[k], { at.captionX, y, at.captionWidth, rowHeight },
                       fontBold.withHeight (captionHeight).boldened(), juce::Colour (captionColour),
                       juce::Justification::centred);
        // Scale ends are the same in every language: no key, so the language manager leaves
        // their text and typeface alone.
        page.addLabel (member + "MinLabel", TRANS (ends[k][0]), { at.endMinX, y + endBelow, endWidth, endHeight },
                       fontPlain.withHeight (endTextHeight), juce::Colour (endColour), juce::Justification::centred);
        page.addLabel (member + "MaxLabel", TRANS (ends[k][1]), { at.endMaxX, y + endBelow, endWidth, endHeight },
                       fontPlain.withHeight (endTextHeight), juce::Colour (endColour), juce::Justification::centred);
        values[(size_t) k] = &page.addLabel (member + "ValueLabel", {}, { at.valueX, y, valueWidth, endHeight },
                                             fontBold.withHeight (valueHeight).boldened(), juce::Colour (captionColour),
                                             juce::Justification::centredLeft);

        auto& fader = page.own (member + "Fader", std::make_unique<PelIRFaderComponent>());
        fader.setTopLeftPosition (at.faderX, y + faderBelow);
        fader.setRange (0, cabinetrules::faderMax, 1);
        fader.setFillStyle (k == 2 ? 1 : 0);
        fader.addListener (this);
        faders[(size_t) k] = &fader;
    }
    // Reads all three faders, so it has to wait until the loop has set every pointer.
    updateTexts();
}

// The page owns the faders, and they must still exist here. A page that keeps its rows in a member
// meets this, as its own members are destroyed before the children in its base class.
CabinetFaderRows::~CabinetFaderRows()
{
    for (auto* f : faders)
        f->removeListener (this);
}

// The false arguments keep irFaderValueChanged from running, which would store and send back the
// values just read. The texts are therefore updated by hand, and onChange does not run, so a page
// that depends on it must refresh itself.
void CabinetFaderRows::load()
{
    auto& s = model.state();
    faders[0]->setValue (s.getCurrentPresetCabLevel(), false);
    faders[1]->setValue (s.getCurrentPresetCabLowCut(), false);
    faders[2]->setValue (s.getCurrentPresetCabHighCut(), false);
    updateTexts();
}

// Moves the fader and its text but does not write the value to the model's state. A false result
// tells the caller that the controller belongs to none of these rows.
bool CabinetFaderRows::controllerMoved (int controller, int value)
{
    auto& s = model.state();
    for (int k = 0; k < 3; ++k)
    {
        if (krstate::controllerAt (s, firstFaderEntry + k) != controller)
            continue;
        faders[(size_t) k]->setValue (value, false);
        updateTexts();
        if (onChange)
            onChange();
        return true;
    }
    return false;
}

void CabinetFaderRows::setEditable (bool editable)
{
    for (auto* f : faders)
        f->setEditable (editable);
}

void CabinetFaderRows::irFaderValueChanged (PelIRFaderComponent* fader)
{
    const auto at = std::find (faders.begin(), faders.end(), fader);
    if (at == faders.end())
        return;

    updateTexts();
    auto& s = model.state();
    // The fader's place in the array gives its table entry: high cut, at index 2, uses entry 70.
    const auto controller = krstate::controllerAt (s, firstFaderEntry + (int) (at - faders.begin()));
    // Limited before the cast, because a uint8_t would wrap: 300 would turn into 44.
    const auto value = (uint8_t) juce::jlimit (0, cabinetrules::faderMax, fader->getValue());
    // Stored before it is sent and before onChange runs, so a callback that reads the state finds
    // the new value.
    s.setCurrentPresetMidiCCValue (controller, value);
    krstate::sendControlChange (controller, value);
    if (onChange)
        onChange();
}

// Called after every change of a fader in this class, because the value labels do not follow the
// faders by themselves.
void CabinetFaderRows::updateTexts()
{
    values[0]->setText (cabinetrules::levelText (faders[0]->getValue()), juce::dontSendNotification);
    values[1]->setText (cabinetrules::lowCutText (faders[1]->getValue()), juce::dontSendNotification);
    values[2]->setText (cabinetrules::highCutText (faders[2]->getValue()), juce::dontSendNotification);
}

//==============================================================================
CabinetParameterPanel::CabinetParameterPanel (const CabinetModel& m) : CabinetOverlay (m, { 480, 539, 482, 192 })
{
    addCaption ("irLabel", "IR", { m.builtInTitleX, 547, 300, 23 }, fontBold.withHeight (captionHeight).boldened(),
              juce::Colour (captionColour), juce::Justification::centred);
    CabinetFaderRows::Placement faderPlacement {};
    faderPlacement.captionX = 485;
    faderPlacement.captionWidth = 130;
    faderPlacement.endMinX = 601;
    faderPlacement.endMaxX = 865;
    faderPlacement.faderX = 617;
    faderPlacement.valueX = 900;
    faderPlacement.y = 585;
    rows = std::make_unique<CabinetFaderRows> (*this, m, faderPlacement);
    rows->load();
    // By now the rows have added their captions, so these are registered together with the title.
    registerCaptions();
}

void CabinetParameterPanel::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    // Posted on hiding as well as on showing. The panel listens to the bus itself, so this is also
    // what reloads its faders when it opens again.
    post (NOTIFY_CABINET_REFRESH);
    if (shouldBeVisible)
        post (NOTIFY_LANGUAGE_CHANGED);
}

void CabinetParameterPanel::handleNotification (int id, void* data, int size)
{
    // A preset change reloads all three faders, while a control change moves just the one it
    // matches. Data that is null or shorter than an int is ignored before it is read.
    if (id == NOTIFY_CABINET_REFRESH || id == NOTIFY_PRESET_REFRESH)
        rows->load();
    else if (id == NOTIFY_MIDI_CC_RECEIVED && data != nullptr && size >= (int) sizeof (int))
    {
        // The controller lies above the low byte, which holds the value: 0x4A40 is controller 74
        // with value 64.
        const int packed = *static_cast<const int*> (data);
        rows->controllerMoved (packed >> 8, packed & 0xFF);
    }
}
