# zt_library_properties(<target>): what every shared library of the project shares.
#
# - VERSION and SOVERSION from the project version (libztautomation.so.1 -> .so.1.1.82).
# - Symbols are hidden by default. A public header declares its names inside
#       #pragma GCC visibility push(default) ... #pragma GCC visibility pop
#   so that everything a public header declares is the library's API and everything else
#   (helpers in .cpp files, detail/ headers) stays inside the library. zt_check_public_headers
#   fails the configure step for a public header that lacks the lines, instead of leaving an
#   undefined reference for the first program that uses it.
# - Headers are found as "layer/Header.h" from the source root in the build and from
#   include/ZtADOControls once installed.
# - Installed libraries find the ones beside them through $ORIGIN.
function(zt_library_properties target)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN")
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/ZtADOControls>)

endfunction()

# zt_check_public_headers(<folder>): every header directly in folder declares its names visible.
function(zt_check_public_headers folder)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  set(missing)
  foreach(h ${headers})
    file(READ ${h} text)
    string(FIND "${text}" "#pragma GCC visibility push(default)" at)
    if(at EQUAL -1)
      list(APPEND missing ${h})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "Public headers without the visibility lines (add "
      "'#pragma GCC visibility push(default)' after '#pragma once' and "
      "'#pragma GCC visibility pop' at the end; see cmake/ZtLibrary.cmake):\n  ${missing_text}")
  endif()
endfunction()
