# `cmake --install`: the program, every shared library it loads, the launcher entry, the
# icon in the hicolor theme and the pictures' licence. The demo server is not installed.

# Every shared library target under src/, whatever the build has split out.
function(halvenor_shared_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    halvenor_shared_libraries(${d} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

halvenor_shared_libraries(${PROJECT_SOURCE_DIR}/src HALVENOR_SHARED_LIBRARIES)
# The libraries find each other in their own folder.
set_target_properties(${HALVENOR_SHARED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS halvenor_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${HALVENOR_SHARED_LIBRARIES} LIBRARY DESTINATION ${HALVENOR_INSTALL_LIBDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/assets/LICENSE.healthicons DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The launcher entry names the installed program by its full path, so it starts from a
# prefix that is not on PATH; the path is known only at install time (--prefix).
install(CODE "
  set(HALVENOR_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/halvenor_app\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/halvenor_app.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/assets/halvenor_app.desktop.in\" \"\${entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
")
