# The installed folder holds everything the application needs of its own and runs from
# wherever it is moved: executables in bin/, desktop files and icons in share/, the version
# in VERSION. Our QML modules and resources are compiled into the executables; Qt, libmpv
# and FFmpeg come from the system. Included before any target is made, so every executable
# gets the relative search path.
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_INSTALL_RPATH_USE_LINK_PATH OFF)
