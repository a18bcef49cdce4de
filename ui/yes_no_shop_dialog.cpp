/*
 * Routes three roles to their handlers, with Third as the shop; each runs its callback before
 * Close.
 */
#include "ui/yes_no_shop_dialog.hpp"

namespace ui {

void YesNoShopDialog::OnYesClick() {
    if (onYesClick) onYesClick();
    Close();
}

void YesNoShopDialog::OnNoClick() {
    if (onNoClick) onNoClick();
    Close();
}

void YesNoShopDialog::OnShopClick() {
    if (onShopClick) onShopClick();
    Close();
}

// The Ok role matches no test here, so it does nothing.
void YesNoShopDialog::onButton(DialogButtonRole role) {
    if (role == DialogButtonRole::Yes) OnYesClick();
    if (role == DialogButtonRole::No) OnNoClick();
    if (role == DialogButtonRole::Third) OnShopClick();
}

}  // namespace ui
