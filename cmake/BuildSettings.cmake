# What a build is stamped with and where its menus lead: the version, build number and build
# time shown in the about panel and the support mail, and the addresses behind the menus.
# All are cache settings, so a release build passes them on the command line:
#   cmake -DTARNWICK_VERSION=1.2.0 -DTARNWICK_BUILD_NUMBER=42 -DTARNWICK_SUPPORT_EMAIL=… …
# Only src/buildinfo compiles them in, so changing one recompiles one file.

set(TARNWICK_VERSION "" CACHE STRING
    "Version of the application; empty for the project version")
set(TARNWICK_BUILD_NUMBER "" CACHE STRING
    "Build number shown beside the version; empty shows \"unknown\"")
set(TARNWICK_BUILD_TIME "auto" CACHE STRING
    "Build time stamp: \"auto\" for the time the version and build number were first configured (SOURCE_DATE_EPOCH honoured), empty for none (reproducible builds)")
set(TARNWICK_SUPPORT_EMAIL "" CACHE STRING
    "Recipient of \"Contact Support\"; empty or not an address: the entry does nothing")
set(TARNWICK_SAMPLES_URL "" CACHE STRING
    "Web address of the sample footage package; empty or not a URL: the entry does nothing")
set(TARNWICK_UPDATE_FEED_URL "" CACHE STRING
    "Web address of the update feed; empty: no update checks")
# The desktop's name for the application: its desktop file, AppStream component and window
# class. A release names it after the publisher's reversed domain; the default lies in the
# reserved "invalid" domain, so it stands for no one.
set(TARNWICK_APP_ID "invalid.tarnwick.Tarnwick" CACHE STRING
    "Application id (reverse-DNS) of the desktop file and the AppStream metadata")

if(TARNWICK_VERSION STREQUAL "")
    set(TARNWICK_APP_VERSION ${PROJECT_VERSION})
else()
    set(TARNWICK_APP_VERSION ${TARNWICK_VERSION})
endif()

if(TARNWICK_BUILD_TIME STREQUAL "auto")
    # Taken again only when the version or build number change, so reconfiguring an ordinary
    # build does not recompile (and relink) everything that links the build information.
    set(stamp_key "${TARNWICK_APP_VERSION}+${TARNWICK_BUILD_NUMBER}")
    if(NOT "${TARNWICK_BUILD_TIME_KEY}" STREQUAL "${stamp_key}")
        string(TIMESTAMP stamp "%Y-%m-%dT%H:%M:%SZ" UTC)
        set(TARNWICK_BUILD_TIME_STAMP "${stamp}" CACHE INTERNAL "")
        set(TARNWICK_BUILD_TIME_KEY "${stamp_key}" CACHE INTERNAL "")
    endif()
    set(TARNWICK_APP_BUILD_TIME "${TARNWICK_BUILD_TIME_STAMP}")
else()
    set(TARNWICK_APP_BUILD_TIME "${TARNWICK_BUILD_TIME}")
endif()

# The day of this release in the AppStream metadata: the build time's, else today's.
if(TARNWICK_APP_BUILD_TIME MATCHES "^([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])")
    set(TARNWICK_RELEASE_DATE ${CMAKE_MATCH_1})
else()
    string(TIMESTAMP TARNWICK_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
