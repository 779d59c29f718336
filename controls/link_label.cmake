# The link label: a label that opens a web, mail, ftp or file link.
target_sources(zelvora_controls PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RUrllabel.cpp)
