# `cmake --install BUILD --prefix P`: the game in P/bin, the files it reads beside it in
# P/share/zentiro (found from the executable as ../share/zentiro), the menu entry, the icons
# and the software-centre description.
include(GNUInstallDirs)

set(ZENTIRO_APP_ID org.zentiro.Zentiro)
# Debian puts games in /usr/games: ZENTIRO_GAME_BINDIR=games.
set(ZENTIRO_GAME_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Folder of the game's executable below the prefix (bin or games)")
if(NOT ZENTIRO_GAME_BINDIR MATCHES "^(bin|games)$" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(WARNING "The game finds its data as ../share/zentiro beside its own folder: "
                    "keep ZENTIRO_GAME_BINDIR=bin (or games) and CMAKE_INSTALL_DATADIR=share")
endif()

install(TARGETS zentiro RUNTIME DESTINATION ${ZENTIRO_GAME_BINDIR})
# The initial champions file; a read-only install copies it into each player's data folder.
install(FILES ${CMAKE_BINARY_DIR}/bin/Zentiro.clb
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zentiro)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZENTIRO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZENTIRO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentiro.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The emblem as the artwork generator draws it, one picture per size.
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zentiro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZENTIRO_APP_ID}.png)
endforeach()

# The club server, for packagers and operators, not part of a plain install:
# `cmake --install BUILD --component server`. The program, the photo upload, the systemd units
# and the system user, and a default configuration that matches this build's settings (the
# upload account and port the game has built in).
if(TARGET zentiro-server)
    find_package(PkgConfig)
    if(PKG_CONFIG_FOUND)
        pkg_get_variable(_unit_dir systemd systemdsystemunitdir)
        pkg_get_variable(_sysusers_dir systemd sysusersdir)
    endif()
    if(NOT _unit_dir)
        set(_unit_dir ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
    endif()
    if(NOT _sysusers_dir)
        set(_sysusers_dir ${CMAKE_INSTALL_PREFIX}/lib/sysusers.d)
    endif()
    set(ZENTIRO_SYSTEMD_UNIT_DIR "${_unit_dir}" CACHE PATH "Where the server's systemd units go")
    set(ZENTIRO_SYSUSERS_DIR "${_sysusers_dir}" CACHE PATH "Where the server's sysusers.d file goes")

    set(ZENTIRO_SERVER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/zentiro-server)
    set(ZENTIRO_PHOTO_UPLOAD_PROGRAM ${CMAKE_INSTALL_FULL_LIBEXECDIR}/zentiro-server/photo-upload)
    set(ZENTIRO_SERVER_CONFIG ${CMAKE_INSTALL_FULL_SYSCONFDIR}/zentiro-server/server.conf)
    set(ZENTIRO_PHOTO_UPLOAD_CONFIG ${CMAKE_INSTALL_FULL_SYSCONFDIR}/zentiro-server/photo-upload.conf)
    set(ZENTIRO_FTP_PASSWORD_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/zentiro-server/ftp-password)
    set(ZENTIRO_STATE_DIR ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/zentiro-server)
    # The FTP port the game uploads to: host[:port], 21 without one; loopback stays loopback.
    if(ZENTIRO_PHOTO_HOST MATCHES ":([0-9]+)$")
        set(_ftp_port ${CMAKE_MATCH_1})
    else()
        set(_ftp_port 21)
    endif()
    string(REGEX REPLACE ":[0-9]+$" "" _ftp_host "${ZENTIRO_PHOTO_HOST}")
    if(_ftp_host MATCHES "^(127\\.[0-9.]+|localhost)$")
        set(ZENTIRO_FTP_LISTEN "127.0.0.1:${_ftp_port}")
    else()
        set(ZENTIRO_FTP_LISTEN "${_ftp_port}")
    endif()

    set(_deploy ${PROJECT_SOURCE_DIR}/server/deploy)
    set(_made ${CMAKE_BINARY_DIR}/deploy)
    foreach(_file zentiro-server.service zentiro-photo-upload.service
                  zentiro-photo-upload.socket server.conf photo-upload.conf)
        configure_file(${_deploy}/${_file}.in ${_made}/${_file} @ONLY)
    endforeach()
    file(CONFIGURE OUTPUT ${_made}/ftp-password CONTENT "${ZENTIRO_PHOTO_PASSWORD}\n")
    file(CHMOD ${_made}/ftp-password PERMISSIONS OWNER_READ OWNER_WRITE)

    install(TARGETS zentiro-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT server EXCLUDE_FROM_ALL)
    install(PROGRAMS ${PROJECT_SOURCE_DIR}/server/photo_upload.py
            DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zentiro-server RENAME photo-upload
            COMPONENT server EXCLUDE_FROM_ALL)
    install(FILES ${_made}/zentiro-server.service ${_made}/zentiro-photo-upload.service
                  ${_made}/zentiro-photo-upload.socket
            DESTINATION ${ZENTIRO_SYSTEMD_UNIT_DIR} COMPONENT server EXCLUDE_FROM_ALL)
    install(FILES ${_deploy}/zentiro-server.sysusers DESTINATION ${ZENTIRO_SYSUSERS_DIR}
            RENAME zentiro-server.conf COMPONENT server EXCLUDE_FROM_ALL)
    install(FILES ${_made}/server.conf ${_made}/photo-upload.conf
            DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/zentiro-server
            COMPONENT server EXCLUDE_FROM_ALL)
    # The upload account's password: root's alone; systemd passes it to the upload.
    install(FILES ${_made}/ftp-password DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/zentiro-server
            PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT server EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentiro-server.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server EXCLUDE_FROM_ALL)
endif()
