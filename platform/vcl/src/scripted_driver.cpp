#include "vcl/scripted_driver.h"

#include "vcl/dialogs.h"
#include "vcl/menus.h"

void TScriptedDriver::OnModal(const String& form, ModalStep step)
{
    std::lock_guard g(mutex_);
    steps_.push_back(Step{form, std::move(step), false});
}

void TScriptedDriver::EndModal(const String& form, TModalResult result)
{
    OnModal(form, [result](TCustomForm* f) {
        f->SetModalResult(result);
        return true;
    });
}

void TScriptedDriver::LetRun(const String& form)
{
    std::lock_guard g(mutex_);
    steps_.push_back(Step{form, nullptr, true});
}

void TScriptedDriver::AnswerBox(int answer)
{
    std::lock_guard g(mutex_);
    boxAnswers_.push_back(answer);
}

void TScriptedDriver::AnswerDialog(DialogAnswer answer)
{
    std::lock_guard g(mutex_);
    dialogAnswers_.push_back(std::move(answer));
}

void TScriptedDriver::ChooseMenuItem(const String& itemName)
{
    std::lock_guard g(mutex_);
    menuChoices_.push_back(itemName);
}

std::vector<win::MessageBoxRequest> TScriptedDriver::Boxes() const
{
    std::lock_guard g(mutex_);
    return boxes_;
}

std::vector<TScriptedDriver::ShownForm> TScriptedDriver::ModalForms() const
{
    std::lock_guard g(mutex_);
    return forms_;
}

std::vector<TScriptedDriver::ShownDialog> TScriptedDriver::Dialogs() const
{
    std::lock_guard g(mutex_);
    return dialogs_;
}

int TScriptedDriver::PendingSteps() const
{
    std::lock_guard g(mutex_);
    return static_cast<int>(steps_.size() + boxAnswers_.size() + dialogAnswers_.size() + menuChoices_.size());
}

void TScriptedDriver::Clear()
{
    std::lock_guard g(mutex_);
    steps_.clear();
    boxAnswers_.clear();
    dialogAnswers_.clear();
    menuChoices_.clear();
    boxes_.clear();
    forms_.clear();
    dialogs_.clear();
}

int TScriptedDriver::ShowMessageBox(const win::MessageBoxRequest& request)
{
    std::lock_guard g(mutex_);
    boxes_.push_back(request);
    if (!boxAnswers_.empty()) {
        int a = boxAnswers_.front();
        boxAnswers_.pop_front();
        return a;
    }
    return win::MessageBoxButtons(request.flags).front();
}

bool TScriptedDriver::Matches(const String& wanted, TCustomForm* form)
{
    return wanted.empty() || SameText(wanted, form->ClassName()) || SameText(wanted, form->Name());
}

void TScriptedDriver::ModalShown(TCustomForm* form)
{
    std::lock_guard g(mutex_);
    forms_.push_back(ShownForm{form->ClassName(), form->Name(), form->Caption(), -1, true});
}

bool TScriptedDriver::ModalIdle(TCustomForm* form)
{
    std::unique_lock lock(mutex_);
    for (auto it = steps_.begin(); it != steps_.end(); ++it) {
        if (!Matches(it->form, form))
            continue;
        if (it->letRun)
            return false;
        ModalStep action = it->action;
        steps_.erase(it);
        lock.unlock();
        if (!action(form)) {
            // Not done yet: the step waits for the next message or timer and is asked again.
            std::lock_guard again(mutex_);
            steps_.push_front(Step{form->Name().empty() ? form->ClassName() : form->Name(), action, false});
            return false;
        }
        return true;
    }
    for (auto f = forms_.rbegin(); f != forms_.rend(); ++f)
        if (f->modalResult == -1 && f->className == form->ClassName()) {
            f->scripted = false;
            break;
        }
    form->SetModalResult(mrCancel);
    return true;
}

void TScriptedDriver::ModalEnded(TCustomForm* form, int modalResult)
{
    std::lock_guard g(mutex_);
    for (auto f = forms_.rbegin(); f != forms_.rend(); ++f)
        if (f->modalResult == -1 && f->className == form->ClassName()) {
            f->modalResult = modalResult;
            break;
        }
    // A form the program ended itself uses up its waiting step.
    for (auto it = steps_.begin(); it != steps_.end(); ++it)
        if (it->letRun && Matches(it->form, form)) {
            steps_.erase(it);
            break;
        }
}

bool TScriptedDriver::ExecuteDialog(TCommonDialog* dialog)
{
    DialogAnswer answer;
    {
        std::lock_guard g(mutex_);
        dialogs_.push_back(ShownDialog{dialog->ClassName(), dialog->DialogTitle(), false});
        if (dialogAnswers_.empty())
            return false;
        answer = std::move(dialogAnswers_.front());
        dialogAnswers_.pop_front();
        dialogs_.back().answered = true;
    }
    return answer(dialog);
}

TMenuItem* TScriptedDriver::ChoosePopupItem(TPopupMenu* menu)
{
    String wanted;
    {
        std::lock_guard g(mutex_);
        if (menuChoices_.empty())
            return nullptr;
        wanted = menuChoices_.front();
        menuChoices_.pop_front();
    }
    if (wanted.empty())
        return nullptr;
    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* root) -> TMenuItem* {
        for (int i = 0; i < root->Count(); ++i) {
            TMenuItem* item = root->Items(i);
            if (SameText(item->Name(), wanted))
                return item;
            if (TMenuItem* sub = find(item))
                return sub;
        }
        return nullptr;
    };
    return find(menu->Items());
}

std::shared_ptr<TScriptedDriver> UseScriptedDriver()
{
    auto driver = std::make_shared<TScriptedDriver>();
    SetInteractionDriver(driver);
    return driver;
}
