#pragma once
// The files the public pages use (stylesheet, emblem, title, flags, faces, icons), carried in
// the program so that it serves them wherever it runs. Generated from resources/ and
// server/web/ by the build.

#include <cstddef>

namespace zentiro::web {

struct EmbeddedFile {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

} // namespace zentiro::web
