# The Debian package, built by `cpack -G DEB` (scripts/package): the installed tree above, with
# the libraries it needs computed by dpkg-shlibdeps from the binaries rather than listed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintarium)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tintarium developers")
set(CPACK_PACKAGE_CONTACT "${TINTARIUM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and converter for .prn print rasters")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tintarium shows the ink layers of .prn print rasters, the files a raster image\n"
    "processor writes for a printer: each layer alone or the colour composite of\n"
    "cyan, magenta, yellow and black. The command-line companion tintarium-cli\n"
    "prints a file's header and ink coverage, renders layers and the composite as\n"
    "images, separates colour images into .prn files and writes a test form.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships stripped binaries; the build keeps its debug information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The proof's default profile (coated offset) is a file of this package, not a library.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgs-common")
# The desktop entry, the file type and the icons are registered by the triggers of the
# packages that own those caches (desktop-file-utils, shared-mime-info, hicolor-icon-theme).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)
