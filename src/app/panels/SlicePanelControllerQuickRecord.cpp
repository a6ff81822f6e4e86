// The quick recorder's times in the slice panel, shown once a second while a radio is connected:
// while the slice plays its recording, the seconds left (its length minus the time since the
// panel started the playback) and the play button flashing green for half a second; while it
// records, the whole seconds since the panel started the recording.
#include "app/panels/SlicePanelController.h"

#include "app/windows/SlicePanel.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/TextField.h"

#include <QPointer>

#include <cmath>

namespace vm {

using namespace std::chrono_literals;

namespace {

double secondsSince(SlicePanelController::Date start, SlicePanelController::Date now) {
    return std::chrono::duration<double>(now - start).count();
}

}  // namespace

void SlicePanelController::adjustQuickRecordDisplay(const Slice& slice, Date now) {
    if (flashPlayBack_) {
        const double played = secondsSince(playbackStarted_, now);
        const double length = slice.sliceQRlength().value_or(0.0f);
        if (length >= played) {
            panel_->qrLengthText->setIntValue(int(std::lround(length - played)));
        }
        panel_->playbackButton->setImage(play_button_green_);
        // The black half of the flash only while the playback lasts: once it ends, the panel
        // shows whether a recording is kept, and that stays.
        DispatchQueue::main()->after(500ms, [button = QPointer<ImageButton>(panel_->playbackButton),
                                             weak = weak_from_this()] {
            const auto still = weak.lock();
            if (button && still && still->flashPlayBack_) {
                button->setImage(still->play_button_black_);
            }
        });
    }
    if (slice.sliceRecordEnabled().value_or(false)) {
        panel_->qrLengthText->setIntValue(int(secondsSince(recordingStarted_, now)));
    }
}

}  // namespace vm
