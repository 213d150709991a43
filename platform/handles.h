#pragma once
// Operating-system handles over POSIX descriptors: a handle is a system descriptor kept,
// where the limit allows, at 2048 or above, outside the C runtime's descriptor numbers.
#include "platform/console.h" // HANDLE, DWORD, BOOL, INVALID_HANDLE_VALUE

namespace kest::platform {

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;
constexpr DWORD HANDLE_FLAG_INHERIT = 0x1;

constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_ACCESS = 12;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_TARGET_HANDLE = 114;
constexpr DWORD ERROR_DIRECT_ACCESS_HANDLE = 130;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// The pseudo handle of this process; the only process the handle calls know.
HANDLE GetCurrentProcess();

// Duplicates within this process only (same access always); inherit decides whether child
// processes see the duplicate.
BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD access, BOOL inherit, DWORD options);
BOOL CloseHandle(HANDLE handle);
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
// An anonymous pipe; size is a hint and ignored. On failure errno keeps the system's reason.
BOOL CreatePipe(HANDLE* read, HANDLE* write, SECURITY_ATTRIBUTES* attributes, DWORD size);

// The error of the calling thread's last failed handle call.
DWORD GetLastError();
void SetLastError(DWORD error);

// Moves a system descriptor to 2048 or above when the descriptor limit allows; returns the
// number it now has (the same one when it could not move).
int park_handle(int descriptor);

} // namespace kest::platform
