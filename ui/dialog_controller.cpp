/*
 * Turns requests for dialogs into copies of templates and keeps track of which one is in front. A
 * typed request copies the template, fills in its texts and listeners, and hands it to ShowDialog,
 * which applies the policy for an open dialog, puts the new one on the stack and shows it. When
 * the front dialog reports its close, OnOneDialogClosed pops it and shows the one beneath.
 * `current` and `dialogs` must move together, since the pop takes the top entry for the current
 * dialog.
 */
#include "ui/dialog_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "ui/c_extension.hpp"
#include "ui/clone_map.hpp"
#include "ui/incen_dialog.hpp"
#include "ui/ok_dialog.hpp"
#include "ui/yes_no_dialog.hpp"
#include "ui/yes_no_shop_dialog.hpp"

namespace ui {

DialogController* DialogController::instance = nullptr;

namespace {

// A static outlives the objects of a world, so the engine is given a way to clear it besides
// onDestroy.
const engine::ClassReset gResetDialogController([] { DialogController::instance = nullptr; });

}  // namespace

void DialogController::awake() {
    if (!instance)
        instance = this;
    else if (instance != this)
        runtime().world().destroy(&gameObject());
    runtime().world().setSurviveSceneLoads(&gameObject());
}

void DialogController::onDestroy() {
    // The test keeps a surplus controller, destroyed in awake, from clearing the pointer to the
    // one in use.
    if (instance == this) instance = nullptr;
}

void DialogController::ShowDialog(int type) {
    ShowDialog(GetDialog(DialogType(type)), DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void DialogController::ShowDialog(DialogType type, DialogShow option) {
    ShowDialog(GetDialog(type), option);
}

void DialogController::ShowDialog(Dialog* dialog, DialogShow option) {
    if (!dialog) return;
    // SHOW_PREVIOUS brings back a dialog that is already subscribed and on the stack; hooking it
    // again would double its handlers and its entry.
    bool hook = option != DialogShow::SHOW_PREVIOUS;
    if (Dialog* front = current.get()) {
        switch (option) {
            case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
                // The copy was made before the policy was known, so a refused one has to be
                // destroyed here.
                runtime().world().destroy(&dialog->gameObject());
                return;
            case DialogShow::REPLACE_CURRENT:
                // With a hiding clip the old dialog outlives this call: the stack goes from [A] to
                // [A, B], and A's onDestroy later cuts it to [B]. A's close is ignored by then,
                // because B is current.
                front->Close();
                break;
            case DialogShow::STACK:
                front->Hide();
                break;
            case DialogShow::SHOW_PREVIOUS:
            // The front dialog stays open underneath. When it comes back later, Show finds it out
            // of "Idle" and leaves it as it is.
            case DialogShow::OVER_CURRENT:
                break;
        }
    }
    current = dialog;
    if (hook) {
        const engine::Ref<DialogController> self(this);
        dialog->onDialogOpened.subscribe([self](Dialog* d) {
            if (DialogController* c = self.get()) c->OnOneDialogOpened(d);
        });
        dialog->onDialogClosed.subscribe([self](Dialog* d) {
            if (DialogController* c = self.get()) c->OnOneDialogClosed(d);
        });
        dialogs.push_back(dialog);
    }
    if (Dialog* front = current.get()) front->Show();
    onDialogsOpened.raise();
}

Dialog* DialogController::GetDialog(DialogType type) {
    const auto index = std::size_t(type);
    // With the four templates of buildDialogTemplates, type 4 fails the range test, and the null
    // result makes ShowDialog do nothing.
    Dialog* base = index < baseDialogs.size() ? baseDialogs[index].get() : nullptr;
    if (!base) {
        engine::Log::error("DialogController: no dialog template for type " +
                           std::to_string(int(type)));
        return nullptr;
    }
    base->dialogType = type;
    engine::GameObject& source = base->gameObject();
    engine::GameObject* copy = runtime().world().clone(source);
    copy->setPosition(gameObject().position());
    copy->setRotation(gameObject().rotation());
    // The copy's references still point into the template: point them into the copy.
    const CloneMap map(source, *copy);
    // This has to happen before a caller fills in texts, which would otherwise be written into the
    // template and show up in later copies. The root is added to the list because the dialog
    // component sits on it.
    std::vector<engine::GameObject*> objects = copy->descendants();
    objects.insert(objects.begin(), copy);
    for (engine::GameObject* o : objects)
        for (Dialog* d : o->getComponents<Dialog>()) d->remapReferences(map);
    return copy->getComponent<Dialog>();
}

template <typename T>
T* DialogController::typedDialog(DialogType type, const char* request) {
    Dialog* dialog = GetDialog(type);
    if (!dialog) return nullptr;
    // A mismatch leaves `typed` null, so after the copy is dropped the caller gets null and stops.
    auto* typed = dynamic_cast<T*>(dialog);
    if (!typed) {
        engine::Log::error(std::string("DialogController.") + request + ": the template of type " +
                           std::to_string(int(type)) + " is a dialog of another kind");
        runtime().world().destroy(&dialog->gameObject());
    }
    return typed;
}

void DialogController::fill(const engine::ObjectRef& textObject, const std::string& value) {
    if (engine::GameObject* o = textObject.get()) CExtension::SetText(o, value);
}

void DialogController::ShowYesNoDialog(const std::string& title, const std::string& content,
                                       Listener onYesListener, Listener onNoListenter,
                                       DialogShow option) {
    // The listeners go in before ShowDialog, so they are in place once the buttons can be clicked.
    // If the policy refuses the dialog, they go with the copy and never run.
    auto* dialog = typedDialog<YesNoDialog>(DialogType::YesNo, "ShowYesNoDialog");
    if (!dialog) return;
    fill(dialog->title, title);
    fill(dialog->message, content);
    dialog->onYesClick = std::move(onYesListener);
    dialog->onNoClick = std::move(onNoListenter);
    ShowDialog(dialog, option);
}

void DialogController::ShowYesNoShopDialog(const std::string& title, const std::string& content,
                                           const std::string& yestext, const std::string& notext,
                                           Listener onYesListener, Listener onNoListenter,
                                           Listener onShopListenter, DialogShow option) {
    auto* dialog = typedDialog<YesNoShopDialog>(DialogType::YesNoShop, "ShowYesNoShopDialog");
    if (!dialog) return;
    fill(dialog->title, title);
    fill(dialog->message, content);
    fill(dialog->yestext, yestext);
    fill(dialog->notext, notext);
    dialog->onYesClick = std::move(onYesListener);
    dialog->onNoClick = std::move(onNoListenter);
    dialog->onShopClick = std::move(onShopListenter);
    ShowDialog(dialog, option);
}

void DialogController::ShowOkDialog(const std::string& title, const std::string& content,
                                    Listener onOkListener, DialogShow option) {
    auto* dialog = typedDialog<OkDialog>(DialogType::Ok, "ShowOkDialog");
    if (!dialog) return;
    fill(dialog->title, title);
    fill(dialog->message, content);
    dialog->onOkClick = std::move(onOkListener);
    ShowDialog(dialog, option);
}

void DialogController::ShowIncenDialog(const std::string& title, const std::string& content,
                                       DialogShow option) {
    auto* dialog = typedDialog<IncenDialog>(DialogType::Incen, "ShowIncenDialog");
    if (!dialog) return;
    fill(dialog->title, title);
    fill(dialog->message, content);
    ShowDialog(dialog, option);
}

void DialogController::CloseCurrentDialog() {
    if (Dialog* d = current.get()) d->Close();
}

void DialogController::CloseDialog(DialogType type) {
    // Looks at the front dialog only; one of this type further down the stack stays.
    if (Dialog* d = current.get(); d && d->dialogType == type) d->Close();
}

bool DialogController::IsDialogShowing() const {
    // Stays true while the hiding clip plays, as `current` is cleared only when DoClose reports
    // the close. A DONT_SHOW_IF_OTHERS_SHOWING request in that time is still refused.
    return current.get() != nullptr;
}

bool DialogController::IsDialogShowing(DialogType type) const {
    const Dialog* d = current.get();
    return d && d->dialogType == type;
}

void DialogController::OnOneDialogOpened(Dialog*) {}

void DialogController::OnOneDialogClosed(Dialog* dialog) {
    // Passes over the second report of a dialog, from its onDestroy, and the close of one that has
    // been replaced.
    if (!dialog || dialog != current.get()) return;
    current = nullptr;
    if (!dialogs.empty()) dialogs.pop_back();
    if (onDialogsClosed.hasSubscribers() && dialogs.empty()) onDialogsClosed.raise();
    // With [A, B] and B closed, the pop leaves [A], and A becomes current again without a second
    // entry.
    if (!dialogs.empty()) ShowDialog(dialogs.back().get(), DialogShow::SHOW_PREVIOUS);
}

}  // namespace ui
