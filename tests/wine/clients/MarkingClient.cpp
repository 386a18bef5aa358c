// A stand-in client library for the loader's tests: its exports (the .def file of
// each kind) forward to the real fbclient.dll, and it leaves a mark when it is
// loaded and when it is freed (not at the process's end), as files "attached" and
// "freed" in the folder that CORVELLA_CLIENT_MARKS names.

#include <windows.h>

#include <string>

namespace {

void leaveMark(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"CORVELLA_CLIENT_MARKS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        leaveMark(L"attached");
    else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) // FreeLibrary, not the process's end
        leaveMark(L"freed");
    return TRUE;
}
