/*
 * Shows a device's MIDI controller assignments as a scrolling list and, for editable models, lets
 * the user change them. The list root holds a working table; a click on a row's new-CC label goes
 * from the list to the page, which opens a picker, and the chosen number comes back through the
 * page into that table. apply() writes the table to the device state and then calls the protocol,
 * while closing by another way drops the edits. Closing the overlay deletes the page, and choosing
 * a number deletes the picker, so no member may be used after those calls.
 */
#include "panels/midi/MidiAssignPage.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/ModelerConfig.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/NotificationId.h"

namespace
{
constexpr int pageWidth = 980;
constexpr int pageHeight = 768;
// Both viewports are 552 high, so exactly 24 rows fit: 24 x 23 = 552.
constexpr int rowHeight = 23;
// This width and the next equal the last column edge of their layouts, so a row at its initial
// size draws its dividers at scale 1.
constexpr int firstRowWidth = 645;
constexpr int secondRowWidth = 467;
constexpr float labelHeight = 18.0f;
constexpr float headHeight = 15.0f;
constexpr int scrollBarThickness = 11;

const juce::Colour veil { 0x70000000 };
const juce::Colour pickerVeil { 0xbf000000 };
const juce::Colour pickerCard { 0xffebebeb };
const juce::Colour dividerColour { 0xffbbbbbb };
const juce::Colour editColumnColour { 0xffedf1f6 };
const juce::Colour chartCellColour { 0xfff7f7f7 };
const juce::Colour chartTextColour { 0xff4a4a4a };
const juce::Colour headDividerColour { 0xff999999 };

/** Bounds of the first design's page and of the second's. */
struct PageLayout
{
    // A click outside the frame closes the page; the board is the white card that paint() fills.
    // All are in page coordinates.
    juce::Rectangle<int> frame, track, viewport, title, board;
    // There must be one more edge than there are heads, because head i spans edges i to i + 1: six
    // edges for five heads, five for four.
    std::vector<int> columns; ///< column edges of a row (and of the title), left to right
    juce::StringArray heads;
};

const PageLayout firstLayout { { 167, 85, 647, 622 }, { 797, 109, 14, 552 }, { 168, 109, 645, 552 },
                               { 168, 86, 645, 24 }, { 168, 104, 645, 600 }, { 0, 80, 240, 340, 525, 645 },
                               { "ID", "NAME", "ORIGINAL MIDI CC", "NEW MIDI CC", "RANGE" } };
const PageLayout secondLayout { { 230, 49, 520, 640 }, { 712, 84, 14, 552 }, { 257, 84, 467, 552 },
                                { 257, 61, 467, 24 }, { 230, 49, 520, 640 }, { 0, 78, 200, 318, 467 },
                                { "ID", "NAME", "MIDI CC", "RANGE" } };

const PageLayout& layoutOf (const MidiAssignModel& m)
{
    return m.isEditable() ? firstLayout : secondLayout;
}

/** The first design's one column a click edits (between its dividers), shaded; it holds the
    new-CC label, the one place of a row a click edits, and the pencil at the label's right
    end. All three come from the column's edges. */
struct EditColumn
{
    // With edges 340 and 525 the label starts at 356, is 185 - 16 - 14 = 155 wide and ends at 511,
    // which puts the pencil at 499.
    static constexpr int labelInsetLeft = 16, labelInsetRight = 14;
    static constexpr float pencilInset = 12.0f;   // the pencil's left end from the label's right edge: the whole mark is clickable

    static juce::Range<int> shade() { return { firstLayout.columns[3], firstLayout.columns[4] }; }

    static juce::Rectangle<int> label()
    {
        const auto c = shade();
        return { c.getStart() + labelInsetLeft, 2, c.getLength() - labelInsetLeft - labelInsetRight, 20 };
    }

    static float pencilX() { return (float) label().getRight() - pencilInset; }
};

juce::Font rowFont() { return fontPlain.withHeight (labelHeight); }

void styleLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (rowFont());
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colourCharcoal);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setEditable (false, false, false);
    // Long text is squeezed to as little as 60 percent of its width before it is cut short.
    label.setMinimumHorizontalScale (0.6f);
}

/** Proportional bounds of a second-design row label: x and width of the row width. */
juce::Rectangle<int> rowLabelBounds (int w, int h, float x, float width)
{
    // The fractions reproduce the first design's fixed place: for a row 23 high the height is 20
    // and y is 12 - 10 = 2. At width 467 the ID label gets x 18 and width 43.
    const int height = juce::roundToInt (0.8696f * (float) h);
    const int y = juce::roundToInt (0.5217f * (float) h) - height / 2;
    return { juce::roundToInt (x * (float) w), y, juce::roundToInt (width * (float) w), height };
}
} // namespace

//==============================================================================
MidiAssignRow::MidiAssignRow (const MidiAssignModel& m) : model (m)
{
    // Lets the row hear of controller changes while it is shown; the destructor has to undo this.
    juce::PelMessageManager::getInstance()->addListener (this);

    background.setImage (CommonCode::loadResourceImage (model.isEditable() ? "UI_MIDI_Image_Cell_png" : model.cellPicture),
                         juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (background);
    // These texts are placeholders; the list root calls updateRowTexts() as soon as it has made
    // the row.
    styleLabel (idLabel, "1");
    styleLabel (nameLabel, "EmptyEmptyEmptyEmpty");
    styleLabel (defaultCCLabel, "01");
    styleLabel (newCCLabel, "0X7F=127");
    styleLabel (rangeLabel, "0-100");
    addAndMakeVisible (idLabel);
    addAndMakeVisible (nameLabel);
    // The second design has no original-CC column, so this label is left without a parent and
    // never drawn.
    if (model.isEditable())
        addAndMakeVisible (defaultCCLabel);
    addAndMakeVisible (newCCLabel);
    addAndMakeVisible (rangeLabel);

    // Neither the row nor its labels take clicks. They fall through to the list root, whose
    // mouseUp() finds the row from the position.
    setInterceptsMouseClicks (false, false);
    setSize (model.isEditable() ? firstRowWidth : secondRowWidth, rowHeight);
}

MidiAssignRow::~MidiAssignRow()
{
    // Without this the message manager would be left with a listener that no longer exists.
    juce::PelMessageManager::getInstance()->removeListener (this);
}

void MidiAssignRow::resized()
{
    background.setBounds (getLocalBounds());
    if (model.isEditable())
    {
        idLabel.setBounds (13, 2, 60, 20);
        nameLabel.setBounds (89, 2, 135, 20);
        defaultCCLabel.setBounds (259, 2, 60, 20);
        // Taken from the same column edges as the shading and the pencil, so the clickable area
        // moves with them if the layout changes.
        newCCLabel.setBounds (EditColumn::label());
        rangeLabel.setBounds (538, 2, 80, 20);
        return;
    }

    // Second design: the CC column is newCCLabel's place.
    const int w = getWidth(), h = getHeight();
    idLabel.setBounds (rowLabelBounds (w, h, 0.0385f, 0.0921f));
    nameLabel.setBounds (rowLabelBounds (w, h, 0.1991f, 0.2098f));
    newCCLabel.setBounds (rowLabelBounds (w, h, 0.5053f, 0.0921f));
    rangeLabel.setBounds (rowLabelBounds (w, h, 0.7238f, 0.2398f));
}

void MidiAssignRow::Background::paint (juce::Graphics& g)
{
    // The picture goes first, since the shading, pencil and dividers are drawn over it.
    juce::ImageComponent::paint (g);
    const auto& columns = layoutOf (model).columns;
    // Column edges are given for the layout's nominal width; a row of another width stretches them
    // in proportion.
    const float scale = (float) getWidth() / (float) columns.back();
    if (model.isEditable())
    {
        // The one column a click edits: shaded, with a pencil mark inside the label that takes the click.
        const auto shade = EditColumn::shade();
        g.setColour (editColumnColour);
        g.fillRect (shade.getStart(), 1, shade.getLength(), getHeight() - 2);
        g.setColour (colourCharcoal.withAlpha (0.6f));
        // The mark reaches from px - 1 to px + 8, that is 498 to 507, inside the label that ends
        // at 511.
        const float px = EditColumn::pencilX(), py = (float) getHeight() * 0.5f;
        g.drawLine (px, py + 5.0f, px + 8.0f, py - 3.0f, 2.0f);
        g.drawLine (px - 1.0f, py + 6.0f, px + 1.0f, py + 6.0f, 1.0f);
    }
    g.setColour (dividerColour);
    // The first and last edges are the row's own borders and get no divider; the first design
    // draws them at 80, 240, 340 and 525.
    for (size_t i = 1; i + 1 < columns.size(); ++i)
        g.fillRect (juce::roundToInt ((float) columns[i] * scale), 0, 1, getHeight());
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void MidiAssignRow::updateRowTexts (int entry, uint8_t cc)
{
    // Kept for later: updateRangeText() looks the value up by it, and handleNotification()
    // compares incoming numbers with it.
    ccNumber = cc;
    // Entries count from 0 and the shown ID from 1. Entry 7 assigned to controller 20 shows ID 8,
    // original number 7 and the text for 20 as the new number.
    idLabel.setText (juce::String (entry + 1), juce::dontSendNotification);
    const auto& config = *ModelerConfig::getInstance();

    if (model.isEditable())
    {
        defaultCCLabel.setText (juce::String (entry), juce::dontSendNotification);
        nameLabel.setText (midirows::firstDesignName (entry), juce::dontSendNotification);
        newCCLabel.setText (midirows::ccText (cc), juce::dontSendNotification);
        updateRangeText();
        return;
    }

    // The CC column shows the entry, as the device's reference card does.
    newCCLabel.setText (juce::String (entry), juce::dontSendNotification);
    nameLabel.setText (midirows::secondDesignName (model.rows, entry), juce::dontSendNotification);
    rangeLabel.setText (midirows::secondDesignRange (model.rows, entry, config), juce::dontSendNotification);
}

void MidiAssignRow::updateRangeText()
{
    // The lookup uses the assigned number, not the row's entry, so the range text changes when the
    // row is given another controller.
    const auto raw = model.state().getCurrentPresetValueByMidiCC ((uint8_t) ccNumber, true);
    rangeLabel.setText (midirows::firstDesignRange (ccNumber, raw, *ModelerConfig::getInstance()),
                        juce::dontSendNotification);
}

bool MidiAssignRow::isOnNewCCLabel (juce::Point<int> p) const
{
    // The point is in the list's coordinates and the label's bounds are in the row's, so they are
    // moved by the row's position. For row 3, at y 69, the label covers y 71 to 90.
    return newCCLabel.getBounds().translated (getX(), getY()).contains (p);
}

void MidiAssignRow::handleNotification (int id, void* data, int size)
{
    // The data is read as an int below, so a null pointer or a shorter block must be turned away
    // first. Rows of the second design show fixed ranges and ignore the message.
    if (! model.isEditable() || id != NOTIFY_MIDI_CC_RECEIVED || data == nullptr || size < (int) sizeof (int))
        return;

    // The controller number sits in bits 8 to 15: 0x7F0B00 gives 0x0B, so rows assigned to 11
    // refresh. The new value is not taken from the message but read again from the state.
    if (((*static_cast<const int*> (data) >> 8) & 0xFF) == ccNumber)
        updateRangeText();
}

//==============================================================================
MidiAssignCellRoot::MidiAssignCellRoot (const MidiAssignModel& m, int width)
    : model (m), table (m.state().getMidiCCTableCopy())
{
    // The smaller count keeps table[r] within bounds, here and in refreshRows(), which relies on
    // there being no more rows than table entries.
    const int count = juce::jmin (midirows::rowCount (model.rows), (int) table.size());
    for (int r = 0; r < count; ++r)
    {
        auto* row = rows.add (model.makeRow());
        row->updateRowTexts (r, table[(size_t) r]);
        if (model.isEditable())
            row->setTopLeftPosition (0, rowHeight * r);
        addAndMakeVisible (row);
    }
    // This calls resized(), but the list has no parent yet, so rows of the second design are not
    // placed by it. Rows of the first design already have their positions.
    setSize (width, count * rowHeight);

    if (! model.isEditable())
    {
        // Placed once the viewport holds the list (its width is the rows' width).
        juce::Component::SafePointer<MidiAssignCellRoot> self (this);
        // The page may be closed before the delay has passed; the SafePointer is then null and the
        // callback does nothing.
        juce::Timer::callAfterDelay (placementDelayMs, [self] {
            if (self != nullptr)
                self->resized();
        });
    }
}

void MidiAssignCellRoot::setTableEntry (uint8_t entry, uint8_t ccNumber)
{
    // An entry past the table is ignored. The rows keep their old texts until refreshRows() is
    // called.
    if (entry < table.size())
        table[entry] = ccNumber;
}

void MidiAssignCellRoot::refreshRows()
{
    for (int r = 0; r < rows.size(); ++r)
        rows[r]->updateRowTexts (r, table[(size_t) r]);
}

void MidiAssignCellRoot::restoreDefault()
{
    // By default each entry has its own index as controller number, so entry 7 gets 7. This
    // changes the working table; the device state stays as it was until apply().
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (uint8_t) i;
    refreshRows();
}

void MidiAssignCellRoot::mouseUp (const juce::MouseEvent& e)
{
    if (! model.isEditable())
        return;

    // The place where the button is released decides, not where it was pressed.
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r]->isOnNewCCLabel (p))
            if (auto* page = findParentComponentOfClass<MidiAssignPage>())
            {
                // The row index is also the table entry, because rows are created in table order.
                page->openPicker (r);
                return;
            }
}

void MidiAssignCellRoot::resized()
{
    // A Viewport keeps its content inside an inner holder component, so the viewport is the
    // grandparent. Until both levels exist there is no width to follow.
    if (model.isEditable() || getParentComponent() == nullptr || getParentComponent()->getParentComponent() == nullptr)
        return;

    auto* viewport = dynamic_cast<juce::Viewport*> (getParentComponent()->getParentComponent());
    // If the grandparent is not a viewport, the nominal row width is used.
    const int w = viewport != nullptr ? viewport->getWidth() : secondRowWidth;
    for (int r = 0; r < rows.size(); ++r)
        rows[r]->setBounds (0, r * rows[r]->getHeight(), w, rows[r]->getHeight());
}

//==============================================================================
/** A chart layer drawn by code: the light cells, or the 128 number texts. */
class MidiValuePicker::Chart : public juce::Component
{
public:
    // The cells and the texts are separate layers so that the green markers can lie between them.
    explicit Chart (bool texts) : drawTexts (texts) { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const auto origin = getPosition();
        g.setFont (fontPlain.withHeight (14.0f));
        for (int v = 0; v < 128; ++v)
        {
            // Marker bounds are in the picker's coordinates; taking away this layer's position
            // makes them local. The same bounds place the green markers, so cells, markers and
            // texts line up.
            const auto cell = midirows::markerBounds (v) - origin;
            if (drawTexts)
            {
                g.setColour (chartTextColour);
                g.drawText (midirows::ccText (v).toUpperCase(), cell, juce::Justification::centred);
            }
            else
            {
                g.setColour (chartCellColour);
                g.fillRect (cell.reduced (1));
            }
        }
    }

private:
    bool drawTexts;
};

MidiValuePicker::MidiValuePicker()
    : grid (std::make_unique<Chart> (false)), numbers (std::make_unique<Chart> (true))
{
    setSize (pageWidth, pageHeight);
    for (auto* c : { grid.get(), numbers.get() })
    {
        c->setBounds (midirows::chartBounds());
        addAndMakeVisible (*c);
    }
}

MidiValuePicker::~MidiValuePicker() = default;

// Meant to be called once on a new picker, since it adds markers without removing earlier ones.
// openPicker() makes a fresh picker each time.
void MidiValuePicker::showChoices (uint8_t forEntry, const std::vector<uint8_t>& table)
{
    entry = forEntry;
    const auto green = CommonCode::loadResourceImage ("UI_MIDI_Image_CC_Green_png");
    for (const int v : midirows::freeNumbers (table.data(), (int) table.size()))
    {
        auto* marker = markers.add (new juce::ImageComponent (juce::String (v)));
        // The ID carries the controller number, which mouseUp() reads back when the marker is
        // chosen.
        marker->setComponentID (juce::String (v));
        marker->setImage (green, juce::RectanglePlacement::stretchToFit);
        marker->setBounds (midirows::markerBounds (v));
        // Clicks pass through to the picker, which compares the position with the markers' bounds
        // itself.
        marker->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (marker);
    }
    // The markers were added above the number layer and would hide its texts, so that layer is
    // raised again.
    numbers->toFront (false);
}

void MidiValuePicker::paint (juce::Graphics& g)
{
    g.fillAll (pickerVeil);
    g.setColour (pickerCard);
    g.fillRoundedRectangle (midirows::chartBounds().toFloat(), 5.0f);
}

void MidiValuePicker::mouseUp (const juce::MouseEvent& e)
{
    auto* page = findParentComponentOfClass<MidiAssignPage>();
    if (page == nullptr)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    // A number without a marker cannot be chosen: a click on it matches nothing here, lies inside
    // the grid and leaves the picker open.
    for (auto* marker : markers)
        if (marker->getBounds().contains (p))
        {
            page->choose (entry, (uint8_t) marker->getComponentID().getIntValue()); // deletes this picker
            // Must follow at once, because the markers being looped over went away with the
            // picker.
            return;
        }

    if (! grid->getBounds().contains (p))
        page->closePicker(); // deletes this picker
}

//==============================================================================
/** The help text: each of its lines on one line, narrowed where it would not fit. */
class MidiAssignPage::HelpLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void paint (juce::Graphics& g) override
    {
        const auto lines = juce::StringArray::fromLines (getText());
        g.setFont (getFont());
        g.setColour (findColour (textColourId));
        // The height is shared equally, so two lines in 46 pixels get 23 each. At least one line
        // is assumed, which avoids a division by zero for an empty text.
        const int lineHeight = getHeight() / juce::jmax (1, lines.size());
        for (int i = 0; i < lines.size(); ++i)
            g.drawFittedText (lines[i], 0, i * lineHeight, getWidth(), lineHeight, juce::Justification::centredLeft, 1,
                              0.6f);
    }
};

//==============================================================================
MidiAssignPage::MidiAssignPage (const MidiAssignModel& m) : model (m)
{
    setName (model.className);
    setLookAndFeel (&lookAndFeel);
    const auto& layout = layoutOf (model);

    addAndMakeVisible (frame);
    addAndMakeVisible (scrollTrack);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);
    addAndMakeVisible (title);

    // The heads are language keys: the language manager gives them the language's text and font.
    for (const auto& head : layout.heads)
    {
        auto* label = columnHeads.add (new juce::Label (head, TRANS (head)));
        label->setFont (fontBold.withHeight (headHeight).boldened());
        label->setColour (juce::Label::textColourId, colourWhite);
        label->setJustificationType (juce::Justification::centred);
        label->setMinimumHorizontalScale (0.6f);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    const auto suffix = CommonCode::getInstance()->getLanguageImageSuffix();
    // Each button is stored in the member passed in; those the design does not use stay null.
    const auto makeButton = [this, &suffix] (std::unique_ptr<PelButtonLanguage>& button, const juce::String& name,
                                             juce::Rectangle<int> bounds) {
        button = std::make_unique<PelButtonLanguage> (juce::String());
        button->setBounds (bounds);
        button->addListener (this);
        button->setImageNames ("UI_Button_" + name + "_N", "UI_Button_" + name + "_O", "UI_Button_" + name + "_D",
                               suffix);
        addAndMakeVisible (*button);
    };

    if (model.isEditable())
    {
        makeButton (defaultButton, "Default", { 405, 668, 124, 33 });
        makeButton (applyButton, "Apply", { 540, 668, 124, 33 });
        makeButton (cancelButton, "Cancel", { 675, 668, 124, 33 });
    }
    else
    {
        helpLabel = std::make_unique<HelpLabel> (juce::String(),
                                                   "Presets use Program Change: PC C0 00~06\n"
                                                   "For example, Preset 1= PC C0 00");
        helpLabel->setFont (fontPlain.withHeight (labelHeight));
        helpLabel->setJustificationType (juce::Justification::centredLeft);
        helpLabel->setColour (juce::Label::textColourId, juce::Colours::black);
        helpLabel->setMinimumHorizontalScale (0.6f);
        addAndMakeVisible (*helpLabel);
        makeButton (okButton, "OK", { 614, 646, 124, 33 });
    }

    // This runs resized() before the list exists, which is why resized() tests cellRoot for null.
    setSize (pageWidth, pageHeight);
    scrollTrack.setImage (CommonCode::loadResourceImage ("UI_MIDI_Image_Bar_BG_png"), juce::RectanglePlacement::stretchToFit);
    title.setImageName (model.isEditable() ? "UI_MIDI_Image_Title" : "UI_MIDI_Image_Title_KR212_KR916", suffix,
                        juce::RectanglePlacement::stretchToFit);

    auto root = std::unique_ptr<MidiAssignCellRoot> (model.makeCellRoot (getWidth()));
    cellRoot = root.get();
    // The viewport takes ownership of the list and deletes it; cellRoot remains as a plain pointer
    // for the page's own calls.
    viewport.setViewedComponent (root.release(), true);
    // A second pass, now that the list is there to be sized.
    resized();
    LanguageManager::getInstance()->addLabels (this);
}

MidiAssignPage::~MidiAssignPage()
{
    // Asks for the manager without creating it, so that closing a page during shutdown does not
    // bring up a new one.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (this);
    picker.reset();
    // The look and feel is a member of the page, and JUCE requires that no component still uses it
    // when it is destroyed.
    setLookAndFeel (nullptr);
}

void MidiAssignPage::resized()
{
    const auto& layout = layoutOf (model);
    frame.setBounds (layout.frame);
    scrollTrack.setBounds (layout.track);
    viewport.setBounds (layout.viewport);
    title.setBounds (layout.title);
    if (helpLabel != nullptr)
        helpLabel->setBounds (258, 641, 294, 46);

    // Scales the column edges to the title's width so that heads stand above their columns. In the
    // first design the scale is 1, and the second head starts at 168 + 80 = 248 and is 160 wide.
    const float scale = (float) layout.title.getWidth() / (float) layout.columns.back();
    for (int i = 0; i < columnHeads.size(); ++i)
    {
        const int left = juce::roundToInt ((float) layout.columns[(size_t) i] * scale);
        const int right = juce::roundToInt ((float) layout.columns[(size_t) i + 1] * scale);
        columnHeads[i]->setBounds (layout.title.getX() + left, layout.title.getY(), right - left, layout.title.getHeight());
    }

    // setSize() calls the list's resized() just when the size really changes, so the first placing
    // of the rows cannot depend on this line; the list's delayed call does it.
    if (cellRoot != nullptr && ! model.isEditable())
        cellRoot->setSize (getWidth(), cellRoot->getHeight());
    if (picker != nullptr)
        picker->setBounds (getLocalBounds());
}

void MidiAssignPage::paint (juce::Graphics& g)
{
    g.fillAll (veil);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (layoutOf (model).board.toFloat(), 5.0f);
}

void MidiAssignPage::mouseUp (const juce::MouseEvent& e)
{
    // A click beside the page closes it without applying anything.
    if (! frame.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        CommonCode::getInstance()->closeOverlay(); // deletes this page: nothing may follow
}

void MidiAssignPage::buttonClicked (juce::Button* button)
{
    // A clicked button is never null, so the members left null by the other design cannot match.
    // Default changes the list alone and still needs Apply, while Cancel and OK both just close.
    if (button == defaultButton.get())
        cellRoot->restoreDefault();
    else if (button == applyButton.get())
        apply();
    else if (button == cancelButton.get() || button == okButton.get())
        CommonCode::getInstance()->closeOverlay();
}

void MidiAssignPage::apply()
{
    // A byte above 127 reported by the device cannot travel in a system-exclusive message.
    const auto table = midirows::sendableTable (cellRoot->getTable());
    // The state comes first because setMidiSet() is handed no table.
    model.state().setMidiCCTable (table.data());
    model.protocol().setMidiSet();
    // The device never confirms the table, so the page claims nothing: it only closes.
    CommonCode::getInstance()->closeOverlay();
}

void MidiAssignPage::openPicker (int entry)
{
    // Models of the second design have no picker to open.
    if (model.makePicker == nullptr)
        return;

    // Replaces a picker that is still open.
    picker.reset (model.makePicker());
    picker->setBounds (getLocalBounds());
    // Passes the list's working table, not the device state's, so numbers chosen earlier but not
    // yet applied are taken into account.
    picker->showChoices ((uint8_t) entry, cellRoot->getTable());
    addAndMakeVisible (*picker);
    picker->toFront (false);
}

// Runs inside the picker's own mouseUp(), so closing must come last. Both arguments are passed by
// value and do not depend on the picker's lifetime.
void MidiAssignPage::choose (uint8_t entry, uint8_t ccNumber)
{
    cellRoot->setTableEntry (entry, ccNumber);
    cellRoot->refreshRows();
    closePicker();
}

void MidiAssignPage::closePicker()
{
    // Does nothing when no picker is open. The working table is untouched, so closing without a
    // choice keeps the old assignment.
    picker.reset();
}
