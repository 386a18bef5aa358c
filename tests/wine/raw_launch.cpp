// Starts a program with exactly the command line written (as UTF-8) in a file, as a
// host's CreateProcess would, so that a test controls every quote and tab of it
// rather than wine's way of joining Unix arguments. Writes the program's process id
// to a second file, waits for it and ends with its exit status.
//   raw_launch.exe <command-line file> <process-id file>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring wideFromUtf8(const std::string& text)
{
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: raw_launch.exe <command-line file> <process-id file>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    if (!input.good() && !input.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::wstring commandLine = wideFromUtf8(line);
    if (!line.empty() && commandLine.empty()) {
        std::fprintf(stderr, "%s is not UTF-8\n", argv[1]);
        return 2;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "CreateProcess failed: error %lu\n", GetLastError());
        return 2;
    }
    CloseHandle(process.hThread);
    std::ofstream(argv[2]) << process.dwProcessId << '\n';

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
