// A stand-in client library for the loader's tests: its exports (the .def file of
// each kind) forward to the real fbclient.dll, and it leaves a mark when it is
// loaded and when it is freed (not at the process's end), as files "attached" and
// "freed" in the folder that CORVELLA_CLIENT_MARKS names. Each mark adds a line with
// the library's own full path, so a case with several copies along the search tells
// which of them ran.

#include <windows.h>

#include <string>

namespace {

std::string ownPath(HINSTANCE self)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return "?";
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, int(length), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, int(length), text.data(), size, nullptr, nullptr);
    return text;
}

void leaveMark(const wchar_t* name, HINSTANCE self)
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"CORVELLA_CLIENT_MARKS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string line = ownPath(self) + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        leaveMark(L"attached", self);
    else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) // FreeLibrary, not the process's end
        leaveMark(L"freed", self);
    return TRUE;
}
