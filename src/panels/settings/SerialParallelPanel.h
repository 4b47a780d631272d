#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "transport/PelMessageManager.h"

class KrChainEditor;
class PelImage;
class PelMidiTransmissionBase;
class UserDataBase;

/** The KR58-line chooser between serial and parallel routing of one link between the MOD,
    DLY and RVB blocks: a diagram of the current routing with copies of the editor's block
    pictures, two picture buttons and a note. A click on a button sets the link's flag in the
    current preset, sends the module order with the flags and posts a refresh; a release
    outside the box closes the overlay. Message thread only. */
class SerialParallelPanel : public juce::Component, public juce::PelMessageManagerListener
{
public:
    ~SerialParallelPanel() override;

    /** The link (1 the first, 0 the second) and the editor whose blocks the diagram copies. */
    void setPath (int path, KrChainEditor* editor);

    int getParallelPath() const noexcept { return editedPath; }

    // For tests and screenshots.
    juce::ImageComponent& getSerialButton() noexcept { return *serialButton; }
    juce::ImageComponent& getParallelButton() noexcept { return *parallelButton; }
    juce::ImageComponent& getDiagram() noexcept { return *diagramImage; }
    PelImage& getBlockIcon (int i) noexcept;
    juce::Label& getNote() noexcept { return *noteLabel; }
    int getDiagramNumber() const noexcept { return diagramNumber; }
    bool isParallelMarked() const noexcept { return parallelMarked; }

    void handleNotification (int id, void* data, int size) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

protected:
    explicit SerialParallelPanel (PelMidiTransmissionBase&);

    /** The editor given with setPath (null when gone). */
    KrChainEditor* getChainEditor() const noexcept { return editor.getComponent(); }

private:
    void layout();
    void choose (bool parallel);

    PelMidiTransmissionBase& protocol;
    UserDataBase& state;
    juce::Image serialImage, serialSelectedImage, parallelImage, parallelSelectedImage;
    int editedPath = 0;
    juce::Component::SafePointer<KrChainEditor> editor;
    int diagramNumber = 1;
    bool parallelMarked = false;
    juce::Path wiring;

    std::unique_ptr<juce::Component> dialogArea;
    std::unique_ptr<juce::ImageComponent> diagramImage, serialButton, parallelButton;
    std::unique_ptr<PelImage> blockIcon1, blockIcon2, blockIcon3;
    std::unique_ptr<juce::Label> noteLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SerialParallelPanel)
};
