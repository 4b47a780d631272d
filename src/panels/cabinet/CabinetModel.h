#pragma once

#include "panels/cabinet/CabinetRules.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataBase.h"

class CollectionExportPanel;
class CollectionPage;
class PasteToPanel;

/** What the cabinet pages of one KR-family model differ in, as data. Counts, IR types and
    the folder come from the model's DeviceModel; this adds what only the pages know. */
struct CabinetModel
{
    /** How the user page titles the preset's own response. */
    enum class UserTitle
    {
        thirdParty, ///< "IR THIRD-PARTY (" + name + ")"
        irPrefix    ///< "IR" + "(" + name + ")"
    };

    /** The paste-to page: its box, title and preset rows. */
    struct PasteLayout
    {
        juce::Rectangle<int> box;
        int titleY;
        cabinetrules::Grid rows;
        bool dividerLine;      ///< a line between the two halves of the rows
        bool firstRowsDimmed;  ///< the first row of each column starts darker
        float rowTextHeight;   ///< smaller where four columns leave a name little room
    };

    /** How a collection slot that holds nothing (named "--------" or an entry without a
        response) loses its Delete and Confirm buttons. */
    enum class EmptySlotButtons
    {
        hidden,  ///< not shown
        disabled ///< shown dimmed
    };

    const char* name;
    UserDataBase& (*state)();
    PelMidiTransmissionBase& (*protocol)();

    bool dragAndDrop;            ///< the collection page takes dropped WAV files
    bool collectionCurveUpload;  ///< a collection import uploads the display curve too
    UserTitle userTitle;
    int userButtonX;             ///< x of the first of the user page's four buttons
    int builtInTitleX;           ///< x of the built-in cabinet page's "IR" title (300 wide)
    PasteLayout paste;
    EmptySlotButtons emptySlotButtons;

    /** The model's own paste-to and collection-export pages. */
    std::unique_ptr<PasteToPanel> (*makePastePanel)();
    std::unique_ptr<CollectionExportPanel> (*makeExportPanel) (CollectionPage& parent);

    /** Counts and types from the device description. */
    const DeviceModel& device() const { return state().getModel(); }
    int collectionSlots() const { return device().collectionSlots; }
    bool tallCollection() const { return collectionSlots() > 12; }
};

/** The five descriptions. */
const CabinetModel& cabinetModelKR58();
const CabinetModel& cabinetModelKR58MK2();
const CabinetModel& cabinetModelKR212();
const CabinetModel& cabinetModelKR580MK2();
const CabinetModel& cabinetModelKR916();
