# `make package` (the `package` target): a Debian package of the install, for /usr. Its Depends are the
# runtime libraries the programs link, found by dpkg-shlibdeps, plus what the editor loads at run time without
# linking it: the SVG icon engine (the command icons are SVG). Wayland, sound through the ALSA plug-ins (which
# reach PulseAudio and PipeWire) and the browser that shows the manual are recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonvale)
set(CPACK_PACKAGE_VENDOR Quillworks)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop audio editor with a command-line front end")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build carries debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillworks")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sonvale Audio Editor opens every common audio format, edits hours of audio\n\
without holding it in memory, applies effects with a live preview, undoes\n\
everything and saves as WAV, AIFF, FLAC, MP3, Ogg Vorbis, Opus, WMA or AAC.\n\
sonvale-cli runs the same engine without a window, for batch work.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libasound2-plugins, xdg-utils")

include(CPack)
