#pragma once
// A yes/no question. Each button calls its stored callback, if one is set, then closes.

#include <functional>
#include <memory>

#include "ui/dialog.hpp"

namespace ui {

class YesNoDialog : public Dialog {
  public:
    std::function<void()> onYesClick, onNoClick;

    virtual void OnYesClick();
    virtual void OnNoClick();

    std::unique_ptr<engine::Component> cloneComponent() const override {
        return std::make_unique<YesNoDialog>(*this);
    }

  protected:
    void onButton(DialogButtonRole role) override;
};

}  // namespace ui
