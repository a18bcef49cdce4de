// The settings file reader: never crashes on any file, and what it accepts writes back to the
// same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/store/settings_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SettingsText first = engine::readSettingsText(text);
    if (first.laterVersion) return 0;
    engine::SettingsText again = engine::readSettingsText(engine::writeSettingsText(first.values));
    if (!again.skipped.empty() || again.values != first.values) std::abort();
    return 0;
}
