// The safe write against what a path can name, and the data-folder check against each way a folder
// can fail, with the failures injected so that they happen as root as well.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <future>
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
