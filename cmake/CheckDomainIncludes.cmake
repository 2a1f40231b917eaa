# Fails when a file of AppDomain (Qt Core and Network only) includes a Gui or Widgets header or
# one of the app's screen-side folders. LIST: a file holding the sources; STAMP: touched on success.
file(READ ${LIST} files)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} stray REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt(Gui|Widgets|PrintSupport|Multimedia)/|(kit|shell|screens|widgets|toolkit|theme|pageflow|documents|engine|platform)/)")
  foreach(line IN LISTS stray)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "AppDomain links Qt Core and Network only; these includes do not belong there:${found}")
endif()
file(TOUCH ${STAMP})
