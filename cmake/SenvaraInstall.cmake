# What `cmake --install` puts in place: the static libraries, the headers the client's public headers
# need, the console program, and the package configuration behind find_package(Senvara), whose one
# target for applications is Senvara::client.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The client library and every library it links, public or not: static libraries carry their
# dependencies to the application's link.
set(SENVARA_INSTALLED_LIBRARIES
    senvara_platform
    senvara_support
    senvara_messages
    senvara_schema
    senvara_frames
    senvara_transport_api
    senvara_transport
    senvara_serialization
    senvara_channel
    senvara_client)

set(SENVARA_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Senvara")

# The libraries name their include folders by paths in the source and build trees; installed, every
# header is found below include/. Exported as Senvara::<name without the senvara_ prefix>.
foreach(target IN LISTS SENVARA_INSTALLED_LIBRARIES)
  foreach(property IN ITEMS INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
    get_target_property(folders ${target} ${property})
    if(folders)
      set(buildFolders)
      foreach(folder IN LISTS folders)
        if(folder MATCHES "^\\$<")
          list(APPEND buildFolders "${folder}")
        else()
          list(APPEND buildFolders "$<BUILD_INTERFACE:${folder}>")
        endif()
      endforeach()
      set_property(TARGET ${target} PROPERTY ${property} "${buildFolders}")
    endif()
  endforeach()
  target_include_directories(${target} INTERFACE "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  string(REPLACE "senvara_" "" exportName ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${exportName})
endforeach()

install(TARGETS ${SENVARA_INSTALLED_LIBRARIES} EXPORT SenvaraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS senvara-subscriptions RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public headers and the two folders they include from (the message model and support).
install(DIRECTORY "${PROJECT_SOURCE_DIR}/client/include/"
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/abi/messages"
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/abi FILES_MATCHING PATTERN "*.h")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/support"
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

install(EXPORT SenvaraTargets NAMESPACE Senvara:: DESTINATION ${SENVARA_CMAKE_DIR})
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/SenvaraConfig.cmake.in"
                              "${PROJECT_BINARY_DIR}/SenvaraConfig.cmake"
                              INSTALL_DESTINATION ${SENVARA_CMAKE_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/SenvaraConfigVersion.cmake"
                                 COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/SenvaraConfig.cmake" "${PROJECT_BINARY_DIR}/SenvaraConfigVersion.cmake"
        DESTINATION ${SENVARA_CMAKE_DIR})

# Everything the installation copies, so that scripts/test-install.sh builds only that before installing.
add_custom_target(senvara_installed)
add_dependencies(senvara_installed ${SENVARA_INSTALLED_LIBRARIES} senvara-subscriptions)
