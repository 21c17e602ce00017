// The host's main form. Its window receives the module's messages; it records every one of them
// (number, wParam, lParam, and the text of a WM_COPYDATA) and reacts as the host does.
#pragma once

#include <mutex>
#include <vector>

#include "vcl/forms.h"

namespace host {

constexpr UINT WM_HOST_LIST_EDITING = 1165;
constexpr UINT WM_HOST_CHILD_CREATED = 1166;
constexpr UINT WM_HOST_CHILD_DESTROYING = 1167;
constexpr UINT WM_HOST_FORM_READY = 1168;
constexpr UINT WM_HOST_CLOSE_CONTAINER = 1169;
constexpr UINT WM_HOST_CHILD_RESIZED = 1170;
constexpr UINT WM_HOST_RELEASE_MODULE = 2031;

struct ReceivedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    String copyDataText;  // WM_COPYDATA only
    ULONG_PTR copyDataId = 0;
};

class THostMainForm : public TForm {
    KYV_CLASS(THostMainForm, TForm)
public:
    explicit THostMainForm(TComponent* owner);

    std::vector<ReceivedMessage> Received() const;
    // The received messages with this number, in order.
    std::vector<ReceivedMessage> Received(UINT message) const;
    void ClearReceived();

protected:
    void WndProc(TMessage& message) override;

private:
    mutable std::mutex mutex_;
    std::vector<ReceivedMessage> received_;
};

}  // namespace host
