#pragma once
// A yes/no question with a third button (the shop). Each button calls its stored callback, if one
// is set, then closes.

#include <functional>
#include <memory>

#include "ui/dialog.hpp"

namespace ui {

class YesNoShopDialog : public Dialog {
  public:
    std::function<void()> onYesClick, onNoClick, onShopClick;

    virtual void OnYesClick();
    virtual void OnNoClick();
    virtual void OnShopClick();

    std::unique_ptr<engine::Component> cloneComponent() const override {
        return std::make_unique<YesNoShopDialog>(*this);
    }

  protected:
    void onButton(DialogButtonRole role) override;
};

}  // namespace ui
