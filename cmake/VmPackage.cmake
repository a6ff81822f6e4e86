# `cpack -G DEB` in the build folder makes velmorasdr_<version>_<arch>.deb from the install rules.
# The shared libraries the program links are turned into Depends by dpkg-shlibdeps; what it loads
# or starts at run time without linking it is listed by hand: the web engine's helper process for
# the DoroLink login and the icon theme the icon is installed into; Qt's Wayland platform plugin
# is recommended (without it Qt draws through X11). The desktop
# database, the icon cache and the AppStream pool are refreshed by the triggers of
# desktop-file-utils, hicolor-icon-theme and appstream, so the package runs no scripts of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorasdr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora Software")
set(CPACK_PACKAGE_CONTACT "Velmora Software <support@velmorasoftware.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operate DoroRadio software-defined transceivers over the network")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.velmorasoftware.com/velmoraSDR.html")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmorasdr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora Software <support@velmorasoftware.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "velmoraSDR finds DoroRadio transceivers on the local network or through the\n\
DoroLink remote service, opens their command session and receives their\n\
panadapter, waterfall, meter and audio streams. It gives the operator\n\
panadapters and waterfalls, slice panels, CW, memories, band stacks, profiles,\n\
a tuning knob and remote operation, and plays the radio's audio.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, dbus-user-session | dbus-x11")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pipewire-jack | jackd2")

include(CPack)
