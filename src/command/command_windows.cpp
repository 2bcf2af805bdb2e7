// The companions' names and console events the Windows way: names split at
// '\' and '/' and after a drive's ':', and the new content of a file being
// replaced thrown away on a console event before the system ends the
// process.

#include "command/messages.h"
#include "command/named_file.h"
#include "command/quoting.h"
#include "command/whole_file_io.h"

#include "host/host_file.h"

#include <algorithm>
#include <io.h>
#include <string>
#include <windows.h>

namespace {

constexpr DWORD longestPath = 32768;

// `text` as the ANSI code page writes it, the code page the system gives a
// program its arguments in; false when the code page lacks a character.
bool inAnsiCodePage(const std::wstring& text, std::string& ansi) {
    BOOL lacking = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                     static_cast<int>(text.size()), nullptr, 0, nullptr, &lacking);
    if (length <= 0 || lacking) {
        return false;
    }
    ansi.assign(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        ansi.data(), length, nullptr, nullptr);
    return true;
}

// Ctrl-C, Ctrl-Break, a closed window, a logoff or a shutdown: the new file
// goes (it is marked for deletion besides, where the system lets it be),
// and the system's own handling ends the process.
BOOL WINAPI discardOnEvent(DWORD) {
    hostDiscardUnfinished();
    return FALSE;
}

} // namespace

std::size_t entryNameStart(const std::string& path) {
    std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

void discardUnfinishedAtEnd() {
    SetConsoleCtrlHandler(discardOnEvent, TRUE);
}

// The C library's errno values say nothing of what the system's calls
// failed with, and its messages are POSIX's ("No such file or directory"
// for a missing folder too): the code the host made of the system's number
// is what tells the failure.
std::string systemFailureWords(std::uint8_t code, int) {
    return codeFailureWords(code);
}

// A console shows the bytes a program writes in its own code page (437 or
// 850 as a rule), where UTF-8's bytes are other letters: it is given the
// characters themselves. CR LF ends a line there, as the C library's text
// mode writes it to a file.
void writeText(std::FILE* stream, const std::string& text) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode) ||
        text.size() > 0x3FFFFFFF) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::fflush(stream);
    std::string lines;
    lines.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    int size = static_cast<int>(lines.size());
    int wide = MultiByteToWideChar(CP_UTF8, 0, lines.data(), size, nullptr, 0);
    std::wstring characters(static_cast<std::size_t>(wide > 0 ? wide : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, lines.data(), size, characters.data(), wide);
    for (std::size_t at = 0; at < characters.size();) {
        DWORD written = 0;
        // The console takes a bounded piece at a time.
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(characters.size() - at, 8192));
        if (!WriteConsoleW(handle, characters.data() + at, piece, &written, nullptr) ||
            written == 0) {
            return;
        }
        at += written;
    }
}

// A kit is a folder unpacked anywhere, seldom on PATH: the program beside
// this one, by its full path, runs from whatever folder the message was read
// in, where its bare name would run only from the kit's own folder.
std::string programWord(const char* program) {
    std::string bare = std::string(program) + ".exe";
    std::wstring path(longestPath, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), longestPath);
    if (length == 0 || length >= longestPath) {
        return bare;
    }
    path.resize(length);
    std::size_t separator = path.find_last_of(L"\\/");
    path.resize(separator == std::wstring::npos ? 0 : separator + 1);
    for (char c : bare) {
        path += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    std::string ansi;
    return inAnsiCodePage(path, ansi) ? commandWord(ansi) : bare;
}

std::string helpCommand(const char* program) {
    return programWord(program) + " --help";
}

bool posixToolsAtHand() {
    return false;
}
