/*
 * Shows how three blocks of the chain are linked and lets the user switch one link between serial
 * and parallel. The preset state is the only source: choose writes the flag there, sends it and
 * posts a refresh, and the refresh runs layout, which rebuilds the diagram, icons, wiring, buttons
 * and note. The opener must call setPath right after construction, since the first refresh is
 * posted about a millisecond later. The editor is held through a safe pointer and may disappear
 * while the panel is open.
 */
#include "panels/settings/SerialParallelPanel.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/settings/RoutingRules.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataBase.h"
#include "transport/NotificationId.h"
#include "widgets/PelImage.h"

namespace
{
const juce::Colour shade (0x70000000);
const juce::Colour boxColour (0xffebebeb);
const juce::Rectangle<int> boxBounds { 696, 195, 279, 336 };
constexpr float boxCorner = 5.0f;
constexpr int pageWidth = 980, pageHeight = 768;
// Indices of the two flags in the preset. They run against the reading order: index 1 holds the
// flag that layoutFor takes first, index 0 the one it takes second.
constexpr int firstLink = 1, secondLink = 0;
const int timeModules[] = { 6, 7, 8 }; // MOD, DLY, RVB

juce::String suffixFor (int language)
{
    return language == LANGUAGE_CHINESE_SIMPLIFIED ? "_CN_png" : language == LANGUAGE_CHINESE_TRADITIONAL ? "_FT_png" : "_png";
}
} // namespace

SerialParallelPanel::SerialParallelPanel (PelMidiTransmissionBase& p) : protocol (p), state (p.getUserData())
{
    dialogArea = std::make_unique<juce::Component>();
    diagramImage = std::make_unique<juce::ImageComponent>();
    serialButton = std::make_unique<juce::ImageComponent>();
    parallelButton = std::make_unique<juce::ImageComponent>();
    blockIcon1 = std::make_unique<PelImage> (juce::String());
    blockIcon2 = std::make_unique<PelImage> (juce::String());
    blockIcon3 = std::make_unique<PelImage> (juce::String());
    noteLabel = std::make_unique<juce::Label>();

    const std::pair<juce::Component*, juce::Rectangle<int>> children[] = {
        { dialogArea.get(), boxBounds },           { diagramImage.get(), { 714, 240, 243, 174 } },
        { serialButton.get(), { 728, 203, 100, 27 } }, { parallelButton.get(), { 842, 203, 100, 27 } },
        { blockIcon1.get(), { 496, 238, 50, 50 } }, { blockIcon2.get(), { 496, 294, 50, 50 } },
        { blockIcon3.get(), { 496, 350, 50, 50 } }, { noteLabel.get(), { 725, 425, 220, 95 } },
    };
    for (auto [c, bounds] : children)
    {
        addAndMakeVisible (c);
        c->setBounds (bounds);
    }

    noteLabel->setJustificationType (juce::Justification::topLeft);
    noteLabel->setEditable (false);
    noteLabel->setColour (juce::Label::textColourId, juce::Colour (0xff4a4a4a));
    noteLabel->setFont (fontPlain.withHeight (20.0f));
    setSize (pageWidth, pageHeight);

    const auto suffix = suffixFor (LanguageManager::getInstance()->getLanguage());
    serialImage = CommonCode::loadResourceImage ("UI_ModuleLink_Serial_N" + suffix);
    serialSelectedImage = CommonCode::loadResourceImage ("UI_ModuleLink_Serial_D" + suffix);
    parallelImage = CommonCode::loadResourceImage ("UI_ModuleLink_Parallel_N" + suffix);
    parallelSelectedImage = CommonCode::loadResourceImage ("UI_ModuleLink_Parallel_D" + suffix);
    serialButton->setImage (serialImage, juce::RectanglePlacement::stretchToFit);
    parallelButton->setImage (parallelImage, juce::RectanglePlacement::stretchToFit);
    diagramImage->setImage (CommonCode::loadResourceImage ("UI_ModuleLink_Image_1_png"), juce::RectanglePlacement::stretchToFit);

    // These three let clicks fall through to the panel, whose mouseUp tests their bounds itself.
    // If they took the mouse, JUCE would deliver the release to them and neither button would
    // react.
    for (auto* c : { dialogArea.get(), (juce::Component*) serialButton.get(), (juce::Component*) parallelButton.get() })
        c->setInterceptsMouseClicks (false, false);

    juce::PelMessageManager::getInstance()->addListener (this);
    // The first layout comes after the opener has called setPath.
    juce::Component::SafePointer<SerialParallelPanel> self (this);
    // The panel can be closed before the delay ends, so the callback holds a safe pointer, which
    // turns null on deletion, instead of a bare this.
    juce::Timer::callAfterDelay (1, [self] {
        if (self != nullptr)
            juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    });
}

SerialParallelPanel::~SerialParallelPanel() { juce::PelMessageManager::getInstance()->removeListener (this); }

void SerialParallelPanel::setPath (int path, KrChainEditor* e)
{
    editedPath = path;
    editor = e;
}

PelImage& SerialParallelPanel::getBlockIcon (int i) noexcept
{
    return i == 0 ? *blockIcon1 : i == 1 ? *blockIcon2 : *blockIcon3;
}

void SerialParallelPanel::handleNotification (int id, void*, int)
{
    if (id == NOTIFY_PRESET_REFRESH)
        layout();
}

// Reads both flags as 0 or 1 and rebuilds everything shown from them. The editor's blocks are only
// read, for their order, size and picture; the copies are placed by layoutFor. Without an editor
// the diagram number still follows the flags, while the icons and the wiring stay as they were.
void SerialParallelPanel::layout()
{
    const int first = state.getCurrentPresetParallelPath (firstLink) != 0 ? 1 : 0;
    const int second = state.getCurrentPresetParallelPath (secondLink) != 0 ? 1 : 0;

    if (auto* e = editor.getComponent())
    {
        std::array<juce::Component*, 3> sorted {};
        for (int i = 0; i < 3; ++i)
            sorted[(size_t) i] = e->getBlock (timeModules[i]);
        // One missing block is enough to skip the placement, since the sort and the size lookup
        // below dereference all three pointers. The previous diagram number, icons and wiring then
        // remain.
        if (std::find (sorted.begin(), sorted.end(), nullptr) == sorted.end())
        {
            std::sort (sorted.begin(), sorted.end(),
                       [] (auto* a, auto* b) { return a->getBounds().getCentreX() < b->getBounds().getCentreX(); });
            const auto& chain = e->getChainBlocks();
            const auto shown = routingrules::shownBlocks (sorted, chain.begin(), chain.size(), editedPath);

            std::array<juce::Point<int>, 3> sizes;
            for (int i = 0; i < 3; ++i)
                sizes[(size_t) i] = { shown[(size_t) i]->getWidth(), shown[(size_t) i]->getHeight() };
            const auto placed = routingrules::layoutFor (first, second, sizes);
            diagramNumber = placed.diagram;

            // The diagram's bounds are relative to this panel, as are the rectangles from
            // layoutFor, so the path can be drawn later without an offset.
            wiring = routingrules::wiring (placed.blocks, diagramImage->getBounds());
            PelImage* icons[] = { blockIcon1.get(), blockIcon2.get(), blockIcon3.get() };
            for (int i = 0; i < 3; ++i)
            {
                // A block that is not a PelImage has no picture to copy; its icon is still moved
                // but keeps the image it had.
                if (auto* picture = dynamic_cast<PelImage*> (shown[(size_t) i]))
                    icons[i]->setImage (picture->getImage());
                icons[i]->setBounds (placed.blocks[(size_t) i]);
            }
        }
    }
    else
    {
        diagramNumber = routingrules::layoutFor (first, second, {}).diagram;
    }
    diagramImage->setImage (CommonCode::loadResourceImage ("UI_ModuleLink_Image_" + juce::String (diagramNumber) + "_png"),
                            juce::RectanglePlacement::stretchToFit);
    repaint();

    // The diagram shows both links, but the buttons and the note speak only of the edited one.
    // With path 1 and flags first = 0, second = 1 the diagram is number 3 and Serial is marked.
    parallelMarked = (editedPath != 0 ? first : second) != 0;
    serialButton->setImage (parallelMarked ? serialImage : serialSelectedImage, juce::RectanglePlacement::stretchToFit);
    parallelButton->setImage (parallelMarked ? parallelSelectedImage : parallelImage, juce::RectanglePlacement::stretchToFit);

    // The language files keep the serial text under "Parallel Note" and the parallel one under "Serial Note".
    noteLabel->setText (juce::translate (parallelMarked ? "Serial Note" : "Parallel Note"), juce::dontSendNotification);
    if (LanguageManager::getInstance()->getLanguage() != LANGUAGE_ENGLISH)
        noteLabel->setFont (fontSYPlain.withHeight (noteLabel->getFont().getHeight()));
}

// The flag must be stored before the link flags are read back, otherwise the message would carry
// the old routing. The order is a local copy, which keeps its data alive during the send. The
// display changes only through the refresh posted last.
void SerialParallelPanel::choose (bool parallel)
{
    state.setCurrentPresetParallelPath (parallel ? 1 : 0, (uint8_t) editedPath);
    const auto order = state.getCurrentPresetModuleOrderCopy();
    protocol.setModuleLink (state.getCurrentPresetLinkFlags(), order.data());
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
}

void SerialParallelPanel::mouseUp (const juce::MouseEvent& e)
{
    // The position is where the button was released, not where it was pressed, converted to panel
    // coordinates to match the children's bounds.
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (serialButton->getBounds().contains (p))
        choose (false);
    else if (parallelButton->getBounds().contains (p))
        choose (true);
    else if (! dialogArea->getBounds().contains (p))
        CommonCode::getInstance()->closeOverlay(); // deletes this panel
}

// The wiring is drawn here and not in paint because the diagram image is a child and would cover
// it.
void SerialParallelPanel::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff4a4a4a));
    g.strokePath (wiring, juce::PathStrokeType (2.0f));
}

void SerialParallelPanel::paint (juce::Graphics& g)
{
    g.fillAll (shade);
    g.setColour (boxColour);
    g.fillRoundedRectangle (boxBounds.toFloat(), boxCorner);
}
