// Unnamed file mappings backed by the page file, as the kernel calls have them: a
// mapping of a given size and the views of it, which share the same memory.
//
// Only mappings of INVALID_HANDLE_VALUE (no file) without a name are made; views
// cover the whole mapping. CloseHandle closes the handles these calls hand out.
#pragma once

#include "platform/win32/Types.h"

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

// Null (with the last error set) when the size is 0, a file or a name is given, or no
// memory can be had. The memory of a new mapping reads as zero.
HANDLE CreateFileMapping(HANDLE hFile, void* lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCSTR lpName);
#define CreateFileMappingA CreateFileMapping
// The whole mapping (offset 0, bytes 0 or the mapping's size); null on failure. A view
// stays valid after its mapping's handle is closed, until it is unmapped.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
BOOL CloseHandle(HANDLE hObject);
