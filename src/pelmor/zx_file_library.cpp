/*
 * Sets up libspectrum on the first call and keeps the outcome, so a failure is not retried.
 */
#include "pelmor/zx_file_library.h"

#include <libspectrum.h>

namespace retrodisk::pelmor {

namespace {

libspectrum_error quiet(libspectrum_error error, const char*, va_list) { return error; }

}  // namespace

bool zx_file_library_ready() {
    static const bool ready = [] {
        // Installed first so that messages during initialisation are silenced too.
        libspectrum_error_function = quiet;
        return libspectrum_init() == LIBSPECTRUM_ERROR_NONE;
    }();
    return ready;
}

}  // namespace retrodisk::pelmor
