# zt_embed(<out.cpp> <symbol-prefix> <files...>): compiles files into byte arrays so that a library
# carries its own pictures. Each file F becomes `const unsigned char <prefix>_<F stem>[]` and
# `const unsigned int <prefix>_<F stem>_size`.
function(zt_embed out prefix)
  set(deps)
  foreach(f ${ARGN})
    list(APPEND deps ${f})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DPREFIX=${prefix} "-DFILES=${ARGN}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedRun.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/EmbedRun.cmake
    VERBATIM)
endfunction()
