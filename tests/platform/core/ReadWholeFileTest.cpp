// Files read whole: only regular files, only up to a limit, and the refusal made before anything
// is read, so that a FIFO, a device or a huge file in the place of a settings file can neither
// hold the start nor fill the memory.
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vm {
namespace {

namespace fs = std::filesystem;

class ReadWholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(std::getenv("HOME")) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
    }
    fs::path folder;
};

TEST_F(ReadWholeFile, OnlyRegularFilesWithinTheLimitAreRead) {
    const fs::path plain = folder / "plain";
    ASSERT_TRUE(writeFileAtomically(plain, "0123456789"));
    const fs::path link = folder / "link";
    fs::create_symlink(plain, link);
    const fs::path fifo = folder / "fifo";  // nobody writes to it: opening it would wait for ever
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = folder / "sparse";  // larger than the limit, without using the disk
    ASSERT_TRUE(writeFileAtomically(sparse, ""));
    fs::resize_file(sparse, kReadWholeFileLimit + 1);

    const struct {
        const char* name;
        fs::path path;
        std::size_t limit;
        std::optional<std::string> bytes;
        int code;
    } cases[] = {
        {"regular", plain, kReadWholeFileLimit, "0123456789", 0},
        {"at the limit", plain, 10, "0123456789", 0},
        {"a link to a regular file", link, kReadWholeFileLimit, "0123456789", 0},
        {"missing", folder / "none", kReadWholeFileLimit, std::nullopt, ENOENT},
        {"over the limit", plain, 9, std::nullopt, EFBIG},
        {"beyond the default limit", sparse, kReadWholeFileLimit, std::nullopt, EFBIG},
        {"a FIFO", fifo, kReadWholeFileLimit, std::nullopt, EINVAL},
        {"a folder", folder, kReadWholeFileLimit, std::nullopt, EINVAL},
        {"a device", "/dev/zero", kReadWholeFileLimit, std::nullopt, EINVAL},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_EQ(readWholeFile(c.path, &error, c.limit), c.bytes) << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
    }
}

// Files of /proc tell no size: they are read to their end all the same.
TEST_F(ReadWholeFile, AFileWithoutASizeIsReadToItsEnd) {
    const auto status = readWholeFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("VmRSS:"), std::string::npos);
    Error error;
    EXPECT_FALSE(readWholeFile("/proc/self/status", &error, 16));
    EXPECT_EQ(error.code, EFBIG);
}

// The program's first read at start: the user's folder settings. A FIFO in their place leaves
// the documents folder at its default instead of holding the start.
TEST_F(ReadWholeFile, AFifoInPlaceOfTheFolderSettingsIsPassedOver) {
    const fs::path settings = paths::configHome() / "user-dirs.dirs";
    fs::create_directories(settings.parent_path());
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    EXPECT_EQ(paths::documentsFolder(), fs::path(std::getenv("HOME")) / "Documents");
    fs::remove(settings);
}

}  // namespace
}  // namespace vm
