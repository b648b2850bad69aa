// The checksum file of an image, in the form `sha256sum` writes and `sha256sum -c`
// checks: "HASH  NAME" and a newline.
//
// NAME is the image's name as the user gave it (the OUT or IMAGE argument), which
// is what `sha256sum OUT > FILE` would have written. `sha256sum -c` opens NAME
// from the folder it runs in, not from FILE's folder, so the check passes where
// the image was named from (for a bare file name: the image's own folder); run
// from elsewhere it reports "FAILED open or read".
#pragma once

#include <string>
#include <string_view>

namespace retrodisk::image {

// One line of the file. A name holding a backslash or a newline is escaped as
// sha256sum does it (the line starts with '\', and they become "\\" and "\n").
std::string checksum_line(std::string_view hex_digest, std::string_view image_name);

// Writes that one line to `path`, replacing the file; false when it cannot be
// created or written completely (`reason`, when given, names the path and why).
bool write_checksum_file(const std::string& path, std::string_view hex_digest, std::string_view image_name,
                         std::string* reason = nullptr);

}  // namespace retrodisk::image
