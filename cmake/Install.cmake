# `cmake --install BUILD --prefix P`: the game in P/bin, the files it reads beside it in
# P/share/zentiro (found from the executable as ../share/zentiro), the menu entry, the icons
# and the software-centre description.
include(GNUInstallDirs)

set(ZENTIRO_APP_ID org.zentiro.Zentiro)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(WARNING "The game finds its data as ../share/zentiro beside its own folder: "
                    "keep CMAKE_INSTALL_BINDIR=bin and CMAKE_INSTALL_DATADIR=share")
endif()

install(TARGETS zentiro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The initial champions file; a read-only install copies it into each player's data folder.
install(FILES ${CMAKE_BINARY_DIR}/bin/Zentiro.clb
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zentiro)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZENTIRO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZENTIRO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The emblem as the artwork generator draws it, one picture per size.
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zentiro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZENTIRO_APP_ID}.png)
endforeach()
