# What `cmake --install` puts into a prefix, and the packages CPack makes of it:
#   Tarnwick-<version>-Linux.tar.gz  one top folder, the installed folder (the update package)
#   tarnwick_<version>_<arch>.deb    the same files below /usr, without VERSION
# Components: "application" (everything in both), "bundle" (VERSION, the tar.gz only) and
# "debian" (lintian's overrides, the .deb only).

set(TARNWICK_PACKAGE_MAINTAINER "Tarnwick maintainers <packages@tarnwick.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

install(TARGETS tarnwick tarnwick-cli RUNTIME DESTINATION bin COMPONENT application)
# Stripped as Debian strips its packages: the compilers' names in .comment go as well.
if(CMAKE_OBJCOPY)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(exe tarnwick tarnwick-cli)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${exe}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()" COMPONENT application)
endif()

configure_file(${CMAKE_SOURCE_DIR}/packaging/tarnwick.desktop.in
    ${CMAKE_BINARY_DIR}/packaging/${TARNWICK_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TARNWICK_APP_ID}.desktop
    DESTINATION share/applications COMPONENT application)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tarnwick.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/packaging/${TARNWICK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TARNWICK_APP_ID}.metainfo.xml
    DESTINATION share/metainfo COMPONENT application)

install(FILES ${CMAKE_SOURCE_DIR}/data/icons/tarnwick.svg
    DESTINATION share/icons/hicolor/scalable/apps COMPONENT application)
set(TARNWICK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
add_executable(tarnwick-icon-render ${CMAKE_SOURCE_DIR}/packaging/IconRender.cpp)
target_link_libraries(tarnwick-icon-render PRIVATE Qt6::Gui)
set(icon_outputs "")
foreach(size ${TARNWICK_ICON_SIZES})
    list(APPEND icon_outputs ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/tarnwick.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:tarnwick-icon-render> ${CMAKE_SOURCE_DIR}/data/icons/tarnwick.svg
        ${CMAKE_BINARY_DIR}/icons ${TARNWICK_ICON_SIZES}
    DEPENDS tarnwick-icon-render ${CMAKE_SOURCE_DIR}/data/icons/tarnwick.svg
    COMMENT "Rendering the application icon")
add_custom_target(tarnwick-icons ALL DEPENDS ${icon_outputs})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/
    DESTINATION share/icons/hicolor COMPONENT application)

# What Debian asks of every package's documentation folder.
string(SUBSTRING "${TARNWICK_RELEASE_DATE}" 0 4 release_year)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in
    ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in
    ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
# Compressed as Debian keeps them, without a time stamp inside.
set(gzipped "")
foreach(page changelog:${CMAKE_BINARY_DIR}/packaging/changelog
        tarnwick.1:${CMAKE_SOURCE_DIR}/packaging/tarnwick.1
        tarnwick-cli.1:${CMAKE_SOURCE_DIR}/packaging/tarnwick-cli.1)
    string(REPLACE ":" ";" page ${page})
    list(GET page 0 name)
    list(GET page 1 source)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name}.gz
        COMMAND gzip -9nc ${source} > ${CMAKE_BINARY_DIR}/packaging/${name}.gz
        DEPENDS ${source})
    list(APPEND gzipped ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
endforeach()
add_custom_target(tarnwick-documents ALL DEPENDS ${gzipped})
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DESTINATION share/doc/tarnwick COMPONENT application)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tarnwick.1.gz
    ${CMAKE_BINARY_DIR}/packaging/tarnwick-cli.1.gz
    DESTINATION share/man/man1 COMPONENT application)

# What lintian is told about the Debian package (the .deb only).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION share/lintian/overrides RENAME tarnwick COMPONENT debian EXCLUDE_FROM_ALL)

# The version of the folder, which an update checks before it swaps one folder for another.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/VERSION CONTENT "${TARNWICK_APP_VERSION}\n")
install(FILES ${CMAKE_BINARY_DIR}/packaging/VERSION DESTINATION . COMPONENT bundle)

set(CPACK_PACKAGE_NAME Tarnwick)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_VERSION ${TARNWICK_APP_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Review dive footage and present student debriefs")
set(CPACK_PACKAGE_FILE_NAME "Tarnwick-${TARNWICK_APP_VERSION}-Linux")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_COMPONENTS_ALL application bundle debian)
set(CPACK_THREADS 0)

set(CPACK_DEBIAN_PACKAGE_NAME tarnwick)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Below the summary, which is the synopsis line.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnwick imports the footage of a GoPro card or a folder into a library of\ndive sessions, lets an instructor trim each clip, add timed notes, the\nclip's title and the student's name, and plays the session as a fullscreen\ndebrief driven from the keyboard or a presentation clicker.")
# The shared libraries come from dpkg-shlibdeps; these are what is loaded at run time
# without being linked: Qt's QML modules and plugins, and the icon theme.
set(TARNWICK_DEB_RUNTIME_PACKAGES
    qml6-module-qtqml
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qtquick-shapes
    qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel
    libqt6svg6
    breeze-icon-theme)
string(REPLACE ";" ", " deb_runtime "${TARNWICK_DEB_RUNTIME_PACKAGES}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${deb_runtime}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackPerGenerator.cmake)

include(CPack)
