// LineFile's host services on Windows: file handles of the Win32 API. The
// system finds names regardless of case by itself, so names are opened as
// the program spells them. Error numbers reach the report through the table
// of error_codes_windows.cpp.
//
// A bulletin is replaced through a new file beside it, moved over it at the
// end, so that the board showing it to a caller never sees a mix of the two.
// The new file is marked for deletion from the moment it exists and only
// unmarked to be moved: however the run ends (a report, Ctrl-C, the console
// closed, Task Scheduler ending the task, the program crashing), the system
// removes it as the run's handles close, and yesterday's bulletin stays whole.

#include "host/host_file.h"

#include "host/error_codes_windows.h"
#include "host/file_identity_windows.h"
#include "host/file_rules.h"
#include "host/new_file_name.h"
#include "host/open_for_reading.h"
#include "runtime/report_codes.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <direct.h>
#include <windows.h>

namespace {

// The program's file names are ASCII names, widened byte by byte; the
// longest are those of new files.
constexpr std::size_t maxWideName = maxNewFileNameLength;

struct WideName {
    wchar_t text[maxWideName + 1];
};

WideName widened(const char* name) {
    WideName wide{};
    std::size_t i = 0;
    for (; i < maxWideName && name[i] != '\0'; ++i) {
        wide.text[i] = static_cast<unsigned char>(name[i]);
    }
    wide.text[i] = L'\0';
    return wide;
}

HANDLE handleOf(HostFile file) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

HostFile fileOf(HANDLE handle) {
    return static_cast<HostFile>(reinterpret_cast<std::intptr_t>(handle));
}

std::uint8_t lastErrorCode(WindowsIo io) {
    return reportCodeForWindowsError(GetLastError(), io);
}

HostOpen failedOpen(DWORD error) {
    return {HostFile::none, reportCodeForWindowsError(error, WindowsIo::other)};
}

// ReadFile and WriteFile take a 32-bit count.
DWORD chunk(std::size_t size) {
    constexpr std::size_t most = 1u << 30;
    return static_cast<DWORD>(size < most ? size : most);
}

// -- What the old bulletin is ------------------------------------------------

// Describes the existing file `name` for the rules, without opening its
// content, which no sharing mode of another program forbids. Windows knows
// owners the rules do not ask of it: the folder's permissions guard it.
// Gives 0, or the Windows error that keeps it from being looked at.
DWORD examine(const wchar_t* name, FoundFile& file) {
    HANDLE handle = CreateFileW(name, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        file.kind = FileKind::missing;
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    // A device (NUL, a port) has no content to replace.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        file.kind = FileKind::device;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    DWORD error = GetLastError();
    CloseHandle(handle);
    if (!known) {
        return error;
    }
    file.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory
                                                                        : FileKind::regular;
    file.links = info.nNumberOfLinks;
    // Read-only by its attribute, whoever runs it.
    file.writeBits = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    file.readByRun = openForReadingNow(identityOf(info));
    // A symbolic link is written through, in place: moving a new file over
    // its name would put a plain file where the link was, and the folder of
    // what it points to (another drive, a share) is not one the run is known
    // to create in.
    DWORD own = GetFileAttributesW(name);
    file.writtenThrough =
        own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return 0;
}

// Opens the existing `name` to be written over, cut to length 0. Readers may
// go on reading; another writer is refused with a sharing violation, 32.
HostOpen openInPlace(const wchar_t* name) {
    HANDLE handle = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return failedOpen(GetLastError());
    }
    if (GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) {
        DWORD error = GetLastError();
        CloseHandle(handle);
        return {HostFile::none, reportCodeForWindowsError(error, WindowsIo::writing)};
    }
    return {fileOf(handle), 0};
}

// -- The replacement under way ----------------------------------------------
// Its new file, named as new_file_name.h says, lies in the current folder
// beside the bulletin. A live run holds it open, so that a later run can
// tell one left behind (by a run the machine went down under, or on a file
// system that could not mark it for deletion) and remove it.

// A name that FindFirstFileW gives, of the form new_file_name.h says for
// `target`: in plain ASCII, and no longer than such a name.
bool isNewFileName(const wchar_t* name, const char* target) {
    char narrow[maxNewFileNameLength + 1];
    for (std::size_t i = 0; i <= maxNewFileNameLength; ++i) {
        if (name[i] > 0x7F) {
            return false;
        }
        narrow[i] = static_cast<char>(name[i]);
        if (name[i] == L'\0') {
            return ::isNewFileName(narrow, target);
        }
    }
    return false;
}

WideName newFileName(const char* target, std::uint64_t& state) {
    char narrow[maxNewFileNameLength + 1];
    ::makeNewFileName(narrow, target, state);
    return widened(narrow);
}

// What the console's event handler, on a thread of its own, needs to remove
// the new file: its name, written before `replacing` is set. Whichever of
// the handler and the run's own end takes `replacing` first deals with the
// file; the other leaves it alone.
struct Replacement {
    HANDLE handle;
    bool markedForDeletion;
    WideName newName;
    WideName target;
};
Replacement replacement{INVALID_HANDLE_VALUE, false, {}, {}};
volatile LONG replacing = 0;

bool takeReplacement() {
    return InterlockedExchange(&replacing, 0) != 0;
}

bool markForDeletion(HANDLE handle, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Removes the new files for `target` that earlier runs left in the current
// folder: files of one name, not links, that no live run holds open. A run's
// own handle shares nothing with an open that asks for the file to itself,
// so that open fails with a sharing violation while the run lives (and with
// access denied while the file is marked for deletion); one that succeeds
// marks the file for deletion, which takes it as it closes.
void removeLeftBehind(const char* target) {
    char pattern[maxNewFileNameLength + 1];
    std::uint64_t unused = 0;
    ::makeNewFileName(pattern, target, unused);
    std::size_t stem = std::strlen(pattern) - 6; // ".NAME." without its letters
    pattern[stem] = '*';
    pattern[stem + 1] = '\0';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widened(pattern).text, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !isNewFileName(found.cFileName, target)) {
            continue;
        }
        HANDLE left = CreateFileW(found.cFileName, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (left == INVALID_HANDLE_VALUE) {
            continue;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        FoundFile file;
        if (GetFileInformationByHandle(left, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            file.kind = FileKind::regular;
            file.links = info.nNumberOfLinks;
        }
        if (isOwnLeftover(file)) {
            markForDeletion(left, true);
        }
        CloseHandle(left);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Creates the new file for `target`, marked for deletion. Gives its handle,
// or INVALID_HANDLE_VALUE with the last error set.
HANDLE createNewFile(const char* target, const WideName& wideTarget) {
    // What differs between overlapping runs: the performance counter and
    // the process id.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    std::uint64_t state = static_cast<std::uint64_t>(counter.QuadPart) ^
                          (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
    replacement.target = wideTarget;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Noted before the create, so that the console's handler finds the
        // name right after it; before it, deleting the name finds nothing.
        replacement.newName = newFileName(target, state);
        InterlockedExchange(&replacing, 1);
        // Read back if the bulletin must be written over in place after all.
        // Readers may look; the handler may delete it by name.
        HANDLE handle = CreateFileW(replacement.newName.text, GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            InterlockedExchange(&replacing, 0);
            if (error == ERROR_FILE_EXISTS) {
                continue;
            }
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        // Where the file system cannot mark it, the run still gets its
        // bulletin; a file left behind is removed by the next run.
        replacement.markedForDeletion = markForDeletion(handle, true);
        replacement.handle = handle;
        return handle;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Writes the new file's content over the bulletin in place, for a bulletin
// that cannot be replaced: Windows moves no file over one that another
// program has open, as the board does while it shows it to a caller. That
// caller may see a mix, as while any bulletin is written in place; a board
// that shares it for reading only still refuses the run, with 32.
std::uint8_t copyInPlace(HANDLE from, const wchar_t* name) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) {
        return lastErrorCode(WindowsIo::reading);
    }
    HostOpen to = openInPlace(name);
    if (to.code != 0) {
        return to.code;
    }
    std::uint8_t bytes[4096];
    std::uint8_t code = 0;
    for (;;) {
        HostRead got = hostRead(fileOf(from), bytes, sizeof bytes);
        if (got.code != 0 || got.count == 0) {
            code = got.code;
            break;
        }
        HostWrite put = hostWrite(to.file, bytes, got.count);
        if (put.code != 0) {
            code = put.code;
            break;
        }
    }
    std::uint8_t closed = hostClose(to.file);
    return code != 0 ? code : closed;
}

} // namespace

namespace {

// The folder the process started in, taken before the host first leaves it.
wchar_t startFolder[32768];
bool startFolderTaken = false;

std::uint8_t folderCode(int error) {
    return error == EACCES ? codeAccessDenied : codePathNotFound;
}

} // namespace

// Windows lets no program rename a folder that is a process's current
// directory, so the host enters a folder by making it that.
std::uint8_t hostEnterFolder(const char* path) {
    if (!startFolderTaken) {
        if (::_wgetcwd(startFolder, static_cast<int>(std::size(startFolder))) == nullptr) {
            return folderCode(errno);
        }
        startFolderTaken = true;
    }
    return ::_chdir(path) == 0 ? 0 : folderCode(errno);
}

std::uint8_t hostReturnToStartFolder() {
    if (!startFolderTaken) {
        return 0;
    }
    return ::_wchdir(startFolder) == 0 ? 0 : folderCode(errno);
}

bool hostInStartFolder() {
    if (!startFolderTaken) {
        return true;
    }
    wchar_t here[std::size(startFolder)];
    return ::_wgetcwd(here, static_cast<int>(std::size(here))) != nullptr &&
           CompareStringOrdinal(here, -1, startFolder, -1, TRUE) == CSTR_EQUAL;
}

bool hostIsFolder(const char* name, std::uint8_t*, std::size_t) {
    DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The system finds names regardless of case by itself: the one entry that
// matches is the name's own.
std::uint8_t hostForEachCaseVariant(const char* name,
                                    void (*visit)(const char* entry, void* context), void* context,
                                    std::uint8_t*, std::size_t) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name, &found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0
                                             : reportCodeForWindowsError(error, WindowsIo::reading);
    }
    do {
        visit(found.cFileName, context);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return 0;
}

// A Windows folder has no setgid bit: a new file takes its folder's
// inherited permissions, as before.
void hostGroupSharesNewFiles() {}

HostLookup hostFindName(const char* name, char* found, std::size_t foundSize, std::uint8_t*,
                        std::size_t) {
    // The system matches names regardless of case: every name is its own.
    if (foundSize != 0) {
        std::size_t length = 0;
        for (; length + 1 < foundSize && name[length] != '\0'; ++length) {
            found[length] = name[length];
        }
        found[length] = '\0';
    }
    return HostLookup::exact;
}

HostOpen hostOpenExisting(const char* name, std::uint8_t* scratch, std::size_t scratchSize) {
    HostOpen opened = hostOpenToLook(name, scratch, scratchSize);
    if (opened.code == 0) {
        if (HostFileIdentity identity; hostFileIdentity(opened.file, identity)) {
            rememberReading(opened.file, identity);
        }
    }
    return opened;
}

// Windows has no FIFO to wait on: a look opens the file as a read does.
HostOpen hostOpenToLook(const char* name, std::uint8_t*, std::size_t) {
    // A writer may hold the quip file open (an editor keeps it so): it is
    // only read, so it is shared for writing too. A directory is refused by
    // the system with ERROR_ACCESS_DENIED, code 5.
    HANDLE handle =
        CreateFileW(widened(name).text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return failedOpen(GetLastError());
    }
    return {fileOf(handle), 0};
}

HostOpen hostCreate(const char* name, std::uint8_t*, std::size_t) {
    WideName wide = widened(name);
    WriteFacts facts;
    if (DWORD error = examine(wide.text, facts.file); error != 0) {
        return failedOpen(error);
    }
    WritePlan plan = planWrite(facts);
    if (plan.way == WriteWay::replace) {
        removeLeftBehind(name);
        HANDLE handle = createNewFile(name, wide);
        if (handle != INVALID_HANDLE_VALUE) {
            return {fileOf(handle), 0};
        }
        DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED) {
            return failedOpen(error);
        }
        // A folder the run may not create in still lets it write a bulletin
        // that it may write.
        facts.folderTakesNewFiles = false;
        plan = planWrite(facts);
    }
    if (plan.way == WriteWay::refuse) {
        return {HostFile::none, plan.code};
    }
    return openInPlace(wide.text);
}

HostRead hostRead(HostFile file, std::uint8_t* into, std::size_t size) {
    DWORD got = 0;
    if (ReadFile(handleOf(file), into, chunk(size), &got, nullptr)) {
        return {got, 0};
    }
    DWORD error = GetLastError();
    // The end of a pipe, and of a file read past its end, is no failure.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
        return {0, 0};
    }
    return {0, reportCodeForWindowsError(error, WindowsIo::reading)};
}

HostWrite hostWrite(HostFile file, const std::uint8_t* bytes, std::size_t size) {
    std::size_t stored = 0;
    while (stored < size) {
        DWORD count = 0;
        if (!WriteFile(handleOf(file), bytes + stored, chunk(size - stored), &count, nullptr)) {
            return {stored, lastErrorCode(WindowsIo::writing)};
        }
        if (count == 0) {
            return {stored, codeDiskWriteError};
        }
        stored += count;
    }
    return {stored, 0};
}

std::uint8_t hostFinish(HostFile file) {
    HANDLE handle = handleOf(file);
    if (handle != replacement.handle) {
        return hostClose(file); // written in place, cut at the open
    }
    replacement.handle = INVALID_HANDLE_VALUE;
    if (!takeReplacement()) {
        CloseHandle(handle); // the console's handler is ending the run
        return statusInterrupted;
    }
    // On the disk before it takes the old one's place: NTFS logs the move,
    // not the data, and a crash would otherwise leave a bulletin of zeros.
    // Moved while still open, so that no other run takes it for one left
    // behind.
    bool ready = FlushFileBuffers(handle) &&
                 (!replacement.markedForDeletion || markForDeletion(handle, false));
    if (ready && MoveFileExW(replacement.newName.text, replacement.target.text,
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The bulletin is today's now, flushed: what the close says changes
        // nothing of it.
        CloseHandle(handle);
        return 0;
    }
    DWORD error = GetLastError();
    std::uint8_t code = ready && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
                            ? copyInPlace(handle, replacement.target.text)
                            : reportCodeForWindowsError(error, WindowsIo::writing);
    if (!markForDeletion(handle, true)) {
        DeleteFileW(replacement.newName.text);
    }
    CloseHandle(handle);
    return code;
}

void hostAbandon(HostFile file) {
    HANDLE handle = handleOf(file);
    if (handle == replacement.handle) {
        replacement.handle = INVALID_HANDLE_VALUE;
        hostDiscardUnfinished();
    }
    // What was written in place stays, cut at the open.
    CloseHandle(handle);
}

// The new file is marked for deletion, so closing it removes it; the name's
// deletion serves where the mark could not be set. DeleteFileW on a file
// that the run holds open (shared for deletion) takes effect as it closes.
void hostDiscardUnfinished() {
    if (takeReplacement()) {
        DeleteFileW(replacement.newName.text);
    }
}

HostFile hostStandardInput() {
    return fileOf(GetStdHandle(STD_INPUT_HANDLE));
}

HostFile hostStandardOutput() {
    return fileOf(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::uint8_t hostClose(HostFile file) {
    forgetReading(file);
    if (!CloseHandle(handleOf(file))) {
        return lastErrorCode(WindowsIo::other);
    }
    return 0;
}

// The rules know no owners here: nothing is refused for want of trust, and
// no FIFO is waited on.
const char* hostRefusalWords() {
    return "";
}
