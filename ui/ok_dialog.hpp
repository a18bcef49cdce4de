#pragma once
// A message with an OK button, which calls its stored callback, if one is set, then closes.

#include <functional>
#include <memory>

#include "ui/dialog.hpp"

namespace ui {

class OkDialog : public Dialog {
  public:
    std::function<void()> onOkClick;

    virtual void OnOkClick();

    std::unique_ptr<engine::Component> cloneComponent() const override {
        return std::make_unique<OkDialog>(*this);
    }

  protected:
    void onButton(DialogButtonRole role) override;
};

}  // namespace ui
