# The transport's reply record, judges and log redaction, with the records they read; the
# request steps come along (the same files) but are never called.
list(APPEND FUZZ_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/app/services/ApiService.cpp
  ${CMAKE_SOURCE_DIR}/src/app/services/ApiServiceOperations.cpp
  ${CMAKE_SOURCE_DIR}/src/app/services/CredentialStore.cpp
  ${CMAKE_SOURCE_DIR}/src/app/services/CredentialStore.h)
if(NOT TARGET Qt6Keychain::Qt6Keychain) # found already where the test build includes this
  find_package(Qt6Keychain REQUIRED)
endif()
set(FUZZ_EXTRA_LIBRARIES Qt6::Network Qt6::Concurrent QCoro6::Core QCoro6::Network Qt6Keychain::Qt6Keychain)
# clang 14 cannot emit the function-type check of coroutines together with the fuzzer's
# coverage ("Cannot represent a difference across sections"); the other checks stay.
set(FUZZ_EXTRA_OPTIONS -fno-sanitize=function)
