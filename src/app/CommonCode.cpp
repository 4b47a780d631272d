/*
 * Holds the overlay, banner and value bubble, and routes requests for them to the panels of the
 * connected model. Most show operations read the device type at the moment of the call, find a row
 * of factories for it, and hand the built panel to replaceOverlay, which parents it to the
 * magnifier of the top window. Banners take a parallel path through showBanner, with a delayed
 * removal. The windows are only referenced, while the overlay, banner and bubble are owned here.
 * The constructor installs the object as a global service and the destructor withdraws it.
 */
#include "app/CommonCode.h"

#include "BinaryData.h"
#include "app/FileChoosers.h"
#include "app/LanguageManager.h"
#include "app/MainWindow.h"
#include "app/ModelPanels.h"
#include "app/PelHintPanel.h"
#include "app/PelPresetProgressPanel.h"
#include "app/PelTipsComponent.h"
#include "app/StandaloneFilterWindow.h"
#include "app/WidgetModelStates.h"
#include "app/core/DelayedCall.h"
#include "app/core/ModelDevice.h"
#include "app/core/ModelerConfig.h"
#include "panels/settings/PelSerialAndParallelPanelKR58.h"
#include "panels/settings/PelSerialAndParallelPanelKR58MK2.h"
#include "widgets/WidgetServices.h"

namespace
{
const juce::Colour bubbleBackground { 0xffffffff };
const juce::Colour bubbleText { 0xff4a4a4a };

// Read afresh at every call, so a panel or table lookup follows the device of that moment and
// nothing has to be refreshed when the model changes.
int deviceType()
{
    return ModelerConfig::getInstance()->getDeviceType();
}

bool isOneOf (int type, std::initializer_list<int> types)
{
    return std::find (types.begin(), types.end(), type) != types.end();
}
} // namespace

/** What the widgets reach through CommonCode: the value bubble and the device states. */
class CommonCode::WidgetSeam final : public WidgetServices
{
public:
    explicit WidgetSeam (CommonCode& c) : common (c) {}

    void showTips (juce::Component* owner, const juce::String& tipText, int placement) override
    {
        common.showTips (owner, tipText, placement);
    }

    WidgetModelState* getModelState (int deviceType) override { return findWidgetModelState (deviceType); }

private:
    CommonCode& common;
};

// The seam only stores the reference it is given, so passing *this from the initialiser list is
// fine. The display tables are loaded before either service is installed, so whoever reaches this
// object through them finds the tables already read.
CommonCode::CommonCode() : widgetSeam (std::make_unique<WidgetSeam> (*this))
{
    loadDisplayConfigs();
    UiServices::install (this);
    WidgetServices::install (widgetSeam.get());
}

// The visible parts go first, while the services are still installed; the seam itself lives until
// the members are destroyed after this body.
CommonCode::~CommonCode()
{
    hideTitleBarCover();
    overlay.reset();
    banner.reset();
    displayTables.clear();
    bubble.reset();

    // Withdraws only its own registration: if another object has been installed since, that one
    // stays in place.
    if (&UiServices::get() == this)
        UiServices::install (nullptr);

    // Has to happen before the member widgetSeam is destroyed, or the widgets would be left with a
    // pointer to a deleted seam.
    if (&WidgetServices::get() == widgetSeam.get())
        WidgetServices::install (nullptr);

    // Turns every weak reference to this object null, so a banner callback still pending finds no
    // object and does nothing.
    masterReference.clear();
}

//==============================================================================
bool CommonCode::isConnectError()
{
    // The qualification matters: an unqualified call would resolve to this same method and recurse
    // without end.
    return UiServices::isConnectError();
}

void CommonCode::setConnectError (bool refused)
{
    UiServices::setConnectError (refused);
}

juce::String CommonCode::getText()
{
    return text;
}

void CommonCode::setText (const juce::String& newText)
{
    text = newText;
}

MainWindow* CommonCode::getMainWindow()
{
    // The safe pointer becomes null when the window is deleted, so callers get nullptr instead of
    // a stale address and must check for it.
    return dynamic_cast<MainWindow*> (mainWindow.getComponent());
}

void CommonCode::setMainWindow (MainWindow* window)
{
    mainWindow = window;
}

StandaloneFilterWindow* CommonCode::getFilterWindow()
{
    return dynamic_cast<StandaloneFilterWindow*> (filterWindow.getComponent());
}

void CommonCode::setFilterWindow (StandaloneFilterWindow* window)
{
    filterWindow = window;
}

juce::Component* CommonCode::getMagnifier() const
{
    // Repeats the cast of getFilterWindow because that method is not const and this one is.
    if (auto* window = dynamic_cast<StandaloneFilterWindow*> (filterWindow.getComponent()))
        return window->getMagnifierComponent();

    return nullptr;
}

void CommonCode::showTitleBarCover()
{
    if (auto* window = getFilterWindow())
        window->showTitleBarCover();
}

void CommonCode::hideTitleBarCover()
{
    if (auto* window = getFilterWindow())
        window->hideTitleBarCover();
}

//==============================================================================
void CommonCode::replaceOverlay (std::unique_ptr<juce::Component> newOverlay)
{
    // The caller has already built the new panel, so the old overlay still exists while the new
    // one's constructor runs. A null argument simply closes what is open.
    overlay.reset();

    if (newOverlay == nullptr)
        return;

    overlay = std::move (newOverlay);

    // Without a top window the overlay is still kept, though it has no parent and is not seen; it
    // then also holds back parameter bubbles. Local bounds start at the origin: a magnifier of 800
    // x 600 placed at (10, 20) gives (0, 0, 800, 600). The magnifier does not own the child.
    if (auto* magnifier = getMagnifier())
    {
        overlay->setBounds (magnifier->getLocalBounds());
        magnifier->addAndMakeVisible (*overlay);
        overlay->toFront (false);
    }
}

void CommonCode::showPresetSavePanel (int presetIndex)
{
    replaceOverlay (findModelPanelsOrTvb550 (deviceType()).presetSave (presetIndex));
}

void CommonCode::showRestorePanel()
{
    const int type = deviceType();
    const auto* row = findModelPanels (type);

    // A model without a restore panel still loses its current overlay, and the title-bar cover is
    // not raised.
    if (row == nullptr || row->restore == nullptr)
    {
        replaceOverlay (nullptr);
        return;
    }

    // replaceOverlay never lowers this cover; closeOverlay or the destructor does, so a panel
    // shown this way should be closed through closeOverlay.
    showTitleBarCover();
    replaceOverlay (row->restore());
}

void CommonCode::finishRestorePanel()
{
    const auto* row = findModelPanels (deviceType());

    // Only the presence of an overlay is tested here, not its kind, so telling whether it is the
    // restore panel is left to the row's function.
    if (overlay != nullptr && row != nullptr && row->finishRestore != nullptr)
        row->finishRestore (*overlay);
}

void CommonCode::showMidiSettingPanelKR58()
{
    const int type = deviceType();
    // The type list is checked before the table: another model gets a null row even if its table
    // entry has a MIDI panel, and the call then just closes the overlay.
    const auto* row = isOneOf (type, { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2 }) ? findModelPanels (type) : nullptr;
    replaceOverlay (row != nullptr && row->midiSetting != nullptr ? row->midiSetting() : nullptr);
}

void CommonCode::showMidiSettingPanel()
{
    const int type = deviceType();
    // The counterpart for the other models; a type outside this list closes the overlay and leaves
    // the cover alone.
    const auto* row = isOneOf (type, { DEVICE_TYPE_KR916, DEVICE_TYPE_KR212, DEVICE_TYPE_KR580MK2 }) ? findModelPanels (type)
                                                                                                     : nullptr;
    if (row == nullptr || row->midiSetting == nullptr)
    {
        replaceOverlay (nullptr);
        return;
    }

    showTitleBarCover();
    replaceOverlay (row->midiSetting());
}

void CommonCode::showBootUpPicturePanel()
{
    const int type = deviceType();
    const auto* row = isOneOf (type, { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2 }) ? findModelPanels (type) : nullptr;
    replaceOverlay (row != nullptr && row->bootPicture != nullptr ? row->bootPicture() : nullptr);
}

void CommonCode::showSerialAndParallelPanel (int path, PelInstrumentPanelKR58* editor)
{
    // The overload is picked at compile time from the editor's class, but the device may have
    // changed since, so the type is checked again at run time. On a mismatch the editor is not
    // used.
    if (deviceType() != DEVICE_TYPE_KR58)
    {
        replaceOverlay (nullptr);
        return;
    }

    auto panel = std::make_unique<PelSerialAndParallelPanelKR58>();
    panel->setParallelPath (path, editor);
    replaceOverlay (std::move (panel));
}

void CommonCode::showSerialAndParallelPanel (int path, PelInstrumentPanelKR58MK2* editor)
{
    if (deviceType() != DEVICE_TYPE_KR58MK2)
    {
        replaceOverlay (nullptr);
        return;
    }

    auto panel = std::make_unique<PelSerialAndParallelPanelKR58MK2>();
    panel->setParallelPath (path, editor);
    replaceOverlay (std::move (panel));
}

void CommonCode::showPresetProgressPanel (int total, int mode)
{
    // Mode and total are set before the panel is attached, so it is never visible unconfigured.
    auto panel = std::make_unique<PelPresetProgressPanel>();
    panel->setMode (mode);
    panel->setTotal (total);
    replaceOverlay (std::move (panel));
}

void CommonCode::progressAdd()
{
    // The cast gives null for no overlay and for one of another kind, so a step that arrives after
    // the progress panel was closed or replaced is dropped.
    if (auto* progress = dynamic_cast<PelPresetProgressPanel*> (overlay.get()))
        progress->progressAdd();
}

void CommonCode::closeOverlay()
{
    hideTitleBarCover();
    overlay.reset();
}

void CommonCode::closeOpenPanel()
{
    if (auto* window = getFilterWindow())
        window->closePanels();
}

void CommonCode::openPresetSaveAsPanel()
{
    if (auto* window = getFilterWindow())
        window->openPresetSaveAsPanel();
}

void CommonCode::closeMidiDevicePanel()
{
    if (auto* window = getFilterWindow())
        window->closeMidiDevicePanel();
}

//==============================================================================
void CommonCode::showHints (HintType type)
{
    auto panel = std::make_unique<PelHintPanel>();
    panel->setHint (type);
    showBanner (std::move (panel));
}

void CommonCode::showHints (MarovistaCode code)
{
    auto panel = std::make_unique<PelHintPanel>();
    panel->setHint (code);
    showBanner (std::move (panel));
}

void CommonCode::showBanner (std::unique_ptr<PelHintPanel> newBanner)
{
    // The old banner is deleted here, which also nulls the safe pointer its own timer holds.
    banner.reset();
    banner = std::move (newBanner);

    if (auto* magnifier = getMagnifier())
    {
        magnifier->addAndMakeVisible (*banner);
        banner->toFront (false);
    }

    // Each banner's timer removes that banner only: a newer one keeps its full time.
    juce::WeakReference<CommonCode> self (this);
    // Identifies this particular banner. If A appears at 0 ms and B at 1500 ms, A's callback at
    // about 2000 ms finds its pointer null and leaves B, which goes at about 3500 ms.
    juce::Component::SafePointer<PelHintPanel> shown (banner.get());

    callAfterAtLeast (bannerDurationMs, [self, shown] {
        if (self != nullptr && shown != nullptr && self->banner.get() == shown.getComponent())
            self->banner.reset();
    });
}

//==============================================================================
void CommonCode::showTips (juce::Component* owner, const juce::String& tipText, int placement)
{
    // An existing bubble is left as it is, with its former text and owner.
    if (owner == nullptr || tipText.isEmpty() || tipText == "nan")
        return;

    // Owner and placement are fixed at construction, so another owner needs a new bubble. For the
    // same owner the bubble is reused and a different placement has no effect.
    if (bubble != nullptr && bubble->getOwner() != owner)
        bubble.reset();

    if (bubble == nullptr)
    {
        bubble = std::make_unique<PelTipsComponent> (owner, placement);
        bubble->setColour (juce::BubbleComponent::backgroundColourId, bubbleBackground);
        bubble->setColour (juce::TooltipWindow::textColourId, bubbleText);

        // Parented to the top-level component rather than to the owner, so the bubble is not
        // clipped to the owner's own bounds.
        if (auto* top = owner->getTopLevelComponent())
            top->addChildComponent (*bubble);

        bubble->setVisible (true);
        bubble->toFront (false);
    }

    bubble->setText (tipText);
}

bool CommonCode::parameterTipsAllowed() const
{
    // The limit itself is allowed: after suppressTips at 10000, a call at 10799 is refused and one
    // at 10800 passes. The initial value 0 lies so far back that nothing is suppressed at the
    // start.
    if (juce::Time::currentTimeMillis() - tipsSuppressedSince < tipsSuppressionMs)
        return false;

    if (auto* window = dynamic_cast<StandaloneFilterWindow*> (filterWindow.getComponent()))
        if (window->isPanelOpen())
            return false;

    return overlay == nullptr;
}

void CommonCode::showParameterTip (juce::Component* owner, juce::uint8 controller, int placement)
{
    if (! parameterTipsAllowed())
        return;

    const int type = deviceType();

    // This model's parameters go by id through showParameterTipTVB55, not by controller number.
    if (type == DEVICE_TYPE_TVB550)
        return;

    if (auto* device = findModelDevice (type))
        showTips (owner, device->getParameterTip (controller), placement);
}

void CommonCode::showParameterTipTVB55 (juce::Component* owner, int parameterId, int placement)
{
    if (! parameterTipsAllowed())
        return;

    // Looks up a fixed type; the connected device type is not consulted.
    if (auto* device = findModelDevice (DEVICE_TYPE_TVB550))
        showTips (owner, device->getParameterTip (parameterId), placement);
}

void CommonCode::hideTips()
{
    bubble.reset();
}

void CommonCode::suppressTips()
{
    // Only records the time: a bubble already on screen stays, and direct calls of showTips are
    // not held back.
    tipsSuppressedSince = juce::Time::currentTimeMillis();
}

//==============================================================================
void CommonCode::loadDisplayConfigs()
{
    // The tables ask for each resource by name through this callback, which keeps BinaryData out
    // of the loader.
    const auto result = displayTables.loadAll ([] (const char* name, int& size) {
        return BinaryData::getNamedResource (name, size);
    });

    // A failure is only logged, and DBG produces output in debug builds alone, so a release build
    // carries on silently.
    if (result.failed())
    {
        DBG ("Display configurations: " << result.getErrorMessage());
    }
}

const DisplayConfigEntry* CommonCode::getDisplayConfig (const juce::String& name)
{
    // The same name can give a different entry once another model is connected, so look it up
    // again after a change of device.
    return displayTables.getDisplayConfig (deviceType(), name);
}

const MicDisplayConfigEntry* CommonCode::getMicDisplayConfig (const juce::String& name)
{
    return displayTables.getMicDisplayConfig (deviceType(), name);
}

const AmpCabinetConfigEntry* CommonCode::getAmpCabinetConfig (const juce::String& name)
{
    return displayTables.getAmpCabinetConfig (deviceType(), name);
}

//==============================================================================
void CommonCode::showWriteError (const juce::File& file)
{
    // Returns at once and leaves the message thread free. The path is appended after translation,
    // because the translation key has to be the fixed sentence alone.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, juce::translate ("File Error"),
                                            juce::translate ("The file could not be written:") + "\n"
                                                + file.getFullPathName());
}

void CommonCode::showTransferFailed (const juce::String& operation)
{
    // The operation is translated here, so callers pass the untranslated key.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, juce::translate ("Transfer Failed"),
                                            juce::translate (operation) + ": "
                                                + juce::translate ("the device stopped answering, so it did not finish."));
}

void CommonCode::showResponsesMissing (const juce::StringArray& presets)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, juce::translate ("File Error"),
                                            juce::translate ("Not exported: the impulse response of these presets could not be read from the device:")
                                                + "\n" + presets.joinIntoString (", "));
}

void CommonCode::showReadError (const juce::File& file)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, juce::translate ("File Error"),
                                            juce::translate ("The file could not be read:") + "\n"
                                                + file.getFullPathName());
}

void CommonCode::chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   std::function<void (const juce::File&)> done)
{
    FileChoosers::chooseFileToSave (title, initial, patterns, std::move (done));
}

juce::Image CommonCode::loadResourceImage (const juce::String& resourceName)
{
    int size = 0;

    // The image cache identifies a picture by its data address, which works because built-in
    // resources stay in place for the life of the program.
    if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}

void CommonCode::setupImageButton (PelToggleLanguage* toggle, const juce::String& offName, const juce::String& onName,
                                   const juce::String& languageEnding, int radioGroupId, juce::Button::Listener* listener,
                                   float scale)
{
    setupLanguageToggle (toggle, offName, onName, languageEnding, radioGroupId, listener, scale);
}

juce::String CommonCode::getLanguageImageSuffix()
{
    return CommonText::getLanguageImageSuffix (LanguageManager::getInstance()->getLanguage());
}
