# Fonts, look-and-feels, panels and the shared UI plumbing.
set(VELK_UI_FOUNDATION_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/Fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/LookAndFeels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/ScopedGlobalLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/ShadowPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/X11InputPump.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/X11ErrorGuard.cpp
)

# The controls: knobs, overlays, fader, meter, buttons, delay box.
set(VELK_UI_CONTROL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/SliderDrag.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/Knobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/ValueText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/Overlays.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/Fader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/Meter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/BarButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/ImageAndHitboxButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/InfoPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/DelayBox.cpp
)

# Interface-size wrapper, shortcut setting, automation editor base.
set(VELK_UI_WINDOW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/MakerSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/RescaleSurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/RescaleMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/RescaleWidgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/RescaleEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/ShortcutSetting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/AaxAutomation.cpp
)

# Embedded dialogs.
set(VELK_UI_DIALOG_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/DialogHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/DialogLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/DialogContents.cpp
)

set(VELK_UI_SOURCES
    ${VELK_UI_FOUNDATION_SOURCES}
    ${VELK_UI_CONTROL_SOURCES}
    ${VELK_UI_WINDOW_SOURCES}
    ${VELK_UI_DIALOG_SOURCES})
