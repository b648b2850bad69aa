// What this build carries of the features optional libraries bring: a test of
// one checks the feature where it is built and its "not in this build" message
// where it is not.
#pragma once

#include <gtest/gtest.h>

namespace retrodisk::test {

constexpr bool archive_built = RETRODISK_ARCHIVE_BUILT;        // xz, zstd, bzip2, zip
constexpr bool zx_library_built = RETRODISK_ZX_LIBRARY_BUILT;  // .tzx, .szx

// The fixture of tests of what libspectrum reads: skipped without it.
class NeedsZxLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        if (!zx_library_built) GTEST_SKIP() << "libspectrum is not in this build";
    }
};

}  // namespace retrodisk::test
