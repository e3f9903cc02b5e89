# The editor window, one file per concern.
set(VELK_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../editor/EditorWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/EditorBindings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/EditorRefresh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/EditorDialogStack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/EditorCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/StateMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/PresetBrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/PresetCalloutContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../editor/PresetFlows.cpp)
