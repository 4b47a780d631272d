// Paste the current preset's impulse response to other presets.

#include "panels/cabinet/CabinetPages.h"

#include "app/CommonCode.h"
#include "app/UiConstants.h"
#include "transport/NotificationId.h"

namespace
{
constexpr juce::uint32 titleColour = 0xff4a4a4a;
constexpr juce::uint32 lineColour = 0xffdddddd;
constexpr int titleWidth = 500;
constexpr int titleHeight = 25;
constexpr float keepWidth = 1.0f; // a row too long ends in an ellipsis, never squeezed into its neighbour

/** The divider between the second and third columns of the full-preset grid. */
class DividerLine : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto picture = CommonCode::loadResourceImage ("Preset_Ui_Line_png");
        if (picture.isValid())
            g.drawImage (picture, getLocalBounds().toFloat());
        else
            g.fillAll (juce::Colour (lineColour));
    }
};
} // namespace

PasteToPanel::PasteToPanel (const CabinetModel& m) : CabinetOverlay (m, m.paste.box)
{
    title = &addCaption ("titleLabel", "ir paste to other preset",
                       { box.getCentreX() - titleWidth / 2, m.paste.titleY, titleWidth, titleHeight },
                       fontBold.withHeight (20.0f).boldened(), juce::Colour (titleColour), juce::Justification::centred);

    if (m.paste.dividerLine)
    {
        auto& line = own ("lineImage", std::make_unique<DividerLine>());
        line.setBounds (480, 72, 1, 622);
        // The divider is a child lying over the grid, so it has to let the mouse through to what
        // is beneath it.
        line.setInterceptsMouseClicks (false, false);
    }

    const auto& grid = m.paste.rows;
    for (int i = 0; i < grid.count; ++i)
    {
        // With perColumn at 10, rows 0, 10 and 20 are dimmed. mouseMove repeats this test when it
        // recolours the rows, so both must change together.
        const bool dim = m.paste.firstRowsDimmed && i % grid.perColumn == 0;
        rows.push_back (&addLabel ("presetLabel" + juce::String (i), {}, grid.cell (i), fontPlain.withHeight (m.paste.rowTextHeight),
                                   juce::Colour (dim ? dimColour : normalColour), juce::Justification::centredLeft));
        rows.back()->setMinimumHorizontalScale (keepWidth);
    }

    // The labels were created blank, so this has to follow the loop. It also sets currentRow,
    // which rowAt needs.
    refreshRows();
    registerCaptions();
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);
}

// Row i stands for preset i. The old index is overwritten first, so the row that was current is
// recognised by its colour; the others keep their hover or dim colour.
void PasteToPanel::refreshRows()
{
    auto& s = state();
    currentRow = s.getCurrentPresetIndex();
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        rows[(size_t) i]->setText (s.getPresetNumberText (i) + " " + s.getPresetName ((uint32_t) i), juce::dontSendNotification);
        if (i == currentRow)
            rows[(size_t) i]->setColour (juce::Label::textColourId, juce::Colour (currentColour));
        else if (rows[(size_t) i]->findColour (juce::Label::textColourId) == juce::Colour (currentColour))
            rows[(size_t) i]->setColour (juce::Label::textColourId, juce::Colour (normalColour));
    }
}

// Reports the current preset's row as a miss (-1), so it takes no hover colour and a preset cannot
// be pasted onto itself.
int PasteToPanel::rowAt (juce::Point<int> p) const
{
    const int row = model.paste.rows.hit (p);
    return row == currentRow ? -1 : row;
}

void PasteToPanel::handleNotification (int id, void* data, int size)
{
    if (id == NOTIFY_PRESET_LIST_CHANGED || id == NOTIFY_CURRENT_PRESET_CHANGED)
    {
        refreshRows();
    }
    else if (id == NOTIFY_IR_PASTED && ! sent.empty())
    {
        // Only the acknowledgement of this panel's oldest paste closes it: the pair it names
        // (the target may already hold what the device reports for it, not the source's entry).
        const auto [source, target] = sent.front();
        const auto* pair = static_cast<const uint8_t*> (data);
        // With pastes 3 to 5 and 3 to 7 waiting, only the bytes 3, 5 get past here; 3, 7 is
        // ignored while the older pair is at the front, and the panel stays open.
        if (pair == nullptr || size < 2 || pair[0] != source || pair[1] != target)
            return;
        sent.clear();
        CommonCode::getInstance()->showHints (HINT_PASTE_IR);
        // The exchange empties onClose before the call, so it runs once at most, and the callable
        // survives even if it destroys the panel. No member may be touched after it.
        if (onClose)
            std::exchange (onClose, nullptr)();
    }
}

void PasteToPanel::mouseMove (const juce::MouseEvent& e)
{
    const int hover = rowAt (e.getEventRelativeTo (this).getPosition());
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        if (i == currentRow)
            continue;
        const bool dim = model.paste.firstRowsDimmed && i % model.paste.rows.perColumn == 0;
        // Hover wins over dim, and a row the mouse has left gets its resting colour back, because
        // each move recolours every row but the current one.
        rows[(size_t) i]->setColour (juce::Label::textColourId,
                                     juce::Colour (i == hover ? hoverColour : dim ? dimColour : normalColour));
    }
}

void PasteToPanel::mouseDown (const juce::MouseEvent& e)
{
    pressedRow = rowAt (e.getEventRelativeTo (this).getPosition());
}

void PasteToPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (! box.contains (p))
    {
        closeFromOutside();
        return;
    }

    const int row = rowAt (p);
    // Press and release must fall on the same row: pressing row 4 and releasing on row 6 sends
    // nothing.
    if (row >= 0 && row == pressedRow)
    {
        const int source = state().getCurrentPresetIndex();
        rows[(size_t) row]->setColour (juce::Label::textColourId, juce::Colour (normalColour));
        // The pastes sent from this panel are one operation: cut off, they end with one
        // message, and the panel waits for none of them any more.
        if (pastes == nullptr || pastes->hasFailed())
            pastes = protocol().newTransfer ("Impulse response paste",
                                             [safe = juce::Component::SafePointer<PasteToPanel> (this)] (PelMidiTransmissionBase&) {
                                                 // The transfer can outlive the panel, so the
                                                 // callback goes through a SafePointer, which turns
                                                 // null when the panel is deleted.
                                                 if (safe != nullptr)
                                                     safe->sent.clear();
                                             });
        const juce::PEL_MIDI_IO::TransferScope scope (pastes);
        // Both indices travel as single bytes, so they have to stay within 0 to 255. The scope
        // above must still be alive during this call.
        protocol().pasteToIR ((uint8_t) source, (uint8_t) row);
        sent.emplace_back (source, row);
    }
    // Forgets the press, so that a later release cannot be matched with it.
    pressedRow = -1;
}

// Runs onClose last, since the callback may destroy the panel.
void PasteToPanel::closeFromOutside()
{
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
    setVisible (false);
    if (onClose)
        std::exchange (onClose, nullptr)();
}
