# What `cmake --install` puts where, and the packages CPack makes of it: on Linux a Debian
# package (cpack -G DEB), from the MinGW cross build a ZIP (cpack -G ZIP).
# Included by the top-level CMakeLists.txt once the plasma target exists.

set(PLASMA_PACKAGE_MAINTAINER "Plasma developers <plasma@example.org>"
    CACHE STRING "The Debian package's maintainer")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME plasma)
set(CPACK_PACKAGE_VENDOR "the Plasma developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour-flow animation in a resizable window")
# Lines of the long description as Debian wants them, under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Plasma animates a colour-flow effect in one resizable window and shows its"
    "frame rate in the caption. It opens an X11 window or, without an X display,"
    "draws in the terminal in colour.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

if(WIN32)
    # The ZIP: the program and its two documents, in plasma-VERSION-win32/.
    install(TARGETS plasma RUNTIME DESTINATION .)
    install(FILES README.md LICENSE DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "plasma-${PROJECT_VERSION}-win32")
    include(CPack)
    return()
endif()

include(GNUInstallDirs)
set(plasma_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/plasma")
set(plasma_icon_dir "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
set(plasma_icon_sizes 16 32 48 256)
set(plasma_packaging_out "${PROJECT_BINARY_DIR}/packaging")

# Every folder an install writes into, and the record of what it wrote, for the uninstall
# target (cmake/InstallRecord.cmake); the record is begun before the first file is installed.
set(plasma_destinations "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_DATADIR}/applications"
    "${plasma_icon_dir}/scalable/apps" "${plasma_doc_dir}" "${CMAKE_INSTALL_MANDIR}/man6")
foreach(size IN LISTS plasma_icon_sizes)
    list(APPEND plasma_destinations "${plasma_icon_dir}/${size}x${size}/apps")
endforeach()
set(plasma_record "${PROJECT_BINARY_DIR}/install_record.txt")
set(plasma_record_script "${CMAKE_CURRENT_LIST_DIR}/InstallRecord.cmake")
install(CODE "set(PLASMA_DESTINATIONS \"${plasma_destinations}\")
set(PLASMA_RECORD_STEP before)
include(\"${plasma_record_script}\")")

install(TARGETS plasma RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES packaging/plasma.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES packaging/plasma.svg DESTINATION "${plasma_icon_dir}/scalable/apps")
install(FILES README.md LICENSE packaging/copyright DESTINATION "${plasma_doc_dir}")

# Debian's own: what its package checker is to let pass. Only the package has it (below), not
# an install from the build tree.
install(FILES packaging/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME plasma COMPONENT debian EXCLUDE_FROM_ALL)

# The man page and the changelog carry the version; gzipped, as Debian keeps them.
configure_file(packaging/plasma.6.in "${plasma_packaging_out}/plasma.6" @ONLY)
configure_file(packaging/changelog.in "${plasma_packaging_out}/changelog" @ONLY)
find_program(PLASMA_GZIP gzip REQUIRED)
foreach(document plasma.6 changelog)
    add_custom_command(
        OUTPUT "${plasma_packaging_out}/${document}.gz"
        COMMAND "${PLASMA_GZIP}" -9 -n -f -k "${plasma_packaging_out}/${document}"
        DEPENDS "${plasma_packaging_out}/${document}"
        COMMENT "Compressing ${document}"
        VERBATIM)
endforeach()
add_custom_target(plasma_documents ALL
    DEPENDS "${plasma_packaging_out}/plasma.6.gz" "${plasma_packaging_out}/changelog.gz")
install(FILES "${plasma_packaging_out}/plasma.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${plasma_packaging_out}/changelog.gz" DESTINATION "${plasma_doc_dir}")

# The icon in the sizes desktops look for beside the SVG (scripts/draw_icon.py draws them all).
foreach(size IN LISTS plasma_icon_sizes)
    install(FILES "packaging/icons/${size}x${size}/plasma.png" DESTINATION "${plasma_icon_dir}/${size}x${size}/apps")
endforeach()

# The last of the install: the record of it. `cmake --build DIR --target uninstall` removes what
# it lists.
install(CODE "set(PLASMA_RECORD \"${plasma_record}\")
set(PLASMA_RECORD_STEP after)
include(\"${plasma_record_script}\")")
add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" -DPLASMA_RECORD_STEP=uninstall "-DPLASMA_RECORD=${plasma_record}"
            -P "${plasma_record_script}"
    COMMENT "Removing what cmake --install wrote from this tree"
    VERBATIM)

# The Debian package: its dependencies come from the libraries the program links. (The
# Windows release is stripped at link, so the ZIP holds the very executable that was checked.)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLASMA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# One package of what every install holds, and Debian's own files.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
                                 "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
include(CPack)
