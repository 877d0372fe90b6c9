// The safe write against what a path can name, and the data-folder check against each way a folder
// can fail, with the failures injected so that they happen as root as well.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vh {
namespace {

TEST(SafeWrite, OnlyARegularFileIsEverReplaced) {
    test::TempDir dir;
    // A link to a file: the file gets the text, the link stays a link.
    test::writeFile(dir / "real.json", "old");
    fs::create_symlink(dir / "real.json", dir / "link.json");
    ASSERT_TRUE(writeFileSafely(realFileOps(), dir / "link.json", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(test::readFile(dir / "real.json"), "new");

    // A FIFO, as /dev/stdout is under a pipe: written to, not replaced.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return test::readFile(dir / "pipe"); });
    EXPECT_TRUE(writeFileSafely(realFileOps(), dir / "pipe", "through the pipe"));
    EXPECT_EQ(reader.get(), "through the pipe");
    EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);

    // A folder is refused and left as it is.
    fs::create_directories(dir / "folder");
    std::string why;
    EXPECT_FALSE(writeFileSafely(realFileOps(), dir / "folder", "x", ".tmp", &why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(fs::exists(dir / "folder.tmp"));
}

// The game's own files: a link in a file's place is moved aside and never written through, and
// nothing but a regular file is replaced.
TEST(SafeWrite, TheGamesOwnFilesAreNeverWrittenThroughALink) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;
        bool written;
        const char* says;  // the failure, when not written
    };
    const Case cases[] = {
        {"a link to a file outside",
         [](const fs::path& d) { fs::create_symlink(d / "outside" / "passwd", d / "data" / "save.json"); },
         true, ""},
        {"a dangling link",
         [](const fs::path& d) { fs::create_symlink(d / "nowhere", d / "data" / "save.json"); }, true, ""},
        {"a link where the temporary file goes",
         [](const fs::path& d) {
             fs::create_symlink(d / "outside" / "passwd", d / "data" / "save.json.tmp");
         },
         true, ""},
        {"a link to a folder",
         [](const fs::path& d) { fs::create_directory_symlink(d / "outside", d / "data" / "save.json"); },
         true, ""},
        {"a FIFO",
         [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "data" / "save.json").c_str(), 0600), 0); }, false,
         "not a regular file"},
        {"a folder", [](const fs::path& d) { fs::create_directories(d / "data" / "save.json"); }, false,
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "outside");
        test::writeFile(dir / "outside" / "passwd", "root:x:0:0");
        c.make(dir.path());
        const fs::path file = dir / "data" / "save.json";
        std::string why;
        EXPECT_EQ(writeDataFileSafely(realFileOps(), file, "{}", ".tmp", &why), c.written) << why;
        EXPECT_EQ(test::readFile(dir / "outside" / "passwd"), "root:x:0:0");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), fs::directory_iterator()), 1)
            << "nothing written beside what a link names";
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        if (c.written) {
            EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
            EXPECT_EQ(test::readFile(file), "{}");
        } else {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::regular);
        }
    }
    // A second link finds the first one's place taken and goes beside it.
    test::TempDir dir;
    test::writeFile(dir / "target", "kept");
    fs::create_symlink(dir / "target", dir / "save.json.link");
    fs::create_symlink(dir / "target", dir / "save.json");
    ASSERT_TRUE(writeDataFileSafely(realFileOps(), dir / "save.json", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "save.json.link"));
    EXPECT_TRUE(fs::is_symlink(dir / "save.json.link-2"));
    EXPECT_EQ(test::readFile(dir / "target"), "kept");
}

// Every read is of a regular file up to a cap, and what is not one is refused at once: a FIFO
// nobody writes to or a device that never ends would block or fill the memory.
TEST(FileRead, OnlyARegularFileUpToTheCapIsRead) {
    test::TempDir dir;
    test::writeFile(dir / "small", "12345");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "small", dir / "link");
    struct Case {
        const char* name;
        size_t cap;
        std::optional<std::string> text;
        const char* why;
    };
    const Case cases[] = {
        {"small", 5, "12345", ""},
        {"link", 5, "12345", ""},
        {"small", 4, std::nullopt, "it is larger than 4 bytes"},
        {"pipe", kReadCap, std::nullopt, "it is not a regular file"},
        {"zero", kReadCap, std::nullopt, "it is not a regular file"},
        {"folder", kReadCap, std::nullopt, "it is a folder, not a file"},
        {"missing", kReadCap, std::nullopt, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
        errno = 0;
        const std::optional<std::string> text = realFileOps().readWhole(dir / c.name, c.cap);
        EXPECT_EQ(text, c.text);
        if (!text) {
            EXPECT_EQ(systemReason(), c.why);
        }
    }
}

// Fails one step with the error number a real system gives for it.
class FailingOps : public FileOps {
  public:
    enum class Step { None, Create, List, Write, Remove };
    Step failing = Step::None;
    int error = 0;
    bool createDirectories(const fs::path& p) override {
        return fail(Step::Create) && FileOps::createDirectories(p);
    }
    std::optional<std::vector<fs::path>> list(const fs::path& p) override {
        if (!fail(Step::List)) return std::nullopt;
        return FileOps::list(p);
    }
    bool writeWhole(const fs::path& p, std::string_view data) override {
        return fail(Step::Write) && FileOps::writeWhole(p, data);
    }
    bool remove(const fs::path& p) override {
        const bool removed = FileOps::remove(p);
        return fail(Step::Remove) && removed;
    }

  private:
    // False (with errno set) when this is the failing step.
    bool fail(Step step) {
        if (step != failing) return true;
        errno = error;
        return false;
    }
};

TEST(DataFolderCheck, EachFailingStepIsNamedWithTheSystemsReason) {
    using Step = FailingOps::Step;
    struct Case {
        const char* name;
        Step step;
        int error;
        const char* says;
    };
    const Case cases[] = {
        {"a disk that is full", Step::Write, ENOSPC, "cannot write in it: No space left on device"},
        {"a read-only file system", Step::Write, EROFS, "cannot write in it: Read-only file system"},
        {"no permission to write", Step::Write, EACCES, "cannot write in it: Permission denied"},
        {"no permission to read", Step::List, EACCES, "cannot read it: Permission denied"},
        {"no permission to make it", Step::Create, EACCES, "cannot create it: Permission denied"},
        {"the probe stays behind", Step::Remove, EPERM,
         "cannot remove a file in it: Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FailingOps ops;
        ops.failing = c.step;
        ops.error = c.error;
        EXPECT_EQ(checkDataDir(ops, dir / "data"), c.says);
        // The probe never stays behind when its removal works.
        if (c.step != Step::Remove && fs::exists(dir / "data")) {
            EXPECT_TRUE(fs::is_empty(dir / "data"));
        }
    }
    test::TempDir dir;
    FailingOps ops;
    EXPECT_EQ(checkDataDir(ops, dir / "new" / "data"), "");
    EXPECT_TRUE(fs::is_directory(dir / "new" / "data"));
    EXPECT_TRUE(fs::is_empty(dir / "new" / "data"));
}

}  // namespace
}  // namespace vh
