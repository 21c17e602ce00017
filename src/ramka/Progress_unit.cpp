// The progress dialog of a worker thread and the worker's view of it.
#include "ramka/Progress_unit.h"

#include "vcl/sysutils.h"
#include "win/modules.h"

TNewProgressForm::TNewProgressForm(TComponent* owner) : TForm(owner)
{
    SetName("NewProgressForm");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(449);
    SetClientHeight(168);
    SetAutoSize(true);
    Font()->SetName("Segoe UI");
    Font()->SetHeight(-11);
    SetCaption(Application ? Application->Title() : String());
    OnShow = [this](TObject* s) { FormShow(s); };
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };

    // Top-aligned, in this order from the top: texts, gauge, animation, buttons.
    pnlTop = New<TPanel>(this);
    pnlTop->SetName("pnlTop");
    pnlTop->SetParent(this);
    pnlTop->SetBounds(0, 0, 449, 40);
    pnlTop->SetAlign(alTop);
    pnlTop->SetBevelOuter(bvNone);
    pnlTop->SetShowCaption(false);
    pnlTop->SetAutoSize(true);

    lblTitle = New<TLabel>(this);
    lblTitle->SetName("lblTitle");
    lblTitle->SetParent(pnlTop);
    lblTitle->SetBounds(0, 0, 449, 13);
    lblTitle->SetAlign(alTop);
    lblTitle->SetAlignment(taCenter);
    lblTitle->Font()->SetStyle(fsBold);
    lblTitle->SetCaption("Tytuł");
    lblTitle->SetVisible(false);

    lblDesc = New<TLabel>(this);
    lblDesc->SetName("lblDesc");
    lblDesc->SetParent(pnlTop);
    lblDesc->SetBounds(0, 13, 449, 13);
    lblDesc->SetAlign(alTop);
    lblDesc->SetAlignment(taCenter);
    lblDesc->SetWordWrap(true);
    lblDesc->SetCaption("Opis");
    lblDesc->SetVisible(false);

    progressBar = New<TCGauge>(this);
    progressBar->SetName("progressBar");
    progressBar->SetParent(this);
    progressBar->SetBounds(3, 43, 443, 25);
    progressBar->SetAlign(alTop);
    progressBar->SetAlignWithMargins(true);
    progressBar->SetBorderStyle(bsNone);
    progressBar->SetBackColor(clBtnFace);
    progressBar->SetForeColor(TColor(4144959));

    animateProgress = New<TAnimate>(this);
    animateProgress->SetName("animateProgress");
    animateProgress->SetParent(this);
    animateProgress->SetBounds(0, 71, 449, 48);
    animateProgress->SetAlign(alTop);
    animateProgress->SetStopFrame(9);
    animateProgress->SetVisible(false);

    pnlBottom = New<TPanel>(this);
    pnlBottom->SetName("pnlBottom");
    pnlBottom->SetParent(this);
    pnlBottom->SetBounds(0, 119, 449, 36);
    pnlBottom->SetAlign(alTop);
    pnlBottom->SetBevelOuter(bvNone);
    pnlBottom->SetShowCaption(false);

    btnCancel = New<TButton>(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(pnlBottom);
    btnCancel->SetBounds(358, 6, 85, 25);
    btnCancel->SetCaption("Anuluj");
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };

    btnSuspend = New<TButton>(this);
    btnSuspend->SetName("btnSuspend");
    btnSuspend->SetParent(pnlBottom);
    btnSuspend->SetBounds(0, 6, 85, 25);
    btnSuspend->SetCaption("Wstrzymaj");
    btnSuspend->OnClick = [this](TObject* s) { btnSuspendClick(s); };

    previousWindowProc = WindowProc;
    WindowProc = [this](TMessage& m) { ProgressWindowProc(m); };
}

void TNewProgressForm::ProgressWindowProc(TMessage& message)
{
    if (message.Msg != WM_PROGRESS_STEP) {
        previousWindowProc(message);
        return;
    }
    const int step = static_cast<int>(message.WParam);
    progressBar->SetProgress(step);
    lblDesc->SetCaption(IntToStr(step) + "/" + IntToStr(progressBar->MaxValue()));
    BringToFront();
    Repaint();
}

void TNewProgressForm::PlayAnimation(bool on)
{
    // A clip that cannot be opened leaves the animation still; the dialog works on without it.
    try {
        animateProgress->SetActive(on);
    } catch (const Exception&) {
        WriteDebugLog(__FILE__, "TNewProgressForm::PlayAnimation", __LINE__, "CATCH");
    }
}

void TNewProgressForm::ResumeWorker()
{
    btnSuspend->Tag = 0;
    btnSuspend->SetCaption(pauseCaption);
    ResumeThread(workerThread);
    if (animateProgress->Visible())
        PlayAnimation(true);
}

void TNewProgressForm::btnCancelClick(TObject*)
{
    if (!workerThread)
        return;
    // A paused worker would never reach the point where it looks at the flag.
    if (btnSuspend->Tag != 0)
        ResumeWorker();
    cancelled = true;
}

void TNewProgressForm::btnSuspendClick(TObject*)
{
    if (!workerThread)
        return;
    if (btnSuspend->Tag == 0) {
        SuspendThread(workerThread);
        btnSuspend->Tag = 1;
        btnSuspend->SetCaption(resumeCaption);
        if (animateProgress->Visible())
            PlayAnimation(false);
    } else {
        ResumeWorker();
    }
}

void TNewProgressForm::FormShow(TObject*)
{
    // The worker starts only once the dialog is on screen.
    if (workerThread)
        ResumeThread(workerThread);
}

void TNewProgressForm::FormCloseQuery(TObject* sender, bool& canClose)
{
    // The close box and Alt+F4 cancel; the dialog stays until the worker has ended.
    btnCancelClick(sender);
    canClose = finished;
}

void TNewProgressForm::SetAnimation(bool on)
{
    if (on) {
        progressBar->SetVisible(false);
        animateProgress->SetTop(pnlBottom->Top());
        animateProgress->SetVisible(true);
        const String exeName = ExtractFileName(Application->ExeName());
        animateProgress->SetResHandle(GetModuleHandleW(win::Utf8ToUtf16(exeName).c_str()));
        animateProgress->SetResName("ANIMATE_PROGRESS");
        PlayAnimation(true);
    } else {
        PlayAnimation(false);
        progressBar->SetVisible(true);
        animateProgress->SetVisible(false);
    }
}

// ---- progress_handle ----

void progress_handle::SetPosition(int n)
{
    position_ = n;
    if (!dialog_)
        return;
    TNewProgressForm* dialog = dialog_;
    TThread::Synchronize(nullptr, [dialog, n] {
        dialog->progressBar->SetProgress(n);
        dialog->Repaint();
    });
}

void progress_handle::SetMaximum(int n)
{
    if (!dialog_)
        return;
    TNewProgressForm* dialog = dialog_;
    TThread::Synchronize(nullptr, [dialog, n] {
        dialog->progressBar->SetMaxValue(n);
        dialog->Repaint();
    });
}

HWND progress_handle::Window() const
{
    if (!dialog_)
        return nullptr;
    if (!window_ && IsGuiThread())
        return dialog_->Handle();
    return window_;
}

bool progress_handle::Cancelled() const { return dialog_ && dialog_->cancelled; }

void progress_handle::Finish()
{
    if (!dialog_)
        return;
    dialog_->finished = true;
    TNewProgressForm* dialog = dialog_;
    TThread::Synchronize(nullptr, [dialog] { dialog->Close(); });
}
