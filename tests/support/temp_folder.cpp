/*
 * Makes a uniquely named folder on construction and deletes it with all its contents on
 * destruction.
 */
#include "tests/support/temp_folder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "maze-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("could not make a folder in " + pattern);
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
