# Fails when a file of the app includes a header of a layer above its own, or of another screen
# family. LIST: a file holding the sources; ROOT: src/app; STAMP: touched on success.
#
# The layers, each listed with what it may include besides itself (docs/architecture.md):
#   root          main.cpp, SorvaneHubApp, root/: the one place that knows every screen; anything
#   screens/<f>   screens/shared, navigation, the context, widgets, documents, pageflow, kit,
#                 toolkit, theme, providers, services, models; never another family
#   screens/shared  the same, and no family
#   widgets       navigation, the context, kit, toolkit, theme, providers, services, models
#   navigation    models
#   context       AppContext, PluginClinicHost: providers, services, models, toolkit, theme
#   documents     pageflow, toolkit, theme, models
#   pageflow      toolkit, theme
#   kit           toolkit, theme
#   toolkit       theme
#   providers     services, models
#   services      models
# engine/ and platform/ are libraries of their own below App: any app file may include them.
cmake_minimum_required(VERSION 3.25)
file(READ ${LIST} files)

set(below_family shared navigation context widgets documents pageflow kit toolkit theme providers services models)
set(may_shared ${below_family})
set(may_widgets navigation context kit toolkit theme providers services models)
set(may_navigation models)
set(may_context providers services models toolkit theme)
set(may_documents pageflow toolkit theme models)
set(may_pageflow toolkit theme)
set(may_kit toolkit theme)
set(may_toolkit theme)
set(may_theme "")
set(may_providers services models)
set(may_services models)
set(may_models "")
set(may_pch "")

set(why_shared "what families share includes no family and not the composition root")
set(why_widgets "a widget builds no screen: it opens pages through the shell (navigation/Shell.h)")
set(why_navigation "the navigation layer is what screens call; it includes no screen, widget or kit")
set(why_context "AppContext hands out what the root made; it declares the kit's and the shell's types and includes neither")
set(why_documents "documents are drawn with pageflow, the toolkit and the theme from the records")
set(why_pageflow "pageflow sits on the toolkit and the theme only")
set(why_kit "the kit includes nothing above it; what it needs of the window comes through Kit::PageHost")
set(why_toolkit "the toolkit sits on the theme only")
set(why_theme "the theme includes no other part of the app")
set(why_providers "providers sit on services and models")
set(why_services "services sit on models")
set(why_models "models include no other part of the app")
set(why_pch "a precompiled header holds Qt and standard headers only")

# The layer of a path under src/app; family is the screen family's name, or empty.
function(layer_of path out_layer out_family)
  set(family "")
  if(path MATCHES "^(main\\.cpp|SorvaneHubApp\\.(h|cpp)|root/.*)$")
    set(layer root)
  elseif(path MATCHES "^(AppContext|PluginClinicHost)\\.(h|cpp)$")
    set(layer context)
  elseif(path MATCHES "^(pch|domain_pch)\\.h$")
    set(layer pch)
  elseif(path MATCHES "^screens/shared/")
    set(layer shared)
  elseif(path MATCHES "^screens/([^/]+)/")
    set(layer family)
    set(family ${CMAKE_MATCH_1})
  elseif(path MATCHES "^(widgets|navigation|documents|pageflow|kit|toolkit|theme|providers|services|models)/")
    set(layer ${CMAKE_MATCH_1})
  else()
    set(layer "")
  endif()
  set(${out_layer} "${layer}" PARENT_SCOPE)
  set(${out_family} "${family}" PARENT_SCOPE)
endfunction()

# The header `name` included from a file in `dir`, as a path under ROOT; empty when the
# compiler would find it elsewhere (Qt, the engine, the platform) or not at all.
function(resolve_include dir name out)
  get_filename_component(src_dir ${ROOT} DIRECTORY)
  set(${out} "" PARENT_SCOPE)
  foreach(base IN ITEMS "${dir}" "${ROOT}" "${src_dir}")
    get_filename_component(candidate "${base}/${name}" ABSOLUTE)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      string(FIND "${candidate}" "${ROOT}/" at)
      if(at EQUAL 0)
        file(RELATIVE_PATH rel "${ROOT}" "${candidate}")
        set(${out} "${rel}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
endfunction()

set(found "")
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel ${ROOT} ${file})
  layer_of("${rel}" from from_family)
  if(from STREQUAL "")
    string(APPEND found "\n  src/app/${rel}: is in no layer's folder; put it in one (or name the new layer in cmake/CheckLayerIncludes.cmake)")
    continue()
  endif()
  if(from STREQUAL "root")
    continue()
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" name "${line}")
    # As the compiler looks: beside the file first, then from src/app, then from src/ (the
    # engine's include folder); however it is spelled ("app/kit/X.h", "../kit/X.h"), a header
    # of the app is judged by where it lies. Anything else is not ours.
    resolve_include("${dir}" "${name}" target)
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" to to_family)
    if(to STREQUAL "")
      set(to "a file in no layer")
    endif()
    if(to STREQUAL from AND NOT from STREQUAL "family")
      continue()
    endif()
    if(from STREQUAL "family")
      if(to STREQUAL "family")
        if(to_family STREQUAL from_family)
          continue()
        endif()
        string(APPEND found "\n  src/app/${rel} includes \"${name}\": screens/${from_family} may not include another family"
                            " (screens/${to_family}); what two families share goes to screens/shared/")
        continue()
      endif()
      if(to IN_LIST below_family)
        continue()
      endif()
      if(to STREQUAL "root")
        set(why "only the composition root knows every screen; open pages through ctx->shell()")
      else()
        string(REPLACE ";" ", " why "a screen includes only ${below_family}")
      endif()
      string(APPEND found "\n  src/app/${rel} includes \"${name}\": a screen may not include ${to} (${why})")
      continue()
    endif()
    if(to IN_LIST may_${from})
      continue()
    endif()
    string(APPEND found "\n  src/app/${rel} includes \"${name}\": ${from} may not include ${to} (${why_${from}})")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes that run back up the app's layers:${found}")
endif()
file(TOUCH ${STAMP})
