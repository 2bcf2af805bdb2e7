// The console's host on Windows: the Win32 console, drawn cell by cell.
//
// The console is a grid of character and attribute cells, the PC's own
// attributes, so the screen is copied to it as it is: each changed cell's
// code page 437 byte becomes its glyph through the program's own table
// (WriteConsoleOutputA would go through the console's code page, which turns
// box characters into accented letters under code page 850), and its
// attribute keeps bits 0-6, since the console shows bit 7 as a bright
// background rather than as blinking. The screen is drawn on CONOUT$, not on
// standard output, so a run with its output redirected still shows the
// banner; a run without a console (started detached, or as a service) draws
// into memory only.
//
// The console's events are the process's signal policy's
// (runtime/signals_windows.cpp), on a thread of their own: an event that
// ends the run puts the console back through hostCloseTerminal, and a lock
// keeps that from coming in the middle of an update.

#include "host/console_windows.h"
#include "host/console_host.h"

#include "runtime/io_status.h"
#include "runtime/signals.h"
#include "textmode/code_page_437.h"

#include <array>

namespace {

// Not in every SDK's headers; Windows 10 1803 and later know it.
constexpr DWORD createWaitableTimerHighResolution = 0x00000002;

constexpr TextAttribute noBlink = 0x7F;
constexpr TextAttribute unreadAttribute = 0x07;
constexpr std::size_t maxBells = 8;

HANDLE output = INVALID_HANDLE_VALUE;
HANDLE input = INVALID_HANDLE_VALUE;
// The console window's position in its screen buffer and its size: the
// screen's cells land in the window as it was at set-up.
SHORT windowLeft = 0;
SHORT windowTop = 0;
std::size_t windowRows = 0;
std::size_t windowColumns = 0;
// The console's own attribute, for the part of the window right of the
// screen's 80 columns, and the attribute under the cursor at set-up.
WORD consoleAttribute = unreadAttribute;
TextAttribute cursorAttribute = unreadAttribute;

SRWLOCK drawing = SRWLOCK_INIT;

// What the console shows of the screen, once known: its visible rows, and
// what the screen was cleared in.
std::array<std::uint8_t, maxScreenRows * rowBytes> shown{};
bool shownKnown = false;
std::size_t shownRows = 0;
TextAttribute shownClearedAttribute = unreadAttribute;
std::size_t pendingBells = 0;

std::array<CHAR_INFO, maxScreenRows * screenColumns> cellBuffer{};

bool haveConsole() {
    return output != INVALID_HANDLE_VALUE;
}

HANDLE openConsoleDevice(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

COORD windowCell(std::size_t row, std::size_t column) {
    return COORD{static_cast<SHORT>(windowLeft + static_cast<SHORT>(column)),
                 static_cast<SHORT>(windowTop + static_cast<SHORT>(row))};
}

// Every cell of the window becomes a blank in the console's own attribute.
void clearWindow() {
    for (std::size_t row = 0; row < windowRows; ++row) {
        DWORD done = 0;
        FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(windowColumns),
                                    windowCell(row, 0), &done);
        FillConsoleOutputAttribute(output, consoleAttribute, static_cast<DWORD>(windowColumns),
                                   windowCell(row, 0), &done);
    }
}

struct CellRange {
    std::size_t firstRow, lastRow, firstColumn, lastColumn; // inclusive
    bool empty;
};

// The smallest rectangle of the visible cells that holds every cell that
// differs from what the console shows: one call draws it.
CellRange changedCells(const ScreenImage& screen, std::size_t rows, std::size_t columns) {
    CellRange range{rows, 0, columns, 0, true};
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            std::size_t at = row * rowBytes + 2 * column;
            if (shownKnown && screen.cells[at] == shown[at] &&
                screen.cells[at + 1] == shown[at + 1]) {
                continue;
            }
            range.empty = false;
            range.firstRow = row < range.firstRow ? row : range.firstRow;
            range.lastRow = row > range.lastRow ? row : range.lastRow;
            range.firstColumn = column < range.firstColumn ? column : range.firstColumn;
            range.lastColumn = column > range.lastColumn ? column : range.lastColumn;
        }
    }
    return range;
}

void drawCells(const ScreenImage& screen, const CellRange& range) {
    std::size_t width = range.lastColumn - range.firstColumn + 1;
    std::size_t height = range.lastRow - range.firstRow + 1;
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t column = 0; column < width; ++column) {
            std::size_t at = (range.firstRow + row) * rowBytes + 2 * (range.firstColumn + column);
            cellBuffer[row * width + column] = consoleCell(screen.cells[at], screen.cells[at + 1]);
            shown[at] = screen.cells[at];
            shown[at + 1] = screen.cells[at + 1];
        }
    }
    COORD topLeft = windowCell(range.firstRow, range.firstColumn);
    COORD bottomRight = windowCell(range.lastRow, range.lastColumn);
    SMALL_RECT region{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    WriteConsoleOutputW(output, cellBuffer.data(),
                        COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}, COORD{0, 0},
                        &region);
}

void ringBells() {
    static constexpr WCHAR bells[maxBells] = {7, 7, 7, 7, 7, 7, 7, 7};
    if (pendingBells != 0) {
        DWORD done = 0;
        WriteConsoleW(output, bells, static_cast<DWORD>(pendingBells), &done, nullptr);
    }
    pendingBells = 0;
}

void releaseConsole() {
    if (input != INVALID_HANDLE_VALUE) {
        CloseHandle(input);
        input = INVALID_HANDLE_VALUE;
    }
    if (output != INVALID_HANDLE_VALUE) {
        CloseHandle(output);
        output = INVALID_HANDLE_VALUE;
    }
}

// Counts of the performance counter, as 100-nanosecond units of a timer.
LONGLONG timerUnits(LONGLONG counts, LONGLONG frequency) {
    constexpr LONGLONG unitsPerSecond = 10'000'000;
    return counts / frequency * unitsPerSecond + counts % frequency * unitsPerSecond / frequency;
}

} // namespace

CHAR_INFO consoleCell(std::uint8_t character, TextAttribute attribute) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = static_cast<WCHAR>(codePage437[character]);
    cell.Attributes = static_cast<WORD>(attribute & noBlink);
    return cell;
}

std::size_t hostOpenTerminal() {
    // Closing the window ends the run from the console events' thread: the
    // lock keeps that close from cutting into an update.
    setTerminalRestorer(hostCloseTerminal);
    output = openConsoleDevice(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!haveConsole() || !GetConsoleScreenBufferInfo(output, &info)) {
        releaseConsole();
        return 0; // no console: a detached run, or a service
    }
    windowLeft = info.srWindow.Left;
    windowTop = info.srWindow.Top;
    windowRows = static_cast<std::size_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
    windowColumns = static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    consoleAttribute = info.wAttributes;
    WORD found = 0;
    DWORD read = 0;
    if (ReadConsoleOutputAttribute(output, &found, 1, info.dwCursorPosition, &read) && read == 1) {
        cursorAttribute = static_cast<TextAttribute>(found & 0xFF);
    }
    input = openConsoleDevice(L"CONIN$");
    return windowRows;
}

TextAttribute hostCursorAttribute() {
    return cursorAttribute;
}

void hostShowScreen(const ScreenImage& screen, bool clearFirst) {
    AcquireSRWLockExclusive(&drawing);
    if (haveConsole() && windowRows != 0 && windowColumns != 0) {
        if (clearFirst) {
            clearWindow();
            shownKnown = false;
        }
        std::size_t rows = screen.rows < windowRows ? screen.rows : windowRows;
        std::size_t columns = screenColumns < windowColumns ? screenColumns : windowColumns;
        CellRange range = changedCells(screen, rows, columns);
        if (!range.empty) {
            drawCells(screen, range);
        }
        shownKnown = true;
        shownRows = rows;
        shownClearedAttribute = screen.clearedAttribute;
        std::size_t row = screen.cursorRow < rows ? screen.cursorRow : rows - 1;
        std::size_t column = screen.cursorColumn < columns ? screen.cursorColumn : columns - 1;
        SetConsoleCursorPosition(output, windowCell(row, column));
        ringBells();
    }
    pendingBells = 0;
    ReleaseSRWLockExclusive(&drawing);
}

void hostRingBell() {
    if (pendingBells < maxBells) {
        ++pendingBells;
    }
}

// The wait is measured on the performance counter. A high-resolution
// waitable timer wakes within a fraction of a millisecond, where Sleep and an
// ordinary timer may overshoot by a whole scheduler tick (15.6 ms); where the
// system has no high-resolution timer, an ordinary one is the fallback. The
// wait is asked again for what remains when a wake comes early.
void hostSleep(std::uint32_t milliseconds) {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    LONGLONG end = now.QuadPart + milliseconds / 1000 * frequency.QuadPart +
                   milliseconds % 1000 * frequency.QuadPart / 1000;
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, createWaitableTimerHighResolution,
                                          TIMER_MODIFY_STATE | SYNCHRONIZE);
    if (timer == nullptr) {
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE | SYNCHRONIZE);
    }
    for (;;) {
        QueryPerformanceCounter(&now);
        LONGLONG left = end - now.QuadPart;
        if (left <= 0) {
            break;
        }
        LARGE_INTEGER due{};
        due.QuadPart = -timerUnits(left, frequency.QuadPart); // negative: relative to now
        if (due.QuadPart == 0) {
            due.QuadPart = -1;
        }
        if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            WaitForSingleObject(timer, INFINITE);
        } else {
            Sleep(static_cast<DWORD>(timerUnits(left, frequency.QuadPart) / 10'000 + 1));
        }
    }
    if (timer != nullptr) {
        CloseHandle(timer);
    }
}

bool hostTakeBreak() {
    return takeInterrupt();
}

void hostDropTypeAhead() {
    if (input != INVALID_HANDLE_VALUE) {
        FlushConsoleInputBuffer(input);
    }
}

// Drawing changes nothing of the console but its cells and its cursor:
// putting it back is moving the cursor below the picture, where the shell's
// prompt belongs, and letting go of it.
void hostCloseTerminal() {
    AcquireSRWLockExclusive(&drawing);
    if (haveConsole() && shownKnown) {
        PictureEnd end =
            pictureEnd(rowBelowPicture(shown.data(), shownRows, shownClearedAttribute), windowRows);
        SetConsoleCursorPosition(output, windowCell(end.row, 0));
        if (end.scrollOneRow) {
            DWORD done = 0;
            WriteConsoleW(output, L"\r\n", 2, &done, nullptr);
        }
    }
    releaseConsole();
    ReleaseSRWLockExclusive(&drawing);
}
