# The page-flow engine and the prescription PDF (Qt Gui), with the records they print and the
# document typefaces in a resource of their own (the same files and names as the app's).
list(APPEND FUZZ_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/app/pageflow/PageFlow.cpp
  ${CMAKE_SOURCE_DIR}/src/app/documents/PrescriptionPdf.cpp
  ${CMAKE_SOURCE_DIR}/src/app/documents/DocumentFonts.cpp
  ${CMAKE_SOURCE_DIR}/src/app/toolkit/FilePaths.cpp)
set(FONTSOURCE ${CMAKE_SOURCE_DIR}/third_party/fontsource/node_modules/@fontsource)
set(LIBERATION /usr/share/fonts/truetype/liberation2)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz_document_fonts.qrc CONTENT "<RCC>
  <qresource prefix=\"/fonts\">
    <file alias=\"LiberationSans-Regular.ttf\">${LIBERATION}/LiberationSans-Regular.ttf</file>
    <file alias=\"LiberationSans-Bold.ttf\">${LIBERATION}/LiberationSans-Bold.ttf</file>
    <file alias=\"caveat-latin-400-normal.woff\">${FONTSOURCE}/caveat/files/caveat-latin-400-normal.woff</file>
    <file alias=\"caveat-latin-700-normal.woff\">${FONTSOURCE}/caveat/files/caveat-latin-700-normal.woff</file>
    <file alias=\"playfair-display-latin-700-italic.woff\">${FONTSOURCE}/playfair-display/files/playfair-display-latin-700-italic.woff</file>
  </qresource>
</RCC>
")
list(APPEND FUZZ_EXTRA_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/fuzz_document_fonts.qrc)
set(FUZZ_EXTRA_LIBRARIES Qt6::Gui Qt6::Concurrent)
