# SPDX-License-Identifier: MIT
# What `cmake --install` puts on the system, and the .deb that CPack makes of it.

# Every rule is in one component, and CPack packs only that one, so install rules that a
# test or tool dependency might bring along never reach the package.
set(BRASK_INSTALL_COMPONENT brask)

install(TARGETS brask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${BRASK_INSTALL_COMPONENT})
install(TARGETS brask_window LIBRARY DESTINATION ${BRASK_MODULE_DIR} COMPONENT ${BRASK_INSTALL_COMPONENT})
# Desktops and software centres find the entry and the metadata under the program's id.
install(FILES ${CMAKE_SOURCE_DIR}/res/brask.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${BRASK_APP_ID}.desktop COMPONENT ${BRASK_INSTALL_COMPONENT})
install(FILES ${CMAKE_BINARY_DIR}/res/${BRASK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${BRASK_INSTALL_COMPONENT})
install(FILES ${CMAKE_BINARY_DIR}/res/brask.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${BRASK_INSTALL_COMPONENT})
install(FILES ${CMAKE_BINARY_DIR}/res/copyright ${CMAKE_BINARY_DIR}/res/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brask COMPONENT ${BRASK_INSTALL_COMPONENT})
foreach(size IN ITEMS 16 32 48 256)
    install(FILES ${CMAKE_SOURCE_DIR}/res/images/brask-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME brask.png COMPONENT ${BRASK_INSTALL_COMPONENT})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/res/images/brask.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${BRASK_INSTALL_COMPONENT})
# The program looks for its help page at ../share/brask/help/index.html from its own folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brask/help COMPONENT ${BRASK_INSTALL_COMPONENT})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # all four parts; CPack's default drops the fourth
set(CPACK_PACKAGE_CONTACT "${BRASK_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${BRASK_INSTALL_COMPONENT};/")
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRASK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "graphical disk usage viewer
Brask shows how the space inside a folder is divided among its immediate
children: each file and sub-folder with its size in bytes, its share of the
folder in per cent and a bar scaled to the largest child. It saves the result
to a file, prints the list, and prints the same report on the command line
without a display.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening, editing and showing items and the help page go through xdg-open and xdg-mime,
# printing a file through lp; the window's texts are Japanese and draw as boxes without
# a Japanese font. The program runs without any of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, cups-client, fonts-noto-cjk | fonts-japanese-gothic")

include(CPack)
