// The settings file reader: never crashes on any file, and what it accepts writes back to the
// same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/store/settings_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto values = engine::SettingsStore::parse(text);
    if (!values) return 0;
    auto again = engine::SettingsStore::parse(engine::SettingsStore::serialize(*values));
    if (!again || *again != *values) std::abort();
    return 0;
}
