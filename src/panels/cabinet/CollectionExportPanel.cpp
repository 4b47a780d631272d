// Export ticked collection slots as WAV files into a folder.

#include "panels/cabinet/CabinetPages.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/UiConstants.h"
#include "protocol/FileWriting.h"
#include "transport/NotificationId.h"
#include "widgets/PelToggle.h"

namespace
{
constexpr juce::uint32 titleColour = 0xff4a4a4a;
constexpr juce::uint32 startColour = 0xff4a4a4a;
constexpr juce::uint32 tickedColour = 0xfff4cc10;
constexpr juce::uint32 untickedColour = 0xff333333;
const char* const folderTitle = "Export the IR File.";
constexpr float captionHeight = 20.0f;
constexpr float slotTextHeight = 18.0f;

/** Where the header sits: the title, the export button, the Select All toggle and its label. */
struct Header
{
    int titleY, exportY, toggleY, labelY;
};

// These are panel coordinates, not offsets into the box, so they have to be moved together with
// boxFor: the title's 225 lies 6 below the tall box's top at 219, and 289 lies 15 below the short
// one's at 274.
Header headerFor (int slots)
{
    return slots > 12 ? Header { 225, 256, 257, 258 } : Header { 289, 319, 320, 321 };
}

// Returns at once without waiting for the user, so callers carry on while the message is still
// open.
void tell (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("File Error"), text);
}
} // namespace

juce::Rectangle<int> CollectionExportPanel::boxFor (int slots)
{
    return slots > 12 ? juce::Rectangle<int> (265, 219, 450, 330) : juce::Rectangle<int> (265, 274, 450, 220);
}

// Two columns of slots / 2 rows, used both to place the labels and to find the slot under the
// mouse. With 24 slots the last row starts at 290 + 11 * 20 = 510 and ends at 530, inside the box
// that ends at 549. slots must be even: an odd count would spill into the third column, whose x is
// 0.
cabinetrules::Grid CollectionExportPanel::slotGrid (int slots)
{
    return { slots, slots / 2, { 286, 518, 0, 0 }, slots > 12 ? 290 : 353, 20, 180, 20 };
}

CollectionExportPanel::CollectionExportPanel (const CabinetModel& m, CollectionPage& p)
    : CabinetOverlay (m, boxFor (m.collectionSlots())), parent (p)
{
    const int slots = m.collectionSlots();
    const auto header = headerFor (slots);
    addCaption ("titleLabel", "COLLECTION EXPORT", { 365, header.titleY, 250, 23 }, fontBold.withHeight (captionHeight).boldened(),
              juce::Colour (titleColour), juce::Justification::centred);

    auto exp = std::make_unique<juce::ImageButton> ("exportButton");
    exp->setImages (false, true, true, CommonCode::loadResourceImage ("button_export1_n_png"), 1.0f, {},
                    CommonCode::loadResourceImage ("button_export1_m_png"), 1.0f, {},
                    CommonCode::loadResourceImage ("button_export1_d_png"), 1.0f, {});
    exportButton = &own ("exportButton", std::move (exp));
    exportButton->setBounds (672, header.exportY, 30, 26);
    exportButton->addListener (this);

    auto toggle = std::make_unique<PelToggle> ("selectAllToggle");
    toggle->setImages (CommonCode::loadResourceImage ("Setting_Toggle_N_png"), CommonCode::loadResourceImage ("Setting_Toggle_D_png"));
    toggle->setDrawMode (PelToggle::drawnFromPictures);
    toggle->setClickingTogglesState (true);
    selectAll = &own ("selectAllToggle", std::move (toggle));
    selectAll->setBounds (291, header.toggleY, 25, 25);
    selectAll->addListener (this);
    // The framework's own label margins: the words stand clear of the tick, and the names
    // below line up with the tick's left edge.
    const juce::BorderSize<int> labelMargins { 1, 5, 1, 5 };
    addCaption ("selectAllLabel", "Select All", { 316, header.labelY, 110, 23 }, fontBold.withHeight (captionHeight).boldened(),
              juce::Colour (titleColour), juce::Justification::centredLeft)
        .setBorderSize (labelMargins);

    const auto grid = slotGrid (slots);
    // Labels and ticks are filled in slot order, so one index serves as slot number for both
    // vectors.
    for (int s = 0; s < slots; ++s)
    {
        // The name as the page shows it; an exported file is named after this text.
        const auto name = state().getCollectionIRName ((uint8_t) s).substring (0, cabinetrules::irNameLength);
        slotLabels.push_back (&addLabel ("slotLabel" + juce::String (s), name, grid.cell (s), fontPlain.withHeight (slotTextHeight),
                                         juce::Colour (startColour), juce::Justification::centredLeft));
        slotLabels.back()->setBorderSize (labelMargins);
        ticks.push_back (false);
    }
    updateExportButton();
    registerCaptions();
}

CollectionExportPanel::~CollectionExportPanel()
{
    exportButton->removeListener (this);
    selectAll->removeListener (this);
}

// Changes the tick, its colour and the export button together, so the three stay in step. slot
// indexes both vectors unchecked and must be a valid slot. A label keeps its starting colour until
// its first call here.
void CollectionExportPanel::setTicked (int slot, bool ticked)
{
    ticks[(size_t) slot] = ticked;
    slotLabels[(size_t) slot]->setColour (juce::Label::textColourId, juce::Colour (ticked ? tickedColour : untickedColour));
    updateExportButton();
}

// Looks at the ticks alone, not at whether the slots hold a response; exportTo sorts that out when
// it collects the slots.
void CollectionExportPanel::updateExportButton()
{
    exportButton->setEnabled (std::find (ticks.begin(), ticks.end(), true) != ticks.end());
}

void CollectionExportPanel::mouseDown (const juce::MouseEvent& e)
{
    // Converted to panel coordinates because the grid is laid out in them. A press between the
    // cells stores -1.
    pressedSlot = slotGrid (model.collectionSlots()).hit (e.getEventRelativeTo (this).getPosition());
}

void CollectionExportPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    // Where the button is released decides: a press that began on a slot but ends outside the box
    // closes the panel and ticks nothing.
    if (! box.contains (p))
    {
        closeFromOutside();
        return;
    }
    const int slot = slotGrid (model.collectionSlots()).hit (p);
    // A slot toggles only when press and release land on the same one, so sliding off it cancels.
    // The test for slot >= 0 is needed because two misses, both -1, would otherwise match.
    if (slot >= 0 && slot == pressedSlot)
        setTicked (slot, ! ticks[(size_t) slot]);
    pressedSlot = -1;
}

void CollectionExportPanel::closeFromOutside()
{
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
    setVisible (false);
    // The page deletes this panel in a later message, so it is still alive when this call returns;
    // hiding it first makes it disappear at once.
    parent.closeExportPanel();
}

void CollectionExportPanel::buttonClicked (juce::Button* button)
{
    if (button == selectAll)
    {
        // On ticks every slot holding a response and leaves the others as they are; off clears
        // all. Export follows the toggle (with nothing ticked it writes nothing).
        const bool on = selectAll->getToggleState();
        for (int s = 0; s < (int) ticks.size(); ++s)
        {
            // Goes by the slot's stored record, not by its name, which is the same test exportTo
            // applies.
            if (! on)
                setTicked (s, false);
            else if (state().readCollectionIRFile ((uint8_t) s).getEntry().hasResponse())
                setTicked (s, true);
        }
        // Has to follow the loop: each setTicked works the button out from the ticks again, and
        // the toggle must have the last word.
        exportButton->setEnabled (on);
    }
    else if (button == exportButton)
    {
        // The chooser answers later, when the panel may already be closed, hence the SafePointer.
        // An empty File ends it with nothing written and the ticks kept.
        FileChoosers::chooseFolder (TRANS (folderTitle), juce::File (CommonCode::getInstance()->getText()),
                                    [safe = juce::Component::SafePointer<CollectionExportPanel> (this)] (const juce::File& folder) {
                                        if (safe == nullptr || folder == juce::File())
                                            return;
                                        // Runs before the ticks are cleared, since it reads them
                                        // to know what to write. They are cleared afterwards
                                        // whatever it managed to write.
                                        safe->exportTo (folder);
                                        // Sent without notification so that buttonClicked does not
                                        // run for it; the loop below clears the ticks itself.
                                        safe->selectAll->setToggleState (false, juce::dontSendNotification);
                                        for (int s = 0; s < (int) safe->ticks.size(); ++s)
                                            safe->setTicked (s, false);
                                    });
    }
}

// Returns just the files that were written. A slot that fails is reported and the rest still go
// ahead, so the result can be shorter than the list of ticked slots.
juce::Array<juce::File> CollectionExportPanel::exportTo (const juce::File& folder)
{
    // A file where the folder should be is the user's: say so rather than replace it.
    if (folder.existsAsFile())
    {
        tell (TRANS ("A file of that name is in the way of the folder:") + "\n" + folder.getFullPathName());
        return {};
    }
    // createDirectory also makes missing parent folders, and it is called only when the folder
    // does not exist yet.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        tell (TRANS ("The folder could not be made:") + "\n" + folder.getFullPathName());
        return {};
    }

    juce::StringArray names;
    std::vector<int> slots;
    // A mouse click can tick a slot without a response, so such slots are passed over here. names
    // and slots grow together: ticks on 2 and 5, both holding responses, give slots { 2, 5 }, and
    // an empty name at slot 5 is exported as "IR6.wav".
    for (int s = 0; s < (int) ticks.size(); ++s)
        if (ticks[(size_t) s] && state().readCollectionIRFile ((uint8_t) s).getEntry().hasResponse())
        {
            names.add (slotLabels[(size_t) s]->getText());
            slots.push_back (s);
        }

    const auto fileNames = cabinetrules::exportFileNames (names, slots);
    juce::Array<juce::File> written;
    // exportFileNames gives one name per entry in the same order, so fileNames[i] belongs to
    // slots[i].
    for (int i = 0; i < fileNames.size(); ++i)
    {
        const auto target = folder.getChildFile (fileNames[i]);
        // getChildFile resolves relative and absolute paths, so a name could in principle lead
        // elsewhere; anything not directly inside the chosen folder is skipped without a message.
        if (target.getParentDirectory() != folder)
            continue;

        const auto record = state().readCollectionIRFile ((uint8_t) slots[(size_t) i]);
        // The buffer is sized before getSamples gets its bare pointer, which carries no length.
        std::vector<float> samples ((size_t) irdata::sampleCount);
        record.getSamples (samples.data());
        const auto wav = irdata::makeWavFile (samples.data());
        if (fileio::replaceFile (target, wav.getData(), wav.getSize()))
            written.add (target);
        else
            CommonCode::getInstance()->showWriteError (target);
    }
    return written;
}
