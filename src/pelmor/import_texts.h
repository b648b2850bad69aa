// Messages and lines of the import, the erase and the geometry guess, built
// once for the window and the command line.
#pragma once

#include <cstdint>
#include <string>

#include "pelmor/pelmor_texts.h"
#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

// A converter's refusal; detail names the machine or the tape block when the
// refusal is about one.
MessageText convert_message(ConvertError error, const std::string& detail = {});
MessageText file_load_error_message();                        // "File load error!" / "Problem"
MessageText no_place_message();                               // "No place in pelmor!" / "Save error"
MessageText no_catalogue_place_message();                     // "No place in CAT!" / "Save error"
MessageText name_exists_message(const std::string& name);     // "Name already exists!" / the name
MessageText not_written_message(const std::string& name);     // "Write error on the medium!" / the name
MessageText not_last_file_message(const std::string& name);   // "Not last file!" / the name

std::string erased_line(int count);                 // "2 files erased."
std::string guess_candidate_line(std::uint32_t p);  // "544 is Sec/tr*Heads "
std::string guess_found_line(std::uint32_t p);      // "544 guess... "
std::string not_guessed_line();                     // "Not guessed."

// The 15 name bytes as text.
std::string name_text(const ZxName& name);

}  // namespace retrodisk::pelmor
