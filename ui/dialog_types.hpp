#pragma once
// The dialog types (each type's number is the index of its template) and the policies for a new
// dialog when another one is current.

#include <cstdint>

namespace ui {

enum class DialogType : std::int32_t { YesNo = 0, YesNoShop = 1, Ok = 2, Incen = 3 };

enum class DialogShow : std::int32_t {
    DONT_SHOW_IF_OTHERS_SHOWING = 0,  // the new dialog is dropped
    REPLACE_CURRENT = 1,              // the current one closes, animated
    STACK = 2,                        // the current one is hidden, and shown again later
    SHOW_PREVIOUS = 3,                // the dialog is only made current and shown again
    OVER_CURRENT = 4,                 // the current one stays visible under the new one
};

// What a template's button does in its dialog.
enum class DialogButtonRole { Yes, No, Third, Ok };

}  // namespace ui
