/*
 * Routes Yes and No presses to their handlers, which run the callback before Close; other roles do
 * nothing.
 */
#include "ui/yes_no_dialog.hpp"

namespace ui {

void YesNoDialog::OnYesClick() {
    if (onYesClick) onYesClick();
    Close();
}

void YesNoDialog::OnNoClick() {
    if (onNoClick) onNoClick();
    Close();
}

void YesNoDialog::onButton(DialogButtonRole role) {
    if (role == DialogButtonRole::Yes) OnYesClick();
    if (role == DialogButtonRole::No) OnNoClick();
}

}  // namespace ui
