/*
 * Builds the checksum line in memory and passes it to the text file writer, so the escaping rules
 * sit in checksum_line alone.
 */
#include "image/checksum_file.h"

#include "platform/text_file.h"

namespace retrodisk::image {

std::string checksum_line(std::string_view hex_digest, std::string_view image_name) {
    // Decided for the whole name first, because the mark stands before the digest: a\b gives
    // "\HASH  a\\b".
    const bool escaped = image_name.find_first_of("\\\n") != std::string_view::npos;
    std::string line;
    if (escaped) line += '\\';
    line += hex_digest;
    line += "  ";
    for (char c : image_name) {
        if (escaped && c == '\\') line += "\\\\";
        else if (escaped && c == '\n') line += "\\n";
        else line += c;
    }
    line += '\n';
    return line;
}

bool write_checksum_file(const std::string& path, std::string_view hex_digest, std::string_view image_name,
                         std::string* reason) {
    return platform::write_text_file(path, checksum_line(hex_digest, image_name), reason);
}

}  // namespace retrodisk::image
