/*
 * Sends the Ok role to its handler and ignores other roles.
 */
#include "ui/ok_dialog.hpp"

namespace ui {

void OkDialog::OnOkClick() {
    if (onOkClick) onOkClick();
    Close();
}

void OkDialog::onButton(DialogButtonRole role) {
    if (role == DialogButtonRole::Ok) OnOkClick();
}

}  // namespace ui
