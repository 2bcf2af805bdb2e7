// The built program under faults: system calls that fail (strace injects the
// errors into the real binary), signals at every step of a run, runs that
// overlap, a file-size limit and closed standard descriptors. Whatever
// happens, the quip file is as it was, the bulletin is yesterday's whole or
// today's whole, no file of the run is left behind, and the run ends with one
// report whose code is its status, or with none.
//
// Runs are held at a call by strace, never raced against a timer. Each run
// sleeps a second in its splash, so the cases of a table run side by side.

#include "e2e_fixture.h"
#include "held_run.h"
#include "reader_process.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string binary = built.quipz;

// The fixture fixes the time zone and leaves out the sanitizer build's
// checks that need what the tests take away (e2e_fixture.h).
const std::string environment = "exec ";

std::string repeatedPair(const std::string& setup, const std::string& punch) {
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text += setup + "\r\n" + punch + "\r\n";
    }
    return text;
}

// Every pair the same: whatever the time of day, a run writes one bulletin.
const std::string quips = repeatedPair("What does a sysop keep?", "Yesterday's bulletin, whole.");
const std::string otherQuips = repeatedPair("Who writes last?", "The run that renames last.");

// Longer than today's, so that a tail of it behind the new one would show.
const std::string oldBulletin = [] {
    std::string text = "@CLS@ yesterday\r\n";
    for (int i = 0; i < 30; ++i) {
        text += "yesterday's line " + std::to_string(i) + " " + std::string(60, 'y') + "\r\n";
    }
    return text + "@PAUSE@\r\n";
}();

const std::vector<std::string> tidy = {"QUIPZ.BBS", "QUIPZ.TXT"};

std::string command(const std::string& prefix) {
    return environment + prefix + " " + programCommand(binary);
}

// The bulletin a complete run writes from `quipText`, made once per text.
const std::string& todaysBulletin(const std::string& quipText) {
    static std::map<std::string, std::string> made;
    auto found = made.find(quipText);
    if (found == made.end()) {
        ScratchDir scratch;
        writeFile("QUIPZ.TXT", quipText);
        RunResult result = runInDirectory(scratch.path(), command(""));
        EXPECT_EQ(result.status, 0);
        found = made.emplace(quipText, readText("QUIPZ.BBS")).first;
    }
    return found->second;
}

enum class Bulletin { oldOrNew, old, fresh };

// What every run must leave, however it ended.
void expectNothingLost(const std::string& folder, const RunResult& result, const std::string& label,
                       Bulletin expected = Bulletin::oldOrNew,
                       const std::string& quipText = quips) {
    const std::string& fresh = todaysBulletin(quipText);
    std::string bulletin = readText(folder + "/QUIPZ.BBS");
    bool isOld = bulletin == oldBulletin;
    bool isNew = bulletin == fresh;
    EXPECT_TRUE(isOld || isNew) << label << ": a bulletin of " << bulletin.size()
                                << " bytes that is neither";
    EXPECT_TRUE(expected != Bulletin::old || isOld) << label << ": not yesterday's";
    EXPECT_TRUE(expected != Bulletin::fresh || isNew) << label << ": not today's";
    EXPECT_EQ(readText(folder + "/QUIPZ.TXT"), quipText) << label;
    EXPECT_EQ(entries(folder), tidy) << label;
    if (result.status == 0) {
        EXPECT_EQ(result.output, "") << label;
        EXPECT_TRUE(isNew) << label << ": status 0 without today's bulletin";
    } else if (!result.output.empty()) {
        // A failure: one report, whose code is the status.
        std::string code = std::to_string(result.status);
        code.insert(0, 3 - std::min<std::size_t>(3, code.size()), '0');
        EXPECT_NE(result.status, 255) << label;
        EXPECT_EQ(result.output.substr(0, 21), "Runtime error " + code + " at ") << label;
        EXPECT_EQ(result.output.size(), 33u) << label << ": " << result.output;
    } else {
        // Ended by a signal, or by a Ctrl-C, with no report.
        EXPECT_GT(result.status, 128) << label << ": a failure without a report";
    }
}

// One run of a table: its folder, prepared as `prepare` says, and the
// command to run there.
struct Job {
    std::string folder;
    std::string command;
};

std::string makeFolder(const std::string& parent, const std::string& name,
                       const std::string& quipText = quips) {
    std::string folder = parent + "/" + name;
    std::filesystem::create_directory(folder);
    writeFile(folder + "/QUIPZ.TXT", quipText);
    writeFile(folder + "/QUIPZ.BBS", oldBulletin);
    return folder;
}

// Runs the jobs side by side, a few at a time: each sleeps in its splash.
std::vector<RunResult> runAll(const std::vector<Job>& jobs) {
    const std::size_t atOnce = 12;
    std::vector<RunResult> results(jobs.size());
    std::vector<std::pair<std::size_t, StartedRun>> running;
    for (std::size_t next = 0; next < jobs.size() || !running.empty();) {
        if (next < jobs.size() && running.size() < atOnce) {
            running.emplace_back(next, startInDirectory(jobs[next].folder, jobs[next].command));
            ++next;
            continue;
        }
        results[running.front().first] = finishRun(running.front().second);
        running.erase(running.begin());
    }
    return results;
}

// The system calls of a complete run from its first look at the quip file
// on (or from the first call that names `from`), each with its ordinal among
// the calls of that name (strace's when=).
struct Step {
    std::string call;
    int ordinal;
};

std::vector<Step> stepsOfARun(const std::string& folder,
                              const std::string& from = "\"QUIPZ.TXT\"") {
    RunResult traced = runInDirectory(folder, environment + "strace -qq -o ../steps.log " +
                                                  programCommand(binary));
    EXPECT_EQ(traced.status, 0);
    std::ifstream log(folder + "/../steps.log");
    // Memory and the process's end are no file operation of ours.
    const std::vector<std::string> skipped = {"mmap",      "munmap",     "brk",        "mprotect",
                                              "getrandom", "exit_group", "sigaltstack"};
    std::map<std::string, int> seen;
    std::vector<Step> steps;
    bool started = false;
    for (std::string line; std::getline(log, line);) {
        std::size_t paren = line.find('(');
        if (paren == std::string::npos || line.rfind("+++", 0) == 0 || line.rfind("---", 0) == 0) {
            continue;
        }
        std::string call = line.substr(0, paren);
        int ordinal = ++seen[call];
        started = started || line.find(from) != std::string::npos;
        if (started && std::find(skipped.begin(), skipped.end(), call) == skipped.end()) {
            steps.push_back({call, ordinal});
        }
    }
    std::filesystem::remove(folder + "/../steps.log");
    return steps;
}

std::string stepName(const Step& step) {
    return step.call + "#" + std::to_string(step.ordinal);
}

// The run, with strace doing `what` (error=..., signal=...) at `step`.
std::string commandInjecting(const Step& step, const std::string& what) {
    return command("strace -qq -o /dev/null -e trace=" + step.call + " -e inject=" + step.call +
                   ":" + what + ":when=" + std::to_string(step.ordinal));
}

// The errors each call is given. Every call gets EIO and EINTR (which a run
// without a Ctrl-C retries); the others are those the call meets in life.
std::vector<std::string> errorsFor(const std::string& call) {
    const std::map<std::string, std::vector<std::string>> typical = {
        {"openat", {"EACCES", "EMFILE", "ENOSPC", "EROFS", "ENOENT"}},
        {"write", {"ENOSPC", "EDQUOT", "EFBIG"}},
        {"renameat", {"EACCES", "ENOSPC", "EROFS", "EXDEV"}},
        {"fchmod", {"EPERM", "EROFS"}},
        {"fchown", {"EPERM", "EROFS"}},
        {"faccessat2", {"EACCES", "EROFS"}},
        {"flock", {"ENOLCK", "EAGAIN"}},
        // What forcing the data out and closing meet, an NFS server's
        // write-back errors among them.
        {"fdatasync", {"ENOSPC", "EDQUOT"}},
        {"close", {"ENOSPC", "EDQUOT"}},
        {"fcntl", {"EMFILE"}},
    };
    std::vector<std::string> errors = {"EIO", "EINTR"};
    auto found = typical.find(call);
    if (found != typical.end()) {
        errors.insert(errors.end(), found->second.begin(), found->second.end());
    } else {
        errors.push_back("EACCES");
    }
    return errors;
}

class FaultTest : public ::testing::Test {
  protected:
    // Yesterday's bulletin in a mode and, as root, with an owner of its own,
    // so that the run has both to carry over to the new one.
    static void prepareOwnership(const std::string& folder) {
        chmod((folder + "/QUIPZ.BBS").c_str(), 0640);
        if (geteuid() == 0) {
            EXPECT_EQ(chown((folder + "/QUIPZ.BBS").c_str(), 65534, 65534), 0);
        }
    }
    ScratchDir dir;
};

TEST_F(FaultTest, EveryFailedCallLosesNothing) {
    std::string probe = makeFolder(dir.path(), "probe");
    prepareOwnership(probe);
    std::vector<Step> steps = stepsOfARun(probe);
    ASSERT_GT(steps.size(), 10u);
    std::vector<Job> jobs;
    std::vector<std::string> labels;
    for (const Step& step : steps) {
        for (const std::string& error : errorsFor(step.call)) {
            std::string label = stepName(step) + "=" + error;
            std::string folder = makeFolder(dir.path(), std::to_string(jobs.size()));
            prepareOwnership(folder);
            jobs.push_back({folder, commandInjecting(step, "error=" + error)});
            labels.push_back(label);
        }
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_NE(results[i].status, 255) << labels[i];
        expectNothingLost(jobs[i].folder, results[i], labels[i]);
        if (labels[i].ends_with("=EINTR")) {
            EXPECT_EQ(results[i].status, 0) << labels[i] << ": an interrupted call is retried";
        }
    }
    // The new bulletin keeps yesterday's mode and owner.
    struct stat status {};
    ASSERT_EQ(stat((probe + "/QUIPZ.BBS").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (geteuid() == 0) {
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
    }
}

// From the create of the new bulletin on, a failure that the run reports
// leaves yesterday's bulletin: the new one is on the disk and closed before
// it takes the old one's place, and nothing after that is reported.
TEST_F(FaultTest, EveryReportedFailureFromTheCreateOnLeavesYesterdaysBulletin) {
    std::string probe = makeFolder(dir.path(), "probe");
    std::vector<Step> steps = stepsOfARun(probe, "\".QUIPZ.BBS.");
    ASSERT_GT(steps.size(), 5u);
    std::vector<Job> jobs;
    std::vector<std::string> labels;
    for (const Step& step : steps) {
        for (const std::string& error : errorsFor(step.call)) {
            jobs.push_back({makeFolder(dir.path(), std::to_string(jobs.size())),
                            commandInjecting(step, "error=" + error)});
            labels.push_back(stepName(step) + "=" + error);
        }
    }
    std::vector<RunResult> results = runAll(jobs);
    int reported = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        bool failed = !results[i].output.empty();
        reported += failed ? 1 : 0;
        expectNothingLost(jobs[i].folder, results[i], labels[i],
                          failed ? Bulletin::old : Bulletin::fresh);
    }
    EXPECT_GT(reported, 0);
}

// The order that makes it so, as the system sees the calls: the new file's
// write, its data forced out, its close, and only then its rename.
TEST_F(FaultTest, TheNewBulletinIsOnTheDiskAndClosedBeforeItsRename) {
    std::string folder = makeFolder(dir.path(), "board");
    RunResult traced = runInDirectory(
        folder, environment +
                    "strace -qq -o ../order.log -e trace=openat,write,fdatasync,close,"
                    "fcntl,renameat " +
                    programCommand(binary));
    ASSERT_EQ(traced.status, 0);
    std::ifstream log(folder + "/../order.log");
    std::string fd;
    std::vector<std::string> order;
    for (std::string line; std::getline(log, line);) {
        if (fd.empty() && line.find("\".QUIPZ.BBS.") != std::string::npos &&
            line.rfind("openat(", 0) == 0) {
            fd = line.substr(line.rfind("= ") + 2);
            order.push_back("create");
        } else if (!fd.empty() && (line.rfind("write(" + fd + ",", 0) == 0 ||
                                   line.rfind("fdatasync(" + fd + ")", 0) == 0 ||
                                   line.rfind("close(" + fd + ")", 0) == 0)) {
            order.push_back(line.substr(0, line.find('(')));
        } else if (!fd.empty() && line.rfind("renameat(", 0) == 0) {
            order.push_back("renameat");
        }
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"create", "write", "fdatasync", "close", "renameat"}));
}

// A run sweeping the folder while another's new bulletin lies closed before
// its rename leaves it alone: a second descriptor of the other run holds its
// lock.
TEST_F(FaultTest, ASweepLeavesAnotherRunsClosedNewBulletinAlone) {
    std::string folder = makeFolder(dir.path(), "board");
    HeldRun first(folder, "", "renameat", programCommand(binary), "", HeldAt::entry);
    ASSERT_TRUE(first.held());
    writeFile(folder + "/quips.new", otherQuips);
    std::filesystem::rename(folder + "/quips.new", folder + "/QUIPZ.TXT");
    RunResult second = runInDirectory(folder, command(""));
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(readText(folder + "/QUIPZ.BBS"), todaysBulletin(otherQuips));
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(readText(folder + "/QUIPZ.BBS"), todaysBulletin(quips));
    EXPECT_EQ(entries(folder), tidy);
}

// A bulletin reached through a link into another folder gets its new file
// in that folder, which the run holds open meanwhile. A new file given up
// (its mode cannot be set, or a sweeping run holds its lock) must leave that
// folder to the steps that follow: the bulletin written in place, another
// new file, or the report of the call that failed.
TEST_F(FaultTest, ANewFileGivenUpBehindALinkLeavesItsFolderToTheRest) {
    struct Case {
        const char* inject;
        int status;
    };
    const Case cases[] = {
        {"fchmod:error=EPERM", 0}, // a file system that keeps its own modes
        {"flock:error=EAGAIN", 0}, // taken for one left behind: another name
        {"fchmod:error=EROFS", 150},
    };
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        std::string folder = dir.path() + "/" + std::to_string(jobs.size());
        std::filesystem::create_directories(folder + "/board");
        writeFile(folder + "/QUIPZ.TXT", quips);
        writeFile(folder + "/board/today.bbs", oldBulletin);
        chmod((folder + "/board/today.bbs").c_str(), 0640);
        std::filesystem::create_symlink("board/today.bbs", folder + "/QUIPZ.BBS");
        std::string call = std::string(c.inject).substr(0, std::string(c.inject).find(':'));
        jobs.push_back({folder, command("strace -qq -o /dev/null -e trace=" + call +
                                        " -e inject=" + c.inject + ":when=1")});
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::string& folder = jobs[i].folder;
        EXPECT_EQ(results[i].status, cases[i].status)
            << cases[i].inject << ": " << results[i].output;
        EXPECT_EQ(readText(folder + "/board/today.bbs"),
                  cases[i].status == 0 ? todaysBulletin(quips) : oldBulletin)
            << cases[i].inject;
        EXPECT_TRUE(std::filesystem::is_symlink(folder + "/QUIPZ.BBS")) << cases[i].inject;
        EXPECT_EQ(entries(folder + "/board"), std::vector<std::string>{"today.bbs"})
            << cases[i].inject;
        EXPECT_EQ(readText(folder + "/QUIPZ.TXT"), quips) << cases[i].inject;
    }
}

// strace delivers the signal as the call is entered: SIGKILL ends the run
// before the call, SIGTERM is acted on as it returns. Between them every
// gap between two calls sees both. What a SIGKILL leaves behind, the next
// run removes.
TEST_F(FaultTest, AKillAtEveryStepLosesNothing) {
    std::string probe = makeFolder(dir.path(), "probe");
    std::vector<Step> steps = stepsOfARun(probe);
    std::vector<Job> jobs;
    std::vector<std::string> labels;
    for (const Step& step : steps) {
        for (const char* signal : {"SIGKILL", "SIGTERM"}) {
            jobs.push_back({makeFolder(dir.path(), std::to_string(jobs.size())),
                            commandInjecting(step, std::string("signal=") + signal)});
            labels.push_back(stepName(step) + " " + signal);
        }
    }
    std::vector<RunResult> results = runAll(jobs);
    std::vector<Job> after;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        bool killed = labels[i].ends_with("SIGKILL");
        EXPECT_EQ(results[i].status, killed ? 128 + SIGKILL : 255) << labels[i];
        EXPECT_EQ(results[i].output, "") << labels[i];
        std::string bulletin = readText(jobs[i].folder + "/QUIPZ.BBS");
        EXPECT_TRUE(bulletin == oldBulletin || bulletin == todaysBulletin(quips)) << labels[i];
        if (killed) {
            after.push_back({jobs[i].folder, command("")});
        } else {
            expectNothingLost(jobs[i].folder, results[i], labels[i]);
        }
    }
    std::vector<RunResult> next = runAll(after);
    for (std::size_t i = 0; i < after.size(); ++i) {
        expectNothingLost(after[i].folder, next[i], "the run after a SIGKILL", Bulletin::fresh);
    }
}

// The window the old in-place rewrite left open: between the write and the
// end of the run, a reader saw the new bulletin with the old one's tail.
TEST_F(FaultTest, AReaderSeesYesterdaysBulletinWholeWhileARunIsHeldAfterItsWrite) {
    std::string folder = makeFolder(dir.path(), "board");
    HeldRun run(folder, "", "write", programCommand(binary));
    ASSERT_TRUE(run.held());
    EXPECT_EQ(readText(folder + "/QUIPZ.BBS"), oldBulletin);
    EXPECT_EQ(run.finish(), 0);
    expectNothingLost(folder, RunResult{0, ""}, "after the held run", Bulletin::fresh);
}

// Two runs that overlap: the one held at its write renames last and wins;
// both succeed, and the bulletin is never a mix.
TEST_F(FaultTest, OfTwoOverlappingRunsTheLastRenameWins) {
    std::string folder = makeFolder(dir.path(), "board");
    HeldRun first(folder, "", "write", programCommand(binary));
    ASSERT_TRUE(first.held());
    // The first run has read its quip; the second reads other quips.
    writeFile(folder + "/quips.new", otherQuips);
    std::filesystem::rename(folder + "/quips.new", folder + "/QUIPZ.TXT");
    RunResult second = runInDirectory(folder, command(""));
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(readText(folder + "/QUIPZ.BBS"), todaysBulletin(otherQuips));
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(readText(folder + "/QUIPZ.BBS"), todaysBulletin(quips));
    EXPECT_EQ(entries(folder), tidy);
}

// Many runs at once in one folder, and a reader copying the bulletin all the
// while: every copy is a whole bulletin.
TEST_F(FaultTest, ManyRunsAtOnceAndAReaderSeeOnlyWholeBulletins) {
    std::string folder = makeFolder(dir.path(), "board");
    ReaderProcess reader(folder + "/QUIPZ.BBS", {oldBulletin, todaysBulletin(quips)});
    std::vector<Job> jobs(8, Job{folder, command("")});
    std::vector<RunResult> results = runAll(jobs);
    ReaderProcess::Seen seen = reader.stop();
    for (const RunResult& result : results) {
        EXPECT_EQ(result.status, 0) << result.output;
    }
    EXPECT_GT(seen.reads, 0u);
    EXPECT_TRUE(seen.torn.empty()) << "a torn copy of " << seen.torn.front().size() << " bytes";
    expectNothingLost(folder, RunResult{0, ""}, "after the runs", Bulletin::fresh);
}

// Past the file-size limit the kernel would kill the run (SIGXFSZ); ignored,
// the write fails with EFBIG and the run reports a disk write error. The
// bulletin fits its buffer, so the write is the close's.
TEST_F(FaultTest, AFileSizeLimitIs101AndLosesNothing) {
    std::vector<Job> jobs;
    for (const char* limit : {"0", "1", "1000", "1364"}) {
        jobs.push_back({makeFolder(dir.path(), std::string("fsize") + limit),
                        command(std::string("prlimit --fsize=") + limit)});
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(results[i].output, "Runtime error 101 at 0004:0020.\r\n") << jobs[i].folder;
        expectNothingLost(jobs[i].folder, results[i], jobs[i].folder, Bulletin::old);
    }
}

// Every signal whose default would end the run, delivered right after the
// bulletin's write: the run ends at once, with no report and no file left.
// A fault (here sent, not met) ends the run as the system would; the
// sanitizer build reports it its own way. SIGXFSZ is ignored.
TEST_F(FaultTest, EveryEndingSignalLosesNothing) {
    struct Case {
        std::string signal;
        int status; ///< -1: a fault's, whatever the build makes of it
    };
    std::vector<Case> cases = {
        {"SIGTERM", 255}, {"SIGHUP", 255},  {"SIGQUIT", 255},   {"SIGPIPE", 255}, {"SIGUSR1", 255},
        {"SIGUSR2", 255}, {"SIGALRM", 255}, {"SIGVTALRM", 255}, {"SIGPROF", 255}, {"SIGXCPU", 255},
        {"SIGPWR", 255},  {"SIGSYS", 255},  {"SIGSTKFLT", 255}, {"SIGIO", 255},   {"SIGABRT", -1},
        {"SIGSEGV", -1},  {"SIGXFSZ", 0},
    };
    if (underEmulator()) {
        // The emulator takes a SIGSEGV sent to it for a fault of its own and
        // dies of it: that case would test the emulator, not the program.
        std::cout << "SKIP under the emulator: SIGSEGV, which it does not pass on as it came\n";
        std::erase_if(cases, [](const Case& c) { return c.signal == "SIGSEGV"; });
        // It numbers the real-time signals its own way and keeps some.
        std::cout << "SKIP under the emulator: the real-time signals, which it maps\n";
    } else {
        // The real-time signals, by number: the C library's first is not
        // the kernel's, from which strace's names count.
        for (int signal : {SIGRTMIN, SIGRTMAX}) {
            cases.push_back({std::to_string(signal), 255});
        }
    }
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        jobs.push_back({makeFolder(dir.path(), c.signal),
                        command("strace -qq -o /dev/null -e trace=write -e inject=write:signal=" +
                                c.signal + ":when=1")});
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Case& c = cases[i];
        if (c.status >= 0) {
            EXPECT_EQ(results[i].status, c.status) << c.signal;
            expectNothingLost(jobs[i].folder, results[i], c.signal,
                              c.status == 0 ? Bulletin::fresh : Bulletin::old);
        } else {
            EXPECT_NE(results[i].status, 0) << c.signal;
            EXPECT_EQ(readText(jobs[i].folder + "/QUIPZ.BBS"), oldBulletin) << c.signal;
            EXPECT_EQ(entries(jobs[i].folder), tidy) << c.signal;
        }
    }
}

// A Ctrl-C (SIGINT; strace delivers it) that interrupts a call blocked on a
// file, or comes while the reads go on through input that never ends, ends
// the run at once with 255. Elsewhere it is acted on at the end, with the
// bulletin complete. The timeout only ends a run this test has failed.
TEST_F(FaultTest, ACtrlCStopsARunThatWouldNeverEnd) {
    struct Case {
        const char* name;
        void (*prepare)(const std::string& folder);
        const char* strace; ///< where the Ctrl-C comes
        Bulletin bulletin;
        bool fifoBulletin; ///< not read: its open would wait for a writer
    };
    const Case cases[] = {
        {"endless quip file",
         [](const std::string& folder) {
             std::filesystem::remove(folder + "/QUIPZ.TXT");
             std::filesystem::create_symlink("/dev/zero", folder + "/QUIPZ.TXT");
         },
         "-P /dev/zero -e trace=read -e inject=read:signal=SIGINT:when=5", Bulletin::old, false},
        {"quip file a FIFO without a writer",
         [](const std::string& folder) {
             std::filesystem::remove(folder + "/QUIPZ.TXT");
             mkfifo((folder + "/QUIPZ.TXT").c_str(), 0644);
         },
         "-P QUIPZ.TXT -e trace=openat -e inject=openat:signal=SIGINT:when=1", Bulletin::old,
         false},
        {"bulletin a FIFO without a reader",
         [](const std::string& folder) {
             std::filesystem::remove(folder + "/QUIPZ.BBS");
             mkfifo((folder + "/QUIPZ.BBS").c_str(), 0644);
         },
         "-P QUIPZ.BBS -e trace=openat -e inject=openat:signal=SIGINT:when=1", Bulletin::old, true},
        // The Ctrl-C that comes just before the open that would wait for
        // the FIFO's other end: the run has noted it, and must not wait.
        {"quip file a FIFO, just before the open that waits",
         [](const std::string& folder) {
             std::filesystem::remove(folder + "/QUIPZ.TXT");
             mkfifo((folder + "/QUIPZ.TXT").c_str(), 0644);
         },
         "-P QUIPZ.TXT -e trace=%fstat -e inject=%fstat:signal=SIGINT:when=1", Bulletin::old,
         false},
        {"bulletin a FIFO, at its last look before the open",
         [](const std::string& folder) {
             std::filesystem::remove(folder + "/QUIPZ.BBS");
             mkfifo((folder + "/QUIPZ.BBS").c_str(), 0644);
         },
         "-P QUIPZ.BBS -e trace=faccessat,faccessat2 -e "
         "inject=faccessat,faccessat2:signal=SIGINT:when=1",
         Bulletin::old, true},
        {"after the bulletin's write", [](const std::string&) {},
         "-e trace=write -e inject=write:signal=SIGINT:when=1", Bulletin::fresh, false},
    };
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        std::string folder = makeFolder(dir.path(), std::to_string(jobs.size()));
        c.prepare(folder);
        jobs.push_back({folder, command(std::string("timeout -s KILL 60 strace -qq -o /dev/null ") +
                                        c.strace)});
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(results[i].status, 255) << c.name;
        EXPECT_EQ(results[i].output, "") << c.name;
        std::vector<std::string> names = entries(jobs[i].folder);
        EXPECT_EQ(names, tidy) << c.name;
        if (c.bulletin == Bulletin::fresh) {
            EXPECT_EQ(readText(jobs[i].folder + "/QUIPZ.BBS"), todaysBulletin(quips)) << c.name;
        } else if (!c.fifoBulletin) {
            EXPECT_EQ(readText(jobs[i].folder + "/QUIPZ.BBS"), oldBulletin) << c.name;
        }
    }
}

// A directory read whose record has a length of 0 is a read fault, not a
// record to read again for ever: the lookup of a quip file in lower case
// reports it, and the sweep of new files left behind gives up on it. The
// timeout only ends a run this test has failed.
TEST_F(FaultTest, AMalformedDirectoryRecordIsAFaultNotAnEndlessLoop) {
    struct Case {
        const char* name;
        const char* quipFile;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"the lookup of a case variant", "quipz.txt", 161, "Runtime error 161 at 0002:0010.\r\n"},
        {"the sweep", "QUIPZ.TXT", 0, ""},
    };
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        std::string folder = makeFolder(dir.path(), std::to_string(jobs.size()));
        std::filesystem::rename(folder + "/QUIPZ.TXT", folder + "/" + c.quipFile);
        jobs.push_back({folder, command("timeout -s KILL 60 env LD_PRELOAD=" +
                                        shellQuoted(built.malformedDirectoryRecord))});
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(results[i].status, cases[i].status) << cases[i].name;
        EXPECT_EQ(results[i].output, cases[i].output) << cases[i].name;
        EXPECT_EQ(readText(jobs[i].folder + "/QUIPZ.BBS"),
                  cases[i].status == 0 ? todaysBulletin(quips) : oldBulletin)
            << cases[i].name;
    }
}

// With standard input and output closed, the files of the run would take
// descriptors 0 and 1, and a report would be written into the bulletin: here
// the failing close of the quip file, while the bulletin is open.
TEST_F(FaultTest, ClosedStandardDescriptorsAreNoPlaceForTheBulletin) {
    std::string complete = makeFolder(dir.path(), "complete");
    // A bulletin of two names is written in place, where a report sent to
    // descriptor 1 would land in it.
    std::string failing = makeFolder(dir.path(), "failing");
    std::filesystem::create_hard_link(failing + "/QUIPZ.BBS", failing + "/SECOND.BBS");
    std::vector<RunResult> results = runAll({
        {complete,
         environment + "sh -c 'exec \"$0\" \"$@\" <&- >&- 2>&-' " + programCommand(binary)},
        {failing, environment +
                      "strace -qq -o /dev/null -P QUIPZ.TXT -e trace=close -e "
                      "inject=close:error=EIO:when=2 sh -c 'exec \"$0\" \"$@\" <&- >&-' " +
                      programCommand(binary)},
    });
    EXPECT_EQ(results[0].status, 0);
    expectNothingLost(complete, results[0], "closed descriptors", Bulletin::fresh);
    EXPECT_EQ(results[1].status, 160);
    EXPECT_EQ(readText(failing + "/QUIPZ.BBS").find("Runtime error"), std::string::npos);
}

// A report written to a pipe that nobody reads is not worth dying for: the
// run still ends with its code.
TEST_F(FaultTest, AReportToAPipeWithoutAReaderStillEndsWithTheCode) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], 1);
        setsid();
        execl("/bin/sh", "sh", "-c", command("").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2); // there is no quip file in the folder
}

// A writable bulletin in a folder where the run may not create a file is
// written in place; one read-only by its bits is refused even to root.
TEST_F(FaultTest, TheFolderAndTheBitsDecideHowTheBulletinIsWritten) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run as another user and to show root refused";
    }
    std::filesystem::copy_file(binary, dir.path() + "/quipz");
    chmod(dir.path().c_str(), 0755);
    std::string locked = makeFolder(dir.path(), "locked");
    chmod((locked + "/QUIPZ.BBS").c_str(), 0666);
    chmod(locked.c_str(), 0755); // nobody may not create here
    std::string readOnly = makeFolder(dir.path(), "readonly");
    chmod((readOnly + "/QUIPZ.BBS").c_str(), 0444);
    std::vector<RunResult> results = runAll({
        {locked, environment + "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                     programCommand("../quipz")},
        {readOnly, command("")},
    });
    expectNothingLost(locked, results[0], "a folder nobody may not create in", Bulletin::fresh);
    EXPECT_EQ(results[1].output, "Runtime error 005 at 0003:0010.\r\n");
    expectNothingLost(readOnly, results[1], "read-only to root", Bulletin::old);
}

// -- Files swapped between the look and the open ----------------------------

// Another file renamed over a name after the run has looked at it and before
// it opens it: the quip file behind a link (its open takes the walk's look),
// and a FIFO or a device bulletin, which is written in place. The run
// refuses what it opened with 005, and reads and writes nothing through it:
// the bulletin stays yesterday's and the file swapped in stays as it was.
// The swap is a rename, which no O_NOFOLLOW stops; the file swapped in is a
// plain file of the folder, or a second name of a file of the run's own.
TEST_F(FaultTest, AFileRenamedOverTheNameBetweenTheLookAndTheOpenIsRefused) {
    enum class Name { quipFile, fifoBulletin, deviceBulletin };
    struct Case {
        const char* label;
        Name name;
        bool hardLink; ///< what is swapped in is a second name of `private`
    };
    const Case cases[] = {
        {"the quip file behind a link, another file", Name::quipFile, false},
        {"the quip file behind a link, a hard link", Name::quipFile, true},
        {"a FIFO bulletin, another file", Name::fifoBulletin, false},
        {"a FIFO bulletin, a hard link", Name::fifoBulletin, true},
        {"a device bulletin, another file", Name::deviceBulletin, false},
        {"a device bulletin, a hard link", Name::deviceBulletin, true},
    };
    const std::string swappedIn = "Not for the run.\r\n";
    struct Held {
        const Case* c;
        std::string folder;
        std::string swapped; ///< the name the other file is renamed over
        std::unique_ptr<HeldRun> run;
    };
    std::vector<Held> runs;
    for (const Case& c : cases) {
        if (c.name == Name::deviceBulletin && geteuid() != 0) {
            std::cout << "SKIP " << c.label << ": making a device node needs root\n";
            continue;
        }
        // A parent of its own for each: one held run per parent.
        std::string parent = dir.path() + "/" + std::to_string(runs.size());
        std::filesystem::create_directory(parent);
        std::string folder = makeFolder(parent, "board");
        std::string swapped;
        std::unique_ptr<HeldRun> run;
        if (c.name == Name::quipFile) {
            std::filesystem::create_directory(folder + "/quips");
            std::filesystem::rename(folder + "/QUIPZ.TXT", folder + "/quips/today.txt");
            std::filesystem::create_symlink("quips/today.txt", folder + "/QUIPZ.TXT");
            swapped = folder + "/quips/today.txt";
            // Held as the walk's look at the file returns.
            run = std::make_unique<HeldRun>(folder, "", "newfstatat,fstatat64,statx",
                                            programCommand(binary), "today.txt");
        } else {
            std::filesystem::remove(folder + "/QUIPZ.BBS");
            std::string bulletin = folder + "/QUIPZ.BBS";
            if (c.name == Name::fifoBulletin) {
                ASSERT_EQ(mkfifo(bulletin.c_str(), 0644), 0);
            } else {
                // A node of the test's own, with the numbers of the null device.
                ASSERT_EQ(mknod(bulletin.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            }
            swapped = bulletin;
            // Held as the last look before the open, whether it may write, returns.
            run = std::make_unique<HeldRun>(folder, "", "faccessat,faccessat2",
                                            programCommand(binary), "QUIPZ.BBS");
        }
        writeFile(folder + "/private", swappedIn);
        runs.push_back({&c, folder, swapped, std::move(run)});
    }
    for (Held& held : runs) {
        ASSERT_TRUE(held.run->held()) << held.c->label << ": never held at its look";
        std::string other = held.folder + "/other";
        if (held.c->hardLink) {
            std::filesystem::create_hard_link(held.folder + "/private", other);
        } else {
            writeFile(other, swappedIn);
        }
        std::filesystem::rename(other, held.swapped);
    }
    for (Held& held : runs) {
        const char* label = held.c->label;
        EXPECT_EQ(held.run->finish(), 5) << label;
        EXPECT_TRUE(readText(held.swapped) == swappedIn) << label << ": written through";
        EXPECT_TRUE(readText(held.folder + "/private") == swappedIn) << label;
        if (held.c->name == Name::quipFile) {
            EXPECT_TRUE(readText(held.folder + "/QUIPZ.BBS") == oldBulletin)
                << label << ": the file swapped in was read";
        }
    }
}

// Above a folder on a file system mounted straight under the root, ".." is
// the root, whose inode may well have the same number as the folder's (the
// root folders of two tmpfs both have 1): only the device tells them apart.
// A link whose text is absolute must lead from the root itself. The test
// makes such a root in a private mount namespace and runs the program
// chrooted there, so nothing outside the test changes.
TEST_F(FaultTest, AnAbsoluteLinkLeadsFromTheRootNotFromAMountUnderIt) {
    // Root mounts in a mount namespace of its own; another user in a user
    // namespace too, where the system lets one make it.
    const std::string unshare =
        geteuid() == 0 ? "unshare -m --propagation private" : "unshare -rm --propagation private";
    if (runInDirectory(dir.path(), unshare + " true").status != 0) {
        GTEST_SKIP() << "needs root, or user namespaces, to mount in a namespace of its own";
    }
    if (underEmulator()) {
        GTEST_SKIP() << "the emulator maps the root to a folder of its own";
    }
    std::string root = dir.path() + "/root";
    std::filesystem::create_directory(root);
    // The system's folders the program (and the sanitizer's runtime) need,
    // as they are: a link where the system has one, a bind mount otherwise.
    std::string mounts = "mount -t tmpfs tmpfs root && mkdir root/proc root/mnt";
    for (const char* folder : {"/usr", "/bin", "/lib", "/lib64", "/lib32", "/libx32", "/sbin"}) {
        std::string inRoot = "root" + std::string(folder);
        if (std::filesystem::is_symlink(folder)) {
            mounts += " && ln -s " + std::filesystem::read_symlink(folder).string() + " " + inRoot;
        } else if (std::filesystem::is_directory(folder)) {
            mounts += " && mkdir " + inRoot + " && mount --rbind " + folder + " " + inRoot;
        }
    }
    mounts += " && mount --rbind /proc root/proc && mount -t tmpfs tmpfs root/mnt";
    // The quips the link names, at the root; others where a walk that took
    // the mount for the root would find them.
    const std::string layout =
        "cp " + shellQuoted(binary) +
        " root/quipz && mkdir root/quips root/mnt/quips "
        "root/mnt/board && cp quips.txt root/quips/QUIPZ.TXT && cp other.txt "
        "root/mnt/quips/QUIPZ.TXT && cp old.bbs root/mnt/board/QUIPZ.BBS && ln -s "
        "/quips/QUIPZ.TXT root/mnt/board/QUIPZ.TXT";
    writeFile(dir.path() + "/quips.txt", quips);
    writeFile(dir.path() + "/other.txt", otherQuips);
    writeFile(dir.path() + "/old.bbs", oldBulletin);
    const std::string inside = "cd /mnt/board && /quipz; echo $? >/mnt/status; "
                               "cp QUIPZ.BBS /mnt/bulletin";
    RunResult result = runInDirectory(
        dir.path(),
        unshare + " sh -c " +
            shellQuoted(mounts + " && " + layout + " && chroot root /bin/sh -c " +
                        shellQuoted(inside) + " && cp root/mnt/status root/mnt/bulletin ."));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readText(dir.path() + "/status"), "0\n");
    EXPECT_TRUE(readText(dir.path() + "/bulletin") == todaysBulletin(quips))
        << "the link was followed from the mount";
}

// The replacement gives the new bulletin the old one's mode whole: the
// set-group-ID bit a board's group shares it by, the set-user-ID and the
// sticky bit, as well as the permissions. A run that is not root loses the
// set-user-ID bit at its write unless it gives the mode again after it: as
// root, the test runs it as nobody too, with a copy of the program nobody
// can reach, in folders of nobody's.
TEST_F(FaultTest, TheNewBulletinKeepsTheOldOnesSpecialBits) {
    const mode_t modes[] = {02664, 04644, 01644, 06640, 0664};
    auto octal = [](mode_t mode) {
        char text[8];
        std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode));
        return std::string(text);
    };
    std::vector<std::string> runners = {"the test's user"};
    if (geteuid() == 0) {
        runners.push_back("nobody");
        std::filesystem::copy_file(binary, dir.path() + "/quipz");
        chmod((dir.path() + "/quipz").c_str(), 0755);
        chmod(dir.path().c_str(), 0755);
    }
    std::vector<Job> jobs;
    std::vector<std::string> labels;
    for (const std::string& runner : runners) {
        for (mode_t mode : modes) {
            std::string folder = makeFolder(dir.path(), runner.substr(0, 3) + octal(mode));
            std::string bulletin = folder + "/QUIPZ.BBS";
            std::string run = command("");
            if (runner == "nobody") {
                for (const std::string& name : {folder, bulletin, folder + "/QUIPZ.TXT"}) {
                    ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
                }
                run = environment + "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                      programCommand("../quipz");
            }
            ASSERT_EQ(chmod(bulletin.c_str(), mode), 0);
            jobs.push_back({folder, run});
            labels.push_back("mode " + octal(mode) + ", run as " + runner);
        }
    }
    std::vector<RunResult> results = runAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        expectNothingLost(jobs[i].folder, results[i], labels[i], Bulletin::fresh);
        struct stat status {};
        ASSERT_EQ(stat((jobs[i].folder + "/QUIPZ.BBS").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, modes[i % std::size(modes)]) << labels[i];
    }
}

} // namespace
