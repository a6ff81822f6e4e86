#pragma once
// Asks the open radio for the client's missing slice A or B: the new slice takes the other one's
// frequency, receive antenna and mode when the client has it, else the radio's defaults. The
// command is sent on the main queue, after the caller has returned. Main thread only.
#include "app/control/SliceRequest.h"

#include <memory>

namespace vm {

class ClientSession;

class MissingSliceRequest : public SliceRequest,
                            public std::enable_shared_from_this<MissingSliceRequest> {
public:
    explicit MissingSliceRequest(std::shared_ptr<const ClientSession> session);

    bool needDoroVFO(int vfo) override;

private:
    const std::shared_ptr<const ClientSession> session_;
};

}  // namespace vm
