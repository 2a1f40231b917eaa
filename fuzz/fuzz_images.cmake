# The picture readers (toolkit, Qt Gui), the photo picker's recoding step (platform) and the
# WhatsApp account reader that hands on the QR picture.
list(APPEND FUZZ_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/app/toolkit/PictureDecoding.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/FilePicker.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/FilePicker.h)
set(FUZZ_EXTRA_LIBRARIES Qt6::Gui Qt6::Widgets)
