# The demo server's records and their state file (plain C++ on Qt Core and OpenSSL).
list(APPEND FUZZ_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/devserver/ClinicStore.cpp
  ${CMAKE_SOURCE_DIR}/tools/devserver/Json.cpp
  ${CMAKE_SOURCE_DIR}/tools/devserver/Sessions.cpp)
find_package(OpenSSL REQUIRED)
set(FUZZ_EXTRA_LIBRARIES OpenSSL::Crypto)
set(FUZZ_EXTRA_INCLUDES ${CMAKE_SOURCE_DIR}/tools/devserver)
