#pragma once
// The dialog manager: one persistent controller that keeps a template for each dialog type, makes
// a fresh copy for every request, decides by a policy what happens to a dialog already open,
// keeps the open dialogs on a stack, and shows the previous dialog again when the top one closes.
//
// It lives in the first scene and survives scene loads; screens reach it through `instance`, and
// controls through ShowDialog(int), which opens a dialog of a type number with the default policy.
// A dialog is an object of the scene it opens in: the controller holds references only, and a
// dialog torn down with its scene leaves the stack as a closed one does.
//
// Failures are logged and the game goes on: a type number without a template, or a template of
// another class than a typed request needs, shows nothing. A missing text object is skipped.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "ui/callback.hpp"
#include "ui/dialog.hpp"
#include "ui/dialog_types.hpp"
#include "ui/rewarded_ads.hpp"

namespace ui {

class IncenDialog;
class OkDialog;
class YesNoDialog;
class YesNoShopDialog;

class DialogController : public engine::Component {
  public:
    using Listener = std::function<void()>;

    // The dialog in front; a destroyed dialog reads as none.
    engine::Ref<Dialog> current;
    // The templates, by DialogType number.
    std::vector<engine::Ref<Dialog>> baseDialogs;
    Callback<> onDialogsOpened;                // whenever a dialog is shown through the controller
    Callback<> onDialogsClosed;                // when the last dialog on the stack closes
    std::vector<engine::Ref<Dialog>> dialogs;  // the stack, top last
    // How the rewarded-ad offer reaches the ad layer.
    RewardedAds rewardedAds;
    static DialogController* instance;

    // Becomes `instance`, or goes if another controller already is; survives scene loads.
    void awake() override;
    void onDestroy() override;

    // The entry point for controls: a dialog of that type number, DONT_SHOW_IF_OTHERS_SHOWING.
    void ShowDialog(int type);
    void ShowDialog(DialogType type, DialogShow option);
    void ShowDialog(Dialog* dialog, DialogShow option);
    // A new copy of the type's template, top-level at the controller's position; none (logged)
    // for a type without a template.
    Dialog* GetDialog(DialogType type);

    void ShowYesNoDialog(const std::string& title, const std::string& content,
                         Listener onYesListener, Listener onNoListenter, DialogShow option);
    void ShowYesNoShopDialog(const std::string& title, const std::string& content,
                             const std::string& yestext, const std::string& notext,
                             Listener onYesListener, Listener onNoListenter,
                             Listener onShopListenter, DialogShow option);
    void ShowOkDialog(const std::string& title, const std::string& content, Listener onOkListener,
                      DialogShow option);
    void ShowIncenDialog(const std::string& title, const std::string& content, DialogShow option);

    void CloseCurrentDialog();
    void CloseDialog(DialogType type);
    bool IsDialogShowing() const;
    bool IsDialogShowing(DialogType type) const;

    void OnOneDialogOpened(Dialog* dialog);
    void OnOneDialogClosed(Dialog* dialog);

  private:
    // A copy of the type's template as a T, or none (the copy dropped, logged) when it is not.
    template <typename T>
    T* typedDialog(DialogType type, const char* request);
    static void fill(const engine::ObjectRef& textObject, const std::string& value);
};

}  // namespace ui
