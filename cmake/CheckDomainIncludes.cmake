# Fails when a file of AppDomain (Qt Core, Network and the keyring's D-Bus only) includes a Gui or
# Widgets header or a header of the app outside models/, services/ and providers/ (the root, the
# navigation layer, the context, the screens, widgets, kit, toolkit, theme, pageflow, documents),
# or of the engine or the platform, however the include is spelled ("kit/X.h", "app/kit/X.h",
# "../kit/X.h"). LIST: a file holding the sources; ROOT: src/app; STAMP: touched on success.
file(READ ${LIST} files)
get_filename_component(src_dir ${ROOT} DIRECTORY)
set(found "")
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" name "${line}")
    if(name MATCHES "^Qt(Gui|Widgets|PrintSupport|Multimedia)(/|$)")
      string(APPEND found "\n  ${file}: ${line}")
      continue()
    endif()
    # As the compiler would find it: beside the file, from src/app, from src/.
    foreach(base IN ITEMS "${dir}" "${ROOT}" "${src_dir}")
      get_filename_component(candidate "${base}/${name}" ABSOLUTE)
      if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
        file(RELATIVE_PATH rel "${src_dir}" "${candidate}")
        if(rel MATCHES "^(engine|platform|host)/" OR (rel MATCHES "^app/" AND NOT rel MATCHES "^app/(models|services|providers)/"))
          string(APPEND found "\n  ${file}: ${line}")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "AppDomain links Qt Core and Network only; these includes do not belong there:${found}")
endif()
file(TOUCH ${STAMP})
