// Rows dragged out of a browser are written into a fresh folder first; the
// desktop is then offered what landed there.
#pragma once

#include <string>
#include <vector>

namespace retrodisk::app {

// The paths of the files and folders directly inside `folder`, in name order;
// empty when it cannot be read.
std::vector<std::string> folder_contents(const std::string& folder);

}  // namespace retrodisk::app
