# Build settings: service addresses, the photo upload account, cipher keys and constants,
# the client identifier, the maker's label and the champions signature.
#
# Every address and the upload account are enciphered at build time (CipherEncode) and only
# the enciphered text reaches the program. Keys used:
#   ZENTIRO_CLUB_KEY      club address, photo address, photo upload host, user, password, folder
#   ZENTIRO_ENDPOINT_KEY  World Top Ten, statistics and path list addresses, payment page,
#                         help addresses, site addresses, mail address
# Plain constants: mail subject, client identifier, keys, cipher multiplier and addend,
# maker's label, champions signature.
#
# Code includes "build_settings.h" (target zentiro_build_settings) for kClubAddressEnc,
# kWorldTopTenAddressEnc, kStatAddressEnc, kPathListAddressEnc, kPaymentPageEnc,
# kHelpAddress1Enc, kHelpAddress2Enc, kSiteAddress1Enc, kSiteAddress2Enc, kMailAddressEnc,
# kMailSubject, kPhotoAddressEnc, kPhotoHostEnc, kPhotoUserEnc, kPhotoPasswordEnc,
# kPhotoFolderEnc, kClientIdentifier, kClubKey, kEndpointKey, kCipherMultiplier,
# kCipherAddend, kMakerLabel, kChampionsSignature1, kChampionsSignature2.
#
# The defaults point at the local reference server (zentiro-server on 127.0.0.1:8028) and the
# FTP photo upload started by scripts/services.

set(ZENTIRO_SERVER_BASE "http://127.0.0.1:8028" CACHE STRING
    "Base of the service addresses left empty below")
# An empty address means the server base with the route of the reference server, so that
# one variable moves a whole build to another server.
foreach(_entry
        "ZENTIRO_CLUB_ADDRESS;/club;Club service address"
        "ZENTIRO_WORLD_TOP_TEN_ADDRESS;/wtt;World Top Ten service address"
        "ZENTIRO_STAT_ADDRESS;/stat;Statistics service address"
        "ZENTIRO_PATH_LIST_ADDRESS;/paths.txt;Path list address"
        "ZENTIRO_PAYMENT_PAGE;/pay/;Payment page (the program appends the amount)"
        "ZENTIRO_HELP_ADDRESS_1;/help/1;First help address"
        "ZENTIRO_HELP_ADDRESS_2;/help/2;Second help address"
        "ZENTIRO_SITE_ADDRESS_1;/;First site address"
        "ZENTIRO_SITE_ADDRESS_2;/site;Second site address"
        "ZENTIRO_PHOTO_ADDRESS;/photos/;Base address of photos (the program appends nick.jpg)")
    list(GET _entry 0 _var)
    list(GET _entry 1 _route)
    list(GET _entry 2 _doc)
    set(${_var} "" CACHE STRING "${_doc}; empty: ZENTIRO_SERVER_BASE${_route}")
    if("${${_var}}" STREQUAL "")
        set(_value_${_var} "${ZENTIRO_SERVER_BASE}${_route}")
    else()
        set(_value_${_var} "${${_var}}")
    endif()
endforeach()
set(ZENTIRO_MAIL_ADDRESS "zentiro@localhost" CACHE STRING "Mail address of the about window")
set(ZENTIRO_MAIL_SUBJECT "Zentiro 2.2" CACHE STRING
    "Subject of mails from the about window (the game and its version)")
set(ZENTIRO_PHOTO_HOST "127.0.0.1:2121" CACHE STRING "Photo upload FTP host[:port]")
set(ZENTIRO_PHOTO_USER "zentiro" CACHE STRING "Photo upload FTP user")
set(ZENTIRO_PHOTO_PASSWORD "zentiro-photos" CACHE STRING "Photo upload FTP password")
set(ZENTIRO_PHOTO_FOLDER "/" CACHE STRING
    "Photo upload folder; the program appends nick and .jpg")
set(ZENTIRO_CLIENT_IDENTIFIER "ZentiroClient22" CACHE STRING
    "User-Agent of every service request")
set(ZENTIRO_CLUB_KEY 23861 CACHE STRING "Cipher key of club values (0..65535)")
set(ZENTIRO_ENDPOINT_KEY 41729 CACHE STRING "Cipher key of endpoint values (0..65535)")
set(ZENTIRO_CIPHER_MULTIPLIER 40503 CACHE STRING "Cipher state multiplier (0..65535)")
set(ZENTIRO_CIPHER_ADDEND 11047 CACHE STRING "Cipher state addend (0..65535)")
set(ZENTIRO_MAKER_LABEL "ZMK" CACHE STRING
    "Distribution label of the maker's own copy (3 characters)")
set(ZENTIRO_CHAMPIONS_SIGNATURE_1 90 CACHE STRING "First champions signature byte (1..255)")
set(ZENTIRO_CHAMPIONS_SIGNATURE_2 187 CACHE STRING "Second champions signature byte (1..255)")

foreach(_n ZENTIRO_CLUB_KEY ZENTIRO_ENDPOINT_KEY ZENTIRO_CIPHER_MULTIPLIER ZENTIRO_CIPHER_ADDEND)
    if(NOT "${${_n}}" MATCHES "^[0-9]+$" OR "${${_n}}" GREATER 65535)
        message(FATAL_ERROR "${_n} must be a number from 0 to 65535")
    endif()
endforeach()
foreach(_n ZENTIRO_CHAMPIONS_SIGNATURE_1 ZENTIRO_CHAMPIONS_SIGNATURE_2)
    if(NOT "${${_n}}" MATCHES "^[0-9]+$" OR "${${_n}}" LESS 1 OR "${${_n}}" GREATER 255
       OR "${${_n}}" EQUAL 10 OR "${${_n}}" EQUAL 13)
        message(FATAL_ERROR "${_n} must be a byte value 1..255 other than 10 and 13")
    endif()
endforeach()
string(LENGTH "${ZENTIRO_MAKER_LABEL}" _len)
if(NOT _len EQUAL 3)
    message(FATAL_ERROR "ZENTIRO_MAKER_LABEL must have exactly 3 characters")
endif()

set(_gen_dir ${CMAKE_BINARY_DIR}/generated/build_settings)

# Numbers only; the cipher itself needs them, so they exist before anything is built.
file(CONFIGURE OUTPUT ${_gen_dir}/build_settings_plain.h CONTENT
"#pragma once
// Generated from the CMake cache by cmake/BuildSettings.cmake.
#include <cstdint>

inline constexpr std::uint16_t kClubKey = ${ZENTIRO_CLUB_KEY};
inline constexpr std::uint16_t kEndpointKey = ${ZENTIRO_ENDPOINT_KEY};
inline constexpr std::uint16_t kCipherMultiplier = ${ZENTIRO_CIPHER_MULTIPLIER};
inline constexpr std::uint16_t kCipherAddend = ${ZENTIRO_CIPHER_ADDEND};
inline constexpr unsigned char kChampionsSignature1 = ${ZENTIRO_CHAMPIONS_SIGNATURE_1};
inline constexpr unsigned char kChampionsSignature2 = ${ZENTIRO_CHAMPIONS_SIGNATURE_2};
")

# Plain values for the tool, one per line: NAME KEY VALUE (KEY is club, endpoint or plain).
# It lives in the build tree only, beside the cache that holds the same values.
set(_spec "")
foreach(_entry
        "kClubAddressEnc;club;_value_ZENTIRO_CLUB_ADDRESS"
        "kWorldTopTenAddressEnc;endpoint;_value_ZENTIRO_WORLD_TOP_TEN_ADDRESS"
        "kStatAddressEnc;endpoint;_value_ZENTIRO_STAT_ADDRESS"
        "kPathListAddressEnc;endpoint;_value_ZENTIRO_PATH_LIST_ADDRESS"
        "kPaymentPageEnc;endpoint;_value_ZENTIRO_PAYMENT_PAGE"
        "kHelpAddress1Enc;endpoint;_value_ZENTIRO_HELP_ADDRESS_1"
        "kHelpAddress2Enc;endpoint;_value_ZENTIRO_HELP_ADDRESS_2"
        "kSiteAddress1Enc;endpoint;_value_ZENTIRO_SITE_ADDRESS_1"
        "kSiteAddress2Enc;endpoint;_value_ZENTIRO_SITE_ADDRESS_2"
        "kMailAddressEnc;endpoint;ZENTIRO_MAIL_ADDRESS"
        "kPhotoAddressEnc;club;_value_ZENTIRO_PHOTO_ADDRESS"
        "kPhotoHostEnc;club;ZENTIRO_PHOTO_HOST"
        "kPhotoUserEnc;club;ZENTIRO_PHOTO_USER"
        "kPhotoPasswordEnc;club;ZENTIRO_PHOTO_PASSWORD"
        "kPhotoFolderEnc;club;ZENTIRO_PHOTO_FOLDER"
        "kMailSubject;plain;ZENTIRO_MAIL_SUBJECT"
        "kClientIdentifier;plain;ZENTIRO_CLIENT_IDENTIFIER"
        "kMakerLabel;plain;ZENTIRO_MAKER_LABEL")
    list(GET _entry 0 _name)
    list(GET _entry 1 _key)
    list(GET _entry 2 _var)
    if("${${_var}}" MATCHES "[\r\n]")
        message(FATAL_ERROR "${_var} must be one line")
    endif()
    string(APPEND _spec "${_name} ${_key} ${${_var}}\n")
endforeach()
file(CONFIGURE OUTPUT ${_gen_dir}/build_settings.txt CONTENT "${_spec}")
file(CHMOD ${_gen_dir}/build_settings.txt PERMISSIONS OWNER_READ OWNER_WRITE)

# For scripts/services: where the local services listen and the upload account they accept.
string(REGEX REPLACE "^[a-z]+://([^/]+).*$" "\\1" _listen "${_value_ZENTIRO_CLUB_ADDRESS}")
if(NOT _listen MATCHES ":[0-9]+$")
    string(APPEND _listen ":80")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/services.conf CONTENT
"# Generated by cmake/BuildSettings.cmake; read (not sourced) by scripts/services.
listen=${_listen}
ftp_host=${ZENTIRO_PHOTO_HOST}
ftp_user=${ZENTIRO_PHOTO_USER}
ftp_password=${ZENTIRO_PHOTO_PASSWORD}
ftp_folder=${ZENTIRO_PHOTO_FOLDER}
")
file(CHMOD ${CMAKE_BINARY_DIR}/services.conf PERMISSIONS OWNER_READ OWNER_WRITE)

# Host tool: enciphers the values with the same cipher source the program uses.
add_executable(zentiro_settings_tool
    ${CMAKE_CURRENT_LIST_DIR}/settings_tool.cpp
    ${PROJECT_SOURCE_DIR}/src/core/cipher.cpp)
target_include_directories(zentiro_settings_tool PRIVATE ${_gen_dir} ${PROJECT_SOURCE_DIR}/src)

add_custom_command(
    OUTPUT ${_gen_dir}/build_settings.h
    COMMAND zentiro_settings_tool ${_gen_dir}/build_settings.txt ${_gen_dir}/build_settings.h
    DEPENDS zentiro_settings_tool ${_gen_dir}/build_settings.txt
    COMMENT "Enciphering build settings"
    VERBATIM)
add_custom_target(zentiro_build_settings_header DEPENDS ${_gen_dir}/build_settings.h)

add_library(zentiro_build_settings INTERFACE)
target_include_directories(zentiro_build_settings INTERFACE ${_gen_dir})
add_dependencies(zentiro_build_settings zentiro_build_settings_header)
