# Installation: headers under include/ZtADOControls (found as "controls/ZtRowlane.h" and
# "platform/<layer>/Header.h"), the shared libraries, a CMake package and pkg-config files.
#
#   find_package(ZtADOControls CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE ZtADOControls::Widgets)   # or ZtADOControls::Core
#
# ZtADOControls::Core is everything toolkit-free (the control and the layers below it, with
# C++20 as a usage requirement); ZtADOControls::Widgets adds the Qt layer (the list view widget,
# windows for forms). The per-layer targets (ZtADOControls::Automation ...) are exported too.
include(CMakePackageConfigHelpers)

set(zt_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZtADOControls)
set(zt_core_layers ztautomation ztrecordset ztlistview ztcontainer ztcontrols)

set_target_properties(ztautomation PROPERTIES EXPORT_NAME Automation)
set_target_properties(ztrecordset PROPERTIES EXPORT_NAME Recordset)
set_target_properties(ztlistview PROPERTIES EXPORT_NAME ListView)
set_target_properties(ztcontainer PROPERTIES EXPORT_NAME Container)
set_target_properties(ztcontrols PROPERTIES EXPORT_NAME Controls)

add_library(zt_core INTERFACE)
target_link_libraries(zt_core INTERFACE ${zt_core_layers})
target_compile_features(zt_core INTERFACE cxx_std_20)
set_target_properties(zt_core PROPERTIES EXPORT_NAME Core)
add_library(ZtADOControls::Core ALIAS zt_core)

install(TARGETS ${zt_core_layers} zt_core EXPORT ZtADOControlsCoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development)
install(EXPORT ZtADOControlsCoreTargets NAMESPACE ZtADOControls:: DESTINATION ${zt_cmake_dir}
  COMPONENT Development)

set(zt_headers_from platform/automation platform/recordset platform/listview platform/container
  controls pages)
if(ZT_WITH_QT)
  set_target_properties(ztdesktop PROPERTIES EXPORT_NAME Desktop)
  add_library(zt_widgets INTERFACE)
  target_link_libraries(zt_widgets INTERFACE zt_core ztdesktop)
  set_target_properties(zt_widgets PROPERTIES EXPORT_NAME Widgets)
  add_library(ZtADOControls::Widgets ALIAS zt_widgets)
  install(TARGETS ztdesktop zt_widgets EXPORT ZtADOControlsWidgetsTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development)
  install(EXPORT ZtADOControlsWidgetsTargets NAMESPACE ZtADOControls:: DESTINATION ${zt_cmake_dir}
    COMPONENT Development)
  list(APPEND zt_headers_from platform/desktop)
endif()

foreach(dir ${zt_headers_from})
  zt_check_public_headers(${PROJECT_SOURCE_DIR}/${dir})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION
    ${CMAKE_INSTALL_INCLUDEDIR}/ZtADOControls/${dir} COMPONENT Development
    FILES_MATCHING PATTERN "*.h")
endforeach()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZtADOControlsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControlsConfig.cmake INSTALL_DESTINATION ${zt_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZtADOControlsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControlsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControlsConfigVersion.cmake
  DESTINATION ${zt_cmake_dir} COMPONENT Development)

# pkg-config: ZtADOControls (toolkit-free) and ZtADOControls-Widgets (with the Qt layer). The
# prefix is found from the file's own place, so a staged or moved install works as it is.
file(RELATIVE_PATH zt_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" zt_pc_to_prefix "${zt_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZtADOControls.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControls.pc @ONLY)
set(zt_pc_files ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControls.pc)
if(ZT_WITH_QT)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/ZtADOControls-Widgets.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControls-Widgets.pc @ONLY)
  list(APPEND zt_pc_files ${CMAKE_CURRENT_BINARY_DIR}/ZtADOControls-Widgets.pc)
endif()
install(FILES ${zt_pc_files} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
