/*
 * Loads libcurl with dlopen on the first Curl() call, fills the function table from its symbols
 * and runs curl's global set-up, all under one mutex. The result, a usable table or null, is kept
 * for the rest of the run. SetCurlLibrary can change the name only until that first attempt.
 */
#include "platform/curl_library.h"

#include <mutex>
#include <type_traits>

#include <dlfcn.h>

namespace {

struct Loader {
    std::mutex mutex;
    std::string name = CurlLibraryName;
    // Set by the first Curl() call whether or not loading succeeds, so a failed load is never
    // retried and the name is frozen from then on.
    bool tried = false;
    CurlFunctions functions;
    bool usable = false;
};

Loader& TheLoader() {
    static Loader loader;
    return loader;
}

bool Load(const std::string& name, CurlFunctions& f) {
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    bool all = true;
    // Casts each symbol to the exact pointer type of its field. One missing symbol turns all
    // false, but the rest are still looked up.
    auto find = [&](auto& function, const char* symbol) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, symbol));
        all = all && function != nullptr;
    };
    find(f.GlobalInit, "curl_global_init");
    find(f.EasyInit, "curl_easy_init");
    find(f.EasyCleanup, "curl_easy_cleanup");
    find(f.EasySetOpt, "curl_easy_setopt");
    find(f.EasyGetInfo, "curl_easy_getinfo");
    find(f.EasyPerform, "curl_easy_perform");
    find(f.EasyStrError, "curl_easy_strerror");
    find(f.MultiInit, "curl_multi_init");
    find(f.MultiCleanup, "curl_multi_cleanup");
    find(f.MultiAddHandle, "curl_multi_add_handle");
    find(f.MultiRemoveHandle, "curl_multi_remove_handle");
    find(f.MultiPerform, "curl_multi_perform");
    find(f.MultiInfoRead, "curl_multi_info_read");
    find(f.MultiTimeout, "curl_multi_timeout");
    find(f.MultiPoll, "curl_multi_poll");
    find(f.MultiStrError, "curl_multi_strerror");
    find(f.SlistAppend, "curl_slist_append");
    find(f.SlistFreeAll, "curl_slist_free_all");
    // The library stays loaded for the rest of the run, as a linked one would; its global
    // state is set up once, before any handle exists, and never torn down.
    return all && f.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

} // namespace

const CurlFunctions* Curl() {
    Loader& loader = TheLoader();
    // Held across Load, so a thread that calls while the first load runs waits, then sees tried
    // set and gets the same result.
    const std::lock_guard lock(loader.mutex);
    if (!loader.tried) {
        loader.tried = true;
        loader.usable = Load(loader.name, loader.functions);
    }
    return loader.usable ? &loader.functions : nullptr;
}

bool SetCurlLibrary(std::string name) {
    Loader& loader = TheLoader();
    const std::lock_guard lock(loader.mutex);
    if (loader.tried)
        return false;
    loader.name = std::move(name);
    return true;
}
