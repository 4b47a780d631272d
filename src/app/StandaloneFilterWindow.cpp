/*
 * Builds the top-level window with its toolbar, launch screen and panels, and takes the shared
 * singletons down when it closes. Toolbar clicks and edits look up the current device type, then
 * that model's description, panels or device object, and act on it. News from the device arrives
 * over the message bus in handleNotification, which updates the same widgets. Main view and panels
 * live in the magnifier at base size and are scaled there, while the toolbar keeps its button size
 * and is placed again by resized(). Widgets must exist before the first layout, and tearDown fixes
 * the order in which things go.
 */
#include "app/StandaloneFilterWindow.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/LanguageManager.h"
#include "app/MagnifierComponent.h"
#include "app/MainWindow.h"
#include "app/MidiDevicePanel.h"
#include "app/ModelPanels.h"
#include "app/UiConstants.h"
#include "app/core/ModelDevice.h"
#include "app/core/ModelerConfig.h"
#include "app/core/ShellModels.h"
#include "transport/ConnectionGuard.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"
#include "widgets/PelButtons.h"
#include "widgets/PelCustomMenu.h"
#include "widgets/PelImage.h"
#include "widgets/PelStudioCompress.h"

#include <cstring>

namespace
{
constexpr int contentHeight = 735;
constexpr int toolbarY = 1;
constexpr int buttonWidth = 36;
constexpr int buttonHeight = 33;

constexpr float tempoFontHeight = 20.0f;
constexpr float labelFontHeight = 17.0f;
constexpr float connectionFontHeight = 25.0f;
constexpr float zoomMenuFontHeight = 18.0f;

const juce::Colour connectedBackground { 0xff41484d };
const juce::Colour disconnectedBackground { 0xff000000 };
const juce::Colour darkText { 0xff000000 };
const juce::Colour dimText { 0xffb3adab };
const juce::Colour transparent { 0x00000000 };

const juce::Colour menuHighlightedText { 0xff81ecc0 };
const juce::Colour menuHighlightedBackground { 0xff565656 };
const juce::Colour menuBackground { 0xfe2f393f };
const juce::Colour menuText { 0xffffffff };
const juce::Colour menuHeaderText { 0xff81ecc0 };

// Gaps of the tempo group from zoom index 3 on (touching below that).
constexpr int volumeGap = 5;
constexpr int bpmGap = 10;
constexpr int tempoOverlap = 5;
constexpr int firstSpacedZoomIndex = 3;

// Toolbar hints sit in the toolbar row, left or right of their button, whichever has more room.
constexpr int toolbarHintPlacement = juce::BubbleComponent::left | juce::BubbleComponent::right;

// "Marovista" fills its 80-pixel label: at the window's left edge it keeps a space's width
// before the zoom step ("Marovista 80%", not "Marovista80%").
constexpr int programNameX = 0;

// Shifts at 80 %.
constexpr int smallestZoomIndex = 1;
constexpr int zoomLabelShift = 5;
constexpr int statusIconShift = 10;
constexpr int presetGroupShift = 55;


/** The launch logo that shows the model while its read-out runs, by the first name the
    port name contains. */
struct LaunchLogo
{
    const char* portName;
    const char* picture;
};
// Searched from the top, and the first text found in the port name wins. The first entry's text
// begins with the whole of the third's, so it must stay above it: the other way round, a port of
// the first model would match the shorter text and get the wrong picture.
const LaunchLogo launchLogos[] = {
    { "PEL KR-580V2", "Image_Launch_Image_6_png" }, { "PEL TVB-550", "Image_Launch_Image_2_png" },
    { "PEL KR-58", "Image_Launch_Image_3_png" },    { "PEL KR-916", "Image_Launch_Image_4_png" },
    { "PEL KR-212", "Image_Launch_Image_5_png" },
};

int deviceType()
{
    return ModelerConfig::getInstance()->getDeviceType();
}

// Both types are treated alike here: their volume is refreshed along with the tempo, and their
// preset name can be edited whatever the bank.
bool isKr58Family (int type)
{
    return type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2;
}

juce::Image picture (const char* name)
{
    return CommonCode::loadResourceImage (name);
}

template <typename Button>
void setPictures (Button& button, const char* normal, const char* over, const char* down)
{
    // The first flag leaves the button at the bounds the toolbar gives it; the other two scale the
    // picture to those bounds and keep its proportions. The transparent overlay colour leaves the
    // pictures untinted.
    button.setImages (false, true, true, picture (normal), 1.0f, transparent, picture (over), 1.0f, transparent,
                      picture (down), 1.0f, transparent);
}

// Picks the typeface for a language; the height comes from the caller. Language ids without a case
// of their own take the default font.
juce::Font connectionFontFor (int language, float height)
{
    switch (language)
    {
        case LANGUAGE_KOREAN: return fontSYPlainKorean.withHeight (height);
        case LANGUAGE_THAI: return fontSYPlainThai.withHeight (height);
        case LANGUAGE_ENGLISH: return fontPlain.withHeight (height);
        default: return fontSYPlain.withHeight (height);
    }
}

/** The window grows from its top-left corner; where that would take it past the work area
    of its screen (and its close button off the screen), it moves back in. A window larger
    than the work area keeps its top-left corner inside it. Top-level bounds are in screen
    coordinates. */
juce::Rectangle<int> keptInWorkArea (juce::Rectangle<int> bounds)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return bounds;

    const auto area = display->userArea;
    // The minimum pulls the window back from the right or bottom edge; the maximum is applied
    // last, so it wins for a window that is too large. In a work area from 0 to 1920, a window 980
    // wide at x = 1500 moves to 940, while one 2000 wide gets -80 from the minimum and ends at 0.
    const int x = juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth()));
    const int y = juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight()));
    return bounds.withPosition (x, y);
}

// Posts the value as the raw bytes of an int, so a receiver has to check for sizeof (int) before
// reading it. Once the bus has been deleted nothing is posted, and no new bus is created.
void postInt (int id, int value)
{
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->postNotification (id, &value, static_cast<int> (sizeof (value)));
}
} // namespace

//==============================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                            true)
{
    // The window draws its own title bar, and the toolbar widgets are placed in that row as its
    // direct children.
    setUsingNativeTitleBar (false);
    zoomMenu = std::make_unique<PelCustomMenu> (0);

    // Both registrations hand out a raw pointer to this window. tearDown takes them back before it
    // deletes the first widget.
    juce::PelMessageManager::getInstance()->addListener (this);
    CommonCode::getInstance()->setFilterWindow (this);

    // Made before the first setSize, so that the resized() it triggers finds the widgets it has to
    // place.
    createToolbar();

    setSize (baseWidth, contentHeight);
    setTitleBarHeight (titleBarHeight);

    content = std::make_unique<juce::Component>();
    content->setBounds (0, 0, baseWidth, baseHeight);

    cover = std::make_unique<BlackComponent>();
    // One pixel higher than the title bar. It stays hidden until showTitleBarCover, and setZoom
    // fits its width to the zoom.
    cover->setBounds (0, 0, baseWidth, titleBarHeight + 1);
    juce::Component::addChildComponent (cover.get());
    cover->setVisible (false);

    magnifier = std::make_unique<MagnifierComponent>();
    magnifier->setBounds (0, 0, baseWidth, baseHeight);
    content->addAndMakeVisible (*magnifier);

    // The nesting is content, then magnifier, then main window. The main window keeps its base
    // size and the magnifier scales it, so its own layout need not take the zoom into account.
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->setSize (baseWidth, baseHeight);
    magnifier->addAndMakeVisible (*mainWindow);

    // Non-owned, because the content member keeps the component. The second argument makes the
    // window take its size from the content.
    setContentNonOwned (content.get(), true);
    centreWithSize (baseWidth, baseHeight);

    // setAlwaysOnTop also brings a component in front of its siblings, so the order of these calls
    // is the stacking order: the background first, then the logo, the text and the error picture
    // above it. With the calls reversed, the background would cover the others.
    launchBackground->setImage (picture ("Image_Launch_Image_png"), juce::RectanglePlacement::stretchToFit);
    launchBackground->setAlwaysOnTop (true);
    showLaunchLogo ("Image_Launch_Image_1_png");
    launchLogo->setAlwaysOnTop (true);
    connectionText->setAlwaysOnTop (true);
    const auto notConnected = picture ("Image_Launch_Image_10_png");
    notConnectedPicture->setImage (notConnected, juce::RectanglePlacement::stretchToFit);
    // Half the pixel size. It lasts until the next layout, where resized() sets 59 x 54.
    notConnectedPicture->setSize (notConnected.getWidth() / 2, notConnected.getHeight() / 2);
    notConnectedPicture->setAlwaysOnTop (true);
    notConnectedPicture->setVisible (false);

    auto& look = zoomMenu->lookAndFeel;
    look.setColour (juce::PopupMenu::highlightedTextColourId, menuHighlightedText);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlightedBackground);
    look.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    look.setColour (juce::PopupMenu::textColourId, menuText);
    look.setColour (juce::PopupMenu::headerTextColourId, menuHeaderText);
    look.setFonts (fontPlain.withHeight (zoomMenuFontHeight), fontBold.withHeight (zoomMenuFontHeight),
                   static_cast<int> (zoomMenuFontHeight));

    // Start-up takes the same path as an unplugged device: a one-byte state of 0, which
    // handleNotification turns into showConnected (false). That call touches nearly the whole
    // toolbar, so the state is posted after the widgets have been made.
    juce::uint8 notConnectedState = 0;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &notConnectedState, 1);

    setVisible (true);
}

// Makes the widgets with starting bounds, names and pictures; resized() moves them once the window
// has a size. Children added later lie above earlier ones, so the order of the blocks matters
// where widgets overlap.
void StandaloneFilterWindow::createToolbar()
{
    const auto addTool = [this] (juce::Component& c, juce::Rectangle<int> bounds) {
        c.setBounds (bounds);
        // The call names juce::Component because ResizableWindow has its own debug version, which
        // asserts when a child is added beside the content component.
        juce::Component::addAndMakeVisible (c);
    };
    // The caller stores the button in the member that owns it. Its clicks go to buttonClicked,
    // which tells the buttons apart by address.
    const auto makeButton = [this] (const char* name, const char* hint, const char* normal, const char* over,
                                    const char* down) {
        auto b = std::make_unique<PelImageButton> (name, hint);
        // The panels and menus these buttons open lie under the toolbar: the hint goes beside.
        b->setTipPlacement (toolbarHintPlacement);
        setPictures (*b, normal, over, down);
        b->addListener (this);
        return b;
    };
    const auto makeLabel = [this] (const char* name, const char* text, float height, juce::Justification justification,
                                   bool editable) {
        auto l = std::make_unique<juce::Label> (name, text);
        l->setFont (fontPlain.withHeight (height));
        l->setJustificationType (justification);
        // An editable label opens on a single or a double click. The last false keeps typed text
        // when the focus is lost, so clicking elsewhere commits the edit.
        l->setEditable (editable, editable, false);
        l->setColour (juce::Label::textWhenEditingColourId, darkText);
        l->setColour (juce::Label::backgroundWhenEditingColourId, transparent);
        // Labels that cannot be edited need no listener: labelTextChanged handles just the tempo
        // and the preset name.
        if (editable)
            l->addListener (this);
        return l;
    };

    // Made before the preset name label and the preset button, which overlap it and have to lie on
    // top.
    presetNameBackground = std::make_unique<juce::ImageComponent> ("PresetNameBackground");
    addTool (*presetNameBackground, { 245, toolbarY, 200, buttonHeight });

    closeWindowButton = std::make_unique<juce::ImageButton> ("Close");
    setPictures (*closeWindowButton, "button_close_n_window_png", "button_close_m_window_png", "button_close_d_window_png");
    closeWindowButton->addListener (this);
    addTool (*closeWindowButton, { 945, toolbarY, buttonWidth, buttonHeight });

    minimiseWindowButton = std::make_unique<juce::ImageButton> ("Minimise");
    setPictures (*minimiseWindowButton, "button_minimise_n_window_png", "button_minimise_m_window_png",
                 "button_minimise_d_window_png");
    minimiseWindowButton->addListener (this);
    addTool (*minimiseWindowButton, { 908, toolbarY, buttonWidth, buttonHeight });

    settingsButton = makeButton ("Settings", "Settings", "button_setting_n_png", "button_setting_m_png", "button_setting_d_png");
    addTool (*settingsButton, { 865, toolbarY, buttonWidth, buttonHeight });

    saveButton = makeButton ("Save", "Save", "button_save_n_png", "button_save_m_png", "button_save_d_png");
    addTool (*saveButton, { 826, toolbarY, buttonWidth, buttonHeight });

    volume = std::make_unique<PelVolumeComponent>();
    addTool (*volume, { 620, toolbarY, 84, buttonHeight });

    exportButton = makeButton ("Export", "Export", "button_export_n_png", "button_export_m_png", "button_export_d_png");
    addTool (*exportButton, { 748, toolbarY, buttonWidth, buttonHeight });

    importButton = makeButton ("Import", "Import", "button_import_n_png", "button_import_m_png", "button_import_d_png");
    addTool (*importButton, { 787, toolbarY, buttonWidth, buttonHeight });

    presetButton = makeButton ("Preset", "Preset", "button_down_n_png", "button_down_n_png", "button_down_d_png");
    addTool (*presetButton, { 413, toolbarY, buttonWidth, buttonHeight });

    pedalButton = makeButton ("Pedal", "EXP & Pedal", "button_pedal_n_png", "button_pedal_m_png", "button_pedal_d_png");
    addTool (*pedalButton, { 709, toolbarY, buttonWidth, buttonHeight });

    drumLoopButton = makeButton ("DrumLoop", "Drum & Loop", "button_drum_n_png", "button_drum_m_png", "button_drum_d_png");
    addTool (*drumLoopButton, { 0, toolbarY, buttonWidth, buttonHeight });

    // Starts at the same place as the drum button. resized() gives both their real positions, and
    // showConnected decides whether the model shows them.
    modelImportButton = makeButton ("ModelImport", "", "button_image_png", "button_image_2_png", "button_image_png");
    addTool (*modelImportButton, { 0, toolbarY, buttonWidth, buttonHeight });

    tempoLabel = makeLabel ("Tempo", "120", tempoFontHeight, juce::Justification::centred, true);
    addTool (*tempoLabel, { 548, toolbarY, 37, buttonHeight });

    bpmLabel = makeLabel ("BPM", "BPM", labelFontHeight, juce::Justification::centredLeft, false);
    addTool (*bpmLabel, { 579, toolbarY, 37, buttonHeight });

    programNameLabel = makeLabel ("ProgramName", "Marovista", labelFontHeight, juce::Justification::centred, false);
    programNameLabel->setColour (juce::Label::textColourId, darkText);
    addTool (*programNameLabel, { 0, toolbarY, 80, buttonHeight });

    zoomLabel = makeLabel ("Zoom", "100%", labelFontHeight, juce::Justification::centred, false);
    zoomLabel->setColour (juce::Label::textColourId, darkText);
    addTool (*zoomLabel, { 76, toolbarY, 50, buttonHeight });

    presetNameLabel = makeLabel ("PresetName", "Preset Name", labelFontHeight, juce::Justification::centred, true);
    addTool (*presetNameLabel, { 248, toolbarY, 175, buttonHeight });

    statusIcon = std::make_unique<juce::ImageComponent> ("Status");
    addTool (*statusIcon, { 132, 7, 20, 19 });

    launchBackground = std::make_unique<PelImage> ("LaunchBackground");
    addTool (*launchBackground, { 0, titleBarHeight, 985, 736 });

    launchLogo = std::make_unique<PelImage> ("LaunchLogo");
    juce::Component::addAndMakeVisible (*launchLogo);

    notConnectedPicture = std::make_unique<PelImage> ("NotConnected");
    juce::Component::addAndMakeVisible (*notConnectedPicture);

    // resized() tests this member to learn whether the toolbar exists, so it has to stay the last
    // widget created here.
    connectionText = makeLabel ("ConnectionText", "Please Connect The Modeler With USB", connectionFontHeight,
                                juce::Justification::centred, false);
    connectionText->setColour (juce::Label::textColourId, dimText);
    juce::Component::addAndMakeVisible (*connectionText);

    // The font is matched to the language before the translated text replaces the English one, so
    // that its letters can be drawn.
    applyConnectionTextFont();
    connectionText->setText (juce::translate ("USB Connect"), juce::dontSendNotification);

    // Clicks pass through these widgets to the window. That is how mouseDown gets to see presses
    // on the zoom label and the status icon, and how the window can be dragged by the program name
    // and the BPM label.
    for (juce::Component* c : { static_cast<juce::Component*> (programNameLabel.get()), static_cast<juce::Component*> (zoomLabel.get()),
                                static_cast<juce::Component*> (statusIcon.get()), static_cast<juce::Component*> (bpmLabel.get()) })
        c->setInterceptsMouseClicks (false, false);

    presetNameBackground->setImage (picture ("ToolBar_PresetName_Bg_png"), juce::RectanglePlacement::stretchToFit);
    statusIcon->setImage (picture ("ToolBar_Image_Status_Disconnected_png"));
}

//==============================================================================
StandaloneFilterWindow::~StandaloneFilterWindow()
{
    tearDown();
}

// Runs from the destructor and deletes in stages: first it cuts off whatever can still call in,
// then come widgets and panels, then the magnifier and the main window, and at the end the
// singletons they use. CommonCode and the bus are fetched without creating them, so that closing
// down does not build them anew.
void StandaloneFilterWindow::tearDown()
{
    auto* common = CommonCode::getInstanceWithoutCreating();

    // Nothing the MIDI input thread calls may be deleted while it can still call it: leave
    // the bus, detach every engine listener and stop both ports (which also drops queued
    // requests, whose reply checkers belong to the protocol objects) before anything else.
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
    {
        bus->removeListener (this);
        bus->removeListener (mainWindow.get());
    }

    if (auto* engine = juce::PEL_MIDI_IO::getInstance())
    {
        engine->removeAllListeners();
        // Emptied first: what the program drops as it closes is no unplug to report.
        engine->clearQueue();
        engine->closePort (true);
        engine->closePort (false);
    }

    // Done while the window and CommonCode still exist, because the chooser's callback uses both.
    FileChoosers::closeOpenChooser();

    // CommonCode outlives this window's parts below: it must not reach back into them.
    if (common != nullptr)
    {
        common->setFilterWindow (nullptr);
        common->setMainWindow (nullptr);
    }

    // This just detaches the content, which is non-owned. The magnifier inside it is deleted
    // further down.
    clearContentComponent();

    presetNameBackground.reset();
    closeWindowButton.reset();
    minimiseWindowButton.reset();
    volume.reset();
    bpmLabel.reset();
    tempoLabel.reset();
    programNameLabel.reset();
    presetNameLabel.reset();
    statusIcon.reset();
    launchBackground.reset();
    launchLogo.reset();
    connectionText.reset();
    zoomLabel.reset();
    notConnectedPicture.reset();
    settingsButton.reset();
    saveButton.reset();
    importButton.reset();
    exportButton.reset();
    pedalButton.reset();
    drumLoopButton.reset();
    presetButton.reset();
    modelImportButton.reset();

    // Panels are children of the magnifier or of this window and go while both still exist. An
    // open settings page is dropped here without being applied, unlike in closePanels.
    saveAsPanel.reset();
    presetChooser.reset();
    exportPanel.reset();
    saveSelectPanel.reset();
    settingsPanel.reset();
    pedalPanel.reset();
    drumLoopPanel.reset();
    modelImportPanel.reset();
    midiDevicePanel.reset();

    // Import panels belong to nobody until they remove themselves; those still open go here.
    for (auto& panel : importPanels)
        delete panel.getComponent();
    // An entry whose panel had already gone gave null, which delete ignores.
    importPanels.clear();

    cover.reset();

    // The overlay and the banner sit in the magnifier; CommonCode deletes them with itself.
    magnifier.reset();
    // Still whole at this point, although its parent has just been deleted: a JUCE component lets
    // go of its children without deleting them.
    mainWindow.reset();

    ModelerConfig::deleteInstance();
    deleteModelProtocolObjects();
    PelMidi::deleteInstance();
    // Has to go before LanguageManager and the bus, because the overlay it deletes may be
    // registered with both.
    CommonCode::deleteInstance();
    deleteModelStateObjects();
    LanguageManager::deleteInstance();

    if (auto* engine = juce::PEL_MIDI_IO::getInstance())
    {
        engine->removeAllListeners();
        juce::PEL_MIDI_IO::deleteInstance();
    }

    // Last of all, so that the destructors run above can still reach the bus.
    juce::PelMessageManager::deleteInstance();
}

//==============================================================================
juce::Component* StandaloneFilterWindow::getMagnifierComponent() const noexcept
{
    return magnifier.get();
}

void StandaloneFilterWindow::showTitleBarCover()
{
    // The cover is null once tearDown has deleted it; a late call then does nothing.
    if (cover != nullptr)
        cover->setVisible (true);
}

void StandaloneFilterWindow::hideTitleBarCover()
{
    if (cover != nullptr)
        cover->setVisible (false);
}

void StandaloneFilterWindow::closeMidiDevicePanel()
{
    midiDevicePanel.reset();
}

// Hands out pointers to widgets the window keeps owning, null once tearDown has deleted them. The
// switch has no default, so the compiler can warn when a Widget value has no case.
juce::Component* StandaloneFilterWindow::getWidget (Widget widget) const noexcept
{
    switch (widget)
    {
        case Widget::presetNameBackground: return presetNameBackground.get();
        case Widget::closeButton: return closeWindowButton.get();
        case Widget::minimiseButton: return minimiseWindowButton.get();
        case Widget::settingsButton: return settingsButton.get();
        case Widget::saveButton: return saveButton.get();
        case Widget::volume: return volume.get();
        case Widget::exportButton: return exportButton.get();
        case Widget::importButton: return importButton.get();
        case Widget::presetButton: return presetButton.get();
        case Widget::pedalButton: return pedalButton.get();
        case Widget::drumLoopButton: return drumLoopButton.get();
        case Widget::modelImportButton: return modelImportButton.get();
        case Widget::tempoLabel: return tempoLabel.get();
        case Widget::bpmLabel: return bpmLabel.get();
        case Widget::programNameLabel: return programNameLabel.get();
        case Widget::zoomLabel: return zoomLabel.get();
        case Widget::presetNameLabel: return presetNameLabel.get();
        case Widget::statusIcon: return statusIcon.get();
        case Widget::launchBackground: return launchBackground.get();
        case Widget::launchLogo: return launchLogo.get();
        case Widget::notConnectedPicture: return notConnectedPicture.get();
        case Widget::connectionText: return connectionText.get();
    }
    return nullptr;
}

// Each panel has a slot of its own, but whatever fills one of these slots runs closePanels first,
// so the first filled slot is the open panel. Import panels and the MIDI device panel are not
// counted.
juce::Component* StandaloneFilterWindow::getOpenPanel() const noexcept
{
    for (auto* p : { &settingsPanel, &saveAsPanel, &presetChooser, &exportPanel, &saveSelectPanel, &pedalPanel,
                     &drumLoopPanel, &modelImportPanel })
        if (*p != nullptr)
            return p->get();

    return nullptr;
}

bool StandaloneFilterWindow::isPanelOpen() const noexcept
{
    return getOpenPanel() != nullptr;
}

//==============================================================================
void StandaloneFilterWindow::showLaunchLogo (const juce::String& resourceName)
{
    const auto logo = CommonCode::loadResourceImage (resourceName);
    // Half the pixel size is kept in members, because resized() needs it to size and centre the
    // logo again: a 600 x 200 picture is shown at 300 x 100. The centre below comes from the
    // window's current size, so the window should have its size before this runs.
    logoWidth = logo.getWidth() / 2;
    logoHeight = logo.getHeight() / 2;
    launchLogo->setImage (logo, juce::RectanglePlacement::stretchToFit);
    launchLogo->setSize (logoWidth, logoHeight);
    launchLogo->setCentrePosition (static_cast<int> (0.5 * getWidth()), static_cast<int> (0.45 * getHeight()));
}

void StandaloneFilterWindow::applyConnectionTextFont()
{
    // The present height is carried over, so a change of language swaps the typeface and leaves
    // the size alone.
    const auto height = connectionText->getFont().getHeight();
    connectionText->setFont (connectionFontFor (LanguageManager::getInstance()->getLanguage(), height));
}

//==============================================================================
void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();

    // The window may be laid out before createToolbar has filled the members. connectionText is
    // created last there, so null means that the widgets are not all there yet.
    if (connectionText == nullptr)
        return;

    const double w = getWidth();
    const double h = getHeight();
    const auto at = [] (double v) { return static_cast<int> (v); };

    // Places are fractions of the window size, cut to whole pixels: at a width of 980, 0.25 gives
    // 245 and 0.9643 gives 945, as in createToolbar. For the button row and the volume, BPM and
    // tempo group just the sizes set here last, because their positions are replaced further down.
    presetNameBackground->setBounds (at (0.25 * w), toolbarY, at (0.2041 * w), buttonHeight);
    closeWindowButton->setBounds (at (0.9643 * w), toolbarY, buttonWidth, buttonHeight);
    minimiseWindowButton->setBounds (at (0.9265 * w), toolbarY, buttonWidth, buttonHeight);
    volume->setBounds (at (0.5418 * w), toolbarY, 84, buttonHeight);
    bpmLabel->setBounds (at (0.5 * w), toolbarY, 37, buttonHeight);
    tempoLabel->setBounds (at (0.4684 * w), toolbarY, 37, buttonHeight);
    presetNameLabel->setBounds (at (0.2531 * w), toolbarY, at (0.1786 * w), buttonHeight);
    launchBackground->setBounds (0, titleBarHeight, at (w), at (1.0014 * h));
    connectionText->setSize (at (0.7 * w), at (0.1347 * h));
    connectionText->setCentrePosition (at (0.5 * w), at (0.9 * h));
    // Centred by hand on its point: 29 and 27 are half of 59 and 54, rounded down.
    notConnectedPicture->setBounds (at (0.4995 * w) - 29, at (0.8 * h) - 27, 59, 54);
    settingsButton->setBounds (at (0.8827 * w), toolbarY, buttonWidth, buttonHeight);
    saveButton->setBounds (at (0.8429 * w), toolbarY, buttonWidth, buttonHeight);
    importButton->setBounds (at (0.802 * w), toolbarY, 37, buttonHeight);
    exportButton->setBounds (at (0.7633 * w), toolbarY, buttonWidth, buttonHeight);
    pedalButton->setBounds (at (0.7235 * w), toolbarY, buttonWidth, buttonHeight);
    drumLoopButton->setBounds (at (0.6837 * w), toolbarY, buttonWidth, buttonHeight);
    presetButton->setBounds (at (0.4214 * w), toolbarY, buttonWidth, buttonHeight);
    modelImportButton->setBounds (at (0.6439 * w), toolbarY, buttonWidth, buttonHeight);

    launchLogo->setSize (logoWidth, logoHeight);
    launchLogo->setCentrePosition (at (0.5 * w), at (0.4503 * h));

    programNameLabel->setTopLeftPosition (programNameX, toolbarY);
    zoomLabel->setTopLeftPosition (76, toolbarY);
    // The x follows the zoom label, 76 + 50 = 126. The y from createToolbar is kept, since the
    // icon is lower than the row and does not start at its top.
    statusIcon->setTopLeftPosition (zoomLabel->getRight(), statusIcon->getY());

    // The button row is right-aligned for the zoomed width.
    const int n = at (baseWidth * static_cast<double> (zoomScale));
    // Walks from the right edge to the left, one button width at a time. For a zoomed width of 980
    // the close button gets x = 944, the minimise button 908 and the model import button, ninth in
    // the row, 656. Hidden buttons keep their place, so a hidden pedal button leaves a gap and its
    // neighbours do not move.
    int x = n;
    for (auto* b : { static_cast<juce::Component*> (closeWindowButton.get()), static_cast<juce::Component*> (minimiseWindowButton.get()),
                     static_cast<juce::Component*> (settingsButton.get()), static_cast<juce::Component*> (saveButton.get()),
                     static_cast<juce::Component*> (importButton.get()), static_cast<juce::Component*> (exportButton.get()),
                     static_cast<juce::Component*> (pedalButton.get()), static_cast<juce::Component*> (drumLoopButton.get()),
                     static_cast<juce::Component*> (modelImportButton.get()) })
    {
        x -= buttonWidth;
        b->setTopLeftPosition (x, toolbarY);
    }

    const bool spaced = zoomIndex >= firstSpacedZoomIndex;
    // The group is chained leftwards from the model import button or, if that is hidden, from the
    // drum button's place. With the anchor at 656 and spacing on, the volume goes to 656 - 84 - 5
    // = 567, BPM to 567 - 37 - 10 = 520 and the tempo to 520 - 37 + 5 = 488. The last step is an
    // overlap, so it is added. Each position uses the one before, so the order matters.
    const auto& anchor = modelImportButton->isVisible() ? *modelImportButton : *drumLoopButton;
    volume->setTopLeftPosition (anchor.getX() - volume->getWidth() - (spaced ? volumeGap : 0), toolbarY);
    bpmLabel->setTopLeftPosition (volume->getX() - bpmLabel->getWidth() - (spaced ? bpmGap : 0), toolbarY);
    tempoLabel->setTopLeftPosition (bpmLabel->getX() - tempoLabel->getWidth() + (spaced ? tempoOverlap : 0), toolbarY);

    // These shifts start from the positions set above, so the block has to stay behind them. The
    // zoom label goes from 76 to 71 and the status icon from 126 to 116. The three preset widgets
    // move by the same 55 pixels and keep their places relative to each other.
    if (zoomIndex == smallestZoomIndex)
    {
        zoomLabel->setTopLeftPosition (zoomLabel->getX() - zoomLabelShift, zoomLabel->getY());
        statusIcon->setTopLeftPosition (statusIcon->getX() - statusIconShift, statusIcon->getY());

        for (auto* c : { static_cast<juce::Component*> (presetNameBackground.get()),
                         static_cast<juce::Component*> (presetNameLabel.get()), static_cast<juce::Component*> (presetButton.get()) })
            c->setTopLeftPosition (c->getX() - presetGroupShift, c->getY());
    }
}

void StandaloneFilterWindow::paint (juce::Graphics& g)
{
    // showConnected sets the flag and then repaints, which brings the new colour to the screen.
    g.fillAll (connected ? connectedBackground : disconnectedBackground);
}

//==============================================================================
void StandaloneFilterWindow::setZoom (int index)
{
    const auto step = zoomStepFor (index);
    // Index and scale are stored before setBounds, because resized() reads both: the scale for the
    // button row, the index for the gaps and shifts.
    zoomIndex = index;

    // A step without a label leaves the old text standing.
    if (step.label != nullptr)
        zoomLabel->setText (step.label, juce::dontSendNotification);

    zoomScale = static_cast<float> (step.scale);
    magnifier->setScale (zoomScale);

    const auto size = zoomedWindowSize (index, baseWidth, baseHeight);
    setBounds (keptInWorkArea ({ getX(), getY(), size.width, size.height }));
    // The width follows the zoom but the height does not, as the toolbar row is not scaled.
    cover->setBounds (0, 0, static_cast<int> (baseWidth * step.scale), cover->getHeight());
    // Called directly as well, because JUCE calls resized() from setBounds just when the size has
    // changed, while the layout also depends on the zoom index and scale.
    resized();

    // The repaint that came with the new bounds was cut to the native window's old size, so
    // the gaps between the moved toolbar widgets were never painted. The native window has
    // the new size now: paint all of it.
    repaint();
}

void StandaloneFilterWindow::showZoomMenu()
{
    zoomMenu->clear();

    // The item id is the step's index, so the result can go straight to setZoom. JUCE reports 0
    // for a dismissed menu, which is why no step may use index 0.
    for (const auto& step : zoomSteps())
        zoomMenu->addItem (step.index, step.label, true, step.index == zoomIndex);

    // The menu answers later, perhaps when the window has gone. The pointer is then null and the
    // choice is dropped.
    juce::Component::SafePointer<StandaloneFilterWindow> self (this);
    zoomMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (zoomLabel.get()), [self] (int result) {
        if (self != nullptr && result != 0)
            self->setZoom (result);
    });
}

void StandaloneFilterWindow::openMidiDevicePanel()
{
    if (midiDevicePanel != nullptr)
    {
        closePanels();
        return;
    }

    closePanels();
    midiDevicePanel = std::make_unique<MidiDevicePanel>();
    // A child of the window and not of the magnifier, so the zoom does not scale it. It has to be
    // always on top, because the launch screen it opens over is too.
    juce::Component::addAndMakeVisible (*midiDevicePanel);
    midiDevicePanel->setSize (baseWidth, baseHeight);
    midiDevicePanel->setAlwaysOnTop (true);
}

// The base class starts a window drag on a press. It is left out for presses on the zoom label and
// the status icon, so that these act as buttons and do not move the window.
void StandaloneFilterWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    // Remembers where the press began, so that mouseUp acts when press and release hit the same
    // widget. The status icon reacts just while no device is connected.
    pressedOnZoom = zoomLabel->getBounds().contains (position);
    pressedOnStatus = ! connected && statusIcon->getBounds().contains (position);

    if (! pressedOnZoom && ! pressedOnStatus)
        juce::DocumentWindow::mouseDown (event);
}

void StandaloneFilterWindow::mouseUp (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    const bool onZoom = pressedOnZoom;
    const bool onStatus = pressedOnStatus;
    // Cleared before a menu or panel opens, so that one release uses up the press, whichever
    // return is taken below.
    pressedOnZoom = pressedOnStatus = false;

    if (onZoom)
    {
        if (zoomLabel->getBounds().contains (position))
            showZoomMenu();
        return;
    }

    // The connection is tested again, because a device may have been connected between press and
    // release.
    if (onStatus)
    {
        if (! connected && statusIcon->getBounds().contains (position))
            openMidiDevicePanel();
        return;
    }

    juce::DocumentWindow::mouseUp (event);
}

bool StandaloneFilterWindow::keyPressed (const juce::KeyPress& key)
{
    // Passes on the key code without the modifiers. The true below marks the key as used, so JUCE
    // does not offer it to further handlers.
    postInt (NOTIFY_KEY_PRESSED, key.getKeyCode());
    return true;
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Asks the application to quit and does not delete the window here; when that happens is up to
    // the application.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
void StandaloneFilterWindow::addPanel (juce::Component& panel)
{
    // Panels work at base size and are scaled by the magnifier, like the main window. The caller
    // stays the owner, since JUCE does not take over a child added by reference.
    magnifier->addAndMakeVisible (panel);
    panel.setSize (baseWidth, baseHeight);
}

// panel refers to one of the slots closePanels clears, so its state is tested before closing. A
// filled slot means that the click closes; otherwise the other panels close and make fills the
// slot. A null make stands for a model without that panel: what was open is closed and nothing
// opens.
void StandaloneFilterWindow::togglePanel (std::unique_ptr<juce::Component>& panel, std::unique_ptr<juce::Component> (*make)())
{
    if (panel != nullptr)
    {
        closePanels();
        return;
    }

    closePanels();

    if (make == nullptr)
        return;

    panel = make();
    addPanel (*panel);
}

bool StandaloneFilterWindow::closePanels()
{
    bool anyOpen = false;

    if (settingsPanel != nullptr)
    {
        anyOpen = true;
        // Settings are applied before the page goes. The page may close itself meanwhile through
        // deleteSettingsPanel, so it must not be used after this call.
        applyAnySettingsPanel (*settingsPanel);
        settingsPanel.reset(); // a page that did not close itself is closed here
    }

    for (auto* p : { &saveAsPanel, &presetChooser, &exportPanel, &saveSelectPanel, &pedalPanel, &drumLoopPanel,
                     &modelImportPanel })
    {
        if (*p != nullptr)
        {
            anyOpen = true;
            p->reset();
        }
    }

    return anyOpen;
}

void StandaloneFilterWindow::deleteSettingsPanel()
{
    // Drops the page without applying it; closePanels is the way that applies it first.
    settingsPanel.reset();
}

void StandaloneFilterWindow::openPresetSaveAsPanel()
{
    // Closing first also removes an earlier save-as panel before its slot is filled again.
    closePanels();
    saveAsPanel = findModelPanelsOrTvb550 (deviceType()).presetSaveAs();
    addPanel (*saveAsPanel);
}

void StandaloneFilterWindow::buttonClicked (juce::Button* button)
{
    const auto& panels = findModelPanelsOrTvb550 (deviceType());

    if (button == closeWindowButton.get())
        closeButtonPressed();
    else if (button == minimiseWindowButton.get())
        minimiseButtonPressed();
    else if (button == settingsButton.get())
    {
        // Read before the toggle, which changes the pointer. The overlay is closed when the click
        // opens the settings, not when it closes them.
        const bool opening = settingsPanel == nullptr;
        togglePanel (settingsPanel, panels.settings);

        if (opening)
            CommonCode::getInstance()->closeOverlay();
    }
    else if (button == presetButton.get())
        togglePanel (presetChooser, panels.presetChooser);
    else if (button == exportButton.get())
        togglePanel (exportPanel, panels.presetExport);
    else if (button == pedalButton.get())
        togglePanel (pedalPanel, panels.pedal);
    else if (button == drumLoopButton.get())
        togglePanel (drumLoopPanel, panels.drumLoop);
    else if (button == modelImportButton.get())
        togglePanel (modelImportPanel, panels.modelImport);
    else if (button == saveButton.get())
        saveClicked();
    else if (button == importButton.get())
        importClicked();
}

void StandaloneFilterWindow::saveClicked()
{
    // As with the other panel buttons, a second click closes what the first one opened.
    if (saveSelectPanel != nullptr)
    {
        closePanels();
        return;
    }

    const int type = deviceType();
    const auto* model = findShellModel (type);
    const auto* panels = findModelPanels (type);

    if (model == nullptr || panels == nullptr)
        return;

    const auto openChoice = [this, panels] {
        closePanels();
        saveSelectPanel = panels->presetSaveSelect();
        addPanel (*saveSelectPanel);
    };

    // These models get the choice whatever the current bank is, so the device is not asked.
    if (model->saveAlwaysOffersChoice)
    {
        openChoice();
        return;
    }

    auto* device = findModelDevice (type);
    // Without a device object the bank counts as 0, and nothing opens. Bank 1 opens the choice and
    // bank 2 goes straight to the save-as panel; other values do nothing.
    const int bank = device != nullptr ? device->getCurrentPresetBank() : 0;

    if (bank == 1)
        openChoice();
    else if (bank == 2)
        openPresetSaveAsPanel();
}

void StandaloneFilterWindow::importClicked()
{
    closePanels();

    const auto* model = findShellModel (deviceType());

    if (model == nullptr)
        return;

    // The text is used as the folder of the last chosen file, which importChosenFile stores. A
    // text that is no absolute path, such as an empty one, gives an empty juce::File, because JUCE
    // asserts when a file is built from a relative path.
    const auto folder = CommonCode::getInstance()->getText();
    const auto start = juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();

    // The device may go, or be replaced, while the chooser is open: the file is then for no one.
    juce::Component::SafePointer<StandaloneFilterWindow> self (this);
    FileChoosers::chooseFileToOpen ("Import the Preset data.", start, model->presetFilePattern,
                                    ConnectionGuard().bind ([self] (const juce::File& file) {
                                        if (self != nullptr && file != juce::File())
                                            self->importChosenFile (file);
                                    }));
}

void StandaloneFilterWindow::importChosenFile (const juce::File& file)
{
    // Looked up again and not handed over from importClicked, because the chooser answers some
    // time after the click.
    const int type = deviceType();
    const auto* model = findShellModel (type);

    if (model == nullptr)
        return;

    // Stored before the file is examined, so the next chooser starts in this folder even if the
    // file is refused.
    CommonCode::getInstance()->setText (file.getParentDirectory().getFullPathName());

    // The kind is judged from the model and the file's size; its name and content play no part in
    // this step.
    switch (classifyPresetFile (*model, file.getSize()))
    {
        case PresetFileKind::allPresets:
            // importAllPresets reports a failure by returning false, which is shown as a read
            // error. Without a device object nothing is imported and nothing is shown.
            if (auto* device = findModelDevice (type); device != nullptr && ! device->importAllPresets (file))
                CommonCode::getInstance()->showReadError (file);
            break;

        case PresetFileKind::onePreset:
            if (const auto* panels = findModelPanels (type))
            {
                // Released from its unique_ptr, because this panel has no slot that closePanels
                // clears: it stays until it removes itself. importPanels notes it so that tearDown
                // can delete one that is still open.
                auto* panel = panels->presetImport (file).release();
                addPanel (*panel);
                importPanels.add (panel);
            }
            break;

        case PresetFileKind::none:
            // No size of this model's files: nothing is imported, and the user learns why.
            CommonCode::getInstance()->showHints (MAROVISTA_PRESET_ERROR_PRODUCT);
            break;
    }
}

//==============================================================================
void StandaloneFilterWindow::labelTextChanged (juce::Label* label)
{
    if (label == tempoLabel.get())
        tempoEdited();
    else if (label == presetNameLabel.get())
        presetNameEdited();
}

void StandaloneFilterWindow::tempoEdited()
{
    const int type = deviceType();
    const auto* model = findShellModel (type);

    if (model == nullptr)
        return;

    // The typed text becomes a number for this model, and the label is rewritten with it, so that
    // what is shown is also what the device gets. dontSendNotification keeps the rewriting from
    // calling labelTextChanged again.
    const int bpm = clampToolbarTempo (*model, tempoLabel->getText());
    tempoLabel->setText (juce::String (bpm), juce::dontSendNotification);

    if (auto* device = findModelDevice (type))
        device->setTempo (bpm);
}

void StandaloneFilterWindow::presetNameEdited()
{
    const int type = deviceType();
    const auto* model = findShellModel (type);

    if (model == nullptr)
        return;

    // The filter gets the last name beside the new text, and its result becomes the last name for
    // the next edit. Label, device and lastPresetName all receive the same string.
    const auto name = filterToolbarPresetName (*model, presetNameLabel->getText(), lastPresetName);
    lastPresetName = name;
    presetNameLabel->setText (name, juce::dontSendNotification);

    if (auto* device = findModelDevice (type))
        device->setPresetName (name);

    // Posted after the device has been given the name, and without data: a listener has to fetch
    // the name itself.
    if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
        bus->postNotification (NOTIFY_PRESET_NAME_EDITED, nullptr, 0);
}

//==============================================================================
void StandaloneFilterWindow::refreshTempoAndVolume (bool includeVolume)
{
    auto* device = findModelDevice (deviceType());

    if (device == nullptr)
        return;

    const int bpm = device->getCurrentPresetBpm();
    const auto* model = findShellModel (deviceType());
    // Without a model description the bare number is shown.
    tempoLabel->setText (model != nullptr ? toolbarTempoText (*model, bpm) : juce::String (bpm), juce::dontSendNotification);

    if (includeVolume)
    {
        // A negative level is not shown; the control then keeps its position.
        const int level = device->getMasterVolume();
        if (level >= 0)
            volume->setVolume (static_cast<float> (level));
    }
}

void StandaloneFilterWindow::updatePresetNameEditability()
{
    const int type = deviceType();

    // These types allow editing whatever the bank. For the others bank 1 allows it and bank 2
    // forbids it; with another bank, or without a device object, the label stays as it was.
    if (isKr58Family (type))
    {
        presetNameLabel->setEditable (true, true, false);
        return;
    }

    if (auto* device = findModelDevice (type))
    {
        const int bank = device->getCurrentPresetBank();
        if (bank == 1)
            presetNameLabel->setEditable (true, true, false);
        else if (bank == 2)
            presetNameLabel->setEditable (false, false, false);
    }
}

// Switches between launch screen and toolbar. Visibility is set outright and not toggled, so the
// same state may arrive twice in a row.
void StandaloneFilterWindow::showConnected (bool isConnected)
{
    connected = isConnected;

    juce::Component* const toolbarParts[] = { presetNameBackground.get(), presetNameLabel.get(), presetButton.get(),
                                              pedalButton.get(), drumLoopButton.get(), modelImportButton.get(),
                                              importButton.get(), exportButton.get(), saveButton.get(),
                                              settingsButton.get(), tempoLabel.get(), bpmLabel.get(), volume.get() };

    if (connected)
    {
        launchBackground->setVisible (false);
        launchLogo->setVisible (false);
        connectionText->setVisible (false);

        // The whole set is shown first, and what the model lacks is hidden again below, so nothing
        // stays hidden from the device before. With an unknown model the whole set remains
        // visible.
        for (auto* c : toolbarParts)
            c->setVisible (true);

        programNameLabel->setColour (juce::Label::textColourId, darkText);
        zoomLabel->setColour (juce::Label::textColourId, darkText);
        statusIcon->setImage (picture ("ToolBar_Image_Status_Connected_png"));
        // This panel opens from the status icon while no device is connected, so a connection ends
        // its use.
        midiDevicePanel.reset();

        const int type = deviceType();

        if (const auto* model = findShellModel (type))
        {
            if (model->pedalHint != nullptr)
                pedalButton->setTipText (model->pedalHint);
            else
                pedalButton->setVisible (false);

            drumLoopButton->setVisible (model->hasDrumLoopButton);
            modelImportButton->setVisible (model->hasModelImportButton);
            volume->setVisible (model->hasVolumeControl);

            if (auto* device = findModelDevice (type))
            {
                // A valid language id saved in the device replaces the program's language. This
                // comes before the font and text are set at the end of the method, so that both
                // already follow the new language.
                const int language = device->getSavedLanguage();

                if (isValidLanguageId (language))
                {
                    LanguageManager::getInstance()->setLanguage (language);
                    LanguageManager::getInstance()->refresh();
                }
            }
        }
    }
    else
    {
        launchBackground->setVisible (true);
        // Goes back to the first picture, because NOTIFY_DEVICE_IDENTIFIED may have put a model's
        // logo here.
        showLaunchLogo ("Image_Launch_Image_1_png");
        launchLogo->setVisible (true);
        connectionText->setVisible (true);

        for (auto* c : toolbarParts)
            c->setVisible (false);

        // Dropped before closePanels, which would otherwise apply the open settings page while the
        // device is gone.
        settingsPanel.reset();
        closePanels();
        programNameLabel->setColour (juce::Label::textColourId, dimText);
        zoomLabel->setColour (juce::Label::textColourId, dimText);
        statusIcon->setImage (picture ("ToolBar_Image_Status_Disconnected_png"));
        CommonCode::getInstance()->closeOverlay();
    }

    // The next three steps serve both states. They also undo what NOTIFY_CONNECT_ERROR has put on
    // the launch screen.
    applyConnectionTextFont();
    notConnectedPicture->setVisible (false);
    connectionText->setText (juce::translate ("USB Connect"), juce::dontSendNotification);
    repaint();
    // Needed although the size is the same: the place of the volume, BPM and tempo group depends
    // on whether the model import button is visible, which may just have changed.
    resized();
}

// The payload is untyped and differs by id, so a case that reads it tests the pointer first and,
// for plain bytes, the size too.
void StandaloneFilterWindow::handleNotification (int id, void* data, int size)
{
    switch (id)
    {
        case NOTIFY_CONNECTION_STATE:
            if (data != nullptr && size >= 1)
                showConnected (*static_cast<const juce::uint8*> (data) != 0);
            break;

        case NOTIFY_DEVICE_IDENTIFIED:
        {
            if (data == nullptr)
                break;

            // The sender has to pass the address of a juce::String; size is not looked at here.
            const auto& portName = *static_cast<const juce::String*> (data);

            // If no entry matches, the picture already on show stays.
            for (const auto& logo : launchLogos)
            {
                if (portName.contains (logo.portName))
                {
                    showLaunchLogo (logo.picture);
                    break;
                }
            }
            break;
        }

        case NOTIFY_TEMPO_CHANGED:
            // Refreshes the volume for one type more than NOTIFY_PRESET_REFRESH does.
            refreshTempoAndVolume (isKr58Family (deviceType()) || deviceType() == DEVICE_TYPE_TVB550);
            updatePresetNameEditability();
            break;

        case NOTIFY_PRESET_REFRESH:
        {
            const bool kr58 = isKr58Family (deviceType());
            refreshTempoAndVolume (kr58);

            if (auto* device = findModelDevice (deviceType()))
                presetNameLabel->setText (device->getCurrentPresetName(), juce::dontSendNotification);

            // The filter in presetNameEdited then starts from the name now on show.
            lastPresetName = presetNameLabel->getText();
            updatePresetNameEditability();
            break;
        }

        case NOTIFY_MIDI_CC_RECEIVED:
        {
            if (data == nullptr || size < static_cast<int> (sizeof (int)))
                break;

            int packed = 0;
            // Copied bytewise, because a void pointer does not promise the alignment of an int.
            std::memcpy (&packed, data, sizeof (packed));
            // The controller is held above the low byte and the value in it: 1892 = 7 * 256 + 100
            // gives controller 7 and value 100.
            const int controller = packed / 256;
            const int value = packed % 256;

            if (auto* device = findModelDevice (deviceType()))
            {
                // The device object decides what the controller means for its model; the window
                // just follows the answer.
                switch (device->takeControlChange (controller, value))
                {
                    case ModelDevice::ControlChange::masterVolume:
                        volume->setVolume (static_cast<float> (value));
                        break;
                    case ModelDevice::ControlChange::tempo:
                        // The value is not taken as a tempo here. The notification leads to the
                        // NOTIFY_TEMPO_CHANGED case, which reads the BPM from the device.
                        if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
                            bus->postNotification (NOTIFY_TEMPO_CHANGED, nullptr, 0);
                        break;
                    case ModelDevice::ControlChange::none:
                        break;
                }
            }
            break;
        }

        case NOTIFY_CONNECT_ERROR:
            // Stays until the next connection state, when showConnected hides the picture and
            // restores the text.
            notConnectedPicture->setVisible (true);
            connectionText->setText (juce::translate ("USB Connect Error"), juce::dontSendNotification);
            break;

        default:
            break;
    }
}
