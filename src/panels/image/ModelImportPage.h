#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "models/ModelInfoRecord.h"
#include "panels/image/ModelImportRules.h"
#include "transport/PelMessageManager.h"

class PelButtonLanguage;
class PelMidiTransmissionBase;
class UserDataBase;

/** What differs between the models that have neural amp model slots. */
struct ModelImportProfile
{
    const char* className;                 ///< the page's component name
    PelMidiTransmissionBase& (*protocol)(); ///< the model's protocol object
};

/** The model import page (one design for KR58, KR58MK2, KR580MK2 and KR916): lists the
    device's neural amp model slots, imports a ".image", ".nam" or ".namb" file into the
    selected slot and empties a slot.

    ".image" files and lite-family models are sent at once; other ".nam" models are rendered
    into a tone image on the loading module's worker thread, whose result reaches the page on
    the message thread through a safe pointer (a closed page gets nothing). Every import that
    ends without a send returns the page to idle and says why under the slot list.
    Message thread. */
class ModelImportPage : public juce::Component,
                        public juce::PelMessageManagerListener,
                        public juce::Button::Listener
{
public:
    explicit ModelImportPage (const ModelImportProfile& profile);
    ~ModelImportPage() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void handleNotification (int id, void* data, int size) override;
    void buttonClicked (juce::Button* button) override;

    /** Writes the device's slot names and the selection colour into the labels. */
    void refreshSlotList();

    /** Back to idle with both buttons enabled. */
    void enableButtons();

    /** Sends the page's record and arrays as a rendered model (kind 0), then idle. */
    void sendModel();

    /** The state, the labels and buttons (tests read them). */
    modelimport::PageState getState() const noexcept { return state; }
    juce::Label& getSlotLabel (int slot) { return *slotLabels[(size_t) slot]; }
    juce::Button& getImportButton();
    juce::Button& getDeleteButton();
    juce::Label& getStatusLabel() { return statusLabel; }
    bool isBusyShown() const { return busyText.isVisible(); }
    juce::Rectangle<int> getBoxBounds() const { return box.getBounds(); }

    /** The open page, or nullptr. */
    static ModelImportPage* getCurrentImagePanel();

    /** Colours of the slot labels. */
    static constexpr juce::uint32 slotColour = 0xff4a4a4a;
    static constexpr juce::uint32 selectedSlotColour = 0xfff4cc10;
    /** A row past the device's slots: listed, but it cannot take a model. */
    static constexpr juce::uint32 unavailableSlotColour = 0xffc8c8c8;

private:
    struct RenderResult;

    void chooseAndImport();
    void importFile (const juce::File& file);
    void importToneImage (const juce::File& file);
    void importNamModel (const juce::File& file, modelimport::FileKind kind);
    void renderEnded (int ticket, const RenderResult& result);
    void renderFailed (int ticket, const juce::String& reason);
    void sendSlot (uint8_t kind);
    void fail (const juce::String& reason);
    void deleteSlot();
    void setBusyShown (bool shown);
    void setState (modelimport::PageEvent event);
    juce::Label* slotLabelAt (juce::Point<int> position) const;
    int rowOf (const juce::Label* label) const;
    bool selectedSlotIsOnDevice();
    void showSlotUnavailable (int deviceSlots);
    PelMidiTransmissionBase& protocol() const;
    UserDataBase& deviceState() const;

    static void onDeepImageInfo (const ModelInfoRecord* info);
    static void onDeepImageEnd (const float* first, const float* second, const float* gain);
    static void onNamInfo (const ModelInfoRecord* info);
    static void onNamEnd (const float* first, const float* second, const float* gain);
    static void onNamRenderFailed (const ModelInfoRecord* info, const char* reason);

    const ModelImportProfile& profile;
    modelimport::PageState state = modelimport::PageState::idle;
    juce::Label* pressedLabel = nullptr;
    std::array<std::unique_ptr<juce::Label>, modelimport::pageSlotCount> slotLabels;
    std::array<bool, modelimport::pageSlotCount> selectionFlags {};
    ModelInfoRecord record {};
    std::array<float, kToneImageLength> firstArray {}, secondArray {};
    float gain = 0.0f;
    int renderTicket = 0;

    juce::Component box;
    juce::Label title;
    std::unique_ptr<PelButtonLanguage> importButton, deleteButton;
    juce::ImageComponent busyPicture;
    juce::Label busyText;
    juce::Label statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelImportPage)
};

/** The profiles of the four models. */
namespace modelimport
{
const ModelImportProfile& kr58Profile();
const ModelImportProfile& kr58Mk2Profile();
const ModelImportProfile& kr580Mk2Profile();
const ModelImportProfile& kr916Profile();
} // namespace modelimport
