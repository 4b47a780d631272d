// The impulse-response collection: slots, import by chooser or drop, delete, confirm,
// the selected slot's response, and the export page.

#include "panels/cabinet/CabinetPages.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/UiConstants.h"
#include "panels/cabinet/CabinetTransfers.h"
#include "panels/editor/KrEditorState.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"

#include <optional>

namespace
{
constexpr juce::uint32 textColour = 0xff4a4a4a;
constexpr juce::uint32 curveColour = 0xfffedd46;
constexpr int collectionEntry = 66; // controller-table entry of the selected slot
constexpr int curveHeight = 305;
constexpr int noCut = 0, openHighCut = 100, flatLevel = 50;
constexpr int buttonSize = 13;
constexpr float slotTextHeight = 18.0f;

const char* const chooserTitle = "Choose a wav file to load.";

/** A small picture button of a slot row. */
std::unique_ptr<juce::ImageButton> slotButton (const juce::String& kind)
{
    auto b = std::make_unique<juce::ImageButton> (kind);
    const auto base = "UI_IR_Button_" + kind + "_";
    b->setImages (false, true, true, CommonCode::loadResourceImage (base + "N_png"), 1.0f, {},
                  CommonCode::loadResourceImage (base + "O_png"), 1.0f, {}, CommonCode::loadResourceImage (base + "D_png"),
                  1.0f, {});
    return b;
}

/** Preset takes collection slot s: its entry, and the slot's record as its own. Without the
    slot's samples in the program the preset's record is dropped and read from the device:
    an empty record would stand for a response the device holds. */
void giveSlotToPreset (PelMidiTransmissionBase& protocol, uint8_t s, uint8_t preset)
{
    if (! protocol.getUserData().copyCollectionIRToPreset (s, preset))
        protocol.getIRCrcAndName (preset);
}
} // namespace

cabinetrules::Grid CollectionPage::nameGrid (int slots)
{
    const bool tall = slots > 12;
    return { slots, slots / 2, { 214, 548, 0, 0 }, tall ? 436 : 495, 20, 180, 20 };
}

cabinetrules::Grid CollectionPage::buttonGrid (int slots, int button)
{
    const bool tall = slots > 12;
    const int x = 404 + 20 * button;
    return { slots, slots / 2, { x, x + 334, 0, 0 }, tall ? 439 : 498, 20, buttonSize, buttonSize };
}

CollectionPage::CollectionPage (const CabinetModel& m)
    : CabinetOverlay (m, m.tallCollection() ? juce::Rectangle<int> (166, 84, 650, 600) : juce::Rectangle<int> (166, 134, 650, 500))
{
    const bool tall = m.tallCollection();
    const int slots = m.collectionSlots();

    addCaption ("titleLabel", "COLLECTION", { 265, tall ? 94 : 149, 450, 23 }, fontBold.withHeight (20.0f).boldened(),
              juce::Colour (textColour), juce::Justification::centred);

    spectrum = &own ("curveDisplay", std::make_unique<PelSpectrumComponent>());
    spectrum->setBounds (190, tall ? 115 : 175, 600, curveHeight);
    spectrum->setTextColour (juce::Colour (textColour));
    spectrum->setCurveColour (juce::Colour (curveColour));

    auto exp = std::make_unique<juce::ImageButton> ("exportButton");
    exp->setImages (false, true, true, CommonCode::loadResourceImage ("button_export1_n_png"), 1.0f, {},
                    CommonCode::loadResourceImage ("button_export1_m_png"), 1.0f, {},
                    CommonCode::loadResourceImage ("button_export1_d_png"), 1.0f, {});
    exportButton = &own ("exportButton", std::move (exp));
    exportButton->setBounds (tall ? 774 : 773, tall ? 93 : 146, 30, 26);
    exportButton->addListener (this);

    const auto names = nameGrid (slots);
    for (int s = 0; s < slots; ++s)
    {
        const auto cell = names.cell (s);
        numberLabels.push_back (&addLabel ("slotNumber" + juce::String (s), cabinetrules::slotNumberText (s, slots),
                                           cell.withX (cell.getX() - 26).withWidth (30), fontPlain.withHeight (slotTextHeight),
                                           juce::Colour (textColour), juce::Justification::centredLeft));
        nameLabels.push_back (&addLabel ("slotName" + juce::String (s), {}, cell, fontPlain.withHeight (slotTextHeight),
                                         juce::Colour (slotColour), juce::Justification::centredLeft));

        static const char* const kinds[] = { "Import", "Delete", "Confirm" };
        std::vector<juce::Button*>* lists[] = { &importButtons, &deleteButtons, &confirmButtons };
        for (int k = 0; k < 3; ++k)
        {
            auto& b = own (juce::String (kinds[k]).toLowerCase() + "Button" + juce::String (s), slotButton (kinds[k]));
            b.setBounds (buttonGrid (slots, k).cell (s));
            b.addListener (this);
            lists[k]->push_back (&b);
        }
    }

    pendingImports.resize ((size_t) slots);
    loadSlotNames();
    updateSlotLabels();
    registerCaptions();
}

CollectionPage::~CollectionPage()
{
    exportPanel.reset();
    for (auto* list : { &importButtons, &deleteButtons, &confirmButtons })
        for (auto* b : *list)
            b->removeListener (this);
    exportButton->removeListener (this);
}

CollectionExportPanel* CollectionPage::getExportPanel() const noexcept
{
    return exportPanel.get();
}

void CollectionPage::loadSlotNames()
{
    slotNames.clear();
    for (int s = 0; s < model.collectionSlots(); ++s)
        slotNames.add (state().getCollectionIRName ((uint8_t) s));
}

std::vector<bool> CollectionPage::emptySlots() const
{
    std::vector<bool> empty;
    for (int s = 0; s < model.collectionSlots(); ++s)
        empty.push_back (cabinetrules::isEmptySlot (slotNames[s], state().getCollectionIREntryCopy ((uint8_t) s).hasResponse()));
    return empty;
}

void CollectionPage::updateSlotLabels()
{
    // A slot that holds nothing has nothing to delete or to give a preset, whatever its name.
    const auto empty = emptySlots();
    for (int s = 0; s < model.collectionSlots(); ++s)
    {
        const auto& name = slotNames[s];
        nameLabels[(size_t) s]->setText (name.substring (0, cabinetrules::irNameLength), juce::dontSendNotification);
        nameLabels[(size_t) s]->setColour (juce::Label::textColourId, juce::Colour (s == selected ? selectedColour : slotColour));

        const bool usable = ! empty[(size_t) s];
        for (auto* b : { deleteButtons[(size_t) s], confirmButtons[(size_t) s] })
        {
            if (model.emptySlotButtons == CabinetModel::EmptySlotButtons::hidden)
                b->setVisible (usable);
            else
                b->setEnabled (usable);
        }
    }
}

void CollectionPage::showSlotCurve (int slot)
{
    const auto record = state().readCollectionIRFile ((uint8_t) slot);
    std::vector<float> samples ((size_t) irdata::sampleCount, 0.0f);
    if (record.getEntry().hasResponse())
        record.getSamples (samples.data());
    spectrum->setIRSamples (samples.data());
    spectrum->setLevelAndCuts (flatLevel, noCut, openHighCut);
}

void CollectionPage::selectSlot (int slot, bool showCurve, bool sendToDevice)
{
    if (slot < 0 || slot >= model.collectionSlots())
        return;

    selected = slot;
    auto& s = state();
    const auto controller = krstate::controllerAt (s, collectionEntry);
    s.setCurrentPresetMidiCCValue (controller, (uint8_t) slot);
    if (sendToDevice)
        krstate::sendControlChange (controller, slot);
    updateSlotLabels();
    if (showCurve)
        showSlotCurve (slot);
}

void CollectionPage::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    if (! shouldBeVisible)
        return;

    showPresetsSlot();
    post (NOTIFY_LANGUAGE_CHANGED);
}

void CollectionPage::showPresetsSlot()
{
    loadSlotNames();
    // The slot the preset already uses; looking at the page sends nothing.
    const auto controller = krstate::controllerAt (state(), collectionEntry);
    const int current = state().getCurrentPresetValueByMidiCC (controller, false);
    selected = current < model.collectionSlots() ? current : -1;
    updateSlotLabels();
    if (selected >= 0)
        showSlotCurve (selected);
    else
        spectrum->resetToImpulse();
}

void CollectionPage::handleNotification (int id, void* data, int size)
{
    if (id == NOTIFY_COLLECTION_IR_IMPORTED && importing && data != nullptr && size >= irdata::sampleBytes)
    {
        spectrum->setIRSamples (static_cast<const float*> (data));
        spectrum->setLevelAndCuts (flatLevel, noCut, openHighCut);
    }
    else if (id == NOTIFY_PRESET_REFRESH && isVisible())
    {
        showPresetsSlot();
    }
    else if (id == NOTIFY_COLLECTION_IR_DELETED && data != nullptr && size >= 1)
    {
        // The selection stays where it was; a deleted selected slot shows no response.
        const int slot = *static_cast<const uint8_t*> (data);
        loadSlotNames();
        updateSlotLabels();
        if (slot == selected)
            showSlotCurve (slot);
    }
    else if (id == NOTIFY_MIDI_CC_RECEIVED && data != nullptr && size >= (int) sizeof (int))
    {
        // The device's own change: shown, never sent back; values past the slots are ignored.
        const int packed = *static_cast<const int*> (data);
        if ((packed >> 8) == krstate::controllerAt (state(), collectionEntry) && (packed & 0xFF) < model.collectionSlots())
        {
            selected = packed & 0xFF;
            updateSlotLabels();
            showSlotCurve (selected);
        }
    }
}

void CollectionPage::mouseDown (const juce::MouseEvent& e)
{
    const int slot = nameGrid (model.collectionSlots()).hit (e.getEventRelativeTo (this).getPosition());
    if (slot >= 0)
        selectSlot (slot, true, true);
}

bool CollectionPage::isInterestedInFileDrag (const juce::StringArray& files)
{
    return model.dragAndDrop && ! cabinetrules::dropTargets (files, emptySlots()).empty();
}

void CollectionPage::filesDropped (const juce::StringArray& files, int, int)
{
    if (! model.dragAndDrop)
        return;
    const auto targets = cabinetrules::dropTargets (files, emptySlots());
    for (size_t i = 0; i < targets.size(); ++i)
        importWavToSlot (targets[i], juce::File (files[(int) i]));
}

void CollectionPage::buttonClicked (juce::Button* button)
{
    if (button == exportButton)
    {
        showExportPanel();
        return;
    }

    const auto empty = emptySlots();
    for (int s = 0; s < model.collectionSlots(); ++s)
    {
        // A press that reaches an empty slot's Delete or Confirm anyway (a key, a button not
        // yet updated) does nothing: confirming would give the preset an empty response.
        const bool deleteOrConfirm = button == deleteButtons[(size_t) s] || button == confirmButtons[(size_t) s];
        if (deleteOrConfirm && empty[(size_t) s])
            continue;

        if (button == importButtons[(size_t) s])
        {
            FileChoosers::chooseFileToOpen (TRANS (chooserTitle), juce::File (CommonCode::getInstance()->getText()), "*.wav",
                                            ConnectionGuard().bind ([safe = juce::Component::SafePointer<CollectionPage> (this), s] (const juce::File& f) {
                                                if (safe != nullptr && f != juce::File())
                                                    safe->importWavToSlot (s, f);
                                            }));
        }
        else if (button == deleteButtons[(size_t) s])
        {
            // Without a device nothing would be deleted: refused, and said.
            if (! cabinettransfers::deviceConnected())
            {
                tellNotConfirmed();
                return;
            }
            protocol().deleteCollectionIR ((uint8_t) s);
        }
        else if (button == confirmButtons[(size_t) s])
        {
            // The device loads the slot into the preset current now; that preset takes it once
            // the device acknowledges, even when another preset is current by then.
            const auto preset = state().getCurrentPresetIndex();
            const auto* m = &model;
            const auto safe = juce::Component::SafePointer<CollectionPage> (this);
            cabinettransfers::applySlot (protocol(), (uint8_t) s, [m, s, preset, safe] (bool ok) {
                if (! ok)
                {
                    tellNotConfirmed();
                    return;
                }
                giveSlotToPreset (m->protocol(), (uint8_t) s, preset);
                // The device's edit of its current preset now selects the slot: kept here as
                // well (the device has it, nothing is sent), unless another preset is current.
                if (m->state().getCurrentPresetIndex() == preset)
                {
                    if (safe != nullptr)
                        safe->selectSlot (s, true, false);
                    else
                        m->state().setCurrentPresetMidiCCValue (krstate::controllerAt (m->state(), collectionEntry), (uint8_t) s);
                }
                post (NOTIFY_IR_NAME_CHANGED);
            });
        }
    }
}

void CollectionPage::importWavToSlot (int slot, const juce::File& file)
{
    CommonCode::getInstance()->setText (file.getParentDirectory().getFullPathName());
    const auto name = cabinetrules::irNameFromFileName (file.getFileName());

    const auto sent = cabinettransfers::deviceConnected() ? cabinettransfers::Upload::sent : cabinettransfers::Upload::notSent;
    // Samples, entry and curve travel as one transfer; only they, nothing the page sends after.
    std::optional<juce::PEL_MIDI_IO::TransferScope> upload (std::in_place, cabinettransfers::importUpload());
    importing = true;
    const auto error = protocol().importCollectionIR ((uint8_t) slot, file);
    importing = false;

    if (! importAccepted (error, file))
    {
        if (selected >= 0)
            showSlotCurve (selected);
        return;
    }

    // The slot keeps its entry and record until the device reports the new ones; a later
    // import into the slot replaces this one and takes back the same entry on failure.
    auto& waiting = pendingImports[(size_t) slot];
    const auto previous = waiting != nullptr ? waiting->previous : state().getCollectionIREntryCopy ((uint8_t) slot);
    state().setCollectionIRName ((uint8_t) slot, name);
    protocol().setCollectionIRCrcAndName ((uint8_t) slot, name);

    const auto import = CabinetImport::capture (slot, name, *spectrum);
    import->previous = previous;
    waiting = import;
    if (model.collectionCurveUpload)
        protocol().loadCollectionIRCurve ((uint8_t) slot, import->curve.data());
    upload.reset();

    loadSlotNames();
    selectSlot (slot, false, true);

    const auto safe = juce::Component::SafePointer<CollectionPage> (this);
    cabinettransfers::ImportAnswer answer;
    answer.claim = claimLatestImport (safe, &CollectionPage::pendingImports, import);
    answer.shown = [safe] { return safe != nullptr; };
    answer.restored = [safe] {
        if (safe == nullptr)
            return;
        safe->loadSlotNames();
        safe->updateSlotLabels();
        if (safe->selected >= 0)
            safe->showSlotCurve (safe->selected);
    };
    cabinettransfers::settleImport (model, import, cabinettransfers::IRTarget::collection, sent, std::move (answer));
}

void CollectionPage::showExportPanel()
{
    exportPanel = model.makeExportPanel (*this);
    addAndMakeVisible (*exportPanel);
}

void CollectionPage::closeExportPanel()
{
    // Called from the export panel's own mouse handler: deleted once that has returned.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CollectionPage> (this)] {
        if (safe != nullptr)
            safe->exportPanel.reset();
    });
}
