/*
 * Turns free text into the fixed 11-byte 8.3 name and checks names already in that form.
 * short_name trims the front, folds the rest character by character, splits at the last dot and
 * copies both parts into an array filled with spaces. valid_short_name changes nothing and only
 * tests the bytes. Both rely on forbidden_name_character, so what folding replaces, checking
 * refuses.
 */
#include "gemdos/short_name.h"

#include <algorithm>
#include <cstring>

namespace retrodisk::gemdos {
namespace {

// Bytes of the UTF-8 sequence that starts at `at`, or 1 for a byte that starts none.
std::size_t utf8_length(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t n = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    // A sequence cut off by the end of the text counts as one byte, so the loop below never reads
    // past the end.
    if (n == 1 || at + n > text.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return n;
}

// One character of a short name for each character of `text`.
std::string fold(const std::string& text) {
    std::string folded;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // "é" as UTF-8 (0xC3 0xA9) gives one "_" and moves on two bytes; a stray 0xE9 before
            // an ASCII letter gives one "_" and moves on one.
            folded += '_';
            i += utf8_length(text, i);
            continue;
        }
        if (u >= 'a' && u <= 'z')
            folded += static_cast<char>(u - 0x20);
        else if (c == ' ' || forbidden_name_character(c))
            folded += '_';
        else
            folded += c;
        ++i;
    }
    return folded;
}

}  // namespace

bool forbidden_name_character(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Dot and space are not in the list, so callers must treat them themselves.
    return u < 0x20 || u == 0x7F || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

ShortName short_name(const std::string& text) {
    ShortName result;
    result.stored.fill(' ');
    // Leading dots and spaces carry no name.
    const std::size_t start = text.find_first_not_of(". ");
    if (start == std::string::npos) return result;
    const std::string folded = fold(text.substr(start));
    const std::size_t dot = folded.rfind('.');
    // Without a dot, rfind gives npos and substr takes the whole text. "A.B.TAR" splits into "A.B"
    // and "TAR", and the base then loses its dot and becomes "AB".
    std::string base = folded.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : folded.substr(dot + 1);
    base.erase(std::remove(base.begin(), base.end(), '.'), base.end());
    if (base.empty()) return result;
    std::copy_n(base.begin(), std::min<std::size_t>(base.size(), 8), result.stored.begin());
    std::copy_n(extension.begin(), std::min<std::size_t>(extension.size(), 3), result.stored.begin() + 8);
    result.valid = true;
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    // Compared with the whole given text, so a dropped leading dot, a replaced character or a cut
    // each make it false: "my file.txt" is stored as MY_FILE.TXT and is not exact.
    result.exact = pc_name(result.stored) == upper;
    return result;
}

bool valid_short_name(const StoredName& name) {
    if (name[0] == ' ' || name[0] == entry_unused || name[0] == entry_deleted) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint8_t c = name[i];
        if (i == 0 && c == 0x05) continue;
        if (c >= 0x80 || c == '.' || forbidden_name_character(static_cast<char>(c))) return false;
    }
    // A space ends a field: nothing but spaces may follow it there.
    auto field_ok = [&name](std::size_t from, std::size_t to) {
        bool space = false;
        for (std::size_t i = from; i < to; ++i) {
            if (name[i] == ' ') space = true;
            else if (space) return false;
        }
        return true;
    };
    // The fields are checked apart, so the spaces that pad a short base do not count against the
    // extension.
    return field_ok(0, 8) && field_ok(8, 11);
}

}  // namespace retrodisk::gemdos
