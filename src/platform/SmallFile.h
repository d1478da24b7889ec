#pragma once
// Reading a small file that someone else may have prepared for us: a link at the name is never
// followed, a FIFO or device is never read (and never blocks the reader), and nothing larger than
// the caller's cap is read.

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

struct SmallFile {
    enum Status {
        Read,        // `bytes` holds the whole file
        Missing,     // nothing at the path
        NotRegular,  // a link, FIFO, device, socket or folder: left unread
        TooLarge,    // more than the cap: left unread
    } status = Missing;
    std::string bytes;
};

// Reads the regular file at `path` whole, as bytes, when it holds at most `maxBytes`. The file's
// type and size are judged on the opened file, so it cannot be swapped between the look and the
// read. Throws std::system_error when it cannot be opened or read for another reason.
SmallFile ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace platform
