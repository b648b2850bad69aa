// The Fuse emulator's ZX file library, which reads .tzx tapes and .szx snapshots
// for the import: set up once, and quiet, since every failure is reported as the
// import's message.
#pragma once

namespace retrodisk::pelmor {

// True when the library is ready to use.
bool zx_file_library_ready();

}  // namespace retrodisk::pelmor
