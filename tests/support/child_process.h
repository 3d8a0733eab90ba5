// child_process.h - runs a piece of a test in a forked child (POSIX only):
// as a user without root's rights, or where a hang or a process-wide change
// must not reach the test binary itself.
//
//   const ChildEnd end = RunInChild([&] { return DoSomething() ? 0 : 1; },
//                                   ChildUser::kNotRoot);
//   EXPECT_EQ(end.code, 0);   // end.timedOut when it did not end in time
//
// ChildUser::kNotRoot drops to nobody:nogroup (65534) with no extra groups when
// the tests run as root (as in CI), so rules that bind every user but root are
// tested there too; kNotRootInUsers does the same with the group users (100)
// as nobody's one extra group. Run as anyone else, the child keeps the
// caller's ids.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace glintra::test_support {

enum class ChildUser { kSame, kNotRoot, kNotRootInUsers };

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;
inline constexpr gid_t kUsersGroup = 100;

struct ChildEnd {
    int code = -1;          // the child's exit code, -1 when it did not exit
    bool timedOut = false;  // stopped by the alarm
};

inline ChildEnd RunInChild(const std::function<int()>& body, ChildUser user = ChildUser::kSame,
                           unsigned seconds = 10) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        if (user != ChildUser::kSame && ::geteuid() == 0) {
            const gid_t users = kUsersGroup;
            const bool inUsers = user == ChildUser::kNotRootInUsers;
            if (::setgroups(inUsers ? 1 : 0, inUsers ? &users : nullptr) != 0 ||
                ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0) {
                ::_exit(125);
            }
        }
        ::_exit(body());
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return end;
    if (WIFEXITED(status)) end.code = WEXITSTATUS(status);
    end.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    return end;
}

}  // namespace glintra::test_support
