#pragma once
// What zentiro-server is told: the command line and a configuration file hold the same
// settings. The file has "name = value" lines named like the long options without "--",
// "#" comments and blank lines; a setting the command line gives wins over the file's.
// Everything is checked before anything is opened or written.

#include "services.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentiro {

struct ServerSettings {
    std::string listen = "127.0.0.1:8028";
    // HOST:PORT of the metrics listener; empty for none.
    std::string adminListen;
    // FILE, "-" for standard error, "none"; empty: standard error when it is the journal,
    // else DATA/access.log.
    std::string accessLog;
    int threads = 32;
    ServiceOptions service;
};

struct CommandLine {
    ServerSettings settings;
    // The uploading client of photo-intake.
    std::string from;
    std::vector<std::string> positional;
    bool help = false;
};

// A host and port from "HOST:PORT", "[V6]:PORT" or, when bareIsPort, a lone "PORT" (on the
// loopback address); nothing when it is malformed.
struct ListenAddress {
    std::string host;
    int port = 0;
};
std::optional<ListenAddress> ParseListenAddress(std::string_view text, bool bareIsPort = false);

// Sets one setting by its name (as the file writes it). Returns why not: an unknown name or
// a bad value.
std::optional<std::string> ApplySetting(ServerSettings& settings, std::string_view name,
                                        std::string_view value);

// The file's settings, each with the line it came from; the reason ("FILE:LINE: ...") when
// the file cannot be read or a line is malformed. Relative paths in it are taken from the
// file's folder.
struct FileSetting {
    std::string name;
    std::string value;
    int line = 0;
};
std::optional<std::string> ReadSettingsFile(const std::string& path,
                                            std::vector<FileSetting>& settings);

// The whole command line: --config FILE first, then the other options over it. Returns why
// it cannot be used; `usage` is set when the fault is the command's form rather than a value.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            CommandLine& command, bool& usage);

} // namespace zentiro
