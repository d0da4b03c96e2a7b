# Refuses every #include that crosses the layers the wrong way. Run as
#   cmake -DZT_SOURCE_DIR=<source root> [-DZT_STAMP=<file>] -P cmake/CheckLayers.cmake
# (the build runs it before anything is compiled, and CTest runs it as the test LayerIncludes).
#
# The table of allowed edges is the one of the design: a folder may include its own headers and
# those of the folders listed for it, nothing else of the project. Qt headers appear only in the
# Qt layer, the harness and the windowed tools; SQLite only in the record sources; ICU only in the
# automation run time and the container (code pages). The harness and the tools reach the control
# library through the class registry, so they include none of its headers (controls, pages).
# Tests and benchmarks are not checked.

set(allowed_platform/automation "")
set(allowed_platform/recordset "platform/automation")
set(allowed_platform/listview "platform/automation")
set(allowed_platform/container "platform/automation;platform/listview")
set(allowed_platform/desktop "platform/automation;platform/listview;platform/container")
set(allowed_controls
  "platform/automation;platform/recordset;platform/listview;platform/container")
set(allowed_pages "platform/automation;platform/listview;platform/container;controls")
set(below_programs
  "platform/automation;platform/recordset;platform/listview;platform/container;platform/desktop")
set(allowed_harness "${below_programs}")
set(allowed_tools "${below_programs}")

set(qt_folders "platform/desktop;harness;tools")
set(sqlite_folders "platform/recordset")
set(icu_folders "platform/automation;platform/container")

set(folders platform/automation platform/recordset platform/listview platform/container
  platform/desktop controls pages harness tools)

# The layer of a project include path ("platform/listview/ListView.h" -> "platform/listview").
function(layer_of path out)
  string(REGEX MATCH "^(platform/[^/]+|[^/]+)/" m "${path}")
  if(m)
    string(REGEX REPLACE "/$" "" m "${m}")
  endif()
  set(${out} "${m}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources "${ZT_SOURCE_DIR}/${folder}/*.h" "${ZT_SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${sources})
    file(RELATIVE_PATH rel "${ZT_SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" inc "${line}")
      set(why "")
      if(line MATCHES "\"")
        layer_of("${inc}" to)
        if(to AND NOT to STREQUAL folder)
          list(FIND folders "${to}" known)
          list(FIND allowed_${folder} "${to}" ok)
          if(known GREATER -1 AND ok EQUAL -1)
            set(why "${folder} may not include ${to}")
          endif()
        endif()
      elseif(inc MATCHES "^Q[A-Za-z]*$|^Qt[A-Za-z]*/")
        list(FIND qt_folders "${folder}" ok)
        if(ok EQUAL -1)
          set(why "Qt belongs to platform/desktop, harness and tools only")
        endif()
      elseif(inc MATCHES "^sqlite3")
        list(FIND sqlite_folders "${folder}" ok)
        if(ok EQUAL -1)
          set(why "SQLite belongs to platform/recordset only")
        endif()
      elseif(inc MATCHES "^unicode/")
        list(FIND icu_folders "${folder}" ok)
        if(ok EQUAL -1)
          set(why "ICU belongs to platform/automation and platform/container only")
        endif()
      endif()
      if(why)
        string(APPEND faults "  ${rel}: #include ${inc} (${why})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes across the layers (allowed: the table in cmake/CheckLayers.cmake):\n"
    "${faults}")
endif()
if(ZT_STAMP)
  file(WRITE "${ZT_STAMP}" "")
endif()
