// A loop device whose reads fail in chosen byte ranges (faulty_fuse under it,
// set up by support/faulty_loop.sh), removed with the object.
#pragma once

#include <string>

namespace retrodisk::test {

class FaultyLoop {
public:
    // `ranges`: "POS+SIZE,POS+SIZE..." in bytes of `image`, or "-".
    FaultyLoop(const std::string& image, const std::string& ranges);
    ~FaultyLoop();
    FaultyLoop(const FaultyLoop&) = delete;
    FaultyLoop& operator=(const FaultyLoop&) = delete;

    // Empty when this machine cannot make it (not root, no FUSE, no loop device):
    // the test skips then. why_not() says what failed.
    const std::string& device() const { return device_; }
    const std::string& why_not() const { return why_not_; }

private:
    std::string dir_;
    std::string device_;
    std::string why_not_;
};

}  // namespace retrodisk::test
