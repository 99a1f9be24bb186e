# Read by cpack for each generator: each package takes its own components. The Debian package
# installs below /usr with lintian's overrides and without the VERSION file of the
# self-contained folder; the tar.gz is that folder.
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project_name)
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${build_dir};${project_name};application;/"
        "${build_dir};${project_name};debian;/")
else()
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${build_dir};${project_name};application;/"
        "${build_dir};${project_name};bundle;/")
endif()
