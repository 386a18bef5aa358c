// Prints, as UTF-8, the command line of another process as tools such as Task
// Manager read it: from that process's own memory (its PEB's process parameters),
// so an argument overwritten in place shows overwritten.
//   command_line_of.exe <process id>

#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Copies one object out of another process. A partial copy counts as failure, so on true `value`
// is filled whole.
template <typename Value>
bool readFrom(HANDLE process, const void* address, Value& value)
{
    SIZE_T read = 0;
    return ReadProcessMemory(process, address, &value, sizeof value, &read) && read == sizeof value;
}

// Converts in two passes, the first only measuring. The length is passed explicitly, so no
// terminator is counted; empty input gives an empty string.
std::string utf8FromWide(const std::wstring& wide)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: command_line_of.exe <process id>\n");
        return 2;
    }
    // Text that is not a number gives 0, an id that OpenProcess refuses.
    const DWORD processId = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) {
        std::fprintf(stderr, "cannot open process %lu: error %lu\n", processId, GetLastError());
        return 1;
    }
    PROCESS_BASIC_INFORMATION basic{};
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    std::wstring commandLine;
    // Each step yields the address that the next one reads: the PEB, then its parameters. These
    // addresses belong to the other process, so they can't be dereferenced here; && stops at the
    // first failure.
    bool read = NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
                readFrom(process, basic.PebBaseAddress, peb) && readFrom(process, peb.ProcessParameters, parameters);
    if (read) {
        // Length counts bytes, not characters, and leaves out any terminator: "abc" has Length 6
        // and needs 3 wchar_t.
        commandLine.resize(parameters.CommandLine.Length / sizeof(wchar_t));
        SIZE_T bytes = 0;
        read = ReadProcessMemory(process, parameters.CommandLine.Buffer, commandLine.data(),
                                 parameters.CommandLine.Length, &bytes) &&
               bytes == parameters.CommandLine.Length;
    }
    CloseHandle(process);
    if (!read) {
        std::fprintf(stderr, "cannot read the command line of process %lu\n", processId);
        return 1;
    }
    const std::string text = utf8FromWide(commandLine);
    // Written by size with no newline added, so the output holds just the command line.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
