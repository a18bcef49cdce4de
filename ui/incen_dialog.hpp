#pragma once
// The rewarded-ad offer. Its yes button asks the mediation controller for the rewarded ad of
// placement 0 and closes; the no and the third ("later") buttons only close. When it starts, it
// reads the rewarded-ad readiness count once: with no rewarded ad loaded, the yes button is
// switched off (it takes no touches) and drawn white at half opacity, and stays so even if an ad
// loads while the dialog is open. Its captions follow the system language.

#include <memory>

#include "engine/core/ref.hpp"
#include "engine/overlay/widgets.hpp"
#include "ui/dialog.hpp"

namespace ui {

class IncenDialog : public Dialog {
  public:
    static constexpr engine::Color kDisabledYes{1, 1, 1, 0.5f};

    engine::Ref<engine::Button> buttonYes, buttonNo, buttonLater;
    engine::Ref<engine::Text> textYes, textNo, textLater;

    void start() override;
    virtual void OnYesClick();
    virtual void OnNoClick();
    virtual void OnLaterClick();

    void remapReferences(const CloneMap& map) override;
    std::unique_ptr<engine::Component> cloneComponent() const override {
        return std::make_unique<IncenDialog>(*this);
    }

  protected:
    void onButton(DialogButtonRole role) override;
};

}  // namespace ui
