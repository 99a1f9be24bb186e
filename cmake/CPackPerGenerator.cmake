# Read by cpack for each generator: the Debian package installs below /usr and takes only
# the "application" component, leaving out the VERSION file of the self-contained folder.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
    list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project_name)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${build_dir};${project_name};application;/")
endif()
