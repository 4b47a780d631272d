#include <gtest/gtest.h>

#include "app/MagnifierComponent.h"
#include "app/MidiDevicePanel.h"
#include "widgets/PelImage.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"

using Widget = StandaloneFilterWindow::Widget;

namespace
{
void postConnected (int deviceType, juce::uint8 state = 1)
{
    ModelerConfig::getInstance()->setDeviceType (deviceType);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
}

int xOf (StandaloneFilterWindow& w, Widget widget)
{
    return w.getWidget (widget)->getX();
}

bool visible (StandaloneFilterWindow& w, Widget widget)
{
    return w.getWidget (widget)->isVisible();
}

/** The open pop-up menu: a temporary window on the desktop other than the top window. */
juce::Component* openMenuWindow (const juce::Component& top)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        if (c != &top && c->isShowing() && c->getPeer() != nullptr
            && (c->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            return c;
    }
    return nullptr;
}

/** Opens the zoom menu with a click on the zoom label and picks a step with the keyboard,
    as a user would: the arrow down to the step, then Return. */
void pickZoomFromTheMenu (StandaloneFilterWindow& w, int index)
{
    const auto zoom = w.getWidget (Widget::zoomLabel)->getBounds().getCentre();
    clickAt (w, zoom, zoom);
    ASSERT_TRUE (waits::until ([&] { return openMenuWindow (w) != nullptr; })) << "no zoom menu";
    auto* menu = openMenuWindow (w);
    for (int i = 0; i < index; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waits::until ([&] { return openMenuWindow (w) == nullptr; })) << "the menu stays open";
    // The choice reaches the window as a message posted when the menu closed.
    ASSERT_TRUE (waits::handOversRan());
}
} // namespace

TEST (WindowLayout, ZoomSetsWindowSizeScaleLabelAndCover)
{
    ShellHarness shell;
    auto& w = shell.open();

    EXPECT_EQ (w.getWidth(), 980);
    EXPECT_EQ (w.getHeight(), 768);
    EXPECT_EQ (w.getZoomIndex(), 3);

    w.setZoom (1);
    EXPECT_EQ (w.getWidth(), 784);
    EXPECT_EQ (w.getHeight(), 623);
    EXPECT_EQ (static_cast<juce::Label*> (w.getWidget (Widget::zoomLabel))->getText(), "80%");
    EXPECT_FLOAT_EQ (static_cast<MagnifierComponent*> (w.getMagnifierComponent())->getScale(), 0.8f);

    w.setZoom (8);
    EXPECT_EQ (w.getWidth(), 1470);
    EXPECT_EQ (w.getHeight(), 1135);
    EXPECT_EQ (static_cast<juce::Label*> (w.getWidget (Widget::zoomLabel))->getText(), "150%");

    w.setZoom (42); // not a step: scale 1.0, label kept, no correction
    EXPECT_EQ (w.getWidth(), 980);
    EXPECT_EQ (w.getHeight(), 768);
    EXPECT_EQ (static_cast<juce::Label*> (w.getWidget (Widget::zoomLabel))->getText(), "150%");
}

namespace
{
/** A see-through child that notes whether the window painted the area it lies on. */
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { painted = true; }
    bool painted = false;
};

/** Notes every area a window on the desktop asks its native window to paint, as that native
    window takes it: scaled by its size over the component's and cut to its current size. Fed by
    the window's own repaint requests (its children's included), never by X exposures, which
    reach the native window directly. The native window paints a desktop window itself, so
    paint() is never called and painting goes on as before. */
struct NativeRepaintRequests : juce::CachedComponentImage
{
    explicit NativeRepaintRequests (juce::Component& w) : window (w) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (window.getLocalBounds()); }
    void releaseResources() override {}

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        if (auto* peer = window.getPeer(); peer != nullptr && ! window.getLocalBounds().isEmpty())
        {
            const auto native = peer->getBounds().withZeroOrigin();
            const auto scale = juce::Point<float> ((float) native.getWidth() / (float) window.getWidth(),
                                                   (float) native.getHeight() / (float) window.getHeight());
            asked.add ((area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (native));
        }
        return true;
    }

    juce::Component& window;
    juce::RectangleList<int> asked;
};
} // namespace

// Growing the window uncovers toolbar no widget covers (the gap between the "BPM" label and the
// volume control at 150 %, beyond the old width): the window must ask for it to be painted, not
// leave it to the X server's exposures, which come or not. The native window may paint later
// than asked (while an earlier image is still on its way to the X server), so the paint is
// waited for.
TEST (WindowLayout, ZoomingInRepaintsTheToolbarTheGrownWindowUncovers)
{
    ShellHarness shell;
    auto& w = shell.open();
    postConnected (DEVICE_TYPE_KR58);
    w.setZoom (8);
    const int left = w.getWidget (Widget::bpmLabel)->getRight(), right = w.getWidget (Widget::volume)->getX();
    ASSERT_GT (left, 980);
    ASSERT_GT (right, left);

    w.setZoom (3);
    PaintProbe probe;
    probe.setBounds (left, 2, right - left, StandaloneFilterWindow::titleBarHeight - 4);
    w.juce::Component::addAndMakeVisible (probe);
    ASSERT_NE (w.getPeer(), nullptr);
    auto* requests = new NativeRepaintRequests (w);
    w.setCachedComponentImage (requests); // the window owns it from here
    // The paint the probe's arrival asked for comes first.
    ASSERT_TRUE (waits::until ([&] { return probe.painted; }));
    probe.painted = false;
    requests->asked.clear();

    // Straight from 100 % to 150 %. Nothing is dispatched in between, so no exposure counts.
    w.setZoom (8);
    ASSERT_EQ (w.getWidget (Widget::bpmLabel)->getRight(), left);
    EXPECT_TRUE (requests->asked.containsRectangle (probe.getBounds()))
        << "asked for " << requests->asked.getBounds().toString() << ", toolbar gap " << probe.getBounds().toString();
    EXPECT_TRUE (waits::until ([&] { return probe.painted; }));
    w.setCachedComponentImage (nullptr);
    w.juce::Component::removeChildComponent (&probe);
}

TEST (WindowLayout, ToolbarButtonsAreRightAlignedForTheZoomedWidth)
{
    ShellHarness shell;
    auto& w = shell.open();
    postConnected (DEVICE_TYPE_KR58);

    struct Case
    {
        int zoom;
        int close, minimise, settings, save, import, exportX, pedal, drum, modelImport, volume, bpm, tempo;
    };
    const Case cases[] = {
        { 3, 944, 908, 872, 836, 800, 764, 728, 692, 656, 567, 520, 488 },
        { 1, 748, 712, 676, 640, 604, 568, 532, 496, 460, 376, 339, 302 },
        { 8, 1434, 1398, 1362, 1326, 1290, 1254, 1218, 1182, 1146, 1057, 1010, 978 },
    };

    for (const auto& c : cases)
    {
        w.setZoom (c.zoom);
        SCOPED_TRACE (c.zoom);
        EXPECT_EQ (xOf (w, Widget::closeButton), c.close);
        EXPECT_EQ (xOf (w, Widget::minimiseButton), c.minimise);
        EXPECT_EQ (xOf (w, Widget::settingsButton), c.settings);
        EXPECT_EQ (xOf (w, Widget::saveButton), c.save);
        EXPECT_EQ (xOf (w, Widget::importButton), c.import);
        EXPECT_EQ (xOf (w, Widget::exportButton), c.exportX);
        EXPECT_EQ (xOf (w, Widget::pedalButton), c.pedal);
        EXPECT_EQ (xOf (w, Widget::drumLoopButton), c.drum);
        EXPECT_EQ (xOf (w, Widget::modelImportButton), c.modelImport);
        EXPECT_EQ (xOf (w, Widget::volume), c.volume);
        EXPECT_EQ (xOf (w, Widget::bpmLabel), c.bpm);
        EXPECT_EQ (xOf (w, Widget::tempoLabel), c.tempo);
        EXPECT_EQ (w.getWidget (Widget::closeButton)->getY(), 1);
    }

    // At 80 % the left group moves in.
    w.setZoom (1);
    EXPECT_EQ (xOf (w, Widget::programNameLabel), 0);
    EXPECT_EQ (xOf (w, Widget::zoomLabel), 71);
    EXPECT_EQ (xOf (w, Widget::statusIcon), 116);
    EXPECT_EQ (xOf (w, Widget::presetNameBackground), 141);
    EXPECT_EQ (xOf (w, Widget::presetNameLabel), 143);
    EXPECT_EQ (xOf (w, Widget::presetButton), 275);

    w.setZoom (3);
    EXPECT_EQ (xOf (w, Widget::zoomLabel), 76);
    EXPECT_EQ (xOf (w, Widget::statusIcon), 126);
    EXPECT_EQ (w.getWidget (Widget::statusIcon)->getY(), 7);
}

TEST (WindowLayout, WithoutModelImportTheVolumeSitsLeftOfDrumAndLoop)
{
    ShellHarness shell;
    auto& w = shell.open();
    postConnected (DEVICE_TYPE_KR212);

    EXPECT_FALSE (visible (w, Widget::modelImportButton));
    EXPECT_FALSE (visible (w, Widget::volume));
    EXPECT_EQ (xOf (w, Widget::volume), 692 - 84 - 5);
}

TEST (WindowLayout, EachModelShowsItsToolbar)
{
    ShellHarness shell;
    auto& w = shell.open();

    postConnected (DEVICE_TYPE_TVB550);
    EXPECT_FALSE (visible (w, Widget::pedalButton));
    EXPECT_FALSE (visible (w, Widget::drumLoopButton));
    EXPECT_FALSE (visible (w, Widget::modelImportButton));
    EXPECT_TRUE (visible (w, Widget::volume));
    EXPECT_TRUE (visible (w, Widget::settingsButton));

    postConnected (DEVICE_TYPE_KR916);
    EXPECT_TRUE (visible (w, Widget::pedalButton));
    EXPECT_FALSE (visible (w, Widget::volume));
    EXPECT_TRUE (visible (w, Widget::modelImportButton));
}

TEST (WindowLayout, NotConnectedShowsTheLaunchScreenAndOnlyTheWindowControls)
{
    ShellHarness shell;
    auto& w = shell.open();

    EXPECT_TRUE (shell.sawConnectionState (0));
    EXPECT_FALSE (w.isConnected());
    EXPECT_TRUE (visible (w, Widget::launchBackground));
    EXPECT_TRUE (visible (w, Widget::launchLogo));
    EXPECT_TRUE (visible (w, Widget::connectionText));
    EXPECT_FALSE (visible (w, Widget::notConnectedPicture));
    EXPECT_EQ (static_cast<juce::Label*> (w.getWidget (Widget::connectionText))->getText(),
               "Please Connect The Modeler With USB");

    for (auto shown : { Widget::closeButton, Widget::minimiseButton, Widget::programNameLabel, Widget::zoomLabel, Widget::statusIcon })
        EXPECT_TRUE (visible (w, shown));

    for (auto hidden : { Widget::settingsButton, Widget::saveButton, Widget::importButton, Widget::exportButton,
                         Widget::presetButton, Widget::pedalButton, Widget::drumLoopButton, Widget::modelImportButton,
                         Widget::tempoLabel, Widget::bpmLabel, Widget::volume, Widget::presetNameLabel,
                         Widget::presetNameBackground })
        EXPECT_FALSE (visible (w, hidden));

    EXPECT_EQ (w.getWidget (Widget::launchLogo)->getWidth(), 582);
    EXPECT_EQ (w.getWidget (Widget::launchLogo)->getHeight(), 90);
}

TEST (WindowLayout, RefusedVersionShowsTheConnectErrorUntilTheNextConnection)
{
    ShellHarness shell;
    auto& w = shell.open();

    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECT_ERROR, nullptr, 0);

    EXPECT_TRUE (visible (w, Widget::notConnectedPicture));
    EXPECT_TRUE (visible (w, Widget::launchBackground));
    EXPECT_EQ (static_cast<juce::Label*> (w.getWidget (Widget::connectionText))->getText(),
               juce::translate ("USB Connect Error"));
}

TEST (WindowLayout, StatusIconOpensThePortChoiceOnlyWhileNotConnected)
{
    ShellHarness shell;
    auto& w = shell.open();
    const auto icon = w.getWidget (Widget::statusIcon)->getBounds().getCentre();

    clickAt (w, icon, { 500, 500 }); // released elsewhere: nothing
    EXPECT_EQ (w.getMidiDevicePanel(), nullptr);

    clickAt (w, icon, icon);
    ASSERT_NE (w.getMidiDevicePanel(), nullptr);
    EXPECT_EQ (w.getMidiDevicePanel()->getParentComponent(), &w);
    EXPECT_EQ (w.getMidiDevicePanel()->getWidth(), 980);
    EXPECT_EQ (w.getMidiDevicePanel()->getHeight(), 768);

    w.closeMidiDevicePanel();
    postConnected (DEVICE_TYPE_KR58);
    clickAt (w, icon, icon);
    EXPECT_EQ (w.getMidiDevicePanel(), nullptr);
}

TEST (WindowLayout, ZoomMenuOpensOnlyWhenReleasedOnTheZoomLabel)
{
    ShellHarness shell;
    auto& w = shell.open();
    const auto zoom = w.getWidget (Widget::zoomLabel)->getBounds().getCentre();

    clickAt (w, zoom, { 600, 400 });
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    clickAt (w, zoom, zoom);
    EXPECT_TRUE (waits::until ([&] { return openMenuWindow (w) != nullptr; }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (waits::postedMessagesRan());   // the dismissed menu goes with a posted message
}

TEST (WindowLayout, KeyPressesArePostedToTheBus)
{
    ShellHarness shell;
    auto& w = shell.open();

    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('d')));
    ASSERT_EQ (shell.bus.count (NOTIFY_KEY_PRESSED), 1);
    for (const auto& e : shell.bus.entries())
    {
        if (! e.isText && e.id == NOTIFY_KEY_PRESSED)
        {
            EXPECT_EQ (e.intPayload(), 'd');
        }
    }
}

TEST (WindowLayout, IdentifiedModelShowsItsLogo)
{
    ShellHarness shell;
    auto& w = shell.open();

    juce::String port ("PEL KR-58 MKII MIDI 1");
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_DEVICE_IDENTIFIED, &port, 4);

    auto* logo = static_cast<PelImage*> (w.getWidget (Widget::launchLogo));
    const auto expected = CommonCode::loadResourceImage ("Image_Launch_Image_3_png");
    EXPECT_EQ (logo->getImage(), expected);
    EXPECT_EQ (logo->getWidth(), expected.getWidth() / 2);
}

TEST (WindowLayout, TheHighestTempoFitsTheTempoFieldAtEveryZoom)
{
    ShellHarness shell;
    auto& w = shell.open();
    postConnected (DEVICE_TYPE_KR58);

    for (int zoom = 1; zoom <= 8; ++zoom)
    {
        SCOPED_TRACE (zoom);
        w.setZoom (zoom);
        auto& tempo = *static_cast<juce::Label*> (w.getWidget (Widget::tempoLabel));
        const auto room = tempo.getBorderSize().subtractedFrom (tempo.getLocalBounds()).getWidth();
        EXPECT_LE (tempo.getFont().getStringWidthFloat ("480") * tempo.getMinimumHorizontalScale(),
                   static_cast<float> (room))
            << "font height " << tempo.getFont().getHeight() << " typeface " << tempo.getFont().getTypefaceName();
    }
}

TEST (WindowLayout, ZoomingInKeepsTheWindowAndItsCloseButtonInsideTheWorkArea)
{
    ShellHarness shell;
    auto& w = shell.open();
    postConnected (DEVICE_TYPE_KR916);
    ASSERT_TRUE (waits::handOversRan());   // what the connection posted has run

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (w.getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;
    ASSERT_TRUE (area.contains (w.getScreenBounds())) << "the window opens inside " << area.toString();

    // Steps up and down again; each time the window has its zoomed size and every pixel of it,
    // the close button included, is on the screen.
    const std::pair<int, juce::Point<int>> steps[] = { { 8, { 1470, 1135 } }, { 6, { 1274, 989 } },
                                                       { 1, { 784, 623 } }, { 8, { 1470, 1135 } } };
    for (const auto& [index, size] : steps)
    {
        SCOPED_TRACE (index);
        pickZoomFromTheMenu (w, index);
        EXPECT_EQ (w.getZoomIndex(), index);
        EXPECT_EQ (w.getWidth(), size.x);
        EXPECT_EQ (w.getHeight(), size.y);
        EXPECT_TRUE (area.contains (w.getScreenBounds())) << w.getScreenBounds().toString() << " in " << area.toString();
        EXPECT_TRUE (area.contains (w.getWidget (Widget::closeButton)->getScreenBounds()))
            << w.getWidget (Widget::closeButton)->getScreenBounds().toString();
    }

    // A window the user moved to the lower right corner comes back in when it grows.
    pickZoomFromTheMenu (w, 1);
    w.setTopLeftPosition (area.getRight() - w.getWidth(), area.getBottom() - w.getHeight());
    pickZoomFromTheMenu (w, 8);
    EXPECT_TRUE (area.contains (w.getScreenBounds())) << w.getScreenBounds().toString();
    EXPECT_EQ (w.getScreenBounds().getBottomRight(), area.getBottomRight());
}
