// The host's main form. Its window receives the module's messages; it records every one of them
// (number, wParam, lParam, and the text of a WM_COPYDATA) and reacts as the host does.
#pragma once

#include <mutex>
#include <vector>

#include "hostapi/host_messages.h"
#include "vcl/forms.h"

namespace host {

using ::WM_HOST_CHILD_CREATED;
using ::WM_HOST_CHILD_DESTROYING;
using ::WM_HOST_CHILD_RESIZED;
using ::WM_HOST_CLOSE_CONTAINER;
using ::WM_HOST_FORM_READY;
using ::WM_HOST_LIST_EDITING;
using ::WM_HOST_RELEASE_MODULE;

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
