// A build without libspectrum: .tzx tapes and .szx snapshots are refused as
// not in this build; every other ZX file is converted as always.
#include "pelmor/szx_snapshot.h"
#include "pelmor/tzx_tape.h"

namespace retrodisk::pelmor {

TapeFromTzx tzx_to_tap(std::span<const std::uint8_t>) { return {ConvertError::not_in_build, {}, {}}; }

Conversion convert_szx(std::span<const std::uint8_t>, const ZxName&) {
    Conversion refused;
    refused.error = ConvertError::not_in_build;
    return refused;
}

}  // namespace retrodisk::pelmor
