# The About and Help windows.
target_sources(zelvora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Unit3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unit4.cpp
)
