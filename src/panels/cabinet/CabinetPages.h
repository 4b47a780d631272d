#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "panels/cabinet/CabinetModel.h"
#include "spectrum/ui/PelSpectrumComponent.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMessageManager.h"
#include "widgets/PelButtons.h"
#include "widgets/PelFaders.h"

class PelToggle;

/** The cabinet and impulse-response pages of the KR family: one design, the model's
    CabinetModel as data. Every page is an overlay of the whole content area (980 x 768):
    a veil, a white box with its controls, closed by a mouse release outside the box.
    Message thread only. */

/** Veil, box, the bus registration and the closing rule shared by every page, of any model. */
class CabinetVeil : public juce::Component,
                    public juce::PelMessageManagerListener
{
public:
    friend class CabinetFaderRows;

    static constexpr int width = 980;
    static constexpr int height = 768;

    explicit CabinetVeil (juce::Rectangle<int> box);
    ~CabinetVeil() override;

    /** The white box the controls lie in. */
    juce::Rectangle<int> getBox() const noexcept { return box; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** A child by its member name (tests and screenshots). */
    juce::Component* getChildByMember (const juce::String& member) const;

    /** Tells the user that the device did not confirm an upload (or could not be asked). */
    static void tellNotConfirmed();

protected:
    /** A release outside the box: hides the page unless a page overrides it. */
    virtual void closeFromOutside() { setVisible (false); }

    juce::Label& addLabel (const juce::String& member, const juce::String& text, juce::Rectangle<int> bounds,
                           juce::Font font, juce::Colour colour, juce::Justification justification);
    /** A label of a fixed text: translated now, and again by the language registry on a
        language change (its key is its component name). */
    juce::Label& addCaption (const juce::String& member, const juce::String& key, juce::Rectangle<int> bounds,
                             juce::Font font, juce::Colour colour, juce::Justification justification);
    /** Registers the captions for language changes; the last step of a page's constructor. */
    void registerCaptions();

    /** Posts a notification without data. */
    static void post (int id);

    /** Tells the user why a file was not imported (the sample rate banner, or the file
        named); true when error is empty and the import goes on. */
    static bool importAccepted (const juce::String& error, const juce::File& file);

    void remember (const juce::String& member, juce::Component& child);

    /** Adds an owned child under its member name. */
    template <typename C>
    C& own (const juce::String& member, std::unique_ptr<C> child)
    {
        auto& ref = *child;
        addAndMakeVisible (ref);
        children.add (child.release());
        remember (member, ref);
        return ref;
    }

    juce::Rectangle<int> box;
    juce::OwnedArray<juce::Component> children;
    std::vector<std::pair<juce::String, juce::Component*>> members;
};

/** A KR-family page: the veil with the model's description. */
class CabinetOverlay : public CabinetVeil
{
public:
    CabinetOverlay (const CabinetModel& model, juce::Rectangle<int> box) : CabinetVeil (box), model (model) {}

    const CabinetModel& getCabinetModel() const noexcept { return model; }

protected:
    UserDataBase& state() const { return model.state(); }
    PelMidiTransmissionBase& protocol() const { return model.protocol(); }

    const CabinetModel& model;
};

/** An upload on its way to the device: what its record will hold once the device confirms
    it, taken from the display that shows it. */
struct CabinetImport
{
    int slot = 0;
    juce::String name;
    IREntry previous; ///< the slot's entry before the upload, taken back when it fails
    std::vector<float> samples;
    std::vector<int16_t> curve;

    /** The display's samples and its 600-value curve. */
    static std::shared_ptr<CabinetImport> capture (int slot, const juce::String& name, PelSpectrumComponent& display);

    /** The record of slot, name, samples and curve. */
    IRFileRecord record() const;
};

/** The claim of an import's answer (cabinettransfers::ImportAnswer::claim) for a page that
    keeps its latest waiting import per slot in pending: true while import is still its slot's
    latest, which is then forgotten, and true once the page is gone. */
template <typename Page>
std::function<bool()> claimLatestImport (juce::Component::SafePointer<Page> page,
                                         std::vector<std::shared_ptr<CabinetImport>> Page::*pending,
                                         std::shared_ptr<CabinetImport> import)
{
    return [page, pending, import] {
        if (page == nullptr)
            return true;
        auto& latest = (page.getComponent()->*pending)[(size_t) import->slot];
        if (latest != import)
            return false;
        latest.reset();
        return true;
    };
}

/** Level, low cut and high cut: three faders with captions, end texts and value texts, the
    controller-table entries 68, 69, 70, stored and sent on a move, moved (not sent) by the
    device's control changes. */
class CabinetFaderRows : private PelIRFaderComponent::Listener
{
public:
    /** Where a page puts the rows: x of each column, the captions' width, y of the first row. */
    struct Placement
    {
        int captionX, captionWidth, endMinX, endMaxX, faderX, valueX, y;
    };

    /** Creates the rows' children on page (owned by it). */
    CabinetFaderRows (CabinetOverlay& page, const CabinetModel& model, Placement placement);
    ~CabinetFaderRows() override;

    /** Reads the three values of the current preset; nothing is sent. */
    void load();
    /** A device control change: moves the first matching fader; true when one matched. */
    bool controllerMoved (int controller, int value);
    void setEditable (bool editable);

    int level() const { return faders[0]->getValue(); }
    int lowCut() const { return faders[1]->getValue(); }
    int highCut() const { return faders[2]->getValue(); }

    /** Runs after a user move has been stored and sent, and after a device move. */
    std::function<void()> onChange;

    std::array<PelIRFaderComponent*, 3> faders {};
    std::array<juce::Label*, 3> values {};

private:
    void irFaderValueChanged (PelIRFaderComponent* fader) override;
    void updateTexts();

    const CabinetModel& model;
};

/** The page of a built-in cabinet: the three faders. */
class CabinetParameterPanel : public CabinetOverlay
{
public:
    explicit CabinetParameterPanel (const CabinetModel& model);

    void setVisible (bool shouldBeVisible) override;
    void handleNotification (int id, void* data, int size) override;

    CabinetFaderRows& getFaders() noexcept { return *rows; }

private:
    std::unique_ptr<CabinetFaderRows> rows;
};

/** The page of the preset's own impulse response ("USER"): its frequency response, the
    three faders, and Import, Export, Delete and Paste To. */
class UserIRPage : public CabinetOverlay,
                   private juce::Button::Listener
{
public:
    explicit UserIRPage (const CabinetModel& model);
    ~UserIRPage() override;

    void setVisible (bool shouldBeVisible) override;
    void handleNotification (int id, void* data, int size) override;

    /** Imports a file as the current preset's response (what the Import button does once a
        file is chosen). */
    void importFile (const juce::File& file);

    PelSpectrumComponent& getSpectrum() noexcept { return *spectrum; }
    juce::Label& getTitle() noexcept { return *title; }
    juce::Button& getButton (int index) noexcept { return *buttons[(size_t) index]; }
    juce::Component* getPastePanel() const noexcept { return pastePanel.getComponent(); }

    enum ButtonIndex
    {
        importIndex,
        exportIndex,
        deleteIndex,
        pasteIndex
    };

private:
    void buttonClicked (juce::Button* button) override;
    void loadCurrentIR();
    void updateCurve();
    void updateTitle();
    void refreshControls();


    std::unique_ptr<CabinetFaderRows> rows;
    PelSpectrumComponent* spectrum = nullptr;
    juce::Label* title = nullptr;
    std::array<juce::Button*, 4> buttons {};
    /** Per preset, the latest import waiting for the device. */
    std::vector<std::shared_ptr<CabinetImport>> pendingImports;
    bool importing = false; ///< set around importIR so only this page's samples are shown
    juce::Component::SafePointer<juce::Component> pastePanel;
    std::unique_ptr<juce::Component> ownedPastePanel;
};

/** Paste the preset's response to other presets: the model's preset grid; the current
    preset's row is grey and cannot be chosen. */
class PasteToPanel : public CabinetOverlay
{
public:
    explicit PasteToPanel (const CabinetModel& model);

    void handleNotification (int id, void* data, int size) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

    /** Runs (once) when the panel wants to be closed; the owner deletes it. */
    std::function<void()> onClose;

    juce::Label& getRow (int i) noexcept { return *rows[(size_t) i]; }
    int rowCount() const noexcept { return (int) rows.size(); }

    /** Colours of the rows. */
    static constexpr juce::uint32 normalColour = 0xff333333, hoverColour = 0xfff4cc10, currentColour = 0xffb4b4b4,
                                  dimColour = 0xff4a4a4a;

private:
    void closeFromOutside() override;
    void refreshRows();
    int rowAt (juce::Point<int> p) const;

    std::vector<juce::Label*> rows;
    int pressedRow = -1;
    int currentRow = -1;
    /** The pastes sent from this panel and not yet acknowledged, as (source, target). */
    std::vector<std::pair<int, int>> sent;
    /** The transfer they go in, until it fails. */
    juce::PEL_MIDI_IO::TransferPtr pastes;
    juce::Label* title = nullptr;
};

class CollectionExportPanel;

/** The impulse-response collection: the slots with Import, Delete and Confirm, the selected
    slot's response, drag and drop where the model has it, and the export page. */
class CollectionPage : public CabinetOverlay,
                       public juce::FileDragAndDropTarget,
                       private juce::Button::Listener
{
public:
    explicit CollectionPage (const CabinetModel& model);
    ~CollectionPage() override;

    void setVisible (bool shouldBeVisible) override;
    void handleNotification (int id, void* data, int size) override;
    void mouseDown (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Imports a file into a slot (what a slot's Import does once a file is chosen). */
    void importWavToSlot (int slot, const juce::File& file);

    /** Selects a slot for the current preset: stores it and sends it to the device. */
    void selectSlot (int slot, bool showCurve, bool sendToDevice);

    int getSelectedSlot() const noexcept { return selected; }
    PelSpectrumComponent& getSpectrum() noexcept { return *spectrum; }
    juce::Label& getNameLabel (int slot) noexcept { return *nameLabels[(size_t) slot]; }
    juce::Label& getNumberLabel (int slot) noexcept { return *numberLabels[(size_t) slot]; }
    juce::Button& getImportButton (int slot) noexcept { return *importButtons[(size_t) slot]; }
    juce::Button& getDeleteButton (int slot) noexcept { return *deleteButtons[(size_t) slot]; }
    juce::Button& getConfirmButton (int slot) noexcept { return *confirmButtons[(size_t) slot]; }
    juce::Button& getExportButton() noexcept { return *exportButton; }
    CollectionExportPanel* getExportPanel() const noexcept;

    void showExportPanel();
    void closeExportPanel();

    /** Slot geometry of the model's layout. */
    static cabinetrules::Grid nameGrid (int slots);
    static cabinetrules::Grid buttonGrid (int slots, int button);

    static constexpr juce::uint32 selectedColour = 0xfff4cc10, slotColour = 0xff4a4a4a;

private:
    void buttonClicked (juce::Button* button) override;
    void loadSlotNames();
    void updateSlotLabels();
    /** Shows the slot the current preset uses (none past the slots); sends nothing. */
    void showPresetsSlot();
    void showSlotCurve (int slot);
    std::vector<bool> emptySlots() const;

    PelSpectrumComponent* spectrum = nullptr;
    juce::Button* exportButton = nullptr;
    std::vector<juce::Label*> nameLabels, numberLabels;
    std::vector<juce::Button*> importButtons, deleteButtons, confirmButtons;
    juce::StringArray slotNames;
    /** Per slot, the latest import waiting for the device. */
    std::vector<std::shared_ptr<CabinetImport>> pendingImports;
    int selected = -1;
    bool importing = false;
    std::unique_ptr<CollectionExportPanel> exportPanel;
};

/** Export ticked collection slots as 24-bit WAV files into a chosen folder. */
class CollectionExportPanel : public CabinetOverlay,
                              private juce::Button::Listener
{
public:
    CollectionExportPanel (const CabinetModel& model, CollectionPage& parent);
    ~CollectionExportPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Writes the ticked slots into folder; the files written (an empty list when nothing
        could be written, with the user told why). */
    juce::Array<juce::File> exportTo (const juce::File& folder);

    bool isTicked (int slot) const { return ticks[(size_t) slot]; }
    void setTicked (int slot, bool ticked);
    juce::Label& getSlotLabel (int slot) noexcept { return *slotLabels[(size_t) slot]; }
    juce::Button& getExportButton() noexcept { return *exportButton; }
    juce::Button& getSelectAll() noexcept { return *selectAll; }

    static cabinetrules::Grid slotGrid (int slots);
    static juce::Rectangle<int> boxFor (int slots);

private:
    void closeFromOutside() override;
    void buttonClicked (juce::Button* button) override;
    void updateExportButton();

    CollectionPage& parent;
    std::vector<juce::Label*> slotLabels;
    std::vector<bool> ticks;
    juce::Button* exportButton = nullptr;
    juce::Button* selectAll = nullptr;
    int pressedSlot = -1;
};
