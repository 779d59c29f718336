# Tests of the About window, the Help window, the link label and the About
# picture, on the offscreen platform.
add_executable(secondary_windows_tests
  ${CMAKE_CURRENT_LIST_DIR}/about_picture_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_label_test.cpp
)
set_target_properties(secondary_windows_tests PROPERTIES AUTOMOC ON)
target_compile_definitions(secondary_windows_tests PRIVATE
  ABOUT_PICTURE_SOURCE="${PROJECT_SOURCE_DIR}/resources/about/about_picture.xpm"
  SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}"
)
target_link_libraries(secondary_windows_tests PRIVATE zelvora_ui zelvora_test_support
                      zelvora_gui_test_main)
gtest_discover_tests(secondary_windows_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
