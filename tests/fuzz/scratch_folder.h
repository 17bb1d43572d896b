#pragma once
// A private folder for the targets whose readers take a file: made once per process, removed
// at exit (a fuzzing run reuses it for every input).

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path ScratchFolder() {
    // A plain array: no destructor can run before the removal at exit needs the name.
    static char name[PATH_MAX] = {};
    if (name[0] == '\0') {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zentiro-fuzz-XXXXXX";
        if (pattern.size() >= sizeof name || !mkdtemp(pattern.data()))
            std::abort();
        std::memcpy(name, pattern.c_str(), pattern.size() + 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
    }
    return name;
}

inline void WriteScratchFile(const std::filesystem::path& path, const std::uint8_t* data,
                             std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        std::abort();
}
