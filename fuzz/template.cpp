// Level templates are edited by hand and loaded from the asset folder: the reader must survive
// anything, and whatever it accepts must write out and read back as the same tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/store/template.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Result<engine::TemplateNode> first = engine::parseTemplate(text);
    if (!first.ok()) {
        if (first.error().empty()) std::abort();  // a rejection always says why
        return 0;
    }
    const std::string written = engine::writeTemplate(first.value(), "fuzz");
    engine::Result<engine::TemplateNode> second = engine::parseTemplate(written);
    if (!second.ok() || !(second.value() == first.value())) std::abort();
    if (engine::writeTemplate(second.value(), "fuzz") != written) std::abort();
    return 0;
}
