/*
 * Checks the file lock that lets only one instance run: where the file lies, which folders and
 * permissions are made, who is refused and which errors come back. acquire returns either a system
 * error or a bool, true if this object holds the lock and false if another holder has it, so a
 * refusal is not an error and the tests look at the two separately. They use real files in a
 * temporary folder and, in one case, a forked process.
 */
#include "app/SingleInstanceLock.h"

#include "harness/Testing.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedFiles.h"
#include "system/simulated/SimulatedMac.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace velmora {
namespace {

mode_t permissions(const QString& path) {
    struct stat status{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Drops the file type and keeps the permission bits, so a plain file with mode 0100600 gives
    // 0600. lstat above looks at a link itself, not at its target.
    return status.st_mode & 07777;
}

/// A forked process, killed at the latest when the test ends.
class Child {
public:
    explicit Child(pid_t id) : id_(id) {}
    // Two copies would both signal and wait for the same process id.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    /// As a crash would end it: nothing of its own runs.
    void kill() {
        // The exchange leaves -1 behind, so the destructor does nothing after an explicit kill.
        // The guard matters, as a signal sent to -1 goes to every process that may be signalled.
        // Waiting reaps the child, so it is gone when this returns.
        if (id_ > 0) {
            ::kill(id_, SIGKILL);
            ::waitpid(std::exchange(id_, -1), nullptr, 0);
        }
    }

private:
    pid_t id_;
};

class SingleInstanceLockTest : public testing::Test {
protected:
    QTemporaryDir root;
    // Neither folder below the root exists until a test or acquire makes it.
    const QString lockPath = root.filePath("Application Support/app.velmora.Velmora/instance.lock");
};

TEST(SingleInstanceLockPath, LiesInTheFolderOfTheBundleIdentifier) {
    MainLoop loop(MainLoop::Clock::manual);
    const QTemporaryDir root;
    const SimulatedMac mac(loop, root.path());
    const SimulatedFiles files(mac);
    EXPECT_EQ(SingleInstanceLock::lockFilePath(files, "app.velmora.Velmora"),
              mac.homeDirectory() +
                  "/Library/Application Support/app.velmora.Velmora/instance.lock");
}

TEST_F(SingleInstanceLockTest, FirstLaunchMakesAPrivateFolderAndFile) {
    // Made beforehand with mode 0755, to show that acquire leaves an existing folder as it is and
    // makes only the missing one private.
    ASSERT_TRUE(QDir(root.path()).mkdir("Application Support"));
    ::chmod(QFile::encodeName(root.filePath("Application Support")).constData(), 0755);

    SingleInstanceLock lock;
    const auto acquired = lock.acquire(lockPath);

    ASSERT_TRUE(acquired);
    EXPECT_TRUE(*acquired);
    EXPECT_EQ(permissions(root.filePath("Application Support")), 0755u) << "an existing folder";
    EXPECT_EQ(permissions(root.filePath("Application Support/app.velmora.Velmora")), 0700u);
    EXPECT_EQ(permissions(lockPath), 0600u);
    ASSERT_GE(lock.descriptor(), 0);
    // A flock lock lasts until every descriptor of its open file is closed, so a program that
    // inherited this one could keep the lock after this process has quit.
    EXPECT_TRUE(::fcntl(lock.descriptor(), F_GETFD) & FD_CLOEXEC)
        << "an application that this one starts must not inherit the lock";
}

TEST_F(SingleInstanceLockTest, MakesEveryMissingFolderPrivate) {
    const QString deep = root.filePath("a/b/instance.lock");

    SingleInstanceLock lock;
    ASSERT_TRUE(lock.acquire(deep));

    EXPECT_EQ(permissions(root.filePath("a")), 0700u);
    EXPECT_EQ(permissions(root.filePath("a/b")), 0700u);
}

TEST_F(SingleInstanceLockTest, AnotherHolderKeepsTheLockUntilItGoes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).path()));
    QFile existing(lockPath);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The file exists before anyone locks it, so its presence alone must not count as a holder,
    // and opening it must not truncate it.
    existing.write("left by someone");
    existing.close();

    auto first = std::make_unique<SingleInstanceLock>();
    ASSERT_TRUE(first->acquire(lockPath));
    const int held = first->descriptor();

    // flock locks belong to the open file description, so a second object is a second holder
    // even within this process.
    SingleInstanceLock second;
    const auto refused = second.acquire(lockPath);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
    EXPECT_EQ(second.descriptor(), -1);

    // The holder may ask again and gets true. Opening the file anew would make a second holder,
    // which its own first lock would refuse.
    const auto again = first->acquire(lockPath);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again);
    EXPECT_EQ(first->descriptor(), held) << "not opened again";

    first.reset();
    const auto taken = second.acquire(lockPath);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken);

    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "left by someone") << "the content is never touched";
}

TEST_F(SingleInstanceLockTest, AProcessThatDiesReleasesTheLock) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).path()));
    // Encoded before the fork, because the child must not allocate memory.
    const QByteArray path = QFile::encodeName(lockPath);
    // The child writes one byte once it has tried to lock, so the parent does not ask for the lock
    // too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe after a fork of a threaded process.
        const int file = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        const char locked = file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        [[maybe_unused]] const auto written = ::write(ready[1], &locked, 1);
        // The child must never leave this block, or it would go on running the tests as a second
        // copy.
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    // Wrapped before the first assertion that could return early, so the child is killed in that
    // case too.
    Child holder(child);
    char locked = 0;
    // The parent has closed its own write end, so if the child dies before writing, the read
    // returns 0 instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(locked, 'y');

    SingleInstanceLock lock;
    const auto refused = lock.acquire(lockPath);
    // Killed before the assertions, and reaped, so the second attempt cannot run while the child
    // still holds the lock.
    holder.kill();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);

    const auto taken = lock.acquire(lockPath);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken) << "the kernel dropped the lock with the killed process";
}

TEST_F(SingleInstanceLockTest, FailsWithTheSystemsError) {
    const QString folder = QFileInfo(lockPath).path();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
    };
    const Case cases[] = {
        {"the lock file replaced by a link",
         [&] {
             // The target of the link exists, so following it would succeed. ELOOP is what open
             // reports when it is told not to follow a link.
             QDir().mkpath(folder);
             QFile(root.filePath("elsewhere")).open(QIODevice::WriteOnly);
             QFile::link(root.filePath("elsewhere"), lockPath);
         },
         ELOOP},
        {"a file where a folder belongs",
         [&] { QFile(root.filePath("Application Support")).open(QIODevice::WriteOnly); }, ENOTDIR},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases leave either a folder or a plain file under this name, so both kinds are
        // removed before the next one is arranged.
        QDir(root.filePath("Application Support")).removeRecursively();
        QFile::remove(root.filePath("Application Support"));
        test.arrange();

        SingleInstanceLock lock;
        const auto failed = lock.acquire(lockPath);

        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), SystemError::fromErrno(test.code));
        EXPECT_EQ(lock.descriptor(), -1);
    }
}

} // namespace
} // namespace velmora
