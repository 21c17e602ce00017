// Threads: the life of a TThread, and Synchronize served by whatever the GUI thread is waiting in
// (WaitFor, a modal loop, the application's message loop), with exceptions carried back.
#include <atomic>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "vcl/scripted_driver.h"
#include "vcl/threads.h"
#include "win/sync.h"

namespace {

class TLambdaThread : public TThread {
    KYV_CLASS(TLambdaThread, TThread)
public:
    using Body = std::function<void(TLambdaThread*)>;
    TLambdaThread(bool suspended, Body body, std::function<void()> destroyed = nullptr)
        : TThread(suspended), body_(std::move(body)), destroyed_(std::move(destroyed))
    {
    }
    ~TLambdaThread() override
    {
        if (destroyed_)
            destroyed_();
    }
    void SetResult(int value) { ReturnValue = value; }

protected:
    void Execute() override
    {
        if (body_)
            body_(this);
    }

private:
    Body body_;
    std::function<void()> destroyed_;
};

const DWORD kGuiThread = GetCurrentThreadId();

TEST(Threads, TheGuiThreadIsTheOneThatRunsTheApplication)
{
    EXPECT_TRUE(IsGuiThread());
    std::atomic<int> onWorker{-1};
    TOwned<TLambdaThread> t(New<TLambdaThread>(false, [&](TLambdaThread*) { onWorker = IsGuiThread() ? 1 : 0; }));
    t->WaitFor();
    EXPECT_EQ(onWorker, 0);
}

TEST(Threads, SynchronizeRunsOnTheGuiThreadWhileItWaitsForTheWorker)
{
    DWORD ranOn = 0;
    DWORD worker = 0;
    TOwned<TLambdaThread> t(New<TLambdaThread>(false, [&](TLambdaThread* self) {
        worker = GetCurrentThreadId();
        self->Synchronize([&] { ranOn = GetCurrentThreadId(); });
        self->SetResult(7);
    }));
    EXPECT_EQ(t->WaitFor(), 7);
    EXPECT_EQ(ranOn, kGuiThread);
    EXPECT_NE(worker, kGuiThread);
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(t->ThreadID(), worker);
}

TEST(Threads, AModalLoopServesSynchronize)
{
    auto driver = UseScriptedDriver();
    driver->LetRun("");  // the form waits until the worker ends it
    TOwned<TForm> form(New<TForm>(nullptr));
    bool onGui = false;
    TOwned<TLambdaThread> t(New<TLambdaThread>(false, [&](TLambdaThread* self) {
        self->Synchronize([&] {
            onGui = IsGuiThread();
            form->SetModalResult(mrOk);
        });
    }));
    EXPECT_EQ(form->ShowModal(), mrOk);
    t->WaitFor();
    EXPECT_TRUE(onGui);
    ASSERT_EQ(driver->ModalForms().size(), 1u);
    EXPECT_TRUE(driver->ModalForms()[0].scripted);
    SetInteractionDriver(nullptr);
}

DWORD RawWorker(LPVOID parameter)
{
    auto* flag = static_cast<std::atomic<bool>*>(parameter);
    TThread::Synchronize(nullptr, [&] {
        *flag = IsGuiThread();
        PostMessageW(Application->Handle(), WM_NULL, 0, 0);  // lets the message loop return
    });
    return 0;
}

TEST(Threads, AWorkerThatIsNoTThreadIsServedByTheMessageLoop)
{
    std::atomic<bool> ranOnGui{false};
    HANDLE h = CreateThread(nullptr, 0, &RawWorker, &ranOnGui, 0, nullptr);
    ASSERT_NE(h, nullptr);
    while (!ranOnGui)
        Application->HandleMessage();
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    CloseHandle(h);
}

TEST(Threads, AnExceptionOfTheSynchronizedCallIsRaisedAgainInTheWorker)
{
    std::string caught, other;
    TOwned<TLambdaThread> t(New<TLambdaThread>(false, [&](TLambdaThread* self) {
        try {
            self->Synchronize([] { throw EConvertError("zła wartość"); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
        try {
            self->Synchronize([] { throw std::runtime_error("inny"); });
        } catch (const std::runtime_error& e) {
            other = e.what();
        }
    }));
    t->WaitFor();
    EXPECT_EQ(caught, "zła wartość");
    EXPECT_EQ(other, "inny");
    EXPECT_FALSE(t->FatalException());
}

TEST(Threads, OnTheGuiThreadSynchronizeCallsAtOnce)
{
    int calls = 0;
    TThread::Synchronize(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(TThread::Synchronize(nullptr, [] { Abort(); }), EAbort);
}

TEST(Threads, SynchronizedCallsOfSeveralWorkersRunOneAtATime)
{
    int counter = 0;  // touched on the GUI thread only
    int inside = 0, overlaps = 0;
    std::vector<TOwned<TLambdaThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(New<TLambdaThread>(false, [&](TLambdaThread* self) {
            for (int k = 0; k < 25; ++k)
                self->Synchronize([&] {
                    if (inside++)
                        ++overlaps;
                    ++counter;
                    --inside;
                });
        }));
    for (auto& t : threads)
        t->WaitFor();
    EXPECT_EQ(counter, 100);
    EXPECT_EQ(overlaps, 0);
}

TEST(Threads, WaitForServesOtherMessagesSentToTheGuiThread)
{
    DWORD servedOn = 0;
    HWND window = win::CreateWindowHandle([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_USER + 5)
            return 0;
        servedOn = GetCurrentThreadId();
        return 42;
    });
    std::atomic<LRESULT> answer{0};
    TOwned<TLambdaThread> t(
        New<TLambdaThread>(false, [&](TLambdaThread*) { answer = SendMessageW(window, WM_USER + 5, 0, 0); }));
    t->WaitFor();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(servedOn, kGuiThread);
    DestroyWindow(window);
}

TEST(Threads, AnExceptionOfExecuteEndsTheThreadAndIsKept)
{
    TOwned<TLambdaThread> t(New<TLambdaThread>(false, [](TLambdaThread* self) {
        self->SetResult(3);
        throw EConvertError("przerwane");
    }));
    EXPECT_EQ(t->WaitFor(), 3);
    ASSERT_TRUE(t->FatalException());
    try {
        std::rethrow_exception(t->FatalException());
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "przerwane");
    }
}

TEST(Threads, ASuspendedThreadRunsOnlyOnceStarted)
{
    std::atomic<int> runs{0};
    TOwned<TLambdaThread> t(New<TLambdaThread>(true, [&](TLambdaThread*) { ++runs; }));
    EXPECT_FALSE(t->Started());
    EXPECT_EQ(t->Handle(), nullptr);
    EXPECT_THROW(t->WaitFor(), EThread);
    t->Start();
    EXPECT_THROW(t->Start(), EThread);
    t->WaitFor();
    EXPECT_EQ(runs, 1);

    // Never started: freeing it neither runs nor waits.
    TOwned<TLambdaThread> idle(New<TLambdaThread>(true, [&](TLambdaThread*) { ++runs; }));
    idle.reset();
    EXPECT_EQ(runs, 1);
}

TEST(Threads, FreeingARunningThreadTerminatesItAndWaits)
{
    std::promise<void> running;
    std::atomic<bool> sawTerminate{false};
    auto* t = New<TLambdaThread>(false, [&](TLambdaThread* self) {
        running.set_value();
        while (!self->Terminated())
            std::this_thread::yield();
        sawTerminate = true;
    });
    running.get_future().wait();
    t->Free();
    EXPECT_TRUE(sawTerminate);

    // Terminated before it ran: Execute is skipped.
    std::atomic<int> runs{0};
    TOwned<TLambdaThread> early(New<TLambdaThread>(true, [&](TLambdaThread*) { ++runs; }));
    early->Terminate();
    early->Start();
    early->WaitFor();
    EXPECT_EQ(runs, 0);
}

TEST(Threads, AFreeOnTerminateThreadRunsOnTerminateOnTheGuiThreadAndFreesItself)
{
    std::promise<void> destroyed;
    bool done = false, fromItself = false, onGui = false;
    auto* t = New<TLambdaThread>(true, nullptr, [&] { destroyed.set_value(); });
    t->FreeOnTerminate = true;
    t->OnTerminate = [&](TObject* sender) {
        done = true;
        fromItself = sender == t;
        onGui = IsGuiThread();
        PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    };
    EXPECT_THROW(t->WaitFor(), EThread);  // not started
    t->Start();
    while (!done)
        Application->HandleMessage();
    destroyed.get_future().wait();
    EXPECT_TRUE(fromItself);
    EXPECT_TRUE(onGui);
}

}  // namespace
