// A run from the quip file to the bulletin, over a fake host: the quip-file
// reader, the choice of the pair and the bulletin writer, with reads that
// give random amounts, writes that store part of what they are given, and
// one failure (a read, a write, the create, the rename at the end, or a
// Ctrl-C) where the input says. Every outcome is checked against a model of
// the reading rules written apart from the program's, byte by byte:
//
// - a run that ends without failure wrote exactly the model's bulletin, in
//   one piece, and put it in place;
// - a run that fails ends with one report whose code is the failure's and
//   leaves the old bulletin whole; a Ctrl-C ends it with 255 and no report;
// - the quip file is only read, and only the bulletin is written.
//
// An input is the time of day (4 bytes), the failure (kind, which call, and
// a byte for its code), a seed for the read and write sizes, then the quip
// file.
#include "bulletin/bulletin.h"
#include "host/clock.h"
#include "host/host_file.h"
#include "runtime/check_io.h"
#include "runtime/io_status.h"
#include "runtime/posix_io.h"
#include "runtime/process.h"
#include "runtime/report_codes.h"
#include "textfile/line_file.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// -- The model: the reading rules and the choice, as the manual states them.

struct ModelPair {
    std::string setup;
    std::string punch;
};

unsigned modelLineNumber(const TimeOfDay& time) {
    std::uint32_t seed = static_cast<std::uint32_t>(time.second) << 24 |
                         static_cast<std::uint32_t>(time.hundredths) << 16 |
                         static_cast<std::uint32_t>(time.hour) << 8 | time.minute;
    seed = seed * 134775813u + 1u;
    auto d = static_cast<unsigned>((static_cast<std::uint64_t>(seed) * 99u) >> 32);
    return d % 2 == 0 ? d + 1 : d;
}

// Line after line from the first byte: up to 80 bytes, stopping in front of
// a CR or a Ctrl-Z; then on past the next CR and one LF right after it, never
// past a Ctrl-Z. Nothing behind the first Ctrl-Z counts.
ModelPair modelPair(const std::string& file, unsigned n) {
    std::string text = file.substr(0, file.find('\x1A'));
    std::size_t at = 0;
    auto nextLine = [&] {
        std::string line;
        while (at < text.size() && line.size() < 80 && text[at] != '\r') {
            line += text[at++];
        }
        std::size_t cr = text.find('\r', at);
        if (cr == std::string::npos) {
            at = text.size();
        } else {
            at = cr + 1;
            if (at < text.size() && text[at] == '\n') {
                ++at;
            }
        }
        return line;
    };
    ModelPair pair;
    for (unsigned line = 1; line <= n; ++line) {
        pair.setup = nextLine();
    }
    pair.punch = nextLine();
    return pair;
}

std::string modelBulletin(const ModelPair& pair) {
    std::string bulletin;
    for (const BulletinLine& line : bulletinLines) {
        bulletin.append(line.before.begin(), line.before.end());
        bulletin += line.slot == QuipSlot::setup   ? pair.setup
                    : line.slot == QuipSlot::punch ? pair.punch
                                                   : "";
        bulletin.append(line.after.begin(), line.after.end());
        bulletin += "\r\n";
    }
    return bulletin;
}

// -- The fake host ----------------------------------------------------------

enum class Failure : std::uint8_t { none, read, write, create, finish, interrupt, count };

constexpr auto failureCodes = std::to_array<std::uint8_t>({2, 3, 4, 5, 101, 150, 160, 161, 162});

constexpr HostFile quipHandle = static_cast<HostFile>(3);
constexpr HostFile bulletinHandle = static_cast<HostFile>(4);

struct Host {
    const std::uint8_t* quips = nullptr;
    std::size_t quipSize = 0;
    std::size_t readAt = 0;
    bool quipOpen = false;
    bool bulletinOpen = false;
    std::string written;  ///< the new bulletin, as stored so far
    std::string bulletin; ///< what a reader of QUIPZ.BBS sees
    TimeOfDay time{};
    Failure failure = Failure::none;
    unsigned failAt = 0; ///< which read or write call fails
    std::uint8_t code = 0;
    bool failed = false; ///< the failure was injected
    unsigned reads = 0;
    unsigned writes = 0;
    std::uint32_t sizes = 1; ///< the generator of read and write sizes
    std::string report;
    bool misused = false; ///< a call the program must never make
};
Host host;

std::uint32_t nextSize(std::uint32_t limit) {
    host.sizes = host.sizes * 1103515245u + 12345u;
    std::uint32_t pick = host.sizes >> 16;
    // Now and then all that was asked, so that reads run on in full.
    return pick % 4 == 0 ? limit : 1 + pick % limit;
}

std::jmp_buf runEnded;
int endStatus = 0;

const char* const oldBulletin = "yesterday's bulletin\r\n";

} // namespace

HostOpen hostOpenExisting(const char* name, std::uint8_t*, std::size_t) {
    if (std::strcmp(name, "QUIPZ.TXT") != 0 || host.quipOpen) {
        host.misused = true;
    }
    host.quipOpen = true;
    host.readAt = 0;
    return {quipHandle, 0};
}

HostOpen hostCreate(const char* name, std::uint8_t*, std::size_t) {
    if (std::strcmp(name, "QUIPZ.BBS") != 0 || host.bulletinOpen) {
        host.misused = true;
    }
    if (host.failure == Failure::create) {
        host.failed = true;
        return {HostFile::none, host.code};
    }
    host.bulletinOpen = true;
    host.written.clear();
    return {bulletinHandle, 0};
}

HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size) {
    if (file != quipHandle || !host.quipOpen || size == 0) {
        host.misused = true;
        return {0, codeGeneralFailure};
    }
    ++host.reads;
    if (host.failure == Failure::read && host.reads == host.failAt) {
        host.failed = true;
        return {0, host.code};
    }
    if (host.failure == Failure::interrupt && host.reads == host.failAt) {
        host.failed = true;
        noteInterrupt();
    }
    std::size_t left = host.quipSize - host.readAt;
    std::size_t count = std::min<std::size_t>(
        left, nextSize(static_cast<std::uint32_t>(std::min<std::size_t>(size, 1u << 20))));
    std::memcpy(into, host.quips + host.readAt, count);
    host.readAt += count;
    return {count, 0};
}

HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size) {
    if (file != bulletinHandle || !host.bulletinOpen) {
        host.misused = true;
        return {0, codeGeneralFailure};
    }
    // The real host's loop over partial writes, over writes that store a
    // random part; the failing one stores nothing and gives its error, or
    // (for code 101) stores nothing and gives none, as a full disk can.
    StoreResult result = storeAll(
        [](const std::uint8_t* from, std::size_t count) -> ssize_t {
            ++host.writes;
            if (host.failure == Failure::write && host.writes == host.failAt) {
                host.failed = true;
                if (host.code == codeDiskWriteError) {
                    return 0;
                }
                errno = EIO;
                return -1;
            }
            std::size_t stored =
                nextSize(static_cast<std::uint32_t>(std::min<std::size_t>(count, 1u << 20)));
            host.written.append(reinterpret_cast<const char*>(from), stored);
            return static_cast<ssize_t>(stored);
        },
        bytes, size);
    if (result.stored == size) {
        return {size, 0};
    }
    return {result.stored, result.error != 0 ? host.code : codeDiskWriteError};
}

std::uint8_t hostFinish(HostFile file) {
    if (file != bulletinHandle || !host.bulletinOpen) {
        host.misused = true;
    }
    host.bulletinOpen = false;
    if (host.failure == Failure::finish) {
        host.failed = true;
        return host.code;
    }
    host.bulletin = host.written;
    return 0;
}

void hostAbandon(HostFile file) {
    if (file != bulletinHandle || !host.bulletinOpen) {
        host.misused = true;
    }
    host.bulletinOpen = false;
}

void hostDiscardUnfinished() {}

std::uint8_t hostClose(HostFile file) {
    if (file != quipHandle || !host.quipOpen) {
        host.misused = true;
    }
    host.quipOpen = false;
    return 0;
}

HostFile hostStandardOutput() {
    return HostFile::none;
}

TimeOfDay readTimeOfDay() {
    return host.time;
}

void startProcess() {}

void writeStandardOutput(const std::uint8_t* bytes, std::size_t size) {
    host.report.append(reinterpret_cast<const char*>(bytes), size);
}

void endProcess(std::uint8_t status) {
    endStatus = status;
    std::longjmp(runEnded, 1);
}

namespace {

// Static storage, as in the program: each carries a 128 KiB buffer.
LineFile quipFile;
LineFile bulletinFile;

// The driver's steps from the quip file to the bulletin.
void runOnce() {
    bindName(bulletinFile, "QUIPZ.BBS");
    bindName(quipFile, "QUIPZ.TXT");
    makeBulletin(quipFile, bulletinFile);
    endProcess(0);
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t headerSize = 8;
    if (size < headerSize) {
        return 0;
    }
    host = Host{};
    host.time = TimeOfDay{
        static_cast<std::uint8_t>(data[0] % 24), static_cast<std::uint8_t>(data[1] % 60),
        static_cast<std::uint8_t>(data[2] % 60), static_cast<std::uint8_t>(data[3] % 100)};
    host.failure = static_cast<Failure>(data[4] % static_cast<std::uint8_t>(Failure::count));
    host.failAt = 1u + data[5] % 8u;
    host.code = failureCodes[data[6] % failureCodes.size()];
    host.sizes = 1u + data[7];
    host.quips = data + headerSize;
    host.quipSize = size - headerSize;
    host.bulletin = oldBulletin;
    clearPendingIoCode();
    takeInterrupt();

    if (setjmp(runEnded) == 0) {
        runOnce();
    }
    const std::string quips(reinterpret_cast<const char*>(host.quips), host.quipSize);
    const std::string expected = modelBulletin(modelPair(quips, modelLineNumber(host.time)));

    check(!host.misused);
    if (endStatus == 0) {
        check(!host.failed || host.failure == Failure::interrupt);
        check(host.report.empty());
        check(host.bulletin == expected);
    } else if (endStatus == statusInterrupted) {
        check(host.failure == Failure::interrupt && host.failed);
        check(host.report.empty());
        check(host.bulletin == oldBulletin);
    } else {
        check(host.failed && endStatus == host.code);
        std::string code = std::to_string(endStatus);
        code.insert(0, 3 - code.size(), '0');
        check(host.report.size() == reportLength &&
              host.report.compare(0, 21, "Runtime error " + code + " at ") == 0);
        // What was stored is never put in place: the old bulletin stays.
        check(host.bulletin == oldBulletin);
    }
    return 0;
}
