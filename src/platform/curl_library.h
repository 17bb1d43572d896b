#pragma once
// libcurl, loaded at the first request instead of at start: it and the libraries under it
// cost the start time and memory, and only the requests need them. curl's header gives the
// declarations and constants; every function is called through this table.

#include <curl/curl.h>

#include <string>

struct CurlFunctions {
    decltype(&curl_global_init) GlobalInit = nullptr;
    decltype(&curl_easy_init) EasyInit = nullptr;
    decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&curl_easy_setopt) EasySetOpt = nullptr;
    decltype(&curl_easy_getinfo) EasyGetInfo = nullptr;
    decltype(&curl_easy_perform) EasyPerform = nullptr;
    decltype(&curl_easy_strerror) EasyStrError = nullptr;
    decltype(&curl_multi_init) MultiInit = nullptr;
    decltype(&curl_multi_cleanup) MultiCleanup = nullptr;
    decltype(&curl_multi_add_handle) MultiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) MultiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) MultiPerform = nullptr;
    decltype(&curl_multi_info_read) MultiInfoRead = nullptr;
    decltype(&curl_multi_timeout) MultiTimeout = nullptr;
    decltype(&curl_multi_poll) MultiPoll = nullptr;
    decltype(&curl_multi_strerror) MultiStrError = nullptr;
    decltype(&curl_slist_append) SlistAppend = nullptr;
    decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
};

// The runtime library's name (its soname), as the package that provides it installs it.
inline constexpr char CurlLibraryName[] = "libcurl.so.4";

// The functions of the loaded and initialised library. The first call, from whichever thread,
// loads it and runs curl's global set-up; calls meanwhile wait for it. Null for the rest of
// the run when the library, one of its functions or the set-up is missing: every request then
// fails as one that found no server.
const CurlFunctions* Curl();

// Test seam: the library to load instead of CurlLibraryName. Only before the first Curl();
// false (and nothing changed) once the library has been loaded or tried.
bool SetCurlLibrary(std::string name);
