// The one rule that turns a PC file name, a typed folder name or a name given
// in the mount into the 8.3 name stored on a FAT volume. Letters become capitals;
// every non-ASCII character (a UTF-8 sequence, or a stray byte of another code
// page) and every space or character a FAT name cannot hold becomes "_"; leading
// dots and spaces are dropped; the last dot separates the extension and other
// dots are dropped, as mtools makes its short names; the name is cut to 8 and
// the extension to 3. What is stored is always a name fsck.fat accepts, also on
// an Atari volume (ASCII only, never 0xE5, 0x00 or a space first). A name that
// collides with one in the folder is refused as existing: never replaced, never
// numbered into a second name for the same file.
#pragma once

#include <string>

#include "gemdos/directory.h"

namespace retrodisk::gemdos {

struct ShortName {
    StoredName stored{};
    bool valid = false;  // false: nothing of the name is left to store (".", "..", "")
    bool exact = false;  // the stored name reads back as the given one, case aside
};

ShortName short_name(const std::string& text);

// The 11 bytes fsck.fat takes for a file or folder: ASCII, no character FAT
// forbids, no dot, no space first nor inside a field, and the 0x05 mark for a
// first byte 0xE5 being the only control byte.
bool valid_short_name(const StoredName& name);

// Characters a short name cannot hold: "*+,/:;<=>?[\]| and control characters.
bool forbidden_name_character(char c);

}  // namespace retrodisk::gemdos
