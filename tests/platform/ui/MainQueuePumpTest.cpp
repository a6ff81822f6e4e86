/*
 * Tests that work given to the main DispatchQueue from other threads runs on the GUI thread
 * through Qt's event loop: in order, inside a modal dialog's nested loop, and for sync calls that
 * a worker blocks on. runLoop runs a local loop with a timer that fails the test and quits if
 * nothing else does.
 */
#include "platform/core/DispatchQueue.h"
#include "support/QtEvents.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vm {
namespace {

// Runs the Qt loop until `loop` quits, with a guard that ends a test that hangs.
void runLoop(QEventLoop& loop) {
    // The guard timer is tied to the loop as its context, so it is dropped when the loop goes.
    QTimer::singleShot(test::kQtWaitMs, &loop, [&loop] {
        ADD_FAILURE() << "the event loop was not quit";
        loop.quit();
    });
    loop.exec();
}

TEST(MainQueuePump, TasksFromAWorkerRunOnTheGuiThreadInOrder) {
    QEventLoop loop;
    std::vector<int> order;
    bool allOnGuiThread = true;
    constexpr int kTasks = 200;
    std::thread worker([&] {
        for (int i = 0; i < kTasks; ++i) {
            // Each task captures its own i. The last one quits the loop, which shows that all 200
            // ran first, in order.
            DispatchQueue::main()->async([&, i] {
                allOnGuiThread = allOnGuiThread && isMainThread() &&
                                 QThread::currentThread() == QApplication::instance()->thread() &&
                                 DispatchQueue::main()->isCurrent();
                order.push_back(i);
                if (i == kTasks - 1) {
                    loop.quit();
                }
            });
        }
    });
    runLoop(loop);
    worker.join();
    ASSERT_EQ(order.size(), std::size_t(kTasks));
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_EQ(order[std::size_t(i)], i);
    }
    EXPECT_TRUE(allOnGuiThread);
}

TEST(MainQueuePump, TasksRunInsideAModalDialogsLoop) {
    QDialog dialog;
    bool ranInDialog = false;
    // Fires only once dialog.exec's loop runs. The worker is joined here, so the task is posted
    // from inside that loop and must run there.
    QTimer::singleShot(0, &dialog, [&] {
        std::thread worker([&] {
            DispatchQueue::main()->async([&] {
                ranInDialog = dialog.isVisible() && isMainThread();
                dialog.accept();
            });
        });
        worker.join();
    });
    // A fallback that makes exec return Rejected instead of hanging.
    QTimer::singleShot(test::kQtWaitMs, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(ranInDialog);
}

TEST(MainQueuePump, SyncFromAWorkerIsAnsweredByTheLoop) {
    QEventLoop loop;
    std::atomic<int> answer = 0;
    std::thread worker([&] {
        // The worker blocks until the GUI loop runs the lambda. 42 proves it ran on the main
        // thread.
        answer = DispatchQueue::main()->syncResult([] { return isMainThread() ? 42 : -1; });
        DispatchQueue::main()->async([&loop] { loop.quit(); });
    });
    runLoop(loop);
    runMainUntil([&] { return answer != 0; });  // frees a worker that the loop left waiting
    worker.join();
    EXPECT_EQ(answer, 42);
}

}  // namespace
}  // namespace vm
