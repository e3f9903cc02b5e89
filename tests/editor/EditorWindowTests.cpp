/*
 * Builds an editor without any window and checks its fixed 512 by 528 size, its version label and
 * the default preset name. It then announces the deletion to the processor.
 */
#include "editor/VelkAudioProcessorEditor.h"
#include "ui/UiHarness.h"

using namespace velk::test;

TEST (EditorWindow, OpensAtItsFixedSizeWithTheVersionLabel)
{
    VelkAudioProcessor processor;
    auto editor = std::make_unique<VelkAudioProcessorEditor> (processor);

    EXPECT_EQ (editor->getWidth(), 512);
    EXPECT_EQ (editor->getHeight(), 528);
    EXPECT_EQ (editor->versionLabel.getText(), "VELK v1.5.4");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Default ");

    processor.editorBeingDeleted (editor.get());
}
