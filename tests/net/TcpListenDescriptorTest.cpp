// A listener that runs out of descriptors part-way leaves none of its own open. Its own program:
// it lowers the process's descriptor limit.
#include "TcpTestSupport.h"

#include "net/PosixError.h"
#include "support/QueueBarrier.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <set>

namespace vm::test {
namespace {

// The descriptors open in the process (probed, so that looking opens none).
std::set<int> openDescriptors() {
    std::set<int> open;
    for (int fd = 0; fd < 4096; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) {
            open.insert(fd);
        }
    }
    return open;
}

// True while a descriptor of the process is a listening socket.
bool anyListening() {
    for (const int fd : openDescriptors()) {
        int accepting = 0;
        socklen_t size = sizeof accepting;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting) {
            return true;
        }
    }
    return false;
}

// Lowers the soft descriptor limit so that exactly `count` more descriptors can be opened, and
// puts it back when it goes.
class DescriptorBudget {
public:
    explicit DescriptorBudget(int count) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const std::set<int> open = openDescriptors();
        rlim_t limit = 0;
        for (int free = 0;; ++limit) {
            if (!open.contains(static_cast<int>(limit)) && free++ == count) {
                break;
            }
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorBudget() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorBudget(const DescriptorBudget&) = delete;
    DescriptorBudget& operator=(const DescriptorBudget&) = delete;

private:
    rlimit saved_{};
};

// Listening on both families takes four descriptors: the IPv4 socket, the IPv6 socket, and one
// for each of their accept sources.
struct BudgetCase {
    const char* name;
    int descriptors;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class TcpListenOutOfDescriptors : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(TcpListenOutOfDescriptors, LeavesNoListeningSocketBehind) {
    auto delegate = std::make_shared<RecordingDelegate>();
    const DispatchQueuePtr socketQueue = DispatchQueue::serial("listener");
    auto sock = TcpSocket::create(delegate, DispatchQueue::main(), socketQueue);
    // Whatever the dispatch layer opens on first use is open before the count.
    ASSERT_TRUE(sock->acceptOnPort(0));
    sock->disconnect();
    // Its listening descriptors (and those of the case before) close on the socket queue once
    // their cancels arrive, which can be after a barrier: the count and the budget wait for them.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        queueBarrier(socketQueue);
    } while (anyListening() && std::chrono::steady_clock::now() < settled);
    ASSERT_FALSE(anyListening());
    delegate->disconnects.clear();
    const std::set<int> before = openDescriptors();

    Error error;
    {
        DescriptorBudget budget(GetParam().descriptors);
        EXPECT_FALSE(sock->acceptOnPort(0, &error));
    }
    EXPECT_EQ(error.domain, kPosixErrorDomain);
    EXPECT_EQ(error.code, EMFILE);
    // The sources' cancel handlers close their descriptors on the socket queue; a cancel may
    // reach that queue from the dispatch layer's own thread after a barrier has passed, so the
    // wait is for the descriptors themselves.
    // A descriptor of the first listen may still close meanwhile (its cancel, too, can come
    // late): what must not be left is one that was not open before.
    const auto leftOpen = [&] {
        std::vector<int> opened;
        const std::set<int> now = openDescriptors();
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::back_inserter(opened));
        return opened;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        queueBarrier(socketQueue);
    } while (!leftOpen().empty() && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(leftOpen(), std::vector<int>{}) << "descriptors still open after 30 s";
    EXPECT_TRUE(sock->isDisconnected());
    EXPECT_TRUE(delegate->disconnects.empty()) << "a refused listen reports nothing";

    // The socket can listen again once descriptors are there.
    ASSERT_TRUE(sock->acceptOnPort(0, &error)) << error.description;
    sock->disconnect();
}

INSTANTIATE_TEST_SUITE_P(Budgets, TcpListenOutOfDescriptors,
                         ::testing::Values(BudgetCase{"NoSocket", 0},
                                           BudgetCase{"IPv4SocketOnly", 1},
                                           BudgetCase{"BothSocketsNoSource", 2},
                                           BudgetCase{"IPv4SourceOnly", 3}),
                         [](const auto& budget) { return std::string(budget.param.name); });

}  // namespace
}  // namespace vm::test
