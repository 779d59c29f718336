# The About and Help windows, the help text and the About picture, decoded
# with libjpeg from the JPEG compiled in as a Qt resource.
find_package(JPEG REQUIRED)

target_sources(zelvora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Unit3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unit4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_picture.cpp
)
target_link_libraries(zelvora_ui PRIVATE JPEG::JPEG)
qt_add_resources(zelvora_ui about_picture
  PREFIX /about
  BASE ${PROJECT_SOURCE_DIR}/resources/about
  FILES ${PROJECT_SOURCE_DIR}/resources/about/about_picture.jpg
)
